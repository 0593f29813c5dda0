/*
 * Creates, stores, audits and prints stock-in, stock-out and stocktaking documents. A document is
 * a Head, one row of JXC_DAN, and a LineModel of JXC_CPS rows tied to it by the document number.
 * Edits wait in the model until Save, Audit or CancelAudit writes head and lines in one
 * transaction through WriteShown. Auditing a stock-in or stock-out also moves the product stock
 * BASE_CP.FKC in that transaction. A stocktaking moves no stock itself: after its audit, Adjust
 * turns the differences into new stock-in and stock-out documents that are audited in their turn.
 */
#include "catalogue/StockDocuments.h"

#include "catalogue/CatalogueItems.h"
#include "core/Clock.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Errors.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Rounding.h"
#include "core/TextUtil.h"
#include "core/Unit_DM.h"

#include <QColor>
#include <cmath>
#include <functional>

namespace StockDocuments {
namespace {
// Fields of a line row. Columns, product copying and the edit rules must use the same names, so
// they are spelled once here.
const QString F_BM = QStringLiteral("BM");
const QString F_DNO = QStringLiteral("CP_DNO");
const QString F_LB = QStringLiteral("CP_LB");
const QString F_DW = QStringLiteral("CP_DW");
const QString F_COU = QStringLiteral("CP_COU");
const QString F_JG = QStringLiteral("CP_JG");
const QString F_HJ = QStringLiteral("CP_HJ");
const QString F_GHS = QStringLiteral("GHS_BM");
const QString F_SC = QStringLiteral("SC_DATE");
const QString F_KCOU = QStringLiteral("CP_KCOU");
const QString F_CYCOU = QStringLiteral("CP_CYCOU");
const QString BadNumber = QStringLiteral("录入的数据错误，请重新录入。");

// Expects three result columns: code, label and name. A null separator shows the name alone; with
// ":" the label 0012 and the name Comb show as "0012:Comb", while the stored value stays the code.
QList<PickList::Item> ReadItems(const QSqlDatabase &db, const QString &sql, const QString &separator)
{
    QList<PickList::Item> items;
    QSqlQuery q = Db::Exec(db, sql);
    while (q.next()) {
        const QString code = q.value(0).toString();
        const QString label = q.value(1).toString();
        items.append({code, separator.isNull() ? q.value(2).toString() : label + separator + q.value(2).toString()});
    }
    return items;
}

// HeadOf reads these fields by name from a history row, so a field added there has to be selected
// here as well.
QString HeadColumns()
{
    return QStringLiteral("ID, RU_DNO, DLB, DSTATUS, RU_DATE, RU_DTYPE, RU_CK, RU_OPT, RU_SH, RU_MAN, RU_MEMO, DY_DNO, "
                          "RK_DNO, CK_DNO");
}

// Optional texts are stored as NULL. Reading them back with toString() gives an empty text again,
// so tests on a Head need only isEmpty().
QVariant TextOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Inserts a head with the ID the numbering asks for; returns its ID.
QVariant InsertHead(const QSqlDatabase &db, const Head &h)
{
    const QVariant id = DM->NewDanID(h.DLB);
    QSqlQuery q = Db::Exec(db,
                           QStringLiteral("INSERT INTO JXC_DAN (ID, RU_DNO, DLB, DSTATUS, RU_DATE, RU_DTYPE, RU_CK, RU_OPT, "
                                          "RU_SH, RU_MAN, RU_MEMO, DY_DNO, RK_DNO, CK_DNO) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {id, h.RU_DNO, h.DLB, h.DSTATUS, TextOrNull(h.RU_DATE), TextOrNull(h.RU_DTYPE),
                            TextOrNull(h.RU_CK), TextOrNull(h.RU_OPT), TextOrNull(h.RU_SH), TextOrNull(h.RU_MAN),
                            TextOrNull(h.RU_MEMO), TextOrNull(h.DY_DNO), TextOrNull(h.RK_DNO), TextOrNull(h.CK_DNO)});
    // A null id leaves the choice to the database, and the insert query then tells which one it
    // gave.
    return id.isNull() ? q.lastInsertId() : id;
}

// Raised inside a write that finds the shown document no longer stored.
struct DocumentGone
{
};

// Runs a write of a shown document in one transaction; false, nothing
// written, when `work` refuses. A document found deleted elsewhere is marked
// gone and said so once the transaction has ended: a notice waiting for its
// answer must not keep the other machines from writing.
bool WriteShown(const QSqlDatabase &db, Head &shown, const std::function<bool()> &work)
{
    // The transaction is local to the try block, so it is destroyed before a handler runs. Leaving
    // by a refusal or an exception skips commit().
    try {
        Transaction t(db);
        if (!work()) return false;
        t.commit();
        return true;
    } catch (const DocumentGone &) {
    } catch (const DbError &e) {
        // Another program held the database past the wait: nothing written.
        if (!e.busy()) throw;
        ShowWarning(e.notDoneText());
        return false;
    }
    // Reached only after DocumentGone, whose empty handler drops out of the try statement.
    shown.gone = true;
    ShowInfo(GoneText);
    return false;
}

// Writes the head group's fields of a stored head (not its status).
void UpdateHead(const QSqlDatabase &db, const Head &h)
{
    // The number, kind, status, operator and auditor stay as stored. A count other than 1 means
    // that no head with this ID was found, and the exception ends the whole write.
    if (Db::Change(db,
                   QStringLiteral("UPDATE JXC_DAN SET RU_DATE = ?, RU_DTYPE = ?, RU_CK = ?, RU_MAN = ?, RU_MEMO = ? "
                                  "WHERE ID = ?"),
                   {TextOrNull(h.RU_DATE), TextOrNull(h.RU_DTYPE), TextOrNull(h.RU_CK), TextOrNull(h.RU_MAN),
                    TextOrNull(h.RU_MEMO), h.id}) != 1)
        throw DocumentGone{}; // its lines are not written either
}

// Writes the head and the pending lines inside the caller's transaction.
// False (message shown) when refused.
bool WriteDocument(const QSqlDatabase &db, Head &h, LineModel &lines)
{
    // Only a stocktaking can be refused here; a stock-in or stock-out can be stored as an
    // unfinished draft, even without lines.
    const QString refusal = WriteRefusal(h, lines);
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return false;
    }
    if (h.isNew()) {
        // The number is decided here, inside the write: another counter may
        // have stored a document under the one shown since it was opened.
        const QString number = DM->ClaimDanNo(h.DLB, h.RU_DNO);
        // Lines are found by CP_DNO alone, so they must all take the new number before they are
        // saved, or they would belong to the other counter's document. Callers pass a copy of the
        // head, so the old number is still at hand for the notice about the change.
        if (number != h.RU_DNO) {
            for (int r = 0; r < lines.lineCount(); ++r) lines.setValue(r, F_DNO, number);
            h.RU_DNO = number;
        }
        // The id is needed at once: SwitchStatus finds the head by it later in the same
        // transaction.
        h.id = InsertHead(db, h);
    } else {
        UpdateHead(db, h);
    }
    // A refused line makes the whole write fail, and the head written above is then not committed
    // either.
    return lines.save();
}

// Moves the head from one status to the other; false when it no longer
// holds `from` (audited or cancelled meanwhile), so stock is never moved twice.
bool SwitchStatus(const QSqlDatabase &db, const Head &h, const QString &from, const QString &to)
{
    // Test and change are one statement, so of two counters auditing the same document the second
    // matches no row and gets false. A null status compares as an empty text. RU_SH takes the
    // current user on an audit and on its cancellation alike.
    return Db::Change(db,
                      QStringLiteral("UPDATE JXC_DAN SET DSTATUS = ?, RU_SH = ? WHERE ID = ? AND IFNULL(DSTATUS, '') = ?"),
                      {to, TextOrNull(DM->CurUser), h.id, from}) == 1;
}

// Applies the stored lines of a document to stock: +1 adds the quantities,
// -1 takes them off. A line without quantity is passed over. An empty stock
// stays empty, except that a stock-in's audit counts it as 0.
enum class Move { AuditIn, Add, Take };
void MoveStock(const QSqlDatabase &db, const QString &number, Move move)
{
    // Reads the table and not the model, so the pending lines have to be saved before this runs.
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, CP_COU FROM JXC_CPS WHERE CP_DNO = ? ORDER BY ID"), {number});
    // With a null stock and a quantity of 5, AuditIn gives 5, while Add and Take leave null, since
    // SQL arithmetic with null yields null. The statements set no lower limit: 3 on hand less 5
    // gives -2.
    const QString sql = move == Move::AuditIn ? QStringLiteral("UPDATE BASE_CP SET FKC = IFNULL(FKC, 0) + ? WHERE BM = ?")
                        : move == Move::Add   ? QStringLiteral("UPDATE BASE_CP SET FKC = FKC + ? WHERE BM = ?")
                                              : QStringLiteral("UPDATE BASE_CP SET FKC = FKC - ? WHERE BM = ?");
    while (q.next()) {
        if (q.value(1).isNull()) continue;
        // Runs once per line, so a product listed twice, with 2 and 3, moves by 5 in total.
        Db::Exec(db, sql, {q.value(1).toLongLong(), q.value(0).toString()});
    }
}

// Audit (from NotAudited to Audited) and its cancellation: in one
// transaction the head and pending lines, the auditor and the status, and for
// a stock-in or stock-out the stock of its lines, in (audit) or out. On
// success `written` holds the new status and auditor; false when refused.
bool WriteAndSwitch(Head &shown, Head &written, LineModel &lines, const QString &from, const QString &to)
{
    const QSqlDatabase db = lines.database();
    const bool audit = to == Audited;
    if (!WriteShown(db, shown, [&] {
            // The order matters: the lines are stored first because MoveStock reads them back, and
            // the status is switched before stock moves, so a head changed elsewhere stops the run
            // with stock untouched.
            if (!WriteDocument(db, written, lines)) return false;
            if (!SwitchStatus(db, written, from, to)) return false;
            // Cancelling mirrors the audit. A stock-in of 10 lifts a stock of 4 to 14 and its
            // cancellation brings it back to 4; a stock-out goes the other way. A stocktaking
            // matches neither branch.
            if (written.DLB == StockIn) MoveStock(db, written.RU_DNO, audit ? Move::AuditIn : Move::Take);
            else if (written.DLB == StockOut) MoveStock(db, written.RU_DNO, audit ? Move::Take : Move::Add);
            return true;
        }))
        return false;
    // Set after the commit, so the copy never shows a status that was not stored.
    written.DSTATUS = to;
    written.RU_SH = DM->CurUser;
    return true;
}

// A whole number of a quantity cell, or a number of a price cell, as typed.
std::optional<double> NumberOf(const QString &text, bool whole)
{
    const QString t = text.trimmed();
    // The limit of nine characters counts a decimal point too. It keeps a whole number at
    // 999999999 or less, well inside qint64.
    if (t.isEmpty() || t.size() > 9 || !IsNumText(t)) return std::nullopt;
    // NaN is the fallback value, which tells a text without a value apart from a typed 0.
    const double v = NumTextValue(t, qQNaN());
    if (std::isnan(v)) return std::nullopt;
    // For a quantity 2.0 passes as 2, while 2.5 is refused.
    if (whole && v != std::floor(v)) return std::nullopt;
    return v;
}
} // namespace

QString Caption(Kind kind)
{
    switch (kind) {
    case StockIn: return QStringLiteral("产品入库");
    case StockOut: return QStringLiteral("产品出库");
    case Stocktaking: return QStringLiteral("库存盘点");
    }
    // Reached when a value outside the three kinds was cast to Kind, which can happen because a
    // head keeps DLB as a plain int from the database.
    return {};
}

QString NumberLabel(Kind kind)
{
    switch (kind) {
    case StockIn: return QStringLiteral("入库单号：");
    case StockOut: return QStringLiteral("出库单号：");
    case Stocktaking: return QStringLiteral("盘库单号：");
    }
    return {};
}

QString LinesTab(Kind kind)
{
    switch (kind) {
    case StockIn: return QStringLiteral("入库明细");
    case StockOut: return QStringLiteral("出库明细");
    case Stocktaking: return QStringLiteral("盘库明细");
    }
    return {};
}

int TypeDictionary(Kind kind)
{
    // 0 stands for no dictionary: a stocktaking has no type, and ReloadPicks then empties the type
    // list.
    return kind == StockIn ? 13 : kind == StockOut ? 15 : 0;
}

// Builds the head in memory only. Its number is a proposal that WriteDocument claims on the first
// save, so another counter may be shown the same one meanwhile.
Head NewHead(Kind kind, bool returnMode)
{
    Head h;
    h.RU_DNO = DM->GetNewDanNo(kind);
    h.DLB = kind;
    h.DSTATUS = NotAudited;
    // The return mode counts for a stock-in alone; with any other kind the flag is ignored.
    h.RU_DTYPE = kind == StockIn && returnMode ? CustomerReturn : QStringLiteral("1001");
    h.RU_CK = SalesStore;
    h.RU_DATE = DateUtil::NowText();
    h.RU_OPT = DM->CurUser;
    return h;
}

Head HeadOf(const ListRow &row)
{
    Head h;
    // Kept as the QVariant that was read, because later updates bind it unchanged in their WHERE
    // clause.
    h.id = row.get(QStringLiteral("ID"));
    h.RU_DNO = row.get(QStringLiteral("RU_DNO")).toString();
    h.DLB = row.get(QStringLiteral("DLB")).toInt();
    h.DSTATUS = row.get(QStringLiteral("DSTATUS")).toString();
    h.RU_DATE = row.get(QStringLiteral("RU_DATE")).toString();
    h.RU_DTYPE = row.get(QStringLiteral("RU_DTYPE")).toString();
    h.RU_CK = row.get(QStringLiteral("RU_CK")).toString();
    h.RU_OPT = row.get(QStringLiteral("RU_OPT")).toString();
    h.RU_SH = row.get(QStringLiteral("RU_SH")).toString();
    h.RU_MAN = row.get(QStringLiteral("RU_MAN")).toString();
    h.RU_MEMO = row.get(QStringLiteral("RU_MEMO")).toString();
    h.DY_DNO = row.get(QStringLiteral("DY_DNO")).toString();
    h.RK_DNO = row.get(QStringLiteral("RK_DNO")).toString();
    h.CK_DNO = row.get(QStringLiteral("CK_DNO")).toString();
    return h;
}

// ---- lists ---------------------------------------------------------------------------------

void ReloadPicks(const QSqlDatabase &db, Kind kind, Picks &picks)
{
    // Any setting other than "0" labels products by bar code. Both queries return the same three
    // columns and the item value is BM either way, so stored lines do not depend on the setting.
    const bool byBarcode = DM->GetSysParam(QStringLiteral("SY_INTM"), QStringLiteral("0")) != QLatin1String("0");
    picks.products->setItems(ReadItems(
        db,
        byBarcode ? QStringLiteral("SELECT BM, IFNULL(FTM, ''), NAME FROM BASE_CP ORDER BY BM")
                  : QStringLiteral("SELECT BM, BM, NAME FROM BASE_CP ORDER BY BM"),
        QStringLiteral(":")));
    // The lists are refilled in place: the columns were given these same PickList objects, so
    // replacing the objects would leave the columns with the old ones.
    picks.categories->setItems(CatalogueItems::CategoryItems(db, CatalogueItems::Kind::Product));
    picks.units->setItems(CatalogueItems::UnitItems(db));
    picks.warehouses->setItems(Pickers::DictItems(db, 7));
    const int types = TypeDictionary(kind);
    // Emptied for a stocktaking, so that no types of another kind remain on offer.
    picks.types->setItems(types ? Pickers::DictItems(db, types) : QList<PickList::Item>{});
    // The name is selected twice because ReadItems expects three columns; the null separator makes
    // it show the name without the code.
    picks.suppliers->setItems(ReadItems(db, QStringLiteral("SELECT BM, NAME, NAME FROM BASE_CJ ORDER BY ID"), QString()));
    picks.staff->setItems(ReadItems(db, QStringLiteral("SELECT BM, BM, NAME FROM BASE_YG ORDER BY BM"),
                                    QStringLiteral("-")));
}

void SetupHistory(ListModel &model, Kind kind, const Picks &picks)
{
    const auto date = [](const QString &title) {
        ListColumn c = ListColumn::Date(QStringLiteral("RU_DATE"), title, 90);
        return c;
    };
    QList<ListColumn> columns;
    switch (kind) {
    case StockIn:
    case StockOut: {
        const bool in = kind == StockIn;
        columns << ListColumn::Text(QStringLiteral("RU_DNO"), in ? QStringLiteral("入库单号") : QStringLiteral("出库单号"), 170)
                << date(in ? QStringLiteral("入库日期") : QStringLiteral("出库日期"));
        // The receiving person exists for a stock-out only, so the column is slipped in between
        // the date and the operator.
        if (!in) columns << ListColumn::Pick(QStringLiteral("RU_MAN"), QStringLiteral("领取人员"), picks.staff, 100);
        columns << ListColumn::Text(QStringLiteral("RU_OPT"), QStringLiteral("操作人员"), 70)
                << ListColumn::Text(QStringLiteral("RU_SH"), QStringLiteral("单据审核"), 70)
                << ListColumn::Pick(QStringLiteral("RU_DTYPE"), in ? QStringLiteral("入库方式") : QStringLiteral("出库方式"),
                                    picks.types, 90)
                << ListColumn::Pick(QStringLiteral("RU_CK"), QStringLiteral("仓库"), picks.warehouses, 80)
                << ListColumn::Pick(QStringLiteral("DSTATUS"), QStringLiteral("单据状态"), picks.states, 70)
                << ListColumn::Text(QStringLiteral("RU_MEMO"), QStringLiteral("备注"), 160)
                << ListColumn::Text(QStringLiteral("DY_DNO"), QStringLiteral("来源单据"), 170);
        break;
    }
    case Stocktaking:
        columns << ListColumn::Text(QStringLiteral("RU_DNO"), QStringLiteral("盘库单号"), 170)
                << date(QStringLiteral("盘库日期"))
                << ListColumn::Text(QStringLiteral("RU_OPT"), QStringLiteral("操作人员"), 70)
                << ListColumn::Text(QStringLiteral("RU_SH"), QStringLiteral("单据审核"), 70)
                << ListColumn::Pick(QStringLiteral("RU_CK"), QStringLiteral("仓库"), picks.warehouses, 80)
                << ListColumn::Pick(QStringLiteral("DSTATUS"), QStringLiteral("单据状态"), picks.states, 70)
                << ListColumn::Text(QStringLiteral("CK_DNO"), QStringLiteral("产生出库单"), 170)
                << ListColumn::Text(QStringLiteral("RK_DNO"), QStringLiteral("产生入库单"), 170)
                << ListColumn::Text(QStringLiteral("RU_MEMO"), QStringLiteral("备注"), 160);
        break;
    }
    // The history is for looking up; documents are changed through a Head and its LineModel, so
    // all columns are locked in one place.
    for (ListColumn &c : columns) c.readOnly = true;
    model.setColumns(columns);
    model.setWriteMode(ListModel::WriteMode::Batch);
    model.rowColor = [](const ListRow &row) {
        // A null status reads as an empty text and counts as not audited, so such a row is magenta
        // too.
        return row.get(QStringLiteral("DSTATUS")).toString() == Audited ? QColor() : QColor(Qt::magenta);
    };
}

void LoadHistory(ListModel &model, Kind kind)
{
    // Without a number and a period both conditions fall away, which leaves all documents of the
    // kind.
    FindHistory(model, kind, QString(), std::nullopt);
}

void FindHistory(ListModel &model, Kind kind, const QString &number,
                 const std::optional<std::pair<QDate, QDate>> &period)
{
    QString sql = QStringLiteral("SELECT ") + HeadColumns() + QStringLiteral(" FROM JXC_DAN WHERE DLB = ?");
    // Values are appended in the same order as their placeholders; a new condition must add both
    // together.
    QVariantList values{int(kind)};
    // A blank number means no condition. A given one must match in full, apart from spaces around
    // it.
    if (!number.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND RU_DNO = ?");
        values << number.trimmed();
    }
    // The upper bound is DayEnd of the last day, itself excluded, so a period of 1 to 3 May takes
    // in the documents of 3 May. A head with a null date matches no period.
    if (period) {
        sql += QStringLiteral(" AND RU_DATE >= ? AND RU_DATE < ?");
        values << DateUtil::ToDb(period->first) << DateUtil::DayEnd(period->second);
    }
    sql += QStringLiteral(" ORDER BY RU_DNO");
    model.setQuery(sql, values);
    model.fetchAll();
}

// ---- lines ---------------------------------------------------------------------------------

LineModel::LineModel(const QSqlDatabase &db, Kind kind, const Picks &picks, QObject *parent)
    : ListModel(db, QStringLiteral("JXC_CPS"), parent), m_kind(kind)
{
    // Edits must stay in memory until save(), which WriteDocument calls inside its transaction.
    // Writing row by row would store lines apart from their head.
    setWriteMode(WriteMode::Batch);
    ListColumn product = ListColumn::Pick(F_BM, QStringLiteral("产品名称"), picks.products, 200);
    // The footer label belongs to the totals of quantity and amount, which a stocktaking does not
    // show.
    if (kind != Stocktaking) product.foot(QStringLiteral("合计"));
    QList<ListColumn> columns{
        product,
        ListColumn::Pick(F_LB, QStringLiteral("类别"), picks.categories, 90).ro(),
        ListColumn::Pick(F_DW, QStringLiteral("单位"), picks.units, 60).ro(),
    };
    // Only the counted quantity can be typed here. The book stock comes from the product and the
    // difference is worked out in setNumberText, so both are read-only.
    if (kind == Stocktaking) {
        ListColumn book = ListColumn::Text(F_KCOU, QStringLiteral("库存数量"), 80).ro();
        ListColumn counted = ListColumn::Text(F_COU, QStringLiteral("盘库数量"), 80);
        ListColumn diff = ListColumn::Text(F_CYCOU, QStringLiteral("库存差异"), 80).ro();
        for (ListColumn *c : {&book, &counted, &diff}) c->decimals = 0;
        columns << book << counted << diff;
    } else {
        ListColumn count = ListColumn::Text(F_COU, QStringLiteral("数量"), 70).sum();
        count.decimals = 0;
        columns << count
                << ListColumn::Money(F_JG, kind == StockIn ? QStringLiteral("进价(元)") : QStringLiteral("价格(元)"), 80)
                << ListColumn::Money(F_HJ, QStringLiteral("合计(元)"), 90).ro().sum();
        // Supplier and production date are shown for a stock-in only, though other kinds may still
        // carry a supplier in GHS_BM.
        if (kind == StockIn)
            columns << ListColumn::Pick(F_GHS, QStringLiteral("采购商"), picks.suppliers, 120)
                    << ListColumn::Date(F_SC, QStringLiteral("生产日期"), 100);
    }
    setColumns(columns);
    // A non-empty text refuses the row. A code of blanks counts as missing.
    check = [](const ListRow &row, int) -> QString {
        if (row.get(F_BM).toString().trimmed().isEmpty()) return QStringLiteral("产品编码为空");
        return {};
    };
}

void LineModel::load(const QString &number)
{
    // All fields are selected because the code also uses some that have no column, such as CP_DNO,
    // or GHS_BM when a stocktaking is adjusted.
    setQuery(QStringLiteral("SELECT * FROM JXC_CPS WHERE CP_DNO = ? ORDER BY ID"), {number});
    fetchAll();
}

int LineModel::lineCount()
{
    // The rows may not all have been fetched yet, and rowCount() alone could then miss some; loops
    // over the lines rely on the full count.
    fetchAll();
    return rowCount();
}

// Copies the product's details into row r and resets its figures. `replacing` marks a swap of the
// product in an existing line, which treats supplier and price differently from a newly chosen
// product.
void LineModel::fillFromProduct(int r, const QString &code, const QString &number, bool replacing)
{
    QSqlQuery q = Db::Exec(database(), QStringLiteral("SELECT FDW, FLB, FGHS, FJG, FKC FROM BASE_CP WHERE BM = ?"), {code});
    // An unknown code leaves the other fields of the row as they were.
    if (!q.next()) return;
    setValue(r, F_DNO, number);
    setValue(r, F_DW, q.value(0));
    setValue(r, F_LB, q.value(1));
    setValue(r, F_COU, 0);
    // On a stock-in the product's own supplier is taken over only in a swap; a line added or
    // chosen there keeps the supplier cell as it is. The other kinds always copy it.
    if (m_kind != StockIn || replacing) setValue(r, F_GHS, q.value(2));
    if (m_kind == Stocktaking) {
        // The book stock is the product's stock on hand, whichever store the
        // stocktaking names; the difference starts at minus the book stock.
        const QVariant stock = q.value(4);
        setValue(r, F_KCOU, stock);
        // A stock of 12 starts with a difference of -12, as if nothing had been counted. A null
        // stock gives a null difference, which Adjust reads as 0 and passes over until a count is
        // typed.
        setValue(r, F_CYCOU, stock.isNull() ? QVariant() : QVariant(-stock.toLongLong()));
        return;
    }
    // Only a newly chosen stock-out line starts with the product's price. A stock-in, and any
    // swap, starts at 0 and waits for a typed price.
    setValue(r, F_JG, m_kind == StockOut && !replacing ? q.value(3).toDouble() : 0.0);
    setValue(r, F_HJ, 0.0);
}

// Returns the last row filled, or -1 when there is none. A refusal ends the run but keeps the
// products already added: if the second of three cannot be appended, the row of the first is
// returned.
int LineModel::addProducts(const QStringList &codes, const QString &number)
{
    int last = -1;
    for (const QString &code : codes) {
        // The row in edit has to pass its check before another is appended. The last row added is
        // not posted here, which is one reason why Save and Audit begin with post().
        if (editingRow() >= 0 && !post()) return last;
        const int r = append();
        if (r < 0) return last;
        setValue(r, F_BM, code);
        fillFromProduct(r, code, number, false);
        last = r;
    }
    return last;
}

void LineModel::chooseProduct(int r, const QString &code, const QString &number)
{
    if (r < 0 || r >= rowCount()) return;
    // Clearing the choice stores null, which the row check then refuses as a missing product.
    setValue(r, F_BM, code.isEmpty() ? QVariant() : QVariant(code));
    if (editingRow() != r) return; // another row in edit was refused
    fillFromProduct(r, code, number, false);
}

// Unlike chooseProduct this ignores an empty code, and it fills the row as a swap: the supplier is
// taken over and the price becomes 0, also on a stock-out.
void LineModel::replaceProduct(int r, const QString &code, const QString &number)
{
    if (r < 0 || r >= rowCount() || code.isEmpty()) return;
    setValue(r, F_BM, code);
    if (editingRow() != r) return;
    fillFromProduct(r, code, number, true);
}

void LineModel::setNumberText(int r, const QString &field, const QString &text)
{
    if (r < 0 || r >= rowCount()) return;
    // Any field other than the quantity is treated as a price.
    const bool whole = field == F_COU;
    std::optional<double> v = NumberOf(text, whole);
    if (!v) {
        ShowInfo(BadNumber);
        // A refused text does not restore the old value: typing 2.5 as a quantity shows the
        // message and stores 0, and the figures below are worked out from that 0.
        v = 0;
    }
    // A typed price is money: kept to the cent.
    setValue(r, field, whole ? QVariant(qint64(*v)) : QVariant(Rounding::ToCent(*v)));
    // The value was not taken when another row is still in edit, so the figures that depend on it
    // must not change either.
    if (editingRow() != r) return;
    if (m_kind == Stocktaking) {
        if (field == F_COU) {
            const QVariant book = value(r, F_KCOU);
            // Counted less book: 15 counted against 12 gives 3, 10 gives -2. A null book stock
            // counts as 0.
            setValue(r, F_CYCOU, qint64(*v) - book.toLongLong());
        }
        return;
    }
    // The line amount to the cent, as the cashier rounds a line total.
    const double amount = value(r, F_COU).toDouble() * value(r, F_JG).toDouble();
    // In doubles 3 pieces at 0.10 make 0.30000000000000004; rounded to two decimals the amount is
    // 0.3.
    setValue(r, F_HJ, Rounding::RoundByDivision(amount, 2));
}

QVariant LineModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::EditRole && index.isValid() && index.row() < rowCount()) {
        const QString field = columns().at(index.column()).field;
        // Number and date cells are typed as text, so their checks see what was typed.
        if (field == F_COU || field == F_JG) {
            const QVariant v = value(index.row(), field);
            return Rounding::NumberEditText(v);
        }
        if (field == F_SC) {
            const QDateTime when = DateUtil::Parse(value(index.row(), field));
            // A missing or unreadable date opens the editor with an empty text.
            return when.isValid() ? when.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
        }
    }
    return ListModel::data(index, role);
}

bool LineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Other roles and cells that cannot be edited are left to the base class, so the rules below
    // see only real edits.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return ListModel::setData(index, value, role);
    const int r = index.row();
    const QString field = columns().at(index.column()).field;
    // The line already carries its document number, which is passed back in so that the product
    // copy writes the same one. The parameter hides the member function value(), hence this->.
    if (field == F_BM) chooseProduct(r, value.toString(), this->value(r, F_DNO).toString());
    else if (field == F_COU || field == F_JG) setNumberText(r, field, value.toString());
    else return ListModel::setData(index, value, role);
    // Also true after a refused number, since setNumberText has then stored 0 and the cell did
    // change.
    return true;
}

// ---- writing -------------------------------------------------------------------------------

QString WriteRefusal(const Head &head, LineModel &lines)
{
    // Saving and adjusting share these rules. The other kinds are checked in Audit instead, so
    // their drafts may be incomplete.
    if (head.DLB != Stocktaking) return {};
    if (head.RU_CK.isEmpty()) return QStringLiteral("请选择仓库。");
    if (lines.lineCount() == 0) return QStringLiteral("盘库明细为空");
    return {};
}

bool Save(Head &head, LineModel &lines)
{
    // The row still in edit is posted first; otherwise its latest input would be missing from the
    // write.
    if (!lines.post()) return false;
    const QSqlDatabase db = lines.database();
    // The write works on a copy because it sets id and number. If it fails, the shown head keeps
    // its old values and a new document stays new.
    Head written = head;
    if (!WriteShown(db, head, [&] { return WriteDocument(db, written, lines); })) return false;
    // Compared before the copy is taken over, as afterwards both numbers would be equal.
    if (written.RU_DNO != head.RU_DNO) ShowInfo(TDM::RenumberedText(head.RU_DNO, written.RU_DNO));
    head = written;
    return true;
}

bool Audit(Head &head, LineModel &lines)
{
    if (head.audited()) return false;
    if (!lines.post()) return false;
    const Kind kind = Kind(head.DLB);
    // The first missing entry decides the message. A stocktaking has no branch here, since
    // WriteDocument applies WriteRefusal to it.
    QString refusal;
    if (kind == StockIn) {
        if (head.RU_DTYPE.isEmpty()) refusal = QStringLiteral("请选择入库方式。");
        else if (head.RU_CK.isEmpty()) refusal = QStringLiteral("请选择仓库。");
        else if (lines.lineCount() == 0) refusal = QStringLiteral("入库明细为空");
    } else if (kind == StockOut) {
        if (head.RU_MAN.isEmpty()) refusal = QStringLiteral("领取人员为空。");
        else if (head.RU_DTYPE.isEmpty()) refusal = QStringLiteral("请选择出库方式。");
        else if (head.RU_CK.isEmpty()) refusal = QStringLiteral("请选择仓库。");
        else if (lines.lineCount() == 0) refusal = QStringLiteral("出库明细为空");
    }
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return false;
    }
    // Asked before the transaction starts, so the database is not held while the user decides.
    if (!AskYes(kind == Stocktaking ? QStringLiteral("您是否确定审核过账此单据。")
                                    : QStringLiteral("您是否确定审核过账此单据?")))
        return false;

    Head written = head;
    // A new document needs no save beforehand: the write inserts it as not audited and then
    // switches it within the same transaction.
    if (!WriteAndSwitch(head, written, lines, NotAudited, Audited)) return false;
    if (written.RU_DNO != head.RU_DNO) ShowInfo(TDM::RenumberedText(head.RU_DNO, written.RU_DNO));
    head = written;
    ShowInfo(QStringLiteral("审核完毕"));
    return true;
}

bool CancelAudit(Head &head, LineModel &lines)
{
    // A document that is new or not audited has no audit to undo, so this ends without a message.
    if (head.isNew() || !head.audited()) return false;
    if (!AskYes(QStringLiteral("此单据已经审核过账，您是否确定取消审核此单据?"))) return false;
    if (!lines.post()) return false;
    Head written = head;
    // No notice about a changed number is needed: the head is already stored, and only a new one
    // claims its number in the write.
    if (!WriteAndSwitch(head, written, lines, Audited, NotAudited)) return false;
    head = written;
    return true;
}

bool Delete(const Head &head)
{
    if (head.isNew() || head.audited()) return false;
    if (!AskYes(QStringLiteral("您是否确定删除此单据。"))) return false;
    // The connection comes from DM because this function is given no line model.
    const QSqlDatabase db = DM->db();
    try {
        Transaction t(db);
        // An audited head keeps its lines: its stock has moved.
        if (Db::Change(db, QStringLiteral("DELETE FROM JXC_DAN WHERE ID = ? AND IFNULL(DSTATUS, '') <> ?"),
                       {head.id, Audited}) != 1)
            return false;
        // Runs only once the head is really gone. The order matters, since the deleted head is the
        // proof that the document was not audited.
        Db::Exec(db, QStringLiteral("DELETE FROM JXC_CPS WHERE CP_DNO = ?"), {head.RU_DNO});
        t.commit();
    } catch (const DbError &e) {
        // Another program held the database past the wait: nothing deleted.
        if (!e.busy()) throw;
        ShowWarning(e.notDoneText());
        return false;
    }
    return true;
}

bool Adjusted(const Head &stocktaking)
{
    // One number is enough: a run that found only surplus sets RK_DNO and leaves CK_DNO empty.
    return !stocktaking.RK_DNO.isEmpty() || !stocktaking.CK_DNO.isEmpty();
}

// Books the differences of an audited stocktaking as up to two documents, surplus as a stock-in
// and shortage as a stock-out, and notes their numbers in the stocktaking's head.
bool Adjust(Head &stocktaking, LineModel &lines)
{
    if (!stocktaking.audited() || stocktaking.isNew()) {
        ShowInfo(QStringLiteral("请先审核单据。"));
        return false;
    }
    // A second run would book the same differences again.
    if (Adjusted(stocktaking)) {
        ShowInfo(AdjustedText);
        return false;
    }
    // The warehouse is needed because both new heads copy it.
    const QString refusal = WriteRefusal(stocktaking, lines);
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return false;
    }
    // The copied fields stay QVariant so that a null in the stocktaking line is still null in the
    // new line.
    struct Line
    {
        QVariant bm, dw, lb, ghs;
        qint64 count;
    };
    QList<Line> surplus, shortage;
    for (int r = 0; r < lines.lineCount(); ++r) {
        // A null difference reads as 0 and is skipped like a matching count.
        const qint64 diff = lines.value(r, F_CYCOU).toLongLong();
        if (diff == 0) continue;
        const Line line{lines.value(r, F_BM), lines.value(r, F_DW), lines.value(r, F_LB), lines.value(r, F_GHS),
                        diff > 0 ? diff : -diff};
        (diff > 0 ? surplus : shortage).append(line);
    }
    // Nothing is written in this case, so the stocktaking stays unadjusted and can be run again.
    if (surplus.isEmpty() && shortage.isEmpty()) {
        ShowInfo(QStringLiteral("盘库结果：实际库存与盘库结果一致 。"));
        return false;
    }
    const QSqlDatabase db = lines.database();
    // Stores one new document, lines and head, inside the caller's transaction. The lines get no
    // price or amount.
    const auto write = [&](Kind kind, const QString &number, const QList<Line> &rows) {
        for (const Line &l : rows)
            Db::Exec(db, QStringLiteral("INSERT INTO JXC_CPS (CP_DNO, BM, CP_DW, CP_LB, GHS_BM, CP_COU) VALUES (?, ?, ?, ?, ?, ?)"),
                     {number, l.bm, l.dw, l.lb, l.ghs, l.count});
        Head h;
        h.RU_DNO = number;
        h.DLB = kind;
        // Stock does not change yet: FKC moves when this document is audited itself.
        h.DSTATUS = NotAudited;
        h.RU_DTYPE = StocktakingDifference;
        h.RU_CK = stocktaking.RU_CK;
        h.RU_MAN = stocktaking.RU_MAN;
        h.RU_OPT = stocktaking.RU_OPT;
        h.RU_DATE = DateUtil::NowText();
        // Leads back from the new document to the stocktaking it came from.
        h.DY_DNO = stocktaking.RU_DNO;
        InsertHead(db, h);
    };
    Head written = stocktaking;
    // The run's write. A refusal found inside it is only said once its
    // transaction has ended: a notice waiting for an answer must not keep
    // the other counters from writing.
    QString storedRefusal;
    const bool done = WriteShown(db, stocktaking, [&] {
        // Both numbers as they stand before the run, taken inside its write.
        const QString inNo = DM->ClaimDanNo(StockIn, DM->GetNewDanNo(StockIn));
        const QString outNo = DM->ClaimDanNo(StockOut, DM->GetNewDanNo(StockOut));
        // The stored head decides: another counter may have deleted it,
        // adjusted it or cancelled its audit since it was shown.
        const QVariantList stored =
            Db::KeptValues(db, QStringLiteral("SELECT DSTATUS, RK_DNO, CK_DNO FROM JXC_DAN WHERE ID = ?"), {stocktaking.id});
        if (stored.isEmpty()) throw DocumentGone{};
        if (stored.value(0).toString() != Audited || !stored.value(1).toString().isEmpty() ||
            !stored.value(2).toString().isEmpty()) {
            // The shown head takes what is stored, so the window offers no second run.
            stocktaking.DSTATUS = stored.value(0).toString();
            stocktaking.RK_DNO = stored.value(1).toString();
            stocktaking.CK_DNO = stored.value(2).toString();
            storedRefusal = stocktaking.audited() ? AdjustedText : QStringLiteral("请先审核单据。");
            return false;
        }
        if (!surplus.isEmpty()) {
            write(StockIn, inNo, surplus);
            written.RK_DNO = inNo;
        }
        if (!shortage.isEmpty()) {
            write(StockOut, outNo, shortage);
            written.CK_DNO = outNo;
        }
        // Stored together with the new documents, so the numbers that block a second run exist
        // exactly when the documents do. A kind without lines leaves its number null.
        Db::Exec(db, QStringLiteral("UPDATE JXC_DAN SET RK_DNO = ?, CK_DNO = ? WHERE ID = ?"),
                 {TextOrNull(written.RK_DNO), TextOrNull(written.CK_DNO), written.id});
        return true;
    });
    if (!storedRefusal.isEmpty()) ShowInfo(storedRefusal);
    if (!done) return false;
    stocktaking = written;
    if (!surplus.isEmpty()) ShowInfo(QStringLiteral("盘库入库单已经生成请到入库操作里面审核 。"));
    if (!shortage.isEmpty()) ShowInfo(QStringLiteral("盘库出库单已经生成请到出库操作里面审核 。"));
    return true;
}

// ---- printing ------------------------------------------------------------------------------

GridTexts PrintTexts(Kind kind, const Head &head, const Picks &picks, const QDate &today)
{
    // A date that cannot be read prints as blank instead of stopping the printout.
    const QDateTime when = DateUtil::Parse(head.RU_DATE);
    const QString date = when.isValid() ? when.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    const QString printed = today.toString(QStringLiteral("yyyy-MM-dd"));
    // An empty code prints as blank and is not looked up.
    const QString warehouse = head.RU_CK.isEmpty() ? QString() : picks.warehouses->nameOf(head.RU_CK);
    const QString type = head.RU_DTYPE.isEmpty() ? QString() : picks.types->nameOf(head.RU_DTYPE);
    GridTexts t;
    switch (kind) {
    case StockIn:
        t.title = QStringLiteral("产品入库单   ");
        t.head1 = QStringLiteral("入库单号：") + head.RU_DNO + QStringLiteral(" 入库仓库: ") + warehouse +
                  QStringLiteral(" 入库方式：") + type;
        t.head2 = QStringLiteral("入库日期：") + date + QStringLiteral(" 打印日期：") + printed;
        t.foot1 = QStringLiteral("入库人员：") + head.RU_OPT + QStringLiteral("  审核人员：") + head.RU_SH;
        break;
    case StockOut:
        t.title = QStringLiteral("产品出库单   ");
        t.head1 = QStringLiteral("出库单号：") + head.RU_DNO + QStringLiteral(" 出库仓库: ") + warehouse +
                  QStringLiteral(" 出库方式：") + type;
        t.head2 = QStringLiteral("出库日期：") + date + QStringLiteral(" 打印日期：") + printed +
                  QStringLiteral(" 领取人员：") + (head.RU_MAN.isEmpty() ? QString() : picks.staff->nameOf(head.RU_MAN));
        t.foot1 = QStringLiteral("操作人员：") + head.RU_OPT + QStringLiteral("  审核人员：") + head.RU_SH;
        break;
    // A stocktaking prints neither warehouse nor type, and staff names are looked up for a
    // stock-out alone.
    case Stocktaking:
        t.title = QStringLiteral("库存盘库单   ");
        t.head1 = QStringLiteral("盘库单号：") + head.RU_DNO;
        t.head2 = QStringLiteral("盘库日期：") + date + QStringLiteral(" 打印日期：") + printed;
        t.foot1 = QStringLiteral("盘库人员：") + head.RU_OPT + QStringLiteral("  审核人员：") + head.RU_SH;
        break;
    }
    return t;
}
} // namespace StockDocuments
