#pragma once
#include "core/GridData.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

class ListModel;

// Perm records (KH_TF_ZL) and dye records (KH_RF_ZL): one common frame of
// customer, date, staff, satisfaction, price and photo, and each kind's own
// hair fields. The management windows list and search them; the cashier's
// dialogs keep the one record of a bill (CustomerRecords).
namespace HairRecords {
enum class Kind { Perm, Dye };

QString Table(Kind kind);         // KH_TF_ZL, KH_RF_ZL
QString Caption(Kind kind);       // "烫发资料管理", "染发资料管理"
QString DateCaption(Kind kind);   // "烫发日期", "染发日期"
QString PriceCaption(Kind kind);  // "烫发价格", "染发价格"
inline const QString NoCustomerText = QStringLiteral("此顾客并不存在");
constexpr double MaxPrice = 999999;

// Prepares a list of one kind: the columns of the left list (name, type,
// date), new records as walk-ins dated now with ST 0, edits kept until saved.
void Setup(ListModel &model, Kind kind);
// Every record of the table. Raises DbError.
void LoadAll(ListModel &model, Kind kind);

// The search: the records with ST 0 whose card number equals, name contains
// or phone equals the value, ordered by date; an empty value gives every
// record with ST 0. Returns "此顾客并不存在" when nothing was found, else
// empty. Raises DbError.
enum class SearchBy { CardNo, Name, Tel };
QString Search(ListModel &model, Kind kind, SearchBy by, const QString &value);

// The boxes of a record form, in the order they are laid out.
struct Field
{
    enum class Type { Text, Dict, Staff, Product, Minutes };
    enum class Group { Hair, Wanted, Service };
    QString field;
    QString caption;
    Type type = Type::Text;
    int dlb = 0;       // dictionary kind of a Dict box
    int maxLength = 0; // 0: no limit
    Group group = Group::Hair;
};
QList<Field> Fields(Kind kind);
// The remarks box "其他说明" holds 40 characters in a perm record, 30 in a dye record.
int RemarksLength(Kind kind);

// What the product boxes drop down: the products for sale by name. Raises DbError.
QList<PickList::Item> ProductItems(const QSqlDatabase &db);
} // namespace HairRecords
