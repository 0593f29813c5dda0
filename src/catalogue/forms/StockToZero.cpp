/*
 * Hands the password prompt to StockLevels as a callback, so StockLevels decides when to ask.
 */
#include "catalogue/forms/StockToZero.h"

#include "catalogue/StockLevels.h"
#include "core/Unit_DM.h"
#include "core/forms/Unit_Input_PWD.h"

void RunStockToZero(QWidget *parent)
{
    StockLevels::StockToZero(DM->db(), [parent] { return AskAuthorisation(0, parent); });
}
