/*
 * Looks up a lost card by its number and makes it active again; the window is accepted only when
 * CardOps::Reactivate succeeds, otherwise a message appears.
 */
#include "members/forms/Unit_ZRB_QXGS.h"

#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "members/CardOperations.h"

TForm_HYK_QXGS::TForm_HYK_QXGS(QWidget *parent)
    : CardOpWindow(QStringLiteral("会员卡激活"), QStringLiteral("激活"), CardPassword::Lookup::LostByCardNo, CardOps::ActivateNotFoundText, parent)
{
}

void TForm_HYK_QXGS::act()
{
    if (cardNo().isEmpty()) return;
    if (!CardOps::Reactivate(*DM, cardNo())) {
        ShowInfo(CardOps::ActivateNotFoundText);
        return;
    }
    ShowInfo(CardOps::ActivateDoneText);
    accept();
}
