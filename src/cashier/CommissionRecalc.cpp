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

#include <QHash>
#include <QSet>
#include <QVariant>
#include <optional>
#include <vector>

namespace {
const QString Member = QStringLiteral("1001");

// The service lines of the settled bills of a half-open RU_DATE range, with
// the bill's customer kind and the current type of the bill's card ("" when
// the bill has no card number or the card is gone).
const char *const LinesSql =
    "SELECT C.ID, C.DNO, C.BM, C.TC_MAN1, C.TC_MAN2, C.TC_MAN3, C.TC_KD1, C.TC_KD2, C.TC_KD3, "
    "C.ZW1, C.ZW2, C.ZW3, C.TC1, C.TC2, C.TC3, C.CP_COU, C.CP_JG, C.CP_YH, C.CP_HJ, D.KH_TYPE, "
    "COALESCE((SELECT K.HYCARD FROM BASE_KH K WHERE D.CARDNO <> '' AND K.CARDNO = D.CARDNO "
    "ORDER BY K.ID LIMIT 1), ''), D.ID "
    "FROM XS_DAN D JOIN XS_CPS C ON C.DNO = D.DNO "
    "WHERE D.DSTATUS = '1002' AND D.RU_DATE >= ? AND D.RU_DATE < ? AND C.CP_LB = '1001' "
    "ORDER BY D.RU_DATE, C.ID";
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
    QString bill, service;
    QString employee[3], position[3];
    bool requested[3] = {false, false, false};
    QVariant amount[3];
    SaleCommission::LineFigures figures;
    bool member = false;
    QString cardType;
};

std::vector<Line> ReadLines(const QSqlDatabase &db, const QDate &from, const QDate &to)
{
    std::vector<Line> lines;
    Db::KeptRows(db, QString::fromUtf8(LinesSql), {DateUtil::DayRange(from).first, DateUtil::DayRange(to).second},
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
                     lines.push_back(std::move(l));
                 });
    return lines;
}
} // namespace

int CommissionRecalc::Run(const QSqlDatabase &db, const QDate &from, const QDate &to, const Progress &progress)
{
    Transaction transaction(db);
    // Lines are read before anything is written, so the writes never run
    // under an open read of the same table.
    std::vector<Line> lines = ReadLines(db, from, to);
    const int total = int(lines.size());
    if (total == 0) return 0;

    const SaleCommission::Settings settings = SaleCommission::Settings::Load();
    SaleCommission rules(db);
    // The rules do not change during the run: each (service, position, card)
    // is looked up once.
    QHash<QString, std::optional<SaleCommission::Rule>> found;
    const QString write = QString::fromUtf8(WriteSql);
    // The bills whose commissions changed: their change stamps go up once.
    QSet<qint64> changedBills;
    for (int i = 0; i < total; ++i) {
        Line &l = lines[size_t(i)];
        for (int n = 0; n < 3; ++n) {
            if (l.employee[n].isEmpty()) {
                l.amount[n] = QStringLiteral("0");
                continue;
            }
            const QString &position = l.position[n];
            if (position.isEmpty()) continue;
            const std::optional<QString> cardType = l.member ? std::optional<QString>(l.cardType) : std::nullopt;
            const QString key = l.service + QChar(0x1f) + position + QChar(0x1f) +
                                (l.member ? QStringLiteral("1") + l.cardType : QStringLiteral("0"));
            auto it = found.constFind(key);
            if (it == found.constEnd()) it = found.insert(key, rules.FindRule(l.service, position, cardType, true));
            if (!*it) continue;
            double m = 0;
            if (settings.consumables)
                m = LinePricing::FirstRow(db, ConsumablesSql, {l.bill, l.service, l.employee[n]})
                        .value(0)
                        .toDouble();
            l.amount[n] = Rounding::Text2(SaleCommission::Amount(**it, l.requested[n], l.figures, m, settings));
        }
        if (Db::KeptChange(db, write, {l.amount[0], l.amount[1], l.amount[2], l.id, l.amount[0], l.amount[1], l.amount[2]}) == 1)
            changedBills.insert(l.billId);
        if (progress && ((i + 1) % ProgressStep == 0 || i + 1 == total)) progress(i + 1, total);
    }
    for (const qint64 bill : std::as_const(changedBills)) BillStamp::RaiseById(db, bill);
    transaction.commit();
    return total;
}

bool CommissionRecalc::Generate(const QSqlDatabase &db, const QDate &from, const QDate &to, const Progress &progress)
{
    if (!AskYes(FirstQuestion) || !AskYes(SecondQuestion)) return false;
    int count = 0;
    try {
        count = Run(db, from, to, progress);
    } catch (const DbError &e) {
        ErrorLog::write(e.message() + QStringLiteral(" [") + e.statement() + QLatin1Char(']'));
        ShowWarning(e.notDoneText());
        return false;
    }
    if (count == 0) {
        ShowInfo(NoLines);
        return false;
    }
    ShowInfo(Done);
    return true;
}
