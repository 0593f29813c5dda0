/*
 * Adapts the shared item picker to products, with PickMode deciding both the store the products
 * are loaded for and whether one or several can be chosen. confirm() and pickOnly() fill the two
 * results and accept the dialog.
 */
#include "core/forms/Unit_SelCP.h"

#include "core/ListModel.h"
#include "core/forms/ListGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

TForm_SELCP::TForm_SELCP(QWidget *parent)
    : ItemPicker(QStringLiteral("选择产品"), QStringLiteral("产品类别："), QStringLiteral("产品："), 2, parent)
{
    Pickers::SetupProductList(*m_model, m_categories, m_units);
}

void TForm_SELCP::firstList()
{
    if (Pickers::SinglePickMode(PickMode)) {
        m_hint->hide();
        m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    // PickMode must be set by now, since load() derives the store from it.
    reload({QString(), Pickers::ItemFilter::By::Category, QString()});
    m_search->setFocus();
}

bool TForm_SELCP::load(const Pickers::ItemFilter &filter)
{
    return Pickers::LoadProducts(*m_model, Pickers::StoreOfMode(PickMode), filter);
}

void TForm_SELCP::confirm()
{
    SelectedName.clear();
    if (!Pickers::SinglePickMode(PickMode)) {
        SelectedCodes = Pickers::CodesOfRows(*m_model, selectedRows());
    } else {
        const int r = currentRow();
        SelectedCodes = Pickers::CodesOfRows(*m_model, {r});
        // Without a current row the name stays empty as cleared above, so no name from an earlier
        // choice is left over.
        if (r >= 0) SelectedName = m_model->value(r, QStringLiteral("NAME")).toString();
    }
    accept();
}

void TForm_SELCP::pickOnly(int row)
{
    SelectedCodes = Pickers::CodesOfRows(*m_model, {row});
    SelectedName = Pickers::SinglePickMode(PickMode) ? m_model->value(row, QStringLiteral("NAME")).toString() : QString();
    accept();
}
