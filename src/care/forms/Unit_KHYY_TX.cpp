/*
 * Lists the appointments of the day in the date box, starting with today. The constructor and
 * openBook() both reload m_picks and then call runQuery(), since the model was built on those
 * picks. The grid is read-only; changes are made in the book dialog.
 */
#include "care/forms/Unit_KHYY_TX.h"

#include "care/forms/Unit_GK_YY.h"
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

// m_picks is declared ahead of m_model, so it already exists when the BookModel constructor takes
// it; keep that order.
TForm_YY_TX::TForm_YY_TX(QWidget *parent)
    : ListWindow(QStringLiteral("顾客预约提醒"), parent),
      m_model(new Appointments::BookModel(DM->db(), m_picks, QStringLiteral("预约日期"), this)),
      m_date(Inputs::DateBox(this, QStringLiteral("yyyy年MM月dd日")))
{
    resize(860, 480);
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("日期："), this));
    m_date->setMinimumWidth(140);
    filter->addWidget(m_date);
    auto *query = Inputs::Button(QStringLiteral("查询"), this);
    filter->addWidget(query);
    filter->addStretch();
    gridColumn()->insertLayout(0, filter);
    connect(query, &QPushButton::clicked, this, [this] { Guarded([this] { runQuery(); }); });

    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    addButton(QStringLiteral("预约管理"), [this] { openBook(); });
    addExitButton();

    // The date has to be set before the first runQuery(), which reads it from the box.
    m_date->setDate(Clock::today());
    Guarded([this] {
        Appointments::ReloadPicks(DM->db(), m_picks);
        runQuery();
    });
}

void TForm_YY_TX::runQuery()
{
    m_model->loadDay(m_date->date());
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

void TForm_YY_TX::openBook()
{
    TForm_GK_YY book(this);
    book.exec();
    // The book may have changed appointments while it was open, so the picks and the chosen day
    // are read again however it was closed.
    Guarded([this] {
        Appointments::ReloadPicks(DM->db(), m_picks);
        runQuery();
    });
}
