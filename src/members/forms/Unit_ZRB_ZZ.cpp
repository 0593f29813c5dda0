/*
 * Transfers an amount between two cards that are chosen in order. Looking up the paying card
 * unlocks the receiver's query, and an accepted receiver enables the action button. A new lookup
 * on either side sets the amount back to 0, and one on the paying side also drops the receiver.
 */
#include "members/forms/Unit_ZRB_ZZ.h"

#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "members/CardOperations.h"
#include "members/forms/CardQueryFrame.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TForm_HYK_ZZ::TForm_HYK_ZZ(QWidget *parent)
    : CardOpWindow(QStringLiteral("会员卡转帐"), QStringLiteral("转帐"), CardPassword::Lookup::Active,
                   CardPassword::NoSuchMemberText, parent),
      m_to(new CardQueryFrame(false, this)), m_amount(new QLineEdit(QStringLiteral("0"), this))
{
    frame()->setCaptions(QStringLiteral("转出卡号："), QStringLiteral("转出会员卡"));
    m_to->setCaptions(QStringLiteral("转入卡号："), QStringLiteral("转入会员卡"));
    body()->addWidget(m_to);
    // A plain amount with at most two decimals; no sign.
    m_amount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}(\\.\\d{0,2})?")), m_amount));
    // The limit counts the decimal point too: "999999" fits, but with two decimals the largest
    // amount is "999.99".
    m_amount->setMaxLength(6);
    m_amount->setMaximumWidth(120);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(QStringLiteral("转款金额："), m_amount);
    body()->addLayout(form);
    connect(m_to, &CardQueryFrame::looked, this, &TForm_HYK_ZZ::receiverLooked);
    connect(m_amount, &QLineEdit::returnPressed, actionButton(), qOverload<>(&QWidget::setFocus));
    setReceiverEnabled(false);
}

void TForm_HYK_ZZ::setReceiverEnabled(bool on)
{
    m_to->cardField()->setEnabled(on);
    m_to->queryButton()->setEnabled(on);
}

void TForm_HYK_ZZ::looked()
{
    m_amount->setText(QStringLiteral("0"));
    m_to->clearCard();
    setReceiverEnabled(false);
    actionButton()->setEnabled(false);
    // A card of an unsuitable kind is cleared here, so the next test returns with the receiver and
    // the button still disabled.
    if (frame()->card() && !CardOps::CanTransfer(frame()->card()->kind)) {
        ShowInfo(CardOps::OnlyStoredValueText);
        frame()->clearCard();
    }
    if (!frame()->card()) return;
    setReceiverEnabled(true);
    m_to->setFocus();
}

void TForm_HYK_ZZ::receiverLooked()
{
    m_amount->setText(QStringLiteral("0"));
    if (m_to->card() && !CardOps::CanTransfer(m_to->card()->kind)) {
        ShowInfo(CardOps::OnlyStoredValueText);
        m_to->clearCard();
    }
    // Tested after the possible clearing above, so a refused receiver also disables the button.
    actionButton()->setEnabled(m_to->card().has_value());
    if (m_to->card()) {
        m_amount->setFocus();
        m_amount->selectAll();
    }
}

void TForm_HYK_ZZ::act()
{
    // The amount is passed as text because the validator also accepts an empty field or a lone
    // point; a missing receiver becomes a null string.
    const CardOps::TransferOutcome out = CardOps::Transfer(*DM, cardNo(), m_to->card() ? m_to->card()->cardNo : QString(),
                                                           m_amount->text());
    ShowInfo(out.message);
    if (out.focusAmount) m_amount->setFocus();
    if (out.ok) accept();
}
