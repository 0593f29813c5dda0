/*
 * Sets the shared stock document window up for stock-out documents.
 */
#include "catalogue/forms/Unit_KC_CK.h"

TForm_KC_CK::TForm_KC_CK(QWidget *parent) : StockDocumentWindow(StockDocuments::StockOut, parent) {}
