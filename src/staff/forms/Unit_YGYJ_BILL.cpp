/*
 * Shows staff performance in one grid with two shapes: one employee day by day, or the employees
 * of a position over the whole range. setReportMode() chooses the shape, shows the matching
 * condition boxes, loads the service categories and rebuilds the columns; runQuery() then checks
 * the range and runs the query for that mode. Columns refer to values by field name, so the names
 * given to setRows() must follow the order in which a row is put together: DAY, NAME, T1 to T16,
 * then three S fields per category.
 */
#include "staff/forms/Unit_YGYJ_BILL.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "staff/Commissions.h"
#include "staff/forms/StaffPick.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// The figure fields in the order of the values FigureValues gives.
QStringList FigureFields()
{
    QStringList fields;
    for (int i = 1; i <= 16; ++i) fields << QStringLiteral("T%1").arg(i);
    return fields;
}

// Must give sixteen values in the order T1 to T16. No column shows T9, but its null has to stay:
// without it T10 to T16 would each move one place forward and appear under the wrong titles.
QVariantList FigureValues(const Performance::Figures &f)
{
    return {f.T1(), f.T2, f.T3, f.T4(), f.T5, f.T6, f.T7, f.T8, QVariant(), f.T10(), f.T11, f.T12, f.T13(),
            f.T14, f.T15, f.T16()};
}
} // namespace

TForm_YGYJ_BILL::TForm_YGYJ_BILL(QWidget *parent)
    : PerformanceWindow(QStringLiteral("员工业绩报表"), parent),
      m_employeeLabel(new QLabel(QStringLiteral("选择员工："), conditions())), m_employee(new QComboBox(conditions())),
      m_pick(Inputs::Button(QStringLiteral("..."), conditions())),
      m_positionLabel(new QLabel(QStringLiteral("选择员工职务："), conditions())),
      m_position(new QComboBox(conditions())), m_all(new QCheckBox(QStringLiteral("全部"), conditions()))
{
    conditionRow()->addWidget(m_employeeLabel);
    m_employee->setMinimumWidth(140);
    conditionRow()->addWidget(m_employee);
    m_pick->setFixedWidth(32);
    conditionRow()->addWidget(m_pick);
    conditionRow()->addWidget(m_positionLabel);
    m_position->setMinimumWidth(120);
    conditionRow()->addWidget(m_position);
    conditionRow()->addWidget(m_all);
    conditionRow()->addSpacing(12);
    finishConditions();

    m_pick->setVisible(DM->PickStaffByPosition != QLatin1String("0"));
    connect(m_pick, &QPushButton::clicked, this, [this] { Guarded([this] { PickStaffInto(m_employee, this); }); });
    // Ticking "全部" greys out the position box, whose choice runPerEmployee() then ignores.
    connect(m_all, &QCheckBox::toggled, m_position, [this](bool on) { m_position->setEnabled(!on); });

    Guarded([this] {
        for (const Performance::Employee &e : Performance::EmployeesInService(DM->db(), QString()))
            m_employee->addItem(e.name, e.code);
        // Starts without a choice, as a filled box would otherwise stand on its first employee.
        m_employee->setCurrentIndex(-1);
        for (const PickList::Item &item : Commissions::PositionItems(DM->db(), true))
            m_position->addItem(item.name, item.code);
        m_position->setCurrentIndex(-1);
    });
    // Comes after the boxes exist, since it shows and hides them, and gives the grid its first
    // columns.
    setReportMode(1);
}

// Values other than 2 count as 1, so 0 or 3 also gives the daily report.
void TForm_YGYJ_BILL::setReportMode(int mode)
{
    m_mode = mode == 2 ? 2 : 1;
    const bool perDay = m_mode == 1;
    m_employeeLabel->setVisible(perDay);
    m_employee->setVisible(perDay);
    m_pick->setVisible(perDay && DM->PickStaffByPosition != QLatin1String("0"));
    m_positionLabel->setVisible(!perDay);
    m_position->setVisible(!perDay);
    m_all->setVisible(!perDay);
    // Emptied first, so the daily report has no category columns and a failed load does not keep
    // old ones.
    m_categories.clear();
    if (!perDay) Guarded([this] { m_categories = Performance::ServiceCategories(DM->db()); });
    // Has to follow the loading, because the number of columns depends on m_categories.
    setColumns();
}

// Chooses the amount or the count format; sum asks for a total. The averages per customer pass
// false, because adding them means nothing: 100 from 2 customers and 300 from 3 average 50 and
// 100, yet together they average 400 / 5 = 80, not 150.
ListColumn TForm_YGYJ_BILL::figure(const QString &field, const QString &title, bool money, bool sum) const
{
    return money ? amountColumn(field, title, sum) : countColumn(field, title, sum);
}

void TForm_YGYJ_BILL::setColumns()
{
    QList<ListColumn> columns;
    ListColumn day = ListColumn::Text(QStringLiteral("DAY"), QStringLiteral("日期"), 90).foot(QStringLiteral("合计"));
    // Hiding the day also hides its "合计" label, so the employee column takes the label over below.
    if (m_mode == 2) day.hide();
    columns << day << ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("员工"), 80);
    if (m_mode == 2) columns.last().foot(QStringLiteral("合计"));
    // T1 and T5 are listed twice on purpose: one value in the row feeds both the overall column
    // and the service column.
    columns << figure(QStringLiteral("T1"), QStringLiteral("总客数|合计"), false, true)
            << figure(QStringLiteral("T2"), QStringLiteral("总客数|男客"), false, true)
            << figure(QStringLiteral("T3"), QStringLiteral("总客数|女客"), false, true)
            << figure(QStringLiteral("T4"), QStringLiteral("总业绩"), true, true)
            << figure(QStringLiteral("T5"), QStringLiteral("服务业绩"), true, true)
            << figure(QStringLiteral("T6"), QStringLiteral("外卖业绩"), true, true)
            << figure(QStringLiteral("T7"), QStringLiteral("开卡业绩"), true, true)
            << figure(QStringLiteral("T8"), QStringLiteral("存款业绩"), true, true)
            << figure(QStringLiteral("T5"), QStringLiteral("服务业绩|业绩"), true, true)
            << figure(QStringLiteral("T1"), QStringLiteral("服务业绩|客数"), false, true)
            << figure(QStringLiteral("T10"), QStringLiteral("服务业绩|客单价"), true, false)
            << figure(QStringLiteral("T11"), QStringLiteral("指定客|业绩"), true, true)
            << figure(QStringLiteral("T12"), QStringLiteral("指定客|客数"), false, true)
            << figure(QStringLiteral("T13"), QStringLiteral("指定客|客单价"), true, false)
            << figure(QStringLiteral("T14"), QStringLiteral("非指定客|业绩"), true, true)
            << figure(QStringLiteral("T15"), QStringLiteral("非指定客|客数"), false, true)
            << figure(QStringLiteral("T16"), QStringLiteral("非指定客|客单价"), true, false);
    // Category k owns S(3k+1) to S(3k+3): the first has S1, S2 and S3, the second S4, S5 and S6.
    // runPerEmployee() appends amount, count and price in this same order.
    for (int k = 0; k < m_categories.size(); ++k) {
        const QString &name = m_categories[k].name;
        columns << figure(QStringLiteral("S%1").arg(3 * k + 1), name + QStringLiteral("|业绩"), true, true)
                << figure(QStringLiteral("S%1").arg(3 * k + 2), name + QStringLiteral("|客数"), false, true)
                << figure(QStringLiteral("S%1").arg(3 * k + 3), name + QStringLiteral("|客单价"), true, false);
    }
    model()->setColumns(columns);
    // Setting no rows clears figures left from the other mode, which would not fit the new
    // columns.
    model()->setRows(QStringList{QStringLiteral("DAY"), QStringLiteral("NAME")} + FigureFields(), {});
    grid()->setFrozenColumns(2); // the day and the employee stay while the figures scroll
}

// A refused range returns before any query, and the rows already shown stay in the grid.
void TForm_YGYJ_BILL::runQuery()
{
    const QString refused = Performance::CheckRange(fromBox()->date(), toBox()->date());
    if (!refused.isEmpty()) {
        ShowInfo(refused);
        return;
    }
    if (m_mode == 1)
        runPerDay();
    else
        runPerEmployee();
}

void TForm_YGYJ_BILL::runPerDay()
{
    // No choice and an empty code are treated alike: a message, the focus on the box and no query.
    const QString employee = m_employee->currentIndex() < 0 ? QString() : m_employee->currentData().toString();
    if (employee.isEmpty()) {
        ShowInfo(Performance::NoEmployee);
        m_employee->setFocus();
        return;
    }
    QList<QVariantList> rows;
    // The name is the same in each row, taken from the box, since this report covers a single
    // employee.
    for (const Performance::DayRow &day : Performance::PerDay(DM->db(), employee, fromBox()->date(), toBox()->date()))
        rows << (QVariantList{day.day.toString(QStringLiteral("yyyy-MM-dd")), m_employee->currentText()} +
                 FigureValues(day.figures));
    model()->setRows(QStringList{QStringLiteral("DAY"), QStringLiteral("NAME")} + FigureFields(), rows);
}

void TForm_YGYJ_BILL::runPerEmployee()
{
    // An empty position means no restriction. Ticking "全部" leaves it empty and the code "0" is
    // turned into empty; another code is passed on as it is.
    QString position;
    if (!m_all->isChecked()) {
        if (m_position->currentIndex() < 0) {
            ShowInfo(Performance::NoPosition);
            return;
        }
        // "全部职务" of the box covers every position, as "全部" does.
        position = m_position->currentData().toString();
        if (position == QLatin1String("0")) position.clear();
    }
    const QList<Performance::Employee> staff = Performance::EmployeesInService(DM->db(), position);
    if (staff.isEmpty()) {
        ShowInfo(Performance::NoStaff);
        return;
    }
    QStringList fields{QStringLiteral("DAY"), QStringLiteral("NAME")};
    fields << FigureFields();
    // With two categories a row has 2 + 16 + 6 = 24 values, ending at S6.
    for (int i = 1; i <= 3 * m_categories.size(); ++i) fields << QStringLiteral("S%1").arg(i);
    // Cleared before the long run, so that a stopped one does not leave an earlier result on show.
    model()->setRows(fields, {});

    // The query runs inside runWithPanel(), and the goOn it supplies is handed down to
    // PerEmployee().
    const QList<Performance::EmployeeRow> result =
        runWithPanel(int(staff.size()), Performance::PerEmployeeParts, [&](const Performance::GoOn &goOn) {
            return Performance::PerEmployee(DM->db(), staff, m_categories, fromBox()->date(), toBox()->date(), goOn);
        });
    if (result.isEmpty()) return; // "关闭": the grid stays empty
    QList<QVariantList> rows;
    for (const Performance::EmployeeRow &r : result) {
        // DAY has no value here, but the null must hold its place because the field list begins
        // with DAY.
        QVariantList row{QVariant(), r.employee.name};
        row << FigureValues(r.figures);
        // The blocks are matched to the S fields by position only, so they must come in the order
        // of m_categories.
        for (const Performance::Block &b : r.blocks) row << b.yj << b.count << b.price();
        rows << row;
    }
    model()->setRows(fields, rows);
}
