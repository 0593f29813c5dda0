// The new-shop tool (run as a process, answers fed on standard input) and the
// database-password check shared by the tool and the login.
#include "core/Database.h"
#include "core/DbPassword.h"
#include "core/Passwords.h"
#include "core/ShopFolder.h"
#include "support/TestShop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

namespace {
// Runs the shop tool as a child process on a temporary folder and judges it by its exit code, its
// error text and the files it leaves. runTool feeds it the lines from answers() and returns a Run;
// shopBytes reads the folder back raw, so that a test can search for text that must not be on
// disk. Tests that open the new shop point ShopFolder at it first and reset the path afterwards,
// because that path is shared by the whole process. The last test needs no tool and drives the
// digest check directly on a TestShop.
const QString Password = QStringLiteral("Zq7-秘密-pass");

// exitCode is -1 when the tool could not be started or crashed, which keeps those cases apart from
// 0 for success and 2 for wrong usage.
struct Run
{
    int exitCode = -1;
    QString out, err;
};

// The last answer gets a newline too, so five answers arrive as five complete lines, while an
// empty list sends nothing at all.
Run runTool(const QStringList &args, const QStringList &answers)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/salon-newshop"), args);
    if (!p.waitForStarted()) return {};
    p.write((answers.join(QLatin1Char('\n')) + (answers.isEmpty() ? QString() : QStringLiteral("\n"))).toUtf8());
    // Ends the tool's standard input: a tool still waiting for a line then meets the end of input
    // instead of blocking until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The order matters: shop name, telephone, address, login name, password. The rows of
// incompleteAnswersMakeNoShop cut and splice this list by position.
QStringList answers(const QString &password = Password)
{
    return {QStringLiteral("丽人美发"), QStringLiteral("010-88886666"), QStringLiteral("长安街1号"),
            QStringLiteral("Boss"), password};
}

// Every byte the shop keeps on disk: the database (and its journal files) and Set.ini.
QByteArray shopBytes(const QString &folder)
{
    QByteArray all;
    // In SQLite's write-ahead mode committed data may still sit in the -wal file, so the main file
    // alone could miss it. A file that cannot be opened adds nothing.
    for (const QString &name : {QStringLiteral("Data/Veve.db"), QStringLiteral("Data/Veve.db-wal"),
                                QStringLiteral("Data/Veve.db-shm"), QStringLiteral("Set.ini")}) {
        QFile f(QDir(folder).filePath(name));
        if (f.open(QIODevice::ReadOnly)) all += f.readAll();
    }
    return all;
}
} // namespace

class TestNewShop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void makesAShop()
    {
        QTemporaryDir dir;
        // This subfolder does not exist yet, so the tool has to create it, under a name outside
        // ASCII.
        const QString folder = dir.filePath(QStringLiteral("店"));
        const Run run = runTool({folder}, answers());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        for (const char *sub : {"Data", "DataBK", "Rpt"}) QVERIFY(QDir(folder).exists(QLatin1String(sub)));
        // The shipped ticket templates, writable for the designer.
        for (const char *name : {"sypt.fr3", "ck.fr3", "fs.fr3", "hk.fr3", "clr.fr3"}) {
            const QFileInfo t(QDir(folder).filePath(QStringLiteral("Rpt/") + QLatin1String(name)));
            QVERIFY2(t.isFile() && t.isWritable(), name);
        }

        ShopFolder::setPath(folder);
        {
            // The inner block destroys the query and the connection before the path is reset and
            // the files are read as bytes.
            TDM dm;
            QString error;
            QVERIFY2(dm.Connect(&error), qPrintable(error));
            dm.LoadShopInfo();
            QCOMPARE(dm.ShopName, QStringLiteral("丽人美发"));
            QCOMPARE(dm.ShopTel, QStringLiteral("010-88886666"));
            QCOMPARE(dm.ShopAddr, QStringLiteral("长安街1号"));
            QSqlQuery q = Db::Exec(dm.db(), QStringLiteral("SELECT ID, NAME, PWD FROM BASE_USER"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QCOMPARE(q.value(1).toString(), QStringLiteral("Boss"));
            QVERIFY(Passwords::IsDigest(q.value(2).toString()));
            QVERIFY(Passwords::Matches(q.value(2).toString(), Password));
            QVERIFY(!q.next());
            QVERIFY(DbPasswordMatches(dm.db()));
        }
        ShopFolder::setPath(QString());

        const QByteArray bytes = shopBytes(folder);
        // Without this check the two searches below would pass on a folder that could not be read.
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!bytes.contains(Password.toUtf8()));
        // The ASCII start of the password would also be found if its Chinese middle had been
        // written in an encoding other than UTF-8.
        QVERIFY(!bytes.contains(QByteArray("Zq7-")));
    }

    void refusesAnExistingDatabase()
    {
        QTemporaryDir dir;
        QVERIFY(runTool({dir.path()}, answers()).exitCode == 0);
        const QString file = QDir(dir.path()).filePath(QStringLiteral("Data/Veve.db"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();

        // A different password is given, so a database made anew would not have the bytes saved in
        // before.
        const Run again = runTool({dir.path()}, answers(QStringLiteral("another")));
        QVERIFY(again.exitCode != 0);
        QVERIFY(again.err.contains(QStringLiteral("数据库已存在")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void incompleteAnswersMakeNoShop_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QString>("message");
        // Missing lines and blank lines are told apart: four answers end the input early and give
        // the general message, while five lines with one blank give the message for that field.
        QTest::newRow("nothing") << QStringList() << QStringLiteral("输入不完整");
        QTest::newRow("no password line") << answers().mid(0, 4) << QStringLiteral("输入不完整");
        QTest::newRow("empty shop name") << (QStringList() << QString() << answers().mid(1))
                                         << QStringLiteral("店名不能为空");
        QTest::newRow("empty login name")
            << (answers().mid(0, 3) << QString() << Password) << QStringLiteral("登录名称不能为空");
        QTest::newRow("empty password") << answers(QString()) << QStringLiteral("密码不能为空");
    }
    void incompleteAnswersMakeNoShop()
    {
        QFETCH(QStringList, input);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const Run run = runTool({dir.path()}, input);
        // A tool that never started also gives a non-zero code (-1), so the message below is what
        // proves the refusal.
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("Data/Veve.db"))));
    }

    void usage()
    {
        const Run run = runTool({}, {});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("salon-newshop")));
    }

    // The tool records the password configured for the installation.
    void configuredDatabasePassword()
    {
        QTemporaryDir dir;
        {
            // The block destroys the QSettings object, which writes Set.ini to disk before the
            // tool starts.
            QSettings ini(QDir(dir.path()).filePath(QStringLiteral("Set.ini")), QSettings::IniFormat);
            ini.setValue(QStringLiteral("DB/Password"), QStringLiteral("Shop-Key-42"));
        }
        QVERIFY(runTool({dir.path()}, answers()).exitCode == 0);
        ShopFolder::setPath(dir.path());
        {
            TDM dm;
            QVERIFY(dm.Connect());
            QCOMPARE(ConfiguredDbPassword(), QStringLiteral("Shop-Key-42"));
            QVERIFY(DbPasswordMatches(dm.db()));
            // Only the setting changes; the digest recorded from Shop-Key-42 stays, so the two no
            // longer agree.
            WriteIni(QStringLiteral("DB"), QStringLiteral("Password"), QStringLiteral("KT5813"));
            QVERIFY(!DbPasswordMatches(dm.db()));
        }
        ShopFolder::setPath(QString());
        QVERIFY(!shopBytes(dir.path()).contains(Password.toUtf8()));
    }

    void databasePasswordCheck()
    {
        TestShop shop;
        QCOMPARE(ConfiguredDbPassword(), QStringLiteral("KT5813")); // no Set.ini: the installation default
        QVERIFY(!DbPasswordMatches(shop.db()));                      // no digest recorded
        shop.exec(QStringLiteral("INSERT INTO DB_KEY (ID, DIGEST) VALUES (1, 'KT5813')"));
        QVERIFY(!DbPasswordMatches(shop.db())); // a plain value is not a digest
        // Storing replaces the plain row inserted above, as the count of one shows.
        StoreDbPasswordDigest(shop.db(), QStringLiteral("KT5813"));
        QVERIFY(DbPasswordMatches(shop.db()));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM DB_KEY")).toInt(), 1);
        StoreDbPasswordDigest(shop.db(), QStringLiteral("other"));
        QVERIFY(!DbPasswordMatches(shop.db()));
        // A missing table counts as no match, not as an error that stops the caller.
        shop.exec(QStringLiteral("DROP TABLE DB_KEY"));
        QVERIFY(!DbPasswordMatches(shop.db()));
    }
};

SALON_TEST_MAIN(TestNewShop)
#include "tst_newshop.moc"
