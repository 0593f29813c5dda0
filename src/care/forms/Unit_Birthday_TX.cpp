/*
 * Lists the customers with birthdays for a chosen day in a read-only grid. The constructor sets up
 * the model, sets the first day from today and the days-ahead setting, and runs the first query;
 * after that the button runs runQuery with the day in the date box.
 */
#include "care/forms/Unit_Birthday_TX.h"

#include "care/Birthdays.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

TForm_BIR_TX::TForm_BIR_TX(QWidget *parent)
    : ListWindow(QStringLiteral("客户生日提醒"), parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_KH"), this)),
      m_date(Inputs::DateBox(this, QStringLiteral("yyyy年MM月dd日"))), m_cardTypes(std::make_shared<PickList>())
{
    resize(960, 520);
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("日期："), this));
    m_date->setMinimumWidth(140);
    filter->addWidget(m_date);
    auto *query = Inputs::Button(QStringLiteral("查询过生日客户"), this);
    filter->addWidget(query);
    filter->addStretch();
    gridColumn()->insertLayout(0, filter);
    connect(query, &QPushButton::clicked, this, [this] { Guarded([this] { runQuery(); }); });

    // The card type list is still empty here. It is held by a shared pointer, so setItems below
    // fills this same object.
    Birthdays::SetupCustomers(*m_model, m_cardTypes);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // No text transport exists in this system: the button sends nothing.
    QAction *send = addButton(QStringLiteral("立即发送"), [] {});
    send->setEnabled(Birthdays::SendButtonEnabled(DM->AutoBirthdaySMS));
    addExitButton();

    // Must come before the first query, which reads the date box.
    m_date->setDate(Birthdays::StartDay(Clock::today(), DM->BirthdayDaysAhead));
    // If reading the card types throws, the query after it is not run.
    Guarded([this] {
        m_cardTypes->setItems(Birthdays::CardTypeItems(DM->db()));
        runQuery();
    });
}

void TForm_BIR_TX::runQuery()
{
    Birthdays::LoadCustomers(*m_model, m_date->date());
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}
