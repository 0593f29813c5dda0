/*
 * Edits the current user's memos in a list window. The buttons work on the MemoModel, which does
 * the reading and writing, while this class moves the grid's current row to the place that needs
 * attention.
 */
#include "core/forms/Unit_BWL.h"

#include "core/Errors.h"
#include "core/Memos.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"

#include <QLabel>
#include <QBoxLayout>
#include <QPalette>

TForm_BWL::TForm_BWL(QWidget *parent)
    : ListWindow(QStringLiteral("备忘录"), parent), m_model(new MemoModel(DM->db(), DM->CurUser, this))
{
    resize(860, 520);
    // A list that cannot be read stays empty.
    try {
        // Only DbError is caught, so the window still opens when the database refuses the read;
        // any other exception leaves the constructor.
        m_model->load();
    } catch (const DbError &) {
    }
    grid()->setModel(m_model);

    auto *note = new QLabel(QStringLiteral(" 注：红色为今日提醒内容"), this);
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(palette);
    gridColumn()->addWidget(note);

    addButton(QStringLiteral("增加"), [this] { Add(); });
    addButton(QStringLiteral("删除"), [this] { Delete(); });
    addButton(QStringLiteral("保存"), [this] { Save(); });
    addExitButton();
}

void TForm_BWL::Add()
{
    const int r = m_model->append();
    // A new row is ready for typing in its first column. A negative result means none was added;
    // if the model refused a row, the grid goes to that one so it can be corrected.
    if (r >= 0) grid()->setCurrentRow(r, 0);
    else if (m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow());
}

void TForm_BWL::Delete()
{
    const int r = grid()->currentRow();
    // Nothing is asked when no row is current.
    if (r >= 0) m_model->removeAsk(r);
}

void TForm_BWL::Save()
{
    if (!m_model->post() && m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow());
}

bool TForm_BWL::canClose()
{
    return MayDropUnsaved({m_model});
}
