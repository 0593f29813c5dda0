#pragma once
// A damaged shop database and good backups of it, for the tests of the
// damaged database at the login and in the restore.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QWidget>

// The shop of the damaged database and its backups: its name and identity
// (SHOP_ID, in a database of a version that has it).
inline const QString TestShopName = QStringLiteral("示范美发店");
inline const QString TestShopUid = QStringLiteral("0123456789abcdef0123456789abcdef");

// The damaged shop database of the outside files (one damaged index page,
// schema version 1) written to `file`, its users made the test users: the
// administrator "admin" ("admin1"), "cashier" ("c123") without the restore
// right and "keeper" ("s9") holding it. With `currentVersion` it is brought
// to this program's version beside its damage, with the test shop's facts
// recorded, so that it opens and the damage is found at the login;
// otherwise the connection finds it.
void WriteDamagedShop(const QString &file, bool currentVersion);
// A sound backup of a shop with the same users, facts (the digest of the
// database password, phone and address) and one member "备份会员",
// of schema version 1 (`version1`) or of this program's, left as a single
// file (no -wal).
void WriteGoodBackup(const QString &file, bool version1);

// How the damage message names a good backup of the test shop: its file,
// the shop's name and the day the file was written.
QString OfferedBackupText(const QString &file, const QString &shopName = TestShopName);
inline const QString NoShopBackupText = QStringLiteral("没有找到本店完好的备份文件。");

// The bytes of a file as they are now (empty when it cannot be read).
QByteArray FileBytes(const QString &file);
// Every file of a folder (hidden ones too) with its bytes.
QMap<QString, QByteArray> FolderBytes(const QString &folder);
// Sets the time a file was last written, `days` from now.
void SetModified(const QString &file, int days);
// The child widget of that object name (the test ends when there is none).
template <typename T> T *ChildOf(QWidget &window, const char *name)
{
    T *w = window.findChild<T *>(QString::fromLatin1(name));
    if (!w) qFatal("no %s", name);
    return w;
}
