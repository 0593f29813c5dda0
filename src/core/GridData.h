#pragma once
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QModelIndex;

// The colours a grid shows a cell in; invalid ones are the defaults (black
// text on white).
struct CellColours
{
    QColor text, background;
    bool isDefault() const { return !text.isValid() && !background.isValid(); }
    bool operator==(const CellColours &other) const = default;
};

// A code list shown by name: the code is stored, the name is shown.
class PickList
{
public:
    struct Item
    {
        QVariant code;
        QString name;
    };
    PickList() = default;
    explicit PickList(QList<Item> items) : m_items(std::move(items)) {}
    // Fixed pairs, e.g. {{"1001", "奖励"}, {"1002", "罚款"}}.
    static std::shared_ptr<PickList> Fixed(const QList<std::pair<QString, QString>> &pairs);

    // The name of a code; the code itself as text when the list lacks it.
    QString nameOf(const QVariant &code) const;
    // The code of a name; invalid when no item has that name.
    QVariant codeOf(const QString &name) const;
    const QList<Item> &items() const { return m_items; }
    void setItems(QList<Item> items) { m_items = std::move(items); }

private:
    QList<Item> m_items;
};

// The rows of a grid read where the grid holds them (a list's store), one
// cell at a time, instead of a copy of every text: valid while the grid
// keeps those rows.
class GridRowReader
{
public:
    virtual ~GridRowReader() = default;
    virtual qsizetype rowCount() const = 0;
    virtual QString text(qsizetype row, int column) const = 0;
    // The text in UTF-8 into `out` (its bytes replaced).
    virtual void utf8(qsizetype row, int column, QByteArray &out) const { out = text(row, column).toUtf8(); }
    virtual CellColours colours(qsizetype /*row*/, int /*column*/) const { return {}; }
};

// What a grid shows, as text, for printing and export: every column (hidden
// ones flagged), every row's displayed texts and the footer rows. The rows
// are either copied into `rows` (and `colours`) or, with `reader` set, read
// from the grid when asked; rowCount(), text() and colourOf() serve both.
struct GridSnapshot
{
    QStringList titles;
    QList<bool> hidden;
    QList<bool> numeric; // right-aligned when printed
    QList<int> widths;   // screen widths in pixels, a hint for layouts
    QList<QStringList> rows;
    QList<QStringList> footers;
    // The colours of the rows shown in any (Qt::ForegroundRole and
    // Qt::BackgroundRole), by row: one entry for a row in one colour, else
    // one per column. Rows in the default colours have none.
    QHash<int, QList<CellColours>> colours;

    std::shared_ptr<const GridRowReader> reader;

    int columnCount() const { return int(titles.size()); }
    qsizetype rowCount() const { return reader ? reader->rowCount() : rows.size(); }
    QString text(qsizetype row, int column) const
    {
        return reader ? reader->text(row, column) : rows[row].value(column);
    }
    void utf8(qsizetype row, int column, QByteArray &out) const;
    CellColours colourOf(qsizetype row, int column) const;
    // Copies the rows of the reader into `rows`; the reader is dropped.
    void copyRows();
    // From any model's display texts (header titles from its horizontal header).
    static GridSnapshot FromModel(const QAbstractItemModel &model);
    // Reads the colours of the model's cells, its column `columns[i]` as the
    // snapshot's column i (every column in order when empty).
    void takeColours(const QAbstractItemModel &model, const QList<int> &columns = {});
};

// The colours a model gives a cell (Qt::ForegroundRole, Qt::BackgroundRole).
CellColours CellColoursOf(const QModelIndex &index);

// Texts around a printed or exported grid.
struct GridTexts
{
    QString title;     // page header / sheet title
    QString head1;     // first line above the grid / export subtitle 1
    QString head2;     // second line above the grid / export subtitle 2
    QString foot1;     // first line below the grid / export footer
    QString foot2;     // second line below the grid
};

// The standard stamps of prints and exports.
namespace GridStamps {
QString ShopLine(const QString &shopName);                        // "店名：" + shop
QString PrintDateLine(const QDate &day);                          // "打印日期：" + date
QString OperatorLine(const QString &user, const QDate &day);      // "操作人员：" + user + " 打印日期：" + date
QString MakerLine(const QString &user, const QDate &day);         // "制表人：" + user + " 打印日期：" + date
} // namespace GridStamps
