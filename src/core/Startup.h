#pragma once
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

// The start-up gate: the program refuses to run with less than this many free
// bytes on the volume of the shop folder.
namespace Startup {
constexpr qint64 MinFreeBytes = 50'000'000;

struct DiskInfo
{
    QString root;     // mount root of the volume, named in the message
    qint64 freeBytes; // -1 when the query failed
};

// The free bytes available to this user on the volume that holds `path`.
DiskInfo GetDiskFree(const QString &path);

// Empty when the program may go on, else the message to show before ending.
QString CheckDiskSpace(const DiskInfo &disk);

// Holds the single-instance lock in the shop folder for the life of the run.
// A lock left by a process that no longer runs does not block.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &folder);
    // False when another running copy holds the lock or it cannot be taken.
    bool acquire();

private:
    std::unique_ptr<QLockFile> m_lock;
};
} // namespace Startup
