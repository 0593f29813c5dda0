/*
 * Edits the income and expense items of BASE_SZ directly in the grid, without a dialog. Changes
 * stay pending in the ListModel until saveAll writes them or cancelRow drops those of the current
 * row. When the model refuses to append or save, it reports the row at fault through refusedRow,
 * and the window moves the cursor there so that the user can correct it.
 */
#include "catalogue/forms/Unit_DSZ_SET.h"

#include "catalogue/IncomeExpense.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"

#include <QBoxLayout>
#include <QLabel>

TForm_DSZ_SET::TForm_DSZ_SET(QWidget *parent)
    : ListWindow(QStringLiteral("店内收支项目设置"), parent),
      m_model(new ListModel(DM->db(), QStringLiteral("BASE_SZ"), this))
{
    resize(700, 480);
    auto *band = new QLabel(QStringLiteral("收支项目"), this);
    band->setStyleSheet(QStringLiteral("font-weight:bold; font-size:14pt; padding:4px;"));
    if (auto *outer = qobject_cast<QBoxLayout *>(layout())) outer->insertWidget(0, band);

    IncomeExpense::SetupItemList(*m_model);
    grid()->setModel(m_model);

    addButton(QStringLiteral("增加"), [this] { addItem(); });
    addButton(QStringLiteral("取消"), [this] { cancelRow(); });
    addButton(QStringLiteral("删除"), [this] { deleteItem(); });
    addButton(QStringLiteral("保存"), [this] { saveAll(); });
    addExitButton();

    Guarded([this] {
        IncomeExpense::LoadItems(*m_model);
        // The cursor starts in column 1, the same column a newly added row opens in. An empty list
        // leaves it unset.
        if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 1);
    });
}

void TForm_DSZ_SET::addItem()
{
    // A negative result means that nothing was appended. If an existing row caused the refusal,
    // the cursor goes to that row; otherwise it stays where it was.
    const int r = m_model->append();
    if (r >= 0) grid()->setCurrentRow(r, 1);
    else if (m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow());
}

void TForm_DSZ_SET::cancelRow()
{
    grid()->view()->setFocus(); // closes an open cell editor first
    m_model->cancelRow(grid()->currentRow());
}

void TForm_DSZ_SET::deleteItem()
{
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    // The save covers the whole list, so other pending rows are written together with the
    // deletion, and a refusal of one of them moves the cursor to it.
    if (m_model->removeAsk(r)) saveAll();
}

void TForm_DSZ_SET::saveAll()
{
    if (!m_model->save() && m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow());
}
