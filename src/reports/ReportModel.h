#pragma once
#include "core/ListModel.h"
#include "reports/ReportCatalogue.h"

// The rows of a report: read-only columns named by the statement's column
// titles, sized by their titles and widened to their contents, and record
// numbers for the rankings.
class ReportModel : public ListModel
{
    Q_OBJECT
public:
    explicit ReportModel(const QSqlDatabase &db, QObject *parent = nullptr);

    // Runs the statement and makes one column per column of its result, each
    // as wide as ColumnWidth(title, minimum). A statement the database refuses
    // raises DbError and leaves the rows and columns as they were.
    void load(const QString &sql, const QVariantList &values, int minimumWidth = 0);
    // The same for a report's statement: its own titles (a dropped column is
    // not shown) and, when `footerSums` names columns, the footer row with
    // "合计" under the first column and those columns summed.
    void load(const Reports::Statement &statement, int minimumWidth = 0, const QStringList &footerSums = {});
    // Widens the columns to what they show: each column at least as wide as
    // its widest text among the rows read and its footer, measured in the
    // font of `widths`, plus `margins` (the cell's own room beside its text),
    // and never narrower than the least width `least` names for it (report
    // 6: the second column 100).
    void widenToContents(TextWidths &widths, int margins, const QList<std::pair<int, int>> &least = {});
    void setRecordNumbers(bool on) { m_recordNumbers = on; }
    bool recordNumbers() const { return m_recordNumbers; }
    // The values of a row by column title.
    QVariantMap rowValues(int row) const;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool m_recordNumbers = false;
};
