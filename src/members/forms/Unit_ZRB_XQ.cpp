/*
 * Renews the card that was looked up from the day in the date box. Each lookup refreshes the
 * months label, and the action then passes the card number and the chosen day to CardOps::Renew.
 */
#include "members/forms/Unit_ZRB_XQ.h"

#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "members/CardOperations.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

TForm_HY_XQ::TForm_HY_XQ(QWidget *parent)
    : CardOpWindow(QStringLiteral("会员卡续期"), QStringLiteral("续期"), CardPassword::Lookup::Active,
                   CardPassword::NoSuchMemberText, parent),
      m_start(Inputs::DateBox(this)), m_months(new QLabel(this))
{
    m_months->setFrameShape(QFrame::StyledPanel);
    m_months->setMinimumWidth(120);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(QStringLiteral("续期开始日期："), m_start);
    form->addRow(QStringLiteral("续期："), m_months);
    body()->addLayout(form);
}

void TForm_HY_XQ::looked()
{
    CardOpWindow::looked();
    // Without a card the label is emptied, so no earlier card's months stay visible; with one, 12
    // months show as "12月".
    m_months->setText(cardNo().isEmpty()
                          ? QString()
                          : QString::number(CardOps::ValidityMonths(DM->db(), cardNo())) + QStringLiteral("月"));
}

void TForm_HY_XQ::act()
{
    if (cardNo().isEmpty()) return;
    // The done text and accept() follow only a successful renewal.
    if (!CardOps::Renew(*DM, cardNo(), m_start->date())) return;
    ShowInfo(CardOps::RenewDoneText);
    accept();
}
