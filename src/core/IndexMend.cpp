/*
 * Judges whether a database's damage lies in its indexes alone, and rebuilds those indexes in
 * place. Both jobs rest on the same full check, whose lines are gathered into a list: the
 * judgement matches each line against the known index complaints, the mend accepts nothing but a
 * single "ok". Each job has its own named connection, held in an inner block so that the handle is
 * gone before Db::Close is called with that name. In the mend, an empty reason stands for success
 * and any other text ends it uncommitted.
 */
#include "core/IndexMend.h"

#include "core/Clock.h"
#include "core/DamageWatch.h"
#include "core/Database.h"
#include "core/DatabaseFile.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Maintenance.h"
#include "core/Restore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// The lines of the full check read to their end: far more than an index page
// holds entries, so that a whole damaged index is seen, not its first lines.
const QString FullCheck = QStringLiteral("PRAGMA integrity_check(1000000)");
// Must equal the limit written in FullCheck: a list this long may have been cut off there, so
// IndexOnly does not judge by it.
constexpr int MaxLines = 1000000;

// The full check's lines on a connection; false when it did not run to its end.
bool fullCheck(const QSqlDatabase &db, QStringList *found)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(FullCheck)) {
        ErrorLog::write(QStringLiteral("index mend: the full check did not run: ") + q.lastError().text());
        return false;
    }
    while (q.next()) found->append(q.value(0).toString());
    // next() returns false at an error as well as after the last row; without this test a check
    // that broke off would pass for a complete one.
    if (q.lastError().isValid()) {
        ErrorLog::write(QStringLiteral("index mend: the full check did not end: ") + q.lastError().text());
        return false;
    }
    return true;
}
} // namespace

// One line of another kind is enough for false. "row 12 missing from index ix_a" matches, while
// "ok" does not, so a sound database gives false too. The pattern is anchored at both ends and
// takes an index name without blanks only.
bool IndexMend::IndexOnly(const QStringList &found)
{
    // SQLite's words; a database other than main is named before them.
    static const QRegularExpression index(
        QStringLiteral("^(?:\\*\\*\\* in database \\w+ \\*\\*\\*\\n)?"
                       "(?:row \\d+ missing from index|non-unique entry in index|wrong # of entries in index) \\S+$"));
    if (found.isEmpty() || found.size() >= MaxLines) return false;
    for (const QString &line : found)
        if (!index.match(line).hasMatch()) return false;
    return true;
}

bool IndexMend::OnlyIndexesDamaged(const QString &file)
{
    const QString name = QStringLiteral("index-mend-check");
    QStringList found;
    bool ran = false;
    {
        const Db::AsOpened view(file, name);
        if (view.db().isValid())
            ran = fullCheck(view.db(), &found);
        else
            ErrorLog::write(QStringLiteral("index mend: the database cannot be read: ") + view.error());
    }
    Db::Close(name);
    // Lines gathered before a check broke off prove nothing about the rest, so they count only
    // when it ran to its end.
    return ran && IndexOnly(found);
}

QString IndexMend::Run(const QString &file, QString *kept)
{
    ErrorLog::write(QStringLiteral("index mend: mending the indexes of ") + file + QStringLiteral(" in place"));
    // Comes before the database is opened for writing: when no copy can be kept, the reason is
    // returned and the file has not been touched.
    if (const QString refused = Restore::KeepDamagedAside(file, QStringLiteral("index mend: "), QStringLiteral("未修复"), kept);
        !refused.isEmpty())
        return refused;
    QString why;
    const QString name = QStringLiteral("index-mend");
    QString failed;
    {
        const QSqlDatabase db = Db::OpenToReplace(file, name, &why);
        if (!db.isValid()) {
            failed = why;
        } else {
            try {
                // The check runs inside this transaction, so it sees the rebuilt indexes before
                // they are committed. On failure t leaves the try block without commit(), ahead of
                // the call that keeps the -wal and the closing of the connection.
                Transaction t(db);
                Db::Exec(db, QStringLiteral("REINDEX"));
                QStringList found;
                if (!fullCheck(db, &found))
                    failed = QStringLiteral("the full check after REINDEX did not run");
                else if (found != QStringList{QStringLiteral("ok")})
                    failed = found.mid(0, 5).join(QStringLiteral("; "));
                else
                    t.commit();
            } catch (const DbError &e) {
                failed = e.message();
            }
            // A database left as it was keeps its -wal as it was.
            if (!failed.isEmpty()) Db::KeepWalOnClose(db);
        }
    }
    Db::Close(name);
    if (!failed.isEmpty()) {
        ErrorLog::write(QStringLiteral("index mend: failed, nothing changed: ") + failed);
        return failed;
    }
    ErrorLog::write(QStringLiteral("index mend: every index is built again and the full check finds the database sound"));
    // Reached only after the commit, so a failed mend leaves the damage remembered.
    DamageWatch::Forget();
    return {};
}

QString IndexMend::DoneText(const QString &kept)
{
    return QStringLiteral("数据库索引已就地修复，数据没有丢失。修复前的数据库文件已原样保存为 ") + QDir::toNativeSeparators(kept)
         + QStringLiteral("。");
}

QString IndexMend::FailedText(const QString &why)
{
    return FailedPrefix + why + QStringLiteral("\n只能从备份恢复。");
}
