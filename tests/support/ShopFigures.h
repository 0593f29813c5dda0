#pragma once
// The figures of a shop that settlement, cancellation and merge move, and
// their reconciliation with the bills as stored: what the crash test and the
// stress run of several counters check after the fact. The shop is the one of
// CashierRows, the stored-value member K100 being the member who buys.
#include <QString>
#include <QStringList>

class TestShop;

namespace ShopFigures {
struct Figures
{
    qint64 shampoo = 0, dye = 0;               // stock in millionths
    qint64 balance = 0, points = 0, spent = 0; // cents
    qint64 counts = 0;
    bool operator==(const Figures &) const = default;
};
QString Text(const Figures &f);
// The figures as stored now.
Figures Stored(TestShop &shop);
// The start figures less what the bills settled now took, each bill's
// figures taken in cents (or millionths) one by one.
Figures Expected(TestShop &shop, Figures start);
// Bills whose other writes disagree with their state: a settled bill lacks
// its stock-out (it sold shampoo), has more than one, or still holds its
// bed; an open one has a stock-out or names a bed it does not hold.
QStringList HalfSettled(TestShop &shop);
// Bills whose head does not add up its lines (M_FWS, M_CPS, M_HJ, M_YS): a
// change lost between two counters.
QStringList HeadsOffLines(TestShop &shop);
} // namespace ShopFigures
