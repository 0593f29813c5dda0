/*
 * Changes the password of the card held by the query frame. Each lookup reported by the frame
 * reaches looked(), which empties the password fields and enables the change button only if a card
 * was found. change() then gives the three texts to CardPassword::ChangePassword and closes the
 * dialog on success.
 */
#include "members/forms/Unit_ZRB_CPWD.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "members/CardPassword.h"
#include "members/forms/CardQueryFrame.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Typed characters are masked, and the field takes six at most; longer input is cut off by the
// field itself.
QLineEdit *passwordField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(6);
    return field;
}
} // namespace

TForm_HY_CPWD::TForm_HY_CPWD(QWidget *parent)
    : QDialog(parent), m_frame(new CardQueryFrame(false, this)), m_new(passwordField(this)),
      m_confirm(passwordField(this)), m_old(passwordField(this))
{
    setWindowTitle(QStringLiteral("会员卡修改密码"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_frame);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("新密码："), m_new);
    form->addRow(QStringLiteral("确认密码："), m_confirm);
    form->addRow(QStringLiteral("原密码："), m_old);
    outer->addLayout(form);
    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("修改"), QStringLiteral("退出")}, &buttons));
    m_change = buttons[0];
    m_change->setEnabled(false);
    connect(m_change, &QPushButton::clicked, this, [this] { Guarded([this] { change(); }); });
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    connect(m_frame, &CardQueryFrame::looked, this, &TForm_HY_CPWD::looked);
    // Enter moves from one password field to the next.
    connect(m_new, &QLineEdit::returnPressed, m_confirm, qOverload<>(&QWidget::setFocus));
    connect(m_confirm, &QLineEdit::returnPressed, m_old, qOverload<>(&QWidget::setFocus));
    connect(m_old, &QLineEdit::returnPressed, m_change, qOverload<>(&QWidget::setFocus));
    m_frame->setFocus();
}

// Clearing comes first, whether or not a card was found, so passwords typed for one card cannot be
// sent with the next.
void TForm_HY_CPWD::looked()
{
    m_new->clear();
    m_confirm->clear();
    m_old->clear();
    const bool found = m_frame->card().has_value();
    m_change->setEnabled(found);
    if (found) m_old->setFocus();
}

void TForm_HY_CPWD::change()
{
    if (!m_frame->card()) return;
    // The old password goes before the new one and its confirmation, unlike the field order on
    // screen. A refusal leaves the dialog and its texts in place for correction.
    const CardPassword::Outcome out = CardPassword::ChangePassword(*DM, m_frame->card()->cardNo, m_old->text(),
                                                                   m_new->text(), m_confirm->text());
    ShowInfo(out.message);
    if (out.ok) accept();
}
