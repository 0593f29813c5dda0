/*
 * Gives each test its own database by copying a ready-made empty one into the temporary shop
 * folder and connecting a data module to it. The TempShop base is constructed first, so the folder
 * is already set when the copy is made. A database error ends the whole test program through
 * qFatal.
 */
#include "support/TestShop.h"

#include "core/Errors.h"
#include "core/Schema.h"
#include "core/ShopFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Both statics are set up on the first call only. The folder is declared before the file because
// the lambda uses it, and it is removed when the program exits.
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
    // DM is cleared only while it still points here, as a shop created later may have taken it
    // over.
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

void WriteVersion1Shop(const QString &file)
{
    QFile packed(QStringLiteral(SALON_TEST_FIXTURES "/shop_v1.db.qz"));
    if (!packed.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(packed.fileName()));
    const QByteArray bytes = qUncompress(packed.readAll());
    // qUncompress returns an empty array for damaged data.
    if (bytes.isEmpty()) qFatal("the version-1 fixture does not unpack");
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(file));
}
