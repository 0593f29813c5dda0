#pragma once
#include <QString>
#include <QVariant>

// The shop folder holds Data/, DataBK/, Rpt/, Set.ini, the error log and the
// single-instance lock. It is the program's folder unless the environment
// variable SALON_HOME names another.
namespace ShopFolder {
QString path();
// Used by tests and tools; an empty text returns to the default.
void setPath(const QString &folder);
QString file(const QString &relative);
QString databaseFile(); // Data/Veve.db
QString iniFile();      // Set.ini
// A new file in the shop folder's `folder` (made when missing): the clock's
// time stamp, "-", the stem (characters no file name may hold become "_")
// and the suffix, with "-2", "-3" ... before the suffix when the name is taken.
QString NewFile(const QString &folder, const QString &stem, const QString &suffix);
// Whether the program may write the file or folder `path` (the disk is not
// read-only, the rights allow it).
bool Writable(const QString &path);
// Of a database file and its folder (where SQLite makes its -wal and -shm,
// and copies are made), the first that cannot be written; "" when both can.
QString NotWritablePart(const QString &file);
// "文件夹 … 无法写入（磁盘只读或没有写入权限）" (or "文件 …"): `path` named.
QString NotWritableText(const QString &path);
} // namespace ShopFolder

// Set.ini, the machine-local settings ([SYSTEM] IPR, [SYS] UserName, [PT] ...),
// read and written one key at a time (IniFile): writing a key keeps every
// other byte of the file. A key already holding the value is not written.
QString ReadIni(const QString &section, const QString &key, const QString &defaultValue = QString());
void WriteIni(const QString &section, const QString &key, const QString &value);
