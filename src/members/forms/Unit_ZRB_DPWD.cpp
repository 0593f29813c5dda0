/*
 * Removes the password of the card found by the query frame. The button follows the frame's looked
 * signal and is enabled only while a card is held; clearPassword() asks for authorisation, writes,
 * and closes on success.
 */
#include "members/forms/Unit_ZRB_DPWD.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/Unit_Input_PWD.h"
#include "members/CardPassword.h"
#include "members/forms/CardQueryFrame.h"

#include <QPushButton>
#include <QVBoxLayout>

TForm_HY_EPWD::TForm_HY_EPWD(QWidget *parent) : QDialog(parent), m_frame(new CardQueryFrame(false, this))
{
    setWindowTitle(QStringLiteral("会员卡密码清除"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_frame);
    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("清除"), QStringLiteral("退出")}, &buttons));
    m_clear = buttons[0];
    m_clear->setEnabled(false);
    connect(m_clear, &QPushButton::clicked, this, [this] { Guarded([this] { clearPassword(); }); });
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    connect(m_frame, &CardQueryFrame::looked, this, [this] { m_clear->setEnabled(m_frame->card().has_value()); });
    m_frame->setFocus();
}

// Authorisation comes before the write, and declining it leaves everything unchanged without a
// message. When ClearPassword returns false, the user is told and the dialog stays open for
// another lookup.
void TForm_HY_EPWD::clearPassword()
{
    if (!m_frame->card()) return;
    if (!AskAuthorisation(0, this)) return;
    if (!CardPassword::ClearPassword(*DM, m_frame->card()->cardNo)) {
        ShowInfo(CardGoneText);
        return;
    }
    ShowInfo(CardPassword::ClearedText);
    accept();
}
