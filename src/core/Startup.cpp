#include "core/Startup.h"

#include "core/ShopFolder.h"

#include <QDir>
#include <QStorageInfo>
#include <malloc.h>

Startup::DiskInfo Startup::GetDiskFree(const QString &path)
{
    QStorageInfo info(path);
    if (!info.isValid() || !info.isReady()) return {path, -1};
    return {info.rootPath(), info.bytesAvailable()};
}

QString Startup::CheckDiskSpace(const DiskInfo &disk)
{
    if (disk.freeBytes >= MinFreeBytes) return {};
    return QStringLiteral("您的硬盘(") + disk.root +
           QStringLiteral(")空间不足,软件无法使用,请清理硬盘释放更多空间。");
}

void Startup::KeepFreedMemory()
{
    // A list's blocks and text chunks (up to a megabyte) come from the heap,
    // and the heap's top is handed back only beyond what is kept.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, int(KeptFreeBytes));
}

void Startup::ReleaseFreedMemory()
{
    malloc_trim(0);
}

Startup::SingleInstance::SingleInstance(const QString &folder)
    : m_folder(folder), m_lock(std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("salon.lock"))))
{
    // Only a dead owner makes the lock stale, never its age.
    m_lock->setStaleLockTime(0);
}

bool Startup::SingleInstance::acquire()
{
    return m_lock->tryLock(0);
}

QString Startup::SingleInstance::failure() const
{
    // A lock file that a running copy holds; one left by a copy that ended
    // is taken over, unless the folder cannot be written.
    if (m_lock->error() == QLockFile::LockFailedError && ShopFolder::Writable(m_folder)) return {};
    return ShopFolder::NotWritableText(m_folder) + QStringLiteral("，程序无法运行。");
}
