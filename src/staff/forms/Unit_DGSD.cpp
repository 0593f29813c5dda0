/*
 * Lets the shop rules be edited straight in the grid, with changes held in the RuleModel until
 * saveRules() writes them. Deleting also goes through saveRules(), so it writes the other pending
 * edits too. Printing and exporting work from the grid and differ in the header texts they pass.
 */
#include "staff/forms/Unit_DGSD.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "core/forms/Unit_PrintPreview.h"
#include "staff/Rewards.h"

#include <QTableView>

TForm_DGSD::TForm_DGSD(QWidget *parent)
    : ListWindow(QStringLiteral("店规设定"), parent), m_model(new Rewards::RuleModel(DM->db(), this))
{
    resize(720, 480);
    addExitButton();
    addButton(QStringLiteral("打印"), [this] { printList(); });
    addButton(QStringLiteral("导出"), [this] { exportList(); });
    addButton(QStringLiteral("新建"), [this] { newRule(); });
    addButton(QStringLiteral("删除"), [this] { deleteRule(); });
    addButton(QStringLiteral("保存"), [this] { saveRules(); });
    grid()->setModel(m_model);
    Guarded([this] {
        m_model->load();
        if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
    });
}

void TForm_DGSD::newRule()
{
    const int r = m_model->append();
    if (r < 0) return;
    grid()->setCurrentRow(r, 0);
    grid()->view()->setFocus();
}

void TForm_DGSD::deleteRule()
{
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    if (!m_model->removeAsk(r)) return;
    // Reloads only after a successful save, as loading after a refused one would put the unsaved
    // edits at risk.
    if (saveRules()) m_model->load();
}

// Returns true when nothing needs writing. Deleting the last rule leaves 0 rows but a pending
// change, so it still reaches save().
bool TForm_DGSD::saveRules()
{
    if (m_model->rowCount() == 0 && !m_model->hasPendingChanges()) return true;
    if (m_model->save()) return true;
    // A negative refusedRow() names no row, so the selection then stays put.
    if (m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow(), 0);
    return false;
}

void TForm_DGSD::printList()
{
    PrintListGrid(grid(),
                  GridTexts{caption(), QString(), GridStamps::PrintDateLine(Clock::today()),
                            QStringLiteral("操作人员：") + DM->CurUser, QString()},
                  this);
}

void TForm_DGSD::exportList()
{
    ExportListGrid(grid(),
                   GridTexts{caption(), GridStamps::ShopLine(DM->ShopName), QString(),
                             GridStamps::MakerLine(DM->CurUser, Clock::today()), QString()},
                   this);
}
