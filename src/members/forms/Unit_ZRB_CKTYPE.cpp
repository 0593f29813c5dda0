/*
 * Offers the types from CardOps::EnabledTypes in a drop-down and hands the looked-up card number
 * with the chosen code to CardOps::ChangeType. The window closes only when that reports success;
 * otherwise it stays open for another try.
 */
#include "members/forms/Unit_ZRB_CKTYPE.h"

#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Unit_Input_PWD.h"
#include "members/CardOperations.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

TForm_HYK_CTYPE::TForm_HYK_CTYPE(QWidget *parent)
    : CardOpWindow(QStringLiteral("会员卡类型更改"), QStringLiteral("更改"), CardPassword::Lookup::Active,
                   CardPassword::NoSuchMemberText, parent),
      m_type(new QComboBox(this))
{
    for (const auto &[code, name] : CardOps::EnabledTypes(DM->db())) m_type->addItem(name, code);
    // Nothing is preselected, so a type has to be picked; until then currentData() is invalid and
    // act() passes an empty code.
    m_type->setCurrentIndex(-1);
    m_type->setMinimumWidth(160);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(QStringLiteral("变更为卡："), m_type);
    body()->addLayout(form);
}

void TForm_HYK_CTYPE::act()
{
    if (cardNo().isEmpty()) return;
    // The authorisation goes in as a callback, so ChangeType decides if and when the question
    // appears.
    const CardOps::Outcome out = CardOps::ChangeType(*DM, cardNo(), m_type->currentData().toString(),
                                                     [this] { return AskAuthorisation(0, this); });
    if (!out.message.isEmpty()) ShowInfo(out.message);
    if (out.ok) accept();
}
