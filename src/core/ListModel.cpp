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
#include <sqlite3.h>
#include <limits>
#include <numeric>

namespace {
constexpr int FetchChunk = 256;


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
    if (v.typeId() != QMetaType::QString) return false;
    return StoredForms::ReadDate(QStringView(*static_cast<const QString *>(v.constData())), day, time);
}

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
    const int i = m_fields->value(field.toUpper(), -1);
    return i < 0 ? QVariant() : m_values.value(i);
}

void ListRow::set(const QString &field, const QVariant &value)
{
    const int i = m_fields->value(field.toUpper(), -1);
    if (i >= 0) m_values[i] = value;
}

QVariant ListRow::original(const QString &field) const
{
    const int i = m_fields->value(field.toUpper(), -1);
    return i < 0 ? QVariant() : m_original.value(i);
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

ListColumn ListColumn::Money(const QString &field, const QString &title, int width)
{
    ListColumn c = Text(field, title, width);
    c.decimals = 2;
    return c;
}

ListColumn ListColumn::Date(const QString &field, const QString &title, int width)
{
    ListColumn c = Text(field, title, width);
    c.dateFormat = QStringLiteral("yyyy-MM-dd");
    return c;
}

ListColumn ListColumn::Pick(const QString &field, const QString &title, std::shared_ptr<PickList> pick, int width)
{
    ListColumn c = Text(field, title, width);
    c.pick = std::move(pick);
    return c;
}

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

void ListModel::setColumns(QList<ListColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    indexColumns();
    endResetModel();
}

void ListModel::indexColumns()
{
    m_columnField.clear();
    for (const ListColumn &c : m_columns) m_columnField << (c.compute ? -1 : m_fields->value(c.field.toUpper(), -1));
}

QVariant ListModel::cellValue(const ListRow &row, int column) const
{
    const ListColumn &c = m_columns[column];
    if (c.compute) return c.compute(row);
    const int i = m_columnField.value(column, -1);
    return i < 0 ? QVariant() : row.m_values.value(i);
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
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant &v : values) query.addBindValue(Db::BoundValue(v));
        Db::Record(sql, query.boundValues());
        ok = query.exec();
    }
    if (!ok) throw DbError(query.lastError().text(), sql);
    const QSqlRecord rec = query.record();
    auto fields = std::make_shared<QHash<QString, int>>();
    QStringList fieldNames;
    for (int i = 0; i < rec.count(); ++i) {
        fields->insert(rec.fieldName(i).toUpper(), i);
        fieldNames << rec.fieldName(i);
    }
    const int width = int(fieldNames.size());
    QList<ListRow> read;
    auto append = [&](auto &&cell) {
        ListRow row;
        row.m_fields = fields;
        row.m_values = QVariantList(width);
        for (int i = 0; i < width; ++i) row.m_values[i] = cell(i);
        row.m_original = row.m_values;
        read.append(std::move(row));
    };
    // The first row comes through the driver, which has stepped to it while
    // executing and serves it from its cache without stepping again. The rest
    // are stepped here on the driver's statement and read straight from it:
    // the driver would copy every cell through a cache of its own first.
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    sqlite3_stmt *st = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0
                           ? *static_cast<sqlite3_stmt *const *>(handle.constData())
                           : nullptr;
    if (query.next()) {
        append([&query](int i) { return query.value(i); });
        if (st) {
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) append([st](int i) { return Db::ColumnValue(st, i); });
            if (rc != SQLITE_DONE) {
                // Worded as the driver words a failed step.
                const QSqlError error(QStringLiteral("Unable to fetch row"),
                                      QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st))),
                                      QSqlError::StatementError, QString::number(rc));
                query.finish();
                throw DbError(error.text(), sql, error.nativeErrorCode());
            }
        } else {
            while (query.next()) append([&query](int i) { return query.value(i); });
        }
    }
    if (query.lastError().isValid()) throw DbError(query.lastError().text(), sql);
    query.finish();
    adopt(sql, values, fieldNames, fields, std::move(read));
}

void ListModel::setRows(const QStringList &fieldNames, const QList<QVariantList> &rows)
{
    auto fields = std::make_shared<QHash<QString, int>>();
    for (int i = 0; i < fieldNames.size(); ++i) fields->insert(fieldNames[i].toUpper(), i);
    QList<ListRow> read;
    for (const QVariantList &values : rows) {
        ListRow row;
        row.m_fields = fields;
        row.m_values = values;
        row.m_values.resize(fieldNames.size());
        row.m_original = row.m_values;
        read.append(std::move(row));
    }
    adopt(QString(), {}, fieldNames, fields, std::move(read));
}

void ListModel::adopt(const QString &sql, const QVariantList &values, const QStringList &fieldNames,
                      std::shared_ptr<QHash<QString, int>> fields, QList<ListRow> read)
{
    beginResetModel();
    m_sql = sql;
    m_values = values;
    m_rows.clear();
    m_deleted.clear();
    m_unshown = std::move(read);
    m_unshownAt = 0;
    m_editing = -1;
    m_refused = -1;
    m_fieldNames = fieldNames;
    m_fields = fields;
    indexColumns();
    fetchChunk(FetchChunk);
    endResetModel();
    Q_EMIT footersChanged();
}

void ListModel::reload()
{
    if (m_sql.isEmpty()) return; // rows handed in by setRows stay as they are
    setQuery(m_sql, m_values);
}

ListRow ListModel::makeRow() const
{
    ListRow row;
    row.m_fields = m_fields;
    row.m_values = QVariantList(m_fieldNames.size());
    row.m_original = row.m_values;
    return row;
}

void ListModel::fetchChunk(int count)
{
    const qsizetype end = qMin(m_unshown.size(), m_unshownAt + qsizetype(count));
    m_rows.reserve(m_rows.size() + (end - m_unshownAt));
    for (; m_unshownAt < end; ++m_unshownAt) m_rows.append(std::move(m_unshown[m_unshownAt]));
    if (m_unshownAt >= m_unshown.size()) {
        m_unshown.clear();
        m_unshownAt = 0;
    }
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
    const int before = int(m_rows.size());
    const int more = int(qMin(qsizetype(count), m_unshown.size() - m_unshownAt));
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
    ListRow &row = m_rows[r];
    if (row.m_state == ListRow::State::Clean) row.m_state = ListRow::State::Modified;
    m_editing = r;
    Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1));
    Q_EMIT footersChanged();
}

void ListModel::setValue(int r, const QString &field, const QVariant &value)
{
    if (r < 0 || r >= m_rows.size()) return;
    if (m_editing >= 0 && m_editing != r && !post()) return;
    fetchAll();
    if (sameValue(m_rows[r].get(field), value) && m_rows[r].get(field).isNull() == value.isNull()) return;
    m_rows[r].set(field, value);
    markChanged(r);
}

int ListModel::append()
{
    if (m_editing >= 0 && !post()) return -1;
    fetchAll();
    ListRow row = makeRow();
    row.m_state = ListRow::State::New;
    if (initNew) initNew(row);
    const int r = int(m_rows.size());
    beginInsertRows({}, r, r);
    m_rows.append(std::move(row));
    endInsertRows();
    m_editing = r;
    Q_EMIT footersChanged();
    return r;
}

bool ListModel::valueTaken(const QString &field, const QVariant &value, int exceptRow) const
{
    const QString text = value.toString().trimmed();
    for (int r = 0; r < m_rows.size(); ++r) {
        if (r == exceptRow) continue;
        const QVariant v = m_rows[r].get(field);
        if (v.isNull()) continue;
        if (v.toString().trimmed().compare(text, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

std::optional<qint64> ListModel::maxNumber(const QString &field) const
{
    std::optional<qint64> best;
    for (const ListRow &row : m_rows) {
        bool ok = false;
        const qint64 n = row.get(field).toString().trimmed().toLongLong(&ok);
        if (ok && (!best || n > *best)) best = n;
    }
    for (const ListRow &row : m_deleted) {
        bool ok = false;
        const qint64 n = row.get(field).toString().trimmed().toLongLong(&ok);
        if (ok && (!best || n > *best)) best = n;
    }
    return best;
}

// ---- writing -------------------------------------------------------------------------

bool ListModel::runCheck(int r)
{
    if (!check) return true;
    const QString message = check(m_rows[r], r);
    if (message.isEmpty()) return true;
    m_refused = r;
    ShowInfo(message);
    return false;
}

void ListModel::writeRow(int r, QList<std::pair<int, QVariant>> *newKeys)
{
    ListRow &row = m_rows[r];
    // Only the table's own columns are written (a statement may join names in).
    static QHash<QString, QSet<QString>> tableColumns;
    if (!tableColumns.contains(m_table)) {
        QSet<QString> names;
        QSqlQuery q = Db::Exec(m_db, QStringLiteral("PRAGMA table_info(") + m_table + QLatin1Char(')'));
        while (q.next()) names.insert(q.value(1).toString().toUpper());
        tableColumns.insert(m_table, names);
    }
    const QSet<QString> &writable = tableColumns[m_table];
    const QString key = keyField.toUpper();

    if (row.m_state == ListRow::State::New) {
        QStringList names, marks;
        QVariantList values;
        for (int i = 0; i < m_fieldNames.size(); ++i) {
            const QString f = m_fieldNames[i].toUpper();
            if (!writable.contains(f) || row.m_values[i].isNull()) continue;
            names << m_fieldNames[i];
            marks << QStringLiteral("?");
            values << row.m_values[i];
        }
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(m_table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        QSqlQuery q = Db::Exec(m_db, sql, values);
        if (row.get(key).isNull()) newKeys->append({r, q.lastInsertId()});
    } else if (row.m_state == ListRow::State::Modified) {
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < m_fieldNames.size(); ++i) {
            const QString f = m_fieldNames[i].toUpper();
            if (!writable.contains(f) || f == key) continue;
            if (sameValue(row.m_values[i], row.m_original[i]) &&
                row.m_values[i].isNull() == row.m_original[i].isNull())
                continue;
            sets << m_fieldNames[i] + QStringLiteral(" = ?");
            values << row.m_values[i];
        }
        if (sets.isEmpty()) return;
        values << row.original(key);
        Db::Exec(m_db, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(m_table, sets.join(QStringLiteral(", ")), keyField),
                 values);
        if (updated) updated(row);
    }
}

void ListModel::deleteRowInDb(const ListRow &row)
{
    Db::Exec(m_db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table, keyField), {row.original(keyField)});
}

void ListModel::acceptWritten()
{
    for (ListRow &row : m_rows) {
        row.m_original = row.m_values;
        row.m_state = ListRow::State::Clean;
    }
    m_deleted.clear();
    m_editing = -1;
}

bool ListModel::post()
{
    m_refused = -1;
    if (m_editing < 0) return true;
    const int r = m_editing;
    if (m_rows[r].m_state == ListRow::State::Clean) {
        m_editing = -1;
        return true;
    }
    if (!runCheck(r)) return false;
    if (m_mode == WriteMode::Batch) {
        m_editing = -1;
        return true;
    }
    QList<std::pair<int, QVariant>> newKeys;
    try {
        writeRow(r, &newKeys);
    } catch (const DbError &e) {
        m_refused = r;
        ShowWarning(QStringLiteral("保存失败：") + e.message());
        return false;
    }
    ListRow &row = m_rows[r];
    for (const auto &[index, id] : newKeys) row.set(keyField, id);
    row.m_original = row.m_values;
    row.m_state = ListRow::State::Clean;
    m_editing = -1;
    Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1));
    return true;
}

bool ListModel::remove(int r)
{
    if (r < 0 || r >= m_rows.size()) return false;
    fetchAll();
    if (deleteCheck) {
        const QString message = deleteCheck(m_rows[r]);
        if (!message.isEmpty()) {
            ShowInfo(message);
            return false;
        }
    }
    const ListRow row = m_rows[r];
    if (row.m_state != ListRow::State::New) {
        if (m_mode == WriteMode::PerRow) {
            try {
                deleteRowInDb(row);
            } catch (const DbError &e) {
                ShowWarning(QStringLiteral("删除失败：") + e.message());
                return false;
            }
        } else {
            m_deleted.append(row);
            m_deleted.last().m_state = ListRow::State::Deleted;
        }
    }
    beginRemoveRows({}, r, r);
    m_rows.removeAt(r);
    endRemoveRows();
    if (m_editing == r) m_editing = -1;
    else if (m_editing > r) --m_editing;
    Q_EMIT footersChanged();
    return true;
}

bool ListModel::removeAsk(int r)
{
    if (r < 0 || r >= m_rows.size()) return false;
    if (!AskYes(deleteQuestion)) return false;
    return remove(r);
}

bool ListModel::save()
{
    if (m_mode == WriteMode::PerRow) return post();
    if (!post()) return false;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].m_state == ListRow::State::Clean) continue;
        if (!runCheck(r)) return false;
    }
    if (!hasPendingChanges()) return true;
    QList<std::pair<int, QVariant>> newKeys;
    try {
        Transaction t(m_db);
        for (const ListRow &row : m_deleted) deleteRowInDb(row);
        for (int r = 0; r < m_rows.size(); ++r) {
            m_refused = r;
            writeRow(r, &newKeys);
        }
        m_refused = -1;
        t.commit();
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("保存失败：") + e.message());
        return false;
    }
    for (const auto &[r, id] : newKeys) m_rows[r].set(keyField, id);
    acceptWritten();
    if (!m_rows.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount() - 1));
    return true;
}

void ListModel::cancel()
{
    m_refused = -1;
    if (m_mode == WriteMode::Batch) {
        if (hasPendingChanges()) reload();
        m_editing = -1;
        return;
    }
    if (m_editing < 0) return;
    const int r = m_editing;
    m_editing = -1;
    if (m_rows[r].m_state == ListRow::State::New) {
        beginRemoveRows({}, r, r);
        m_rows.removeAt(r);
        endRemoveRows();
    } else {
        m_rows[r].m_values = m_rows[r].m_original;
        m_rows[r].m_state = ListRow::State::Clean;
        Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1));
    }
    Q_EMIT footersChanged();
}

void ListModel::cancelRow(int r)
{
    m_refused = -1;
    if (r < 0 || r >= m_rows.size()) return;
    if (m_editing == r) m_editing = -1;
    if (m_rows[r].m_state == ListRow::State::New) {
        beginRemoveRows({}, r, r);
        m_rows.removeAt(r);
        endRemoveRows();
        if (m_editing > r) --m_editing;
    } else {
        m_rows[r].m_values = m_rows[r].m_original;
        m_rows[r].m_state = ListRow::State::Clean;
        Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1));
    }
    Q_EMIT footersChanged();
}

bool ListModel::hasPendingChanges() const
{
    if (!m_deleted.isEmpty()) return true;
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const ListRow &row) { return row.m_state != ListRow::State::Clean; });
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
        return QString::number(m_rows.size() + (m_unshown.size() - m_unshownAt));
    case ListColumn::Footer::Sum: {
        double sum = 0;
        auto add = [&](const ListRow &row) { sum += (c.compute ? c.compute(row) : row.get(c.field)).toDouble(); };
        for (const ListRow &row : m_rows) add(row);
        for (qsizetype i = m_unshownAt; i < m_unshown.size(); ++i) add(m_unshown[i]);
        if (!c.numberFormat.isEmpty()) return Jet::Format(sum, c.numberFormat).toString();
        return Rounding::Text2(sum);
    }
    }
    return {};
}

QString ListModel::displayText(int r, int column) const
{
    return cellText(m_rows[r], column);
}

QString ListModel::widestText(int column, const std::function<double(const QString &)> &measure) const
{
    if (column < 0 || column >= m_columns.size()) return {};
    QString widest;
    double most = -1;
    auto consider = [&](const QString &text) {
        if (text.isEmpty()) return;
        const double width = measure(text);
        if (width > most) most = width, widest = text;
    };
    for (const ListRow &row : m_rows) consider(cellText(row, column));
    for (qsizetype i = m_unshownAt; i < m_unshown.size(); ++i) consider(cellText(m_unshown[i], column));
    consider(footerText(column));
    return widest;
}

QString ListModel::cellText(const ListRow &row, int column) const
{
    const ListColumn &c = m_columns[column];
    const QVariant v = cellValue(row, column);
    if (c.check) return sameValue(v, c.check->first) ? QStringLiteral("√") : QString();
    if (v.isNull()) return {};
    if (c.pick) return c.pick->nameOf(v);
    if (c.decimals >= 0) {
        double x = 0;
        if (isNumber(v, &x) && !c.numberFormat.isEmpty()) return Jet::Format(x, c.numberFormat).toString();
        if (isNumber(v, &x)) return Rounding::DecimalText(x, c.decimals, Rounding::Tie::HalfAwayFromZero);
    }
    if (!c.dateFormat.isEmpty()) {
        QDate day;
        QTime time;
        if (storedDate(v, &day, &time)) {
            if (c.dateFormat == QLatin1String("yyyy-MM-dd")) return v.toString().left(10);
            // The stored text is the wall clock already: shown as it stands,
            // with no time zone consulted.
            return QDateTime(day, time, Qt::UTC).toString(c.dateFormat);
        }
        const QDateTime t = DateUtil::Parse(v);
        if (t.isValid()) return t.toString(c.dateFormat);
    }
    return Rounding::ShownText(v);
}

GridSnapshot ListModel::snapshot()
{
    fetchAll();
    GridSnapshot s;
    for (const ListColumn &c : m_columns) {
        s.titles << c.title;
        s.hidden << c.hidden;
        s.numeric << (c.decimals >= 0);
        s.widths << c.width;
    }
    for (int r = 0; r < m_rows.size(); ++r) {
        QStringList texts;
        for (int c = 0; c < m_columns.size(); ++c) texts << displayText(r, c);
        s.rows << texts;
    }
    if (hasFooter()) {
        QStringList footer;
        for (int c = 0; c < m_columns.size(); ++c) footer << footerText(c);
        s.footers << footer;
    }
    return s;
}

// ---- QAbstractTableModel ----------------------------------------------------------------

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const ListColumn &c = m_columns[index.column()];
    const ListRow &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return c.check ? QVariant() : QVariant(displayText(index.row(), index.column()));
    case Qt::EditRole:
        return c.compute ? c.compute(row) : row.get(c.field);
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
            v = QVariant();
        } else {
            const QDate day = DateUtil::TypedDay(value);
            if (!day.isValid()) {
                ShowInfo(DateUtil::BadDateText);
                return false;
            }
            const QVariant held = m_rows[index.row()].get(c.field);
            const QDateTime was = DateUtil::Parse(held);
            // The same day typed again keeps the stored time of day.
            v = was.isValid() && was.date() == day ? held : QVariant(DateUtil::ToDb(day));
        }
    }
    const int before = m_editing;
    setValue(index.row(), c.field, v);
    return m_editing == index.row() || before == index.row();
}

Qt::ItemFlags ListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const ListColumn &c = m_columns[index.column()];
    if (c.readOnly || c.compute || c.field.isEmpty()) return f;
    if (c.check) return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) return {};
    if (role == Qt::DisplayRole) return m_columns[section].title;
    return {};
}

void ListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size()) return;
    if (m_editing >= 0 && !post()) return;
    fetchAll();
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Sorted through the rows' old positions, so that the current cell, the
    // selection and every other kept index move with their record.
    QList<int> positions(m_rows.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&](int ia, int ib) {
        const QVariant va = cellValue(m_rows[ia], column);
        const QVariant vb = cellValue(m_rows[ib], column);
        double x = 0, y = 0;
        if (isNumber(va, &x) && isNumber(vb, &y)) return order == Qt::DescendingOrder ? y < x : x < y;
        return order == Qt::DescendingOrder ? vb.toString().localeAwareCompare(va.toString()) < 0
                                            : va.toString().localeAwareCompare(vb.toString()) < 0;
    });
    QList<ListRow> sorted;
    sorted.reserve(m_rows.size());
    QList<int> newRowOf(m_rows.size());
    for (int n = 0; n < positions.size(); ++n) {
        sorted.append(std::move(m_rows[positions[n]]));
        newRowOf[positions[n]] = n;
    }
    m_rows = std::move(sorted);
    if (m_editing >= 0) m_editing = newRowOf[m_editing];
    if (m_refused >= 0 && m_refused < newRowOf.size()) m_refused = newRowOf[m_refused];
    const QModelIndexList kept = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (const QModelIndex &i : kept)
        moved.append(i.row() < newRowOf.size() ? index(newRowOf[i.row()], i.column()) : i);
    changePersistentIndexList(kept, moved);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
