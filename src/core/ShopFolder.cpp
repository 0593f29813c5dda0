#include "core/ShopFolder.h"

#include <QCoreApplication>
#include <QDir>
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
