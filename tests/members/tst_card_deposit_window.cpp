// The deposit window: the card handed in is looked up when it shows, what
// the lookup enables, the account amount following the payment, and what
// "保存" writes and says.
#include "members/forms/Unit_ZRB_CK.h"
#include "support/TestShop.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {
// Sets up one member per card kind: A001 holds a stored value card (LB 1001), A002 a count card
// (1002) and A003 a discount card (1003). The tests rely on these exact figures, so a change here
// moves their expected values.
void fill(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (ID, BM, NAME, LB, VM, MZ, FWZK, CPZK, CKJF) VALUES "
                             "(1, 'S1', '储值卡', '1001', 12, 500, 0.8, 0.9, 10), (2, 'H2', '次卡', '1002', 0, 300, 1, 1, NULL), "
                             "(3, 'H3', '折扣卡', '1003', 0, 0, 0.9, 0.9, NULL)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FLB, FJG) VALUES ('100', '洗发', 'L100', 20), "
                             "('101', '烫发', 'L101', 200)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YST) VALUES ('Y1', '小美', '1001'), ('Y2', '小丽', '1001')"));
    shop.exec(QStringLiteral("INSERT INTO BASE_KH (ID, BM, NAME, SEX, TEL, CARDNO, HYCARD, KST, KZ, KYE, KJF, XFSUM, "
                             "MDATE, KKDATE) VALUES "
                             "(1, 'K1', '张三', '1002', '13800000001', 'A001', 'S1', 1, 0, 1234.5, 12, 5678.9, "
                             "'2026-01-05 10:00:00', '2026-01-05 10:00:00'), "
                             "(2, 'K2', '李四', '1001', '13800000002', 'A002', 'H2', 1, 0, 0, 0, 0, "
                             "'2026-02-01 09:00:00', '2026-02-01 09:00:00'), "
                             "(3, 'K3', '王五', '1001', NULL, 'A003', 'H3', 1, 0, 0, 0, 0, NULL, NULL)"));
    // Only K2 has counts left: 5 of item 100 and 2 of item 101. They become the two grid rows, and
    // item 101 is row 1. Its price here, 150, differs from the 200 in BASE_FW, which shows later
    // which of the two is used.
    shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES ('K2', '100', 5, 20, 3), "
                             "('K2', '101', 2, 150, 0)"));
    shop.dm.CurUser = QStringLiteral("admin");
    shop.dm.SetSysParam(QStringLiteral("SYPT"), QStringLiteral("2"));
}
} // namespace

// Each test builds its own shop and window and calls prepare() and save() directly, so no event
// loop is entered. Q_OBJECT in a .cpp file needs the .moc include after the class.
class TestCardDepositWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The two hooks are static
    // members shared by all windows, so they are set again here; AskCounts is not, and the test
    // that uses it must clear it.
    void init()
    {
        TForm_HY_CK::Confirm = [](QWidget *, const QString &) { return true; };
        TForm_HY_CK::PrintTicket = [](const TicketJob &, QWidget *) {};
    }

    void opening_data()
    {
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("accountShown");
        QTest::addColumn<int>("countRows");
        QTest::addColumn<QString>("message");
        QTest::newRow("stored value") << "A001" << true << true << 0 << "";
        // The space inside "A 002" is deliberate: the lookup must still find A002. A count card
        // hides the account amount and lists its two items instead.
        QTest::newRow("count card") << "A 002" << true << false << 2 << "";
        // This card exists but its kind takes no deposits, so it ends up like an unknown number,
        // only with another message. The account amount stays visible because only a loaded count
        // card hides it.
        QTest::newRow("discount card") << "A003" << false << true << 0 << "只有储值卡和计次卡可以存款存次。";
        QTest::newRow("unknown") << "X9" << false << true << 0 << "此会员并不存在";
    }
    void opening()
    {
        QFETCH(QString, cardNo);
        QFETCH(bool, loaded);
        QFETCH(bool, accountShown);
        QFETCH(int, countRows);
        QFETCH(QString, message);
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        TForm_HY_CK w;
        // The number has to be set before prepare(), which does the lookup.
        w.InitCardNo = cardNo;
        w.prepare();
        QCOMPARE(msg.last(), message);
        QCOMPARE(w.saveButton()->isEnabled(), loaded);
        QCOMPARE(w.countTools()->isEnabled(), loaded);
        // The card field is left empty whether the lookup succeeded or failed.
        QCOMPARE(w.cardField()->text(), QString());
        // The window is never shown, so isVisible() would be false in every row; isVisibleTo()
        // tells whether the field itself was hidden.
        QCOMPARE(w.edit(QStringLiteral("KCK"))->isVisibleTo(&w), accountShown);
        QCOMPARE(w.countGrid()->rowCount(), countRows);
        if (countRows) QCOMPARE(w.countGrid()->item(0, 3)->text(), QStringLiteral("0")); // nothing added yet
        QCOMPARE(w.shown(QStringLiteral("会员姓名：")).isEmpty(), !loaded);
    }

    void panelAndAccount()
    {
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        TForm_HY_CK w;
        w.InitCardNo = QStringLiteral("A001");
        w.prepare();
        // The two amounts are formatted differently: the total has a currency sign and thousands
        // separators, the balance just two decimals.
        QCOMPARE(w.shown(QStringLiteral("消费总额：")), QStringLiteral("￥5,678.90"));
        QCOMPARE(w.shown(QStringLiteral("卡余额：")), QStringLiteral("1234.50"));
        // The validity start 2026-01-05 plus the 12 months in the card type's VM gives 2027-01-05.
        QCOMPARE(w.shown(QStringLiteral("有效期至：")), QStringLiteral("2027-01-05"));
        // setText() does not emit textEdited, which Qt keeps for typing by the user, so the test
        // emits it by hand. The account amount then becomes 100 + 50.5 = 150.50.
        w.edit(QStringLiteral("SCK"))->setText(QStringLiteral("100"));
        Q_EMIT w.edit(QStringLiteral("SCK"))->textEdited(QStringLiteral("100"));
        w.edit(QStringLiteral("SXY"))->setText(QStringLiteral("50.5"));
        Q_EMIT w.edit(QStringLiteral("SXY"))->textEdited(QStringLiteral("50.5"));
        QCOMPARE(w.edit(QStringLiteral("KCK"))->text(), QStringLiteral("150.50"));
    }

    void saveWritesAndCloses()
    {
        TestShop shop;
        fill(shop);
        shop.dm.SetSysParam(QStringLiteral("SY_FXBL"), QStringLiteral("1"));
        ScriptedMsg msg;
        // Stands in for the dialog: 3 more of item 101 at a price raised by 1000. Prices are
        // passed in hundredths, so 150.00 arrives as 15000 and goes back as 16000, or 160.00.
        // Other items get nullopt, the answer for nothing added.
        TForm_HY_CK::AskCounts = [](QWidget *, const QString &item, qint64 price) {
            return item == QLatin1String("101") ? std::make_optional(std::make_pair(3, price + 1000)) : std::nullopt;
        };
        TForm_HY_CK w;
        w.InitCardNo = QStringLiteral("A002");
        w.prepare();
        // addCounts() works on the current row, so item 101 must be selected first. Afterwards
        // column 1 holds the new total, 2 + 3 = 5, and column 3 the 3 added.
        w.countGrid()->setCurrentCell(1, 0);
        w.addCounts();
        QCOMPARE(w.countGrid()->item(1, 1)->text(), QStringLiteral("5"));
        QCOMPARE(w.countGrid()->item(1, 3)->text(), QStringLiteral("3"));
        // Index 1 is employee Y1, as the log row below confirms. Choosing someone also fills the
        // share field with 100.
        w.combo(QStringLiteral("SALE_MAN2"))->setCurrentIndex(1);
        QCOMPARE(w.edit(QStringLiteral("TC2"))->text(), QStringLiteral("100"));
        w.edit(QStringLiteral("SCK"))->setText(QStringLiteral("480"));
        w.save();
        // Cleared before the comparisons that follow, because a failing QCOMPARE returns at once
        // and the static hook would stay set for later tests.
        TForm_HY_CK::AskCounts = nullptr;
        QCOMPARE(msg.last(), QStringLiteral("会员卡存款成功"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT YC || '/' || JG FROM BASE_KH_JC WHERE JCXM = '101'")).toString(),
                 QStringLiteral("5/160.0"));
        // Two log rows are expected: one for the deposit itself, without an item but with the
        // employee and share, and one for the 3 counts of item 101. Untouched item 100 gets none.
        // IFNULL is needed because joining a NULL with || gives NULL, and group_concat skips such
        // rows.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(IFNULL(CCXM, '-') || ':' || KYC || ':' || IFNULL(SALE_MAN2, '') "
                                            "|| ':' || IFNULL(TC2, ''), ',') FROM KHCARD_LOG"))
                     .toString(),
                 QStringLiteral("-:0:Y1:100,101:3::"));
    }

    void refusalKeepsWindowOpen()
    {
        TestShop shop;
        fill(shop);
        // With STYG at 1 a deposit needs an employee, and none is chosen here.
        shop.dm.SetSysParam(QStringLiteral("STYG"), QStringLiteral("1"));
        ScriptedMsg msg;
        TForm_HY_CK w;
        w.InitCardNo = QStringLiteral("A001");
        w.prepare();
        w.save();
        QCOMPARE(msg.last(), QStringLiteral("您没有选择服务的员工。"));
        // Rejected is also a dialog's initial result, so this shows that save() did not accept the
        // window.
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(w.saveButton()->isEnabled());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG")).toInt(), 0);
    }

    // An emptied account amount is refused; an emptied bank card or debt
    // counts as 0.
    void emptyAmounts()
    {
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        TForm_HY_CK w;
        w.InitCardNo = QStringLiteral("A001");
        w.prepare();
        w.edit(QStringLiteral("KCK"))->clear();
        w.save();
        QCOMPARE(msg.last(), QStringLiteral("请录入存款金额"));
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // The same window is used again, since the refused save left it open. The amount is set
        // directly, with no cash typed, and is stored as it stands.
        w.edit(QStringLiteral("KCK"))->setText(QStringLiteral("100"));
        w.edit(QStringLiteral("SXY"))->clear();
        w.edit(QStringLiteral("KQKM"))->clear();
        w.save();
        QCOMPARE(msg.last(), QStringLiteral("会员卡存款成功"));
        // A NULL in any of the three columns would make the whole joined text NULL, so this also
        // proves that zeros were written.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT SXY || '/' || KQKM || '/' || KCK FROM KHCARD_LOG")).toString(),
                 QStringLiteral("0.0/0.0/100.0"));
    }

    // A card reported lost at another counter while the window was open: the
    // deposit is refused with a word, nothing is written and "保存" stays off.
    void cardLostMeanwhile()
    {
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        TForm_HY_CK w;
        w.InitCardNo = QStringLiteral("A001");
        w.prepare();
        w.edit(QStringLiteral("SCK"))->setText(QStringLiteral("100"));
        // The window read the card while KST was still 1, so save() can only notice the change by
        // checking the database again.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET KST = 2 WHERE ID = 1"));
        w.save();
        QCOMPARE(msg.last(), QStringLiteral("此会员卡已经挂失或注销。"));
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // Unlike a missing employee, a lost card cannot be put right in this window, so the button
        // goes off.
        QVERIFY(!w.saveButton()->isEnabled());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE ID = 1")).toDouble(), 1234.5);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG")).toInt(), 0);
    }
};

SALON_TEST_MAIN(TestCardDepositWindow)
#include "tst_card_deposit_window.moc"
