/*
 * Loads, edits, checks and stores commission rates, item costs and the turnover tiers that rates
 * hang on, and keeps the related switches in system parameters. The grids are list models in batch
 * mode: initNew fills a new row, setData reads typed numbers, check gives the refusal text and
 * save() writes. A rate belongs to its owner through LB and BM, where BM is an item's code or a
 * tier's ID as text; loadFor sets that pair and new rows copy it, so it has to run before rows are
 * added. The batch functions copy the first listed item's settings to the rest of the list in one
 * transaction.
 */
#include "staff/Commissions.h"

#include "core/Database.h"
#include "core/Msg.h"
#include "core/TextUtil.h"
#include "core/Unit_DM.h"

#include <cmath>

using namespace Commissions;

namespace {
const QString Question = QStringLiteral("您是否要删除此记录？");

// The SELECT must give the code first and the name second; both are read by position and kept as
// text.
QList<PickList::Item> rows(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QList<PickList::Item> items;
    QSqlQuery q = Db::Exec(db, sql, values);
    while (q.next()) items.append({q.value(0).toString(), q.value(1).toString()});
    return items;
}

// A null, an empty text and blanks alone are empty; a 0 is a value and is not.
bool isEmptyValue(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

bool isRateField(const QString &field)
{
    return field == QLatin1String("FTC") || field == QLatin1String("FDK");
}

bool isModeField(const QString &field)
{
    return field == QLatin1String("FTCFS") || field == QLatin1String("FDKFS");
}

// Shared by both rate models, so a new row starts with no null in its amounts or modes, even where
// the FDK pair is hidden.
void newRate(ListRow &row)
{
    row.set(QStringLiteral("FTC"), 0.0);
    row.set(QStringLiteral("FTCFS"), Fixed);
    row.set(QStringLiteral("FDK"), 0.0);
    row.set(QStringLiteral("FDKFS"), Fixed);
}

// A typed number cell of a list: the value, or DataError and 0.
void setNumber(ListModel &model, int r, const QString &field, const QVariant &typed,
               std::optional<double> (*read)(const QString &))
{
    // A text that `read` refuses replaces the old value by 0 instead of leaving it. The cell is
    // written with setValue because the setData overrides call this helper, and going back through
    // them would recurse.
    const std::optional<double> v = read(typed.toString());
    if (!v) ShowInfo(DataError);
    model.setValue(r, field, v.value_or(0.0));
}

// A tier bound: a whole number of yuan.
void setBound(ListModel &model, int r, const QString &field, const QVariant &typed)
{
    const std::optional<double> v = AmountValue(typed.toString());
    if (!v) ShowInfo(DataError);
    // Halves round away from zero: 1000.5 is stored as 1001. The checks compare bounds as whole
    // numbers, so they have to be whole in the row already.
    model.setValue(r, field, qint64(std::llround(v.value_or(0.0))));
}

QList<ListColumn> rateColumns(std::shared_ptr<PickList> modes, bool visit)
{
    QList<ListColumn> c{
        ListColumn::Text(QStringLiteral("FTC"), QStringLiteral("正常提成 / 提成"), 95),
        ListColumn::Pick(QStringLiteral("FTCFS"), QStringLiteral("正常提成 / 方式"), modes, 95),
        ListColumn::Text(QStringLiteral("FDK"), QStringLiteral("点客提成 / 提成"), 95),
        ListColumn::Pick(QStringLiteral("FDKFS"), QStringLiteral("点客提成 / 方式"), modes, 95),
    };
    if (!visit) {
        // Positions 2 and 3 are the FDK pair. They are hidden rather than left out, so the column
        // indexes stay the same in both layouts; a new column in front of them would move these
        // numbers.
        c[2].hide();
        c[3].hide();
    }
    return c;
}
} // namespace

// ---- lists ---------------------------------------------------------------------------------------

std::shared_ptr<PickList> Commissions::ModeList()
{
    return PickList::Fixed({{Fixed, QStringLiteral("固定")}, {Ratio, QStringLiteral("比例")}});
}

std::shared_ptr<PickList> Commissions::CardKindList()
{
    return PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("储值卡")},
                            {QStringLiteral("1002"), QStringLiteral("计次卡")},
                            {QStringLiteral("1003"), QStringLiteral("折扣卡")},
                            {QStringLiteral("1004"), QStringLiteral("积分卡")}});
}

QList<PickList::Item> Commissions::PositionItems(const QSqlDatabase &db, bool withAll)
{
    QList<PickList::Item> items;
    // Put in front of the query's rows, so it heads the list whatever codes the table holds.
    if (withAll) items.append({AllPositions, QStringLiteral("全部职务")});
    // COALESCE keeps the rows with a null name: NULL <> '-' is not true in SQL and would drop
    // them.
    items += rows(db, QStringLiteral("SELECT BM, NAME FROM BASE_DICT WHERE DLB = 5 AND COALESCE(NAME, '') <> '-' "
                                     "ORDER BY BM"));
    return items;
}

QList<PickList::Item> Commissions::CardTypeItems(const QSqlDatabase &db)
{
    QList<PickList::Item> items{{AllCardTypes, QStringLiteral("全部卡类型")}};
    items += rows(db, QStringLiteral("SELECT BM, NAME FROM BASE_CARD ORDER BY ID"));
    return items;
}

QList<PickList::Item> Commissions::CategoryItems(const QSqlDatabase &db, int ftype)
{
    // The types used here are 1 for services and 2 for products, the same numbers as the first two
    // subjects; SubjectCategories relies on that when it passes a subject as FTYPE.
    return rows(db, QStringLiteral("SELECT BM, NAME FROM BASE_LB WHERE FTYPE = ? ORDER BY BM"), {ftype});
}

QList<PickList::Item> Commissions::UnitItems(const QSqlDatabase &db)
{
    return rows(db, QStringLiteral("SELECT BM, NAME FROM BASE_DICT WHERE DLB = 3 ORDER BY BM"));
}

QList<PickList::Item> Commissions::SubjectItems()
{
    // The codes run from 1 without a gap in list order. CategoryKeyItems finds subject s at index
    // s - 1, so a reordered or removed entry would give the wrong names there.
    return {{1, QStringLiteral("服务类别")}, {2, QStringLiteral("产品类别")}, {3, QStringLiteral("售卡存款")},
            {4, QStringLiteral("服务业绩")}, {5, QStringLiteral("产品业绩")}, {6, QStringLiteral("服务客数")}};
}

QString Commissions::FixedKey(int subject)
{
    if (subject < 3 || subject > 6) return {};
    // Subject 3 gives S1001 and subject 6 gives S1004. The letter keeps these keys apart from
    // category keys, which begin with the FTYPE number.
    return QStringLiteral("S%1").arg(1001 + subject - 3);
}

QList<PickList::Item> Commissions::SubjectCategories(const QSqlDatabase &db, int subject)
{
    if (subject != 1 && subject != 2) return {};
    // The type is put in front of the code so that equal codes of the two types stay apart:
    // category 01 is 101 for services and 201 for products. CategoryKeyItems must build its keys
    // in the same way, or a stored key would find no name.
    return rows(db, QStringLiteral("SELECT CAST(FTYPE AS TEXT) || BM, NAME FROM BASE_LB WHERE FTYPE = ? ORDER BY BM"),
                {subject});
}

QList<PickList::Item> Commissions::CategoryKeyItems(const QSqlDatabase &db)
{
    QList<PickList::Item> items =
        rows(db, QStringLiteral("SELECT CAST(FTYPE AS TEXT) || BM, NAME FROM BASE_LB ORDER BY FTYPE, BM"));
    const QList<PickList::Item> subjects = SubjectItems();
    // The subjects without categories get their own name under their fixed key, so one list can
    // name the key of a tier of any subject.
    for (int s = 3; s <= 6; ++s) items.append({FixedKey(s), subjects[s - 1].name});
    return items;
}

// ---- typed cells ---------------------------------------------------------------------------------

std::optional<double> Commissions::AmountValue(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !IsNumText(t)) return std::nullopt;
    // NaN as the fallback tells a failed conversion from a typed 0, which is a valid amount.
    const double v = NumTextValue(t, qQNaN());
    if (std::isnan(v)) return std::nullopt;
    return v;
}

std::optional<double> Commissions::RateValue(const QString &text)
{
    // The limit counts the sign and the point too: 123456.78 has nine characters and passes,
    // 1234567.89 has ten and is refused.
    if (text.trimmed().size() > 9) return std::nullopt;
    return AmountValue(text);
}

// ---- position rates ------------------------------------------------------------------------------

CashRateModel::CashRateModel(const QSqlDatabase &db, QObject *parent)
    : ListModel(db, QStringLiteral("YG_TC_SET"), parent), m_positions(std::make_shared<PickList>())
{
    setWriteMode(WriteMode::Batch);
    deleteQuestion = Question;
    // The columns hold the shared m_positions list, still empty here; setPositions fills that same
    // list later without rebuilding them.
    setVisitColumns(true);
    // m_lb and m_bm are read when a row is added, not here, so the row goes to the item or tier of
    // the latest loadFor.
    initNew = [this](ListRow &row) {
        row.set(QStringLiteral("LB"), m_lb);
        row.set(QStringLiteral("BM"), m_bm);
        newRate(row);
    };
    check = [this](const ListRow &row, int index) { return checkRow(row, index); };
}

QString CashRateModel::checkRow(const ListRow &r, int index) const
{
    // One rate per position of an item or tier (the table's key): said in
    // words before the database would refuse it.
    const QString position = r.get(QStringLiteral("YBM")).toString().trimmed();
    // Only loaded rows are compared, which is one reason loadFor fetches all of them. Row `index`
    // is skipped because an edited row would otherwise match itself.
    for (int i = 0; i < rowCountLoaded(); ++i) {
        if (i != index && row(i).get(QStringLiteral("YBM")).toString().trimmed() == position)
            return PositionTaken;
    }
    return {};
}

void CashRateModel::setPositions(const QList<PickList::Item> &items)
{
    m_positions->setItems(items);
    // Cells that show a name must be drawn again though their codes did not change. Without rows
    // the last index would be -1, hence the test.
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void CashRateModel::setVisitColumns(bool shown)
{
    QList<ListColumn> c{ListColumn::Pick(QStringLiteral("YBM"), QStringLiteral("职务名称"), m_positions, 120)};
    c += rateColumns(ModeList(), shown);
    setColumns(c);
}

void CashRateModel::loadFor(int lb, const QString &bm)
{
    m_lb = lb;
    m_bm = bm;
    // An empty BM matches nothing, so loadFor with an empty code is the way to clear the list.
    setQuery(QStringLiteral("SELECT ID, LB, BM, YBM, FTC, FTCFS, FDK, FDKFS FROM YG_TC_SET "
                            "WHERE LB = ? AND BM = ? AND BM <> '' ORDER BY ID"),
             {lb, bm});
    fetchAll();
}

bool CashRateModel::addPositions(const QStringList &positions)
{
    // Without an item or tier the new rows would have no owner.
    if (m_bm.isEmpty()) return false;
    // The search for positions already present looks at loaded rows only, so the rest must be in
    // first.
    fetchAll();
    for (const QString &p : positions) {
        bool present = false;
        for (int r = 0; r < rowCountLoaded() && !present; ++r)
            present = value(r, QStringLiteral("YBM")).toString() == p;
        if (present) continue;
        // The row under edit has to be accepted before another one is appended; a refusal ends the
        // call without saving. This meets both an edit begun by the user and the row added in the
        // previous round.
        if (editingRow() >= 0 && !post()) return false;
        const int r = append();
        setValue(r, QStringLiteral("YBM"), p);
    }
    // Reached also when every position was present, so edits waiting in the list are saved by this
    // call too.
    return save();
}

bool CashRateModel::deleteRow(int r)
{
    if (r < 0 || r >= rowCount()) return false;
    if (!AskYes(Question)) return false;
    const QVariant id = value(r, QStringLiteral("ID"));
    // The stored row goes at once, without waiting for save(). A null ID is a row never stored,
    // which only has to leave the list. A database error is raised before remove(), so the row
    // then stays visible.
    if (!id.isNull()) Db::Exec(database(), QStringLiteral("DELETE FROM YG_TC_SET WHERE ID = ?"), {id});
    return remove(r);
}

bool CashRateModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return ListModel::setData(index, value, role);
    const QString field = columns()[index.column()].field;
    // An emptied cell is refused and keeps its old value. A text that is no number takes the other
    // path below and becomes 0.
    if ((isRateField(field) || isModeField(field)) && isEmptyValue(value)) {
        ShowInfo(EmptyValue);
        return false;
    }
    if (isRateField(field)) {
        setNumber(*this, index.row(), field, value, &RateValue);
        // True even after DataError, because the cell did change, to 0.
        return true;
    }
    return ListModel::setData(index, value, role);
}

// ---- card rates ----------------------------------------------------------------------------------

CardRateModel::CardRateModel(const QSqlDatabase &db, QObject *parent)
    : ListModel(db, QStringLiteral("YG_TC_CARD_SET"), parent), m_positions(std::make_shared<PickList>()),
      m_cardTypes(std::make_shared<PickList>())
{
    setWriteMode(WriteMode::Batch);
    deleteQuestion = Question;
    // Position and card type start as empty text rather than null. For product rates the position
    // column is hidden and stays empty, which is also what BatchProducts writes.
    initNew = [this](ListRow &row) {
        row.set(QStringLiteral("LB"), m_lb);
        row.set(QStringLiteral("BM"), m_bm);
        row.set(QStringLiteral("YBM"), QString());
        row.set(QStringLiteral("KTYPE"), QString());
        newRate(row);
    };
    check = [this](const ListRow &row, int index) { return checkRow(row, index); };
    // Builds the columns and, with an empty code, loads no rows, so the list can be shown before
    // an item is chosen.
    loadFor(ServiceCardRate, QString());
}

void CardRateModel::setPositions(const QList<PickList::Item> &items)
{
    m_positions->setItems(items);
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void CardRateModel::setCardTypes(const QList<PickList::Item> &items)
{
    m_cardTypes->setItems(items);
    // Column 1 is the card type in both layouts, since the position column is hidden and not
    // removed.
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 1), index(rowCount() - 1, 1));
}

void CardRateModel::loadFor(int lb, const QString &bm)
{
    const bool services = lb == ServiceCardRate;
    // The columns are rebuilt only when the kind of rate changes. The empty test covers the first
    // call, where lb may already equal m_lb.
    if (columns().isEmpty() || lb != m_lb) {
        QList<ListColumn> c{ListColumn::Pick(QStringLiteral("YBM"), QStringLiteral("职务名称"), m_positions, 120),
                            ListColumn::Pick(QStringLiteral("KTYPE"), QStringLiteral("会员卡名称"), m_cardTypes, 120)};
        // A product's card rate depends on the card type alone, so it shows neither the position
        // nor the FDK pair.
        if (!services) c[0].hide();
        c += rateColumns(ModeList(), services);
        setColumns(c);
    }
    // Set only after the comparison above, which needs the previous kind.
    m_lb = lb;
    m_bm = bm;
    setQuery(QStringLiteral("SELECT ID, LB, BM, YBM, KTYPE, FTC, FTCFS, FDK, FDKFS FROM YG_TC_CARD_SET "
                            "WHERE LB = ? AND BM = ? AND BM <> '' ORDER BY ID"),
             {lb, bm});
    fetchAll();
}

int CardRateModel::addRow()
{
    if (m_bm.isEmpty()) return -1;
    const int e = editingRow();
    // A new row still being filled blocks another one, so repeated calls do not pile up blank
    // rows. An edited stored row is posted first, and -1 also tells that this was refused.
    if (e >= 0 && row(e).state() == ListRow::State::New) return -1;
    if (e >= 0 && !post()) return -1;
    return append();
}

QString CardRateModel::checkRow(const ListRow &r, int index) const
{
    const QString position = r.get(QStringLiteral("YBM")).toString().trimmed();
    const QString type = r.get(QStringLiteral("KTYPE")).toString().trimmed();
    if (m_lb == ServiceCardRate && position.isEmpty()) return QStringLiteral("请选择职务");
    if (type.isEmpty()) return QStringLiteral("请选择卡类型");
    // The pair of position and card type must be unique. For product rates the positions are all
    // empty, so the card type alone decides.
    for (int i = 0; i < rowCountLoaded(); ++i) {
        if (i == index) continue;
        if (row(i).get(QStringLiteral("YBM")).toString().trimmed() == position &&
            row(i).get(QStringLiteral("KTYPE")).toString().trimmed() == type)
            return QStringLiteral("此卡类型已经存在。");
    }
    return {};
}

bool CardRateModel::deleteRow(int r)
{
    if (r < 0 || r >= rowCount()) return false;
    if (!AskYes(Question)) return false;
    const QVariant id = value(r, QStringLiteral("ID"));
    if (!id.isNull()) Db::Exec(database(), QStringLiteral("DELETE FROM YG_TC_CARD_SET WHERE ID = ?"), {id});
    return remove(r);
}

bool CardRateModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return ListModel::setData(index, value, role);
    const QString field = columns()[index.column()].field;
    // Unlike in CashRateModel, an emptied number is not refused: RateValue finds no value, so the
    // cell becomes 0 after the message.
    if (isRateField(field)) {
        setNumber(*this, index.row(), field, value, &RateValue);
        return true;
    }
    return ListModel::setData(index, value, role);
}

// ---- items ---------------------------------------------------------------------------------------

ItemModel::ItemModel(const QSqlDatabase &db, Kind kind, QObject *parent)
    : ListModel(db, kind == Kind::Services ? QStringLiteral("BASE_FW")
                    : kind == Kind::Products ? QStringLiteral("BASE_CP")
                                             : QStringLiteral("BASE_CARD"),
                parent),
      m_kind(kind), m_categories(std::make_shared<PickList>()), m_units(std::make_shared<PickList>())
{
    setWriteMode(WriteMode::Batch);
    const std::shared_ptr<PickList> modes = ModeList();
    // Columns marked ro() only describe the item; the cost and commission columns are the ones
    // setData can change.
    auto code = ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码"), 70).ro();
    auto name = ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称"), 140).ro();
    auto category = ListColumn::Pick(QStringLiteral("FLB"), QStringLiteral("类别"), m_categories, 90).ro();
    auto unit = ListColumn::Pick(QStringLiteral("FDW"), QStringLiteral("单位"), m_units, 50).ro();
    auto price = ListColumn::Money(QStringLiteral("FJG"), QStringLiteral("售价(元)"), 75).ro();
    auto cost = ListColumn::Text(QStringLiteral("FCB"), QStringLiteral("成本计算 / 成本"), 95);
    auto costMode = ListColumn::Pick(QStringLiteral("FCBFS"), QStringLiteral("成本计算 / 方式"), modes, 95);
    // The order of the columns is free to differ between the kinds, because setData finds its
    // field by name and not by position.
    switch (kind) {
    case Kind::Services:
        setColumns({code, name, category, unit, price, cost, costMode});
        break;
    case Kind::Products:
        setColumns({code, name, unit, category, price, cost, costMode,
                    ListColumn::Text(QStringLiteral("TC"), QStringLiteral("现金提成 / 提成"), 95),
                    ListColumn::Pick(QStringLiteral("TCFS"), QStringLiteral("现金提成 / 方式"), modes, 95)});
        break;
    case Kind::CardTypes:
        setColumns({code, name, ListColumn::Pick(QStringLiteral("LB"), QStringLiteral("类别"), CardKindList(), 70).ro(),
                    ListColumn::Money(QStringLiteral("MZ"), QStringLiteral("面值"), 75).ro(),
                    ListColumn::Text(QStringLiteral("KKTC"), QStringLiteral("开卡 / 提成"), 85),
                    ListColumn::Pick(QStringLiteral("KKTCFS"), QStringLiteral("开卡 / 提成方式"), modes, 95),
                    ListColumn::Text(QStringLiteral("CKTC"), QStringLiteral("存款 / 提成"), 85),
                    ListColumn::Pick(QStringLiteral("CKTCFS"), QStringLiteral("存款 / 提成方式"), modes, 95)});
        break;
    }
}

void ItemModel::loadNames()
{
    // The card type list has neither a category nor a unit column from these two lists, so there
    // is nothing to fill.
    if (m_kind == Kind::CardTypes) return;
    m_categories->setItems(CategoryItems(database(), m_kind == Kind::Services ? 1 : 2));
    m_units->setItems(UnitItems(database()));
}

void ItemModel::load(const QString &category)
{
    switch (m_kind) {
    case Kind::Services:
        // The category is bound twice, once for the test for "no filter" and once for the
        // comparison. COALESCE makes a null text count as empty, and both then list every service.
        setQuery(QStringLiteral("SELECT ID, BM, NAME, FLB, FDW, FJG, FCB, FCBFS FROM BASE_FW "
                                "WHERE (COALESCE(?, '') = '' OR FLB = ?) ORDER BY BM"),
                 {category, category});
        break;
    case Kind::Products:
        // Products with another BXH than 0 are not listed, so BatchProducts, which works on the
        // loaded rows, leaves them alone as well.
        setQuery(QStringLiteral("SELECT ID, BM, NAME, FDW, FLB, FJG, FCB, FCBFS, TC, TCFS FROM BASE_CP "
                                "WHERE BXH = 0 AND (COALESCE(?, '') = '' OR FLB = ?) ORDER BY BM"),
                 {category, category});
        break;
    case Kind::CardTypes:
        setQuery(QStringLiteral("SELECT ID, BM, NAME, LB, MZ, KKTC, KKTCFS, CKTC, CKTCFS FROM BASE_CARD ORDER BY ID"));
        break;
    }
    fetchAll();
}

bool ItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return ListModel::setData(index, value, role);
    const QString field = columns()[index.column()].field;
    // These are read by AmountValue, so the nine-character limit of RateValue does not apply to
    // them. The mode columns are picks and go to the base class.
    if (field == QLatin1String("FCB") || field == QLatin1String("TC") || field == QLatin1String("KKTC") ||
        field == QLatin1String("CKTC")) {
        setNumber(*this, index.row(), field, value, &AmountValue);
        return true;
    }
    return ListModel::setData(index, value, role);
}

// ---- batch settings ------------------------------------------------------------------------------

bool Commissions::BatchServices(ItemModel &items)
{
    items.fetchAll();
    if (items.rowCountLoaded() == 0) return false;
    const QSqlDatabase db = items.database();
    // The list is ordered by BM, so the template is the lowest code of the category shown, not the
    // row the user stands on.
    const QString tmpl = items.value(0, QStringLiteral("BM")).toString();
    struct Rate
    {
        QVariantList values;
    };
    QList<Rate> rates, cardRates;
    {
        // The block ends the query before the transaction below begins to write the same table.
        QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT YBM, FTC, FTCFS, FDK, FDKFS FROM YG_TC_SET "
                                                  "WHERE LB = ? AND BM = ? ORDER BY ID"),
                               {ServiceRate, tmpl});
        while (q.next()) rates.append({{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)}});
    }
    // Leaves before anything is changed: going on would delete the other services' rates with
    // nothing to put in their place.
    if (rates.isEmpty()) return false;
    {
        // KTYPE comes last so that the first five values keep the order used for YG_TC_SET; the
        // INSERT below lists its columns in the same order.
        QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT YBM, FTC, FTCFS, FDK, FDKFS, KTYPE FROM YG_TC_CARD_SET "
                                                  "WHERE LB = ? AND BM = ? ORDER BY ID"),
                               {ServiceCardRate, tmpl});
        while (q.next()) cardRates.append({{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)}});
    }
    // The cost is taken from the list, with edits not yet saved, while the rates were read from
    // the tables. Rates still unsaved in a rate grid are therefore not copied.
    const QVariant cost = items.value(0, QStringLiteral("FCB"));
    const QVariant costMode = items.value(0, QStringLiteral("FCBFS"));

    Transaction t(db);
    for (int r = 0; r < items.rowCountLoaded(); ++r) {
        const QString code = items.value(r, QStringLiteral("BM")).toString();
        items.setValue(r, QStringLiteral("FCB"), cost);
        items.setValue(r, QStringLiteral("FCBFS"), costMode);
        if (code == tmpl) continue; // its own rates are the copies
        // Old rates go first because a position may have only one rate per item, and the copy may
        // bring the same position again.
        Db::Exec(db, QStringLiteral("DELETE FROM YG_TC_SET WHERE LB = ? AND BM = ?"), {ServiceRate, code});
        for (const Rate &rate : rates)
            Db::Exec(db, QStringLiteral("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS, FDK, FDKFS) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     QVariantList{ServiceRate, code} + rate.values);
        // Runs also when the template has no card rates; the other services then end up without
        // any, like the template.
        Db::Exec(db, QStringLiteral("DELETE FROM YG_TC_CARD_SET WHERE LB = ? AND BM = ?"), {ServiceCardRate, code});
        for (const Rate &rate : cardRates)
            Db::Exec(db, QStringLiteral("INSERT INTO YG_TC_CARD_SET (LB, BM, YBM, FTC, FTCFS, FDK, FDKFS, KTYPE) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     QVariantList{ServiceCardRate, code} + rate.values);
    }
    // The costs set in the list are written before the commit, so they and the copied rates take
    // effect together. A refused save leaves without committing.
    if (!items.save()) return false;
    t.commit();
    return true;
}

bool Commissions::BatchProducts(ItemModel &items, const QString &category)
{
    items.fetchAll();
    if (items.rowCountLoaded() == 0) return false;
    const QSqlDatabase db = items.database();
    const QString tmpl = items.value(0, QStringLiteral("BM")).toString();
    QList<QVariantList> cardRates;
    {
        // An empty result is no reason to stop here, as it is for the cash rates of services: the
        // products still get the template's cost and commission, and lose their card rates.
        QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT FTC, FTCFS, KTYPE FROM YG_TC_CARD_SET "
                                                  "WHERE LB = ? AND BM = ? ORDER BY ID"),
                               {ProductCardRate, tmpl});
        while (q.next()) cardRates.append({q.value(0), q.value(1), q.value(2)});
    }
    QHash<QString, QVariant> fields;
    // A product's cash commission lies in its own row (TC and TCFS), so these fields are copied
    // where BatchServices copies YG_TC_SET rows.
    for (const char *f : {"TCFS", "TC", "FCBFS", "FCB"}) fields.insert(QLatin1String(f), items.value(0, QLatin1String(f)));

    Transaction t(db);
    for (int r = 0; r < items.rowCountLoaded(); ++r) {
        const QString code = items.value(r, QStringLiteral("BM")).toString();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) items.setValue(r, it.key(), it.value());
        if (code == tmpl) continue;
        Db::Exec(db, QStringLiteral("DELETE FROM YG_TC_CARD_SET WHERE LB = ? AND BM = ?"), {ProductCardRate, code});
        for (const QVariantList &rate : cardRates)
            Db::Exec(db, QStringLiteral("INSERT INTO YG_TC_CARD_SET (LB, BM, YBM, FTC, FTCFS, KTYPE) "
                                        "VALUES (?, ?, '', ?, ?, ?)"),
                     QVariantList{ProductCardRate, code} + rate);
    }
    if (!items.save()) return false;
    t.commit();
    // Loads the list again once the commit is done; `category` should be the one it was loaded
    // with, or the view changes to another filter.
    items.load(category);
    return true;
}

// ---- tiers ---------------------------------------------------------------------------------------

ProgressiveModel::ProgressiveModel(const QSqlDatabase &db, QObject *parent)
    : ListModel(db, QStringLiteral("YG_TC_LJ_SET"), parent), m_keys(std::make_shared<PickList>())
{
    setWriteMode(WriteMode::Batch);
    // Only the bounds can be edited in the grid; the subject and its key are read-only.
    setColumns({ListColumn::Text(QStringLiteral("YJ_ST"), QStringLiteral("业绩下限（元）"), 110),
                ListColumn::Text(QStringLiteral("YJ_ED"), QStringLiteral("业绩上限（元）"), 110),
                ListColumn::Pick(QStringLiteral("LB"), QStringLiteral("提成项目"),
                                 std::make_shared<PickList>(SubjectItems()), 90).ro(),
                ListColumn::Pick(QStringLiteral("TLB"), QStringLiteral("项目类别"), m_keys, 120).ro()});
    initNew = [](ListRow &row) {
        row.set(QStringLiteral("LB"), 1);
        row.set(QStringLiteral("TLB"), QString());
    };
    check = [this](const ListRow &row, int) {
        auto text = [&](const char *f) {
            const QVariant v = row.get(QLatin1String(f));
            return v.isNull() ? QString() : v.toString();
        };
        // The row's own ID goes along so that a stored tier is not reported as its own duplicate.
        // A null bound was turned into empty text above, which gives the message for a missing
        // bound.
        return CheckProgressive(database(), text("YJ_ST"), text("YJ_ED"), row.get(QStringLiteral("LB")).toInt(),
                                text("TLB"), row.get(QStringLiteral("ID")));
    };
}

void ProgressiveModel::loadNames()
{
    m_keys->setItems(CategoryKeyItems(database()));
}

void ProgressiveModel::load()
{
    setQuery(QStringLiteral("SELECT ID, YJ_ST, YJ_ED, LB, TLB FROM YG_TC_LJ_SET ORDER BY ID"));
    fetchAll();
}

bool ProgressiveModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::EditRole && index.isValid() && (flags(index) & Qt::ItemIsEditable)) {
        const QString field = columns()[index.column()].field;
        if (field == QLatin1String("YJ_ST") || field == QLatin1String("YJ_ED")) {
            // An emptied bound becomes 0 here, so the message for a missing bound is met by a
            // bound never typed.
            setBound(*this, index.row(), field, value);
            return true;
        }
    }
    return ListModel::setData(index, value, role);
}

TurnoverModel::TurnoverModel(const QSqlDatabase &db, QObject *parent)
    : ListModel(db, QStringLiteral("YG_TC_YJ_SET"), parent)
{
    setWriteMode(WriteMode::Batch);
    setColumns({ListColumn::Text(QStringLiteral("MST"), QStringLiteral("营业额下限(元)"), 120),
                ListColumn::Text(QStringLiteral("MED"), QStringLiteral("营业额上限(元)"), 120)});
    check = [this](const ListRow &row, int index) { return checkRow(row, index); };
}

void TurnoverModel::load()
{
    setQuery(QStringLiteral("SELECT ID, MST, MED FROM YG_TC_YJ_SET ORDER BY ID"));
    fetchAll();
}

bool TurnoverModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::EditRole && index.isValid() && (flags(index) & Qt::ItemIsEditable)) {
        // Both columns are bounds, so no field name has to be tested; a column added later would
        // be rounded as well.
        setBound(*this, index.row(), columns()[index.column()].field, value);
        return true;
    }
    return ListModel::setData(index, value, role);
}

QString TurnoverModel::checkRow(const ListRow &row, int index) const
{
    const QVariant low = row.get(QStringLiteral("MST"));
    const QVariant high = row.get(QStringLiteral("MED"));
    if (isEmptyValue(low)) return QStringLiteral("下限为空,请录入下限。");
    if (isEmptyValue(high)) return QStringLiteral("上限为空,请录入上限。");
    if (low.toLongLong() >= high.toLongLong()) return QStringLiteral("上限数值应大于下限。");
    for (int i = 0; i < rowCountLoaded(); ++i) {
        if (i == index) continue;
        // Only an identical pair is a duplicate: 0 to 1000 beside 500 to 2000 passes. The tests
        // for empty values are needed because a null reads as 0 and would match a bound of 0.
        if (value(i, QStringLiteral("MST")).toLongLong() == low.toLongLong() &&
            value(i, QStringLiteral("MED")).toLongLong() == high.toLongLong() &&
            !isEmptyValue(value(i, QStringLiteral("MST"))) && !isEmptyValue(value(i, QStringLiteral("MED"))))
            return QStringLiteral("记录重复,请重新录入。");
    }
    return {};
}

QString Commissions::CheckProgressive(const QSqlDatabase &db, const QString &lower, const QString &upper,
                                      int subject, const QString &key, const QVariant &exceptId)
{
    if (lower.trimmed().isEmpty()) return QStringLiteral("下限为空,请录入下限。");
    if (upper.trimmed().isEmpty()) return QStringLiteral("上限为空,请录入上限。");
    const std::optional<double> low = AmountValue(lower);
    const std::optional<double> high = AmountValue(upper);
    if (!low || !high) return DataError;
    // Rounded before they are compared, as they are when stored: 999.6 and 1000.4 both become 1000
    // and are refused as an empty range.
    const qint64 st = std::llround(*low), ed = std::llround(*high);
    if (st >= ed) return QStringLiteral("上限数值应大于下限。");
    // A new tier has no ID and binds null: "IS NOT NULL" is true for every stored row, whereas "<>
    // NULL" would be true for none and let duplicates through.
    const QVariant other = Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM YG_TC_LJ_SET WHERE YJ_ST = ? AND YJ_ED = ? "
                                                         "AND LB = ? AND COALESCE(TLB, '') = ? AND ID IS NOT ?"),
                                      {st, ed, subject, key, exceptId.isNull() ? QVariant() : exceptId});
    if (other.toInt() > 0) return QStringLiteral("记录重复,请重新录入。");
    return {};
}

void Commissions::DeleteProgressive(const QSqlDatabase &db, const QVariant &id)
{
    // The tier and its rates go in one transaction, so no rates stay behind without their tier.
    // They are found by the ID as text: tier 12 owns the rates with BM "12".
    Transaction t(db);
    Db::Exec(db, QStringLiteral("DELETE FROM YG_TC_SET WHERE LB = ? AND BM = ?"),
             {ProgressiveRate, QString::number(id.toLongLong())});
    Db::Exec(db, QStringLiteral("DELETE FROM YG_TC_LJ_SET WHERE ID = ?"), {id});
    t.commit();
}

void Commissions::DeleteTurnover(const QSqlDatabase &db, const QVariant &id)
{
    Transaction t(db);
    // The LB value tells the rates of turnover tier 12 from those of progressive tier 12, which
    // share the BM "12".
    Db::Exec(db, QStringLiteral("DELETE FROM YG_TC_SET WHERE LB = ? AND BM = ?"),
             {TurnoverRate, QString::number(id.toLongLong())});
    Db::Exec(db, QStringLiteral("DELETE FROM YG_TC_YJ_SET WHERE ID = ?"), {id});
    t.commit();
}

// ---- switches ------------------------------------------------------------------------------------

Switches Commissions::LoadSwitches()
{
    const TDM::SettingsBatch batch(*DM);
    Switches s;
    // A parameter not set yet takes its default: the cost and consumables switches are off, and
    // the cost is deducted before the discount.
    s.serviceCost = DM->GetSysParam(QStringLiteral("KCB"), QStringLiteral("0")) == QLatin1String("1");
    // The commission formula deducts the cost before the discount only for "1".
    s.serviceBeforeDiscount = DM->GetSysParam(QStringLiteral("TC_KCB1"), QStringLiteral("1")) == QLatin1String("1");
    s.productCost = DM->GetSysParam(QStringLiteral("CPKCB"), QStringLiteral("0")) == QLatin1String("1");
    // Here every value but "2" means before the discount, while the service switch above asks for
    // "1".
    s.productBeforeDiscount = DM->GetSysParam(QStringLiteral("TC_CPKCB1"), QStringLiteral("1")) != QLatin1String("2");
    s.consumables = DM->GetSysParam(QStringLiteral("TC_KCL"), QStringLiteral("0")) == QLatin1String("1");
    return s;
}

void Commissions::StoreSwitches(const Switches &before, const Switches &after)
{
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // The place is written as "1" or "2", not "1" or "0", because LoadSwitches looks for "2" in
    // the product parameter.
    auto place = [](bool beforeDiscount) { return beforeDiscount ? QStringLiteral("1") : QStringLiteral("2"); };
    // Only what differs is written, so an untouched parameter keeps its stored value or stays
    // unset. `before` has to be what LoadSwitches gave, or a change could be missed.
    if (before.serviceCost != after.serviceCost) DM->SetSysParam(QStringLiteral("KCB"), flag(after.serviceCost));
    if (before.serviceBeforeDiscount != after.serviceBeforeDiscount)
        DM->SetSysParam(QStringLiteral("TC_KCB1"), place(after.serviceBeforeDiscount));
    if (before.productCost != after.productCost) DM->SetSysParam(QStringLiteral("CPKCB"), flag(after.productCost));
    if (before.productBeforeDiscount != after.productBeforeDiscount)
        DM->SetSysParam(QStringLiteral("TC_CPKCB1"), place(after.productBeforeDiscount));
    if (before.consumables != after.consumables) DM->SetSysParam(QStringLiteral("TC_KCL"), flag(after.consumables));
}
