/*
 * Lists purchases to follow up and, below them, the visit records of the purchase on the current
 * row. runQuery() turns the filter row into a FollowUps::Filter and loads the upper list; a move
 * in that list calls purchaseChosen(), which changes m_purchase and loads its visits. The visits
 * model reads m_purchase through a callback, so a visit being typed must be posted before
 * m_purchase changes. Both lists share one PickList of staff, filled after they are set up.
 */
#include "care/forms/Unit_KHHF_TX.h"

#include "care/Appointments.h"
#include "care/forms/Unit_HFSet.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/Entries.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "core/forms/Unit_PrintPreview.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {
const QString ListTitle = QStringLiteral("回访客户");
// Column of the visit grid that opens the staff picker on a double click; it must follow the
// column order made by FollowUps::SetupVisits.
const int CallerColumn = 1;
} // namespace

TForm_HF_TX::TForm_HF_TX(QWidget *parent)
    : ListWindow(QStringLiteral("顾客回访提醒"), parent), m_due(new ListModel(DM->db(), QStringLiteral("XS_CPS"), this)),
      m_visits(new ListModel(DM->db(), QStringLiteral("HF_LOG"), this)), m_visitGrid(new ListGrid(this)),
      m_staff(std::make_shared<PickList>()), m_date(Inputs::DateBox(this, QStringLiteral("yyyy年MM月dd日"))),
      m_limit(new QLineEdit(QStringLiteral("10"), this)), m_services(new QCheckBox(QStringLiteral("购买服务"), this)),
      m_products(new QCheckBox(QStringLiteral("购买产品"), this)), m_bills(new QCheckBox(QStringLiteral("消费合计"), this)),
      m_open(new QRadioButton(QStringLiteral("未回访"), this)), m_done(new QRadioButton(QStringLiteral("已经回访"), this))
{
    resize(1000, 620);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("日期："), this));
    m_date->setMinimumWidth(140);
    filterRow->addWidget(m_date);
    filterRow->addSpacing(12);
    filterRow->addWidget(new QLabel(QStringLiteral("显示数量："), this));
    // The validator limits what can be typed but still lets the box be emptied; filter() deals
    // with that case.
    m_limit->setValidator(new QIntValidator(0, FollowUps::MaxLimit, m_limit));
    m_limit->setMaximumWidth(70);
    filterRow->addWidget(m_limit);
    filterRow->addSpacing(12);
    for (QCheckBox *box : {m_services, m_products, m_bills}) {
        box->setChecked(true);
        filterRow->addWidget(box);
    }
    filterRow->addSpacing(12);
    // The group makes the two buttons exclusive, and filter() relies on that when it reads m_done
    // alone.
    auto *choice = new QButtonGroup(this);
    choice->addButton(m_open);
    choice->addButton(m_done);
    m_open->setChecked(true);
    filterRow->addWidget(m_open);
    filterRow->addWidget(m_done);
    auto *query = Inputs::Button(QStringLiteral("查询"), this);
    filterRow->addWidget(query);
    filterRow->addStretch();
    gridColumn()->insertLayout(0, filterRow);

    FollowUps::SetupDueList(*m_due, m_staff);
    grid()->setModel(m_due);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    // The visit records under the due list.
    auto *visitBar = new QHBoxLayout;
    visitBar->addWidget(new QLabel(QStringLiteral("回访结果登记："), this));
    visitBar->addStretch();
    QList<QPushButton *> visitButtons;
    visitBar->addLayout(Inputs::ButtonRow(this,
                                          {QStringLiteral("添加"), QStringLiteral("保存"), QStringLiteral("删除"),
                                           QStringLiteral("回访人员…")},
                                          &visitButtons));
    gridColumn()->addLayout(visitBar);
    // The purchase and the date are passed as functions, so the model gets the values of the
    // moment it asks. Passing m_purchase itself here would hand over the empty one it holds during
    // construction.
    FollowUps::SetupVisits(*m_visits, m_staff, [this] { return m_purchase; }, [] { return Clock::today(); });
    m_visitGrid->setModel(m_visits);
    m_visitGrid->setMinimumHeight(160);
    gridColumn()->addWidget(m_visitGrid);
    // Extra height is shared three to two between the due list and the visits.
    gridColumn()->setStretch(gridColumn()->indexOf(grid()), 3);
    gridColumn()->setStretch(gridColumn()->indexOf(m_visitGrid), 2);
    connect(visitButtons[0], &QPushButton::clicked, this, [this] { Guarded([this] { addVisit(); }); });
    connect(visitButtons[1], &QPushButton::clicked, this, [this] { Guarded([this] { saveVisit(); }); });
    connect(visitButtons[2], &QPushButton::clicked, this, [this] { Guarded([this] { deleteVisit(); }); });
    connect(visitButtons[3], &QPushButton::clicked, this, [this] { Guarded([this] { pickCaller(); }); });
    connect(m_visitGrid->view(), &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == CallerColumn) Guarded([this] { pickCaller(); });
    });

    addButton(QStringLiteral("打印报表"), [this] { printList(); });
    addButton(QStringLiteral("导出"), [this] { exportList(); });
    addButton(QStringLiteral("回访提醒设置"), [this] { openRules(); });
    addExitButton();

    connect(query, &QPushButton::clicked, this, [this] { Guarded([this] { runQuery(); }); });
    // Every switch between the two buttons toggles m_open exactly once, so one connection gives
    // one query; connecting m_done too would run it twice. It is made after setChecked(true)
    // above, so building the window does not set it off.
    connect(m_open, &QRadioButton::toggled, this, [this](bool) { Guarded([this] { runQuery(); }); });
    // Setting a model gives a Qt view a new selection model, so this connection has to come after
    // grid()->setModel.
    connect(grid()->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Guarded([this] { purchaseChosen(); }); });

    m_date->setDate(Clock::today());
    Guarded([this] {
        // Fills the same PickList object that both models were given above, before the first query
        // shows any staff.
        m_staff->setItems(Appointments::AllStaff(DM->db()));
        runQuery();
    });
}

// Not const, because an empty limit is replaced in the box itself: after blanks are typed the box
// shows 10 and the query uses 10, so the user sees the limit in force.
FollowUps::Filter TForm_HF_TX::filter()
{
    if (m_limit->text().trimmed().isEmpty()) m_limit->setText(QStringLiteral("10"));
    FollowUps::Filter f;
    f.day = m_date->date();
    f.limit = FollowUps::LimitOf(m_limit->text());
    f.services = m_services->isChecked();
    f.products = m_products->isChecked();
    f.bills = m_bills->isChecked();
    f.followedUp = m_done->isChecked();
    return f;
}

void TForm_HF_TX::runQuery()
{
    // A visit being typed is written for its own purchase before the lists go.
    m_visits->post();
    // Emptied before the query, so the visits of the earlier purchase are gone even if loading the
    // due list fails.
    m_purchase = {};
    FollowUps::LoadVisits(*m_visits, m_purchase);
    try {
        FollowUps::LoadDue(*m_due, filter());
    } catch (const DbError &e) {
        // A failed query leaves both lists empty; the window stays usable.
        ErrorLog::write(QStringLiteral("follow-up list: ") + e.message());
        FollowUps::ClearDue(*m_due);
    }
    // Making row 0 current emits currentRowChanged, which calls purchaseChosen(). An empty list
    // has no row to move to, so it is called directly.
    if (m_due->rowCount() > 0) grid()->setCurrentRow(0, 0);
    else purchaseChosen();
}

// Leaves the visits alone when the same valid purchase, by kind and id, is chosen again and no
// visit is being edited. An invalid choice is always loaded, so the lower list does not keep
// records of a purchase that is no longer current.
void TForm_HF_TX::purchaseChosen()
{
    const FollowUps::Purchase chosen = FollowUps::PurchaseOf(*m_due, grid()->currentRow());
    if (chosen.kind == m_purchase.kind && chosen.id == m_purchase.id && m_visits->editingRow() < 0 &&
        m_purchase.valid())
        return;
    // Must come before the assignment: the model asks for m_purchase through its callback, and the
    // typed visit belongs to the old purchase.
    m_visits->post();
    m_purchase = chosen;
    FollowUps::LoadVisits(*m_visits, m_purchase);
}

void TForm_HF_TX::addVisit()
{
    // A visit belongs to a purchase, so with none chosen there is nothing to add it to.
    if (!m_purchase.valid()) return;
    const int r = m_visits->append();
    if (r >= 0) m_visitGrid->setCurrentRow(r, 0);
}

void TForm_HF_TX::saveVisit()
{
    // An open cell editor hands over its text when it loses the focus, so the value just typed is
    // in the model before post(). If a row is refused, the cursor goes back to it.
    m_visitGrid->view()->setFocus();
    if (!m_visits->post() && m_visits->refusedRow() >= 0) m_visitGrid->setCurrentRow(m_visits->refusedRow());
}

void TForm_HF_TX::deleteVisit()
{
    const int r = m_visitGrid->currentRow();
    if (r < 0 || r >= m_visits->rowCount()) return;
    m_visits->removeAsk(r);
}

// Needs a current visit row, and leaves it unchanged when the picker is cancelled or returns no
// codes. Of several codes only the first is stored in HF_MAN.
void TForm_HF_TX::pickCaller()
{
    const int r = m_visitGrid->currentRow();
    if (r < 0 || r >= m_visits->rowCount()) return;
    const auto result = Entries::open(QStringLiteral("TForm_SYG"), {{QStringLiteral("ShowPositionFilter"), 1}},
                                      {QStringLiteral("SelectedCodes")}, this);
    if (!result) return;
    const QStringList codes = result->value(QStringLiteral("SelectedCodes")).toStringList();
    if (!codes.isEmpty()) m_visits->setValue(r, QStringLiteral("HF_MAN"), codes.first());
}

void TForm_HF_TX::printList()
{
    PrintListGrid(grid(),
                  GridTexts{ListTitle, GridStamps::ShopLine(DM->ShopName),
                            GridStamps::PrintDateLine(Clock::today()),
                            QStringLiteral("操作人员：") + DM->CurUser, QString()},
                  this);
}

// The export is headed by the window caption, with ListTitle in third place; printList() starts
// with ListTitle.
void TForm_HF_TX::exportList()
{
    ExportListGrid(grid(),
                   GridTexts{caption(), GridStamps::ShopLine(DM->ShopName), ListTitle,
                             GridStamps::MakerLine(DM->CurUser, Clock::today()), QString()},
                   this);
}

void TForm_HF_TX::openRules()
{
    TForm_HFSET rules(this);
    rules.exec();
}

// A visit still being edited is written on closing if the model accepts it. A refused one is
// cancelled, so it cannot hold the window open; the base class then decides about the rest.
bool TForm_HF_TX::canClose()
{
    if (m_visits->editingRow() >= 0 && !m_visits->post()) m_visits->cancel();
    return ListWindow::canClose();
}
