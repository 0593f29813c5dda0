#include "core/ShopFolder.h"

#include "core/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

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

QString ShopFolder::NewFile(const QString &folder, const QString &stem, const QString &suffix)
{
    QDir dir(file(folder));
    dir.mkpath(QStringLiteral("."));
    QString safe = stem;
    for (QChar &ch : safe)
        if (QStringLiteral("\\/:*?\"<>|").contains(ch) || ch.unicode() < 0x20) ch = QLatin1Char('_');
    const QString base = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('-') + safe;
    QString name = dir.filePath(base + suffix);
    for (int n = 2; QFileInfo::exists(name); ++n) name = dir.filePath(base + QStringLiteral("-%1").arg(n) + suffix);
    return name;
}

QString ReadIni(const QString &section, const QString &key, const QString &defaultValue)
{
    QSettings ini(ShopFolder::iniFile(), QSettings::IniFormat);
    return ini.value(section + QLatin1Char('/') + key, defaultValue).toString();
}

void WriteIni(const QString &section, const QString &key, const QString &value)
{
    QSettings ini(ShopFolder::iniFile(), QSettings::IniFormat);
    ini.setValue(section + QLatin1Char('/') + key, value);
    ini.sync();
}
