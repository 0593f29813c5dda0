#pragma once

class QWidget;

// The main-window command "库存清零" (entry id "StockToZero"): the
// administrator's password, the question, then every product's stock set to 0.
// The entry dispatcher has tested the right before it runs.
void RunStockToZero(QWidget *parent);
