#pragma once
#include "core/GridData.h"
#include "core/ListModel.h"
#include "core/TicketPrint.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

// Members' debts and their repayment. A debt has no table of its own: it is
// the unpaid part of a settled sales bill (XS_DAN.M_KQ) or of a card
// operation (KHCARD_LOG.KQKM). A repayment lowers that amount and is
// journalled in KHHK_LOG; cancelling it puts the amount back.
namespace Debts {
inline const QString BillDebt = QStringLiteral("1001");    // "会员消费"
inline const QString CardDebt = QStringLiteral("1002");    // "会员存款"
inline const QString BillDebtName = QStringLiteral("会员消费");
inline const QString CardDebtName = QStringLiteral("会员存款");

std::shared_ptr<PickList> KindList(); // 1001 会员消费, 1002 会员存款
// The code of a kind's name as the debt list carries it; empty when unknown.
QString KindCode(const QString &name);

// "￥#,##0.00".
QString YuanText(double amount);

// ---- the debt list ---------------------------------------------------------------------

// Columns: 会员编码, 客户名称, 会员卡号, 流水单号码, 下单时间 (date), 应收, 欠款,
// 操作员, 欠款类型 (the kind's name).
void SetupDebtList(ListModel &model);
// Every open debt: settled bills with M_KQ > 0, then card-journal rows with
// KQKM > 0. With a card number, only that card's debts. Raises DbError.
void LoadDebts(ListModel &model, const QString &cardNo = QString());

// One listed debt.
struct Debt
{
    QString kind;       // BillDebt or CardDebt
    QString dno;        // bill number, or the card-journal ID as text
    QString memberCode; // KH_ID
    QString name;
    QString cardNo;
    double amount = 0;  // the debt as listed
};
Debt DebtOfRow(const ListModel &model, int row);

// ---- a repayment -----------------------------------------------------------------------

struct Repayment
{
    double cash = 0;
    double bank = 0;
    std::array<QString, 4> staff; // BASE_YG codes, empty when not given
    std::array<double, 4> rates{}; // percent
};

// The refusal of the repayment dialog's amounts, in the order they are
// checked; empty when the amounts are acceptable.
QString CheckAmounts(double cash, double bank, double debt);
// An amount box's text as a number: empty is 0; false when it is no number.
bool ReadAmount(const QString &text, double *value);

// The employees and rates a card-operation debt starts with: the card-journal
// row's SALE_MAN..SALE_MAN4 and TC1..TC4. Raises DbError.
Repayment CardLogStaff(const QSqlDatabase &db, const QString &logId);

enum class RepayResult { Done, NoLongerOpen };
// Lowers the debt at its source by cash + bank card and appends the journal
// row (KQM the listed debt), in one transaction; a bill's change stamp is
// raised with its debt. A bill debt keeps no employees. When the source no
// longer holds the listed amount (repaid or changed meanwhile, or gone)
// nothing is written. The new amount is written to the cent, so a debt
// repaid in full reads 0 and leaves the list. Raises DbError (nothing
// written).
RepayResult Repay(const QSqlDatabase &db, const Debt &debt, const Repayment &repayment, const QString &operatorName);

// The repayment ticket "hk.fr3": total as the shortest decimal, cash and bank
// as the texts of their boxes, each after "￥".
TicketJob Ticket(const Debt &debt, const Repayment &repayment, const QString &cashText, const QString &bankText);

// ---- the repayment journal ---------------------------------------------------------------

// Columns: 序号, 客户姓名, 客户编码, 会员卡号, 消费/存款单号, 操作员, 欠款金额,
// 现金还款金额, 银行卡还款金额 ("￥#,##0.00"), 还款日期, 欠款类型 (name).
void SetupJournal(ListModel &model);
struct JournalFilter
{
    QString cardNo;      // equal, when not empty
    bool byDate = false; // MDATE within from..to, both days included
    QDate from;
    QDate to;
};
// The valid repayments (STATUS 0) of the filter. Raises DbError.
void LoadJournal(ListModel &model, const JournalFilter &filter);

// Cancels a valid repayment: its amount (HKM + XYHKM) goes back to the
// source of its kind (none for another code; a bill's change stamp raised)
// and STATUS becomes -1, in one transaction. False when the row is not a
// valid repayment (already cancelled or gone). Raises DbError (nothing
// written).
bool CancelRepayment(const QSqlDatabase &db, qint64 id);
// Deletes a repayment row; the debt is not restored. Raises DbError.
void DeleteRepayment(const QSqlDatabase &db, qint64 id);
} // namespace Debts
