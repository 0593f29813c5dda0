#pragma once
#include "core/GridData.h"
#include "core/ListStore.h"
#include "core/TextWidths.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <vector>
#include <functional>
#include <memory>
#include <optional>

// One row of a list: the values of every field of the statement, with the
// values as loaded, so that only changed fields are written. A light view of
// a record of the list's store: copied freely, valid while the list holds
// the rows it was taken from.
class ListRow
{
public:
    enum class State { Clean, New, Modified, Deleted };

    QVariant get(const QString &field) const;
    void set(const QString &field, const QVariant &value);
    bool has(const QString &field) const { return m_store->fieldIndex(field.toUpper()) >= 0; }
    QVariant original(const QString &field) const;
    State state() const { return State(m_store->state(m_record)); }

private:
    friend class ListModel;
    ListRow(ListStore *store, qint32 record) : m_store(store), m_record(record) {}
    ListStore *m_store;
    qint32 m_record;
};

// A column of a list grid.
struct ListColumn
{
    enum class Footer { None, Sum, Count, Text };

    QString field;  // field of the statement; empty for a computed column
    QString title;
    int width = 90;
    bool readOnly = false;
    bool hidden = false;
    std::shared_ptr<PickList> pick;              // code stored, name shown
    std::optional<std::pair<QVariant, QVariant>> check; // check box: {checked, unchecked} values
    int decimals = -1;                           // numbers shown with this many decimals
    QString dateFormat;                          // dates shown in this form ("yyyy-MM-dd")
    QString numberFormat;                        // numbers (and their sum) shown in this form ("#,##0.00")
    Footer footer = Footer::None;
    QString footerText;                          // Footer::Text
    std::function<QVariant(const ListRow &)> compute;

    // Shorthands for the usual kinds.
    static ListColumn Text(const QString &field, const QString &title, int width = 90);
    static ListColumn Money(const QString &field, const QString &title, int width = 80);
    static ListColumn Date(const QString &field, const QString &title, int width = 90);
    static ListColumn Pick(const QString &field, const QString &title, std::shared_ptr<PickList> pick,
                           int width = 90);
    static ListColumn Check(const QString &field, const QString &title, QVariant on = QStringLiteral("1"),
                            QVariant off = QStringLiteral("-1"), int width = 60);
    ListColumn &ro() { readOnly = true; return *this; }
    ListColumn &hide() { hidden = true; return *this; }
    ListColumn &sum() { footer = Footer::Sum; return *this; }
    ListColumn &count() { footer = Footer::Count; return *this; }
    ListColumn &foot(const QString &text) { footer = Footer::Text; footerText = text; return *this; }
};

// The list piece: a model over one table (rows from a statement) that edits
// in one of two ways.
//  - Batch: edits, new rows and deletions stay pending until save() writes
//    them all in one transaction; a refused row or a database error leaves
//    the table as it was and the edits pending. cancel() drops them.
//  - PerRow: a row is written when it is posted (the grid leaves it, or the
//    window posts it after its edit dialog); deletions are written at once.
// Before a row is posted the window's check runs; a message refuses it.
// Every row is read when the statement runs (no read stays open between user
// actions); the view is handed them in chunks as it scrolls.
class ListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class WriteMode { Batch, PerRow };

    ListModel(const QSqlDatabase &db, const QString &table, QObject *parent = nullptr);

    // ---- declaration -----------------------------------------------------------------
    void setColumns(QList<ListColumn> columns);
    const QList<ListColumn> &columns() const { return m_columns; }
    void setWriteMode(WriteMode mode) { m_mode = mode; }
    WriteMode writeMode() const { return m_mode; }
    const QSqlDatabase &database() const { return m_db; }
    QString keyField = QStringLiteral("ID");
    // Refuses a row before it is posted: returns the message, empty to accept.
    std::function<QString(const ListRow &row, int index)> check;
    // Fills a new row (codes, fixed fields, stamps).
    std::function<void(ListRow &row)> initNew;
    // Refuses a deletion: returns the message, empty to allow.
    std::function<QString(const ListRow &row)> deleteCheck;
    QString deleteQuestion = QStringLiteral("您是否要删除此记录?");
    // A row's text colour (disabled items in red, ...); invalid for the default.
    std::function<QColor(const ListRow &row)> rowColor;
    // Runs right after a stored row's changes were written (Batch: inside
    // save's transaction), for a write that goes with them; a DbError it
    // raises refuses the write as the row's own would. Any other error it
    // raises leaves save() to the caller: nothing written, edits pending.
    std::function<void(const ListRow &row)> updated;

    // ---- loading ---------------------------------------------------------------------
    // Loads the rows of a statement that selects the key and every field the
    // columns and checks use. Drops pending edits. Raises DbError.
    // A statement the database refuses raises DbError and changes nothing.
    void setQuery(const QString &sql, const QVariantList &values = {});
    // Shows rows computed elsewhere (a read-only result): the fields and one
    // list of values per row, in the fields' order. Drops pending edits.
    void setRows(const QStringList &fieldNames, const QList<QVariantList> &rows);
    // The fields of the statement, in its order.
    const QStringList &fieldNames() const { return m_store->fieldNames(); }
    void reload();
    void fetchAll();
    bool allFetched() const { return m_shown >= qsizetype(m_order.size()); }

    // ---- rows --------------------------------------------------------------------------
    int rowCountLoaded() const { return int(m_shown); }
    ListRow row(int r) const { return rowAt(r); }
    QVariant value(int r, const QString &field) const { return rowAt(r).get(field); }
    // Changes a field of a row; the row becomes the row in edit.
    void setValue(int r, const QString &field, const QVariant &value);
    // Appends a new row (filled by initNew); it becomes the row in edit.
    int append();
    // The row being edited and not yet posted, or -1.
    int editingRow() const { return m_editing; }
    // Whether another row of the list (not deleted) holds the value in the
    // field; texts compare case-insensitively.
    bool valueTaken(const QString &field, const QVariant &value, int exceptRow) const;
    // The highest value of a field among the loaded rows, as a number.
    std::optional<qint64> maxNumber(const QString &field) const;

    // ---- writing ---------------------------------------------------------------------
    // Posts the row in edit: runs the check (showing its message and
    // returning false when refused); in PerRow mode writes it.
    bool post();
    // Asks the delete question, runs deleteCheck, then deletes (pending in
    // Batch mode, written at once in PerRow mode). False when not deleted.
    bool removeAsk(int r);
    // Deletes without asking.
    bool remove(int r);
    // Batch mode: posts the row in edit, checks every pending row and writes
    // all in one transaction. False (message shown) when anything refused.
    bool save();
    // Drops pending edits (Batch) or the edit of the row in edit (PerRow).
    void cancel();
    // Drops the pending change of one row, posted or not: a new row leaves
    // the list, a changed row takes its loaded values again. Other rows and
    // pending deletions keep theirs.
    void cancelRow(int r);
    bool hasPendingChanges() const;
    // The row index save() or post() refused, for the grid to select it.
    int refusedRow() const { return m_refused; }

    // ---- footers and output ------------------------------------------------------------
    QString footerText(int column) const;
    bool hasFooter() const;
    // Every row and footer as text (the rows handed to the view first).
    GridSnapshot snapshot();
    // The same read from the list as asked (nothing copied), the model's
    // columns `columns` in that order (every column when empty), every row
    // read whether handed to the view or not: valid while the list keeps
    // its rows and columns. Colours are read through data(), of the rows
    // handed to the view.
    GridSnapshot rowsView(const QList<int> &columns = {}) const;
    // Every row read, handed to the view or not.
    qsizetype recordCount() const { return qsizetype(m_order.size()); }
    // The text of a cell in UTF-8 into `out`: a value shown as it is stored
    // is taken from the store's bytes and digits with no QString between.
    void cellUtf8(qsizetype r, int column, QByteArray &out) const;

    // ---- QAbstractTableModel -------------------------------------------------------------
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    void sort(int column, Qt::SortOrder order) override;

    // The text a cell shows.
    QString displayText(int r, int column) const;
    // The width in whole pixels that the texts of a column take in the font
    // of `widths`, over every row read (also those not yet handed to the
    // view) and the column's footer; `atLeast` when none takes more. A text is
    // measured whole only where its bound exceeds the width found so far.
    int textWidth(int column, TextWidths &widths, int atLeast = 0) const;

Q_SIGNALS:
    void footersChanged();

private:
    bool runCheck(int r);
    void writeRow(int r, QList<std::pair<int, QVariant>> *newKeys);
    void deleteRowInDb(const ListRow &row);
    void markChanged(int r);
    void fetchChunk(int count);
    void adopt(const QString &sql, const QVariantList &values, std::shared_ptr<ListStore> store);
    void showMore(int count);
    void acceptWritten();
    // The view of a row of the list, and of a record of the store.
    ListRow rowAt(int r) const { return ListRow(m_store.get(), m_order[size_t(r)]); }
    ListRow recordRow(qint32 record) const { return ListRow(m_store.get(), record); }
    qint32 recordOf(int r) const { return m_order[size_t(r)]; }
    // Takes a row out of the list (its record stays in the store).
    void dropRow(int r);
    // The changed row takes its loaded values again.
    void restoreRow(int r);
    // The statement's field of each column, for reading cells without a lookup.
    void indexColumns();
    QVariant cellValue(const ListRow &row, int column) const;
    // The field of a column whose cells show their stored values as they
    // stand (no pick list, check, decimals or date form), else -1.
    int plainField(int column) const;
    QString cellText(const ListRow &row, int column) const;

    QSqlDatabase m_db;
    QString m_table;
    QList<ListColumn> m_columns;
    WriteMode m_mode = WriteMode::Batch;
    QString m_sql;
    QVariantList m_values;
    // Every value read, and every row added since.
    std::shared_ptr<ListStore> m_store = std::make_shared<ListStore>();
    // The records of the list in its order (deleted rows leave it); the first
    // m_shown of them are handed to the view, the rest as it scrolls.
    std::vector<qint32> m_order;
    qsizetype m_shown = 0;
    QList<int> m_columnField; // per column: index of its field, -1 when none or computed
    QList<qint32> m_deleted;  // records of the pending deletions (Batch)
    int m_editing = -1;
    int m_refused = -1;
};
