/*
 * Lists the operation log for a period and card number and passes the listed rows on to printing
 * or export. The constructor builds the query bar and a read-only grid but runs no query itself.
 * Query fills the model and keeps the period's text in m_period, which Export later uses as its
 * second heading line.
 */
#include "core/forms/Unit_LOG.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Memos.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "core/forms/Unit_PrintPreview.h"
#include "core/forms/Unit_Wait.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// DM must exist before this window is made, as its database is used at once and its user and shop
// names later without a check.
TForm_LOG::TForm_LOG(QWidget *parent)
    : ListWindow(QStringLiteral("系统日志"), parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_LOG"), this))
{
    resize(860, 560);
    auto *box = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(box);
    m_start = Inputs::DateBox(box);
    m_end = Inputs::DateBox(box);
    m_card = new QLineEdit(box);
    m_card->setFixedWidth(160);
    auto *query = new QPushButton(QStringLiteral("查询"), box);
    row->addWidget(new QLabel(QStringLiteral("起始日期："), box));
    row->addWidget(m_start);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("结束日期："), box));
    row->addWidget(m_end);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("卡号："), box));
    row->addWidget(m_card);
    row->addSpacing(12);
    row->addWidget(query);
    row->addStretch(1);
    // Position 0 puts the query bar above what the column already holds.
    gridColumn()->insertWidget(0, box);
    connect(query, &QPushButton::clicked, this, [this] { Guarded([this] { Query(); }); });

    OperationLog::Setup(*m_model);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->setSortableColumns({0, 1, 2});

    addButton(QStringLiteral("打印"), [this] { Print(); });
    addButton(QStringLiteral("导出"), [this] { Export(); });
    addExitButton();
}

void TForm_LOG::Query()
{
    const QDate from = m_start->date();
    const QDate to = m_end->date();
    m_period = OperationLog::PeriodText(from, to);
    // Lives until the function returns, so the busy state covers the whole query and also ends if
    // the query throws.
    Busy busy;
    OperationLog::Query(*m_model, from, to, m_card->text());
}

void TForm_LOG::Print()
{
    const QDate today = Clock::today();
    PrintListGrid(grid(),
                  GridTexts{QString(), OperationLog::PrintPeriodText(m_start->date(), m_end->date()),
                            GridStamps::PrintDateLine(today), QStringLiteral("操作人员：") + DM->CurUser, QString()},
                  this);
}

// Uses the period of the last query, not the date boxes: after a query for March, moving the boxes
// to April still exports under the March line, matching the rows shown. Before the first query
// that line is empty.
void TForm_LOG::Export()
{
    ExportListGrid(grid(),
                   GridTexts{caption(), GridStamps::ShopLine(DM->ShopName), m_period,
                             GridStamps::MakerLine(DM->CurUser, Clock::today()), QString()},
                   this);
}
