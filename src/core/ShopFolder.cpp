/*
 * Resolves the folder the program works in and builds file paths, name stamps, write checks and
 * the machine settings on top of it. The folder is worked out anew on each call, so a changed
 * override takes effect at the next path asked for. The settings functions read the ini file
 * afresh each time and keep no copy in memory.
 */
#include "core/ShopFolder.h"

#include "core/Clock.h"
#include "core/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace {
QString overridePath;
}

QString ShopFolder::path()
{
    if (!overridePath.isEmpty()) return overridePath;
    const QString env = qEnvironmentVariable("SALON_HOME");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    return QCoreApplication::applicationDirPath();
}

void ShopFolder::setPath(const QString &folder)
{
    // Made absolute here, so a later change of the working directory does not move the override.
    overridePath = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString ShopFolder::file(const QString &relative)
{
    return QDir(path()).filePath(relative);
}

QString ShopFolder::databaseFile()
{
    return file(QStringLiteral("Data/Veve.db"));
}

QString ShopFolder::iniFile()
{
    return file(QStringLiteral("Set.ini"));
}

namespace {
QByteArray ReadIniBytes()
{
    QFile file(ShopFolder::iniFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace
QString ShopFolder::NewFile(const QString &folder, const QString &stem, const QString &suffix)
{
    QDir dir(file(folder));
    dir.mkpath(QStringLiteral("."));
    QString safe = stem;
    for (QChar &ch : safe)
        if (QStringLiteral("\\/:*?\"<>|").contains(ch) || ch.unicode() < 0x20) ch = QLatin1Char('_');
    const QString base = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('-') + safe;
    QString name = dir.filePath(base + suffix);
    // Counts from 2 until a name is free. No file is created here, so a caller must create one
    // before asking for the next within the same second.
    for (int n = 2; QFileInfo::exists(name); ++n) name = dir.filePath(base + QStringLiteral("-%1").arg(n) + suffix);
    return name;
}

bool ShopFolder::Writable(const QString &path)
{
    // access() answers for the disk as well: a read-only one refuses
    // root too.
    const QFileInfo info(path);
    // Making entries in a folder takes search permission besides write. A path that does not exist
    // counts as not writable.
    return ::access(QFile::encodeName(path).constData(), info.isDir() ? W_OK | X_OK : W_OK) == 0;
}

QString ShopFolder::NotWritablePart(const QString &file)
{
    for (const QString &path : {QFileInfo(file).absolutePath(), file})
        if (!Writable(path)) return path;
    return {};
}

QString ShopFolder::NotWritableText(const QString &path)
{
    return (QFileInfo(path).isDir() ? QStringLiteral("文件夹 ") : QStringLiteral("文件 ")) + QDir::toNativeSeparators(path)
         + QStringLiteral(" 无法写入（磁盘只读或没有写入权限）");
}

QString ReadIni(const QString &section, const QString &key, const QString &defaultValue)
{
    return IniFile::Value(ReadIniBytes(), section, key).value_or(defaultValue);
}

void WriteIni(const QString &section, const QString &key, const QString &value)
{
    const QByteArray before = ReadIniBytes();
    // A missing key compares unequal even to an empty value, so it is still written.
    if (IniFile::Value(before, section, key) == value)
        return;
    QSaveFile file(ShopFolder::iniFile());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(IniFile::WithValue(before, section, key, value));
    // QSaveFile replaces the old file only here; a failure earlier leaves it untouched.
    file.commit();
}
