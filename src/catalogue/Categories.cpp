/*
 * Reads and writes the category rows of BASE_LB, where FTYPE separates the kinds, so the same code
 * may occur in two of them. Add takes its code from NextCode, and Rename and Remove find the row
 * by kind and code. Names are trimmed when written but not checked there; CheckName is for the
 * caller to run first.
 */
#include "catalogue/Categories.h"

#include "core/Database.h"

namespace {
QString prefixOf(int kind)
{
    return kind == Categories::StaffGroup ? QStringLiteral("FZL") : QStringLiteral("L");
}

bool codeTaken(const QSqlDatabase &db, int kind, const QString &code)
{
    return Db::Scalar(db, QStringLiteral("SELECT 1 FROM BASE_LB WHERE FTYPE = ? AND BM = ? LIMIT 1"), {kind, code})
        .isValid();
}
} // namespace

QString Categories::NextCode(const QSqlDatabase &db, int kind)
{
    const QVariant highest = Db::Scalar(db, QStringLiteral("SELECT MAX(ID) FROM BASE_LB WHERE FTYPE = ?"), {kind});
    // The first code of a kind: "L100", and "FZ100" for the first group.
    if (highest.isNull()) return kind == StaffGroup ? QStringLiteral("FZ100") : QStringLiteral("L100");
    // The number comes from the row IDs, not from the codes: a highest ID of 104 gives "L105", or
    // "FZL105" for an employee group.
    qint64 n = highest.toLongLong() + 1;
    QString code = prefixOf(kind) + QString::number(n);
    while (codeTaken(db, kind, code)) code = prefixOf(kind) + QString::number(++n);
    return code;
}

QList<Categories::Category> Categories::Load(const QSqlDatabase &db, int kind)
{
    QList<Category> out;
    // Ordered as text, byte by byte: "L1000" comes before "L101".
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, NAME FROM BASE_LB WHERE FTYPE = ? ORDER BY BM COLLATE BINARY"),
                           {kind});
    while (q.next()) out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

QString Categories::Add(const QSqlDatabase &db, int kind, const QString &name)
{
    const QString code = NextCode(db, kind);
    Db::Exec(db, QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES (?, ?, ?)"), {code, name.trimmed(), kind});
    return code;
}

void Categories::Rename(const QSqlDatabase &db, int kind, const QString &code, const QString &name)
{
    Db::Exec(db, QStringLiteral("UPDATE BASE_LB SET NAME = ? WHERE FTYPE = ? AND BM = ?"), {name.trimmed(), kind, code});
}

// A code the kind does not hold matches no row, so nothing is deleted.
void Categories::Remove(const QSqlDatabase &db, int kind, const QString &code)
{
    Db::Exec(db, QStringLiteral("DELETE FROM BASE_LB WHERE FTYPE = ? AND BM = ?"), {kind, code});
}

QString Categories::CheckName(const QString &name)
{
    return name.trimmed().isEmpty() ? QStringLiteral("类别名称不能为空") : QString();
}
