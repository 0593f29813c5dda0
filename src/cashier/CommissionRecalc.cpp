#include "cashier/CommissionRecalc.h"

#include "cashier/LinePricing.h"
#include "cashier/SaleCommission.h"
#include "core/BillStamp.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Msg.h"
#include "core/Rounding.h"

#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <optional>
#include <vector>

namespace {
const QString Member = QStringLiteral("1001");

// The service lines of settled bills, with the bill's customer kind, the
// current type of the bill's card ("" when the bill has no card number or
// the card is gone), the bill's ID and its change stamp.
const char *const LinesSelect =
    "SELECT C.ID, C.DNO, C.BM, C.TC_MAN1, C.TC_MAN2, C.TC_MAN3, C.TC_KD1, C.TC_KD2, C.TC_KD3, "
    "C.ZW1, C.ZW2, C.ZW3, C.TC1, C.TC2, C.TC3, C.CP_COU, C.CP_JG, C.CP_YH, C.CP_HJ, D.KH_TYPE, "
    "COALESCE((SELECT K.HYCARD FROM BASE_KH K WHERE D.CARDNO <> '' AND K.CARDNO = D.CARDNO "
    "ORDER BY K.ID LIMIT 1), ''), D.ID, D.VER "
    "FROM XS_DAN D JOIN XS_CPS C ON C.DNO = D.DNO ";
// Those of a half-open RU_DATE range, a bill's lines together.
const char *const PeriodWhere = "WHERE D.DSTATUS = '1002' AND D.RU_DATE >= ? AND D.RU_DATE < ? AND C.CP_LB = '1001' "
                                "ORDER BY D.RU_DATE, D.ID, C.ID";
// Those of one bill while it is still settled within the range, read again
// inside its write.
const char *const BillWhere = "WHERE D.ID = ? AND D.DSTATUS = '1002' AND D.RU_DATE >= ? AND D.RU_DATE < ? "
                              "AND C.CP_LB = '1001' ORDER BY C.ID";
const char *const StampSql = "SELECT VER FROM XS_DAN WHERE ID = ?";
// The number of a bill of the range that is not settled.
const char *const OpenBillSql =
    "SELECT DNO FROM XS_DAN WHERE ID = ? AND DSTATUS <> '1002' AND RU_DATE >= ? AND RU_DATE < ?";
const char *const ConsumablesSql =
    "SELECT SUM(CP_COU * CP_JG) FROM XS_XHS WHERE DNO = ? AND XMBM = ? AND LY_BM = ?";
// Writes a line whose amounts change (compared as the REAL columns store
// them), so that the count of rows changed says whether its bill changed.
const char *const WriteSql = "UPDATE XS_CPS SET TC1 = ?, TC2 = ?, TC3 = ? "
                             "WHERE ID = ? AND (TC1 IS NOT ? OR TC2 IS NOT ? OR TC3 IS NOT ?)";

struct Line
{
    QVariant id;
    qint64 billId = 0;
    QVariant stamp;
    QString bill, service;
    QString employee[3], position[3];
    bool requested[3] = {false, false, false};
    QVariant amount[3];
    SaleCommission::LineFigures figures;
    bool member = false;
    QString cardType;
};

std::vector<Line> ReadLines(const QSqlDatabase &db, const char *where, const QVariantList &values)
{
    std::vector<Line> lines;
    Db::KeptRows(db, QString::fromUtf8(LinesSelect) + QString::fromUtf8(where), values,
                 [&lines](const Db::RowValues &q) {
                     Line l;
                     l.id = q.value(0);
                     l.bill = q.value(1).toString();
                     l.service = q.value(2).toString();
                     for (int n = 0; n < 3; ++n) {
                         l.employee[n] = q.value(3 + n).toString();
                         l.requested[n] = q.value(6 + n).toString() == QLatin1String("1");
                         l.position[n] = q.value(9 + n).toString();
                         l.amount[n] = q.value(12 + n);
                     }
                     l.figures = {q.value(15).toLongLong(), q.value(16).toDouble(), q.value(17).toDouble(),
                                  q.value(18).toDouble()};
                     l.member = q.value(19).toString() == Member;
                     l.cardType = q.value(20).toString();
                     l.billId = q.value(21).toLongLong();
                     l.stamp = q.value(22);
                     lines.push_back(std::move(l));
                 });
    return lines;
}

// Whether a slot's new amount may differ from the stored one. A stored
// number equal to the new amount does not; anything else (a null, a text)
// is left to the write's own comparison.
bool MayDiffer(const QVariant &stored, const QVariant &now)
{
    if (stored.isNull()) return true;
    const int type = stored.typeId();
    if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int) return true;
    bool ok = false;
    const double value = now.toString().toDouble(&ok);
    return !ok || value != stored.toDouble();
}

// The rules and settings of the run, read once; each (service, position,
// card) rule is looked up once, as the rules do not change during the run.
class Recompute
{
public:
    explicit Recompute(const QSqlDatabase &db)
        : m_db(db), m_settings(SaleCommission::Settings::Load()), m_rules(db)
    {
    }

    // The line's new amounts; true when one may differ from the stored one.
    bool operator()(Line &l)
    {
        bool differs = false;
        for (int n = 0; n < 3; ++n) {
            QVariant now = l.amount[n];
            if (l.employee[n].isEmpty()) {
                now = QStringLiteral("0");
            } else if (!l.position[n].isEmpty()) {
                const std::optional<SaleCommission::Rule> &rule = find(l, n);
                if (rule) {
                    double m = 0;
                    if (m_settings.consumables)
                        m = LinePricing::FirstRow(m_db, ConsumablesSql, {l.bill, l.service, l.employee[n]})
                                .value(0)
                                .toDouble();
                    now = Rounding::Text2(SaleCommission::Amount(*rule, l.requested[n], l.figures, m, m_settings));
                }
            }
            differs = differs || MayDiffer(l.amount[n], now);
            l.amount[n] = now;
        }
        return differs;
    }

private:
    const std::optional<SaleCommission::Rule> &find(const Line &l, int n)
    {
        const QString key = l.service + QChar(0x1f) + l.position[n] + QChar(0x1f) +
                            (l.member ? QStringLiteral("1") + l.cardType : QStringLiteral("0"));
        auto it = m_found.constFind(key);
        if (it == m_found.constEnd()) {
            const std::optional<QString> cardType = l.member ? std::optional<QString>(l.cardType) : std::nullopt;
            it = m_found.insert(key, m_rules.FindRule(l.service, l.position[n], cardType, true));
        }
        return *it;
    }

    QSqlDatabase m_db;
    SaleCommission::Settings m_settings;
    SaleCommission m_rules;
    QHash<QString, std::optional<SaleCommission::Rule>> m_found;
};

// One bill of a write: its ID and its lines as read, [first, end); no
// lines when the bill is to be read inside the write.
struct BillLines
{
    qint64 id = 0;
    Line *first = nullptr, *end = nullptr;
};

// A bill a write left alone as no longer settled in the period: its ID, and
// its number when it is still a bill of the period that is not settled (a
// bill cancelled at a counter and not settled again), else "" (deleted, or
// settled outside the period).
struct LeftAlone
{
    qint64 id = 0;
    QString openNo;
};

// Writes whole bills in one short transaction: each bill's lines and, when
// one of them changed, its raised stamp. A bill changed since its lines were
// read (its stamp moved), or given without lines, is read and computed again
// inside the write; one no longer settled in the period is left alone and
// returned.
std::vector<LeftAlone> WriteBills(const QSqlDatabase &db, const std::vector<BillLines> &bills,
                                  const QVariantList &period, Recompute &recompute, CommissionRecalc::Stats *stats)
{
    const QString write = QString::fromUtf8(WriteSql);
    std::vector<LeftAlone> leftAlone;
    QElapsedTimer held;
    held.start();
    {
        Transaction transaction(db);
        for (BillLines bill : bills) {
            const qint64 id = bill.id;
            std::vector<Line> again;
            const QVariantList stamp =
                bill.first == bill.end ? QVariantList() : LinePricing::FirstRow(db, StampSql, {id});
            if (stamp.isEmpty() || stamp[0] != bill.first->stamp) {
                again = ReadLines(db, BillWhere, QVariantList{id} + period);
                if (again.empty()) {
                    leftAlone.push_back({id, LinePricing::FirstRow(db, OpenBillSql, QVariantList{id} + period)
                                                 .value(0)
                                                 .toString()});
                    continue;
                }
                for (Line &l : again) recompute(l);
                bill = {id, again.data(), again.data() + again.size()};
            }
            int changed = 0;
            for (Line *l = bill.first; l != bill.end; ++l)
                changed += Db::KeptChange(db, write, {l->amount[0], l->amount[1], l->amount[2], l->id, l->amount[0],
                                                     l->amount[1], l->amount[2]});
            if (changed > 0) BillStamp::RaiseById(db, id);
        }
        transaction.commit();
    }
    const qint64 heldNs = held.nsecsElapsed();
    if (stats) {
        ++stats->writes;
        stats->longestWriteNs = std::max(stats->longestWriteNs, heldNs);
        stats->writeNs += heldNs;
    }
    // The lock left free for a while before the next write: a counter
    // waiting for it (SQLite looks again after a few milliseconds) gets in
    // instead of finding the run's next write each time.
    QThread::usleep(static_cast<unsigned long>(heldNs / 2000));
    return leftAlone;
}
} // namespace

int CommissionRecalc::Run(const QSqlDatabase &db, const QDate &from, const QDate &to, const Progress &progress,
                          Stats *stats, QStringList *open)
{
    if (open) open->clear();
    const QVariantList period = {DateUtil::DayRange(from).first, DateUtil::DayRange(to).second};
    // Read whole before anything is written, and outside every write: the
    // counters keep writing while the lines are read and computed.
    std::vector<Line> lines = ReadLines(db, PeriodWhere, period);
    const int total = int(lines.size());
    if (total == 0) return 0;

    Recompute recompute(db);
    std::vector<BillLines> changed;
    // Bills cancelled at a counter after they were read, skipped by their
    // write: looked at again once the period is through.
    std::vector<BillLines> skipped;
    size_t taken = 0; // lines computed since the last write
    for (size_t i = 0; i < lines.size();) {
        // One bill, computed outside the write.
        size_t end = i;
        bool differs = false;
        for (; end < lines.size() && lines[end].billId == lines[i].billId; ++end)
            differs = recompute(lines[end]) || differs;
        if (differs) changed.push_back({lines[i].billId, &lines[i], lines.data() + end});
        taken += end - i;
        i = end;
        if (int(taken) < ChunkLines && i < lines.size()) continue;
        if (!changed.empty())
            for (const LeftAlone &bill : WriteBills(db, changed, period, recompute, stats))
                skipped.push_back({bill.id});
        changed.clear();
        taken = 0;
        if (progress) progress(int(i), total);
    }
    // A skipped bill settled again since is done now, read inside the write
    // like a changed one; one still open keeps the amounts of the lines it
    // was cancelled with, and is named.
    if (!skipped.empty())
        for (const LeftAlone &bill : WriteBills(db, skipped, period, recompute, stats))
            if (!bill.openNo.isEmpty() && open) open->append(bill.openNo);
    return total;
}

QString CommissionRecalc::StillOpenText(const QStringList &bills)
{
    QString named = bills.mid(0, NamedAtMost).join(QStringLiteral("、"));
    if (bills.size() > NamedAtMost) named += QStringLiteral(" 等 %1 张").arg(bills.size());
    return StillOpen.arg(named);
}

bool CommissionRecalc::Generate(const QSqlDatabase &db, const QDate &from, const QDate &to, const Progress &progress)
{
    if (!AskYes(FirstQuestion) || !AskYes(SecondQuestion)) return false;
    int count = 0;
    QStringList open;
    try {
        count = Run(db, from, to, progress, nullptr, &open);
    } catch (const DbError &e) {
        ErrorLog::write(e.message() + QStringLiteral(" [") + e.statement() + QLatin1Char(']'));
        ShowWarning(DbError::FailureText(e, QStringLiteral("操作未完成：") + e.message()));
        return false;
    }
    if (count == 0) {
        ShowInfo(NoLines);
        return false;
    }
    if (!open.isEmpty()) {
        ShowWarning(StillOpenText(open));
        return false;
    }
    ShowInfo(Done);
    return true;
}
