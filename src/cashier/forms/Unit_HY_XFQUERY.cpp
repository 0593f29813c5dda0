/*
 * Shows one member's bills and card journal on two tabs, with the lines of a clicked bill beneath
 * the bills. The constructor only sets up widgets and empty models, since the member's code, name
 * and card number are set afterwards. The first show event calls prepare, which reads these inputs
 * and loads both lists. From then on a click on a bill goes to showLines, which reloads the two
 * line lists.
 */
#include "cashier/forms/Unit_HY_XFQUERY.h"

#include "cashier/BillQuery.h"
#include "cashier/MemberViews.h"
#include "cashier/forms/TitledPane.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>

namespace {
ListGrid *ReadOnlyGrid(ListModel *model, QWidget *parent)
{
    auto *grid = new ListGrid(parent);
    grid->setModel(model);
    grid->setReadOnly(true);
    grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}
} // namespace

// The service and product models both read XS_CPS; the line kind passed in showLines keeps them
// apart.
TForm_HY_QUERY::TForm_HY_QUERY(QWidget *parent)
    : QDialog(parent), m_pages(new QTabWidget(this)), m_name(new QLabel(this)), m_card(new QLabel(this)),
      m_bills(new ListModel(DM->db(), QStringLiteral("XS_DAN"), this)),
      m_services(new ListModel(DM->db(), QStringLiteral("XS_CPS"), this)),
      m_products(new ListModel(DM->db(), QStringLiteral("XS_CPS"), this)),
      m_journal(new ListModel(DM->db(), QStringLiteral("KHCARD_LOG"), this))
{
    setWindowTitle(QStringLiteral("会员消费查询"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(980, 640);
    auto *outer = new QVBoxLayout(this);
    auto *labels = new QHBoxLayout;
    labels->addWidget(m_name);
    labels->addSpacing(24);
    labels->addWidget(m_card);
    labels->addStretch();
    outer->addLayout(labels);

    MemberViews::SetupHistoryBills(*m_bills);
    MemberViews::SetupHistoryServiceLines(*m_services);
    BillQuery::SetupLineList(*m_products, QStringLiteral("产品名称"));
    MemberViews::SetupHistoryJournal(*m_journal);

    auto *billsPage = new QSplitter(Qt::Vertical, m_pages);
    // This grid is kept in a member because the click connection below needs its view. The other
    // grids are reached only through their parent widgets.
    m_billGrid = ReadOnlyGrid(m_bills, billsPage);
    billsPage->addWidget(m_billGrid);
    auto *linesRow = new QSplitter(Qt::Horizontal, billsPage);
    linesRow->addWidget(TitledPane(QStringLiteral("项目消费明细："), ReadOnlyGrid(m_services, linesRow), linesRow));
    linesRow->addWidget(TitledPane(QStringLiteral("购买产品明细："), ReadOnlyGrid(m_products, linesRow), linesRow));
    billsPage->addWidget(linesRow);
    billsPage->setStretchFactor(0, 3);
    billsPage->setStretchFactor(1, 2);
    m_pages->addTab(billsPage, QStringLiteral("会员消费历史明细"));
    m_pages->addTab(ReadOnlyGrid(m_journal, m_pages), QStringLiteral("会员开卡存款明细"));
    outer->addWidget(m_pages, 1);

    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("退出")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(m_billGrid->view(), &QTableView::clicked, this,
            [this](const QModelIndex &index) { Guarded([this, index] { showLines(index.row()); }); });
}

// Returns the label's whole text, caption included: for a MemberName of "A" it is "会员姓名：A". Before
// prepare has run it is empty.
QString TForm_HY_QUERY::shownName() const
{
    return m_name->text();
}

QString TForm_HY_QUERY::shownCardNo() const
{
    return m_card->text();
}

void TForm_HY_QUERY::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The once-only check is made here and not in prepare, so calling prepare directly always
    // loads again.
    if (!m_prepared) Guarded([this] { prepare(); });
}

void TForm_HY_QUERY::prepare()
{
    // Set before the loads, so a load that fails part way is not started again by the next show
    // event.
    m_prepared = true;
    m_name->setText(QStringLiteral("会员姓名：") + MemberName);
    m_card->setText(QStringLiteral("会员卡号：") + CardNo);
    MemberViews::LoadHistoryBills(*m_bills, MemberCode);
    MemberViews::LoadHistoryJournal(*m_journal, MemberCode);
    // No bill has been clicked yet, so -1 is passed as the row and the line lists start without a
    // chosen bill.
    showLines(-1);
}

// The row is not checked here. HistoryBillNo receives it as it is, including the -1 from prepare,
// and its result decides what both line lists load.
void TForm_HY_QUERY::showLines(int row)
{
    const QString billNo = MemberViews::HistoryBillNo(*m_bills, row);
    BillQuery::LoadLines(*m_products, billNo, BillQuery::ProductLines);
    BillQuery::LoadLines(*m_services, billNo, BillQuery::ServiceLines);
}
