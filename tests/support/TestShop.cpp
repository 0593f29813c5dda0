#include "support/TestShop.h"

#include "core/Errors.h"
#include "core/Schema.h"
#include "core/ShopFolder.h"

#include <QFile>

QString TestShop::templateFile()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString f = dir.filePath(QStringLiteral("template.db"));
        QString error;
        if (!Schema::CreateDatabase(f, &error)) qFatal("cannot make the test database: %s", qPrintable(error));
        return f;
    }();
    return file;
}

TestShop::TestShop()
{
    QFile::copy(templateFile(), ShopFolder::databaseFile());
    QString error;
    if (!dm.Connect(&error)) qFatal("cannot open the test database: %s", qPrintable(error));
    DM = &dm;
}

TestShop::~TestShop()
{
    if (DM == &dm) DM = nullptr;
    dm.Disconnect();
}

void TestShop::exec(const QString &sql, const QVariantList &values)
{
    try {
        Db::Exec(db(), sql, values);
    } catch (const DbError &e) {
        qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
    }
}

QVariant TestShop::scalar(const QString &sql, const QVariantList &values)
{
    try {
        return Db::Scalar(db(), sql, values);
    } catch (const DbError &e) {
        qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
    }
}
