#pragma once
#include "core/TicketPrint.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

class SalesBill;

// The cashier's receipt: what the bill hands to the ticket-print sequence
// (template, variables, the line data sets, the pages), the questions around
// it and the sentences of the spoken announcement.
//
// The receipt shows the bill as the cashier has it (the desk's draft): a
// settled or held bill as stored, an open one with what was typed since.
namespace Receipts {

// "打印" and "预览" print the pages the settings ask for (page 1 the
// customer's with PT_SY "1", page 2 the staff copy with PT_YG "1");
// "打印留底" prints the staff copy alone.
enum class Pages { BySettings, StaffCopy };

inline const QString HeldBillQuestion = QStringLiteral("是否要打印收银挂单小票");
inline const QString AfterSettlementQuestion = QStringLiteral("是否打印收银小票？");

// The lines of frxDB_FWCPS (staffCopy false: FW, CP_COU, CP_YH, CP_HJ, TC1,
// CP_JG) or frxDB_FWCPS1 (staffCopy true: FW, CP_COU, CP_YH, CP_HJ, TM, TC1):
// the service lines, then the product lines, in the bill's order. FW is the
// item's name (empty without an item), TM the line's first employee code
// TC_MAN1. Raises DbError.
Ticket::DataSet Lines(const QSqlDatabase &db, const SalesBill &bill, bool staffCopy);

// The receipt of the bill. `member` is the bill's member row of KKH_V
// (empty for a walk-in): its balance, points and remaining counts as
// stored. The template by the kept settings ReceiptPaper, ReceiptLayout and
// the bill's customer kind; the count items of the member when
// PrintCountItems is "1". Raises DbError.
TicketJob Job(const QSqlDatabase &db, const SalesBill &bill, const QVariantMap &member, Pages pages,
              TicketJob::Output output);

// The sentences of the spoken announcement after a settlement: the amount
// due as the bill's text (Rounding::PlainText), or the counts used.
QString AmountSentence(const QString &amount);
QString CountSentence(qint64 counts);

} // namespace Receipts
