#pragma once
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The beds of the rooms and the hand tags (BASE_CWSP). A bed belongs to a
// room (BASE_LB kind 3) through FJ; a tag carries the room that was selected
// when it was added, which nothing reads.
namespace BedsAndTags {
enum Kind { Bed = 1, Tag = 2 };
enum State { Free = 0, Occupied = 1, Reserved = 2, Disabled = 3 };

struct Spot
{
    qint64 id = 0;
    int kind = Bed;
    QString room;     // FJ
    QString roomName; // the room's NAME, beds only
    QString number;   // BM: the number typed when added
    QString name;     // NAME
    int state = Free;
    QDateTime since;  // STDATE, invalid when empty
    QString billNo;   // DNO
};

// "空闲", "占用", "预约", "停用"; empty for any other value.
QString StateText(int state);
// Whole minutes from `since` to `now`; 0 when `since` is empty.
qint64 MinutesInUse(const QDateTime &since, const QDateTime &now);

// The beds of a room and all tags, in the table's row order. Raise DbError.
QList<Spot> LoadBeds(const QSqlDatabase &db, const QString &roomCode);
QList<Spot> LoadTags(const QSqlDatabase &db);

// The prompt's check of a typed number: the message, empty when accepted.
QString CheckNumber(const QString &number);

// Adds a free bed to the room or a free tag. A bed number is unique within
// its room, a tag number among all tags; a taken number gives the message
// "号码重复" and writes nothing. Returns the message, empty when added.
QString AddBed(const QSqlDatabase &db, const QString &roomCode, const QString &number);
QString AddTag(const QSqlDatabase &db, const QString &roomCode, const QString &number);

// Renames a bed or tag (the number BM stays; no duplicate check).
void Rename(const QSqlDatabase &db, qint64 id, const QString &name);
void Remove(const QSqlDatabase &db, qint64 id);
// Sets the state to free, leaving the start time and the bill number.
void SetStateFree(const QSqlDatabase &db, qint64 id);
// Deletes the room's beds, then the room. Bills naming them are left alone.
void RemoveRoom(const QSqlDatabase &db, const QString &roomCode);
} // namespace BedsAndTags
