#pragma once
#include "core/GridData.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <utility>

class ListModel;
class ListRow;

// Finding members: the shared search dialog "查找会员信息" and the member list
// "会员信息管理". Both read BASE_KH with the card type's name beside it.
namespace MemberSearch {

// Card states of BASE_KH.KST and the birthday calendars, by caption.
std::shared_ptr<PickList> StatePick();
std::shared_ptr<PickList> SexPick();
std::shared_ptr<PickList> CalendarPick();

// ---- the search dialog -------------------------------------------------------------

// FindMode of the dialog.
enum Mode { AllMainCards = 0, NotOpened = 1, CallerQuery = 2 };
// The search items of the dialog, in the order of its list.
enum FindItem { FindTel = 0, FindShortCode = 1, FindName = 2, FindCardNo = 3 };
QStringList FindItemCaptions();

// Main cards (KZ 0), in mode NotOpened only those not yet opened (KST 0),
// with the item's condition (none for an empty value), ordered by card
// number. The short code matches from its start, the others anywhere.
std::pair<QString, QVariantList> FindStatement(int mode, int item, const QString &value);
// The dialog's list of exactly the member rows with these IDs (BASE_KH.ID,
// bound), for FindMode CallerQuery; ordered by card number.
std::pair<QString, QVariantList> RowsStatement(const QVariantList &ids);

// Columns: card number ("合计"), member code (row count), name, card type,
// sex, state, balance, opening date, phone, identity card, address,
// registration date, QQ, points.
void SetupFindList(ListModel &model);

// What the dialog hands back for a chosen row.
struct Found
{
    QVariant id;
    QString cardNo, code, name, tel, sex;
};
Found FoundOf(const ListRow &row);

// ---- the member list -----------------------------------------------------------------

// The search items of the list.
enum ListItem { ListTel = 0, ListName = 1, ListCardNo = 2, ListCardType = 3 };
QStringList ListItemCaptions();

inline const QString EmptyItemText = QStringLiteral("项目为空");

// Every member row, affiliated cards included, with its remaining counts JCC
// (null without count rows), ordered by card number.
std::pair<QString, QVariantList> ListStatement();
// The rows of one condition; the card type item compares the type code
// exactly, the others match anywhere. An empty value gives nothing to run:
// the caller says EmptyItemText.
std::optional<std::pair<QString, QVariantList>> ListStatement(int item, const QString &value);

// Columns of the list (read-only): card number ("合计"), member code (row
// count), name, type name, sex, state, balance (sum), "卡余次" (sum), opening
// date, birthday, calendar, phone, identity card, address, post code, QQ,
// e-mail, points, referrer, total spent (sum), last sale, registration
// date, remark.
void SetupMemberList(ListModel &model);

// The width of a column after a search: 7 pixels per character of its
// title, at least 50.
int SearchColumnWidth(const QString &title);

// Card types for the list's type item: code and name, in name order.
QList<PickList::Item> CardTypeItems(const QSqlDatabase &db);

} // namespace MemberSearch
