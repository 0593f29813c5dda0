#pragma once
#include "core/Errors.h"

#include <QAnyStringView>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class SqlQuery;

// The sales bill as the cashier edits it: the head (XS_DAN), the service and
// product lines (XS_CPS) and the consumables (XS_XHS), held in memory until
// written. Every cashier step works on this draft, never on a window, so the
// whole road from opening to settlement runs without one.
//
// Columns are named as in the tables ("M_HJ", "CP_YH", ...). Rows belong to
// their bill by DNO; a row's ID only says which stored row it is.
//
// Typical use:
//   SalesBill bill = SalesBill::Create(DM->GetNewDanNo(4));
//   BillRow &line = bill.addLine(SalesBill::Service);
//   line.set("BM", code); ...; bill.UpdateLineTotal(SalesBill::Service, 0, mode);
//   bill.UpdateTotals();
//   bill.Write(db);                       // all or nothing
//   std::optional<SalesBill> again = SalesBill::Load(db, bill.billNo());

// One row of a bill: its columns' values and the values it was last stored
// with, so that a write sends only what changed and leaves the columns other
// windows own (follow-up marks, repayments, corrections) as they stand.
class BillRow
{
public:
    enum class Table { Head, Line, Consumable }; // XS_DAN, XS_CPS, XS_XHS
    enum class State {
        New,     // never stored: the next write inserts it
        Stored,  // as stored
        Changed, // stored, with columns changed since
        Deleted, // stored and removed from the bill: the next write deletes it
    };
    // How a column's values are held: text, a whole number, a floating
    // number, or a date and time in the stored text form "yyyy-MM-dd HH:mm:ss".
    enum class Kind { Text, Whole, Number, Time };

    explicit BillRow(Table table);

    Table table() const { return m_table; }
    State state() const;
    // The stored ID; null for a new row.
    QVariant id() const { return m_id; }

    // A column's value, in its kind (QString, qint64, double, or the date
    // text): an empty QVariant when null in the database, never set, or for a
    // name the table does not have.
    QVariant value(QAnyStringView column) const;
    bool isNull(QAnyStringView column) const { return value(column).isNull(); }
    QString text(QAnyStringView column) const { return value(column).toString(); }
    // Null reads as 0, as the line and head rules read an empty field.
    double number(QAnyStringView column) const { return value(column).toDouble(); }
    qint64 whole(QAnyStringView column) const { return value(column).toLongLong(); }

    // Sets a column, converted to its kind: a whole-number column takes a
    // number or numeric text, a number column the same, a time column a
    // QDateTime, a QDate or a date text (stored in the text form). A null
    // value makes the column null, and so does an empty text in a number or
    // time column (a text column keeps the empty text). Returns false, changing
    // nothing, for an unknown column, a column the cashier never writes (ID,
    // DNO, which the bill gives, and M_JC, which only reports read) or a value
    // that is not of the column's kind. A line's discount factor CP_YH above 1
    // is stored as 1.
    bool set(QAnyStringView column, const QVariant &value);

    // Columns whose value differs from the stored one (all set columns of a
    // new row).
    QStringList changedColumns() const;
    // A stored row takes its stored values back; a new row is left as it is.
    void revert();
    // The value a column was last stored with (empty for a new row).
    QVariant storedValue(QAnyStringView column) const;

    // The columns of a table in the draft, in the schema's order; the kind of
    // each column.
    static const QStringList &Columns(Table table);
    static Kind KindOf(Table table, QAnyStringView column);
    static QString TableName(Table table);

private:
    friend class SalesBill;
    int indexOf(QAnyStringView column) const;
    void markStored(const QVariant &id);

    Table m_table;
    QVariant m_id;
    QList<QVariant> m_values;
    QList<QVariant> m_stored; // empty while never stored
    bool m_deleted = false;
};

// A stored bill that is no longer as the draft read it: settled, changed or
// removed at another counter since. Raised inside the write's transaction,
// before anything is written; the message says which.
class BillChanged : public AppError
{
public:
    using AppError::AppError;
};

class SalesBill
{
public:
    // New: never stored. Held: stored open ("1001"). Settled: stored "1002".
    // The state follows what is stored, so a draft whose DSTATUS was set to
    // "1002" is settled only once written.
    enum class State { New, Held, Settled };
    // The two line lists; the kind decides the line's CP_LB.
    enum LineKind { Service, Product };

    // Bill states of DSTATUS and customer kinds of KH_TYPE; line kinds of CP_LB.
    static inline const QString StateOpen = QStringLiteral("1001");
    static inline const QString StateSettled = QStringLiteral("1002");
    static inline const QString CustomerMember = QStringLiteral("1001");
    static inline const QString CustomerWalkIn = QStringLiteral("1002");
    static QString LineKindCode(LineKind kind);

    // A new bill with the number the data module gave (GetNewDanNo(4)) and
    // the opening values: DSTATUS "1001"; M_HJ, M_YH, M_YS, M_DX, M_JF 0;
    // KLY 0; C_MK 1; C_WK 0; CARDNO empty. No lines.
    static SalesBill Create(const QString &billNo);
    // The stored bill with that number: head, service and product lines and
    // consumables, each list in the order stored. Nothing when no head has
    // the number. Raises DbError.
    static std::optional<SalesBill> Load(const QSqlDatabase &db, const QString &billNo);

    QString billNo() const { return m_head.text("DNO"); }
    State state() const;
    // Anything to write: a new bill, a changed head, a new, changed or
    // removed line or consumable.
    bool hasPendingChanges() const;

    BillRow &head() { return m_head; }
    const BillRow &head() const { return m_head; }

    // The lines of one kind, in entry order (removed ones are not listed).
    const QList<BillRow> &lines(LineKind kind) const { return m_lines[kind]; }
    BillRow &line(LineKind kind, int index) { return m_lines[kind][index]; }
    // Appends an empty line of the kind (DNO and CP_LB set) and returns it.
    BillRow &addLine(LineKind kind);
    // Removes a line: a new one is dropped, a stored one is deleted at the
    // next write.
    void removeLine(LineKind kind, int index);

    const QList<BillRow> &consumables() const { return m_consumables; }
    BillRow &consumable(int index) { return m_consumables[index]; }
    BillRow &addConsumable();
    void removeConsumable(int index);

    // Stored rows removed since the last write (state Deleted).
    const QList<BillRow> &removedRows() const { return m_removed; }

    // ---- money ---------------------------------------------------------------
    // A line's total by the rounding setting SY_SSWR: CP_COU (a whole
    // number) × CP_JG × CP_YH, taken with a 64-bit mantissa, then rounded by
    // Rounding::LineTotal. Nothing for any other setting: the total stays as
    // it was.
    static std::optional<double> LineTotal(qint64 count, double price, double factor, const QString &roundingMode);
    // A total typed into a line, as it is stored: rounded by the same rule
    // (Rounding::LineTotal), so no line holds an amount below the shop's
    // unit; under a setting without a rule, to the cent.
    static double TypedLineTotal(double typed, const QString &roundingMode);
    // Sets the line's CP_HJ by LineTotal (CP_YH is already at most 1).
    void UpdateLineTotal(LineKind kind, int index, const QString &roundingMode);

    // M_FWS: the service lines' totals less those paid from counts (JCXF 1).
    double ServicesTotal() const;
    // M_CPS: the product lines' totals.
    double ProductsTotal() const;
    // Sets M_FWS, M_CPS, M_HJ = M_FWS + M_CPS and M_YS = M_HJ − M_YH.
    void UpdateTotals();

    // The change M_ZL: cash + member card + bank card + vouchers − (due −
    // debt − points as cash), to two decimals by division.
    static double Change(double cash, double memberCard, double bankCard, double vouchers, double due, double debt,
                         double pointsCash);
    // Sets M_ZL from the head's M_XJ, M_HY, M_XY, M_DJ, M_YS, M_KQ and M_DX.
    void UpdateChange();

    // ---- writing ---------------------------------------------------------------
    // Messages of BillChanged.
    static inline const QString SettledMeanwhileText = QStringLiteral("单据已经结算");
    static inline const QString ChangedText = QStringLiteral("此单据已经被其他收银台修改，请重新提单。");
    static inline const QString GoneText = QStringLiteral("此单据已经不存在，请重新查询。");

    // Run inside the transaction of a write, before anything else of it uses
    // the bill's number or state. A new bill takes the number it is stored
    // under: the provisional one it was opened with, or the next free one
    // when another counter stored a bill under it meanwhile (its lines
    // follow). A stored bill is read again: gone, settled or changed (its
    // change stamp VER differs from the one read) raises BillChanged.
    // Raises DbError too.
    void Claim(const QSqlDatabase &db);

    // Writes what is pending in one transaction: removed rows deleted, new
    // lines and consumables inserted (RU_DATE from the program's clock when
    // not set), changed ones updated in their changed columns, then the head
    // inserted (the first bill of a shop with ID 0) or updated. M_JC is never
    // written. It first claims the bill (Claim); a stored bill's change stamp
    // VER goes up by one with every write. On success the draft is as stored; on any failure the
    // transaction rolls back, the error is raised (DbError, or AppError when
    // the stored head is gone) and the draft is left exactly as it was.
    // Save rules (checks, stamps, beds) are the caller's.
    void Write(const QSqlDatabase &db);

private:
    SalesBill();
    BillRow newRow(BillRow::Table table) const;
    // The bill and its rows under another number (a new bill only).
    void renumber(const QString &number);
    // A stored row from a query whose columns are ID and the table's columns.
    static BillRow readRow(SqlQuery &q, BillRow::Table table);

    BillRow m_head;
    QList<BillRow> m_lines[2];
    QList<BillRow> m_consumables;
    QList<BillRow> m_removed;
};
