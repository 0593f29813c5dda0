/*
 * Takes back what settling a bill did: the member's amounts, the counted services, the stock and
 * the state of bills merged into it. Most functions undo one part and leave the choice and order
 * of the parts to the caller, while ReopenMergedBill strings several together for one merged bill.
 * None opens a transaction, so holding the steps together is up to the caller.
 */
#include "cashier/Cancellation.h"

#include "cashier/BedBoard.h"
#include "cashier/HeldBills.h"
#include "cashier/SalesBill.h"
#include "cashier/Settlement.h"
#include "catalogue/StockDocuments.h"
#include "core/BillStamp.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Rounding.h"

namespace Cancellation {

bool SettledAsMember(const SalesBill &bill)
{
    static const QStringList kinds = {"1001", "1002", "1003", "1004", "1005"};
    return bill.head().text("KH_TYPE") == SalesBill::CustomerMember && kinds.contains(bill.head().text("JS_TYPE"));
}

// Changes only the row in memory; writing it is left to the caller. With M_HY 30, M_YS 50, M_JF 10
// and X_JF 4, the balance rises by 30, the spent total falls by 50 and the points rise by 6, all
// held in cents.
void ReverseMemberSale(const SalesBill &bill, Settlement::MemberRow &m)
{
    const BillRow &head = bill.head();
    m.balanceCents += Rounding::ToCents(head.number("M_HY"));
    m.spentCents -= Rounding::ToCents(head.number("M_YS"));
    m.pointsCents += Rounding::ToCents(head.number("M_JF")) - Rounding::ToCents(head.number("X_JF"));
}

void ReturnCountItems(const QSqlDatabase &db, const SalesBill &bill, const QString &memberCode)
{
    for (const BillRow &line : bill.lines(SalesBill::Service)) {
        // Only lines marked JCXF = 1 give their count back to the member.
        if (line.whole("JCXF") != 1) continue;
        Db::Exec(db, QStringLiteral("UPDATE BASE_KH_JC SET YC = YC + ? WHERE BM = ? AND JCXM = ?"),
                 {line.whole("CP_COU"), memberCode, line.text("BM")});
    }
}

void ReturnStockOut(const QSqlDatabase &db, const QString &billNo)
{
    SqlQuery heads(db, QStringLiteral("SELECT RU_DNO, DSTATUS FROM JXC_DAN WHERE DY_DNO = ? AND DLB = ? ORDER BY ID"));
    heads.add(billNo).add(int(StockDocuments::StockOut)).exec();
    // The heads are read to the end first, so no query on JXC_DAN is still being stepped through
    // when the rows change.
    QList<std::pair<QString, bool>> documents;
    while (heads.next()) documents.append({heads.value(0).toString(), heads.value(1).toString() == StockDocuments::Audited});
    for (const auto &[number, audited] : documents) {
        // Only an audited document has its counts added back; the lines of any other are just
        // deleted.
        if (audited) {
            // The settlement lowered the sale goods (BXH 0) of these codes.
            SqlQuery lines(db, QStringLiteral("SELECT BM, CP_COU FROM JXC_CPS WHERE CP_DNO = ? ORDER BY ID"));
            lines.add(number).exec();
            while (lines.next()) {
                const qint64 count = lines.value(1).toLongLong();
                if (count == 0) continue;
                Db::Exec(db, QStringLiteral("UPDATE BASE_CP SET FKC = COALESCE(FKC, 0) + ? WHERE BM = ? AND BXH = 0"),
                         {count, lines.value(0).toString()});
            }
        }
        Db::Exec(db, QStringLiteral("DELETE FROM JXC_CPS WHERE CP_DNO = ?"), {number});
    }
    // With the heads gone, a second call finds no document and adds no stock twice.
    Db::Exec(db, QStringLiteral("DELETE FROM JXC_DAN WHERE DY_DNO = ? AND DLB = ?"),
             {billNo, int(StockDocuments::StockOut)});
}

void ReturnConsumables(const QSqlDatabase &db, const SalesBill &bill)
{
    Settlement::MoveConsumableStock(db, bill, 1);
}

QString MergedNumbersText(const QStringList &numbersInCollectedOrder)
{
    QString list;
    // Each number goes in front, so A then B gives 'B','A', with a trailing comma that the chop
    // removes. An empty list stays empty, as chopping an empty text does nothing.
    for (const QString &number : numbersInCollectedOrder) list = QLatin1Char('\'') + number + QStringLiteral("',") + list;
    list.chop(1);
    return list;
}

QStringList MergedBills(const QSqlDatabase &db, const SalesBill &mainBill)
{
    const QString mainManualNo = mainBill.head().text("M_SDNO");
    QStringList bills;
    // Merged bills point to the main bill through its manual number in HSDNO, so without one none
    // can be found.
    if (mainManualNo.isEmpty()) return bills;
    for (const QString &number : BillMerge::SplitNumbers(mainBill.head().text("SDNOS"))) {
        // A manual number alone may fit several bills; the other conditions keep those settled as
        // walk-ins under this main bill, and never the main bill itself.
        SqlQuery q(db, QStringLiteral("SELECT DNO FROM XS_DAN WHERE M_SDNO = ? AND HSDNO = ? AND DSTATUS = ? "
                                      "AND KH_TYPE = ? AND DNO <> ? ORDER BY ID"));
        q.add(number).add(mainManualNo).add(SalesBill::StateSettled).add(SalesBill::CustomerWalkIn).add(mainBill.billNo());
        q.exec();
        while (q.next())
            if (!bills.contains(q.value(0).toString())) bills << q.value(0).toString();
    }
    return bills;
}

void ReopenMergedBill(const QSqlDatabase &db, const QString &billNo)
{
    const std::optional<SalesBill> bill = SalesBill::Load(db, billNo);
    if (!bill) throw AppError(QStringLiteral("单据 %1 不存在。").arg(billNo));
    ReturnStockOut(db, billNo);
    ReturnConsumables(db, *bill);
    // Clearing HSDNO and the settled state hides the bill from MergedBills, so the caller must
    // collect that list before reopening the first one.
    Db::Exec(db,
             QStringLiteral("UPDATE XS_DAN SET DSTATUS = ?, HSDNO = NULL, ") + BillStamp::Raise +
                 QStringLiteral(" WHERE DNO = ?"),
             {SalesBill::StateOpen, billNo});
    // Open again, it holds its bed and tag again, unless another bill took
    // them since the merge freed them: then it no longer names them.
    for (const auto &[id, name] : {std::pair{"CWID", "FJCW"}, std::pair{"SPID", "SP"}}) {
        // Read from the bill as loaded before the update. An ID that is NULL means there is
        // nothing to take again.
        const QVariant spot = bill->head().value(QLatin1String(id));
        if (spot.isNull() || BedBoard::Occupy(db, spot.toLongLong(), billNo)) continue;
        // Column names cannot be bound, so they are filled in from the fixed pairs above.
        Db::Exec(db, QStringLiteral("UPDATE XS_DAN SET %1 = NULL, %2 = '' WHERE DNO = ?").arg(QLatin1String(id), QLatin1String(name)),
                 {billNo});
    }
}

} // namespace Cancellation
