/*
 * Sets the shared stock document window up for stocktaking documents.
 */
#include "catalogue/forms/Unit_KC_PD.h"

TForm_KC_PD::TForm_KC_PD(QWidget *parent) : StockDocumentWindow(StockDocuments::Stocktaking, parent) {}
