/*
 * Lists the reward and penalty entries of YG_JF for a date range and, if one is chosen, a single
 * employee, and lets them be added, edited, deleted, printed and exported. runQuery() fills
 * m_model; newEntry() and editEntry() both hand a model row to runDialog(), which either posts it
 * or cancels it. The three changing methods test m_readOnly themselves, so they do not depend on
 * their buttons being hidden.
 */
#include "staff/forms/Unit_JF_MXB.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "core/forms/Unit_PrintPreview.h"
#include "staff/Rewards.h"
#include "staff/forms/StaffPick.h"
#include "staff/forms/Unit_YGJF.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

TForm_JF_MXB::TForm_JF_MXB(QWidget *parent)
    : ListWindow(QStringLiteral("奖罚明细表"), parent), m_model(new ListModel(DM->db(), QStringLiteral("YG_JF"), this)),
      m_names(std::make_shared<PickList>()), m_from(Inputs::DateBox(this)), m_to(Inputs::DateBox(this)),
      m_employee(new QComboBox(this)), m_pick(Inputs::Button(QStringLiteral("..."), this))
{
    resize(960, 560);
    addExitButton();
    addButton(QStringLiteral("打印"), [this] { printList(); });
    addButton(QStringLiteral("本月"), [] {});
    addButton(QStringLiteral("导出"), [this] { exportList(); });
    addButton(QStringLiteral("新建"), [this] { newEntry(); });
    addButton(QStringLiteral("删除"), [this] { deleteEntry(); });
    addButton(QStringLiteral("修改"), [this] { editEntry(); });

    auto *conditions = new QGroupBox(QStringLiteral("查询日期"), this);
    auto *row = new QHBoxLayout(conditions);
    Inputs::AddDateRange(row, m_from, m_to, conditions);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("员工编码："), conditions));
    m_employee->setMinimumWidth(160);
    row->addWidget(m_employee);
    m_pick->setMinimumWidth(30);
    m_pick->setMaximumWidth(36);
    row->addWidget(m_pick);
    row->addSpacing(12);
    QPushButton *query = Inputs::Button(QStringLiteral("查询"), conditions);
    row->addWidget(query);
    row->addStretch();
    if (auto *outer = qobject_cast<QBoxLayout *>(layout())) outer->insertWidget(1, conditions);
    connect(query, &QPushButton::clicked, this, [this] { Guarded([this] { runQuery(); }); });

    // The employee box: every employee, or the staff picker when staff are
    // picked by position.
    m_pick->setVisible(DM->PickStaffByPosition != QLatin1String("0"));
    connect(m_pick, &QPushButton::clicked, this, [this] { Guarded([this] { PickStaffInto(m_employee, this); }); });

    // The model gets the still empty name list here; setItems() below fills the same shared
    // object, so no second setup is needed.
    Rewards::SetupEntryList(*m_model, m_names);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(grid(), &ListGrid::rowActivated, this, [this] {
        if (!m_readOnly) Guarded([this] { editEntry(); });
    });

    Guarded([this] {
        const QList<PickList::Item> everyone = Pickers::EmployeeItems(DM->db(), false);
        m_names->setItems(everyone);
        m_employee->addItem(QString(), QString());
        for (const PickList::Item &item : everyone) m_employee->addItem(Rewards::EmployeeBoxText(item), item.code);
    });
    // Kept out of the block above, so that entries are still listed when the employee names could
    // not be loaded.
    Guarded([this] { runQuery(); });
}

void TForm_JF_MXB::setReportTitle(const QString &title)
{
    if (!title.isEmpty()) setWindowTitle(title);
}

void TForm_JF_MXB::setReadOnlyView(int readOnly)
{
    // Only 1 turns the read-only view on; any other value, such as 2 or -1, becomes 0.
    m_readOnly = readOnly == 1 ? 1 : 0;
    for (const QString &text : {QStringLiteral("新建"), QStringLiteral("删除"), QStringLiteral("修改")})
        if (QAction *a = button(text)) a->setVisible(!m_readOnly);
}

void TForm_JF_MXB::runQuery()
{
    // The blank first item of the box gives an empty code, which stands for no particular
    // employee.
    Rewards::LoadEntries(*m_model, m_from->date(), m_to->date(), m_employee->currentData().toString());
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

// Edits one model row in the dialog. The row must already exist in the model, so newEntry()
// appends it before calling this.
void TForm_JF_MXB::runDialog(int row)
{
    TForm_YGJF dialog(m_model, row, this);
    // Read by the guard below when the scope ends. It stays false when the dialog is cancelled,
    // when post() returns false and when either throws, and each of these ends in cancel(). The
    // guard is declared after the dialog, so it runs while the dialog still exists.
    bool written = false;
    // Whatever is not written is dropped.
    const auto drop = qScopeGuard([&] {
        if (!written) m_model->cancel();
    });
    const int result = RunDialog ? RunDialog(dialog) : dialog.exec();
    if (result == QDialog::Accepted) written = m_model->post();
}

void TForm_JF_MXB::newEntry()
{
    if (m_readOnly) return;
    // A negative row means nothing was appended, so there is nothing to edit. Otherwise the new
    // row is in the model before the dialog opens, and leaving the dialog without OK cancels it
    // through runDialog().
    const int r = m_model->append();
    if (r < 0) return;
    grid()->setCurrentRow(r, 0);
    runDialog(r);
}

void TForm_JF_MXB::editEntry()
{
    if (m_readOnly) return;
    const int r = grid()->currentRow();
    // Covers an empty list and no current row, where there is no entry to work on.
    if (r < 0 || r >= m_model->rowCount()) return;
    runDialog(r);
}

void TForm_JF_MXB::deleteEntry()
{
    if (m_readOnly) return;
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    if (!AskYes(QStringLiteral("您是否确定删除此记录。"))) return;
    m_model->remove(r);
}

void TForm_JF_MXB::printList()
{
    const QDate today = Clock::today();
    PrintListGrid(grid(),
                  GridTexts{caption(), GridStamps::ShopLine(DM->ShopName),
                            Rewards::PeriodLine(m_from->date(), m_to->date()),
                            GridStamps::OperatorLine(DM->CurUser, today), QString()},
                  this);
}

void TForm_JF_MXB::exportList()
{
    const QDate today = Clock::today();
    ExportListGrid(grid(),
                   GridTexts{caption(), GridStamps::ShopLine(DM->ShopName),
                             Rewards::PeriodLine(m_from->date(), m_to->date()),
                             GridStamps::MakerLine(DM->CurUser, today), QString()},
                   this);
}
