// The start-up gate, the single-instance guard, the text cipher and the
// handler guard.
#include "core/Cipher.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Startup.h"
#include "support/TestSupport.h"

#include <QFile>
#include <sys/wait.h>
#include <unistd.h>

// Qt Test joins slots by name: diskGate runs once for each row of diskGate_data, and likewise for
// the other pairs.
class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The limit is inclusive and counted in decimal bytes: 50,000,000 passes and 49,999,999 does
    // not. A failed query, given as -1, must block the start like a full disk.
    void diskGate_data()
    {
        QTest::addColumn<qint64>("freeBytes");
        QTest::addColumn<bool>("passes");
        QTest::newRow("exactly the minimum") << qint64(50'000'000) << true;
        QTest::newRow("one byte short") << qint64(49'999'999) << false;
        QTest::newRow("failed query") << qint64(-1) << false;
        QTest::newRow("plenty") << qint64(80'000'000'000) << true;
    }
    void diskGate()
    {
        QFETCH(qint64, freeBytes);
        QFETCH(bool, passes);
        // The disk figures are made up here, so no real disk is queried. An empty message means
        // the gate is passed.
        const QString message = Startup::CheckDiskSpace({QStringLiteral("/srv"), freeBytes});
        QCOMPARE(message.isEmpty(), passes);
        if (!passes)
            QCOMPARE(message, QStringLiteral("您的硬盘(/srv)空间不足,软件无法使用,请清理硬盘释放更多空间。"));
    }

    void diskQueryNamesTheMountRoot()
    {
        TempShop shop;
        const Startup::DiskInfo disk = Startup::GetDiskFree(shop.path());
        QVERIFY(disk.freeBytes > 0);
        // The root must be a leading part of the path asked about, since it is the name the user
        // reads in the warning.
        QVERIFY(shop.path().startsWith(disk.root));
    }

    void secondStartEnds()
    {
        TempShop shop;
        // Stays alive to the end of the test and so holds the lock while the second one tries.
        // Both belong to one process, which must not let the second through.
        Startup::SingleInstance first(shop.path());
        QVERIFY(first.acquire());
        Startup::SingleInstance second(shop.path());
        QVERIFY(!second.acquire());
    }

    void lockOfDeadProcessDoesNotBlock()
    {
        TempShop shop;
        const pid_t child = fork();
        if (child == 0) {
            // Take the lock and die without releasing it, as a crash would.
            Startup::SingleInstance crashed(shop.path());
            // _exit ends the child without running destructors, so the lock is not released, and
            // keeps it from going on with the remaining tests. The exit code tells the parent
            // whether the lock was taken.
            _exit(crashed.acquire() ? 0 : 1);
        }
        int status = 0;
        // Also reaps the child. Until then its process id would still exist, and the lock's owner
        // could pass for a living process.
        waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The file left behind shows that the next acquire really has to get past a stale lock.
        QVERIFY(QFile::exists(shop.file(QStringLiteral("salon.lock"))));

        Startup::SingleInstance next(shop.path());
        QVERIFY(next.acquire());
    }

    void cipher_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii longer than the key") << QStringLiteral("http://example.invalid/panel?id=1");
        QTest::newRow("chinese") << QStringLiteral("美容美发管理系统");
    }
    void cipher()
    {
        QFETCH(QString, plain);
        const QString hex = Cipher::encipher(plain);
        QCOMPARE(hex.size() % 2, 0);
        // Empty text is exempt because its enciphered form is empty too.
        QVERIFY(plain.isEmpty() || hex != plain);
        QCOMPARE(Cipher::decipher(hex), plain);
        QCOMPARE(Cipher::decipher(hex.toLower()), plain);
    }
    void cipherIgnoresOddLastDigit()
    {
        const QString hex = Cipher::encipher(QStringLiteral("ABC"));
        // The enciphered text has an even number of digits, so the added 7 is half a byte, to be
        // dropped without harming what precedes it.
        QCOMPARE(Cipher::decipher(hex + QLatin1Char('7')), QStringLiteral("ABC"));
    }

    void guard_data()
    {
        QTest::addColumn<bool>("loginOpen");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown"); // the warning after login
        QTest::newRow("login window open: the error window")
            << true << QStringLiteral("no such table: XS_DAN") << QString();
        QTest::newRow("after login: the reason as it is")
            << false << QStringLiteral("no such table: XS_DAN") << QStringLiteral("操作失败：no such table: XS_DAN");
        QTest::newRow("after login: another machine writes")
            << false << QStringLiteral("database is locked Unable to fetch row") << DbError::BusyText;
        QTest::newRow("after login: disk full")
            << false << QStringLiteral("database or disk is full") << QStringLiteral("操作失败：磁盘空间不足，数据未能保存。");
    }
    void guard()
    {
        QFETCH(bool, loginOpen);
        QFETCH(QString, error);
        QFETCH(QString, shown);
        TempShop shop;
        ScriptedMsg msg;
        QStringList presented;
        // The presenter keeps a reference to a local list, so it has to be removed before the test
        // returns.
        ErrorPolicy::setPresenter([&](const QString &m) { presented << m; });
        ErrorPolicy::setLoginWindowOpen(loginOpen);

        bool after = false;
        const bool ok = Guarded([&] {
            throw DbError(error, QStringLiteral("SELECT * FROM XS_DAN"));
            // Reached only if the throw did not leave the lambda, so the flag staying false shows
            // that the rest of a handler is skipped.
            after = true;
        });
        QVERIFY(!ok);
        QVERIFY(!after);
        // The two outlets exclude each other: with the login window open the presenter gets the
        // error and no message box appears; afterwards it is the other way round.
        QCOMPARE(presented.size(), loginOpen ? 1 : 0);
        QCOMPARE(msg.texts(), shown.isEmpty() ? QStringList() : QStringList{shown});
        if (!shown.isEmpty()) QCOMPARE(msg.shown.first().kind, QStringLiteral("warning"));

        // Always logged, with the statement that failed.
        QFile log(ErrorLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(text.contains(error));
        QVERIFY(text.contains(QStringLiteral("SELECT * FROM XS_DAN")));

        QVERIFY(Guarded([] {}));
        // An exception other than DbError is held back too. It comes after the counts above, which
        // a further report would upset.
        QVERIFY(!Guarded([] { throw std::runtime_error("plain"); }));
        // Both settings outlast this test, so they are put back for the next row.
        ErrorPolicy::setPresenter({});
        ErrorPolicy::setLoginWindowOpen(false);
    }
};

SALON_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
