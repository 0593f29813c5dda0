#pragma once
#include "cashier/Settlement.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class SalesBill;

// The writing steps of "撤单" (a settled bill taken back to open) and the
// bookkeeping of "合单" (held walk-in bills settled under a main bill). Each
// runs inside the caller's transaction and raises DbError on any failure.
namespace Cancellation {
inline const QString NotSettledText = QStringLiteral("单据未结算");
inline const QString FailedText = QStringLiteral("撤单错误，请确认单据。");
inline const QString ManualNoEmptyText = QStringLiteral("手工单号为空");
inline const QString MemberMergeText = QStringLiteral("会员不能合单。");

// A member's bill settled through the member or count-card settlement (the
// bill's JS_TYPE is a card kind): the member row gets back what
// UpdateMemberAfterSale took from it: balance + M_HY, total spend − M_YS,
// points + M_JF − X_JF. Dates, card type, the referrer's reward and an
// upgrade stay.
bool SettledAsMember(const SalesBill &bill);
void ReverseMemberSale(const SalesBill &bill, Settlement::MemberRow &member);
// The counts DeductCountItems took for the count-paid lines (JCXF 1) go back
// to the member's count rows of their items.
void ReturnCountItems(const QSqlDatabase &db, const SalesBill &bill, const QString &memberCode);
// The bill's stock-out documents (kind 2, source document the bill) are
// deleted with their lines; one still audited gives its quantities back to
// the products first (one whose audit was cancelled gave them back then).
void ReturnStockOut(const QSqlDatabase &db, const QString &billNo);
// The consumables DeductConsumables took go back to stock.
void ReturnConsumables(const QSqlDatabase &db, const SalesBill &bill);

// SDNOS, the merged manual numbers of a main bill: the last collected first,
// each quoted, separated by commas ('B','A').
QString MergedNumbersText(const QStringList &numbersInCollectedOrder);
// The bills merged into a main bill: settled walk-in bills whose HSDNO is
// the main bill's manual number and whose own manual number is listed in its
// SDNOS; never the main bill itself. Their numbers, in the order of SDNOS.
QStringList MergedBills(const QSqlDatabase &db, const SalesBill &mainBill);
// A merged bill reopened with its main bill: its stock-out and consumables
// returned, open again and no longer marked merged, holding its bed and tag
// again where they are free (it drops those another bill took since).
void ReopenMergedBill(const QSqlDatabase &db, const QString &billNo);
} // namespace Cancellation
