// The backup, clearing and initialisation windows: what each asks before it
// acts, what it reports, and what it writes.
#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/ShopFolder.h"
#include "core/forms/Unit_BK.h"
#include "core/forms/Unit_Cls_DB.h"
#include "core/forms/Unit_INIT_DB.h"
#include "core/forms/Unit_Input_PWD.h"
#include "support/TestShop.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>

namespace {
struct Shop : TestShop
{
    FixedClock clock{QStringLiteral("2024-03-01 09:05:07")};
    ScriptedMsg msg;
    QList<int> authorisations;
    Shop()
    {
        dm.CurUser = QStringLiteral("admin");
        // The hook reads authorised at the moment of the call, so a test may change the flag after
        // the shop is built. The member is declared further down but is initialised before this
        // body runs.
        SetAuthorisationHook([this](int right) {
            authorisations << right;
            return authorised;
        });
        // One journal row falls on the day of the fixed clock and one a month earlier, so a
        // clearing by period can be told from one that empties the table.
        exec(QStringLiteral("INSERT INTO KHCARD_LOG (CARDNO, MDATE) VALUES ('8001', '2024-03-01 08:00:00'), "
                            "('8002', '2024-02-01 08:00:00')"));
        exec(QStringLiteral("INSERT INTO BASE_USER (NAME, QX) VALUES ('cashier', '')"));
    }
    // The hook captures this, so it must be removed before the shop is gone.
    ~Shop() { SetAuthorisationHook({}); }
    bool authorised = true;
    int count(const char *sql) { return scalar(QString::fromUtf8(sql)).toInt(); }
};
} // namespace

class TestMaintenanceWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clearing_data()
    {
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("journalLeft");
        const QString q = TForm_Clear_DB::Question;
        // A refused password ends the action before the question appears, so no text is expected
        // and the queued answer stays unused.
        QTest::newRow("password refused") << false << true << 0 << true << "" << QStringList{} << 2;
        QTest::newRow("question cancelled") << true << false << 0 << true << "" << QStringList{q} << 2;
        // With no box checked the question is still asked, but after a yes nothing is deleted and
        // no completion message follows.
        QTest::newRow("no box checked") << true << true << 0 << false << "" << QStringList{q} << 2;
        // The test sets no dates, so the window's own default period must take in 1 March and
        // leave out 1 February.
        QTest::newRow("period") << true << true << 0 << true << "" << QStringList{q, "清除完毕"} << 1;
        // The card number is a single space, which has to count as missing.
        QTest::newRow("card missing") << true << true << 1 << true << " " << QStringList{q, "请录入会员卡号"} << 2;
        // The row of card 8002 dates from February, so clearing by card must not be held to the
        // default period.
        QTest::newRow("card") << true << true << 1 << true << "8002" << QStringList{q, "清除完毕"} << 1;
    }
    void clearing()
    {
        QFETCH(bool, authorised);
        QFETCH(bool, answer);
        QFETCH(int, page);
        QFETCH(bool, checked);
        QFETCH(QString, card);
        QFETCH(QStringList, shown);
        QFETCH(int, journalLeft);
        Shop shop;
        shop.authorised = authorised;
        shop.msg.answer(answer);
        TForm_Clear_DB w;
        w.pages()->setCurrentIndex(page);
        // The boxes of both pages are set in every run, so it is the current page that decides
        // which clearing takes place.
        w.kindBoxes()[0]->setChecked(checked); // the card journal
        w.cardLogBox()->setChecked(checked);
        w.cardNo()->setText(card);
        w.Start();
        // Right 0 must be asked for exactly once, even when it is refused.
        QCOMPARE(shop.authorisations, QList<int>{0});
        QCOMPARE(shop.msg.texts(), shown);
        QCOMPARE(shop.count("SELECT COUNT(*) FROM KHCARD_LOG"), journalLeft);
        // Both completion entries begin with these two characters, so one pattern serves either
        // page. An entry is expected just when a journal row was deleted.
        QCOMPARE(shop.count("SELECT COUNT(*) FROM BASE_LOG WHERE OPT_TXT LIKE '清除%'"), journalLeft == 1 ? 1 : 0);
        // The window is never shown, so isVisible() would be false for the bar in any case;
        // isHidden() tells whether the bar itself was hidden.
        QVERIFY(w.progressBar()->isHidden());
    }

    void initialisation_data()
    {
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("shown");
        const QString q1 = TForm_INIT_DB::Question, q2 = TForm_INIT_DB::Confirm;
        QTest::newRow("password refused") << false << QList<bool>{} << QStringList{};
        QTest::newRow("first question cancelled") << true << QList<bool>{false} << QStringList{q1};
        QTest::newRow("second question cancelled") << true << QList<bool>{true, false} << QStringList{q1, q2};
        QTest::newRow("confirmed twice") << true << QList<bool>{true, true}
                                         << QStringList{q1, q2, TForm_INIT_DB::Done};
    }
    void initialisation()
    {
        QFETCH(bool, authorised);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, shown);
        Shop shop;
        shop.authorised = authorised;
        // Answers are queued in the order of the questions; a no to the first one means that the
        // second is never asked.
        for (bool a : answers) shop.msg.answer(a);
        TForm_INIT_DB w;
        w.show();
        w.Start();
        // Three texts are expected only when both questions were confirmed, so the length of the
        // list tells whether the shop was emptied.
        const bool done = shown.size() == 3;
        QCOMPARE(shop.authorisations, QList<int>{0});
        QCOMPARE(shop.msg.texts(), shown);
        QCOMPARE(shop.count("SELECT COUNT(*) FROM BASE_USER"), done ? 1 : 2);
        QCOMPARE(shop.count("SELECT COUNT(*) FROM KHCARD_LOG"), done ? 0 : 2);
        // The window has to be shown first for this to mean anything: it closes after success and
        // stays open after a refusal or a cancel.
        QCOMPARE(w.isVisible(), !done);
    }

    // Another machine holds a write longer than the wait: the operation
    // changes nothing and says so.
    void busyDatabaseChangesNothingAndSaysSo_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("clearing by period") << "period";
        QTest::newRow("clearing by card") << "card";
        QTest::newRow("initialisation") << "init";
    }
    void busyDatabaseChangesNothingAndSaysSo()
    {
        QFETCH(QString, window);
        Shop shop;
        // Makes the shop's connection fail at once on a lock instead of waiting. The setting
        // belongs to this connection alone.
        shop.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
        QString why;
        const QSqlDatabase other = Db::Open(ShopFolder::databaseFile(), QStringLiteral("other machine"), &why);
        QVERIFY2(other.isValid(), qPrintable(why));
        // BEGIN IMMEDIATE takes SQLite's write lock without changing a row. Reading stays
        // possible, so the log can still be counted below while writes from the shop fail.
        Db::Exec(other, QStringLiteral("BEGIN IMMEDIATE"));
        const QString busy = QStringLiteral("数据库正忙，操作未完成，请稍后再试。");
        const int logRows = shop.count("SELECT COUNT(*) FROM BASE_LOG");
        if (window == QLatin1String("init")) {
            shop.msg.answer(true);
            shop.msg.answer(true);
            TForm_INIT_DB w;
            w.show();
            w.Start();
            QCOMPARE(shop.msg.texts(), QStringList({TForm_INIT_DB::Question, TForm_INIT_DB::Confirm, busy}));
            QVERIFY(w.isVisible());
        } else {
            shop.msg.answer(true);
            TForm_Clear_DB w;
            w.pages()->setCurrentIndex(window == QLatin1String("card") ? 1 : 0);
            w.kindBoxes()[0]->setChecked(true);
            w.cardLogBox()->setChecked(true);
            w.cardNo()->setText(QStringLiteral("8002"));
            w.Start();
            QCOMPARE(shop.msg.texts(), QStringList({TForm_Clear_DB::Question, busy}));
            QVERIFY(w.progressBar()->isHidden());
        }
        // The lock is released before the final counts, and nothing was written under it, so a
        // difference could come only from the window's action.
        Db::Exec(other, QStringLiteral("ROLLBACK"));
        Db::Close(QStringLiteral("other machine"));
        QCOMPARE(shop.count("SELECT COUNT(*) FROM KHCARD_LOG"), 2);
        QCOMPARE(shop.count("SELECT COUNT(*) FROM BASE_USER"), 2);
        QCOMPARE(shop.count("SELECT COUNT(*) FROM BASE_LOG"), logRows);
        QFile log(ErrorLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The user sees the busy text, while the error log keeps SQLite's own wording, which
        // contains "locked".
        QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("locked")));
    }

    void backup_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written"); // relative to the shop; empty: none
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("said"); // the message, when it differs from the status
        QTest::newRow("default folder")
            << "" << false << "" << "DataBK/重要数据备份20240301-09240507.SDB" << "备份数据库成功" << "";
        QTest::newRow("missing folder") << "<shop>/gone" << false << "" << "" << "备份数据库失败"
                                        << "备份数据库失败\n备份文件夹不存在：<shop>/gone";
        QTest::newRow("chosen file") << "" << true << "<shop>/usb.SDB" << "usb.SDB" << "备份数据库成功" << "";
        // An empty path from the dialog means cancelled: no status, no message, and the window
        // stays open.
        QTest::newRow("save dialog cancelled") << "" << true << "" << "" << "" << "";
        QTest::newRow("the open database chosen")
            << "" << true << "<shop>/Data/Veve.db" << "" << "备份数据库失败"
            << "备份数据库失败\n不能备份到正在使用的数据库文件：<shop>/Data/Veve.db";
    }
    void backup()
    {
        QFETCH(QString, folder);
        QFETCH(bool, toFile);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QString, status);
        QFETCH(QString, said);
        Shop shop;
        said.replace(QStringLiteral("<shop>"), shop.path());
        // An empty said stands for the same text as the status. When both are empty, no message is
        // expected at all.
        if (said.isEmpty()) said = status;
        // A missing folder is refused, so the default target has to exist before the backup.
        QDir(shop.path()).mkdir(QStringLiteral("DataBK"));
        shop.dm.SetSysParam(QStringLiteral("BKPATH"), QString(folder).replace(QStringLiteral("<shop>"), shop.path()));
        QString proposed;
        // Replaces the file dialog: it records the proposed path and returns the chosen one. The
        // function is shared by all windows of the class and holds references to locals, so it is
        // reset as soon as the action has run.
        TForm_BK::ChooseFile = [&](QWidget *, const QString &p) {
            proposed = p;
            return QString(chosen).replace(QStringLiteral("<shop>"), shop.path());
        };
        TForm_BK w;
        w.show();
        if (toFile) w.BackupToFile();
        else w.DefaultBackup();
        TForm_BK::ChooseFile = nullptr;
        QCOMPARE(w.statusText(), status);
        QCOMPARE(shop.msg.texts(), said.isEmpty() ? QStringList{} : QStringList{said});
        QCOMPARE(shop.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(shop.count("SELECT COUNT(*) FROM KHCARD_LOG"), 2);
        QCOMPARE(w.isVisible(), status.isEmpty());
        // The dialog is offered the default folder and the name made from the fixed clock,
        // 09:05:07.
        if (toFile) QCOMPARE(proposed, shop.file(QStringLiteral("DataBK/重要数据备份20240301-09240507.SDB")));
        if (!written.isEmpty()) QVERIFY(QFileInfo(shop.file(written)).size() > 0);
        // DataBK receives a file only from a successful default backup; a chosen file goes
        // elsewhere and a failed one leaves nothing there.
        QCOMPARE(QDir(shop.file(QStringLiteral("DataBK"))).isEmpty(), written.isEmpty() || toFile);
    }
};

SALON_TEST_MAIN(TestMaintenanceWindows)
#include "tst_maintenance_windows.moc"
