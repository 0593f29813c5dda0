/*
 * Searches bills by one criterion, a value and a date range, and shows the lines of a clicked bill
 * in two grids below. The filter widgets feed BillQuery, which returns either a statement to load
 * or a message to show. Each successful search empties the line grids, and they fill again only
 * through showLines. The bill number read from the clicked row is the one link between the bill
 * list and the line lists.
 */
#include "cashier/forms/Unit_GK_DANCX.h"

#include "cashier/forms/TitledPane.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableView>

using BillQuery::Criterion;

namespace {
// Both ends of the period start at the Clock's today, so an untouched filter covers a single day.
QDateEdit *DateBox(QWidget *parent)
{
    auto *box = new QDateEdit(Clock::today(), parent);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return box;
}
} // namespace

// Service and product lines come from the same table, XS_CPS. Two models are needed because each
// is loaded with its own line kind and shown at the same time.
TForm_GK_QUERY::TForm_GK_QUERY(QWidget *parent)
    : ListWindow(QStringLiteral("顾客消费查询"), parent), m_criterion(new QComboBox(this)), m_value(new QLineEdit(this)),
      m_from(DateBox(this)), m_to(DateBox(this)), m_bills(new ListModel(DM->db(), QStringLiteral("XS_DAN"), this)),
      m_services(new ListModel(DM->db(), QStringLiteral("XS_CPS"), this)),
      m_products(new ListModel(DM->db(), QStringLiteral("XS_CPS"), this)), m_serviceGrid(new ListGrid(this)),
      m_productGrid(new ListGrid(this))
{
    resize(1000, 640);

    // Captions are added in enum order, so the combo index equals the Criterion value and search
    // casts it straight back. Sorting the box or inserting an entry would make it search by the
    // wrong criterion.
    for (int i = 0; i < BillQuery::CriterionCount; ++i)
        m_criterion->addItem(BillQuery::CriterionCaption(Criterion(i)));
    m_value->setMaximumWidth(180);
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("查询项目："), this));
    filters->addWidget(m_criterion);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("值："), this));
    filters->addWidget(m_value);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("查询日期："), this));
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("到"), this));
    filters->addWidget(m_to);
    filters->addStretch();
    gridColumn()->insertLayout(0, filters);

    BillQuery::SetupBillList(*m_bills);
    grid()->setModel(m_bills);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    BillQuery::SetupLineList(*m_services, QStringLiteral("项目名称"));
    BillQuery::SetupLineList(*m_products, QStringLiteral("产品名称"));
    for (ListGrid *lines : {m_serviceGrid, m_productGrid}) {
        lines->setReadOnly(true);
        lines->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    m_serviceGrid->setModel(m_services);
    m_productGrid->setModel(m_products);
    auto *linesRow = new QSplitter(Qt::Horizontal, this);
    linesRow->addWidget(TitledPane(QStringLiteral("项目消费明细："), m_serviceGrid, linesRow));
    linesRow->addWidget(TitledPane(QStringLiteral("购买产品明细："), m_productGrid, linesRow));
    linesRow->setMaximumHeight(220);
    gridColumn()->addWidget(linesRow);

    addButton(QStringLiteral("查询"), [this] { search(); });
    addExitButton();

    connect(m_criterion, &QComboBox::currentIndexChanged, this, [this] { m_value->setFocus(); });
    // setText emits textChanged again; the nested call finds nothing more to remove and returns,
    // which ends the recursion. setText also moves the cursor to the end, so its place is worked
    // out first: with the cursor after five characters of which two are dropped, it goes back to
    // position 3.
    connect(m_value, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString kept = BillQuery::CleanValue(text);
        if (kept == text) return;
        // The cursor stays after what was kept of the text before it.
        const int cursor = int(BillQuery::CleanValue(text.left(m_value->cursorPosition())).size());
        m_value->setText(kept);
        m_value->setCursorPosition(cursor);
    });
    // Only a mouse click emits this signal. The row that search makes current does not list its
    // lines until it is clicked.
    connect(grid()->view(), &QTableView::clicked, this,
            [this](const QModelIndex &index) { Guarded([this, index] { showLines(index.row()); }); });
}

void TForm_GK_QUERY::search()
{
    Guarded([this] {
        const BillQuery::Statement s = BillQuery::SearchStatement(Criterion(m_criterion->currentIndex()),
                                                                  m_value->text(), m_from->date(), m_to->date());
        // A message means there is no statement to run, so the bills and lines of the last search
        // stay on screen.
        if (!s.message.isEmpty()) {
            ShowInfo(s.message);
            return;
        }
        BillQuery::LoadBills(*m_bills, s);
        // Makes the last bill current: with 5 rows loaded that is row 4. An empty result has no
        // row to choose.
        if (m_bills->rowCountLoaded() > 0) grid()->setCurrentRow(m_bills->rowCountLoaded() - 1);
        // The lines shown so far belong to a bill of the previous search and would otherwise stand
        // under the new list.
        clearLines();
    });
}

void TForm_GK_QUERY::showLines(int row)
{
    if (row < 0 || row >= m_bills->rowCountLoaded()) return;
    const QString billNo = m_bills->value(row, QStringLiteral("DNO")).toString();
    BillQuery::LoadLines(*m_products, billNo, BillQuery::ProductLines);
    BillQuery::LoadLines(*m_services, billNo, BillQuery::ServiceLines);
}

// Empties both grids by the same load that showLines uses, passing a null bill number in place of
// a bill's DNO.
void TForm_GK_QUERY::clearLines()
{
    BillQuery::LoadLines(*m_services, QString(), BillQuery::ServiceLines);
    BillQuery::LoadLines(*m_products, QString(), BillQuery::ProductLines);
}
