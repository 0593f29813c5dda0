/*
 * Adapts the shared item picker to service items, listing either the catalogue or, with MemberCode
 * set, one member's count items. firstList() picks the route, and the OK button then follows the
 * grid's selection through updateOk().
 */
#include "core/forms/Unit_SelFW.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>

TForm_SELFW::TForm_SELFW(QWidget *parent)
    : ItemPicker(QStringLiteral("选择服务项目"), QStringLiteral("服务类别："), QStringLiteral("服务项目："), 1, parent)
{
    Pickers::SetupServiceList(*m_model, m_categories, m_units);
    m_ok->setEnabled(false);
    // This connects to the selection model the view has now; giving the view another model later
    // would replace it and cut the button off.
    connect(m_grid->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TForm_SELFW::updateOk);
}

void TForm_SELFW::firstList()
{
    if (!MemberCode.isEmpty()) {
        m_splitter->widget(0)->hide();
        m_splitter->handle(1)->hide();
        m_searchRow->hide();
        Guarded([this] {
            Pickers::LoadMemberCounts(*m_model, MemberCode);
            // This route bypasses reload() and load(), so the current row and the button are set
            // by a direct call.
            afterLoad();
        });
        return;
    }
    reload({QString(), Pickers::ItemFilter::By::Category, QString()});
    m_search->setFocus();
}

bool TForm_SELFW::load(const Pickers::ItemFilter &filter)
{
    return Pickers::LoadServices(*m_model, filter);
}

void TForm_SELFW::afterLoad()
{
    // The first row becomes current without being selected: "确定" waits for
    // the user's choice.
    if (m_model->rowCount() > 0)
        m_grid->view()->selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
    // A model reset drops the selection without emitting selectionChanged, so the button is
    // refreshed by hand.
    updateOk();
}

void TForm_SELFW::categoryChosen()
{
    m_grid->view()->clearSelection();
    m_ok->setEnabled(false);
    ItemPicker::categoryChosen();
}

void TForm_SELFW::updateOk()
{
    m_ok->setEnabled(!selectedRows().isEmpty());
}

void TForm_SELFW::confirm()
{
    SelectedCodes = Pickers::CodesOfRows(*m_model, selectedRows());
    accept();
}

void TForm_SELFW::doubleClicked()
{
    const int r = currentRow();
    if (selectedRows().isEmpty() || r < 0) return;
    // Only the current row counts here: with rows 2 and 4 selected and 4 current, the result is
    // row 4 alone.
    SelectedCodes = Pickers::CodesOfRows(*m_model, {r});
    accept();
}

void TForm_SELFW::pickOnly(int row)
{
    SelectedCodes = Pickers::CodesOfRows(*m_model, {row});
    accept();
}
