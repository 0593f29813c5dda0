// The points windows: what the exchange offers after a lookup, what its
// buttons write, the cash-back's figures as the cash is typed, and the
// questions and prompts in front of clearing and editing.
#include "care/Points.h"
#include "care/forms/PointsMemberPanel.h"
#include "care/forms/Unit_JFDH.h"
#include "care/forms/Unit_JFFX.h"
#include "care/forms/Unit_JF_QL.h"
#include "care/forms/Unit_XGJF.h"
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_Input_PWD.h"
#include "support/TestShop.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {
void addMembers(TestShop &shop)
{
    // There is no affiliated card in this set, and K2 is the lost card 8003. K1 and K2 appear as
    // rows 0 and 1 of the member grid, which clearAndEditPrompts relies on.
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ) VALUES ('S1', '金卡', '1001', 0, 500)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, SEX, CARDNO, HYCARD, KST, KYE, KJF, KZ) VALUES "
                             "('K1', '王芳', '1002', '8001', 'S1', 1, 300, 1234, 0), "
                             "('K2', '李雷', '1001', '8003', 'S1', 2, 0, 40, 0)"));
}

// Finds a button by its exact caption and gives nullptr if there is none. exchangeOffers uses the
// result straight away, so its captions must match the window's.
QPushButton *buttonOf(QWidget *window, const QString &text)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->text() == text) return b;
    return nullptr;
}

double pointsOf(TestShop &shop, const QString &code)
{
    return shop.scalar(QStringLiteral("SELECT KJF FROM BASE_KH WHERE BM = ?"), {code}).toDouble();
}
} // namespace

class TestPointsWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each data row. The hook set in clearAndEditPrompts refers to that
    // test's local variables and must not outlive them.
    void cleanup() { SetAuthorisationHook({}); }

    void exchangeOffers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withGift");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("message");
        // The space and the quote in the typed number are dropped, so this still finds card 8001.
        // The gift has stock 0 and is offered all the same.
        QTest::newRow("member and gifts") << "80 0'1" << true << true << "";
        // The member is found but there is nothing to exchange, so the buttons stay off without a
        // message.
        QTest::newRow("empty catalogue") << "8001" << false << false << "";
        QTest::newRow("no member") << "9999" << true << false << Points::NoSuchMemberText;
    }
    void exchangeOffers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, withGift);
        QFETCH(bool, offered);
        QFETCH(QString, message);
        TestShop shop;
        ScriptedMsg msg;
        addMembers(shop);
        if (withGift) shop.exec(QStringLiteral("INSERT INTO BASE_LP (NAME, JG, JF, COU) VALUES ('毛巾', 10, 1000, 0)"));
        TForm_JFDH window;
        window.panel()->cardField()->setText(typed);
        // setText() doesn't emit textEdited, which Qt sends only for typing, so the signal is sent
        // by hand.
        emit window.panel()->cardField()->textEdited(typed);
        window.lookup();
        // The box is emptied after a failed lookup as well, ready for the next card.
        QVERIFY(window.panel()->cardField()->text().isEmpty());
        for (const QString &b : {QStringLiteral("兑换"), QStringLiteral("取消"), QStringLiteral("保存")})
            QCOMPARE(buttonOf(&window, b)->isEnabled(), offered);
        QCOMPARE(msg.last(), message);
    }

    void exchangeAndSave()
    {
        TestShop shop;
        ScriptedMsg msg;
        addMembers(shop);
        shop.dm.CurUser = QStringLiteral("admin");
        shop.exec(QStringLiteral("INSERT INTO BASE_LP (NAME, JG, JF, COU) VALUES ('毛巾', 10, 1000, 0)"));
        TForm_JFDH window;
        window.panel()->cardField()->setText(QStringLiteral("8001"));
        window.lookup();
        // exchangeGift() takes no argument and works on the selected row, so a gift has to be
        // selected first.
        window.giftList()->selectRow(0);
        window.exchangeGift();
        QCOMPARE(window.journalList()->rowCount(), 1);
        // The lists already show the pending exchange: stock 0 - 1 = -1 and points 1234 - 1000 =
        // 234.
        QCOMPARE(window.giftList()->item(0, 1)->text(), QStringLiteral("-1"));
        QCOMPARE(window.panel()->valueOf(QStringLiteral("积分：")), QStringLiteral("234.00"));
        // The second gift needs 1000 points. It is measured against the 234 left after the pending
        // one, not the 1234 still in the database, and so is refused without a journal row.
        window.exchangeGift();
        QCOMPARE(msg.last(), QStringLiteral("积分不足"));
        QCOMPARE(window.journalList()->rowCount(), 1);
        window.saveExchanges();
        QCOMPARE(msg.last(), QStringLiteral("会员积分兑换完毕。"));
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(pointsOf(shop, QStringLiteral("K1")), 234.0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COU FROM BASE_LP")).toInt(), -1);
    }

    void cashBackFigures()
    {
        TestShop shop;
        ScriptedMsg msg;
        addMembers(shop);
        shop.dm.SetSysParam(QStringLiteral("SY_JF_M"), QStringLiteral("5"));
        TForm_JFFX window;
        // Paying is possible only once a member has been looked up.
        QVERIFY(!window.payButton()->isEnabled());
        window.panel()->cardField()->setText(QStringLiteral("8001"));
        window.lookup();
        QVERIFY(window.payButton()->isEnabled());
        // 1234 points x 5 / 100 = 61.70 yuan.
        QCOMPARE(window.availableLabel()->text(), QStringLiteral("61.70元"));
        // Changing the text is enough to refresh the points label, with no further call: 12.5 x
        // 100 / 5 = 250.
        window.cashBox()->setText(QStringLiteral("12.5"));
        QCOMPARE(window.pointsLabel()->text(), QStringLiteral("250.00"));
        window.payOut();
        QCOMPARE(msg.last(), Points::CashBackDoneText);
        // 1234 - 250 = 984, so the sum shown is the sum taken.
        QCOMPARE(pointsOf(shop, QStringLiteral("K1")), 984.0);
    }

    void clearAndEditPrompts_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("promptIndex"); // -1: no prompt
        QTest::addColumn<double>("pointsK1");
        QTest::addColumn<double>("pointsK2");
        const QStringList cleared{Points::ClearOneQuestion, Points::ClearedText};
        QTest::newRow("clear one") << "clear" << 0 << QList<bool>{true} << true << cleared << 0 << 0.0 << 40.0;
        QTest::newRow("clear a lost card") << "clear" << 1 << QList<bool>{true} << true << cleared << 0 << 1234.0 << 0.0;
        // The question comes before the authorisation prompt. A refusal there leaves the points
        // alone and shows no further message.
        QTest::newRow("clear one, refused prompt") << "clear" << 0 << QList<bool>{true} << false
                                                   << QStringList{Points::ClearOneQuestion} << 0 << 1234.0 << 40.0;
        // Clearing everything asks twice, prompts once and includes the lost card, whose 40 points
        // also go to 0.
        QTest::newRow("clear all") << "all" << 0 << QList<bool>{true, true} << true
                                   << QStringList{Points::ClearAllQuestion, Points::ClearAllAgainQuestion, Points::ClearedText}
                                   << 0 << 0.0 << 0.0;
        // A no to the second question stops before the authorisation prompt, hence -1.
        QTest::newRow("clear all, second no") << "all" << 0 << QList<bool>{true, false} << true
                                              << QStringList{Points::ClearAllQuestion, Points::ClearAllAgainQuestion} << -1
                                              << 1234.0 << 40.0;
        // A lost card can be cleared but not edited; the state is checked before any prompt.
        QTest::newRow("edit a lost card") << "edit" << 1 << QList<bool>{} << true
                                          << QStringList{Points::NoActiveCardText} << -1 << 1234.0 << 40.0;
        // Editing asks for authorisation under index 3 where clearing uses 0, and ends without a
        // message.
        QTest::newRow("edit") << "edit" << 0 << QList<bool>{} << true << QStringList{} << 3 << 77.5 << 40.0;
    }
    void clearAndEditPrompts()
    {
        QFETCH(QString, action);
        QFETCH(int, row);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, authorised);
        QFETCH(QStringList, shown);
        QFETCH(int, promptIndex);
        QFETCH(double, pointsK1);
        QFETCH(double, pointsK2);
        TestShop shop;
        ScriptedMsg msg;
        // The answers are queued in the order the questions come, before the window can ask any.
        for (bool a : answers) msg.answer(a);
        addMembers(shop);
        int asked = -1;
        // Answers in place of the password prompt and notes the index asked for; -1 remains if no
        // prompt was reached.
        SetAuthorisationHook([&](int index) {
            asked = index;
            return authorised;
        });
        // Replaces running the edit dialog, which would wait for a user: it fills in 77.5 and
        // accepts.
        TForm_KFQL::RunDialog = [](TForm_XGJF &dialog) {
            dialog.pointsBox()->setText(QStringLiteral("77.5"));
            return int(QDialog::Accepted);
        };
        TForm_KFQL window;
        window.grid()->setCurrentRow(row, 0);
        if (action == QLatin1String("clear")) window.clearOne();
        else if (action == QLatin1String("all")) window.clearAll();
        else window.editPoints();
        // RunDialog is static, so it is reset here to keep the scripted edit out of later tests.
        TForm_KFQL::RunDialog = nullptr;
        // Compares the whole list, so an extra, missing or reordered message fails the row.
        QCOMPARE(msg.texts(), shown);
        QCOMPARE(asked, promptIndex);
        QCOMPARE(pointsOf(shop, QStringLiteral("K1")), pointsK1);
        QCOMPARE(pointsOf(shop, QStringLiteral("K2")), pointsK2);
    }
};

SALON_TEST_MAIN(TestPointsWindows)
#include "tst_points_windows.moc"
