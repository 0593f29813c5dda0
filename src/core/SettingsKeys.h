#pragma once
#include <QString>
#include <QList>

// The table of settings keys of BASE_SET. Readers share it to know a key's
// kind; each reader still passes the default its own use gives (some keys
// have two).
namespace SettingsKeys {
enum class Kind { Switch, Number, Text };

struct Key
{
    QString key;
    Kind kind;
    int subsystem;       // the subsystem that owns the key (1..7)
    QString defaultValue; // the settings dialog's default
};

const QList<Key> &All();
const Key *Find(const QString &key);
bool IsText(const QString &key);

// The backup folder when BKPATH is missing or empty: DataBK in the shop folder.
QString DefaultBackupFolder();
} // namespace SettingsKeys
