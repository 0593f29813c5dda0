/*
 * Turns a report's statement into grid columns and rows. The query runs first, the columns are
 * then made from the field names of its result, and widenToContents() works on those columns once
 * load() has set them. Row access by title and the record numbers build on the same result.
 */
#include "reports/ReportModel.h"

#include "reports/ReportService.h"

ReportModel::ReportModel(const QSqlDatabase &db, QObject *parent) : ListModel(db, QString(), parent)
{
}

void ReportModel::load(const QString &sql, const QVariantList &values, int minimumWidth)
{
    load(Reports::Statement{sql, values, {}}, minimumWidth);
}

void ReportModel::load(const Reports::Statement &statement, int minimumWidth, const QStringList &footerSums)
{
    // Has to come first: the loop takes its names from the new result.
    setQuery(statement.sql, statement.values);
    QList<ListColumn> columns;
    for (const QString &field : fieldNames()) {
        const QString title = Reports::ColumnTitle(statement, field);
        if (title.isEmpty()) continue;
        ListColumn c = ListColumn::Text(field, title, Reports::ColumnWidth(title, minimumWidth));
        c.readOnly = true;
        if (!footerSums.isEmpty()) {
            // `columns` is still empty at the first shown column, so the label lands there even
            // when earlier fields were dropped.
            if (columns.isEmpty()) c.foot(QStringLiteral("合计"));
            else if (footerSums.contains(field)) c.sum();
        }
        columns << c;
    }
    setColumns(columns);
}

void ReportModel::widenToContents(TextWidths &widths, int margins, const QList<std::pair<int, int>> &least)
{
    QList<ListColumn> list = columns();
    bool changed = false;
    for (int c = 0; c < list.size(); ++c) {
        int width = list[c].width;
        // The margins come off before measuring and go back on after: a width of 80 with margins
        // 10 and a text of 95 gives 105.
        width = std::max(width, textWidth(c, widths, width - margins) + margins);
        for (const auto &[column, minimum] : least)
            if (column == c) width = std::max(width, minimum);
        changed = changed || width != list[c].width;
        list[c].width = width;
    }
    if (changed) setColumns(list);
}

QVariantMap ReportModel::rowValues(int row) const
{
    QVariantMap values;
    // An empty map here makes CardTicket() return nothing.
    if (row < 0 || row >= rowCountLoaded()) return values;
    for (const QString &field : fieldNames()) values.insert(field, value(row, field));
    return values;
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return m_recordNumbers ? QVariant(section + 1) : QVariant();
    return ListModel::headerData(section, orientation, role);
}
