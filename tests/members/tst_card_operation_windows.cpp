// The card operation windows: what a lookup enables, the transfer's two sides,
// the replacement's information line and the cancellation's empty field.
#include "core/Errors.h"
#include "members/CardOperations.h"
#include "members/forms/CardQueryFrame.h"
#include "members/forms/Unit_ZRB_BK.h"
#include "members/forms/Unit_ZRB_QXGS.h"
#include "members/forms/Unit_ZRB_TK.h"
#include "members/forms/Unit_ZRB_ZZ.h"
#include "support/TestShop.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// 001 and 003 stored-value cards of two members, 002 lost, 005 a count card.
struct Shop : TestShop
{
    Shop()
    {
        // Only LB sets the two types apart for the transfer: S1 with 1001 may give and receive,
        // while C2 with 1002 is refused on either side.
        exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('S1', '金卡', '1001', 0), "
                            "('C2', '次卡', '1002', 0)"));
        // KST 1 is active and 2 is lost. The four balances differ, so a balance read back after a
        // transfer shows which card was written.
        exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO, HYCARD, KST, KZ, KYE) VALUES "
                            "('K100', '张三', '001', 'S1', 1, 0, 100), ('K101', '李四', '002', 'S1', 2, 0, 20), "
                            "('K102', '王五', '003', 'S1', 1, 0, 50), ('K104', '赵六', '005', 'C2', 1, 0, 0)"));
    }
};

// Works a frame the way a cashier does. The click runs the window's own handlers before it
// returns, so a caller can check the window's state on the next line.
void lookUp(CardQueryFrame *frame, const QString &text)
{
    frame->cardField()->setText(text);
    frame->queryButton()->click();
}
} // namespace

class TestCardOperationWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // An empty receiver means the second lookup is skipped. receiverOpen and actionOn describe the
    // window after the last lookup of the row.
    void transferSides_data()
    {
        QTest::addColumn<QString>("giver");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<bool>("receiverOpen");
        QTest::addColumn<bool>("actionOn");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("both found") << "001" << "003" << true << true << QStringList{};
        QTest::newRow("giver a count card") << "005" << "" << false << false
                                            << QStringList{CardOps::OnlyStoredValueText};
        QTest::newRow("receiver a count card") << "001" << "005" << true << false
                                               << QStringList{CardOps::OnlyStoredValueText};
        // A lost card counts as not found here. The receiving field stays open so another number
        // can be tried, but the action stays off.
        QTest::newRow("receiver lost") << "001" << "002" << true << false << QStringList{CardPassword::NoSuchMemberText};
    }
    void transferSides()
    {
        QFETCH(QString, giver);
        QFETCH(QString, receiver);
        QFETCH(bool, receiverOpen);
        QFETCH(bool, actionOn);
        QFETCH(QStringList, messages);
        Shop shop;
        ScriptedMsg msg;
        TForm_HYK_ZZ window;
        // The receiving side is closed until a giving card has been accepted.
        QVERIFY(!window.receiver()->cardField()->isEnabled());
        lookUp(window.frame(), giver);
        if (!receiver.isEmpty()) lookUp(window.receiver(), receiver);
        QCOMPARE(window.receiver()->cardField()->isEnabled(), receiverOpen);
        QCOMPARE(window.actionButton()->isEnabled(), actionOn);
        QCOMPARE(msg.texts(), messages);

        // A new lookup of the giving card starts the receiving side again.
        window.amountField()->setText(QStringLiteral("12"));
        // This runs for each row, also after the refused count card, so the reset must work from a
        // half-filled window as well as from a complete one.
        lookUp(window.frame(), QStringLiteral("001"));
        QCOMPARE(window.amountField()->text(), QStringLiteral("0"));
        QVERIFY(!window.actionButton()->isEnabled());
        QVERIFY(!window.receiver()->card());
    }

    void transferWrites()
    {
        Shop shop;
        ScriptedMsg msg;
        TForm_HYK_ZZ window;
        lookUp(window.frame(), QStringLiteral("001"));
        lookUp(window.receiver(), QStringLiteral("003"));
        window.amountField()->setText(QStringLiteral("40.5"));
        window.actionButton()->click();
        QCOMPARE(msg.last(), CardOps::TransferDoneText);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        // 003 held 50 and receives 40.5, which gives 90.5.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE CARDNO = '003'")).toDouble(), 90.5);
    }

    // A write the database refuses (another machine holds it) is told, not
    // dropped: the cashier knows the transfer did not happen.
    void failedWriteIsTold()
    {
        Shop shop;
        ScriptedMsg msg;
        // The trigger stops each UPDATE on BASE_KH with the text SQLite uses for a lock, so one
        // connection is enough to play the busy database. Both cards can still be looked up,
        // because reading fires no trigger.
        shop.exec(QStringLiteral("CREATE TRIGGER BUSY BEFORE UPDATE ON BASE_KH "
                                 "BEGIN SELECT RAISE(ABORT, 'database is locked'); END"));
        TForm_HYK_ZZ window;
        lookUp(window.frame(), QStringLiteral("001"));
        lookUp(window.receiver(), QStringLiteral("003"));
        window.amountField()->setText(QStringLiteral("40.5"));
        window.actionButton()->click();
        QCOMPARE(msg.last(), DbError::BusyText);
        QCOMPARE(msg.shown.last().kind, QStringLiteral("warning"));
        // The window must not close as accepted, and 001 must still hold 100 rather than 59.5.
        QVERIFY(window.result() != int(QDialog::Accepted));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE CARDNO = '001'")).toDouble(), 100.0);
    }

    void replacementInfoLine_data()
    {
        QTest::addColumn<QString>("newNo");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "" << CardOps::EnterCardText;
        // 002 is the very card being replaced, and its own number still counts as taken. A taken
        // number is told on the line, only an empty one by a message.
        QTest::newRow("lost card has it") << "002" << CardOps::NewNumberTakenLine << "";
        QTest::newRow("free") << "A9" << CardOps::NewNumberFreeLine << "";
    }
    void replacementInfoLine()
    {
        QFETCH(QString, newNo);
        QFETCH(QString, line);
        QFETCH(QString, message);
        Shop shop;
        ScriptedMsg msg;
        TForm_HY_BK window;
        lookUp(window.frame(), QStringLiteral("002")); // a lost card is found
        QVERIFY(window.actionButton()->isEnabled());
        window.newNumberField()->setText(newNo);
        // Setting the text from code does not emit editingFinished, so the check is called
        // directly.
        window.checkNewNumber();
        QCOMPARE(window.infoLine()->text(), line);
        // Where the row expects no message, last() has to compare equal to an empty string.
        QCOMPARE(msg.last(), message);
    }

    void lookupMessages_data()
    {
        QTest::addColumn<int>("window"); // 0 cancellation, 1 re-activation
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancellation, empty field") << 0 << "" << CardOps::CancelEmptyText;
        QTest::newRow("cancellation, lost card") << 0 << "002" << CardPassword::NoSuchMemberText;
        QTest::newRow("re-activation, active card") << 1 << "001" << CardOps::ActivateNotFoundText;
    }
    void lookupMessages()
    {
        QFETCH(int, window);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Shop shop;
        ScriptedMsg msg;
        // The shared base class gives both windows the same frame and action button, so one body
        // serves each row.
        std::unique_ptr<CardOpWindow> w;
        if (window == 0) w = std::make_unique<TForm_HY_TK>();
        else w = std::make_unique<TForm_HYK_QXGS>();
        lookUp(w->frame(), typed);
        // Comparing the whole list also proves that the lookup showed exactly one message.
        QCOMPARE(msg.texts(), QStringList{message});
        QVERIFY(!w->actionButton()->isEnabled());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here, after
// the class.
SALON_TEST_MAIN(TestCardOperationWindows)
#include "tst_card_operation_windows.moc"
