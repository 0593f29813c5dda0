/*
 * Turns two check boxes into the list of sex codes for an extraction. Confirming builds the list
 * with SexCodes and closes the dialog only if it is not empty, so after an accepted dialog
 * SelectedSexes holds one or two codes.
 */
#include "care/forms/Unit_Sex.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The order of the two tests fixes the order of the codes: both boxes give 1001, 1002, the second
// alone gives 1002, and neither gives an empty list, which PressOK takes as no choice.
QStringList SexCodes(bool male, bool female)
{
    QStringList codes;
    if (male) codes << QStringLiteral("1001");
    if (female) codes << QStringLiteral("1002");
    return codes;
}

TForm_Sex::TForm_Sex(QWidget *parent)
    : QDialog(parent), m_male(new QCheckBox(QStringLiteral("男"), this)), m_female(new QCheckBox(QStringLiteral("女"), this))
{
    setWindowTitle(QStringLiteral("选择性别"));
    auto *layout = new QVBoxLayout(this);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(m_male);
    boxes->addWidget(m_female);
    layout->addLayout(boxes);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Guarded([this] { PressOK(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TForm_Sex::PressOK()
{
    SelectedSexes = SexCodes(m_male->isChecked(), m_female->isChecked());
    if (SelectedSexes.isEmpty()) {
        ShowInfo(QStringLiteral("请选择性别"));
        return;
    }
    accept();
}
