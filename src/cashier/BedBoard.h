#pragma once
#include "cashier/BedsAndTags.h"

#include <QSqlDatabase>
#include <QString>

// The rules of the bed and hand-tag board: which buttons a row allows, what
// choosing a row hands to the cashier, and freeing a row by hand.
namespace BedBoard {
// The board's modes: the main window's board, picking a bed or a tag for
// the cashier's current bill.
enum Mode { MainBoard = 0, PickBed = 100, PickTag = 200 };

// What the board hands to the cashier: the bed as "room-bed" and its ID, the
// tag's name and ID, and the bill to settle. Empty texts when not chosen.
struct Choice
{
    QString bedName;
    QString bedId;
    QString tagName;
    QString tagId;
    QString billNo;
};

struct Buttons
{
    bool open = false;   // "开单"
    bool settle = false; // "结算"
    bool free = false;   // "置为空闲"
};

// The buttons after a row was selected (nullptr: none). An occupied row
// allows settling and freeing and leaves "开单" as it was; any other row
// allows "开单", forbids settling and leaves "置为空闲" as it was.
Buttons ButtonsFor(const BedsAndTags::Spot *spot, Buttons current);

// "床位已经被占用." or "手牌已经被占用." for an occupied row, else empty.
QString RefusalToOpen(const BedsAndTags::Spot &spot);

// The hand-over for a new bill on the row (settle: the row's bill too).
Choice ChoiceFor(const BedsAndTags::Spot &spot, bool settle);

// "您是否要把此床位置为空闲?" or "您是否要把此手牌置为空闲?".
QString FreeQuestion(BedsAndTags::Kind kind);

// The tip of a free or occupied row; empty for the other states.
QString Tip(const BedsAndTags::Spot &spot);

// Frees the row: state free, start time and bill number cleared.
void Release(const QSqlDatabase &db, qint64 id);
// "置为空闲" on a row as the board showed it: frees it only while its state
// and bill are still the ones shown, checked in the write itself. False,
// with nothing written, when the row changed meanwhile (taken, freed or set
// at another counter, or removed).
bool ReleaseAsShown(const QSqlDatabase &db, const BedsAndTags::Spot &shown);
// The word when the row changed since the board showed it (the board then
// lists again).
QString ChangedText(BedsAndTags::Kind kind);
// Frees the row only while it is still held by that bill (a bill that moved
// to another bed leaves the old one to whoever took it since).
void ReleaseFor(const QSqlDatabase &db, qint64 id, const QString &billNo);
// Marks the row occupied by the bill from now on (state 1, STDATE now),
// unless another bill occupies it: false then, and the row stays as it is.
bool Occupy(const QSqlDatabase &db, qint64 id, const QString &billNo);
// The note when a bill could not keep its bed or tag: another bill took it.
QString TakenByOtherText(bool bed);
} // namespace BedBoard
