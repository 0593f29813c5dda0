#pragma once
#include "core/Maintenance.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// "前台提成重新计算": rewrites the stored commissions TC1..TC3 of the service
// lines of the settled bills of a period after the commission rules changed,
// by the rules and the formula of the sale (SaleCommission), with the
// position stored at sale (ZWn) and the current card type of the bill's card.
//
// Per slot: no employee gives 0; no stored position or no rule leaves the
// amount as it was. The card rules are read for member bills only: first the
// card's own type at the slot's position, then its type or every type at
// every position; then the position rules.
//
// A bill whose amounts change has its change stamp raised in the run, so a
// counter that holds it refuses its stale write and reads the new amounts.
// The whole run is one transaction: an error leaves every line as it was.
namespace CommissionRecalc {
inline const QString FirstQuestion = QStringLiteral("您是否要重新生成前台员工提成信息 ? ");
inline const QString SecondQuestion = QStringLiteral("再次确认，您是否要重新生成前台员工提成信息 ? ");
inline const QString NoLines = QStringLiteral("消费记录为空。 ");
inline const QString Done = QStringLiteral("前台员工提成生成完毕");

// How many lines go between two progress reports.
constexpr int ProgressStep = 200;

// Recomputes the lines of the bills settled between the two days, both
// included (by the day of the bill's RU_DATE), and commits. Returns the
// number of lines, 0 when there is none (nothing written). `progress` is
// told every ProgressStep lines and at the end. Raises DbError; the database
// is then as it was.
int Run(const QSqlDatabase &db, const QDate &from, const QDate &to, const Progress &progress = {});

// "重新生成": asks twice, runs, and says how it went: NoLines, Done after the
// commit, or on an error that nothing was changed (and logs the error).
// True when the run finished (the window then closes).
bool Generate(const QSqlDatabase &db, const QDate &from, const QDate &to, const Progress &progress = {});
} // namespace CommissionRecalc
