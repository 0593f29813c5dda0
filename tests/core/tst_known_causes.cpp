// Where the cause of a refusal is known, the shop is told that cause in its
// own words, no try of the login counts, and no restore is offered: a shop
// folder or a Data/ folder on a read-only disk, a database another program
// holds in SQLite's exclusive locking mode, a damaged database the program
// may not write, a password check short of memory.
#include "core/Database.h"
#include "core/DbPassword.h"
#include "core/Errors.h"
#include "core/Login.h"
#include "core/Maintenance.h"
#include "core/Passwords.h"
#include "core/Restore.h"
#include "core/SettingsKeys.h"
#include "core/ShopFolder.h"
#include "core/Startup.h"
#include "support/DamagedShop.h"
#include "support/TestShop.h"
#include "support/UserDigests.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A small disk of its own mounted on a folder, made read-only once filled;
// unmounted when it goes. Mounting needs the right to (root); without it
// the test is skipped.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=16m") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted) ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    bool makeReadOnly() { return ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// A program holding the shop's database in SQLite's exclusive locking mode:
// it has written to it (and so holds its lock), says "open" and keeps it
// until its input closes.
const char *const ExclusiveHolder = R"py(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute('PRAGMA locking_mode=EXCLUSIVE')
c.execute('PRAGMA journal_mode=WAL')
c.execute("INSERT INTO BASE_LOG (OPT_MAN, OPT_TXT) VALUES ('other', 'holder')")
print('open', flush=True)
sys.stdin.readline()
)py";

class CauseShop : public TestShop
{
public:
    CauseShop()
    {
        StoreDbPasswordDigest(db(), ConfiguredDbPassword());
        exec(QStringLiteral("UPDATE BASE_USER SET NAME = 'admin', PWD = ? WHERE ID = 1"), {UserDigests::Admin()});
    }
};

// Moves the files of `folder` onto a small disk mounted there, then makes
// the disk read-only.
bool ontoReadOnlyDisk(const QString &folder, std::unique_ptr<SmallDisk> &disk)
{
    const QString aside = folder + QStringLiteral(".aside");
    if (!QDir().rename(folder, aside)) return false;
    disk = std::make_unique<SmallDisk>(folder);
    if (!disk->mounted()) {
        QDir(folder).removeRecursively();
        QDir().rename(aside, folder);
        return false;
    }
    for (const QString &name : QDir(aside).entryList(QDir::Files | QDir::Hidden))
        if (!QFile::copy(QDir(aside).filePath(name), QDir(folder).filePath(name))) return false;
    QDir(aside).removeRecursively();
    return disk->makeReadOnly();
}

// What the shop saw of a start and a login with the administrator's password.
struct Seen
{
    QString status;       // the login window's status line
    QStringList messages; // every message shown
    bool asked = false;   // a question was asked (the restore offered)
    int tries = 0;        // the failed tries counted
};

QString lines(const Seen &seen)
{
    return seen.status + QLatin1Char('\n') + seen.messages.join(QLatin1Char('|')) + QLatin1Char('\n')
         + QString::number(seen.asked) + QLatin1Char('\n') + QString::number(seen.tries);
}

Seen startAndLogin(TDM &dm, const std::function<void()> &beforePress = {})
{
    Seen seen;
    ScriptedMsg msg;
    msg.defaultAnswer = false;
    LoginAttempts attempts(dm);
    const Login::Connection connection = Login::ConnectDatabase(dm, &seen.status);
    if (connection == Login::Connection::Open || seen.status == Backup::DamagedText) {
        if (connection != Login::Connection::Open) attempts.SetDamaged();
        if (beforePress) beforePress();
        attempts.Press(QStringLiteral("admin"), QStringLiteral("admin1"));
        seen.status = attempts.Status();
    }
    for (const ScriptedMsg::Shown &shown : msg.shown) {
        seen.messages << shown.text;
        seen.asked = seen.asked || shown.kind.startsWith(QLatin1String("ask"));
    }
    seen.tries = attempts.Count();
    return seen;
}

// The memory this process has mapped now.
rlim_t mappedNow()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:")) return rlim_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
    return 0;
}

// The same in a child process whose memory is capped just before the
// password is checked: the digest's check (64 MiB) cannot be had.
Seen startAndLoginShortOfMemory(TDM &dm)
{
    int out[2];
    if (::pipe(out) != 0) qFatal("pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        const Seen seen = startAndLogin(dm, [] {
            const rlimit cap{mappedNow() + 24 * 1024 * 1024, RLIM_INFINITY};
            ::setrlimit(RLIMIT_AS, &cap);
        });
        const QByteArray said = lines(seen).toUtf8();
        (void)!::write(out[1], said.constData(), said.size());
        ::_exit(0);
    }
    ::close(out[1]);
    QByteArray said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(out[0]);
    ::waitpid(child, nullptr, 0);
    const QStringList parts = QString::fromUtf8(said).split(QLatin1Char('\n'));
    if (parts.size() != 4) return {QStringLiteral("the child said: ") + QString::fromUtf8(said), {}, false, -1};
    return {parts[0], parts[1].isEmpty() ? QStringList() : parts[1].split(QLatin1Char('|')), parts[2] == QLatin1String("1"),
            parts[3].toInt()};
}
} // namespace

class TestKnownCauses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The single-instance lock in a shop folder on a read-only disk cannot
    // be made: the shop is told which folder, and the program ends with an
    // error; another copy holding the lock is no such cause.
    void shopFolderOnAReadOnlyDisk()
    {
        TempShop shop;
        const QString folder = shop.file(QStringLiteral("shop"));
        SmallDisk disk(folder);
        if (!disk.mounted()) QSKIP("no right to mount a disk here");
        {
            Startup::SingleInstance first(folder), second(folder);
            QVERIFY(first.acquire());
            QVERIFY(!second.acquire());
            QCOMPARE(second.failure(), QString());
        }
        QVERIFY(disk.makeReadOnly());
        Startup::SingleInstance instance(folder);
        QVERIFY(!instance.acquire());
        QCOMPARE(instance.failure(), QStringLiteral("文件夹 ") + folder
                                         + QStringLiteral(" 无法写入（磁盘只读或没有写入权限），程序无法运行。"));
    }

    void causes_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("text"); // the status line's text; "%1": the Data/ folder
        QTest::addColumn<bool>("damageSaid");
        QTest::newRow("Data/ on a read-only disk")
            << QStringLiteral("read-only Data")
            << QStringLiteral("数据库连接失败：文件夹 %1 无法写入（磁盘只读或没有写入权限）。") << false;
        QTest::newRow("held by another program in exclusive locking mode")
            << QStringLiteral("exclusive holder") << Login::HeldText << false;
        QTest::newRow("damaged, on a read-only disk")
            << QStringLiteral("damaged read-only") << Backup::DamagedText << true;
        QTest::newRow("password check short of memory")
            << QStringLiteral("memory") << Passwords::NoMemory().message() << false;
    }
    void causes()
    {
        QFETCH(QString, cause);
        QFETCH(QString, text);
        QFETCH(bool, damageSaid);
        CauseShop shop;
        const QString file = ShopFolder::databaseFile();
        const QString data = QFileInfo(file).absolutePath();
        shop.dm.Disconnect();
        std::unique_ptr<SmallDisk> disk;
        QProcess holder;
        Seen seen;
        if (cause == QLatin1String("read-only Data")) {
            if (!ontoReadOnlyDisk(data, disk)) QSKIP("no right to mount a disk here");
            seen = startAndLogin(shop.dm);
        } else if (cause == QLatin1String("exclusive holder")) {
            holder.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(ExclusiveHolder), file});
            QVERIFY(holder.waitForReadyRead(30000));
            QCOMPARE(holder.readLine().trimmed(), QByteArray("open"));
            seen = startAndLogin(shop.dm);
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(30000));
        } else if (cause == QLatin1String("damaged read-only")) {
            QVERIFY(QFile::remove(file));
            WriteDamagedShop(file, true);
            QVERIFY(QDir().mkpath(SettingsKeys::DefaultBackupFolder()));
            WriteGoodBackup(QDir(SettingsKeys::DefaultBackupFolder()).filePath(QStringLiteral("a.SDB")), false);
            if (!ontoReadOnlyDisk(data, disk)) QSKIP("no right to mount a disk here");
            seen = startAndLogin(shop.dm);
        } else {
            seen = startAndLoginShortOfMemory(shop.dm);
        }
        QCOMPARE(seen.status, text.contains(QLatin1String("%1")) ? text.arg(data) : text);
        QCOMPARE(seen.tries, 0);
        QVERIFY(!seen.asked);
        if (damageSaid) {
            // The damage is said, and at the login why no restore is offered.
            QVERIFY(!seen.messages.isEmpty());
            QVERIFY2(seen.messages.last().startsWith(Backup::DamagedText), qPrintable(seen.messages.last()));
            QCOMPARE(Restore::WriteRefusal(file), QStringLiteral("文件夹 ") + data
                                                       + QStringLiteral(" 无法写入（磁盘只读或没有写入权限），不能恢复数据。"));
            QVERIFY2(seen.messages.last().endsWith(QLatin1Char('\n') + Restore::WriteRefusal(file)), qPrintable(seen.messages.last()));
        } else {
            QCOMPARE(seen.messages, QStringList());
        }
    }
};

SALON_TEST_MAIN(TestKnownCauses)
#include "tst_known_causes.moc"
