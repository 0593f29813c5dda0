#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

// The day's business figures that the owner receives by SMS: twelve items,
// each summed over the rows of one day, and the send choice of each item
// kept in the setting FSMSCK.
namespace DailyFigures {
inline const int ItemCount = 12;

// "服务", "外卖", "办卡", "存款", "还款", "划卡", "男客", "女客", "代金", "免单", "收入", "支出"
const QStringList &Captions();

using Values = std::array<QString, ItemCount>;

// Computes the items in order into `values`. Before it starts every item is
// emptied; a failing query raises DbError and leaves the items computed so
// far with their values and the rest empty.
void Compute(const QSqlDatabase &db, const QDate &day, Values &values);

// A sum as the window shows it: at most two decimals, no trailing zeros, "0"
// for nothing.
QString NumberText(double value);

// The send choices: twelve flags "0;"/"1;" (default all "0").
inline const QString ChoiceKey = QStringLiteral("FSMSCK");
inline const QString DefaultChoices = QStringLiteral("0;0;0;0;0;0;0;0;0;0;0;0;");
std::array<bool, ItemCount> ParseChoices(const QString &text);
QString ChoicesText(const std::array<bool, ItemCount> &ticked);

// The message of the ticked items: one "caption:value" a line under the day.
QString MessageText(const QDate &day, const Values &values, const std::array<bool, ItemCount> &ticked);

// "今日是：YYYY年MM月DD日"
QString DayCaption(const QDate &day);
} // namespace DailyFigures
