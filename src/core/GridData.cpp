/*
 * Holds the lookups of pick lists and the two forms of a grid snapshot, rows copied as text or
 * rows read through `reader`. The cell accessors ask the reader first, and copyRows turns the
 * second form into the first. FromModel fills the copied form and ends with takeColours, which
 * packs the colours by row in the shape colourOf unpacks.
 */
#include "core/GridData.h"

#include "core/Rounding.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QDate>

std::shared_ptr<PickList> PickList::Fixed(const QList<std::pair<QString, QString>> &pairs)
{
    QList<Item> items;
    for (const auto &[code, name] : pairs) items.append({code, name});
    return std::make_shared<PickList>(std::move(items));
}

namespace {
bool sameCode(const QVariant &a, const QVariant &b)
{
    // A null variant and an empty string both read as "" below, so null is settled first and
    // matches only null.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    // Compared as text, so the number 1001 finds the code "1001", and "a1" finds "A1".
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}
} // namespace

QString PickList::nameOf(const QVariant &code) const
{
    for (const Item &item : m_items)
        if (sameCode(item.code, code)) return item.name;
    return Rounding::ShownText(code);
}

QVariant PickList::codeOf(const QString &name) const
{
    // Names must match exactly, case included, unlike codes; of two items with the same name the
    // first gives its code.
    for (const Item &item : m_items)
        if (item.name == name) return item.code;
    return {};
}

GridSnapshot GridSnapshot::FromModel(const QAbstractItemModel &model)
{
    GridSnapshot s;
    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c) {
        s.titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // Starting values for every column: shown, not right-aligned, 100 pixels wide.
        s.hidden << false;
        s.numeric << false;
        s.widths << 100;
    }
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c) row << Rounding::ShownText(model.index(r, c).data(Qt::DisplayRole));
        s.rows << row;
    }
    s.takeColours(model);
    return s;
}

void GridSnapshot::utf8(qsizetype row, int column, QByteArray &out) const
{
    // `row` must be in range, while a column past the end of a short row gives empty text.
    if (reader) reader->utf8(row, column, out);
    else out = rows[row].value(column).toUtf8();
}

void GridSnapshot::copyRows()
{
    if (!reader) return;
    // Moving the pointer out empties `reader`, so rowCount() and text() serve `rows` from here on;
    // the local pointer keeps the source alive until the copy is done.
    const std::shared_ptr<const GridRowReader> from = std::move(reader);
    const qsizetype count = from->rowCount();
    const int columns = columnCount();
    rows.clear();
    rows.reserve(count);
    for (qsizetype r = 0; r < count; ++r) {
        QStringList texts;
        texts.reserve(columns);
        for (int c = 0; c < columns; ++c) texts << from->text(r, c);
        rows << texts;
    }
}

CellColours CellColoursOf(const QModelIndex &index)
{
    auto colourOfRole = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::QColor: return v.value<QColor>();
        case QMetaType::QBrush: return v.value<QBrush>().color();
        // An unset role, or a value of another type, becomes an invalid colour, which stands for
        // the default.
        default: return QColor();
        }
    };
    return {colourOfRole(index.data(Qt::ForegroundRole)), colourOfRole(index.data(Qt::BackgroundRole))};
}

CellColours GridSnapshot::colourOf(qsizetype row, int column) const
{
    if (reader) return reader->colours(row, column);
    const auto it = colours.constFind(int(row));
    if (it == colours.cend()) return {};
    // A single entry answers for every column of its row, so columns 0 and 7 get the same colours.
    return it->size() == 1 ? it->first() : it->value(column);
}

void GridSnapshot::takeColours(const QAbstractItemModel &model, const QList<int> &columns)
{
    colours.clear();
    QList<int> order = columns;
    // order[i] is the model column behind snapshot column i: with {2, 0}, snapshot column 0 takes
    // its colours from model column 2.
    if (order.isEmpty())
        for (int c = 0; c < model.columnCount(); ++c) order << c;
    const int rows = model.rowCount();
    for (int r = 0; r < rows; ++r) {
        QList<CellColours> cells;
        bool any = false, same = true;
        for (int c : order) {
            const QModelIndex index = model.index(r, c);
            const CellColours cell = CellColoursOf(index);
            any = any || !cell.isDefault();
            // One red cell among default ones gives any = true and same = false, so the row keeps
            // an entry per column; five cells alike in red shrink to one entry.
            same = same && (cells.isEmpty() || cells.first() == cell);
            cells << cell;
        }
        // A row all in default colours gets no entry, and colourOf answers for it with default
        // colours.
        if (!any) continue;
        if (same) cells.resize(1);
        colours.insert(r, cells);
    }
}

QString GridStamps::ShopLine(const QString &shopName)
{
    return QStringLiteral("店名：") + shopName;
}

QString GridStamps::PrintDateLine(const QDate &day)
{
    // An invalid date formats as empty text, so the line then ends after its label.
    return QStringLiteral("打印日期：") + day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString GridStamps::OperatorLine(const QString &user, const QDate &day)
{
    return QStringLiteral("操作人员：") + user + QStringLiteral(" ") + PrintDateLine(day);
}

QString GridStamps::MakerLine(const QString &user, const QDate &day)
{
    return QStringLiteral("制表人：") + user + QStringLiteral(" ") + PrintDateLine(day);
}
