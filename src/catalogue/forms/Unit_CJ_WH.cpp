/*
 * Lists the suppliers of BASE_CJ in a read-only grid and sends every change through the supplier
 * dialog or a confirmed delete. The grid, the dialog and the actions share one ListModel, so a row
 * appended or edited for the dialog is already the row on screen. Adding and editing both go
 * through runDialog, which cancels the model's pending changes unless the dialog was accepted.
 * That keeps half-finished rows from lingering in the list after a dialog is left.
 */
#include "catalogue/forms/Unit_CJ_WH.h"

#include "catalogue/Suppliers.h"
#include "catalogue/forms/Unit_CJ.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_PrintPreview.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QTableView>

TForm_CJ_WH::TForm_CJ_WH(QWidget *parent)
    : ListWindow(QStringLiteral("供应商管理"), parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_CJ"), this))
{
    resize(1230, 560);
    auto *band = new QLabel(QStringLiteral("供应商档案"), this);
    band->setStyleSheet(QStringLiteral("font-weight:bold; font-size:14pt; padding:4px;"));
    if (auto *outer = qobject_cast<QBoxLayout *>(layout())) outer->insertWidget(0, band);

    Suppliers::SetupList(*m_model);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    addButton(QStringLiteral("增加"), [this] { addSupplier(); });
    addButton(QStringLiteral("修改"), [this] { editSupplier(); });
    addButton(QStringLiteral("删除"), [this] { deleteSupplier(); });
    addButton(QStringLiteral("打印"), [this] { printList(); });
    addExitButton();
    // Activating a row does the same as the edit button, on the row that is current at that
    // moment.
    connect(grid(), &ListGrid::rowActivated, this, [this] { Guarded([this] { editSupplier(); }); });

    Guarded([this] {
        Suppliers::Load(*m_model);
        if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
    });
}

// The guard is declared after the dialog, so it runs before the dialog is destroyed, and it also
// runs when an exception leaves this function. accepted starts as false, so every way out other
// than an Accepted result cancels the pending row.
int TForm_CJ_WH::runDialog(int row)
{
    TForm_CJ dialog(m_model, row, this);
    bool accepted = false;
    // Whatever the dialog left pending is dropped unless it wrote the row.
    const auto drop = qScopeGuard([&] {
        if (!accepted) m_model->cancel();
    });
    // An empty RunDialog falls through to the modal exec.
    const int result = RunDialog ? RunDialog(dialog) : dialog.exec();
    accepted = result == QDialog::Accepted;
    return result;
}

void TForm_CJ_WH::addSupplier()
{
    const int r = m_model->append();
    // A negative index means that no row was appended, so there is nothing to open the dialog on.
    if (r < 0) return;
    grid()->setCurrentRow(r, 0);
    runDialog(r);
}

void TForm_CJ_WH::editSupplier()
{
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    // The ID is read before the dialog opens, because after a cancel and reload the same index may
    // hold another supplier. If the ID is no longer in the list, the loop ends without moving the
    // cursor.
    const QVariant id = m_model->value(r, QStringLiteral("ID"));
    if (runDialog(r) == QDialog::Accepted) return;
    // Dropping the edit reloaded the list: stay on the supplier.
    for (int i = 0; i < m_model->rowCount(); ++i) {
        if (m_model->value(i, QStringLiteral("ID")) == id) {
            grid()->setCurrentRow(i, 0);
            break;
        }
    }
}

void TForm_CJ_WH::deleteSupplier()
{
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    // save runs only after removeAsk returned true. When the save fails, cancel drops the pending
    // removal instead of leaving it for a later save.
    if (m_model->removeAsk(r) && !m_model->save()) m_model->cancel();
}

void TForm_CJ_WH::printList()
{
    TForm_PrintPreview preview(this);
    preview.ReportTitle = QStringLiteral("采购商资料");
    preview.HeadText1 = QStringLiteral(" ");
    preview.HeadText2 = QStringLiteral("打印日期: ") + Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    preview.setPrintGrid(grid());
    preview.exec();
}
