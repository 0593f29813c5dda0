/*
 * Runs the monthly wage bill for the month in m_month. generate() works the month out and query()
 * loads its stored rows into m_model, which the grid shows for editing; save() writes the edits
 * and reloads. m_model is created inside a guarded block in the constructor and stays null if that
 * fails, so the other methods check it first.
 */
#include "staff/forms/Unit_GZ_BILL.h"

#include "core/Clock.h"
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

TForm_GZ_BILL::TForm_GZ_BILL(QWidget *parent)
    : WageBillWindow(QStringLiteral("工资单"), parent), m_month(Inputs::DateBox(this, QStringLiteral("yyyy-MM")))
{
    addExitButton();
    addButton(QStringLiteral("打印"), [this] { printBill(); });
    addButton(QStringLiteral("生成"), [this] { generate(); });
    addButton(QStringLiteral("导出"), [this] { exportBill(); });
    addButton(QStringLiteral("保存"), [this] { save(); });
    addButton(QStringLiteral("计算器"), [] { MainCommands::StartCalculator(); });

    conditions()->addWidget(new QLabel(QStringLiteral("工资月份："), this));
    conditions()->addWidget(m_month);
    conditions()->addSpacing(12);
    QPushButton *generateButton = Inputs::Button(QStringLiteral("生成"), this);
    QPushButton *queryButton = Inputs::Button(QStringLiteral("查询历史工资单"), this);
    conditions()->addWidget(generateButton);
    conditions()->addWidget(queryButton);
    conditions()->addStretch();
    connect(generateButton, &QPushButton::clicked, this, [this] {
        // The cell still being typed in is committed first, so its value counts among the pending
        // edits that generate() writes.
        grid()->commitEditor();
        Guarded([this] { generate(); });
    });
    connect(queryButton, &QPushButton::clicked, this, [this] { Guarded([this] { query(); }); });
    addNote(WageItemNote);

    Guarded([this] {
        // Taken for everyone, not just those in service, so a past month can still name people who
        // have left.
        auto names = std::make_shared<PickList>(Pickers::EmployeeItems(DM->db(), false));
        m_model = new WageBill::BillModel(DM->db(), WageBill::BillModel::Kind::Month, names,
                                          Rewards::WageItemTitles(DM->db()), this);
        grid()->setModel(m_model);
        grid()->setFrozenColumns(3);
        query();
    });
}

QString TForm_GZ_BILL::periodLine() const
{
    return WageBill::MonthLine(m_month->date());
}

void TForm_GZ_BILL::query()
{
    if (!m_model) return;
    m_model->loadMonth(m_month->date());
}

void TForm_GZ_BILL::save()
{
    if (!m_model || !m_model->save()) return;
    query();
}

bool TForm_GZ_BILL::canClose()
{
    if (!m_model || !m_model->hasPendingChanges()) return true;
    if (!AskYes(UnsavedQuestion)) {
        m_model->cancel();
        return true;
    }
    // Stays false when save() throws inside Guarded, which keeps the window open.
    bool saved = false;
    Guarded([this, &saved] { saved = m_model->save(); });
    return saved;
}

void TForm_GZ_BILL::generate()
{
    if (!m_model) return;
    const QDate chosen = m_month->date();
    // Two flags tell three outcomes apart: generated means the month was worked out, so its rows
    // are loaded; finished without generated is a refusal, so nothing is reloaded; not finished
    // means the run broke off, and the reload shows what is stored now.
    bool generated = false;
    const bool finished = runWithPanel([&](const WageBill::Progress &progress) {
        // Edits still pending are written before the month is worked out.
        generated = WageBill::GenerateMonth(DM->db(), chosen, DM->CurUser, progress, [this] {
            return !m_model->hasPendingChanges() || m_model->save();
        });
    });
    // A declined question keeps the rows shown with their pending edits.
    if (generated || !finished) query();
}
