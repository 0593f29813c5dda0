#pragma once
#include "core/GridData.h"
#include "core/ListModel.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <memory>

// Follow-up visits: the rules of HF_SET, the list of settled purchases whose
// follow-up is due (or done), and the visit records of HF_LOG that mark a
// purchase as followed up.
namespace FollowUps {
// HF_SET.TXTYPE, and the kind of a purchase of the due list.
enum Kind { ServiceKind = 1, ProductKind = 2, BillKind = 3 };
inline const QString BillTotalName = QStringLiteral("消费合计");

// ---- rules --------------------------------------------------------------------------------
// The service items (kind 1) or products (kind 2) a rule may name, by name.
// Raises DbError.
QList<PickList::Item> RuleItems(const QSqlDatabase &db, int kind);
// The batch list of one kind's rules: "项目名称" (not for kind 3),
// "最低消费金额" as "￥#,##0.00", "消费后回访天数"; a new row takes the kind.
void SetupRules(ListModel &model, int kind, std::shared_ptr<PickList> items);
void LoadRules(ListModel &model, int kind); // raises DbError

// ---- due list ---------------------------------------------------------------------------
struct Filter
{
    QDate day;
    int limit = 10; // rows per kind
    bool services = true, products = true, bills = true;
    bool followedUp = false; // "已经回访" instead of "未回访"
};
constexpr int MaxLimit = 999999;
// "显示数量：" as typed: empty (or not a number) is 10, at most 999999.
int LimitOf(const QString &text);

// The read-only due list: "消费单号", "项目", "单价", "数量", "合计", "客户姓名",
// "联系电话", "服务员工1".."服务员工3" (codes shown by name), "消费日期".
// Each row also carries KIND (1, 2 or 3) and the purchase's ID.
void SetupDueList(ListModel &model, std::shared_ptr<PickList> staff);
// Services, then products, then bill totals, each kind ticked giving its
// first `limit` purchases, newest first. No kind ticked: an empty list.
// Raises DbError.
void LoadDue(ListModel &model, const Filter &filter);
// Empties the list (a failed query leaves it so).
void ClearDue(ListModel &model);

// ---- visit records -------------------------------------------------------------------------
// A purchase of the due list.
struct Purchase
{
    int kind = 0; // 0: none
    QVariant id;
    bool valid() const { return kind != 0 && !id.isNull(); }
};
Purchase PurchaseOf(const ListModel &due, int row);

// Marks the purchase followed up: its line (kinds 1 and 2) or its bill
// (kind 3), and raises that bill's change stamp in the same transaction
// (not when the purchase was marked already). Raises DbError.
void MarkFollowedUp(const QSqlDatabase &db, const Purchase &purchase);

// The row-by-row list of one purchase's visits: "回访日期", "回访人员" (code
// shown by name, read-only: the staff picker fills it), "回访说明". A row is
// written when posted; just before, it is tied to the purchase that
// `current` gives (HF_ID its ID, HF_TYPE its kind) and that purchase is
// marked followed up. A new row dates
// from `today()`. Deletion asks "您是否准备删除此记录。" and leaves the mark.
void SetupVisits(ListModel &model, std::shared_ptr<PickList> staff, std::function<Purchase()> current,
                 std::function<QDate()> today);
// The visits of the purchase: its ID and kind, and rows kept without a kind.
void LoadVisits(ListModel &model, const Purchase &purchase); // raises DbError

} // namespace FollowUps
