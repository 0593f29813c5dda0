#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// The benchmark shop: a new shop folder filled with five years of a busy
// salon, written straight into the tables from a seed. The same seed, scale
// and last day always give the same database.
namespace BenchShop {

struct Options
{
    QString folder;        // the shop folder to make (Data/Veve.db must not exist)
    QDate lastDay;         // the last day of the five years
    quint64 seed = 1;
    double scale = 1.0;    // 1.0: 20,000 members and about 300,000 settled bills
};

struct Counts
{
    qint64 members = 0, bills = 0, lines = 0, journal = 0, documents = 0;
};

// Makes the shop. Refuses an existing database. False with the reason in *error.
bool Generate(const Options &options, QString *error, Counts *counts = nullptr);

// The login name and password of the administrator of a generated shop.
inline const QString AdminName = QStringLiteral("admin");
inline const QString AdminPassword = QStringLiteral("admin1");

// The checks of a generated shop: integrity, bill payments, card balances and
// counts, stock on hand, document numbers and member codes, and that every
// line, journal row and document line belongs to a head. Each failure is one
// line of the result; empty when the shop holds together.
QStringList Check(const QString &databaseFile);

} // namespace BenchShop
