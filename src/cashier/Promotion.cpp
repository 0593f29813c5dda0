/*
 * Reads and stores the promotion switch and its period through DM's parameters, and backs a grid
 * in which the factor and target of in-use services or products are edited. A typed factor runs
 * from setData through CheckFactor into ListModel, which keeps it in the row being edited until
 * that row is posted. Rows exist only after load has run, so it comes before applyFirstToAll.
 * Services and products share the code and differ in table and columns.
 */
#include "cashier/Promotion.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"

#include <QRegularExpression>

namespace {
const QString DateForm = QStringLiteral("yyyy-MM-dd");

// QDate::fromString yields an invalid date for empty text, another layout or an impossible day
// such as 30 February, and all of these fall back to today. The fallback is worked out on each
// call and not stored here, so an unset date moves along with the calendar.
QDate dateOf(const QString &key)
{
    const QDate d = QDate::fromString(DM->GetTextParam(key), DateForm);
    return d.isValid() ? d : Clock::today();
}
} // namespace

Promotion::Settings Promotion::Load()
{
    Settings s;
    s.on = DM->GetSysParam(QStringLiteral("CX_FA"), QStringLiteral("0")) == QLatin1String("1");
    s.start = dateOf(QStringLiteral("CX_ST"));
    s.end = dateOf(QStringLiteral("CX_ED"));
    return s;
}

// The dates go out in the same DateForm that dateOf parses; changing one side alone would turn
// stored dates into today on the next Load.
void Promotion::Save(const Settings &settings)
{
    DM->SetSysParam(QStringLiteral("CX_FA"), settings.on ? QStringLiteral("1") : QStringLiteral("0"));
    DM->SetSysParam(QStringLiteral("CX_ST"), settings.start.toString(DateForm));
    DM->SetSysParam(QStringLiteral("CX_ED"), settings.end.toString(DateForm));
}

Promotion::Factor Promotion::CheckFactor(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]*)?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch()) return {1, QStringLiteral("录入的数据错误，请重新录入。")};
    const double v = t.toDouble();
    // A negative factor would sell below nothing.
    if (v > 1 || v < 0) return {1, QStringLiteral("数据错误，请重新录入。")};
    return {v, {}};
}

std::shared_ptr<PickList> Promotion::Targets()
{
    return PickList::Fixed({{QStringLiteral("0"), QStringLiteral("全部")},
                            {QStringLiteral("1"), QStringLiteral("会员")},
                            {QStringLiteral("2"), QStringLiteral("散客")}});
}

Promotion::ItemList::ItemList(const QSqlDatabase &db, Kind kind, std::shared_ptr<PickList> categories,
                              std::shared_ptr<PickList> units, QObject *parent)
    : ListModel(db, kind == Kind::Service ? QStringLiteral("BASE_FW") : QStringLiteral("BASE_CP"), parent),
      m_kind(kind)
{
    setWriteMode(WriteMode::PerRow);
    const bool service = kind == Kind::Service;
    QList<ListColumn> cols{ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码"), 70).ro(),
                           ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称"), 140),
                           ListColumn::Pick(QStringLiteral("FLB"), QStringLiteral("类别"), categories, 90),
                           ListColumn::Pick(QStringLiteral("FDW"), QStringLiteral("单位"), units, 60)};
    if (service) {
        cols.append(ListColumn::Money(QStringLiteral("FJG"), QStringLiteral("售价(元)")));
        // Runs before the check, factor and target columns are appended, so it locks just the five
        // columns present so far. Moving it further down would make the promotion settings of
        // services uneditable.
        for (ListColumn &c : cols) c.readOnly = true;
    } else {
        cols.append(ListColumn::Money(QStringLiteral("FCGJG"), QStringLiteral("进货价(元)")));
        cols.append(ListColumn::Money(QStringLiteral("FCBJG"), QStringLiteral("成本价(元)")));
        cols.append(ListColumn::Money(QStringLiteral("FJG"), QStringLiteral("销售价(元)")));
    }
    cols.append(ListColumn::Check(QStringLiteral("FDZ"), QStringLiteral("参与打折")));
    cols.append(ListColumn::Check(QStringLiteral("FJF"), QStringLiteral("参与积分")));
    ListColumn factor = ListColumn::Text(QStringLiteral("FJZK"), QStringLiteral("促销折扣"), 70);
    // Taken before the append, so the size equals the index the factor column is about to get: 7
    // for services, 9 for products. data and setData recognise the column by this number, so
    // columns added in front of it must go in above this line.
    m_factorColumn = int(cols.size());
    cols.append(factor);
    cols.append(ListColumn::Pick(QStringLiteral("FCXDX"), QStringLiteral("促销对象"), Targets(), 70));
    setColumns(cols);
}

void Promotion::ItemList::load(const QString &category)
{
    cancel();
    const QString table = m_kind == Kind::Service ? QStringLiteral("BASE_FW") : QStringLiteral("BASE_CP");
    const QString fields = QStringLiteral("SELECT ID, BM, NAME, FLB, FDW, FJG, FCGJG, FCBJG, FDZ, FJF, FJZK, FCXDX FROM ");
    // Services are read without FCGJG and FCBJG, matching the constructor, which gives them no
    // purchase or cost price column.
    const QString serviceFields = QStringLiteral("SELECT ID, BM, NAME, FLB, FDW, FJG, FDZ, FJF, FJZK, FCXDX FROM ");
    const QString head = (m_kind == Kind::Service ? serviceFields : fields) + table + QStringLiteral(" WHERE FZT = 1");
    if (category.isEmpty())
        setQuery(head + QStringLiteral(" ORDER BY BM"));
    else
        setQuery(head + QStringLiteral(" AND FLB = ? ORDER BY BM"), {category});
    fetchAll();
}

void Promotion::ItemList::applyFirstToAll()
{
    fetchAll();
    if (rowCountLoaded() == 0) return;
    // Both values are copied out before the walk, which also sets row 0 itself.
    const QVariant factor = value(0, QStringLiteral("FJZK"));
    const QVariant target = value(0, QStringLiteral("FCXDX"));
    try {
        // Setting a value in row r makes the list post row r - 1 first. If that post is refused,
        // editingRow stays at r - 1 and the check inside the loop ends the walk.
        for (int r = 0; r < rowCountLoaded(); ++r) {
            setValue(r, QStringLiteral("FJZK"), factor);
            setValue(r, QStringLiteral("FCXDX"), target);
            // A refused post keeps the walk on the previous row: stop there.
            if (editingRow() >= 0 && editingRow() != r) return;
        }
    } catch (const DbError &) {
    }
    const int last = rowCountLoaded() - 1;
    Q_EMIT dataChanged(index(0, 0), index(last, columnCount() - 1));
}

QVariant Promotion::ItemList::data(const QModelIndex &index, int role) const
{
    // The editor is opened with the displayed text, the same text setData compares against to tell
    // an untouched editor from a change.
    if (role == Qt::EditRole && index.column() == m_factorColumn) return displayText(index.row(), index.column());
    return ListModel::data(index, role);
}

bool Promotion::ItemList::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != m_factorColumn) return ListModel::setData(index, value, role);
    // An editor left without a change writes nothing.
    if (value.toString() == displayText(index.row(), index.column())) return false;
    const Factor f = CheckFactor(value.toString());
    if (!f.message.isEmpty()) ShowInfo(f.message);
    // A refused text is still written, as the factor 1: typing "1.5" shows the message and then
    // stores 1, the full price.
    return ListModel::setData(index, f.value, role);
}
