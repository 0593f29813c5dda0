/*
 * Sets the shared stock document window up for stock-in documents and can begin a return when
 * first shown.
 */
#include "catalogue/forms/Unit_KC_RJ.h"

#include "core/ErrorLog.h"

TForm_KC_RK::TForm_KC_RK(QWidget *parent) : StockDocumentWindow(StockDocuments::StockIn, parent) {}

void TForm_KC_RK::showEvent(QShowEvent *event)
{
    StockDocumentWindow::showEvent(event);
    // Show events can recur, so the flag limits the automatic start to the first one. ReturnMode
    // is read at that moment and must be set between construction and showing.
    if (m_shown) return;
    m_shown = true;
    if (ReturnMode == 1) Guarded([this] { startNew(true); });
}
