/*
 * Keeps a list's rows in memory, shows them through Qt's table model interface and writes edits
 * back to one table. setQuery and setRows fill a new store and pass it to adopt, which swaps it in
 * under a model reset. From then on m_order maps row numbers to records of the store, and m_shown
 * is how many of those rows the view knows of. Edits run from setData through setValue, which
 * marks the record and makes its row the edited one; post writes that row at once in per-row mode,
 * while in batch mode the changes wait for save.
 */
#include "core/ListModel.h"

#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Errors.h"
#include "core/JetFunctions.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/StoredForms.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <sqlite3.h>
#include <limits>
#include <numeric>

namespace {
// The rows are in memory already; this limits how many are announced to the view at a time. A list
// of 600 rows grows as 256, 512, 600.
constexpr int FetchChunk = 256;


// A text that reads as a number counts too, so a caller that must tell "1" from 1 tests the type
// first, as sameValue does. *out is overwritten even when the result is false.
bool isNumber(const QVariant &v, double *out)
{
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok && !v.isNull();
}

// A date stored as text ("yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd"), read without
// the general parser: a list shows thousands of them.
bool storedDate(const QVariant &v, QDate *day, QTime *time)
{
    // The cast below reads the variant's own QString in place, which is valid for exactly this
    // type; the view lives no longer than v.
    if (v.typeId() != QMetaType::QString) return false;
    return StoredForms::ReadDate(QStringView(*static_cast<const QString *>(v.constData())), day, time);
}

// Decides whether an edit changes anything and which columns an UPDATE names. Null equals only
// null, not an empty text. The integer 1 and the real 1.0 are the same, and so are 1 and the text
// "1" through their texts, but the texts "1" and "1.0" differ.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    // Pictures and other bytes compare as bytes: as text two different
    // pictures could read the same.
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray) return a.toByteArray() == b.toByteArray();
    double x = 0, y = 0;
    if (a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString && isNumber(a, &x) && isNumber(b, &y))
        return x == y;
    return a.toString() == b.toString();
}
} // namespace

// ---- ListRow -------------------------------------------------------------------------

QVariant ListRow::get(const QString &field) const
{
    // Names are looked up in upper case, so callers may write them in any case. A field the store
    // lacks reads as an invalid QVariant, just like a missing value, and raises no error.
    const int i = m_store->fieldIndex(field.toUpper());
    return i < 0 ? QVariant() : m_store->value(m_record, i);
}

// Writes straight into the store. Keeping the loaded values, marking the row and telling the view
// are left to the caller: an edit must go through ListModel::setValue, or the row may never be
// written. An unknown field is ignored.
void ListRow::set(const QString &field, const QVariant &value)
{
    const int i = m_store->fieldIndex(field.toUpper());
    if (i >= 0) m_store->setValue(m_record, i, value);
}

// The key read this way finds the row in the table for UPDATE and DELETE, because the key now in
// the row may have been edited.
QVariant ListRow::original(const QString &field) const
{
    const int i = m_store->fieldIndex(field.toUpper());
    return i < 0 ? QVariant() : m_store->original(m_record, i);
}

// ---- ListColumn --------------------------------------------------------------------

ListColumn ListColumn::Text(const QString &field, const QString &title, int width)
{
    ListColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    return c;
}

// Setting decimals does more than fix the digits: it also aligns the cells to the right, marks the
// column numeric in rowsView and lets numberFormat take effect.
ListColumn ListColumn::Money(const QString &field, const QString &title, int width)
{
    ListColumn c = Text(field, title, width);
    c.decimals = 2;
    return c;
}

// This exact pattern is compared elsewhere: cellText cuts the day out of the stored text for it,
// and setData accepts typed days for it. Another pattern loses both.
ListColumn ListColumn::Date(const QString &field, const QString &title, int width)
{
    ListColumn c = Text(field, title, width);
    c.dateFormat = QStringLiteral("yyyy-MM-dd");
    return c;
}

// Only the shown text is looked up in the pick list; the cell's edit value, and what is stored,
// stay the code itself.
ListColumn ListColumn::Pick(const QString &field, const QString &title, std::shared_ptr<PickList> pick, int width)
{
    ListColumn c = Text(field, title, width);
    c.pick = std::move(pick);
    return c;
}

// The first value of the pair means ticked and the second is what unticking stores. A cell holding
// anything other than the first shows as unticked.
ListColumn ListColumn::Check(const QString &field, const QString &title, QVariant on, QVariant off, int width)
{
    ListColumn c = Text(field, title, width);
    c.check = std::make_pair(std::move(on), std::move(off));
    return c;
}

// ---- ListModel: loading ---------------------------------------------------------------

ListModel::ListModel(const QSqlDatabase &db, const QString &table, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_table(table)
{
}

// m_columnField runs parallel to m_columns, so it is rebuilt inside the same reset, before a view
// can ask for a cell.
void ListModel::setColumns(QList<ListColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    indexColumns();
    endResetModel();
}

void ListModel::indexColumns()
{
    // -1 stands for a computed column and for a field the store lacks. It must be rebuilt whenever
    // the columns or the store change, since the numbers are positions in that store.
    m_columnField.clear();
    for (const ListColumn &c : m_columns) m_columnField << (c.compute ? -1 : m_store->fieldIndex(c.field.toUpper()));
}

// Uses the prepared field position instead of looking the name up for each cell. A column without
// a stored field gives an invalid value, which is shown as empty.
QVariant ListModel::cellValue(const ListRow &row, int column) const
{
    const ListColumn &c = m_columns[column];
    if (c.compute) return c.compute(row);
    const int i = m_columnField.value(column, -1);
    return i < 0 ? QVariant() : row.m_store->value(row.m_record, i);
}

void ListModel::setQuery(const QString &sql, const QVariantList &values)
{
    // The statement runs, and every row is read, before anything is dropped: one
    // the database refuses raises DbError and leaves the rows, edits and
    // statement as they were. Reading in one go also closes the statement at
    // once: one left open between user actions would hold its read snapshot,
    // and once another machine commits, no write of this connection could
    // start until the list was closed.
    QSqlQuery query(m_db);
    // Must be set before the statement runs. It keeps the driver from holding its own copy of rows
    // that go into the store anyway.
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant &v : values) query.addBindValue(Db::BoundValue(v));
        Db::Record(sql, query.boundValues());
        ok = query.exec();
    }
    // Covers a failed prepare as well as a failed exec, since exec is skipped when prepare fails.
    if (!ok) throw DbError(query.lastError().text(), sql, query.lastError().nativeErrorCode());
    const QSqlRecord rec = query.record();
    QStringList fieldNames;
    for (int i = 0; i < rec.count(); ++i) fieldNames << rec.fieldName(i);
    auto store = std::make_shared<ListStore>(fieldNames);
    // Every row is read straight from the driver's statement into the store,
    // each value once, as SQLite hands it over. The driver has stepped to
    // the first row while executing and serves it from its cache: the
    // statement still stands on it, so it is read from there too.
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    // The handle is a raw statement pointer only with the SQLite driver, hence the check of its
    // type name before the cast. Without it the rows are read through QSqlQuery below.
    sqlite3_stmt *st = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0
                           ? *static_cast<sqlite3_stmt *const *>(handle.constData())
                           : nullptr;
    if (query.next()) {
        if (st) {
            int rc = SQLITE_ROW;
            // Adds the current row before stepping, because the statement already stands on the
            // first one. With three rows: add, step, add, step, add, step, and the last step
            // returns SQLITE_DONE.
            for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) store->addRow(st);
            // Any other code means the reading broke off midway. The half-filled store is dropped
            // with the exception, and the list keeps its old rows because adopt is not reached.
            if (rc != SQLITE_DONE) {
                // Worded as the driver words a failed step.
                const QSqlError error(QStringLiteral("Unable to fetch row"),
                                      QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st))),
                                      QSqlError::StatementError, QString::number(rc));
                // Comes after the error has been built: finishing resets the statement, and the
                // connection's message may not outlast that.
                query.finish();
                throw DbError(error.text(), sql, error.nativeErrorCode());
            }
        } else {
            // next() has already moved to the first row, so it is stored before the next call; a
            // plain while loop would lose it.
            do {
                const qint32 record = store->addRecord();
                for (int i = 0; i < store->width(); ++i) store->setValue(record, i, query.value(i));
            } while (query.next());
        }
    }
    // next() also returns false on an error, so the end of the rows is told from a failure only
    // here.
    if (query.lastError().isValid()) throw DbError(query.lastError().text(), sql, query.lastError().nativeErrorCode());
    query.finish();
    adopt(sql, values, std::move(store));
}

// A row shorter than the field names leaves its last fields as addRecord made them, and values
// beyond the names are ignored. The empty statement passed to adopt is what makes reload leave
// such a list alone.
void ListModel::setRows(const QStringList &fieldNames, const QList<QVariantList> &rows)
{
    auto store = std::make_shared<ListStore>(fieldNames);
    for (const QVariantList &values : rows) {
        const qint32 record = store->addRecord();
        for (int i = 0; i < fieldNames.size() && i < values.size(); ++i) store->setValue(record, i, values[i]);
    }
    adopt(QString(), {}, std::move(store));
}

// Both ways of loading end here. Pending edits, deletions and the refused row belong to the old
// store and are forgotten with it, so a caller that wants to keep them must save first.
void ListModel::adopt(const QString &sql, const QVariantList &values, std::shared_ptr<ListStore> store)
{
    beginResetModel();
    m_sql = sql;
    m_values = values;
    m_store = std::move(store);
    m_order.clear();
    // Gives back the memory of a longer list held before; clear alone would keep it.
    m_order.shrink_to_fit();
    m_order.resize(size_t(m_store->size()));
    std::iota(m_order.begin(), m_order.end(), 0);
    // The first chunk is counted inside the reset, so it needs no insert signals of its own.
    m_shown = 0;
    m_deleted.clear();
    m_editing = -1;
    m_refused = -1;
    // The new statement may return its fields in another order, which makes the old positions
    // wrong.
    indexColumns();
    fetchChunk(FetchChunk);
    endResetModel();
    Q_EMIT footersChanged();
}

void ListModel::reload()
{
    if (m_sql.isEmpty()) return; // rows handed in by setRows stay as they are
    // The members are passed by reference and come back to adopt, where they are assigned to
    // themselves; QString and QVariantList allow that. A DbError goes on to the caller, with the
    // old rows still in place.
    setQuery(m_sql, m_values);
}

// Only moves the count and emits nothing, so it must be called between the begin and end calls of
// a reset or an insert.
void ListModel::fetchChunk(int count)
{
    m_shown = qMin(qsizetype(m_order.size()), m_shown + qsizetype(count));
}

bool ListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !allFetched();
}

void ListModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid()) return;
    showMore(FetchChunk);
}

void ListModel::showMore(int count)
{
    if (allFetched()) return;
    const int before = int(m_shown);
    // Capped before the insert is announced, because the range given to beginInsertRows must match
    // what is added. With 600 rows, 512 shown and 256 asked for, this gives 88 and the rows 512 to
    // 599.
    const int more = int(qMin(qsizetype(count), qsizetype(m_order.size()) - m_shown));
    beginInsertRows({}, before, before + more - 1);
    fetchChunk(more);
    endInsertRows();
}

void ListModel::fetchAll()
{
    showMore(std::numeric_limits<int>::max());
}

// ---- rows ----------------------------------------------------------------------------

void ListModel::markChanged(int r)
{
    // A new row stays New however often it is changed, so that writeRow inserts it instead of
    // updating a row the table does not have.
    const qint32 record = recordOf(r);
    if (m_store->state(record) == ListStore::State::Clean) m_store->setState(record, ListStore::State::Modified);
    m_editing = r;
    Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1));
    Q_EMIT footersChanged();
}

void ListModel::setValue(int r, const QString &field, const QVariant &value)
{
    if (r < 0 || r >= rowCount()) return;
    // One row at a time is in edit: moving to another posts the first. If that is refused, the new
    // value is not set and m_editing stays where it was.
    if (m_editing >= 0 && m_editing != r && !post()) return;
    // From the first edit on all rows are shown. valueTaken, maxNumber and save walk only the
    // shown rows and would otherwise miss some.
    fetchAll();
    const QVariant held = rowAt(r).get(field);
    // Setting what the cell already holds leaves the row clean, so merely closing an editor causes
    // no write.
    if (sameValue(held, value) && held.isNull() == value.isNull()) return;
    const qint32 record = recordOf(r);
    // The values as loaded are kept from the first change on: a row that
    // was never changed holds them once.
    if (m_store->state(record) == ListStore::State::Clean) m_store->keepOriginal(record);
    rowAt(r).set(field, value);
    markChanged(r);
}

int ListModel::append()
{
    // -1 tells the caller that the row in edit was refused and nothing was added.
    if (m_editing >= 0 && !post()) return -1;
    fetchAll();
    const qint32 record = m_store->addRecord(ListStore::State::New);
    ListRow row = recordRow(record);
    // Runs before the record enters m_order, so the view first sees the row already filled, and
    // maxNumber called from here does not count the new row itself.
    if (initNew) initNew(row);
    const int r = int(m_order.size());
    beginInsertRows({}, r, r);
    m_order.push_back(record);
    // fetchAll has made the shown count equal to the size, so the new last row lies within the
    // shown range.
    m_shown = qsizetype(m_order.size());
    endInsertRows();
    m_editing = r;
    Q_EMIT footersChanged();
    return r;
}

// Takes the row out of m_order only. Its record stays in the store, where m_deleted may still
// refer to it. The caller must move m_editing, since the rows below shift up by one.
void ListModel::dropRow(int r)
{
    beginRemoveRows({}, r, r);
    m_order.erase(m_order.begin() + r);
    if (m_shown > r) --m_shown;
    endRemoveRows();
}

void ListModel::restoreRow(int r)
{
    const qint32 record = recordOf(r);
    m_store->restoreOriginal(record);
    m_store->setState(record, ListStore::State::Clean);
    Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1));
}

// Compares trimmed texts without regard to case, so " ab" and "AB" collide. Nulls never collide,
// and exceptRow lets a row be checked against the others without meeting itself. Removed rows are
// no longer in the order and do not count.
bool ListModel::valueTaken(const QString &field, const QVariant &value, int exceptRow) const
{
    const QString text = value.toString().trimmed();
    for (int r = 0; r < rowCount(); ++r) {
        if (r == exceptRow) continue;
        const QVariant v = rowAt(r).get(field);
        if (v.isNull()) continue;
        if (v.toString().trimmed().compare(text, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

std::optional<qint64> ListModel::maxNumber(const QString &field) const
{
    std::optional<qint64> best;
    auto consider = [&](const ListRow &row) {
        bool ok = false;
        // Read through the text, so a number stored as text counts as well. "12" counts, while
        // "A7" and "12.5" are passed over; with no whole number at all the result is empty.
        const qint64 n = row.get(field).toString().trimmed().toLongLong(&ok);
        if (ok && (!best || n > *best)) best = n;
    };
    for (int r = 0; r < rowCount(); ++r) consider(rowAt(r));
    // Rows removed but not yet saved still exist in the table, so their numbers count as used.
    for (const qint32 record : m_deleted) consider(recordRow(record));
    return best;
}

// ---- writing -------------------------------------------------------------------------

bool ListModel::runCheck(int r)
{
    // No check, or an empty message from it, means the row may be written. A refusal leaves the
    // row's number in m_refused.
    if (!check) return true;
    const QString message = check(rowAt(r), r);
    if (message.isEmpty()) return true;
    m_refused = r;
    ShowInfo(message);
    return false;
}

// Writes one row according to its state; a clean row is left alone. It changes neither the state
// nor the key of the row: assigned keys are collected in newKeys and applied by the caller after
// success, so a failed write leaves the row as it was. Raises DbError.
void ListModel::writeRow(int r, QList<std::pair<int, QVariant>> *newKeys)
{
    const qint32 record = recordOf(r);
    const ListRow row = rowAt(r);
    // Only the table's own columns are written (a statement may join names in).
    static QHash<QString, QSet<QString>> tableColumns;
    // The column names are read once for each table name and kept while the program runs. Column 1
    // of table_info is the name; upper case makes the comparison below ignore case.
    if (!tableColumns.contains(m_table)) {
        QSet<QString> names;
        QSqlQuery q = Db::Exec(m_db, QStringLiteral("PRAGMA table_info(") + m_table + QLatin1Char(')'));
        while (q.next()) names.insert(q.value(1).toString().toUpper());
        tableColumns.insert(m_table, names);
    }
    const QSet<QString> &writable = tableColumns[m_table];
    const QString key = keyField.toUpper();
    const QStringList &fieldNames = m_store->fieldNames();

    if (row.state() == ListRow::State::New) {
        QStringList names, marks;
        QVariantList values;
        for (int i = 0; i < fieldNames.size(); ++i) {
            const QString f = fieldNames[i].toUpper();
            const QVariant v = m_store->value(record, i);
            // Nulls are left out of an INSERT so that the column's own default applies. Naming the
            // column with a null would store the null instead.
            if (!writable.contains(f) || v.isNull()) continue;
            names << fieldNames[i];
            marks << QStringLiteral("?");
            values << v;
        }
        // SQL has no INSERT with an empty column list, so a row with nothing set needs the DEFAULT
        // VALUES form.
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(m_table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        QSqlQuery q = Db::Exec(m_db, sql, values);
        // Only a row without a key takes the number the database assigned; a key given by the
        // program stands.
        if (row.get(key).isNull()) newKeys->append({r, q.lastInsertId()});
    } else if (row.state() == ListRow::State::Modified) {
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < fieldNames.size(); ++i) {
            const QString f = fieldNames[i].toUpper();
            // The key is never part of SET, and the WHERE below uses its loaded value.
            if (!writable.contains(f) || f == key) continue;
            const QVariant now = m_store->value(record, i);
            const QVariant was = m_store->original(record, i);
            // Only columns that really changed are named, so another machine's changes to the
            // other columns survive. Changing B among A, B and C gives "SET B = ?" with two
            // values: the new B, then the loaded key.
            if (sameValue(now, was) && now.isNull() == was.isNull()) continue;
            sets << fieldNames[i] + QStringLiteral(" = ?");
            values << now;
        }
        // A value changed and then changed back leaves nothing to write; updated is not called in
        // that case.
        if (sets.isEmpty()) return;
        // Must be appended last, because its mark stands in the WHERE, after the marks of SET.
        values << row.original(key);
        Db::Exec(m_db, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(m_table, sets.join(QStringLiteral(", ")), keyField),
                 values);
        // In batch mode this runs inside save's transaction, before the commit.
        if (updated) updated(row);
    }
}

void ListModel::deleteRowInDb(const ListRow &row)
{
    // Uses the key as loaded, so a row whose key was edited before its removal still deletes the
    // right record.
    Db::Exec(m_db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table, keyField), {row.original(keyField)});
}

// Called only after the commit. What were new rows count as clean from here on, so their next
// change becomes an UPDATE. The originals are dropped because the current values are now those of
// the table.
void ListModel::acceptWritten()
{
    for (const qint32 record : m_order) m_store->setState(record, ListStore::State::Clean);
    m_store->dropOriginals();
    m_deleted.clear();
    m_editing = -1;
}

// Finishes the row in edit and returns true when the caller may move on, which includes having
// nothing to write. On false the row stays in edit with its values, so the user can correct it and
// try again.
bool ListModel::post()
{
    m_refused = -1;
    if (m_editing < 0) return true;
    const int r = m_editing;
    if (rowAt(r).state() == ListRow::State::Clean) {
        m_editing = -1;
        return true;
    }
    if (!runCheck(r)) return false;
    // In batch mode the row has only been checked. It keeps its New or Modified state, by which
    // save finds it later.
    if (m_mode == WriteMode::Batch) {
        m_editing = -1;
        return true;
    }
    QList<std::pair<int, QVariant>> newKeys;
    try {
        writeRow(r, &newKeys);
    } catch (const DbError &e) {
        m_refused = r;
        ShowWarning(DbError::FailureText(e, QStringLiteral("保存失败：") + e.message()));
        return false;
    }
    ListRow row = rowAt(r);
    // At most one entry here: the key the database gave to a new row. It is set before the row
    // turns clean and so counts as loaded, ready for a later UPDATE or DELETE.
    for (const auto &[index, id] : newKeys) row.set(keyField, id);
    // Only after the write, since writeRow compares against the original to find the changed
    // columns.
    m_store->dropOriginal(recordOf(r));
    m_store->setState(recordOf(r), ListStore::State::Clean);
    m_editing = -1;
    Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1));
    return true;
}

bool ListModel::remove(int r)
{
    if (r < 0 || r >= rowCount()) return false;
    fetchAll();
    if (deleteCheck) {
        const QString message = deleteCheck(rowAt(r));
        if (!message.isEmpty()) {
            ShowInfo(message);
            return false;
        }
    }
    const qint32 record = recordOf(r);
    // A new row was never in the table, so there is nothing to delete there and it is simply
    // dropped.
    if (m_store->state(record) != ListStore::State::New) {
        if (m_mode == WriteMode::PerRow) {
            try {
                // The table comes first: if the database refuses, the row stays in the list.
                deleteRowInDb(rowAt(r));
            } catch (const DbError &e) {
                ShowWarning(DbError::FailureText(e, QStringLiteral("删除失败：") + e.message()));
                return false;
            }
        } else {
            // Kept for save, which deletes it by its loaded key, and for maxNumber.
            m_deleted.append(record);
            m_store->setState(record, ListStore::State::Deleted);
        }
    }
    dropRow(r);
    // The row in edit keeps its record although its number shifts: with row 5 in edit, removing
    // row 2 makes it row 4.
    if (m_editing == r) m_editing = -1;
    else if (m_editing > r) --m_editing;
    Q_EMIT footersChanged();
    return true;
}

bool ListModel::removeAsk(int r)
{
    if (r < 0 || r >= rowCount()) return false;
    if (!AskYes(deleteQuestion)) return false;
    return remove(r);
}

// In batch mode every changed row is checked before the transaction opens, so no message box waits
// while the database is locked. The rows are then written within one transaction.
bool ListModel::save()
{
    if (m_mode == WriteMode::PerRow) return post();
    if (!post()) return false;
    for (int r = 0; r < rowCount(); ++r) {
        if (rowAt(r).state() == ListRow::State::Clean) continue;
        if (!runCheck(r)) return false;
    }
    if (!hasPendingChanges()) return true;
    QList<std::pair<int, QVariant>> newKeys;
    try {
        Transaction t(m_db);
        // Deletions go first, so that a new row may reuse a key or a unique value that a removed
        // row still occupies.
        for (const qint32 record : m_deleted) deleteRowInDb(recordRow(record));
        for (int r = 0; r < rowCount(); ++r) {
            // Set before each write, so that after an exception it names the row that failed. A
            // failed deletion or commit names none.
            m_refused = r;
            writeRow(r, &newKeys);
        }
        m_refused = -1;
        t.commit();
    } catch (const DbError &e) {
        ShowWarning(DbError::FailureText(e, QStringLiteral("保存失败：") + e.message()));
        return false;
    }
    // Keys enter the rows only after the commit; rows of a failed save stay without one and are
    // inserted again at the next try.
    for (const auto &[r, id] : newKeys) rowAt(r).set(keyField, id);
    acceptWritten();
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    return true;
}

void ListModel::cancel()
{
    m_refused = -1;
    if (m_mode == WriteMode::Batch) {
        // Reading the statement again drops edits, new rows and removals together, and also brings
        // in what others have changed since.
        if (hasPendingChanges()) reload();
        m_editing = -1;
        return;
    }
    if (m_editing < 0) return;
    const int r = m_editing;
    // Cleared first, so that code reached through the signals below no longer finds a row in edit.
    m_editing = -1;
    if (rowAt(r).state() == ListRow::State::New) dropRow(r);
    else restoreRow(r);
    Q_EMIT footersChanged();
}

// Undoes one row by its number in either mode, whereas cancel in batch mode gives up the whole
// list's changes.
void ListModel::cancelRow(int r)
{
    m_refused = -1;
    if (r < 0 || r >= rowCount()) return;
    if (m_editing == r) m_editing = -1;
    if (rowAt(r).state() == ListRow::State::New) {
        dropRow(r);
        // The dropped row lay above the one in edit, whose number therefore falls by one.
        if (m_editing > r) --m_editing;
    } else {
        restoreRow(r);
    }
    Q_EMIT footersChanged();
}

bool ListModel::hasPendingChanges() const
{
    // Removed rows are no longer in m_order, so the walk below would not see them.
    if (!m_deleted.isEmpty()) return true;
    return std::any_of(m_order.begin(), m_order.end(),
                       [this](qint32 record) { return m_store->state(record) != ListStore::State::Clean; });
}

// ---- footers and output ----------------------------------------------------------------

bool ListModel::hasFooter() const
{
    return std::any_of(m_columns.begin(), m_columns.end(),
                       [](const ListColumn &c) { return c.footer != ListColumn::Footer::None; });
}

QString ListModel::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size()) return {};
    const ListColumn &c = m_columns[column];
    switch (c.footer) {
    case ListColumn::Footer::None:
        return {};
    case ListColumn::Footer::Text:
        return c.footerText;
    case ListColumn::Footer::Count:
        // Counts the rows read, not those shown so far, so the footer does not change while the
        // user scrolls.
        return QString::number(m_order.size());
    case ListColumn::Footer::Sum: {
        // Every row read, handed to the view or not.
        double sum = 0;
        const int field = m_columnField.value(column, -1);
        if (c.compute) {
            for (const qint32 record : m_order) sum += c.compute(recordRow(record)).toDouble();
        } else if (field >= 0) {
            for (const qint32 record : m_order) sum += m_store->toDouble(record, field);
        }
        if (!c.numberFormat.isEmpty()) return Jet::Format(sum, c.numberFormat).toString();
        return Rounding::Text2(sum);
    }
    }
    return {};
}

QString ListModel::displayText(int r, int column) const
{
    return cellText(rowAt(r), column);
}

// Gives the width the widest cell or the footer needs, and never less than atLeast. The title is
// not measured here. Rows not yet shown to the view count as well.
int ListModel::textWidth(int column, TextWidths &widths, int atLeast) const
{
    if (column < 0 || column >= m_columns.size()) return atLeast;
    int width = atLeast;
    // A text whose bound fits the width found so far cannot widen it.
    auto consider = [&](double bound, const auto &text) {
        // bound must never be less than the true width, or a wide text would be missed. With 80
        // found so far, a bound of 75 is skipped; a bound of 90 is measured, and an exact 83.2
        // makes the width 84.
        if (bound > width) width = std::max(width, int(std::ceil(widths.exact(text()))));
    };
    auto considerText = [&](const QString &text) {
        if (!text.isEmpty()) consider(widths.bound(text), [&text] { return text; });
    };
    const ListColumn &c = m_columns[column];
    // A column that shows its values as they are stored is read from the
    // store directly: the digits of a number and the bytes of a text, with
    // no QVariant or QString made unless the text is measured whole. A cell
    // that holds the same value as the row before it shows the same text
    // (a report lists a name or a day on many rows in a run), and a text
    // that is no ASCII (a name) is bounded once.
    const int plain = plainField(column);
    const int field = c.compute ? -1 : m_columnField.value(column, -1);
    if (plain >= 0) {
        char digits[420];
        // Returns false for a text that is not plain ASCII, which tells the caller to bound it
        // another way.
        auto considerAscii = [&](const char *text, qsizetype size) {
            double bound = 0;
            if (!widths.asciiBound(text, size, &bound)) return false;
            consider(bound, [text, size] { return QString::fromLatin1(text, size); });
            return true;
        };
        // The keys are views into the store's own bytes, valid because nothing changes the store
        // during this walk.
        QHash<QByteArrayView, double> bounds;
        ListStore::Raw previous;
        for (const qint32 record : m_order) {
            const ListStore::Raw cell = m_store->raw(record, field);
            // The kind is compared too, because the same bits mean different values as Int and as
            // Real.
            const bool repeated = cell.kind == previous.kind && cell.bits == previous.bits && cell.bytes == previous.bytes;
            previous = cell;
            if (repeated) continue;
            switch (cell.kind) {
            case ListStore::Invalid:
            case ListStore::Null:
                break;
            case ListStore::Int:
                considerAscii(digits, std::to_chars(digits, digits + sizeof digits, qint64(cell.bits)).ptr - digits);
                break;
            case ListStore::Real:
                considerAscii(digits, StoredForms::PlainChars(cell.real(), digits));
                break;
            case ListStore::Text: {
                if (considerAscii(cell.bytes.data(), cell.bytes.size())) break;
                auto known = bounds.constFind(cell.bytes);
                if (known == bounds.constEnd())
                    known = bounds.insert(cell.bytes, widths.bound(m_store->toString(record, field)));
                consider(*known, [&] { return m_store->toString(record, field); });
                break;
            }
            default:
                considerText(cellText(recordRow(record), column));
            }
        }
    } else {
        qint32 previous = -1;
        for (const qint32 record : m_order) {
            // The same stored value gives the same text under the column's format, so a run is
            // measured once. A computed column has no stored field to compare, so each row's text
            // is worked out.
            const bool repeated = field >= 0 && previous >= 0 && m_store->sameCell(previous, record, field);
            previous = record;
            if (!repeated) considerText(cellText(recordRow(record), column));
        }
    }
    considerText(footerText(column));
    return width;
}

QString ListModel::cellText(const ListRow &row, int column) const
{
    const ListColumn &c = m_columns[column];
    const QVariant v = cellValue(row, column);
    // Tested before null, so that a column whose ticked value is null still shows its mark.
    if (c.check) return sameValue(v, c.check->first) ? QStringLiteral("√") : QString();
    if (v.isNull()) return {};
    if (c.pick) return c.pick->nameOf(v);
    if (c.decimals >= 0) {
        double x = 0;
        // A value in a number column that is not a number falls through to the plain text at the
        // end instead of vanishing or showing as 0.
        if (isNumber(v, &x) && !c.numberFormat.isEmpty()) return Jet::Format(x, c.numberFormat).toString();
        // Ties go away from zero: with 0 decimals, 2.5 shows as 3 and -2.5 as -3.
        if (isNumber(v, &x)) return Rounding::DecimalText(x, c.decimals, Rounding::Tie::HalfAwayFromZero);
    }
    if (!c.dateFormat.isEmpty()) {
        QDate day;
        QTime time;
        if (storedDate(v, &day, &time)) {
            // The stored form begins with the day, so "2024-03-05 14:30:00" gives "2024-03-05"
            // without formatting a date.
            if (c.dateFormat == QLatin1String("yyyy-MM-dd")) return v.toString().left(10);
            // The stored text is the wall clock already: shown as it stands,
            // with no time zone consulted.
            return QDateTime(day, time, Qt::UTC).toString(c.dateFormat);
        }
        // Reached by values not in the stored text form, such as a QDateTime. If this fails as
        // well, the value is shown as it is.
        const QDateTime t = DateUtil::Parse(v);
        if (t.isValid()) return t.toString(c.dateFormat);
    }
    return Rounding::ShownText(v);
}

// Gives the stored field when cellText would reach its last line for the column, else -1.
// textWidth and cellUtf8 then bypass cellText, so a new kind of formatting there must be excluded
// here too, or widths and output will differ from the screen.
int ListModel::plainField(int column) const
{
    const ListColumn &c = m_columns[column];
    if (c.compute || c.check || c.pick || c.decimals >= 0 || !c.dateFormat.isEmpty()) return -1;
    return m_columnField.value(column, -1);
}

namespace {
// Resizing lets a buffer used for many cells keep its memory. An empty text may come with a null
// pointer, which memcpy must not be given.
void setBytes(QByteArray &out, const char *data, qsizetype size)
{
    out.resize(size);
    if (size > 0) std::memcpy(out.data(), data, size_t(size));
}

// A list's rows read as asked, through the list's own texts.
class ListRows final : public GridRowReader
{
public:
    // Keeps a reference to the model, so it must not outlive it. The list translates the reader's
    // columns into the model's: with {3, 0}, column 0 reads the model's column 3.
    ListRows(const ListModel &model, QList<int> columns) : m_model(model), m_columns(std::move(columns)) {}
    qsizetype rowCount() const override { return m_model.recordCount(); }
    QString text(qsizetype row, int column) const override
    {
        return m_model.displayText(int(row), m_columns[column]);
    }
    void utf8(qsizetype row, int column, QByteArray &out) const override
    {
        m_model.cellUtf8(row, m_columns[column], out);
    }
    CellColours colours(qsizetype row, int column) const override
    {
        return CellColoursOf(m_model.index(int(row), m_columns[column]));
    }

private:
    const ListModel &m_model;
    QList<int> m_columns;
};
} // namespace

// Must give the same text as displayText. For a plain column it writes the bytes without making a
// QString.
void ListModel::cellUtf8(qsizetype r, int column, QByteArray &out) const
{
    const int field = plainField(column);
    if (field >= 0) {
        const ListStore::Raw cell = m_store->raw(m_order[size_t(r)], field);
        char digits[420];
        switch (cell.kind) {
        case ListStore::Invalid:
        case ListStore::Null:
            out.resize(0);
            return;
        case ListStore::Int:
            setBytes(out, digits, std::to_chars(digits, digits + sizeof digits, qint64(cell.bits)).ptr - digits);
            return;
        case ListStore::Real:
            setBytes(out, digits, StoredForms::PlainChars(cell.real(), digits));
            return;
        case ListStore::Text:
            // Well-formed UTF-8 reads back through QString unchanged.
            if (cell.bytes.isValidUtf8()) {
                setBytes(out, cell.bytes.data(), cell.bytes.size());
                return;
            }
            // Malformed bytes go through displayText below, where the conversion to QString
            // replaces them, so the result is valid UTF-8.
            break;
        default:
            break;
        }
    }
    out = displayText(int(r), column).toUtf8();
}

// An empty list means all columns in their own order. Titles, widths and footers follow the same
// order as the cells. The cells are read from this model when asked for, so the result must be
// used while the model lives and is unchanged.
GridSnapshot ListModel::rowsView(const QList<int> &columns) const
{
    QList<int> order = columns;
    if (order.isEmpty())
        for (int c = 0; c < m_columns.size(); ++c) order << c;
    GridSnapshot s;
    for (int i : order) {
        const ListColumn &c = m_columns[i];
        s.titles << c.title;
        s.hidden << c.hidden;
        s.numeric << (c.decimals >= 0);
        s.widths << c.width;
    }
    if (hasFooter()) {
        QStringList footer;
        for (int c : order) footer << footerText(c);
        s.footers << footer;
    }
    s.reader = std::make_shared<ListRows>(*this, order);
    return s;
}

GridSnapshot ListModel::snapshot()
{
    // ListRows::colours goes through index(), which is valid for shown rows only; without this,
    // later rows would have no index to take their colours from.
    fetchAll();
    GridSnapshot s = rowsView();
    s.copyRows();
    return s;
}

// ---- QAbstractTableModel ----------------------------------------------------------------

int ListModel::rowCount(const QModelIndex &parent) const
{
    // Counts only the rows shown so far. Code here that walks up to rowCount() relies on fetchAll
    // having run when it needs them all.
    return parent.isValid() ? 0 : int(m_shown);
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ListColumn &c = m_columns[index.column()];
    const ListRow row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The view draws a box from CheckStateRole, so no text is given beside it; the "√" of
        // cellText is for output without boxes.
        return c.check ? QVariant() : QVariant(displayText(index.row(), index.column()));
    case Qt::EditRole:
        return cellValue(row, index.column());
    case Qt::CheckStateRole:
        if (!c.check) return {};
        return sameValue(row.get(c.field), c.check->first) ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole:
        if (rowColor) {
            const QColor color = rowColor(row);
            if (color.isValid()) return color;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (c.decimals >= 0) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool ListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The flags also guard calls that come from code rather than from a view.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
    const ListColumn &c = m_columns[index.column()];
    QVariant v = value;
    if (role == Qt::CheckStateRole && c.check) {
        v = value.toInt() == Qt::Checked ? c.check->first : c.check->second;
    } else if (role != Qt::EditRole) {
        return false;
    } else if (c.dateFormat == QLatin1String("yyyy-MM-dd") &&
               (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QDate)) {
        // A day typed into a date cell: stored as that day; a text that is
        // not a date is said and the cell keeps what it held. An emptied cell
        // holds no date.
        if (value.toString().trimmed().isEmpty()) {
            // An emptied date cell is stored as null, not as an empty text.
            v = QVariant();
        } else {
            const QDate day = DateUtil::TypedDay(value);
            if (!day.isValid()) {
                ShowInfo(DateUtil::BadDateText);
                return false;
            }
            const QVariant held = rowAt(index.row()).get(c.field);
            const QDateTime was = DateUtil::Parse(held);
            // The same day typed again keeps the stored time of day.
            v = was.isValid() && was.date() == day ? held : QVariant(DateUtil::ToDb(day));
        }
    }
    // setValue reports nothing, so success is read from m_editing. With row 3 in edit and refused,
    // setting row 5 leaves 3 both before and after, which gives false. So does an unchanged value
    // in a row not in edit.
    const int before = m_editing;
    setValue(index.row(), c.field, v);
    return m_editing == index.row() || before == index.row();
}

Qt::ItemFlags ListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const ListColumn &c = m_columns[index.column()];
    // A computed column, or one without a field, has nowhere to store a value.
    if (c.readOnly || c.compute || c.field.isEmpty()) return f;
    // Checkable but not editable: a click toggles the box and no text editor opens.
    if (c.check) return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) return {};
    if (role == Qt::DisplayRole) return m_columns[section].title;
    return {};
}

// Only m_order is rearranged; the records keep their places in the store, so m_deleted and the
// originals stay valid. The row in edit is posted first, and if it is refused the order stays as
// it was.
void ListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size()) return;
    if (m_editing >= 0 && !post()) return;
    fetchAll();
    // Comes after fetchAll, whose insert signals must not fall inside a layout change, and before
    // m_order changes, so that views can save their positions.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Sorted through the rows' old positions, so that the current cell, the
    // selection and every other kept index move with their record. Two cells
    // compare as numbers when both read as numbers, else as texts in the
    // locale's order; each cell is read once, and each distinct text is
    // ranked once, before the rows are sorted.
    const auto n = qsizetype(m_order.size());
    struct Key
    {
        // x means something only when number is set. rank first holds the index of the cell's
        // distinct text and later that text's place in the sorted order.
        double x = 0;
        qint32 rank = 0;
        bool number = false;
    };
    std::vector<Key> keys(static_cast<size_t>(n));
    const ListColumn &c = m_columns[column];
    const int field = c.compute ? -1 : m_columnField.value(column, -1);
    auto cell = [&](qsizetype i) { return cellValue(recordRow(m_order[size_t(i)]), column); };
    bool allNumbers = true;
    for (qsizetype i = 0; i < n; ++i) {
        Key &k = keys[size_t(i)];
        k.number = field >= 0 ? m_store->number(m_order[size_t(i)], field, &k.x) : isNumber(cell(i), &k.x);
        allNumbers = allNumbers && k.number;
    }
    // One cell that is not a number is enough to rank them all, numbers included, because a number
    // beside a text is compared by rank.
    if (!allNumbers) {
        QHash<QString, qint32> distinct;
        QStringList texts;
        for (qsizetype i = 0; i < n; ++i) {
            const QString text = field >= 0 ? m_store->toString(m_order[size_t(i)], field) : cell(i).toString();
            auto it = distinct.constFind(text);
            if (it == distinct.cend()) {
                it = distinct.insert(text, qint32(texts.size()));
                texts << text;
            }
            keys[size_t(i)].rank = *it;
        }
        std::vector<qint32> byText(static_cast<size_t>(texts.size()));
        std::iota(byText.begin(), byText.end(), 0);
        std::sort(byText.begin(), byText.end(),
                  [&](qint32 a, qint32 b) { return texts[a].localeAwareCompare(texts[b]) < 0; });
        std::vector<qint32> rankOf(byText.size());
        qint32 rank = 0;
        for (size_t k = 0; k < byText.size(); ++k) {
            // Texts the locale treats as equal share a rank, so they do not disturb each other's
            // order. Four sorted texts of which the middle two are equal get 0, 1, 1, 2.
            if (k > 0 && texts[byText[k - 1]].localeAwareCompare(texts[byText[k]]) < 0) ++rank;
            rankOf[size_t(byText[k])] = rank;
        }
        // Turns the index of the text into its rank; rankOf is indexed by the former.
        for (Key &k : keys) k.rank = rankOf[size_t(k.rank)];
    }
    auto less = [](const Key &a, const Key &b) { return a.number && b.number ? a.x < b.x : a.rank < b.rank; };
    std::vector<qint32> positions(static_cast<size_t>(n));
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&](qint32 ia, qint32 ib) {
        // Descending swaps the two sides instead of reversing the result, so equal rows keep their
        // previous order in both directions.
        return order == Qt::DescendingOrder ? less(keys[size_t(ib)], keys[size_t(ia)])
                                            : less(keys[size_t(ia)], keys[size_t(ib)]);
    });
    std::vector<qint32> sorted(static_cast<size_t>(n));
    QList<int> newRowOf(n);
    for (qsizetype k = 0; k < n; ++k) {
        sorted[size_t(k)] = m_order[size_t(positions[size_t(k)])];
        // The inverse of positions: with positions 2, 0, 1 the old row 2 is now row 0, so newRowOf
        // holds 1, 2, 0.
        newRowOf[positions[size_t(k)]] = int(k);
    }
    m_order = std::move(sorted);
    if (m_editing >= 0) m_editing = newRowOf[m_editing];
    // A row refused by an earlier save keeps being named by its number, so the number follows the
    // record.
    if (m_refused >= 0 && m_refused < newRowOf.size()) m_refused = newRowOf[m_refused];
    const QModelIndexList kept = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (const QModelIndex &i : kept)
        moved.append(i.row() < newRowOf.size() ? index(newRowOf[i.row()], i.column()) : i);
    // Must happen before layoutChanged, on which the views read their kept indexes again.
    changePersistentIndexList(kept, moved);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
