/*
 * Shows the system users in a read-only grid, with changes made in an editor dialog or by a
 * confirmed delete. Add() and Modify() differ only in the row they hand to edit(), which saves the
 * model when the editor is accepted and cancels it otherwise. Delete() likewise cancels when the
 * save is refused.
 */
#include "core/forms/Unit_SYS_MAN.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Unit_DM.h"
#include "core/Users.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_MK_USER.h"

TForm_SYS_MAN::TForm_SYS_MAN(QWidget *parent)
    : ListWindow(QStringLiteral("系统用户管理"), parent),
      m_model(new ListModel(DM->db(), QStringLiteral("BASE_USER"), this))
{
    resize(720, 460);
    runEditor = [](TForm_MK_USER &editor) { return editor.exec(); };
    Users::SetupList(*m_model, std::make_shared<PickList>(Pickers::EmployeeItems(DM->db(), false)),
                     std::make_shared<PickList>(Users::DepartmentItems(DM->db())));
    grid()->setModel(m_model);
    grid()->setReadOnly(true);

    addButton(QStringLiteral("增加"), [this] { Add(); });
    addButton(QStringLiteral("删除"), [this] { Delete(); });
    addButton(QStringLiteral("修改"), [this] { Modify(); });
    addExitButton();
    connect(grid(), &ListGrid::rowActivated, this, [this] { Guarded([this] { Modify(); }); });
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

void TForm_SYS_MAN::Add()
{
    const int row = m_model->append();
    // A negative row means nothing was appended, so no editor opens. Otherwise the new row stays
    // pending until edit() saves or cancels it.
    if (row < 0) return;
    grid()->setCurrentRow(row, 0);
    edit(row);
}

void TForm_SYS_MAN::Modify()
{
    if (m_model->rowCount() == 0) return;
    const int row = grid()->currentRow();
    if (row < 0) return;
    edit(row);
}

void TForm_SYS_MAN::edit(int row)
{
    bool accepted = false;
    {
        // The enclosing block destroys the editor before the model is saved or cancelled, so no
        // editor is still open on a row that cancel() drops.
        TForm_MK_USER editor(*m_model, row, this);
        accepted = runEditor(editor) == QDialog::Accepted;
    }
    // A refused write keeps nothing pending: the list shows what is stored.
    if (!accepted || !m_model->save()) m_model->cancel();
}

void TForm_SYS_MAN::Delete()
{
    const int row = grid()->currentRow();
    if (row < 0 || row >= m_model->rowCountLoaded()) return;
    // The administrator is refused before the question is asked.
    const QString kept = m_model->deleteCheck(m_model->row(row));
    if (!kept.isEmpty()) {
        ShowInfo(kept);
        return;
    }
    if (!m_model->removeAsk(row)) return;
    if (!m_model->save()) m_model->cancel();
}
