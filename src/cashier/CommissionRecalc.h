#pragma once
#include "core/Maintenance.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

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
// The run writes whole bills in short transactions of their own, each
// bill's lines together with its raised change stamp (a counter that holds
// the bill then refuses its stale write and reads the new amounts): the
// bills of about ChunkLines lines at a time, so that another counter waits
// at most a moment for the write lock, and the run costs few commits. The
// lines are read and computed outside the writes; a bill changed since it
// was read is read and computed again inside its write. A run stopped
// half-way (an error, the program killed) leaves every bill whole,
// recomputed or as it was, and a second run over the period finishes it.
//
// A bill cancelled at a counter after it was read is no longer settled when
// its write comes, and is skipped there; once the period is through, the
// skipped bills are looked at again inside a last write: one settled again
// since is recomputed, one still open is named (it keeps the amounts of the
// lines it was cancelled with until a run after its settlement).
namespace CommissionRecalc {
inline const QString FirstQuestion = QStringLiteral("您是否要重新生成前台员工提成信息 ? ");
inline const QString SecondQuestion = QStringLiteral("再次确认，您是否要重新生成前台员工提成信息 ? ");
inline const QString NoLines = QStringLiteral("消费记录为空。 ");
inline const QString Done = QStringLiteral("前台员工提成生成完毕");
// The bills a run could not do, %1 their numbers (StillOpenText).
inline const QString StillOpen =
    QStringLiteral("其余单据的前台员工提成已重新生成，但以下单据在生成过程中被撤单、至今未结算，"
                   "其提成未能重新生成：%1。请将其结算后再重新生成一次。");
// How many numbers the message names at most; beyond them it gives the count.
constexpr int NamedAtMost = 30;

// About how many lines one write takes (whole bills, computed before the
// write begins); progress is reported after each write.
constexpr int ChunkLines = 200;

// What a run did, for measuring it: the transactions it wrote, the longest
// of them and their sum, each from its begin to the end of its commit.
struct Stats
{
    int writes = 0;
    qint64 longestWriteNs = 0;
    qint64 writeNs = 0; // all of them
};

// Recomputes the lines of the bills settled between the two days, both
// included (by the day of the bill's RU_DATE), whole bills committed
// together as said above. Returns the number of lines, 0 when there is none
// (nothing written). `progress` is told the lines done after each write
// (between two bills) and at the end of the period, before the skipped bills
// are looked at again. `open` gets the numbers of the bills read settled
// that the run could not do: cancelled before their write and still not
// settled at the end. Raises DbError: the bills written before it stand,
// those of the write that failed are as they were.
int Run(const QSqlDatabase &db, const QDate &from, const QDate &to, const Progress &progress = {},
        Stats *stats = nullptr, QStringList *open = nullptr);

// StillOpen naming the bills (at most NamedAtMost of them, then their count).
QString StillOpenText(const QStringList &bills);

// "重新生成": asks twice, runs, and says how it went: NoLines, Done at the
// end, the bills it could not do (StillOpenText), or on an error the
// database's refusal (a busy database in the shop's words; the bills written
// before it stand, and another run finishes the rest), and logs the error.
// True when the run finished with every bill done (the window then closes).
bool Generate(const QSqlDatabase &db, const QDate &from, const QDate &to, const Progress &progress = {});
} // namespace CommissionRecalc
