/*
 * Carries service items and products between their table, a ListModel and the typed boxes of an
 * edit dialog. FromRow turns a row into an ItemForm, CheckNumber and CheckPrice test typed
 * numbers, Taken tests a value for duplicates, and Store writes the form back to the row. The Kind
 * argument selects the table, the sales line code and the setting key. Load builds the list query,
 * and SetupCommon attaches the row colour and the delete test to the model.
 */
#include "catalogue/CatalogueItems.h"

#include "catalogue/Categories.h"
#include "core/Database.h"
#include "core/ListModel.h"
#include "core/Rounding.h"
#include "core/TextUtil.h"
#include "core/Unit_DM.h"

#include <QColor>
#include <cmath>

namespace {
using CatalogueItems::Kind;

QString tableOf(Kind kind)
{
    return kind == Kind::Service ? QStringLiteral("BASE_FW") : QStringLiteral("BASE_CP");
}

// An optional text: NULL when blank, else as typed.
QVariant optionalText(const QString &text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
}

QVariant optionalNumber(const QString &text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(NumTextValue(text));
}

// 1 or -1; 0 for a flag never set.
int flagOf(const QVariant &v)
{
    if (v.isNull()) return 0;
    // A stored value other than 1, such as 0, reads as -1, so only NULL counts as never set.
    return v.toInt() == 1 ? 1 : -1;
}

// The way back from flagOf: 0 becomes NULL again, so a flag never set is not stored as a value.
QVariant flagValue(int flag)
{
    return flag == 0 ? QVariant() : QVariant(flag);
}
} // namespace

CatalogueItems::ItemForm CatalogueItems::FromRow(const ListRow &row)
{
    ItemForm f;
    f.id = row.get(QStringLiteral("ID"));
    f.BM = row.get(QStringLiteral("BM")).toString();
    f.NAME = row.get(QStringLiteral("NAME")).toString();
    f.FPY = row.get(QStringLiteral("FPY")).toString();
    f.FTM = row.get(QStringLiteral("FTM")).toString();
    f.FLB = row.get(QStringLiteral("FLB")).toString();
    f.FSM = row.get(QStringLiteral("FSM")).toString();
    f.FJG = Rounding::ShownText(row.get(QStringLiteral("FJG")));
    f.FZT = flagOf(row.get(QStringLiteral("FZT")));
    f.FDZ = flagOf(row.get(QStringLiteral("FDZ")));
    f.FJF = flagOf(row.get(QStringLiteral("FJF")));
    // No Kind is passed in; the BXH column, which belongs to products, tells a product row from a
    // service row.
    if (row.has(QStringLiteral("BXH"))) {
        f.FDW = row.get(QStringLiteral("FDW")).toString();
        f.FBZQ = row.get(QStringLiteral("FBZQ")).toInt();
        f.BXH = row.get(QStringLiteral("BXH")).toInt() == 1 ? 1 : 0;
        f.JFJS = Rounding::ShownText(row.get(QStringLiteral("JFJS")));
        f.FKCSX = Rounding::ShownText(row.get(QStringLiteral("FKCSX")));
        f.FKCXX = Rounding::ShownText(row.get(QStringLiteral("FKCXX")));
    }
    return f;
}

void CatalogueItems::Store(const ItemForm &form, Kind kind, ListModel &model, int row)
{
    auto set = [&](const char *field, const QVariant &value) { model.setValue(row, QLatin1String(field), value); };
    set("BM", form.BM.trimmed());
    set("NAME", form.NAME.trimmed());
    set("FPY", optionalText(form.FPY));
    set("FTM", optionalText(form.FTM.trimmed()));
    set("FLB", optionalText(form.FLB));
    set("FSM", optionalText(form.FSM));
    set("FJG", NumTextValue(form.FJG));
    set("FZT", flagValue(form.FZT));
    set("FDZ", flagValue(form.FDZ));
    set("FJF", flagValue(form.FJF));
    // A shelf life of 0 is stored as NULL, and FKCSX and FKCXX lose their fraction: 12.7 is stored
    // as 12.
    if (kind == Kind::Product) {
        set("FDW", optionalText(form.FDW));
        set("FBZQ", form.FBZQ > 0 ? QVariant(form.FBZQ) : QVariant());
        set("BXH", form.BXH);
        set("JFJS", optionalNumber(form.JFJS));
        set("FKCSX", qint64(NumTextValue(form.FKCSX)));
        set("FKCXX", qint64(NumTextValue(form.FKCXX)));
    }
}

QString CatalogueItems::NextCode(const QSqlDatabase &db, Kind kind)
{
    const QVariant highest = Db::Scalar(db, QStringLiteral("SELECT MAX(ID) FROM ") + tableOf(kind));
    // MAX over an empty table gives NULL, hence the start at 100. With a highest ID of 104 the
    // search starts at 105, and if codes 105 and 106 are held the result is "107".
    qint64 n = highest.isNull() ? 100 : highest.toLongLong() + 1;
    // An item typed with its own code may already hold the proposal.
    while (Taken(db, kind, "BM", QString::number(n), {})) ++n;
    return QString::number(n);
}

bool CatalogueItems::Taken(const QSqlDatabase &db, Kind kind, const char *field, const QString &value,
                           const QVariant &id)
{
    // A null id makes the first half of the bracket true, so no row is left out; otherwise the
    // item's own row is skipped and keeping its code is no clash. The field name is put into the
    // SQL text, as a column name cannot be bound, so it must be a fixed column name and not typed
    // text. NOCASE folds ASCII letters only.
    const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? COLLATE NOCASE AND (? IS NULL OR ID <> ?) LIMIT 1")
                            .arg(tableOf(kind), QLatin1String(field));
    return Db::Scalar(db, sql, {value.trimmed(), id, id}).isValid();
}

bool CatalogueItems::UsedOnSales(const QSqlDatabase &db, Kind kind, const QString &code)
{
    // Both kinds number their codes from their own table, so a service and a product can share a
    // code such as "101"; CP_LB keeps them apart.
    const QString lineKind = kind == Kind::Service ? QStringLiteral("1001") : QStringLiteral("1002");
    // Sales lines copy the item's code as it is, so the index on BM serves.
    return Db::Scalar(db, QStringLiteral("SELECT 1 FROM XS_CPS WHERE BM = ? AND CP_LB = ? LIMIT 1"), {code, lineKind})
        .isValid();
}

CatalogueItems::Refusal CatalogueItems::CheckNumber(QString &text, const QString &field, bool emptyIsZero, bool whole)
{
    if (text.trimmed().isEmpty()) {
        if (emptyIsZero) text = QStringLiteral("0");
        return {};
    }
    // NaN as the fallback marks a text that could not be read, which 0 could not do. With whole
    // set, "2.5" is refused and "2.0" passes because it equals its truncated value.
    const double value = NumTextValue(text, qQNaN());
    if (std::isnan(value) || (whole && value != std::trunc(value)))
        return {QStringLiteral("'") + text.trimmed() + QStringLiteral("' 不是有效的数字。"), field};
    return {};
}

CatalogueItems::Refusal CatalogueItems::CheckPrice(QString &text, const QString &field)
{
    if (Refusal r = CheckNumber(text, field, true, false); !r.accepted()) return r;
    if (NumTextValue(text, 0) < 0) return {QStringLiteral("录入的数据错误，请重新录入。"), field};
    return {};
}

void CatalogueItems::Load(ListModel &model, Kind kind, const ListFilter &filter)
{
    // The constant condition lets the optional parts below start with AND in whatever combination
    // they occur; values are appended in the order of their placeholders.
    QString sql = QStringLiteral("SELECT * FROM ") + tableOf(kind) + QStringLiteral(" WHERE 1 = 1");
    QVariantList values;
    if (!filter.category.isEmpty()) {
        sql += QStringLiteral(" AND FLB = ?");
        values << filter.category;
    }
    if (kind == Kind::Product && filter.store) {
        sql += QStringLiteral(" AND BXH = ?");
        values << *filter.store;
    }
    if (!filter.showDisabled) sql += QStringLiteral(" AND FZT <> -1");
    sql += QStringLiteral(" ORDER BY BM");
    model.setQuery(sql, values);
}

void CatalogueItems::SetupCommon(ListModel &model, Kind kind)
{
    model.setWriteMode(ListModel::WriteMode::PerRow);
    model.rowColor = [](const ListRow &row) {
        return row.get(QStringLiteral("FZT")).toInt() == -1 ? QColor(Qt::red) : QColor();
    };
    // The lambda is kept in the model it refers to, so the captured reference does not outlive it.
    model.deleteCheck = [&model, kind](const ListRow &row) -> QString {
        if (!UsedOnSales(model.database(), kind, row.original(QStringLiteral("BM")).toString())) return {};
        return kind == Kind::Service ? QStringLiteral("项目已经使用不能删除。") : QStringLiteral("产品已经使用不能删除。");
    };
}

bool CatalogueItems::ShowDisabled(Kind kind)
{
    const QString key = kind == Kind::Service ? QStringLiteral("FW_SHOWS") : QStringLiteral("CP_SHOWS");
    return DM->GetSysParam(key, QStringLiteral("0")) == QLatin1String("1");
}

void CatalogueItems::SetShowDisabled(Kind kind, bool show)
{
    const QString key = kind == Kind::Service ? QStringLiteral("FW_SHOWS") : QStringLiteral("CP_SHOWS");
    DM->SetSysParam(key, show ? QStringLiteral("1") : QStringLiteral("0"));
}

QList<PickList::Item> CatalogueItems::CategoryItems(const QSqlDatabase &db, Kind kind)
{
    QList<PickList::Item> items;
    // The two enums number differently: Kind::Product is 1, which is Categories::Service, so a
    // cast would load the wrong categories.
    const int lb = kind == Kind::Service ? Categories::Service : Categories::Product;
    for (const Categories::Category &c : Categories::Load(db, lb)) items.append({c.code, c.name});
    return items;
}

QList<PickList::Item> CatalogueItems::UnitItems(const QSqlDatabase &db)
{
    QList<PickList::Item> items;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, NAME FROM BASE_DICT WHERE DLB = 3 AND NAME <> '-' ORDER BY BM"));
    while (q.next()) items.append({q.value(0).toString(), q.value(1).toString()});
    return items;
}

GridTexts CatalogueItems::ExportTexts(const QString &caption, const QString &shopName, const QString &user,
                                      const QDate &today)
{
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    GridTexts t;
    t.title = caption;
    t.head1 = GridStamps::ShopLine(shopName);
    t.head2 = QStringLiteral("统计日期：") + day + QStringLiteral(" ") + GridStamps::PrintDateLine(today);
    t.foot1 = QStringLiteral("制表人：") + user;
    return t;
}
