/*
 * Loads the upgrade switch and the card types' thresholds into one window; grid edits wait in the
 * model until saveAll(), while a click on the switch is stored at once.
 */
#include "members/forms/Unit_KZDSJ.h"

#include "core/ErrorLog.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "members/CardTypes.h"

#include <QBoxLayout>
#include <QCheckBox>

TForm_KSJ::TForm_KSJ(QWidget *parent)
    : ListWindow(QStringLiteral("会员卡升级设置"), parent), m_model(new CardTypes::UpgradeModel(DM->db(), this)),
      m_auto(new QCheckBox(QStringLiteral("启用会员卡自动升级"), this))
{
    resize(720, 480);
    auto *top = new QHBoxLayout;
    top->addWidget(m_auto);
    top->addStretch();
    if (auto *outer = qobject_cast<QBoxLayout *>(layout())) outer->insertLayout(1, top);

    grid()->setModel(m_model);
    addButton(QStringLiteral("保存"), [this] { saveAll(); });
    addPrintButton();
    addExportButton();
    addExitButton();

    Guarded([this] {
        m_auto->setChecked(CardTypes::AutoUpgradeOn());
        m_model->load();
        if (m_model->rowCount() > 0) grid()->setCurrentRow(0, CardTypes::UpgradeModel::ThresholdColumn);
    });
    // clicked comes from the user, not from setChecked(), so loading the stored state above writes
    // nothing back.
    connect(m_auto, &QCheckBox::clicked, this, [](bool on) { Guarded([on] { CardTypes::SetAutoUpgrade(on); }); });
}

void TForm_KSJ::saveAll()
{
    // A refused save puts the cursor on the row in question; if none is named (below 0), it stays
    // put.
    if (!m_model->save() && m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow());
}
