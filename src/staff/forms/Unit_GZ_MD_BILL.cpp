#include "staff/forms/Unit_GZ_MD_BILL.h"

#include "core/ErrorLog.h"
#include "core/MainCommands.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "staff/Rewards.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// "开始日期：" and "结束日期：" boxes and "生成" in the conditions row.
void addRangeConditions(QHBoxLayout *row, QDateEdit *from, QDateEdit *to, QWidget *owner,
                        const std::function<void()> &generate)
{
    row->addWidget(new QLabel(QStringLiteral("开始日期："), owner));
    row->addWidget(from);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("结束日期："), owner));
    row->addWidget(to);
    row->addSpacing(12);
    QPushButton *button = Inputs::Button(QStringLiteral("生成"), owner);
    row->addWidget(button);
    row->addStretch();
    QObject::connect(button, &QPushButton::clicked, owner, [generate] { Guarded(generate); });
}

// The range is refused when it runs backwards.
bool rangeAccepted(const QDateEdit *from, const QDateEdit *to)
{
    const QString refusal = WageBill::CheckRange(from->date(), to->date());
    if (refusal.isEmpty()) return true;
    ShowWarning(refusal);
    return false;
}
} // namespace

TForm_GZ_MD_BILL::TForm_GZ_MD_BILL(QWidget *parent)
    : WageBillWindow(QStringLiteral("工资单(按日)"), parent), m_from(Inputs::DateBox(this)), m_to(Inputs::DateBox(this))
{
    addExitButton();
    addButton(QStringLiteral("打印"), [this] { printBill(); });
    addButton(QStringLiteral("生成"), [this] { generate(); });
    addButton(QStringLiteral("导出"), [this] { exportBill(); });
    addButton(QStringLiteral("计算器"), [] { MainCommands::StartCalculator(); });
    addRangeConditions(conditions(), m_from, m_to, this, [this] { generate(); });
    addNote(WageItemNote);

    Guarded([this] {
        auto names = std::make_shared<PickList>(Rewards::EmployeeItems(DM->db(), false));
        m_model = new WageBill::BillModel(DM->db(), WageBill::BillModel::Kind::Range, names,
                                          Rewards::WageItemTitles(DM->db()), this);
        grid()->setModel(m_model);
        grid()->setFrozenColumns(2);
    });
}

QString TForm_GZ_MD_BILL::periodLine() const
{
    return WageBill::RangeLine(m_from->date(), m_to->date());
}

void TForm_GZ_MD_BILL::generate()
{
    if (!m_model || !rangeAccepted(m_from, m_to)) return;
    runWithPanel([this](const WageBill::Progress &progress) {
        WageBill::GenerateRange(DM->db(), m_from->date(), m_to->date(), DM->CurUser, progress);
    });
    m_model->loadRange();
}

TForm_GZ_MD_RP::TForm_GZ_MD_RP(QWidget *parent)
    : WageBillWindow(QStringLiteral("员工业绩排行"), parent),
      m_model(new ListModel(DM->db(), QStringLiteral("BASE_GZD"), this)), m_from(Inputs::DateBox(this)),
      m_to(Inputs::DateBox(this))
{
    addExitButton();
    addButton(QStringLiteral("打印"), [this] { printBill(); });
    addButton(QStringLiteral("生成"), [this] { generate(); });
    addButton(QStringLiteral("导出"), [this] { exportBill(); });
    addRangeConditions(conditions(), m_from, m_to, this, [this] { generate(); });

    auto names = std::make_shared<PickList>();
    WageBill::SetupRanking(*m_model, names);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    Guarded([names] { names->setItems(Rewards::EmployeeItems(DM->db(), false)); });
}

QString TForm_GZ_MD_RP::periodLine() const
{
    return WageBill::RangeLine(m_from->date(), m_to->date());
}

void TForm_GZ_MD_RP::generate()
{
    if (!rangeAccepted(m_from, m_to)) return;
    runWithPanel([this](const WageBill::Progress &progress) {
        WageBill::GenerateRanking(DM->db(), m_from->date(), m_to->date(), progress);
    });
    WageBill::LoadRanking(*m_model);
}
