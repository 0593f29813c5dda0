/*
 * Builds SELECT statements over BASE_CP for two read-only lists, the stock query and the stock
 * alerts, loads them into a ListModel, and can set the stock figures to zero. Both statements grow
 * from one shared SELECT, so a field that a column or the row colour reads has to be named there.
 * The rule for stock outside its limits exists twice, in SQL to filter and in C++ to colour, and
 * both must change together. Nothing is kept here between calls; state lives in the model and the
 * database.
 */
#include "catalogue/StockLevels.h"

#include "catalogue/CatalogueItems.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/JetFunctions.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/TextUtil.h"

namespace {
// The condition that is true for every row lets each filter be appended as " AND ...", whether or
// not another one came before it.
const QString Fields = QStringLiteral("SELECT ID, BM, NAME, FPY, FTM, FLB, FDW, FKC, HKC, FKCSX, FKCXX, FJG, BXH, FZT "
                                      "FROM BASE_CP WHERE 1 = 1");

ListColumn Whole(ListColumn column)
{
    column.decimals = 0; // right-aligned
    return column;
}

// A missing price gives an empty cell rather than a zero amount; 1234.5 shows as "￥1,234.50".
QVariant PriceText(const ListRow &row)
{
    const QVariant v = row.get(QStringLiteral("FJG"));
    if (v.isNull()) return {};
    return QString(QStringLiteral("￥") + Jet::Format(v, QStringLiteral("#,##0.00")).toString());
}

// Null is tested first because a null variant of a numeric type can still convert to 0 with ok
// set, which would pass a missing figure off as a real zero.
bool IsNumber(const QVariant &v, double *out)
{
    if (v.isNull()) return false;
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok;
}
} // namespace

// ---- stock query ---------------------------------------------------------------------

std::pair<QString, QVariantList> StockLevels::QueryStatement(const QueryFilter &filter)
{
    QString sql = Fields;
    // Values are bound by position, so each must be appended in the order of its placeholder: text
    // "ab" with store 0 gives the LIKE pattern, "ab", 0.
    QVariantList values;
    if (filter.text) {
        // A product without a short code is found by its bar code, and by an
        // empty text.
        sql += QStringLiteral(" AND FZT = 1 AND (IFNULL(FPY, '') LIKE ? ESCAPE '\\' OR FTM = ?)");
        values << LikeStartsWith(*filter.text) << *filter.text;
        if (!filter.textCategory.isEmpty()) {
            sql += QStringLiteral(" AND FLB = ?");
            values << filter.textCategory;
        }
    }
    if (filter.store) {
        sql += QStringLiteral(" AND BXH = ?");
        values << *filter.store;
        // A category counts only together with a store. It adds to the text category instead of
        // replacing it, so two different categories leave no rows.
        if (!filter.category.isEmpty()) {
            sql += QStringLiteral(" AND FLB = ?");
            values << filter.category;
        }
    }
    sql += QStringLiteral(" ORDER BY BM");
    return {sql, values};
}

void StockLevels::SetupQueryList(ListModel &model, std::shared_ptr<PickList> categories,
                                 std::shared_ptr<PickList> units)
{
    ListColumn price = ListColumn::Text(QStringLiteral("FJG"), QStringLiteral("销售价格"), 90).ro();
    price.compute = PriceText;
    price.decimals = 2; // right-aligned; the computed text is shown as it is
    model.setColumns({ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码"), 80).ro().foot(QStringLiteral("合计")),
                      ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称"), 160).ro(),
                      ListColumn::Pick(QStringLiteral("FLB"), QStringLiteral("类别"), std::move(categories), 100).ro(),
                      ListColumn::Pick(QStringLiteral("FDW"), QStringLiteral("单位"), std::move(units), 50).ro(),
                      Whole(ListColumn::Text(QStringLiteral("FKC"), QStringLiteral("库存"), 70).ro()).sum(),
                      price});
}

bool StockLevels::LoadQuery(ListModel &model, const QueryFilter &filter)
{
    const auto [sql, values] = QueryStatement(filter);
    try {
        // Tried first on its own: a failed load would empty the list.
        Db::Exec(model.database(), sql, values);
        model.setQuery(sql, values);
    } catch (const DbError &) {
        return false;
    }
    return true;
}

// ---- stock alerts ----------------------------------------------------------------------

bool StockLevels::OutsideLimits(const QVariant &stock, const QVariant &upper, const QVariant &lower)
{
    // A limit takes part only when it is a number: stock 5 with no upper limit and a lower limit
    // of 10 is outside, by the second half alone. Stock equal to a limit is still inside.
    double fkc = 0, sx = 0, xx = 0;
    if (!IsNumber(stock, &fkc)) return false;
    return (IsNumber(upper, &sx) && fkc > sx) || (IsNumber(lower, &xx) && fkc < xx);
}

std::pair<QString, QVariantList> StockLevels::AlertStatement(int store, bool alertsOnly)
{
    QString sql = Fields + QStringLiteral(" AND BXH = ?");
    // The parentheses keep the OR within the store condition; without them low stock of the other
    // store would be listed too. A null figure makes its comparison null, which does not select
    // the row, in step with OutsideLimits.
    if (alertsOnly) sql += QStringLiteral(" AND (FKC > FKCSX OR FKC < FKCXX)");
    sql += QStringLiteral(" ORDER BY BM");
    return {sql, {store}};
}

void StockLevels::SetupAlertList(ListModel &model, std::shared_ptr<PickList> categories,
                                 std::shared_ptr<PickList> units)
{
    model.setColumns(
        {ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码"), 80).ro().foot(QStringLiteral("合计")),
         ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称"), 160).ro(),
         ListColumn::Pick(QStringLiteral("FLB"), QStringLiteral("类别"), std::move(categories), 100).ro(),
         ListColumn::Pick(QStringLiteral("FDW"), QStringLiteral("单位"), std::move(units), 50).ro(),
         Whole(ListColumn::Text(QStringLiteral("FKC"), QStringLiteral("库存数量"), 70).ro()).sum(),
         Whole(ListColumn::Text(QStringLiteral("FKCSX"), QStringLiteral("库存上限"), 70).ro()),
         Whole(ListColumn::Text(QStringLiteral("FKCXX"), QStringLiteral("库存下限"), 70).ro()),
         ListColumn::Check(QStringLiteral("BXH"), QStringLiteral("消耗品"), 1, 0).ro()});
    // Colours from the row's own figures, so the full list marks its alerts too; the default
    // QColor is invalid and stands for no special colour.
    model.rowColor = [](const ListRow &row) {
        return OutsideLimits(row.get(QStringLiteral("FKC")), row.get(QStringLiteral("FKCSX")),
                             row.get(QStringLiteral("FKCXX")))
                   ? QColor(Qt::red)
                   : QColor();
    };
}

void StockLevels::LoadAlerts(ListModel &model, int store, bool alertsOnly)
{
    // Has no trial run and no catch, unlike LoadQuery, so a DbError raised while loading goes on
    // to the caller.
    const auto [sql, values] = AlertStatement(store, alertsOnly);
    model.setQuery(sql, values);
}

// ---- prints and exports ------------------------------------------------------------

GridTexts StockLevels::OutputTexts(const QString &title, const QString &shopName, const QString &user,
                                   const QDate &today)
{
    return CatalogueItems::ExportTexts(title, shopName, user, today);
}

// ---- stock to zero -------------------------------------------------------------------

void StockLevels::ZeroAllStock(const QSqlDatabase &db)
{
    // Without a WHERE clause the update reaches both stores and disabled products; the limits stay
    // as they are.
    Db::Exec(db, QStringLiteral("UPDATE BASE_CP SET FKC = 0, HKC = 0"));
}

bool StockLevels::StockToZero(const QSqlDatabase &db, const std::function<bool()> &authorise)
{
    // An empty function counts as a refusal, since calling one would throw. Both answers are
    // needed before the update, and a DbError from it leaves before the done message.
    if (!authorise || !authorise()) return false;
    if (!AskYes(ZeroQuestion)) return false;
    ZeroAllStock(db);
    ShowInfo(DoneText);
    return true;
}
