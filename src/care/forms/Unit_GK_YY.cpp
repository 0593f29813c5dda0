/*
 * Keeps the appointment book in a read-only grid and sends adding and changing through one modal
 * editor that works on a row of the same model. The constructor fills the pick lists before it
 * loads the book. After that the row index is what travels: from append() or the grid's current
 * row into edit(), which posts the row or cancels it.
 */
#include "care/forms/Unit_GK_YY.h"

#include "care/forms/Unit_YY.h"
#include "core/ErrorLog.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"

#include <QTableView>

// m_picks is declared before m_model in the class, so it already exists when the model's
// constructor receives it.
TForm_GK_YY::TForm_GK_YY(QWidget *parent)
    : ListWindow(QStringLiteral("顾客预约管理"), parent),
      m_model(new Appointments::BookModel(DM->db(), m_picks, QStringLiteral("预约时间"), this))
{
    resize(900, 540);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    addButton(QStringLiteral("增加"), [this] { addAppointment(); });
    addButton(QStringLiteral("修改"), [this] { editCurrent(); });
    addButton(QStringLiteral("删除"), [this] { deleteCurrent(); });
    addExitButton();
    connect(grid(), &ListGrid::rowActivated, this, [this](int) { Guarded([this] { editCurrent(); }); });
    Guarded([this] {
        Appointments::ReloadPicks(DM->db(), m_picks);
        reload();
    });
}

void TForm_GK_YY::reload()
{
    m_model->loadBook();
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

void TForm_GK_YY::edit(int row)
{
    TForm_YY_DLG editor(this);
    editor.setRow(m_model, row);
    const bool confirmed = RunEditor ? RunEditor(editor) : editor.exec() == QDialog::Accepted;
    // A cancelled editor stops the condition before post(), so nothing is written for it.
    if (confirmed && m_model->post()) {
        grid()->setCurrentRow(row, 0);
        return;
    }
    // Cancelled (or refused): a new row leaves the list, a changed row takes
    // its stored values again.
    if (row < m_model->rowCount()) m_model->cancelRow(row);
}

void TForm_GK_YY::addAppointment()
{
    const int row = m_model->append();
    // A negative row means that append() added nothing, and no editor opens.
    if (row < 0) return;
    grid()->setCurrentRow(row, 0);
    edit(row);
}

void TForm_GK_YY::editCurrent()
{
    m_model->fetchAll();
    const int row = grid()->currentRow();
    if (row < 0 || row >= m_model->rowCount()) return;
    edit(row);
}

void TForm_GK_YY::deleteCurrent()
{
    const int row = grid()->currentRow();
    if (row < 0 || row >= m_model->rowCount()) return;
    m_model->removeAsk(row);
}
