#include "core/Schema.h"

#include "core/Database.h"
#include "core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <sqlite3.h>

// The schema files are a resource of this static library.
static void initSchemaResource()
{
    Q_INIT_RESOURCE(schema);
}

namespace {
const QString SchemaFolder = QStringLiteral(":/schema");

// Runs a whole script (statements, triggers with their own semicolons).
void execScript(const QSqlDatabase &db, const QString &name, const QByteArray &sql)
{
    const QVariant v = db.driver()->handle();
    sqlite3 *h = *static_cast<sqlite3 *const *>(v.constData());
    char *message = nullptr;
    if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString why = QString::fromUtf8(message ? message : "unknown error");
        sqlite3_free(message);
        throw DbError(why, name);
    }
}
} // namespace

QString Schema::CheckVersion(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return QStringLiteral("无法读取数据库版本。");
    const int found = q.value(0).toInt();
    if (found == Version) return {};
    return QStringLiteral("数据库版本(%1)与本软件所需的版本(%2)不符，无法打开。").arg(found).arg(Version);
}

QStringList Schema::Files()
{
    initSchemaResource();
    QStringList names = QDir(SchemaFolder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    return names;
}

bool Schema::CreateDatabase(const QString &file, QString *error)
{
    const QString connection = QStringLiteral("schema-loader");
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QSqlDatabase db = Db::Create(file, connection, error);
        if (!db.isValid()) return false;
        try {
            Transaction t(db);
            for (const QString &name : Files()) {
                QFile f(SchemaFolder + QLatin1Char('/') + name);
                if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("cannot read"), name);
                execScript(db, name, f.readAll());
            }
            Db::Exec(db, QStringLiteral("PRAGMA user_version = %1").arg(Version));
            t.commit();
        } catch (const DbError &e) {
            if (error) *error = e.statement() + QStringLiteral(": ") + e.message();
            Db::Close(connection);
            QFile::remove(file);
            QFile::remove(file + QStringLiteral("-wal"));
            QFile::remove(file + QStringLiteral("-shm"));
            return false;
        }
    }
    Db::Close(connection);
    return true;
}
