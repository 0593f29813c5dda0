/*
 * Lists held bills for a date range and, if wanted, one employee, and hands the chosen bill back
 * in HeldBillNo and HeldBillDate. The constructor builds the window, fills the staff box and runs
 * the first search; later searches come from the query button. search loads the rows through
 * HeldBills, and choose copies two fields of the current row before it accepts the dialog. DM must
 * be set before the dialog is created, since the model and the staff list take its database.
 */
#include "cashier/forms/Unit_TD.h"

#include "cashier/HeldBills.h"
#include "core/DateUtil.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_SYG.h"
#include "members/MemberRecord.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

TForm_TD::TForm_TD(QWidget *parent)
    : QDialog(parent), m_from(Inputs::DateBox(this)), m_to(Inputs::DateBox(this)),
      m_all(new QCheckBox(QStringLiteral("全部"), this)), m_staff(new QComboBox(this)),
      m_pick(Inputs::Button(QStringLiteral("..."), this)), m_choose(new QPushButton(QStringLiteral("选择"), this)),
      m_model(new ListModel(DM->db(), QStringLiteral("XS_DAN"), this)), m_grid(new ListGrid(this))
{
    setWindowTitle(QStringLiteral("提单[挂单]"));
    resize(820, 480);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("查询日期："), this));
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("到："), this));
    filters->addWidget(m_to);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("选择员工："), this));
    m_staff->setMinimumWidth(130);
    filters->addWidget(m_staff);
    m_pick->setFixedWidth(28);
    filters->addWidget(m_pick);
    filters->addWidget(m_all);
    QPushButton *query = Inputs::Button(QStringLiteral("查 询"), this);
    filters->addWidget(query);
    filters->addStretch();

    HeldBills::SetupList(*m_model);
    m_grid->setModel(m_model);
    m_grid->setReadOnly(true);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    QList<int> sortable;
    for (int c = 0; c < m_model->columnCount(); ++c) sortable << c;
    m_grid->setSortableColumns(sortable);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("注：可以双击记录确定选择"), this));
    buttons->addStretch();
    QPushButton *cancel = Inputs::Button(QStringLiteral("取消"), this);
    m_choose->setDefault(true);
    buttons->addWidget(m_choose);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // Checked before the signal is connected, so the toggled handler does not run here; allToggled
    // is called directly below to grey out the staff controls.
    m_all->setChecked(true);
    Guarded([this] {
        // The blank first entry carries an empty code and is selected at the start, so search can
        // tell that no employee was picked.
        m_staff->addItem(QString(), QString());
        for (const PickList::Item &s : Pickers::EmployeeItems(DM->db(), true, QStringLiteral(":"))) m_staff->addItem(s.name, s.code);
    });
    allToggled();

    connect(m_all, &QCheckBox::toggled, this, [this] { allToggled(); });
    connect(m_pick, &QPushButton::clicked, this, [this] { Guarded([this] { pickEmployee(); }); });
    connect(query, &QPushButton::clicked, this, [this] { search(); });
    connect(m_choose, &QPushButton::clicked, this, [this] { choose(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &ListGrid::rowActivated, this, [this] { choose(); });

    HeldBillNo.clear();
    search();
}

void TForm_TD::allToggled()
{
    m_staff->setEnabled(!m_all->isChecked());
    m_pick->setEnabled(!m_all->isChecked());
}

void TForm_TD::pickEmployee()
{
    TForm_SYG picker(this);
    picker.ShowPositionFilter = 1;
    if (picker.exec() != QDialog::Accepted || picker.SelectedCodes.isEmpty()) return;
    // findData gives -1 for a code the staff box does not hold, and the box then keeps its
    // selection.
    const int i = m_staff->findData(picker.SelectedCodes.first());
    if (i >= 0) m_staff->setCurrentIndex(i);
}

void TForm_TD::search()
{
    Guarded([this] {
        QString staff;
        // With the box checked, staff stays empty and goes to ListStatement that way. Without it
        // an employee is required; the return leaves the lambda before Load, so the rows already
        // listed stay.
        if (!m_all->isChecked()) {
            staff = m_staff->currentData().toString();
            if (staff.isEmpty()) {
                ShowInfo(HeldBills::NoStaffText);
                m_staff->setFocus();
                return;
            }
        }
        HeldBills::Load(*m_model, HeldBills::ListStatement(m_from->date(), m_to->date(), staff));
        m_choose->setEnabled(m_model->rowCountLoaded() > 0);
        if (m_model->rowCountLoaded() > 0) m_grid->setCurrentRow(0);
    });
}

void TForm_TD::choose()
{
    if (m_model->rowCountLoaded() == 0) return;
    // Without a current row the first one is taken, which exists because an empty list has
    // returned above.
    const int row = qMax(0, m_grid->currentRow());
    HeldBillNo = m_model->value(row, QStringLiteral("DNO")).toString();
    HeldBillDate = DateUtil::Parse(m_model->value(row, QStringLiteral("RU_DATE")));
    accept();
}
