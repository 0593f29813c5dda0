/*
 * Lists the performance figures of one employee over a range and prints them as a ticket.
 * runQuery() reads the figures and keeps them with the name and dates they belong to;
 * printTicket() works from that copy and not from the boxes. Changing a box after a query
 * therefore does not alter the ticket until the next query.
 */
#include "staff/forms/Unit_PYJ.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/TicketOutput.h"
#include "core/forms/Unit_Wait.h"
#include "staff/Performance.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

namespace {
// Names the two values of a row in the order in which runQuery() puts them, name before value.
const QStringList Fields{QStringLiteral("XMMC"), QStringLiteral("YJ")};
}

TForm_PYJ::TForm_PYJ(QWidget *parent)
    : ListWindow(QStringLiteral("打印员工业绩小票"), parent), m_model(new ListModel(DM->db(), QString(), this)),
      m_from(Inputs::DateBox(this)), m_to(Inputs::DateBox(this)), m_employee(new QComboBox(this))
{
    resize(620, 520);
    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *layout = new QVBoxLayout(conditions);
    auto *dates = new QHBoxLayout;
    Inputs::AddDateRange(dates, m_from, m_to, conditions);
    dates->addStretch();
    auto *who = new QHBoxLayout;
    who->addWidget(new QLabel(QStringLiteral("选择员工："), conditions));
    m_employee->setMinimumWidth(180);
    who->addWidget(m_employee);
    who->addSpacing(12);
    QPushButton *query = Inputs::Button(QStringLiteral("查询"), conditions);
    QPushButton *print = Inputs::Button(QStringLiteral("单个打印"), conditions);
    who->addWidget(query);
    who->addWidget(print);
    who->addStretch();
    layout->addLayout(dates);
    layout->addLayout(who);
    // Position 1 places the conditions below the first item of the base window's layout. The tool
    // bar is hidden because the buttons of this window sit among the conditions.
    if (auto *outer = qobject_cast<QBoxLayout *>(this->layout())) outer->insertWidget(1, conditions);
    toolBar()->hide();
    connect(query, &QPushButton::clicked, this, [this] { Guarded([this] { runQuery(); }); });
    connect(print, &QPushButton::clicked, this, [this] { Guarded([this] { printTicket(); }); });

    m_model->setColumns({ListColumn::Text(QStringLiteral("XMMC"), QStringLiteral("项目名称"), 200),
                         ListColumn::Text(QStringLiteral("YJ"), QStringLiteral("业绩"), 120)});
    m_model->setRows(Fields, {});
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    Guarded([this] {
        // The text is code, colon, name, while the data is the code alone. runQuery() uses the
        // data for the query and cuts the name out of the text.
        for (const Performance::Employee &e : Performance::EmployeesInService(DM->db(), QString()))
            m_employee->addItem(e.code + QStringLiteral(":") + e.name, e.code);
        // Adding the first item makes it current. Resetting to -1 means the user has to pick an
        // employee, and runQuery() refuses until that is done.
        m_employee->setCurrentIndex(-1);
    });
}

void TForm_PYJ::runQuery()
{
    if (m_employee->currentIndex() < 0) {
        ShowInfo(Performance::NoEmployee);
        m_employee->setFocus();
        return;
    }
    Busy busy;
    const QString code = m_employee->currentData().toString();
    // The figures are read before the name and dates are replaced. If the read throws, the earlier
    // figures, their heading and the grid still belong together.
    m_rows = Performance::TicketRows(DM->db(), code, m_from->date(), m_to->date());
    // Takes everything after the first colon, so "12:A:B" gives "A:B". This holds as long as the
    // code itself has no colon.
    m_listedName = m_employee->currentText().section(QLatin1Char(':'), 1);
    m_listedFrom = m_from->date();
    m_listedTo = m_to->date();
    QList<QVariantList> rows;
    // The grid gets formatted text, while m_rows keeps the numbers for the ticket.
    for (const auto &[name, value] : m_rows) rows << QVariantList{name, Performance::TicketValueText(name, value)};
    m_model->setRows(Fields, rows);
}

// Does nothing before the first query or after one without rows.
void TForm_PYJ::printTicket()
{
    if (m_rows.isEmpty()) return;
    const TicketJob job = Performance::TicketJobFor(m_listedName, m_listedFrom, m_listedTo, m_rows);
    if (PrintTicket)
        PrintTicket(job, this);
    else
        TicketOutput::Print(job, this);
}
