/*
 * Shows the wage items of BASE_GZXM in a grid where they can be edited and saved together. The
 * constructor sets up the model before the grid takes it, then loads the rows. Save and exit both
 * end in done(), which holds the window open while unsaved changes are still wanted.
 */
#include "staff/forms/Unit_GZXM.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/ListWindow.h"
#include "staff/Rewards.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_GZXM::TForm_GZXM(QWidget *parent)
    : QDialog(parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_GZXM"), this)), m_grid(new ListGrid(this))
{
    setWindowTitle(QStringLiteral("工资项目设定"));
    resize(560, 380);
    auto *outer = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral("工资项目：奖励，罚款，基本工资，售卡、产品、存款提成已经存在无须添加。"), this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #b00000;"));
    outer->addWidget(note);
    outer->addWidget(m_grid, 1);
    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("保存"), QStringLiteral("退出")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, [this] {
        Guarded([this] {
            if (saveItems()) accept();
        });
    });
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);

    Rewards::SetupWageItems(*m_model);
    m_grid->setModel(m_model);
    // A failure to load leaves the grid empty.
    Guarded([this] {
        Rewards::LoadWageItems(*m_model);
        m_model->fetchAll();
        if (m_model->rowCount() > 0) m_grid->setCurrentRow(0, 1);
    });
}

bool TForm_GZXM::saveItems()
{
    return m_model->save();
}

// QDialog routes accept(), reject() and the close button through here, so one check covers them.
// Returning without calling the base keeps the dialog open with its edits.
void TForm_GZXM::done(int result)
{
    if (!MayDropUnsaved({m_model})) return;
    QDialog::done(result);
}
