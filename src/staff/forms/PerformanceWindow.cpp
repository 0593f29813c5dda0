/*
 * Builds the shared frame of the performance reports and drives their per-employee runs. A derived
 * window puts its own conditions into the row and then calls finishConditions(), whose button
 * starts the derived runQuery() through Guarded. A long run goes through startRun(), repeated
 * step() calls and endRun(). stopRun(), hideEvent() and step() share the flag m_stopped, and a
 * click can set it during a run because step() processes pending events.
 */
#include "staff/forms/PerformanceWindow.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "core/forms/Unit_PrintPreview.h"
#include "core/forms/Unit_Wait.h"
#include "staff/Performance.h"
#include "staff/forms/WageWaitPanel.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

// The member order matters: m_row becomes the layout of m_conditions and m_stop a child of m_wait,
// so both parents must be declared before them in the class.
PerformanceWindow::PerformanceWindow(const QString &caption, QWidget *parent)
    : ListWindow(caption, parent), m_model(new ListModel(DM->db(), QString(), this)), m_from(Inputs::DateBox(this)),
      m_to(Inputs::DateBox(this)), m_conditions(new QGroupBox(QStringLiteral("查询条件"), this)),
      m_row(new QHBoxLayout(m_conditions)), m_wait(new WageWaitPanel(this)),
      m_stop(Inputs::Button(QStringLiteral("关闭"), m_wait))
{
    resize(1000, 600);
    addExitButton();
    addButton(QStringLiteral("打印"), [this] { printList(); });
    addButton(QStringLiteral("导出"), [this] { exportList(); });

    Inputs::AddDateRange(m_row, m_from, m_to, m_conditions);
    m_row->addSpacing(12);
    if (auto *outer = qobject_cast<QBoxLayout *>(layout())) {
        outer->insertWidget(1, m_conditions);
        outer->addWidget(m_wait);
    }
    if (auto *panel = qobject_cast<QGridLayout *>(m_wait->layout())) panel->addWidget(m_stop, 3, 1, Qt::AlignRight);
    connect(m_stop, &QPushButton::clicked, this, [this] { stopRun(); });

    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
}

namespace {
ListColumn Fitted(ListColumn c, const QFontMetrics &metrics, int least, bool sum)
{
    // The title decides the width unless it is shorter than the minimum: a title of 100 pixels
    // gives 116, while one of 60 gives 76, which an amount column raises to 86 and a count column
    // keeps.
    c.width = std::max(least, metrics.horizontalAdvance(c.title) + 16);
    if (sum) c.sum();
    return c;
}
} // namespace

ListColumn PerformanceWindow::amountColumn(const QString &field, const QString &title, bool sum) const
{
    ListColumn c = ListColumn::Money(field, title);
    c.numberFormat = QStringLiteral("#,##0.00");
    return Fitted(c, grid()->view()->horizontalHeader()->fontMetrics(), 86, sum);
}

ListColumn PerformanceWindow::countColumn(const QString &field, const QString &title, bool sum) const
{
    ListColumn c = ListColumn::Text(field, title);
    c.decimals = 0;
    c.numberFormat = QStringLiteral("#0");
    return Fitted(c, grid()->view()->horizontalHeader()->fontMetrics(), 56, sum);
}

void PerformanceWindow::setReportTitle(const QString &title)
{
    if (!title.isEmpty()) setWindowTitle(title);
}

// Call it after the derived window has added its conditions: the stretch closes the row, so a
// widget added later would land at the far right, behind the button.
void PerformanceWindow::finishConditions()
{
    QPushButton *query = Inputs::Button(QStringLiteral("查询"), m_conditions);
    m_row->addWidget(query);
    m_row->addStretch();
    connect(query, &QPushButton::clicked, this, [this] { Guarded([this] { runQuery(); }); });
}

void PerformanceWindow::showEvent(QShowEvent *event)
{
    ListWindow::showEvent(event);
    if (Form_Wait) Form_Wait->hide();
}

void PerformanceWindow::hideEvent(QHideEvent *event)
{
    m_stopped = true; // a run still going ends with the window
    ListWindow::hideEvent(event);
    if (Form_Wait) Form_Wait->hide();
}

void PerformanceWindow::stopRun()
{
    m_stopped = true;
    m_wait->finish();
}

void PerformanceWindow::startRun(int count, int parts)
{
    // Cleared here because stopRun() and hideEvent() leave it set; otherwise the first step() of
    // the next run would end it at once.
    m_stopped = false;
    m_wait->start();
    // A maximum of 0 would turn a progress bar into a busy indicator, so an empty run still gets
    // 1.
    m_wait->overall()->setMaximum(qMax(count, 1));
    m_wait->current()->setMaximum(qMax(parts, 1));
}

bool PerformanceWindow::step(int done, int count, int part)
{
    // Once stopped, further calls return at once and no longer move the bars.
    if (m_stopped) return false;
    m_wait->overall()->setMaximum(qMax(count, 1));
    m_wait->overall()->setValue(done);
    m_wait->current()->setValue(part);
    // Pending events (a click on "关闭") are handled between the steps.
    QCoreApplication::processEvents();
    // Read again because processEvents() may just have run stopRun() or hideEvent().
    return !m_stopped;
}

void PerformanceWindow::endRun()
{
    m_wait->finish();
}

void PerformanceWindow::printList()
{
    const QDate today = Clock::today();
    PrintListGrid(grid(),
                  GridTexts{caption(), GridStamps::ShopLine(DM->ShopName),
                            Performance::PeriodLine(m_from->date(), m_to->date()),
                            GridStamps::OperatorLine(DM->CurUser, today), QString()},
                  this);
}

void PerformanceWindow::exportList()
{
    const QDate today = Clock::today();
    ExportListGrid(grid(),
                   GridTexts{caption(), GridStamps::ShopLine(DM->ShopName),
                             Performance::PeriodLine(m_from->date(), m_to->date()),
                             GridStamps::MakerLine(DM->CurUser, today), QString()},
                   this);
}
