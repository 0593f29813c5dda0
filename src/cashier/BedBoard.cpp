/*
 * Works out what the cashier may do with a bed or tag row of BASE_CWSP and writes who holds it.
 * The functions on a loaded Spot touch no database; the writing ones each run a single UPDATE that
 * sets ST, STDATE and DNO together, so a freed row keeps no trace of its bill. ReleaseAsShown and
 * Occupy put their condition into the WHERE and read the outcome from the number of rows changed,
 * which leaves no gap between check and write.
 */
#include "cashier/BedBoard.h"

#include "core/Database.h"
#include "core/DateUtil.h"

using namespace BedsAndTags;

// `current` is a copy, so a button that a branch does not set keeps the state the caller passed
// in: a free row chosen after an occupied one still returns free = true.
BedBoard::Buttons BedBoard::ButtonsFor(const Spot *spot, Buttons current)
{
    if (!spot) return {};
    if (spot->state == Occupied) {
        current.settle = true;
        current.free = true;
    } else {
        current.settle = false;
        current.open = true;
    }
    return current;
}

QString BedBoard::RefusalToOpen(const Spot &spot)
{
    if (spot.state != Occupied) return {};
    return spot.kind == Bed ? QStringLiteral("床位已经被占用.") : QStringLiteral("手牌已经被占用.");
}

BedBoard::Choice BedBoard::ChoiceFor(const Spot &spot, bool settle)
{
    Choice c;
    if (spot.kind == Bed) {
        // Room "A" and bed "3" give "A-3"; the tag pair stays empty.
        c.bedName = spot.roomName + QLatin1Char('-') + spot.name;
        c.bedId = QString::number(spot.id);
    } else {
        c.tagName = spot.name;
        c.tagId = QString::number(spot.id);
    }
    if (settle) c.billNo = spot.billNo;
    return c;
}

QString BedBoard::FreeQuestion(Kind kind)
{
    return kind == Bed ? QStringLiteral("您是否要把此床位置为空闲?") : QStringLiteral("您是否要把此手牌置为空闲?");
}

QString BedBoard::Tip(const Spot &spot)
{
    if (spot.state != Free && spot.state != Occupied) return {};
    return (spot.kind == Bed ? QStringLiteral("床位 [") : QStringLiteral("手牌 [")) + spot.name +
           QStringLiteral("] 状态为: ") + StateText(spot.state);
}

void BedBoard::Release(const QSqlDatabase &db, qint64 id)
{
    Db::Exec(db, QStringLiteral("UPDATE BASE_CWSP SET ST = 0, STDATE = NULL, DNO = NULL WHERE ID = ?"), {id});
}

bool BedBoard::ReleaseAsShown(const QSqlDatabase &db, const Spot &shown)
{
    // As the board reads a row: an empty state is free, an empty bill none.
    return Db::Change(db,
                      QStringLiteral("UPDATE BASE_CWSP SET ST = 0, STDATE = NULL, DNO = NULL "
                                     "WHERE ID = ? AND IFNULL(ST, 0) = ? AND IFNULL(DNO, '') = ?"),
                      {shown.id, shown.state, shown.billNo}) == 1;
}

QString BedBoard::ChangedText(Kind kind)
{
    return kind == Bed ? QStringLiteral("此床位的状态已经改变，没有置为空闲，请查看刷新后的状态。")
                       : QStringLiteral("此手牌的状态已经改变，没有置为空闲，请查看刷新后的状态。");
}

void BedBoard::ReleaseFor(const QSqlDatabase &db, qint64 id, const QString &billNo)
{
    // A row without a bill has DNO NULL, which equals no bound value, so it is left untouched.
    Db::Exec(db, QStringLiteral("UPDATE BASE_CWSP SET ST = 0, STDATE = NULL, DNO = NULL WHERE ID = ? AND DNO = ?"),
             {id, billNo});
}

// The bill is bound twice, to be written and to let a bill retake its own row, which restarts
// STDATE.
bool BedBoard::Occupy(const QSqlDatabase &db, qint64 id, const QString &billNo)
{
    // A reserved or disabled row can be taken like a free one; an occupied
    // one only by its own bill.
    return Db::Change(db,
                      QStringLiteral("UPDATE BASE_CWSP SET ST = 1, STDATE = ?, DNO = ? "
                                     "WHERE ID = ? AND (IFNULL(ST, 0) <> 1 OR DNO = ?)"),
                      {DateUtil::NowText(), billNo, id, billNo}) == 1;
}

QString BedBoard::TakenByOtherText(bool bed)
{
    return bed ? QStringLiteral("床位已经被其他单据占用，本单不再占用此床位。")
               : QStringLiteral("手牌已经被其他单据占用，本单不再占用此手牌。");
}
