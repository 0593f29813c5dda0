// The main window after a login: what the rights and the trade variant show,
// what its entries hand to their windows, and the shift change.
#include "core/ShopFolder.h"
#include "core/forms/Entries.h"
#include "core/forms/MainEntries.h"
#include "core/forms/Unit_Main.h"
#include "support/TestShop.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>

namespace {
// A window of the registry that records the inputs it was given when it is
// run, and returns at once.
class FakeWindow : public QDialog
{
public:
    FakeWindow(QList<QVariantMap> &log, QWidget *parent) : QDialog(parent), m_log(log) {}
    int exec() override
    {
        QVariantMap inputs;
        // Callers pass inputs as dynamic properties before they run the window, so reading the
        // names here captures whatever was passed without knowing it in advance.
        for (const QByteArray &name : dynamicPropertyNames()) inputs.insert(QString::fromLatin1(name), property(name));
        m_log.append(inputs);
        return Rejected;
    }

private:
    // Refers to the test's list, so the records survive the window, and the list must outlive it.
    QList<QVariantMap> &m_log;
};

void registerFake(const QString &id, QList<QVariantMap> &log)
{
    // The log is captured by reference, so the entry may be run only while the test's list exists.
    Entries::add({id, QString(), false, [&log](QWidget *parent) { return new FakeWindow(log, parent); }});
}

// Login number 1 sees everything although its right list is empty. Other numbers depend on their
// list.
const Login::User Administrator{1, {}};
// The list names the menu as well as the item, because each of the two is shown by its own name.
const Login::User Cashier{2, {QStringLiteral("收银管理"), QStringLiteral("前台收银")}};
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after each test function and each data row. The card number is shared by
    // the whole program, so one left behind would reach the next test.
    void cleanup() { MainEntries::DepositCardNo.clear(); }

    void partialRightList()
    {
        TestShop shop;
        shop.dm.CurUser = QStringLiteral("cashier");
        shop.dm.ShopName = QStringLiteral("丽人坊");
        TForm_Main main;
        main.ApplyLogin(Cashier);
        // An action's visibility is a setting of its own, so it can be read although the main
        // window is not shown in this test.
        QVERIFY(main.TopMenuAction(QStringLiteral("收银管理"))->isVisible());
        QVERIFY(main.ItemAction(QStringLiteral("收银管理"), QStringLiteral("前台收银"))->isVisible());
        QVERIFY(!main.ItemAction(QStringLiteral("收银管理"), QStringLiteral("店长看板"))->isVisible());
        QVERIFY(!main.TopMenuAction(QStringLiteral("会员管理"))->isVisible());
        QVERIFY(main.ToolAction(QStringLiteral("前台收银"))->isVisible());
        QVERIFY(!main.ToolAction(QStringLiteral("会员管理"))->isVisible());
        // The shift change button is not in the cashier's list and still has to be there, since
        // every user needs a way to hand over.
        QVERIFY(main.ToolAction(QStringLiteral("交接换班"))->isVisible());

        QStringList status;
        for (QLabel *label : main.statusBar()->findChildren<QLabel *>()) status.append(label->text());
        QVERIFY(status.contains(QStringLiteral("登录用户：cashier")));
        QVERIFY(status.contains(QStringLiteral("使用单位：丽人坊")));

        // A later administrator login shows everything again.
        main.ApplyLogin(Administrator);
        // ApplyLogin has to show entries as well as hide them. If it only hid them, the cashier's
        // restrictions would remain for the administrator.
        QVERIFY(main.TopMenuAction(QStringLiteral("会员管理"))->isVisible());
        QVERIFY(main.ItemAction(QStringLiteral("收银管理"), QStringLiteral("店长看板"))->isVisible());
    }

    void phoneListLeavesOutTheSmsNumbers()
    {
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO BASE_TEL (NAME, TEL, TP) VALUES ('供货商', '0571-1', 0), ('短信', '139', 100)"));
        TForm_Main main;
        main.ApplyLogin(Administrator);
        const auto *grid = main.findChild<QTableWidget *>(QStringLiteral("PhoneList"));
        // Of the two rows inserted, the one with TP 100 holds an SMS number and is left out.
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("供货商"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("0571-1"));
    }

    void pageLinkOfAHiddenItem()
    {
        TestShop shop;
        ScriptedMsg msg;
        QList<QVariantMap> reports;
        registerFake(MenuTree::ReportWindow, reports);
        TForm_Main main;
        main.ApplyLogin(Cashier);
        QAbstractButton *link = main.PageControl(QStringLiteral("收银管理"), QStringLiteral("收银员结账报表"));
        // The link stays on the page even without the right, so the check comes at the click.
        // isHidden() is used because isVisible() is false for any child of a window that is not
        // shown.
        QVERIFY(link && !link->isHidden());
        link->click();
        QCOMPARE(msg.texts(), QStringList{QStringLiteral("您无此权限。")});
        QVERIFY(reports.isEmpty());

        // The new list holds the item without its menu, and the same link now works: the item's
        // own right decides, and it is looked up at the click.
        main.ApplyLogin({2, {QStringLiteral("收银员结账报表")}});
        link->click();
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports[0].value(QStringLiteral("ReportNo")).toInt(), 9900);
        QCOMPARE(reports[0].value(QStringLiteral("ReportTitle")).toString(), QStringLiteral("收银员结账报表"));
    }

    void tradeVariantClosesUpPageButtons_data()
    {
        QTest::addColumn<QString>("ipr");
        QTest::addColumn<QStringList>("shown"); // the first picture buttons of "会员服务", left to right
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("718034.6") << "718034.6" << QStringList{"健康档案", "皮肤检测", "美体记录"}
                                  << QStringList{"烫发资料", "染发资料"};
        QTest::newRow("6137205.4") << "6137205.4" << QStringList{"烫发资料", "染发资料", "顾客预约"}
                                   << QStringList{"健康档案", "皮肤检测", "美体记录"};
        // This code is neither of the two above, so nothing is hidden, and the first three buttons
        // are the two hair records followed by the health file.
        QTest::newRow("none") << "KQD718WMZR" << QStringList{"烫发资料", "染发资料", "健康档案"} << QStringList{};
    }
    void tradeVariantClosesUpPageButtons()
    {
        QFETCH(QString, ipr);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        TestShop shop;
        // Written before the main window is built, so that the window and the login find the
        // variant in place.
        WriteIni(QStringLiteral("SYSTEM"), QStringLiteral("IPR"), ipr);
        TForm_Main main;
        main.ApplyLogin(Administrator);
        const QString page = QStringLiteral("会员服务");
        for (int i = 0; i < shown.size(); ++i) {
            QAbstractButton *button = main.PageControl(page, shown[i]);
            QVERIFY(!button->isHidden());
            // Buttons stand 112 pixels apart from x = 40, giving 40, 152 and 264. With 718034.6
            // the health file has to move from 264 to 40, which shows that the gap of the hidden
            // buttons is closed.
            QCOMPARE(button->x(), 40 + 112 * i);
        }
        for (const QString &caption : hidden) QVERIFY(main.PageControl(page, caption)->isHidden());
        // The menu item has a longer caption than the page button, but the variant has to hide or
        // show both together.
        QCOMPARE(main.ItemAction(page, QStringLiteral("烫发资料管理"))->isVisible(), !hidden.contains("烫发资料"));
    }

    void depositTakesTheCardNumberOnce()
    {
        TestShop shop;
        QList<QVariantMap> deposits;
        registerFake(QStringLiteral("TForm_HY_CK"), deposits);
        TForm_Main main;
        main.ApplyLogin(Administrator);
        MainEntries::DepositCardNo = QStringLiteral("K0001");
        MainEntries::Run(QStringLiteral("会员存款续次"), &main);
        // The number is used up by the run, so the second opening, from the menu, must start
        // without a card. Otherwise a deposit could be prepared for the previous member.
        QCOMPARE(MainEntries::DepositCardNo, QString());
        main.ItemAction(QStringLiteral("会员管理"), QStringLiteral("会员存款续次"))->trigger();
        QCOMPARE(deposits.size(), 2);
        QCOMPARE(deposits[0].value(QStringLiteral("InitCardNo")).toString(), QStringLiteral("K0001"));
        QCOMPARE(deposits[1].value(QStringLiteral("InitCardNo")).toString(), QString());
    }

    void refusedDepositForgetsTheCardNumber()
    {
        TestShop shop;
        ScriptedMsg msg;
        TForm_Main main;
        main.ApplyLogin(Cashier);
        MainEntries::DepositCardNo = QStringLiteral("K0001");
        QVERIFY(!MainEntries::Run(QStringLiteral("会员存款续次"), &main));
        QCOMPARE(msg.texts(), QStringList{QStringLiteral("您无此权限。")});
        // The refused run must clear the number too, or it would turn up in the next deposit
        // window that is allowed to open.
        QCOMPARE(MainEntries::DepositCardNo, QString());
    }

    void reportDesignerTestsItsRight()
    {
        TestShop shop;
        ScriptedMsg msg;
        QList<QVariantMap> designer;
        registerFake(QStringLiteral("TForm_mkrpt"), designer);
        TForm_Main main;
        // This user has the menu's right but not the designer's own, so the call is refused even
        // though the window is registered.
        main.ApplyLogin({2, {QStringLiteral("系统设置")}});
        QVERIFY(!MainEntries::Run(QStringLiteral("报表自定义设计"), &main));
        QCOMPARE(msg.texts(), QStringList{QStringLiteral("您无此权限。")});
        QVERIFY(designer.isEmpty());
    }

    void entryWithoutItsWindowSaysSo()
    {
        TestShop shop;
        ScriptedMsg msg;
        TForm_Main main;
        main.ApplyLogin(Administrator);
        // No window is registered for this entry, and the administrator has the right to it, so
        // the message can only come from the missing window.
        main.ItemAction(QStringLiteral("会员管理"), QStringLiteral("会员卡续期"))->trigger();
        QCOMPARE(msg.texts(), QStringList{MainEntries::NotProvidedText(QStringLiteral("会员卡续期"))});
    }

    void shiftChange_data()
    {
        QTest::addColumn<bool>("printReport");
        QTest::addColumn<QStringList>("oldRights");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("reports");
        const QString ask = QStringLiteral("是否打印收银员结账报表。");
        QTest::newRow("cancel") << false << QStringList{"收银员结账报表"} << QStringList{ask} << 0;
        QTest::newRow("print") << true << QStringList{"收银员结账报表"} << QStringList{ask} << 1;
        // Here the answer is yes but the old list lacks the report's right: the refusal follows
        // the question, and no report is run.
        QTest::newRow("print without the right") << true << QStringList{"收银管理"}
                                                  << QStringList{ask, QStringLiteral("您无此权限。")} << 0;
    }
    void shiftChange()
    {
        QFETCH(bool, printReport);
        QFETCH(QStringList, oldRights);
        TestShop shop;
        ScriptedMsg msg;
        // The answer is queued before the shift change because the question is asked in the middle
        // of it.
        msg.answer(printReport);
        QList<QVariantMap> reports;
        registerFake(MenuTree::ReportWindow, reports);
        TForm_Main main;
        main.ApplyLogin({2, oldRights});
        main.show();
        bool hiddenDuringLogin = false;
        // Replaces the login dialog. The return type is written out because the body returns a
        // plain User, not an optional.
        main.RunLogin = [&]() -> std::optional<Login::User> {
            // The window is hidden only while the login runs, so its state has to be taken inside
            // the callback.
            hiddenDuringLogin = !main.isVisible();
            return Login::User{3, {QStringLiteral("会员管理")}};
        };
        main.ShiftChange();
        QVERIFY(hiddenDuringLogin);
        QVERIFY(main.isVisible());
        // The report question belongs to the user who leaves. The new user lacks the report's
        // right, yet the "print" row expects one report, so printing has to come before the new
        // rights are applied.
        QTEST(msg.texts(), "messages");
        QTEST(int(reports.size()), "reports");
        QVERIFY(main.TopMenuAction(QStringLiteral("会员管理"))->isVisible());
        // The old user's menu has to disappear, which shows that the new list replaces the old one
        // instead of adding to it.
        QVERIFY(!main.TopMenuAction(QStringLiteral("收银管理"))->isVisible());
        QCOMPARE(MainEntries::Rights().LoginID, 3);
    }

    void failedLoginEndsTheProgram_data()
    {
        QTest::addColumn<bool>("atStartUp");
        QTest::newRow("start-up") << true;
        QTest::newRow("shift change") << false;
    }
    void failedLoginEndsTheProgram()
    {
        QFETCH(bool, atStartUp);
        TestShop shop;
        ScriptedMsg msg;
        // Declines the report question that the shift change asks, so only the failed login is
        // left to test.
        msg.defaultAnswer = false;
        TForm_Main main;
        bool ended = false;
        // An empty optional stands for a login that was given up or refused.
        main.RunLogin = [] { return std::optional<Login::User>(); };
        // Replaced so that the test can note the end of the program and carry on.
        main.EndProgram = [&] { ended = true; };
        if (atStartUp) {
            main.LoginOnShow = true;
            main.show();
            // At start-up the login may run after show() has returned, so the check repeats while
            // events are processed. ShiftChange() below has finished when it returns, so a plain
            // check will do there.
            QTRY_VERIFY(ended);
        } else {
            main.ApplyLogin(Administrator);
            main.show();
            main.ShiftChange();
            QVERIFY(ended);
            // After a failed shift change the window must stay hidden, or the previous user's
            // screen would be open to whoever comes next.
            QVERIFY(!main.isVisible());
        }
    }

    void startUpLoginAppliesTheUser()
    {
        TestShop shop;
        TForm_Main main;
        int logins = 0;
        main.RunLogin = [&] {
            ++logins;
            return std::optional<Login::User>(Cashier);
        };
        // QFAIL leaves only this lambda, but it still marks the test as failed.
        main.EndProgram = [] { QFAIL("the program must not end"); };
        // Has to be set before show(), which is what triggers the login.
        main.LoginOnShow = true;
        main.show();
        QTRY_COMPARE(logins, 1);
        QVERIFY(!main.TopMenuAction(QStringLiteral("会员管理"))->isVisible());
        main.hide();
        main.show();
        // Gives a login started by the second showing time to run. Without the wait the count
        // could be compared too early and pass by mistake.
        QTest::qWait(20);
        QCOMPARE(logins, 1); // only the first showing logs in
    }
};

SALON_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
