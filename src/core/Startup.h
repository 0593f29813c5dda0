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

// Memory a list frees is kept for the next one, up to KeptFreeBytes, instead
// of going back to the system at once: every page taken afresh costs a fault
// (about 15 microseconds on a virtual machine, as much again as SQLite takes
// to read a small list), and the lists of the day are opened again and again.
// Called first thing by the program.
constexpr qint64 KeptFreeBytes = 64'000'000;
void KeepFreedMemory();
// Hands every freed page back to the system at once, the kept ones too:
// after a large piece of work (an export) that will not come again soon.
void ReleaseFreedMemory();

// Holds the single-instance lock in the shop folder for the life of the run.
// A lock left by a process that no longer runs does not block.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &folder);
    // False when another running copy holds the lock or it cannot be taken.
    bool acquire();
    // After acquire() failed: "" when another running copy holds the lock,
    // else what the shop is told before the program ends (the shop folder
    // cannot be written: a read-only disk, no rights).
    QString failure() const;

private:
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
};
} // namespace Startup
