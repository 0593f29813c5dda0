/*
 * Edits the quick texts of BASE_SMS_SET in a grid whose buttons act on the model. Appending and
 * changing both open the cell editor in the first column, at the view's current index, so the
 * current cell is set before the editor is opened.
 */
#include "care/forms/Unit_Sms_SET.h"

#include "care/PhoneBooks.h"
#include "care/forms/Unit_TEL.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"

#include <QHeaderView>
#include <QTableView>

TForm_SMSSET::TForm_SMSSET(QWidget *parent)
    : ListWindow(QStringLiteral("常用短信内容设定"), parent),
      m_model(new ListModel(DM->db(), QStringLiteral("BASE_SMS_SET"), this))
{
    resize(640, 420);
    Guarded([this] { PhoneBooks::SetupQuickTexts(*m_model); });
    grid()->setModel(m_model);
    grid()->view()->horizontalHeader()->setStretchLastSection(true);
    addButton(QStringLiteral("增加"), [this] {
        // A negative row means that no row was appended, and no editor is opened then.
        const int r = m_model->append();
        if (r >= 0) {
            grid()->setCurrentRow(r, 0);
            grid()->view()->edit(grid()->view()->currentIndex());
        }
    });
    addButton(QStringLiteral("修改"), [this] {
        if (grid()->currentRow() < 0) return;
        grid()->setCurrentRow(grid()->currentRow(), 0);
        grid()->view()->edit(grid()->view()->currentIndex());
    });
    addButton(QStringLiteral("保存"), [this] {
        // The text of an open editor has to be in the model before post() runs. If the post fails
        // on a known row, the grid moves there.
        grid()->commitEditor();
        if (!m_model->post() && m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow());
    });
    addButton(QStringLiteral("删除"), [this] {
        if (grid()->currentRow() >= 0) m_model->removeAsk(grid()->currentRow());
    });
    addExitButton();
}
