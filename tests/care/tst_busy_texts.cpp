// Writes outside the counter that give up because another program holds the
// database's write lock: each says the one busy text, DbError::BusyText
// (never the database's own words, another cause or only "保存失败"), and
// nothing is written. The places belong to several subsystems; care's tests
// reach them all.
#include "care/FollowUps.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/ListModel.h"
#include "core/Users.h"
#include "core/forms/Unit_Input_PWD.h"
#include "core/forms/Unit_MOD_PWD.h"
#include "members/CardTypeEditor.h"
#include "members/forms/Unit_HYK_MOD.h"
#include "staff/ClockIn.h"
#include "staff/forms/Unit_GZ_BILL.h"
#include "staff/forms/Unit_KQDK_SG.h"
#include "support/OtherProgram.h"
#include "support/TestShop.h"
#include "support/UserDigests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {
// Runs one kind of write per case while another program holds the write lock, and expects the same
// busy text and an unchanged database from each. Everything a case needs is prepared first, then a
// snapshot of all tables is taken, then OtherProgram takes the lock for the length of one block in
// which the write is tried. Some places return their text and others show it in a message, so both
// ways end in one variable that is checked once. The final snapshot is read after the lock is
// gone.
const QString Now = QStringLiteral("2026-03-05 09:15:00");

// Employee E1 (card K001) on the early shift on 2026-03-05; the cashier
// (user 2, password "c123", answer "0101"); card 001's opening row (ID 1) in
// the card journal; a settled bill B1 with a cut.
struct Shop : TestShop
{
    // Members are built after the TestShop base and before the constructor body, so messages are
    // already caught and the time already fixed while the rows are inserted.
    ScriptedMsg msg;
    FixedClock clock{Now};
    Shop()
    {
        // With a timeout of 0 SQLite reports a held lock at once, so a case does not have to sit
        // through the wait.
        exec(QStringLiteral("PRAGMA busy_timeout = 0")); // the program waits 5 s
        // The current user is the row with ID 2 inserted below, so the password windows work on an
        // account whose password and answer are known here.
        dm.CurUser = QStringLiteral("cashier");
        dm.CurUserID = 2;
        dm.PickStaffByPosition = QStringLiteral("0");
        exec(QStringLiteral("INSERT INTO BASE_USER (ID, NAME, PWD, TW, DA) VALUES (2, 'cashier', ?, '我的生日？', ?)"),
             {UserDigests::Cashier(), UserDigests::CashierAnswer()});
        exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, KQK, YZW, YJBGZ, YST) VALUES "
                            "('E1', '张三', 'K001', '1001', 3000, '1001')"));
        exec(QStringLiteral("INSERT INTO YG_KQ_SET (NAME, STDATE, EDDATE, FKM, BS) VALUES "
                            "('早班', '1899-12-30 09:00:00', '1899-12-30 18:00:00', 10, '1002')"));
        // The column is named after the day of the month and must be quoted, since a bare 5 would
        // be read as a number. Month 2026-03 and column 5 together are the date in Now, and 1002
        // is the BS of the shift above.
        exec(QStringLiteral("INSERT INTO YG_KQ_PB (YBM, MON, \"5\") VALUES ('E1', '2026-03', '1002')"));
        exec(QStringLiteral("INSERT INTO BASE_SET (ITEMS, SVAL) VALUES ('KQ_FK', '2')"));
        exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('S1', '金卡', '1001', 12)"));
        exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO, HYCARD, KST, KYE, KJF, KKDATE) VALUES "
                            "('K100', '张三', '001', 'S1', 1, 80, 5, '2026-03-01 09:00:00')"));
        // Dated 1 March, inside the range that the card history case queries, which expects to
        // find exactly this row.
        exec(QStringLiteral("INSERT INTO KHCARD_LOG (ID, KST, BM, CARDNO, KHNAME, HYCARD, MDATE, KYE, SCK, SXY, KQKM) "
                            "VALUES (1, 1, 'K100', '001', '张三', 'S1', '2026-03-01 09:00:00', 50, 50, 0, 0)"));
        exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME) VALUES ('F1', '剪发')"));
        exec(QStringLiteral("INSERT INTO XS_DAN (DNO, DSTATUS, KH_TEL, KH_NAME, M_YS, RU_DATE) "
                            "VALUES ('B1', '1002', '139', '王', 50, '2026-03-01 10:00:00')"));
        exec(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_JG, CP_COU, CP_HJ, RU_DATE) "
                            "VALUES ('B1', '1001', 'F1', 50, 1, 50, '2026-03-01 10:00:00')"));
    }
    // Every row of every table.
    QString snapshot()
    {
        // The tables are taken from SQLite's own catalogue, so a table added later is covered
        // without a change here. Sorting by name keeps two snapshots comparable.
        QStringList tables;
        QSqlQuery q = Db::Exec(db(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        while (q.next()) tables << q.value(0).toString();
        QString out;
        for (const QString &t : tables)
            out += t + QLatin1Char('\n') + rowsText(QStringLiteral("SELECT * FROM \"%1\"").arg(t)) + QLatin1Char('\n');
        return out;
    }
};
} // namespace

class TestBusyTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void busyWriteSaysTheBusyText_data()
    {
        QTest::addColumn<QString>("place");
        // These names also select the branches below by plain text comparison. In the locked block
        // the last branch has no name test, so a new place without its own branch there would run
        // the follow-up visit instead.
        for (const char *p : {"handler guard", "card history edit", "own password change", "password recovery",
                              "card type save", "shift punch", "out-of-store punch", "attendance entry", "wage bill",
                              "follow-up visit"})
            QTest::newRow(p) << p;
    }
    void busyWriteSaysTheBusyText()
    {
        QFETCH(QString, place);
        Shop shop;
        // Every authorisation is granted, so no case can stop at a missing right before it reaches
        // its write.
        SetAuthorisationHook([](int) { return true; });

        // What each place starts from, made before the other program comes.
        std::unique_ptr<TForm_HYK_MOD> history;
        // The windows are created only in their own case, but are declared out here so that they
        // live on from the preparation into the locked block.
        std::unique_ptr<TForm_MOD_PWD> password;
        std::unique_ptr<TForm_KQDK_SG> attendance;
        std::unique_ptr<TForm_GZ_BILL> wages;
        Users::PasswordRecovery recovery(shop.db());
        CardTypeEditor cardTypes(shop.db());
        ListModel visits(shop.db(), QStringLiteral("HF_LOG"));
        // The visit belongs to the bill by its ID, which is read back because the insert did not
        // set one.
        const FollowUps::Purchase purchase{FollowUps::BillKind, shop.scalar(QStringLiteral("SELECT ID FROM XS_DAN"))};
        if (place == QLatin1String("card history edit")) {
            history = std::make_unique<TForm_HYK_MOD>();
            history->fromBox()->setDate(QDate(2026, 3, 1));
            history->toBox()->setDate(QDate(2026, 3, 31));
            history->kindBox()->setCurrentIndex(1); // 开卡
            history->runQuery();
            QCOMPARE(history->model()->rowCount(), 1);
            // Changes the row in the model only. It stays a pending edit until saveEdits tries to
            // write it under the lock.
            history->model()->setValue(0, QStringLiteral("SM"), QStringLiteral("改"));
        } else if (place == QLatin1String("own password change")) {
            password = std::make_unique<TForm_MOD_PWD>();
            // The old password is the right one and both new entries agree, so the write itself is
            // the only thing left that can fail.
            password->findChild<QLineEdit *>(QStringLiteral("Ed_Old"))->setText(QStringLiteral("c123"));
            password->findChild<QLineEdit *>(QStringLiteral("Ed_New"))->setText(QStringLiteral("x7"));
            password->findChild<QLineEdit *>(QStringLiteral("Ed_Again"))->setText(QStringLiteral("x7"));
        } else if (place == QLatin1String("password recovery")) {
            // Recovery takes two presses: the right answer alone leads to the request for a new
            // password, and the second press, made under the lock, tries to write it. Without this
            // first press the locked one would be checking the wrong step.
            recovery.Load(QStringLiteral("cashier"));
            QCOMPARE(recovery.Press(QStringLiteral("0101"), QString()).message,
                     Users::PasswordRecovery::EnterNewPasswordText);
        } else if (place == QLatin1String("card type save")) {
            cardTypes.load(false);
            cardTypes.newType();
            cardTypes.setText(QStringLiteral("NAME"), QStringLiteral("十次卡"));
        } else if (place == QLatin1String("attendance entry")) {
            attendance = std::make_unique<TForm_KQDK_SG>();
            attendance->cardBox()->setText(QStringLiteral("K001"));
            // Looks up the employee by the card number just entered, so it has to come after
            // setText and before the save.
            attendance->findEmployee();
            attendance->firstCheck()->setChecked(true);
        } else if (place == QLatin1String("wage bill")) {
            wages = std::make_unique<TForm_GZ_BILL>();
        } else if (place == QLatin1String("follow-up visit")) {
            // The visit list asks for its purchase and its date through these two functions, so
            // the test can supply fixed values in place of a selected bill and today's date.
            FollowUps::SetupVisits(visits, std::make_shared<PickList>(), [&] { return purchase; },
                                   [] { return QDate(2026, 3, 5); });
            FollowUps::LoadVisits(visits, purchase);
            const int r = visits.append();
            visits.setValue(r, QStringLiteral("HF_MAN"), QStringLiteral("E1"));
            visits.setValue(r, QStringLiteral("HFSM"), QStringLiteral("满意"));
        }
        // Drops anything said during preparation, so the text checked at the end can only come
        // from the locked attempt.
        shop.msg.clear();
        const QString before = shop.snapshot();

        QString said; // what a place returns instead of showing it
        {
            // The lock lasts as long as this object. The block around it ends before the closing
            // checks, so they read the database freely.
            OtherProgram other;
            if (place == QLatin1String("handler guard")) {
                // Guarded returns false when the handler fails and shows the text itself, which is
                // why nothing is put into said here.
                QVERIFY(!Guarded([&] {
                    Db::Exec(shop.db(), QStringLiteral("UPDATE BASE_USER SET UMEMO = ? WHERE ID = 2"),
                             {QStringLiteral("x")});
                }));
            } else if (place == QLatin1String("card history edit")) {
                history->saveEdits();
                QVERIFY(history->model()->hasPendingChanges()); // the edit stays for another try
            } else if (place == QLatin1String("own password change")) {
                password->PressOK();
                // The entries stay for another try.
                QCOMPARE(password->findChild<QLineEdit *>(QStringLiteral("Ed_New"))->text(), QStringLiteral("x7"));
                QCOMPARE(password->findChild<QLineEdit *>(QStringLiteral("Ed_Again"))->text(), QStringLiteral("x7"));
            } else if (place == QLatin1String("password recovery")) {
                const Users::Outcome outcome = recovery.Press(QStringLiteral("0101"), QStringLiteral("n1"));
                QVERIFY(!outcome.ok);
                said = outcome.message;
            } else if (place == QLatin1String("card type save")) {
                QVERIFY(!cardTypes.save());
                QVERIFY(cardTypes.editing()); // the type stays for another try
            } else if (place == QLatin1String("shift punch")) {
                const ClockIn::Punch punch =
                    ClockIn::ShiftPunch(shop.db(), QStringLiteral("K001"), QStringLiteral("1"), Clock::now());
                // The punch must be marked as failed and also as not written; its text is
                // returned, not shown.
                QVERIFY(punch.failed && !punch.written);
                said = punch.failedText;
            } else if (place == QLatin1String("out-of-store punch")) {
                // Starts as true, so the check below passes only if the call really sets it to
                // false.
                bool written = true;
                said = ClockIn::OutInPunch(shop.db(), QStringLiteral("K001"), QStringLiteral("9001"), ClockIn::Out,
                                           Clock::now(), &written);
                QVERIFY(!written);
            } else if (place == QLatin1String("attendance entry")) {
                QVERIFY(!attendance->save());
            } else if (place == QLatin1String("wage bill")) {
                // There is no result to check here; the message and the unchanged snapshot below
                // are the whole test.
                wages->generate();
            } else {
                QVERIFY(!visits.post());
            }
        }
        // The hook is global, so it is emptied before the final checks, any of which may leave the
        // test early.
        SetAuthorisationHook({});
        // An empty text means the place showed its message instead of returning it. At least one
        // must have been shown, or the failure went by silently.
        if (said.isEmpty()) {
            QVERIFY(!shop.msg.shown.isEmpty());
            said = shop.msg.last();
        }
        QCOMPARE(said, DbError::BusyText);
        // Compares every row of every table, so a write that got halfway before the lock stopped
        // it would be found too.
        QCOMPARE(shop.snapshot(), before);
    }
};

SALON_TEST_MAIN(TestBusyTexts)
#include "tst_busy_texts.moc"
