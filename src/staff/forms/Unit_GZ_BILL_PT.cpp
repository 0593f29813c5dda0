/*
 * Shows one employee's stored wage bill for one month, to be printed or exported. The constructor
 * fills the employee box and builds a read-only grid over m_model; query() then passes the chosen
 * month and the code held as the box item's data to the model. Nothing is loaded until the user
 * queries, and no wages are calculated here.
 */
#include "staff/forms/Unit_GZ_BILL_PT.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "staff/Rewards.h"
#include "staff/forms/StaffPick.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

TForm_GZ_BILL_PT::TForm_GZ_BILL_PT(QWidget *parent)
    : WageBillWindow(QStringLiteral("工资单"), parent), m_month(Inputs::DateBox(this, QStringLiteral("yyyy-MM"))),
      m_employee(new QComboBox(this)), m_pick(Inputs::Button(QStringLiteral("..."), this))
{
    addExitButton();
    addButton(QStringLiteral("打印"), [this] { printBill(); });
    addButton(QStringLiteral("导出"), [this] { exportBill(); });

    conditions()->addWidget(new QLabel(QStringLiteral("工资月份："), this));
    conditions()->addWidget(m_month);
    conditions()->addSpacing(12);
    conditions()->addWidget(new QLabel(QStringLiteral("选择员工："), this));
    m_employee->setMinimumWidth(160);
    conditions()->addWidget(m_employee);
    m_pick->setMinimumWidth(30);
    m_pick->setMaximumWidth(36);
    conditions()->addWidget(m_pick);
    conditions()->addSpacing(12);
    QPushButton *queryButton = Inputs::Button(QStringLiteral("查询工资单"), this);
    conditions()->addWidget(queryButton);
    conditions()->addSpacing(12);
    auto *depends = new QLabel(QStringLiteral("工资单依赖于工资核算，请确认已经工资核算 。"), this);
    depends->setStyleSheet(QStringLiteral("color: #C00000;"));
    conditions()->addWidget(depends);
    conditions()->addStretch();
    connect(queryButton, &QPushButton::clicked, this, [this] { Guarded([this] { query(); }); });
    addNote(WageItemNote);

    // The employee box: those in service, or the staff picker when staff are
    // picked by position.
    m_pick->setVisible(DM->PickStaffByPosition != QLatin1String("0"));
    connect(m_pick, &QPushButton::clicked, this, [this] { Guarded([this] { PickStaffInto(m_employee, this); }); });

    Guarded([this] {
        // One staff list serves twice: it fills the box here and gives the model its names below.
        const QList<PickList::Item> staff = Pickers::EmployeeItems(DM->db(), true);
        // The blank first item has an empty code, so the window opens with no employee chosen and
        // query() can tell that.
        m_employee->addItem(QString(), QString());
        for (const PickList::Item &item : staff) m_employee->addItem(Rewards::EmployeeBoxText(item), item.code);
        m_model = new WageBill::BillModel(DM->db(), WageBill::BillModel::Kind::PrintOut,
                                          std::make_shared<PickList>(staff), Rewards::WageItemTitles(DM->db()), this);
        grid()->setModel(m_model);
        grid()->setReadOnly(true);
        grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    });
}

QString TForm_GZ_BILL_PT::periodLine() const
{
    return WageBill::MonthLine(m_month->date());
}

void TForm_GZ_BILL_PT::query()
{
    // The code is read from the item's data, as the visible text comes from EmployeeBoxText().
    // With the blank item, or nothing selected, currentData() gives an empty string, and the rows
    // of the last query stay on show after the message.
    const QString employee = m_employee->currentData().toString();
    if (employee.isEmpty()) {
        ShowInfo(QStringLiteral("请选择员工。"));
        return;
    }
    if (m_model) m_model->loadEmployeeMonth(m_month->date(), employee);
}
