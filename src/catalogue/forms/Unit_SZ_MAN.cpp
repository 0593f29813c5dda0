/*
 * Queries the income and expense records between two dates and lets them be edited in the grid.
 * Rows come from IncomeExpense::RecordModel, which also holds the pending changes until saveAll
 * writes them or cancelRow drops those of the current row. The dates take effect only when
 * runQuery is called, at opening or by the query button; changing a date box alone leaves the list
 * as it is. A refused append or save moves the cursor to the row the model names. Printing and
 * exporting use the grid's current content.
 */
#include "catalogue/forms/Unit_SZ_MAN.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/IncomeExpense.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "core/forms/Unit_PrintPreview.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

namespace {
const QString Title = QStringLiteral("日常收支表");
}

TForm_SZ_MAN::TForm_SZ_MAN(QWidget *parent)
    : ListWindow(QStringLiteral("其他收支管理"), parent), m_model(new IncomeExpense::RecordModel(DM->db(), this)),
      m_from(new QDateEdit(this)), m_to(new QDateEdit(this))
{
    resize(900, 560);
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("查询时间："), this));
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
        edit->setCalendarPopup(true);
        edit->setMinimumWidth(140);
    }
    period->addWidget(m_from);
    period->addWidget(new QLabel(QStringLiteral("到"), this));
    period->addWidget(m_to);
    auto *query = new QPushButton(QStringLiteral("查询"), this);
    query->setAutoDefault(false);
    period->addWidget(query);
    period->addStretch();
    // Index 1 places the period line below whatever the base window has at the top of its layout.
    // If that layout is not a box layout, the line is not inserted.
    if (auto *outer = qobject_cast<QBoxLayout *>(layout())) outer->insertLayout(1, period);
    connect(query, &QPushButton::clicked, this, [this] { Guarded([this] { runQuery(); }); });

    // The bar has a single tab and no handler; it serves as a heading above the grid.
    auto *tabs = new QTabBar(this);
    tabs->addTab(QStringLiteral("收支明细"));
    tabs->setExpanding(false);
    gridColumn()->insertWidget(0, tabs, 0, Qt::AlignLeft);
    grid()->setModel(m_model);

    addButton(QStringLiteral("增加"), [this] { addRecord(); });
    addButton(QStringLiteral("取消"), [this] { cancelRow(); });
    addButton(QStringLiteral("保存"), [this] { saveAll(); });
    addButton(QStringLiteral("删除"), [this] { deleteRecord(); });
    addButton(QStringLiteral("打印"), [this] { printList(); });
    addButton(QStringLiteral("导出"), [this] { exportList(); });
    addExitButton();

    // The items are loaded before the first query. Both dates start as today, so the window opens
    // on the records of one day, and runQuery has to follow the two setDate calls because it reads
    // the boxes.
    Guarded([this] {
        m_model->loadItems();
        m_from->setDate(Clock::today());
        m_to->setDate(Clock::today());
        runQuery();
    });
}

// Passes both dates on as picked. The cursor moves to the first row only when the period has
// records.
void TForm_SZ_MAN::runQuery()
{
    m_model->query(m_from->date(), m_to->date());
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

void TForm_SZ_MAN::addRecord()
{
    const int r = m_model->append();
    // A row index of 0 or more is the new record, which gets the cursor in its first column. On a
    // negative result the cursor moves only if the model names the row that stood in the way.
    if (r >= 0) grid()->setCurrentRow(r, 0);
    else if (m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow());
}

void TForm_SZ_MAN::cancelRow()
{
    grid()->view()->setFocus(); // closes an open cell editor first
    m_model->cancelRow(grid()->currentRow());
}

void TForm_SZ_MAN::saveAll()
{
    // refusedRow is consulted only after a failed save. A failure that names no row, such as a
    // negative refusedRow, leaves the cursor in place.
    if (!m_model->save() && m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow());
}

void TForm_SZ_MAN::deleteRecord()
{
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    // Deleting ends in the general save, so other pending rows are written too. If one of them is
    // refused, the cursor lands on that row, not on the one being deleted.
    if (m_model->removeAsk(r)) saveAll();
}

void TForm_SZ_MAN::printList()
{
    const GridTexts texts = CatalogueItems::ExportTexts(Title, DM->ShopName, DM->CurUser, Clock::today());
    // The last two of the five texts are left blank on paper, while exportList keeps them.
    PrintListGrid(grid(), GridTexts{texts.title, texts.head1, texts.head2, QString(), QString()}, this);
}

void TForm_SZ_MAN::exportList()
{
    const GridTexts texts = CatalogueItems::ExportTexts(Title, DM->ShopName, DM->CurUser, Clock::today());
    ExportListGrid(grid(), texts, this);
}
