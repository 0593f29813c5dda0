/*
 * Reads and maintains the rows of BASE_CWSP, where LB tells beds from tags. Both lists go through
 * one loader that turns rows into Spots, and both ways of adding go through one helper that
 * differs only in how far it looks for a duplicate. The checking and adding functions return a
 * message, empty for success, while database failures leave as exceptions.
 */
#include "cashier/BedsAndTags.h"

#include "catalogue/Categories.h"
#include "core/Database.h"

namespace {
// load() reads these columns by position, so a change of order here must be made there too. The
// text ends in a space because the WHERE clause is appended directly.
const QString Columns = QStringLiteral(
    "SELECT S.ID, S.LB, S.FJ, S.BM, S.NAME, S.ST, S.STDATE, S.DNO, "
    "(SELECT L.NAME FROM BASE_LB L WHERE L.FTYPE = 3 AND L.BM = S.FJ) AS ROOMNAME FROM BASE_CWSP S ");

QList<BedsAndTags::Spot> load(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QList<BedsAndTags::Spot> out;
    QSqlQuery q = Db::Exec(db, Columns + sql, values);
    while (q.next()) {
        BedsAndTags::Spot s;
        s.id = q.value(0).toLongLong();
        s.kind = q.value(1).toInt();
        s.room = q.value(2).toString();
        s.number = q.value(3).toString();
        s.name = q.value(4).toString();
        // An empty ST converts to 0 and so counts as Free.
        s.state = q.value(5).toInt();
        const QString since = q.value(6).toString();
        // Text in another format leaves `since` invalid, and MinutesInUse then gives 0.
        if (!since.isEmpty()) s.since = QDateTime::fromString(since, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        s.billNo = q.value(7).toString();
        if (s.kind == BedsAndTags::Bed) s.roomName = q.value(8).toString();
        out.append(s);
    }
    return out;
}

QString add(const QSqlDatabase &db, int kind, const QString &roomCode, const QString &number, bool withinRoom)
{
    // Duplicates are sought in NAME, not in BM: once bed 5 is renamed to 8, adding 5 to that room
    // works and adding 8 is refused.
    const QString taken = withinRoom
        ? QStringLiteral("SELECT 1 FROM BASE_CWSP WHERE LB = ? AND FJ = ? AND NAME = ? LIMIT 1")
        : QStringLiteral("SELECT 1 FROM BASE_CWSP WHERE LB = ? AND NAME = ? LIMIT 1");
    const QVariantList values = withinRoom ? QVariantList{kind, roomCode, number} : QVariantList{kind, number};
    if (Db::Scalar(db, taken, values).isValid()) return QStringLiteral("号码重复");
    Db::Exec(db, QStringLiteral("INSERT INTO BASE_CWSP (LB, FJ, BM, NAME, ST) VALUES (?, ?, ?, ?, 0)"),
             {kind, roomCode, number, number});
    return {};
}
} // namespace

QString BedsAndTags::StateText(int state)
{
    switch (state) {
    case Free: return QStringLiteral("空闲");
    case Occupied: return QStringLiteral("占用");
    case Reserved: return QStringLiteral("预约");
    case Disabled: return QStringLiteral("停用");
    default: return {};
    }
}

qint64 BedsAndTags::MinutesInUse(const QDateTime &since, const QDateTime &now)
{
    if (!since.isValid()) return 0;
    // Integer division drops the started minute: 119 seconds give 1.
    return since.secsTo(now) / 60;
}

QList<BedsAndTags::Spot> BedsAndTags::LoadBeds(const QSqlDatabase &db, const QString &roomCode)
{
    return load(db, QStringLiteral("WHERE S.LB = 1 AND S.FJ = ? ORDER BY S.ID"), {roomCode});
}

QList<BedsAndTags::Spot> BedsAndTags::LoadTags(const QSqlDatabase &db)
{
    return load(db, QStringLiteral("WHERE S.LB = 2 ORDER BY S.ID"), {});
}

QString BedsAndTags::CheckNumber(const QString &number)
{
    // Trimming serves the test alone; the caller's number keeps its outer spaces.
    return number.trimmed().isEmpty() ? QStringLiteral("号码不能为空") : QString();
}

QString BedsAndTags::AddBed(const QSqlDatabase &db, const QString &roomCode, const QString &number)
{
    return add(db, Bed, roomCode, number, true);
}

QString BedsAndTags::AddTag(const QSqlDatabase &db, const QString &roomCode, const QString &number)
{
    return add(db, Tag, roomCode, number, false);
}

void BedsAndTags::Rename(const QSqlDatabase &db, qint64 id, const QString &name)
{
    Db::Exec(db, QStringLiteral("UPDATE BASE_CWSP SET NAME = ? WHERE ID = ?"), {name, id});
}

void BedsAndTags::Remove(const QSqlDatabase &db, qint64 id)
{
    Db::Exec(db, QStringLiteral("DELETE FROM BASE_CWSP WHERE ID = ?"), {id});
}

void BedsAndTags::SetStateFree(const QSqlDatabase &db, qint64 id)
{
    Db::Exec(db, QStringLiteral("UPDATE BASE_CWSP SET ST = 0 WHERE ID = ?"), {id});
}

void BedsAndTags::RemoveRoom(const QSqlDatabase &db, const QString &roomCode)
{
    // LB = 1 spares the tags that carry this room's code in FJ.
    Db::Exec(db, QStringLiteral("DELETE FROM BASE_CWSP WHERE LB = 1 AND FJ = ?"), {roomCode});
    Categories::Remove(db, Categories::Room, roomCode);
}
