/*
 * Builds a window that turns a range of days into one row of shop figures and shows, prints or
 * exports it. The constructor loads the service categories first and derives three grid columns
 * from each, then gives the full column list to the model. A query passes the same category list
 * to StorePerformance::Compute, flattens the result into named values and lets the model select
 * them as a row. The category list is therefore shared state: columns and figures match only while
 * it stays as it was when the window was built.
 */
#include "reports/forms/Unit_YY_RB.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/GridData.h"
#include "core/ListModel.h"
#include "core/MainCommands.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "core/forms/Unit_PrintPreview.h"
#include "core/forms/Unit_Wait.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <optional>

namespace {
// The grid shows a two-level title on one line: wide enough to read it.
int Fitted(const QString &title, int width)
{
    // Allows 13 pixels a character plus 12 of margin and keeps the larger of that and the wanted
    // width. "服务业绩|客单价" has 8 characters, so 8 * 13 + 12 = 116 replaces the 65 asked for, while
    // "总客数" needs 51 and keeps its 60.
    return std::max(width, int(title.size()) * 13 + 12);
}

ListColumn Money(const QString &field, const QString &title, int width)
{
    ListColumn c = ListColumn::Money(field, title, Fitted(title, width)).ro();
    c.numberFormat = QStringLiteral("#,##0.00");
    return c;
}

ListColumn Count(const QString &field, const QString &title, int width)
{
    // A count is a text column with no decimals, so it does not get the two places of the Money
    // columns.
    ListColumn c = ListColumn::Text(field, title, Fitted(title, width)).ro();
    c.decimals = 0;
    return c;
}

QString Titled(const QString &group, const QString &title)
{
    // The bar separates the upper title from the lower one. Columns that belong under one upper
    // title must pass the same group text and stand next to each other.
    return group + QLatin1Char('|') + title;
}
} // namespace

TForm_DYJ_BILL::TForm_DYJ_BILL(QWidget *parent)
    : ListWindow(QStringLiteral("店业绩报表"), parent), m_model(new ListModel(DM->db(), QStringLiteral("TMP"), this)),
      m_band(new QLabel(this)), m_from(Inputs::DateBox(this)), m_to(Inputs::DateBox(this))
{
    resize(1000, 520);
    addButton(QStringLiteral("打印"), [this] { Guarded([this] { printReport(); }); });
    addButton(QStringLiteral("导出"), [this] { Guarded([this] { exportReport(); }); });
    addButton(QStringLiteral("计算器"), [] { MainCommands::StartCalculator(); });
    addExitButton();

    // The font is copied, changed and set back, because QWidget::font() returns a value that
    // cannot be changed in place.
    QFont bandFont = m_band->font();
    bandFont.setPointSize(bandFont.pointSize() + 6);
    bandFont.setBold(true);
    m_band->setFont(bandFont);
    m_band->setAlignment(Qt::AlignCenter);
    m_band->setText(windowTitle());

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(conditions);
    Inputs::AddDateRange(row, m_from, m_to, conditions);
    row->addSpacing(12);
    QPushButton *run = Inputs::Button(QStringLiteral("查询"), conditions);
    row->addWidget(run);
    row->addStretch();
    // The band and the conditions go in at positions 1 and 2, so whatever the base window placed
    // first stays on top and the rest moves down. Position 1 must be filled before 2.
    if (auto *outer = qobject_cast<QBoxLayout *>(layout())) {
        outer->insertWidget(1, m_band);
        outer->insertWidget(2, conditions);
    }
    connect(run, &QPushButton::clicked, this, &TForm_DYJ_BILL::query);

    m_from->setDate(Clock::today());
    m_to->setDate(Clock::today());

    // Has to run before the columns are built, as the loop below adds three for each category. If
    // the read fails the list stays empty and the window has just the fixed columns.
    Guarded([this] { m_categories = StorePerformance::ServiceCategories(DM->db()); });
    const QString service = QStringLiteral("服务业绩"), requested = QStringLiteral("指定客"),
                  unrequested = QStringLiteral("非指定客");
    // T8 stands here twice, once as a plain total and once under the service group, so both
    // columns show the same value.
    QList<ListColumn> columns{
        Count(QStringLiteral("T1"), QStringLiteral("总客数"), 60),
        Money(QStringLiteral("T8"), service, 80),
        Money(QStringLiteral("T4"), QStringLiteral("外卖业绩"), 80),
        Money(QStringLiteral("T3"), QStringLiteral("开卡业绩"), 80),
        Money(QStringLiteral("T5"), QStringLiteral("存款业绩"), 80),
        Money(QStringLiteral("T7"), QStringLiteral("现金收入"), 80),
        Money(QStringLiteral("T6"), QStringLiteral("总支出"), 80),
        Money(QStringLiteral("T8"), Titled(service, QStringLiteral("业绩")), 80),
        Count(QStringLiteral("T9"), Titled(service, QStringLiteral("客数")), 45),
        Money(QStringLiteral("T10"), Titled(service, QStringLiteral("客单价")), 65),
        Money(QStringLiteral("T11"), Titled(requested, QStringLiteral("业绩")), 80),
        Count(QStringLiteral("T12"), Titled(requested, QStringLiteral("客数")), 45),
        Money(QStringLiteral("T13"), Titled(requested, QStringLiteral("客单价")), 65),
        Money(QStringLiteral("T14"), Titled(unrequested, QStringLiteral("业绩")), 80),
        Count(QStringLiteral("T15"), Titled(unrequested, QStringLiteral("客数")), 45),
        Money(QStringLiteral("T16"), Titled(unrequested, QStringLiteral("客单价")), 65),
    };
    // Category fields are numbered in threes in list order: the first category takes S1, S2 and
    // S3, the second S4, S5 and S6. The names must agree with those StorePerformance::Fields gives
    // the figures, so reordering the list or adding a fourth column per category needs a change on
    // both sides.
    int n = 1;
    for (const StorePerformance::ServiceCategory &c : m_categories) {
        columns << Money(QStringLiteral("S%1").arg(n), Titled(c.name, QStringLiteral("业绩")), 65)
                << Count(QStringLiteral("S%1").arg(n + 1), Titled(c.name, QStringLiteral("客数")), 45)
                << Money(QStringLiteral("S%1").arg(n + 2), Titled(c.name, QStringLiteral("客单价")), 65);
        n += 3;
    }
    // The row is computed and has no ID column, so a figure that is part of the row serves as its
    // key.
    m_model->keyField = QStringLiteral("T1");
    m_model->setColumns(columns);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
}

void TForm_DYJ_BILL::setReportTitle(const QString &title)
{
    // An empty title keeps the present one. The window title is what reportTitle() reads back, so
    // the band has to be set together with it.
    if (title.isEmpty()) return;
    setWindowTitle(title);
    m_band->setText(title);
}

void TForm_DYJ_BILL::query()
{
    // The busy window closes before an error is shown.
    std::optional<StorePerformance::Figures> figures;
    // Compute's result is stored only when it returns, so after an error the optional is still
    // empty and the grid is not touched. Busy lives inside this block and ends with it.
    Guarded([this, &figures] {
        Busy busy;
        figures = StorePerformance::Compute(DM->db(), m_from->date(), m_to->date(), m_categories);
    });
    if (figures) Guarded([this, &figures] { showFigures(*figures); });
}

void TForm_DYJ_BILL::showFigures(const StorePerformance::Figures &figures)
{
    // The row is selected from bound values: no figure becomes statement text.
    QStringList columns;
    QVariantList values;
    // Names and values are collected in one loop, so each placeholder lines up with its value.
    // Fields T1 = 12 and T8 = 300 would give "SELECT ? AS T1, ? AS T8" bound to 12 and 300. The
    // names do enter the statement text unquoted and so must be plain identifiers.
    for (const auto &[name, value] : StorePerformance::Fields(figures)) {
        columns << QStringLiteral("? AS ") + name;
        values << value;
    }
    m_model->setQuery(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")), values);
}

QString TForm_DYJ_BILL::periodLine() const
{
    return QStringLiteral("统计月份：") + m_from->date().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(" 至 ") + m_to->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void TForm_DYJ_BILL::printReport()
{
    PrintListGrid(grid(),
                  GridTexts{caption(), GridStamps::ShopLine(DM->ShopName), periodLine(),
                            GridStamps::OperatorLine(DM->CurUser, Clock::today()), QString()},
                  this);
}

void TForm_DYJ_BILL::exportReport()
{
    // Differs from the printout in its last stamp: the export carries the maker line where the
    // print has the operator line.
    ExportListGrid(grid(),
                   GridTexts{caption(), GridStamps::ShopLine(DM->ShopName), periodLine(),
                             GridStamps::MakerLine(DM->CurUser, Clock::today()), QString()},
                   this);
}
