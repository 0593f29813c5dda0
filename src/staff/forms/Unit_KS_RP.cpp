/*
 * Reports customer counts and performance per employee in a grid whose width depends on the
 * service categories. The constructor reads the categories once and builds eight columns for each;
 * runQuery() later fills the rows. The columns, fields() and the values of a row must keep the
 * same order, because they are matched by the names S1, S2 and so on.
 */
#include "staff/forms/Unit_KS_RP.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"

#include <QDateEdit>

TForm_KS_RP::TForm_KS_RP(QWidget *parent) : PerformanceWindow(QStringLiteral("员工客数统计报表"), parent)
{
    finishConditions();
    // The categories must be read before the columns are built. If the read fails, the list stays
    // empty and the grid has the employee column alone.
    Guarded([this] { m_categories = Performance::ServiceCategories(DM->db()); });
    static const QStringList Titles{
        QStringLiteral("|指定客|业绩"),   QStringLiteral("|指定客|客数"), QStringLiteral("|非指定客|业绩"),
        QStringLiteral("|非指定客|客数"), QStringLiteral("|男客|业绩"),   QStringLiteral("|男客|客数"),
        QStringLiteral("|女客|业绩"),     QStringLiteral("|女客|客数")};
    QList<ListColumn> columns{ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("员工"), 80)};
    for (int k = 0; k < m_categories.size(); ++k)
        for (int j = 0; j < 8; ++j) {
            // The numbers run on across the categories. For the second category (k = 1) and the
            // third title (j = 2) the field is S11, from 8 * 1 + 2 + 1. Titles alternate, so an
            // even j is an amount and an odd j a count.
            const QString field = QStringLiteral("S%1").arg(8 * k + j + 1);
            const QString title = m_categories[k].name + Titles[j];
            columns << (j % 2 == 0 ? amountColumn(field, title, false) : countColumn(field, title, false));
        }
    model()->setColumns(columns);
    model()->setRows(fields(), {});
    grid()->setFrozenColumns(1); // the employee stays while the categories scroll
}

// Names the fields in column order: with two categories NAME is followed by S1 to S16.
QStringList TForm_KS_RP::fields() const
{
    QStringList names{QStringLiteral("NAME")};
    for (int i = 1; i <= 8 * m_categories.size(); ++i) names << QStringLiteral("S%1").arg(i);
    return names;
}

void TForm_KS_RP::runQuery()
{
    const QString refused = Performance::CheckRange(fromBox()->date(), toBox()->date());
    if (!refused.isEmpty()) {
        ShowInfo(refused);
        return;
    }
    const QList<Performance::Employee> staff = Performance::EmployeesInService(DM->db(), QString());
    if (staff.isEmpty()) {
        ShowInfo(Performance::NoStaff);
        return;
    }
    // Clears the old figures before the work starts, so that after a stop or an error the grid
    // does not show results of an earlier range.
    model()->setRows(fields(), {});
    const QList<Performance::CountRow> result =
        runWithPanel(int(staff.size()), Performance::CustomerCountParts, [&](const Performance::GoOn &goOn) {
            return Performance::CustomerCounts(DM->db(), staff, m_categories, fromBox()->date(), toBox()->date(), goOn);
        });
    if (result.isEmpty()) return; // "关闭": the grid stays empty
    QList<QVariantList> rows;
    for (const Performance::CountRow &r : result) {
        QVariantList row{r.employee.name};
        // Adds eight values per block in the order of Titles, performance before count in each
        // pair. A change here needs the same change there.
        for (const Performance::CountBlock &b : r.blocks)
            row << b.designatedYj << b.designated << b.otherYj << b.other << b.maleTotal << b.male << b.femaleTotal
                << b.female;
        rows << row;
    }
    model()->setRows(fields(), rows);
}
