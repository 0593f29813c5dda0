#pragma once
#include "cashier/BillQuery.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class ListModel;

// The held-bill list of "提单[挂单]": open bills of a period, all of them or
// those an employee served on.
namespace HeldBills {
inline const QString NoStaffText = QStringLiteral("请选择员工。");

// Open bills (DSTATUS "1001") saved on the days `from` to `to` (both
// included), ordered by bill number; with an employee code, only bills with
// a line whose TC_MAN1..TC_MAN4 is that employee. An empty code lists all.
BillQuery::Statement ListStatement(const QDate &from, const QDate &to, const QString &staffCode);
// Columns: 流水单号码 (footer 合计), 手工单号 (footer: the count), 状态, 会员卡号,
// 姓名, 类型, 合计 (footer: the sum as "￥#,##0.00"), 下单时间; open rows red.
void SetupList(ListModel &model);
// Runs the statement into the list and sets the sum footer. Raises DbError.
void Load(ListModel &model, const BillQuery::Statement &statement);
} // namespace HeldBills

// What "合并收银单" collects: open walk-in bills named by their manual
// numbers, to be settled with the current (main) bill. The cashier's merge
// frees each row's bed and tag and settles each row's bill by its number.
class BillMerge
{
public:
    static inline const QString MainNumberText = QStringLiteral("主单不必录入。");
    static inline const QString NoSuchBillText = QStringLiteral("此单并不存在。");
    static inline const QString SettledText = QStringLiteral("此单已经结算不能合并。");
    static inline const QString MemberText = QStringLiteral("会员不能合单。");
    static inline const QString RepeatedText = QStringLiteral("此单已经加入。");

    struct Row
    {
        QString manualNo; // as typed (or as listed in the main bill's SDNOS)
        double amount = 0; // the bill's M_YS; 0 when not a number
        QString billNo;   // DNO
        QVariant bedId;   // CWID, null when none
        QVariant tagId;   // SPID, null when none
    };

    // The main bill's amount due (M_YS) and manual number (M_SDNO).
    BillMerge(double mainAmount, const QString &mainManualNo);

    // The bills already named in the main bill's SDNOS ('A','B',...): each
    // open walk-in bill among them is listed as if typed; others are left
    // out. Raises DbError.
    void LoadMerged(const QSqlDatabase &db, const QString &mergedManualNos);
    // "加入": the typed number (spaces and single quotes dropped). Returns the
    // message that refuses it, empty when added or when nothing was typed.
    // The checks, in order: a text containing the main bill's manual number
    // (letter case ignored), a number already listed, no such bill, a settled
    // bill, a member's bill. When several bills carry the number, the newest
    // one is meant. Raises DbError.
    QString Add(const QSqlDatabase &db, const QString &typed);
    // "删除": removes a row (out of range: nothing).
    void Remove(int index);

    const QList<Row> &rows() const { return m_rows; }
    // MergeNumbers: the rows' manual numbers in list order.
    QStringList MergeNumbers() const;
    // "消费总额：": the rows' amounts plus the main bill's amount.
    double Total() const;

    // The numbers of a SDNOS text: "'A','B'" gives A and B.
    static QStringList SplitNumbers(const QString &mergedManualNos);

private:
    QString check(const QSqlDatabase &db, const QString &number, Row *row) const;

    double m_mainAmount;
    QString m_mainManualNo;
    QList<Row> m_rows;
};

// "修改收银单日期": bills found by manual number or by day, whose save time
// RU_DATE and manual number M_SDNO an authorised user corrects. The list
// keeps the changes until saved; the window asks for the administrator's
// password first.
namespace BillCorrection {
// The bills with that manual number (spaces and single quotes dropped; an
// empty one refused with "查询条件为空", as it would list every bill without a
// manual number), or those saved on the day, ordered by bill number.
inline const QString EmptyNumberText = QStringLiteral("查询条件为空");
BillQuery::Statement ByManualNo(const QString &typed);
BillQuery::Statement ByDay(const QDate &day);
// Columns of the grid (all read-only: the editors under it change the
// current row). With SGDNO "1" a changed manual number that another bill or
// a card operation carries, or that another row of the list now carries, is
// refused at "保存".
void SetupList(ListModel &model);
void Load(ListModel &model, const BillQuery::Statement &statement);

// The editors' values of a row, and their changes: the new day keeps the
// bill's time of day; the manual number is taken without spaces and single
// quotes.
QDate DayOf(const ListModel &model, int row);
void SetDay(ListModel &model, int row, const QDate &day);
void SetManualNo(ListModel &model, int row, const QString &typed);

// Writes every changed row in one transaction, each bill's change stamp
// raised with it, and reads the list again. False with the message shown
// when refused or when the write failed: the changes stay pending and
// *showRow is the refused row. A bill changed (its stamp moved) or removed
// elsewhere since the list was read refuses the whole save, naming the bill
// (ChangedText, GoneText); the list is then read again, the changes dropped,
// and *showRow is that bill's row (-1 when it is gone).
bool Save(ListModel &model, int *showRow = nullptr);
QString UsedNumberText(const QString &manualNo);
QString ChangedText(const QString &billNo);
QString GoneText(const QString &billNo);
} // namespace BillCorrection
