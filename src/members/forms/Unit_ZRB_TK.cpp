/*
 * Cancels the card that was looked up; CardOps::Cancel returns both the text to show, if there is
 * one, and whether the window is accepted.
 */
#include "members/forms/Unit_ZRB_TK.h"

#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Unit_Input_PWD.h"
#include "members/CardOperations.h"
#include "members/forms/CardQueryFrame.h"

TForm_HY_TK::TForm_HY_TK(QWidget *parent)
    : CardOpWindow(QStringLiteral("会员销卡"), QStringLiteral("销卡"), CardPassword::Lookup::Active,
                   CardPassword::NoSuchMemberText, parent)
{
    frame()->setLookup(CardPassword::Lookup::Active, CardPassword::NoSuchMemberText, CardOps::CancelEmptyText);
}

void TForm_HY_TK::act()
{
    if (cardNo().isEmpty()) return;
    // The authorisation prompt goes in as a callback, so it appears only if Cancel calls it.
    const CardOps::Outcome out = CardOps::Cancel(*DM, cardNo(), [this] { return AskAuthorisation(2, this); });
    if (!out.message.isEmpty()) ShowInfo(out.message);
    if (out.ok) accept();
}
