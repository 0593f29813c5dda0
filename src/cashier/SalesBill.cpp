/*
 * Keeps a sales bill in memory as a head, service lines, product lines and consumables, and moves
 * it between that draft and the tables XS_DAN, XS_CPS and XS_XHS. The column specs drive reading,
 * conversion, comparison and SQL, so a value's place in a row is its column's place in the spec.
 * Rows hold current values beside a snapshot of the stored ones, and the difference decides what
 * Write inserts or updates. Setting a column recomputes no money: after an edit, UpdateLineTotal,
 * UpdateTotals and UpdateChange build on each other in that order. Write works in one transaction
 * and checks the head's VER first.
 */
#include "cashier/SalesBill.h"

#include "cashier/BillQuery.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"

#include <QSqlRecord>
#include <cmath>

namespace {
using Kind = BillRow::Kind;
using Table = BillRow::Table;

// One column's name and the kind its values are converted to. The name goes into the SQL as it
// stands, so it must match the database column.
struct ColumnSpec
{
    const char *name;
    Kind kind;
};

// The tables' columns in schema order, without ID.
const ColumnSpec HeadColumns[] = {
    {"DNO", Kind::Text},     {"M_SDNO", Kind::Text},   {"KH_TYPE", Kind::Text}, {"KH_ID", Kind::Text},
    {"CARDNO", Kind::Text},  {"KH_NAME", Kind::Text},  {"KH_SEX", Kind::Text},  {"KH_TEL", Kind::Text},
    {"KH_QK", Kind::Whole},  {"KLY", Kind::Whole},     {"C_MK", Kind::Whole},   {"C_WK", Kind::Whole},
    {"FJCW", Kind::Text},    {"CWID", Kind::Whole},    {"SP", Kind::Text},      {"SPID", Kind::Whole},
    {"DSTATUS", Kind::Text}, {"M_FWS", Kind::Number},  {"M_CPS", Kind::Number}, {"M_HJ", Kind::Number},
    {"M_YH", Kind::Number},  {"M_YS", Kind::Number},   {"M_XJ", Kind::Number},  {"M_HY", Kind::Number},
    {"M_XY", Kind::Number},  {"M_DJ", Kind::Number},   {"M_DX", Kind::Number},  {"M_JF", Kind::Number},
    {"M_KQ", Kind::Number},  {"M_MD", Kind::Number},   {"M_ZL", Kind::Number},  {"M_JC", Kind::Whole},
    {"X_JF", Kind::Number},  {"HYCARD", Kind::Text},   {"JS_TYPE", Kind::Whole}, {"SDNOS", Kind::Text},
    {"HSDNO", Kind::Text},   {"HFTX1", Kind::Whole},   {"RU_MEMO", Kind::Text}, {"RU_DATE", Kind::Time},
    {"RU_MAN", Kind::Text},  {"VER", Kind::Whole},
};

// CP_COU is whole here, so a count typed as "2.5" is stored as 3; the consumables' CP_COU is a
// number and keeps 2.5.
const ColumnSpec LineColumns[] = {
    {"DNO", Kind::Text},      {"CP_LB", Kind::Text},    {"BM", Kind::Text},       {"CP_DW", Kind::Text},
    {"CP_JG", Kind::Number},  {"CP_COU", Kind::Whole},  {"CP_YH", Kind::Number},  {"CP_HJ", Kind::Number},
    {"JCXF", Kind::Whole},    {"TC_MAN1", Kind::Text},  {"TC_MAN2", Kind::Text},  {"TC_MAN3", Kind::Text},
    {"TC_MAN4", Kind::Text},  {"TC_KD1", Kind::Whole},  {"TC_KD2", Kind::Whole},  {"TC_KD3", Kind::Whole},
    {"TC_KD4", Kind::Whole},  {"TC1", Kind::Number},    {"TC2", Kind::Number},    {"TC3", Kind::Number},
    {"TC4", Kind::Number},    {"ZW1", Kind::Text},      {"ZW2", Kind::Text},      {"ZW3", Kind::Text},
    {"YJ1", Kind::Number},    {"YJ2", Kind::Number},    {"YJ3", Kind::Number},    {"PJ1", Kind::Text},
    {"PJ2", Kind::Text},      {"PJ3", Kind::Text},      {"CP_GHS", Kind::Text},   {"RU_DATE", Kind::Time},
    {"HFTX1", Kind::Whole},
};

// DNO and RU_DATE must be in all three specs: Write fills both in every new row by looking up
// their index without a check for -1.
const ColumnSpec ConsumableColumns[] = {
    {"DNO", Kind::Text},     {"XMBM", Kind::Text},  {"CP_BM", Kind::Text},   {"CP_DW", Kind::Text},
    {"CP_JG", Kind::Number}, {"CP_COU", Kind::Number}, {"LY_BM", Kind::Text}, {"RU_DATE", Kind::Time},
    {"RU_CK", Kind::Text},
};

// A spec split into parallel lists: columns[i] has kind kinds[i], and the same i indexes a row's
// m_values and m_stored.
struct TableSpec
{
    QString name;
    QStringList columns;
    QList<Kind> kinds;
};

// N is deduced from the array, so a column added to a spec needs no count kept elsewhere.
template <std::size_t N>
TableSpec makeSpec(const char *name, const ColumnSpec (&specs)[N])
{
    TableSpec t;
    t.name = QLatin1String(name);
    for (const ColumnSpec &c : specs) {
        t.columns << QLatin1String(c.name);
        t.kinds << c.kind;
    }
    return t;
}

// The array is indexed by the enumerator's value, so its order must be that of Table: head, line,
// consumable. It is built at the first call, and the references handed out stay valid for the rest
// of the run.
const TableSpec &specOf(Table table)
{
    static const TableSpec Specs[] = {makeSpec("XS_DAN", HeadColumns), makeSpec("XS_CPS", LineColumns),
                                      makeSpec("XS_XHS", ConsumableColumns)};
    return Specs[int(table)];
}

// The place of a column in the spec, or -1 for an unknown name. The comparison is case-sensitive:
// "dno" does not find DNO.
int indexIn(const TableSpec &spec, QAnyStringView column)
{
    // The names are ASCII: one of another length is another name.
    const qsizetype size = column.size();
    for (int i = 0; i < spec.columns.size(); ++i)
        if (spec.columns[i].size() == size && QAnyStringView::compare(spec.columns[i], column) == 0) return i;
    return -1;
}

// Columns no caller sets: DNO is given once by the bill, M_JC is read by
// reports and never written by the cashier, VER (the head's change stamp) is
// kept by the write.
bool neverSet(Table table, QAnyStringView column)
{
    // DNO is refused in every table, while M_JC and VER are refused for the head alone. Code in
    // this file that must write them goes to m_values directly.
    if (QAnyStringView::compare(column, QLatin1String("DNO")) == 0) return true;
    return table == Table::Head && (QAnyStringView::compare(column, QLatin1String("M_JC")) == 0 ||
                                    QAnyStringView::compare(column, QLatin1String("VER")) == 0);
}

// A value in the column's kind; nullopt when it is not one. Null stays null
// (an empty QVariant, which binds NULL); an empty text makes a number or
// time column null and stays an empty text in a text column.
std::optional<QVariant> convert(Kind kind, const QVariant &in)
{
    if (!in.isValid() || in.isNull()) return QVariant();
    const bool isText = in.typeId() == QMetaType::QString;
    if (isText && kind != Kind::Text && in.toString().trimmed().isEmpty()) return QVariant();
    bool ok = false;
    switch (kind) {
    case Kind::Text:
        return QVariant(in.toString());
    case Kind::Whole: {
        const qint64 n = isText ? in.toString().trimmed().toLongLong(&ok) : in.toLongLong(&ok);
        if (ok) return QVariant(n);
        // Text with a fraction fails as an integer and is read as a double, then rounded with
        // halves away from zero: "12.5" gives 13 and "-12.5" gives -13. Infinity and NaN are
        // refused before llround, which has no defined result for them.
        const double d = isText ? in.toString().trimmed().toDouble(&ok) : in.toDouble(&ok);
        if (!ok || !std::isfinite(d)) return std::nullopt;
        return QVariant(qint64(std::llround(d)));
    }
    case Kind::Number: {
        const double d = isText ? in.toString().trimmed().toDouble(&ok) : in.toDouble(&ok);
        if (!ok || !std::isfinite(d)) return std::nullopt;
        return QVariant(d);
    }
    case Kind::Time: {
        // Times are held as text in the stored form, so a time set by a caller and one read from
        // the database compare as equal text in state().
        const QString text = DateUtil::StoredText(in);
        if (text.isEmpty()) return std::nullopt;
        return QVariant(text);
    }
    }
    return std::nullopt;
}

// ID comes first, ahead of the spec's columns; readRow relies on that order.
QString selectList(const TableSpec &spec)
{
    return QStringLiteral("ID, ") + spec.columns.join(QStringLiteral(", "));
}

} // namespace

// Builds a row from the query's current record, which must come from selectList of the same table.
// Values go straight into m_values, past set(), so DNO and VER are filled and a stored CP_YH above
// 1 is not cut.
BillRow SalesBill::readRow(SqlQuery &q, BillRow::Table table)
{
    const TableSpec &spec = specOf(table);
    BillRow row(table);
    for (int i = 0; i < spec.columns.size(); ++i) {
        // Field 0 is the ID, so the spec's column i is field i + 1.
        const QVariant raw = q.value(i + 1);
        const std::optional<QVariant> v = convert(spec.kinds[i], raw);
        row.m_values[i] = v ? *v : raw; // a stored value not of the column's kind is kept as read
    }
    // Taking the snapshot after all values are in makes a freshly read row Stored, even where
    // convert changed a value's form.
    row.markStored(q.value(0));
    return row;
}

// ---- BillRow ----------------------------------------------------------------------

BillRow::BillRow(Table table) : m_table(table), m_values(specOf(table).columns.size())
{
}

const QStringList &BillRow::Columns(Table table)
{
    return specOf(table).columns;
}

// An unknown column counts as text rather than raising an error.
BillRow::Kind BillRow::KindOf(Table table, QAnyStringView column)
{
    const TableSpec &spec = specOf(table);
    const int i = indexIn(spec, column);
    return i < 0 ? Kind::Text : spec.kinds[i];
}

QString BillRow::TableName(Table table)
{
    return specOf(table).name;
}

int BillRow::indexOf(QAnyStringView column) const
{
    return indexIn(specOf(m_table), column);
}

// Derived on each call, not kept as a flag: a column changed and then set back to its old value
// makes the row Stored again. An empty snapshot means the row was never written.
BillRow::State BillRow::state() const
{
    if (m_deleted) return State::Deleted;
    if (m_stored.isEmpty()) return State::New;
    return m_values == m_stored ? State::Stored : State::Changed;
}

// An unknown column gives the same null as a column that is null, so a misspelt name goes
// unreported.
QVariant BillRow::value(QAnyStringView column) const
{
    const int i = indexOf(column);
    return i < 0 ? QVariant() : m_values[i];
}

// Converts and stores one value. False means the column is unknown, kept from callers, or the
// value does not fit its kind; the row is then unchanged.
bool BillRow::set(QAnyStringView column, const QVariant &value)
{
    const int i = indexOf(column);
    if (i < 0 || neverSet(m_table, column)) return false;
    std::optional<QVariant> v = convert(specOf(m_table).kinds[i], value);
    if (!v) return false;
    // A line's factor is capped at 1, so 1.2 becomes 1 and a line never costs more than count
    // times price. Null and values up to 1 pass as given.
    if (m_table == Table::Line && QAnyStringView::compare(column, QLatin1String("CP_YH")) == 0 && !v->isNull() &&
        v->toDouble() > 1)
        *v = QVariant(1.0);
    m_values[i] = *v;
    return true;
}

// For a new row the columns that are not null, DNO included once it is given; for a stored row
// those that differ from the snapshot.
QStringList BillRow::changedColumns() const
{
    QStringList out;
    const QStringList &columns = Columns(m_table);
    for (int i = 0; i < columns.size(); ++i) {
        const bool changed = m_stored.isEmpty() ? !m_values[i].isNull() : m_values[i] != m_stored[i];
        if (changed) out << columns[i];
    }
    return out;
}

// Makes the current values the new baseline. It must run after the last change to m_values, or
// that change would show as pending again.
void BillRow::markStored(const QVariant &id)
{
    m_id = id;
    m_stored = m_values;
    m_deleted = false;
}

// ---- SalesBill ----------------------------------------------------------------------

SalesBill::SalesBill() : m_head(Table::Head)
{
}

QString SalesBill::LineKindCode(LineKind kind)
{
    return kind == Service ? BillQuery::ServiceLines : BillQuery::ProductLines;
}

// Gives the row the bill's present number. On a new bill this may be provisional; Claim can
// replace it.
BillRow SalesBill::newRow(Table table) const
{
    BillRow row(table);
    row.m_values[row.indexOf(QLatin1String("DNO"))] = billNo();
    return row;
}

// A new draft in memory only; nothing is reserved in the database until Write. DNO and VER are put
// in directly because set() refuses them.
SalesBill SalesBill::Create(const QString &billNo)
{
    SalesBill bill;
    BillRow &h = bill.m_head;
    h.m_values[h.indexOf(QLatin1String("DNO"))] = billNo;
    h.m_values[h.indexOf(QLatin1String("VER"))] = qint64(0);
    h.set("DSTATUS", StateOpen);
    for (const char *money : {"M_HJ", "M_YH", "M_YS", "M_DX", "M_JF"}) h.set(money, 0.0);
    h.set("KLY", 0);
    h.set("C_MK", 1);
    h.set("C_WK", 0);
    h.set("CARDNO", QString());
    return bill;
}

// Reads the head first and returns nothing when the number has no bill. Lines and consumables come
// in ID order. Lines whose CP_LB is neither of the two kinds are not loaded, so Write leaves them
// alone.
std::optional<SalesBill> SalesBill::Load(const QSqlDatabase &db, const QString &billNo)
{
    const TableSpec &head = specOf(Table::Head);
    SqlQuery qh(db, QStringLiteral("SELECT ") + selectList(head) + QStringLiteral(" FROM XS_DAN WHERE DNO = ?"),
                SqlQuery::Keep);
    qh.add(billNo).exec();
    if (!qh.next()) return std::nullopt;

    SalesBill bill;
    bill.m_head = readRow(qh, Table::Head);
    const QString number = bill.billNo(); // as stored

    const TableSpec &lines = specOf(Table::Line);
    SqlQuery ql(db, QStringLiteral("SELECT ") + selectList(lines) +
                        QStringLiteral(" FROM XS_CPS WHERE DNO = ? AND CP_LB IN (?, ?) ORDER BY ID"),
                SqlQuery::Keep);
    ql.add(number).add(BillQuery::ServiceLines).add(BillQuery::ProductLines).exec();
    while (ql.next()) {
        const BillRow row = readRow(ql, Table::Line);
        bill.m_lines[row.text("CP_LB") == BillQuery::ServiceLines ? Service : Product].append(row);
    }

    const TableSpec &consumables = specOf(Table::Consumable);
    SqlQuery qc(db, QStringLiteral("SELECT ") + selectList(consumables) +
                        QStringLiteral(" FROM XS_XHS WHERE DNO = ? ORDER BY ID"),
                SqlQuery::Keep);
    qc.add(number).exec();
    while (qc.next()) bill.m_consumables.append(readRow(qc, Table::Consumable));
    return bill;
}

// Judged by the stored DSTATUS, not the draft's: setting the status to settled does not make the
// bill Settled until it has been written.
SalesBill::State SalesBill::state() const
{
    if (m_head.m_stored.isEmpty()) return State::New;
    const int i = m_head.indexOf(QLatin1String("DSTATUS"));
    return m_head.m_stored[i].toString() == StateSettled ? State::Settled : State::Held;
}

// A bill that was never stored is pending even without lines, since its head is New. Removed rows
// are asked about separately because they are no longer in the line lists.
bool SalesBill::hasPendingChanges() const
{
    if (m_head.state() != BillRow::State::Stored || !m_removed.isEmpty()) return true;
    auto pending = [](const QList<BillRow> &rows) {
        for (const BillRow &r : rows)
            if (r.state() != BillRow::State::Stored) return true;
        return false;
    };
    return pending(m_lines[Service]) || pending(m_lines[Product]) || pending(m_consumables);
}

// CP_LB is set here because Load picks lines by it. The reference points into the list, so it must
// not be used after another line is added or removed.
BillRow &SalesBill::addLine(LineKind kind)
{
    BillRow row = newRow(Table::Line);
    row.set("CP_LB", LineKindCode(kind));
    m_lines[kind].append(row);
    return m_lines[kind].last();
}

// The index must be valid. A line never stored just disappears; a stored one moves to m_removed,
// so that Write can delete it by its ID.
void SalesBill::removeLine(LineKind kind, int index)
{
    BillRow row = m_lines[kind].takeAt(index);
    if (row.m_stored.isEmpty()) return;
    row.m_deleted = true;
    m_removed.append(row);
}

BillRow &SalesBill::addConsumable()
{
    m_consumables.append(newRow(Table::Consumable));
    return m_consumables.last();
}

void SalesBill::removeConsumable(int index)
{
    BillRow row = m_consumables.takeAt(index);
    if (row.m_stored.isEmpty()) return;
    row.m_deleted = true;
    m_removed.append(row);
}

// ---- money ---------------------------------------------------------------------------

std::optional<double> SalesBill::LineTotal(qint64 count, double price, double factor, const QString &roundingMode)
{
    // Multiplied in long double and narrowed once, so that intermediate rounding does not push a
    // result across a rounding boundary: 2 × 49.9 × 0.8 is 79.84 before the rounding mode applies.
    const long double product =
        static_cast<long double>(count) * static_cast<long double>(price) * static_cast<long double>(factor);
    return Rounding::LineTotal(static_cast<double>(product), roundingMode);
}

// A total typed by hand gets the same rounding as a computed one, and is rounded to the cent when
// the mode yields no value.
double SalesBill::TypedLineTotal(double typed, const QString &roundingMode)
{
    return Rounding::LineTotal(typed, roundingMode).value_or(Rounding::ToCent(typed));
}

// When the rounding yields no value, CP_HJ keeps its previous amount. The bill's totals are not
// touched; UpdateTotals must follow.
void SalesBill::UpdateLineTotal(LineKind kind, int index, const QString &roundingMode)
{
    BillRow &row = m_lines[kind][index];
    if (const std::optional<double> total =
            LineTotal(row.whole("CP_COU"), row.number("CP_JG"), row.number("CP_YH"), roundingMode))
        row.set("CP_HJ", *total);
}

// Lines with JCXF 1 are left out of the money: lines of 200 and 100, the second with JCXF 1, give
// 300 - 100 = 200.
double SalesBill::ServicesTotal() const
{
    long double all = 0, fromCounts = 0;
    for (const BillRow &r : m_lines[Service]) {
        all += r.number("CP_HJ");
        if (r.whole("JCXF") == 1) fromCounts += r.number("CP_HJ");
    }
    return static_cast<double>(all - fromCounts);
}

double SalesBill::ProductsTotal() const
{
    long double all = 0;
    for (const BillRow &r : m_lines[Product]) all += r.number("CP_HJ");
    return static_cast<double>(all);
}

// Sums the lines' CP_HJ as they stand, so line totals must be current. Services 200 and products
// 50 give M_HJ 250; with M_YH 30, M_YS becomes 220. M_ZL is not refreshed here.
void SalesBill::UpdateTotals()
{
    const double services = ServicesTotal(), products = ProductsTotal();
    const double total = static_cast<double>(static_cast<long double>(services) + products);
    m_head.set("M_FWS", services);
    m_head.set("M_CPS", products);
    m_head.set("M_HJ", total);
    m_head.set("M_YS", static_cast<double>(static_cast<long double>(total) - m_head.number("M_YH")));
}

// What was paid less what is owed, to two decimals. Cash 100 and member card 50 make 150; due 220,
// less debt 20 and points cash 60, makes 140; the change is 10. A negative result means the
// payment falls short.
double SalesBill::Change(double cash, double memberCard, double bankCard, double vouchers, double due, double debt,
                         double pointsCash)
{
    const long double paid = static_cast<long double>(cash) + memberCard + bankCard + vouchers;
    const long double owed = static_cast<long double>(due) - debt - pointsCash;
    return Rounding::RoundByDivision(static_cast<double>(paid - owed), 2);
}

// Reads M_YS from the head, so it must come after UpdateTotals when lines or M_YH have changed.
void SalesBill::UpdateChange()
{
    const BillRow &h = m_head;
    m_head.set("M_ZL", Change(h.number("M_XJ"), h.number("M_HY"), h.number("M_XY"), h.number("M_DJ"), h.number("M_YS"),
                              h.number("M_KQ"), h.number("M_DX")));
}

// ---- writing ---------------------------------------------------------------------------

namespace {
// The columns an insert writes (all but M_JC) and its statement, with and
// without the ID; a null RU_DATE takes the clock's now.
struct Insert
{
    // The spec positions of the written columns, in the order of the statement's marks; values
    // must be bound in this order.
    QList<int> indexes;
    QString sql, sqlWithId;
};

// Names, indexes and marks grow together, so leaving out M_JC keeps them aligned. With the ID
// there is one more mark, and ID is the first column.
Insert makeInsert(Table table)
{
    Insert ins;
    QStringList names;
    const QStringList &columns = BillRow::Columns(table);
    for (int i = 0; i < columns.size(); ++i) {
        if (table == Table::Head && columns[i] == QLatin1String("M_JC")) continue;
        names << columns[i];
        ins.indexes << i;
    }
    auto sql = [&](bool withId) -> QString {
        const QStringList marks(names.size() + (withId ? 1 : 0), QStringLiteral("?"));
        return QStringLiteral("INSERT INTO ") + BillRow::TableName(table) + QStringLiteral(" (") +
               (withId ? QStringLiteral("ID, ") : QString()) + names.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    ins.sql = sql(false);
    ins.sqlWithId = sql(true);
    return ins;
}

const Insert &insertColumns(Table table)
{
    static const Insert Inserts[] = {makeInsert(Table::Head), makeInsert(Table::Line), makeInsert(Table::Consumable)};
    return Inserts[int(table)];
}

} // namespace

// Writes DNO past set(), which refuses it. Only a new bill is renumbered; on stored rows this
// would count as a change.
void SalesBill::renumber(const QString &number)
{
    auto setDno = [&number](BillRow &r) { r.m_values[r.indexOf(QLatin1String("DNO"))] = number; };
    setDno(m_head);
    for (QList<BillRow> &rows : m_lines)
        for (BillRow &r : rows) setDno(r);
    for (BillRow &r : m_consumables) setDno(r);
}

// Secures the right to write. A new bill claims its number and passes a different one on to all
// its rows; a stored bill must still have the VER it was loaded with. Loaded at VER 3 and found at
// 4, it raises BillChanged, because someone else has written it since.
void SalesBill::Claim(const QSqlDatabase &db)
{
    if (state() == State::New) {
        const QString number = DM->ClaimDanNo(4, billNo());
        if (number != billNo()) renumber(number);
        return;
    }
    const QVariantList stored =
        Db::KeptValues(db, QStringLiteral("SELECT DSTATUS, VER FROM XS_DAN WHERE ID = ?"), {m_head.id()});
    if (stored.isEmpty()) throw BillChanged(GoneText);
    if (stored.value(1).toLongLong() == m_head.storedValue("VER").toLongLong()) return;
    // The settled text is chosen only if the draft was loaded unsettled; a bill already settled
    // when loaded gets the general one.
    const bool settledNow = stored.value(0).toString() == StateSettled;
    throw BillChanged(settledNow && state() != State::Settled ? SettledMeanwhileText : ChangedText);
}

void SalesBill::Write(const QSqlDatabase &db)
{
    // The work is done on a copy, which replaces the draft only once the
    // transaction has committed: a failure leaves the draft as it was.
    if (!hasPendingChanges()) return;
    SalesBill next = *this;
    Transaction t(db);
    next.Claim(db);
    const QString number = next.billNo();

    // The number is read after Claim, and rows are deleted by ID and DNO together, so only a row
    // of this bill can go.
    for (const BillRow &r : next.m_removed) {
        SqlQuery q(db, QStringLiteral("DELETE FROM ") + BillRow::TableName(r.m_table) +
                           QStringLiteral(" WHERE ID = ? AND DNO = ?"));
        q.add(r.m_id).add(number).exec();
    }
    next.m_removed.clear();

    // A stored row: its changed columns, refused when the row is gone.
    auto update = [&db](BillRow &r) {
        QString sql = QStringLiteral("UPDATE ") + BillRow::TableName(r.m_table) + QStringLiteral(" SET ");
        QVariantList values;
        const QStringList &columns = BillRow::Columns(r.m_table);
        for (int i = 0; i < columns.size(); ++i) {
            // Only differing columns are written, so a column untouched in this draft is not
            // overwritten with its old value. Callers pass rows that differ somewhere; otherwise
            // the SET list would be empty.
            if (r.m_values[i] == r.m_stored[i]) continue;
            if (!values.isEmpty()) sql += QStringLiteral(", ");
            sql += columns[i] + QStringLiteral(" = ?");
            values << r.m_values[i];
        }
        sql += QStringLiteral(" WHERE ID = ?");
        values << r.m_id;
        // Any count but 1 raises an error, which leaves Write before the commit and so drops the
        // whole write.
        if (Db::KeptChange(db, sql, values) != 1) throw AppError(GoneText);
        r.markStored(r.m_id);
    };
    // A new row's values for the insert's columns, with DNO the bill's and a
    // missing RU_DATE the clock's now.
    auto newValues = [&number](BillRow &r, const Insert &ins) {
        r.m_values[r.indexOf(QLatin1String("DNO"))] = number;
        // A reference into the row, so the time filled in is both bound to the insert and kept in
        // the row.
        QVariant &date = r.m_values[r.indexOf(QLatin1String("RU_DATE"))];
        if (date.isNull()) date = DateUtil::NowText();
        QVariantList values;
        values.reserve(ins.indexes.size() + 1);
        for (int i : ins.indexes) values << r.m_values[i];
        return values;
    };

    auto writeRows = [&](QList<BillRow> &rows, Table table) {
        const Insert &ins = insertColumns(table);
        for (BillRow &r : rows) {
            const BillRow::State s = r.state();
            if (s == BillRow::State::New) {
                // The arguments are evaluated first: newValues completes the row and the insert
                // returns its ID before markStored takes the snapshot.
                r.markStored(Db::KeptInsert(db, ins.sql, newValues(r, ins)));
            } else if (s == BillRow::State::Changed) {
                update(r);
            }
        }
    };
    writeRows(next.m_lines[Service], Table::Line);
    writeRows(next.m_lines[Product], Table::Line);
    writeRows(next.m_consumables, Table::Consumable);

    BillRow &h = next.m_head;
    if (h.state() == BillRow::State::New) {
        const Insert &ins = insertColumns(Table::Head);
        const QVariant id = DM->NewDanID(4); // 0 for a shop's first bill
        QVariantList values = newValues(h, ins);
        // The ID goes in front because sqlWithId names it first. With a null ID the plain
        // statement is used and the insert's returned ID is taken.
        if (!id.isNull()) values.prepend(id);
        const QVariant inserted = Db::KeptInsert(db, id.isNull() ? ins.sql : ins.sqlWithId, values);
        h.markStored(id.isNull() ? inserted : QVariant(id.toLongLong())); // as it reads back
    } else {
        // Every write of a stored bill moves its change stamp on.
        h.m_values[h.indexOf(QLatin1String("VER"))] = h.storedValue("VER").toLongLong() + 1;
        update(h);
    }

    // The copy now holds the new IDs and fresh snapshots; once it replaces the draft, a second
    // Write finds nothing pending.
    t.commit();
    *this = std::move(next);
}

// Returns to the values last read or written; a new row has none and keeps what it holds.
void BillRow::revert()
{
    if (!m_stored.isEmpty()) m_values = m_stored;
}

// Null covers three cases: an unknown column, a row never stored, and a stored null.
QVariant BillRow::storedValue(QAnyStringView column) const
{
    const int i = indexOf(column);
    return i < 0 || m_stored.isEmpty() ? QVariant() : m_stored[i];
}
