// The working folder of unfinished files: what a program that ended left
// there goes at the next start, and nothing else.
#include "core/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A child program that makes its own folder in `dir`, writes an unfinished
// file there, and is then killed (or left running when `keep`): its pid.
pid_t childWithUnfinishedFile(const QString &dir, QString *file)
{
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const QString path = WorkFolder::NewPath(dir, QStringLiteral("copy"));
        QFile f(path);
        const bool ok = f.open(QIODevice::WriteOnly) && f.write("half a copy") > 0 && f.flush();
        const QByteArray line = (ok ? path : QString()).toUtf8() + '\n';
        (void)!::write(fds[1], line.constData(), line.size());
        for (;;) ::pause();
    }
    ::close(fds[1]);
    QByteArray got;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') got.append(c);
    ::close(fds[0]);
    *file = QString::fromUtf8(got);
    return pid;
}

void kill(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}
} // namespace

class TestWorkFolder : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { WorkFolder::ForgetForTests(); }

    void ownFolderIsLockedAndReused()
    {
        QTemporaryDir dir;
        const QString a = WorkFolder::NewPath(dir.path(), QStringLiteral("x"));
        const QString b = WorkFolder::NewPath(dir.path(), QStringLiteral("x"));
        QVERIFY(!a.isEmpty());
        QVERIFY(a != b);
        QCOMPARE(QFileInfo(a).absolutePath(), QFileInfo(b).absolutePath());
        QVERIFY(QFileInfo(a).absolutePath().startsWith(dir.path() + QStringLiteral("/.salon-work/")));
        // Its own folder is never swept while the program lives.
        writeFile(a, "mine");
        QVERIFY(WorkFolder::Sweep(dir.path()).isEmpty());
        QCOMPARE(readFile(a), QByteArray("mine"));
    }

    void aKilledProgramsFilesGoNothingElse()
    {
        QTemporaryDir dir;
        // A person's files, named as the program would name its own.
        const QStringList people = {QStringLiteral("Veve.db.backup"), QStringLiteral("Veve.db.Ab12Cd"),
                                    QStringLiteral(".salon-work/notes.txt"), QStringLiteral(".salon-work/run-1-abc/x")};
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral(".salon-work/run-1-abc")));
        for (const QString &name : people) writeFile(dir.filePath(name), name.toUtf8());

        QString killedFile, liveFile;
        const pid_t killed = childWithUnfinishedFile(dir.path(), &killedFile);
        const pid_t live = childWithUnfinishedFile(dir.path(), &liveFile);
        QVERIFY(!killedFile.isEmpty() && !liveFile.isEmpty());
        kill(killed);

        const QStringList removed = WorkFolder::Sweep(dir.path());
        kill(live);
        QVERIFY2(removed.contains(killedFile), qPrintable(removed.join(u',')));
        QVERIFY(!QFileInfo::exists(killedFile));
        QVERIFY(!QFileInfo::exists(QFileInfo(killedFile).absolutePath()));
        // Another program that still runs keeps its copy.
        QCOMPARE(readFile(liveFile), QByteArray("half a copy"));
        // A folder without the program's lock is no proof: it stays.
        for (const QString &name : people) QCOMPARE(readFile(dir.filePath(name)), name.toUtf8());

        // Once that program has ended too, its copy goes at the next sweep.
        QVERIFY(WorkFolder::Sweep(dir.path()).contains(liveFile));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral(".salon-work/notes.txt"))));
    }

    void aFolderThatCannotBeWrittenIsSaid()
    {
        if (::geteuid() == 0) QSKIP("root writes every folder");
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QString error;
        QVERIFY(WorkFolder::NewPath(dir.path(), QStringLiteral("x"), &error).isEmpty());
        QVERIFY(error.contains(dir.path()));
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestWorkFolder)
#include "tst_work_folder.moc"
