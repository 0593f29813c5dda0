/*
 * Looks up an active card and reports it lost; the window is accepted only after
 * CardOps::ReportLoss succeeds, otherwise the not-found text appears.
 */
#include "members/forms/Unit_ZRB_GS.h"

#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "members/CardOperations.h"

TForm_HYK_GS::TForm_HYK_GS(QWidget *parent)
    : CardOpWindow(QStringLiteral("会员卡挂失"), QStringLiteral("挂失"), CardPassword::Lookup::Active, CardOps::LossNotFoundText, parent)
{
}

void TForm_HYK_GS::act()
{
    if (cardNo().isEmpty()) return;
    if (!CardOps::ReportLoss(*DM, cardNo())) {
        ShowInfo(CardOps::LossNotFoundText);
        return;
    }
    ShowInfo(CardOps::LossDoneText);
    accept();
}
