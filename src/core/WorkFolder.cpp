#include "core/WorkFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Every own folder carries this file; its first byte is write-locked by the
// program that made the folder for as long as the program lives.
const QString LockName = QStringLiteral("owner.lock");
const QString OwnPrefix = QStringLiteral("run-");

struct Owned
{
    QMutex mutex;
    QHash<QString, QPair<QString, int>> byDir; // canonical dir -> (own folder, lock descriptor)
};
Owned &owned()
{
    static Owned o;
    return o;
}

bool lockByte(int fd, short type, int cmd)
{
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    return ::fcntl(fd, cmd, &fl) == 0;
}
// Removes an own folder that holds nothing but its lock, and the working
// folder when that is left empty. False when anything else is in it: the
// lock file then stays, so the next start's sweep knows the folder as this
// program's and removes what is in it.
bool removeIfOnlyLock(const QString &own)
{
    const QStringList left = QDir(own).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (left != QStringList{LockName}) return false;
    ::unlink(QFile::encodeName(own + QLatin1Char('/') + LockName).constData());
    if (::rmdir(QFile::encodeName(own).constData()) == 0)
        ::rmdir(QFile::encodeName(QFileInfo(own).absolutePath()).constData());
    return true;
}

// At the program's end its own folders go, when nothing is left in them.
void removeOwnAtEnd()
{
    const QMutexLocker lock(&owned().mutex);
    for (const auto &own : std::as_const(owned().byDir)) {
        removeIfOnlyLock(own.first);
        ::close(own.second);
    }
    owned().byDir.clear();
}
} // namespace

QString WorkFolder::ErrnoText(const QString &what, const QString &path)
{
    return what + QStringLiteral(": ") + QDir::toNativeSeparators(path) + QStringLiteral(" (")
         + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')');
}

QString WorkFolder::Own(const QString &dir, QString *error)
{
    const QString base = QFileInfo(dir).absoluteFilePath();
    const QMutexLocker lock(&owned().mutex);
    if (const auto it = owned().byDir.constFind(base); it != owned().byDir.constEnd() && QFileInfo(it->first).isDir())
        return it->first;
    const QString work = base + QLatin1Char('/') + Name;
    if (::mkdir(QFile::encodeName(work).constData(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = WorkFolder::ErrnoText(QStringLiteral("cannot make the working folder"), work);
        return {};
    }
    QString own;
    for (int tries = 0; tries < 16 && own.isEmpty(); ++tries) {
        const QString name = OwnPrefix + QString::number(::getpid()) + QLatin1Char('-')
                           + QString::number(QRandomGenerator::global()->generate64(), 36);
        const QString path = work + QLatin1Char('/') + name;
        if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0) own = path;
        else if (errno != EEXIST) break;
    }
    if (own.isEmpty()) {
        if (error) *error = WorkFolder::ErrnoText(QStringLiteral("cannot make the working folder"), work);
        return {};
    }
    const QString lockFile = own + QLatin1Char('/') + LockName;
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || !lockByte(fd, F_WRLCK, F_OFD_SETLK)) {
        if (error) *error = WorkFolder::ErrnoText(QStringLiteral("cannot lock the working folder"), own);
        if (fd >= 0) ::close(fd);
        ::unlink(QFile::encodeName(lockFile).constData());
        ::rmdir(QFile::encodeName(own).constData());
        return {};
    }
    static const bool atEnd = [] {
        if (QCoreApplication::instance()) qAddPostRoutine(removeOwnAtEnd);
        return true;
    }();
    Q_UNUSED(atEnd);
    owned().byDir.insert(base, {own, fd});
    return own;
}

QString WorkFolder::NewPath(const QString &dir, const QString &stem, QString *error)
{
    const QString own = Own(dir, error);
    if (own.isEmpty()) return {};
    for (;;) {
        const QString path = own + QLatin1Char('/') + stem + QLatin1Char('.')
                           + QString::number(QRandomGenerator::global()->generate64(), 36);
        if (!QFileInfo::exists(path)) return path;
    }
}

bool WorkFolder::Release(const QString &dir)
{
    const QString base = QFileInfo(dir).absoluteFilePath();
    const QMutexLocker lock(&owned().mutex);
    const auto it = owned().byDir.find(base);
    if (it == owned().byDir.end()) return true;
    const QString own = it->first;
    const int fd = it->second;
    if (QFileInfo(own).isDir() && !removeIfOnlyLock(own)) return false;
    ::close(fd);
    owned().byDir.erase(it);
    return true;
}

QStringList WorkFolder::Sweep(const QString &dir)
{
    QStringList removed;
    const QString base = QFileInfo(dir).absoluteFilePath();
    const QString work = base + QLatin1Char('/') + Name;
    QFileInfo workInfo(work);
    if (!workInfo.isDir() || workInfo.isSymLink()) return removed;
    QString mine;
    {
        const QMutexLocker lock(&owned().mutex);
        mine = owned().byDir.value(base).first;
    }
    const QFileInfoList entries =
        QDir(work).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !entry.fileName().startsWith(OwnPrefix)) continue;
        const QString folder = entry.absoluteFilePath();
        if (folder == mine) continue;
        const QString lockFile = folder + QLatin1Char('/') + LockName;
        const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            // A program killed between making its folder and its lock
            // leaves an empty folder: only that is removed (rmdir removes
            // nothing else).
            if (errno == ENOENT && ::rmdir(QFile::encodeName(folder).constData()) == 0) removed.append(folder);
            continue;
        }
        // The lock taken here: the program that made the folder has ended.
        // Held until the folder is gone, so no other start sweeps it twice.
        if (lockByte(fd, F_WRLCK, F_OFD_SETLK)) {
            QDir d(folder);
            bool all = true;
            for (const QFileInfo &f : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
                if (f.fileName() == LockName) continue;
                const bool gone = f.isDir() && !f.isSymLink() ? QDir(f.absoluteFilePath()).removeRecursively()
                                                              : ::unlink(QFile::encodeName(f.absoluteFilePath()).constData()) == 0;
                if (gone) removed.append(f.absoluteFilePath());
                all = all && gone;
            }
            if (all) {
                ::unlink(QFile::encodeName(lockFile).constData());
                if (::rmdir(QFile::encodeName(folder).constData()) == 0) removed.append(folder);
            }
        }
        ::close(fd);
    }
    // The working folder goes when nothing is left in it.
    ::rmdir(QFile::encodeName(work).constData());
    return removed;
}

void WorkFolder::ForgetForTests()
{
    const QMutexLocker lock(&owned().mutex);
    for (const auto &own : std::as_const(owned().byDir)) ::close(own.second);
    owned().byDir.clear();
}
