/*
 * Shows the gift rows of a GiftModel in a list window and wires the add, cancel, delete and save
 * buttons to it. The model tracks at most one row being edited, and adding or saving first posts
 * that row. When the post is refused, the cursor returns to that row and the action stops there.
 */
#include "care/forms/Unit_LP.h"

#include "care/Points.h"
#include "core/ErrorLog.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTableView>

TForm_LP::TForm_LP(QWidget *parent)
    : ListWindow(QStringLiteral("礼品设置"), parent), m_model(new Points::GiftModel(DM->db(), this))
{
    resize(640, 460);
    auto *band = new QLabel(QStringLiteral("积分兑换礼品"), this);
    band->setStyleSheet(QStringLiteral("font-weight:bold; font-size:14pt; padding:4px;"));
    if (auto *outer = qobject_cast<QBoxLayout *>(layout())) outer->insertWidget(0, band);

    grid()->setModel(m_model);
    addButton(QStringLiteral("添加"), [this] { Guarded([this] { addGift(); }); });
    addButton(QStringLiteral("取消"), [this] { Guarded([this] { cancelEdit(); }); });
    addButton(QStringLiteral("删除"), [this] { Guarded([this] { deleteGift(); }); });
    addButton(QStringLiteral("保存"), [this] { Guarded([this] { saveGifts(); }); });
    addExitButton();

    Guarded([this] {
        m_model->load();
        if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
    });
}

void TForm_LP::addGift()
{
    if (m_model->editingRow() >= 0 && !m_model->post()) {
        grid()->setCurrentRow(m_model->editingRow(), 0);
        return;
    }
    // A negative row means nothing was appended, so there is no cell to open for editing.
    const int r = m_model->append();
    if (r < 0) return;
    grid()->setCurrentRow(r, 0);
    grid()->view()->edit(m_model->index(r, 0));
}

void TForm_LP::cancelEdit()
{
    const int current = grid()->currentRow();
    m_model->cancel();
    // Cancelling can shorten the list: with row 5 current and five rows left, the cursor lands on
    // row 4. The count test keeps the upper bound from becoming -1.
    if (m_model->rowCount() > 0) grid()->setCurrentRow(qBound(0, current, m_model->rowCount() - 1), 0);
}

void TForm_LP::deleteGift()
{
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    m_model->removeAsk(r);
}

void TForm_LP::saveGifts()
{
    if (m_model->editingRow() >= 0 && !m_model->post()) {
        grid()->setCurrentRow(m_model->editingRow(), 0);
        return;
    }
    const int current = grid()->currentRow();
    // Rereads the rows after the post; the old row number is then clamped to the new count.
    m_model->load();
    if (m_model->rowCount() > 0) grid()->setCurrentRow(qBound(0, current, m_model->rowCount() - 1), 0);
}
