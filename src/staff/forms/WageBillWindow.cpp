/*
 * Supplies the common frame of the wage-bill windows and runs their generations. The constructor
 * places the conditions box and the wait panel around the grid; a derived window fills the
 * conditions and supplies periodLine, which print and export read at the moment they are called.
 * runWithPanel passes the work a progress callback that drives the panel, and turns a DbError into
 * a log entry, a warning and a false result.
 */
#include "staff/forms/WageBillWindow.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "core/forms/Unit_PrintPreview.h"
#include "staff/forms/WageWaitPanel.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

WageBillWindow::WageBillWindow(const QString &caption, QWidget *parent)
    : ListWindow(caption, parent), m_wait(new WageWaitPanel(this))
{
    resize(1000, 600);
    auto *box = new QGroupBox(QStringLiteral("查询条件"), this);
    m_conditions = new QHBoxLayout(box);
    // Index 1 puts the box second in the window's outer layout; this needs that layout to be a
    // QBoxLayout.
    if (auto *outer = qobject_cast<QBoxLayout *>(layout())) outer->insertWidget(1, box);
    gridColumn()->insertWidget(0, m_wait);
}

void WageBillWindow::setReportTitle(const QString &title)
{
    // An empty title keeps the caption given to the constructor.
    if (!title.isEmpty()) setWindowTitle(title);
}

void WageBillWindow::addNote(const QString &text)
{
    auto *note = new QLabel(text, this);
    note->setStyleSheet(QStringLiteral("color: #0000C0;"));
    gridColumn()->addWidget(note);
}

void WageBillWindow::printBill()
{
    PrintListGrid(grid(),
                  GridTexts{caption(), GridStamps::ShopLine(DM->ShopName), periodLine(),
                            GridStamps::OperatorLine(DM->CurUser, Clock::today()), QString()},
                  this);
}

void WageBillWindow::exportBill()
{
    ExportListGrid(grid(),
                   GridTexts{caption(), GridStamps::ShopLine(DM->ShopName), periodLine(),
                             GridStamps::MakerLine(DM->CurUser, Clock::today()), QString()},
                   this);
}

bool WageBillWindow::runWithPanel(const std::function<void(const WageBill::Progress &progress)> &work)
{
    try {
        work([this](int done, int count, int part) { m_wait->progress(done, count, part); });
    } catch (const DbError &e) {
        // Nothing of the run was written.
        m_wait->finish();
        // The log entry also carries the SQL statement in brackets; the text built for the warning
        // holds just the message.
        ErrorLog::write(e.message() + QStringLiteral(" [") + e.statement() + QLatin1Char(']'));
        ShowWarning(DbError::FailureText(e, QStringLiteral("工资单生成失败，没有写入任何数据：") + e.message()));
        return false;
    }
    m_wait->finish();
    return true;
}
