/*
 * Lists the employees whose birthday matches the chosen date in a read-only grid. The constructor
 * sets up the model, picks the starting day, loads the lookups and runs the first query; after
 * that the button runs the query again with the date then in the box.
 */
#include "care/forms/Unit_YGBirthday_TX.h"

#include "care/Birthdays.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

TForm_YGBIR_TX::TForm_YGBIR_TX(QWidget *parent)
    : ListWindow(QStringLiteral("员工生日提醒"), parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_YG"), this)),
      m_date(Inputs::DateBox(this, QStringLiteral("yyyy年MM月dd日")))
{
    resize(960, 520);
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("日期："), this));
    m_date->setMinimumWidth(140);
    filter->addWidget(m_date);
    auto *query = Inputs::Button(QStringLiteral("查询过生日的员工"), this);
    filter->addWidget(query);
    filter->addStretch();
    gridColumn()->insertLayout(0, filter);
    connect(query, &QPushButton::clicked, this, [this] { Guarded([this] { runQuery(); }); });

    Birthdays::SetupStaff(*m_model, m_lookups);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    addExitButton();

    // The date has to be set before the first runQuery below, which reads it from the box.
    m_date->setDate(Birthdays::StartDay(Clock::today(), DM->BirthdayDaysAhead));
    Guarded([this] {
        // The lookups are loaded before the query; if loading throws, the query is skipped as
        // well.
        Employees::Reload(DM->db(), m_lookups);
        runQuery();
    });
}

void TForm_YGBIR_TX::runQuery()
{
    Birthdays::LoadStaff(*m_model, m_date->date());
    // An empty result has no row to select.
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}
