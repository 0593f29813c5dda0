// The affiliated-card window: what the lookup enables, opening a card through
// the amount dialog (the list, the main card's panel, the ticket), the count
// column of the counts added while the card is shown, and the refusals it says.
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "members/forms/CardQueryFrame.h"
#include "members/forms/Unit_FSK.h"
#include "members/forms/Unit_ZRB_FK.h"
#include "support/TestShop.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
// Main card 001 (balance 100) with affiliated card F001-K101 (balance 5) that
// has one count item; 002 lost.
struct Shop : TestShop
{
    // KYE is kept in currency units, while the amounts handed to the window are in cents: a
    // balance of 100 here covers an amount of up to 10000.
    Shop()
    {
        dm.CurUser = QStringLiteral("收银员");
        // X9 differs from S1 by its KCST of -1. It is there so that amountDialog can prove that
        // such a type is missing from the list.
        exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM, KCST) VALUES ('S1', '金卡', '1001', 0, 0), "
                            "('X9', '停用卡', '1001', 0, -1)"));
        exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME) VALUES ('F1', '洗发')"));
        // The highest code is K102, so the next card opened under 001 gets code K103 and number
        // F001-K103, which openCard expects. Another member row here would shift both.
        exec(QStringLiteral(
            "INSERT INTO BASE_KH (BM, NAME, CARDNO, HYCARD, KST, KZ, ZCARDNO, KYE) VALUES "
            "('K100', '张三', '001', 'S1', 1, 0, NULL, 100), "
            "('K101', '张三', 'F001-K101', 'S1', 1, 1, '001', 5), "
            "('K102', '李四', '002', 'S1', 2, 0, NULL, 50)"));
        // countsAdded starts from this YC of 2, so its expected 8 depends on it.
        exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG) VALUES ('K101', 'F1', 2, 30)"));
    }
};

// Stands in for the two amount questions and the printer, so that a test runs without a modal
// dialog. The callbacks are static members of the form and two of them capture this object, so it
// must outlive every window call that may ask or print.
struct Hooks
{
    Hooks()
    {
        // Records just the transferOnly flag of each question, then gives the answer the test has
        // put into amounts.
        TForm_HY_FK::AskAmounts = [this](QWidget *, const QString &, bool transferOnly) {
            asked << transferOnly;
            return amounts;
        };
        // The same answer each time: 3 counts at 2500 cents, shown by the window as 25.00.
        TForm_HY_FK::AskCounts = [](QWidget *, const QString &, qint64) {
            return std::optional<std::pair<int, qint64>>(std::make_pair(3, 2500));
        };
        TForm_HY_FK::PrintTicket = [this](const TicketJob &job, QWidget *) { tickets << job; };
    }
    // Clears the static callbacks, since they would otherwise still point at this destroyed object
    // when the next test opens a window.
    ~Hooks()
    {
        TForm_HY_FK::AskAmounts = nullptr;
        TForm_HY_FK::AskCounts = nullptr;
        TForm_HY_FK::PrintTicket = nullptr;
    }
    // Empty means the cashier cancelled the dialog.
    std::optional<TForm_HY_FK::Amounts> amounts;
    QList<bool> asked;
    QList<TicketJob> tickets;
};

QString cell(ListModel *model, int row, int column)
{
    return model->displayText(row, column);
}
} // namespace

class TestAffiliatedCardWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        // One number serves both lists, because the single affiliated card of 001 also has a
        // single count item.
        QTest::addColumn<int>("cards");
        QTest::newRow("active main card") << "001" << true << 1;
        QTest::newRow("lost main card") << "002" << false << 0;
        QTest::newRow("affiliated card") << "F001-K101" << false << 0;
    }
    void lookup()
    {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        QFETCH(int, cards);
        Shop shop;
        ScriptedMsg msg;
        TForm_HY_FK w;
        // Checked before the lookup, so that the enabled state seen afterwards is known to come
        // from the lookup itself.
        QVERIFY(!w.cardTools()->isEnabled());
        w.cardField()->setText(typed);
        w.lookup();
        QCOMPARE(w.cardTools()->isEnabled(), found);
        QCOMPARE(w.cardModel()->rowCountLoaded(), cards);
        QCOMPARE(w.countTools()->isEnabled(), cards > 0);
        QCOMPARE(w.countModel()->rowCountLoaded(), cards);
        // Compares the whole list of messages, so a successful lookup must stay silent and a
        // failed one must speak exactly once.
        QCOMPARE(msg.texts(), found ? QStringList() : QStringList{QStringLiteral("此会员并不存在")});
    }

    // The steps build on one another: the main card goes from 100.00 to 60.00 when the card is
    // opened, and the later refusals are measured against that 60.00.
    void openCard()
    {
        Shop shop;
        ScriptedMsg msg;
        Hooks hooks;
        TForm_HY_FK w;
        w.cardField()->setText(QStringLiteral("001"));
        w.lookup();

        hooks.amounts.reset(); // cancelled: nothing happens
        w.addCard();
        QCOMPARE(w.cardModel()->rowCountLoaded(), 1);

        // 40.00 leaves the main card and 35.00 arrives on the new one. The two differ so that a
        // mix-up between them shows in the checks below.
        hooks.amounts = TForm_HY_FK::Amounts{4000, 3500, QStringLiteral("S1")};
        w.addCard();
        // The cancelled attempt asked as well, hence two entries, both for an opening.
        QCOMPARE(hooks.asked, (QList<bool>{false, false}));
        QCOMPARE(w.cardModel()->rowCountLoaded(), 2);
        QCOMPARE(w.selectedCardNo(), QStringLiteral("F001-K103"));
        // The total of the list after opening: 5.00 on the old card plus 35.00 on the new one.
        // That it equals the amount taken out is a coincidence of these numbers.
        QCOMPARE(w.cardModel()->footerText(2), QStringLiteral("40.00"));
        QCOMPARE(w.frame()->card()->balance.toDouble(), 60.0); // the panel shows the balance after
        QCOMPARE(hooks.tickets.size(), 1);
        QCOMPARE(hooks.tickets[0].cardNo, QStringLiteral("F001-K103"));
        QCOMPARE(hooks.tickets[0].variables.value(QStringLiteral("D_ZC")), QStringLiteral("40.00"));

        // More than the main card holds is said, and nothing changes.
        hooks.amounts = TForm_HY_FK::Amounts{6001, 0, QStringLiteral("S1")};
        w.transfer();
        // The transfer asks through the same callback, but with the flag set.
        QCOMPARE(hooks.asked.last(), true);
        QCOMPARE(msg.last(), QStringLiteral("会员卡余额不足"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE CARDNO = '001'")).toDouble(), 60.0);

        // A card with money on it is not deleted.
        w.deleteCard();
        // Either listed card would be refused here, since they hold 5.00 and 35.00.
        QCOMPARE(msg.last(), QStringLiteral("附属卡余额不为0不能删除"));
        QCOMPARE(w.cardModel()->rowCountLoaded(), 2);
    }

    void countsAdded()
    {
        Shop shop;
        ScriptedMsg msg;
        Hooks hooks;
        TForm_HY_FK w;
        w.cardField()->setText(QStringLiteral("001"));
        w.lookup();
        QCOMPARE(cell(w.countModel(), 0, 0), QStringLiteral("洗发"));
        QCOMPARE(cell(w.countModel(), 0, 3), QStringLiteral("0"));
        // Makes the item's row current before counts are added to it.
        w.countGrid()->setCurrentRow(0, 0);
        w.addCounts();
        w.addCounts();
        // Two additions of 3 on top of the stored 2 give 8. The 25.00 in the next column replaces
        // the old 30 and is not summed, while the last column gathers just what was added, 3 + 3 =
        // 6.
        QCOMPARE(cell(w.countModel(), 0, 1), QStringLiteral("8"));
        QCOMPARE(cell(w.countModel(), 0, 2), QStringLiteral("25.00"));
        QCOMPARE(cell(w.countModel(), 0, 3), QStringLiteral("6"));
        // Looking the card up again shows nothing added.
        w.cardField()->setText(QStringLiteral("001"));
        w.lookup();
        QCOMPARE(cell(w.countModel(), 0, 3), QStringLiteral("0"));
    }

    // The amount dialog: the type list leaves disabled types out; a missing
    // type or a short balance keeps it open.
    void amountDialog_data()
    {
        QTest::addColumn<int>("transferOnly");
        QTest::addColumn<int>("type"); // index in the list, -1 none
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("message");
        // 100 is the entire balance of card 001, so this row and the 100.01 of the short balance
        // mark both sides of the limit.
        QTest::newRow("opening") << 0 << 0 << "100" << "";
        QTest::newRow("opening without type") << 0 << -1 << "10" << "请选择会员卡类型";
        QTest::newRow("short balance") << 0 << 0 << "100.01" << "会员卡余额不足";
        // A transfer goes to an existing card, so no type is asked for. The blank amount is
        // accepted too.
        QTest::newRow("transfer without type") << 1 << -1 << "" << "";
    }
    void amountDialog()
    {
        QFETCH(int, transferOnly);
        QFETCH(int, type);
        QFETCH(QString, out);
        QFETCH(QString, message);
        Shop shop;
        ScriptedMsg msg;
        TForm_FSK d;
        d.MainCardNo = QStringLiteral("001");
        d.TransferOnly = transferOnly;
        d.prepare();
        // Two types are stored, but X9 is left out.
        QCOMPARE(d.typeBox()->count(), 1);
        // isVisibleTo answers for a dialog that has not been shown, where isVisible would be false
        // in all rows.
        QCOMPARE(d.typeBox()->isVisibleTo(&d), transferOnly == 0);
        d.typeBox()->setCurrentIndex(type);
        d.outBox()->setText(out);
        // A negative amount is accepted in this box, and its half unit shows that the fraction
        // survives.
        d.inBox()->setText(QStringLiteral("-20.5"));
        d.confirm();
        QCOMPARE(d.result() == QDialog::Accepted, message.isEmpty());
        // The expected text is empty for accepted input, so this also proves that nothing was
        // said.
        QCOMPARE(msg.last(), message);
        if (message.isEmpty()) {
            QCOMPARE(d.InAmount, -20.5);
            QCOMPARE(d.CardType, transferOnly ? QString() : QStringLiteral("S1"));
        }
    }
};

SALON_TEST_MAIN(TestAffiliatedCardWindow)
#include "tst_affiliated_card_window.moc"
