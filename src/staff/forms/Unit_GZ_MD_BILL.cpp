/*
 * Provides two windows that calculate over a date range, on a shared base with the two date boxes
 * and the button. The base checks the range and supplies the period line, while the derived
 * classes supply generate(). In both, that method refuses a bad range first, runs the calculation
 * under a progress panel, and then loads the result from the scratch table into the grid's model.
 */
#include "staff/forms/Unit_GZ_MD_BILL.h"

#include "core/ErrorLog.h"
#include "core/MainCommands.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "staff/Rewards.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

WageRangeWindow::WageRangeWindow(const QString &caption, QWidget *parent)
    : WageBillWindow(caption, parent), m_from(Inputs::DateBox(this)), m_to(Inputs::DateBox(this))
{
    QHBoxLayout *row = conditions();
    row->addWidget(new QLabel(QStringLiteral("开始日期："), this));
    row->addWidget(m_from);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("结束日期："), this));
    row->addWidget(m_to);
    row->addSpacing(12);
    QPushButton *button = Inputs::Button(QStringLiteral("生成"), this);
    row->addWidget(button);
    row->addStretch();
    // generate() is pure virtual here, but the lambda runs at a click, when the derived window is
    // complete, so its own version is called.
    connect(button, &QPushButton::clicked, this, [this] { Guarded([this] { generate(); }); });
}

QString WageRangeWindow::periodLine() const
{
    return WageBill::RangeLine(m_from->date(), m_to->date());
}

bool WageRangeWindow::rangeAccepted() const
{
    // CheckRange() returns the text of its refusal, or an empty string for a range that can be
    // used.
    const QString refusal = WageBill::CheckRange(m_from->date(), m_to->date());
    if (refusal.isEmpty()) return true;
    ShowWarning(refusal);
    return false;
}

TForm_GZ_MD_BILL::TForm_GZ_MD_BILL(QWidget *parent) : WageRangeWindow(QStringLiteral("工资单(按日)"), parent)
{
    addExitButton();
    addButton(QStringLiteral("打印"), [this] { printBill(); });
    addButton(QStringLiteral("生成"), [this] { generate(); });
    addButton(QStringLiteral("导出"), [this] { exportBill(); });
    addButton(QStringLiteral("计算器"), [] { MainCommands::StartCalculator(); });
    addNote(WageItemNote);

    Guarded([this] {
        auto names = std::make_shared<PickList>(Pickers::EmployeeItems(DM->db(), false));
        m_model = new WageBill::BillModel(DM->db(), WageBill::BillModel::Kind::Range, names,
                                          Rewards::WageItemTitles(DM->db()), this);
        grid()->setModel(m_model);
        grid()->setFrozenColumns(2);
    });
}

void TForm_GZ_MD_BILL::generate()
{
    if (!m_model || !rangeAccepted()) return;
    runWithPanel([this](const WageBill::Progress &progress) {
        WageBill::GenerateRange(DM->db(), fromBox()->date(), toBox()->date(), DM->CurUser, progress);
    });
    // Takes no dates because it reads what GenerateRange() left in the scratch table. It runs
    // whatever runWithPanel() returned, so the grid is reloaded after a broken-off run too.
    m_model->loadRange();
}

TForm_GZ_MD_RP::TForm_GZ_MD_RP(QWidget *parent)
    : WageRangeWindow(QStringLiteral("员工业绩排行"), parent),
      m_model(new ListModel(DM->db(), QStringLiteral("BASE_GZD"), this))
{
    addExitButton();
    addButton(QStringLiteral("打印"), [this] { printBill(); });
    addButton(QStringLiteral("生成"), [this] { generate(); });
    addButton(QStringLiteral("导出"), [this] { exportBill(); });

    // The ranking is set up with an empty name list that is shared and filled below; if loading
    // the employees fails, the window still opens with its model in place.
    auto names = std::make_shared<PickList>();
    WageBill::SetupRanking(*m_model, names);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    Guarded([names] { names->setItems(Pickers::EmployeeItems(DM->db(), false)); });
}

void TForm_GZ_MD_RP::generate()
{
    if (!rangeAccepted()) return;
    runWithPanel([this](const WageBill::Progress &progress) {
        WageBill::GenerateRanking(DM->db(), fromBox()->date(), toBox()->date(), progress);
    });
    WageBill::LoadRanking(*m_model);
}
