/*
 * Edits the departments, held in BASE_DICT, in a list window. Dictionary::SetupDepartmentList
 * prepares the general ListModel before the grid gets it, and the buttons then act on that model
 * directly.
 */
#include "core/forms/Unit_Base_BM.h"

#include "core/Dictionary.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"

#include <QTableView>

TForm_Base_BM::TForm_Base_BM(QWidget *parent)
    : ListWindow(QStringLiteral("部门信息设置"), parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_DICT"), this))
{
    Dictionary::SetupDepartmentList(*m_model);
    grid()->setModel(m_model);
    // Shared by the button and the double click. It captures only this pointer and is copied into
    // both handlers, so it outlives the constructor. A refused row becomes the current one.
    auto save = [this] {
        if (!m_model->post() && m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow());
    };
    addButton(QStringLiteral("增加"), [this] {
        const int r = m_model->append();
        // The new row is entered at column 1, not at the first column.
        if (r >= 0) grid()->setCurrentRow(r, 1);
    });
    addButton(QStringLiteral("删除"), [this] { m_model->removeAsk(grid()->currentRow()); });
    addButton(QStringLiteral("保存"), save);
    addButton(QStringLiteral("取消"), [this] { m_model->cancel(); });
    addExitButton();
    // A double click anywhere on the grid saves, as the button does.
    connect(grid()->view(), &QTableView::doubleClicked, this, [save] { Guarded(save); });
}
