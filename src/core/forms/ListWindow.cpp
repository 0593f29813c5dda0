/*
 * Lays out a dialog with a tool bar above the grid, and sends its button actions and its closing
 * through common gates. A button added with addButton first commits the cell being typed, then
 * runs its action under Guarded. Closing passes through done(), which asks canClose(); for lists
 * not saved row by row, that leads to MayDropUnsaved and one question to the user.
 */
#include "core/forms/ListWindow.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "core/forms/Unit_PrintPreview.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

ListWindow::ListWindow(const QString &caption, QWidget *parent)
    : QDialog(parent), m_toolBar(new QToolBar(this)), m_grid(new ListGrid(this))
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 600);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(m_toolBar);
    m_body = new QHBoxLayout;
    m_gridColumn = new QVBoxLayout;
    m_gridColumn->addWidget(m_grid, 1);
    m_body->addLayout(m_gridColumn, 1);
    outer->addLayout(m_body, 1);
}

QAction *ListWindow::addButton(const QString &text, std::function<void()> action)
{
    return m_toolBar->addAction(text, this, [this, action = std::move(action)] {
        m_grid->commitEditor();
        Guarded(action);
    });
}

QAction *ListWindow::button(const QString &text) const
{
    // The text must match exactly; of two buttons with the same text, the first added wins.
    for (QAction *a : m_toolBar->actions())
        if (a->text() == text) return a;
    return nullptr;
}

void ListWindow::setLeftPane(QWidget *pane)
{
    m_body->insertWidget(0, pane);
}

void ListWindow::addExitButton()
{
    // reject() ends in done(), so this button cannot bypass canClose().
    m_toolBar->addAction(QStringLiteral("退出"), this, &QDialog::reject);
}

void ListWindow::addPrintButton()
{
    addButton(QStringLiteral("打印"), [this] { PrintListGrid(m_grid, caption(), QString(), this); });
}

void ListWindow::addExportButton()
{
    addButton(QStringLiteral("导出"), [this] { ExportListGrid(m_grid, caption(), QString(), this); });
}

bool ListWindow::canClose()
{
    ListModel *model = m_grid->model();
    if (!model) return true;
    if (model->writeMode() == ListModel::WriteMode::PerRow) {
        // Closing drops only the changes of a row still being edited.
        if (model->editingRow() >= 0) model->cancel();
        return true;
    }
    return MayDropUnsaved({model});
}

bool MayDropTyped(bool typed, const std::function<void()> &drop)
{
    if (!typed) return true;
    // A refusal returns before drop runs, so the typed work stays as it was.
    if (!AskDiscard(ListWindow::DropChangesQuestion)) return false;
    if (drop) drop();
    return true;
}

bool MayDropUnsaved(std::initializer_list<ListModel *> models)
{
    // Null models are skipped. With two lists and changes in only one, the user is asked once and
    // both are cancelled.
    const bool typed = std::any_of(models.begin(), models.end(), [](ListModel *m) { return m && m->hasPendingChanges(); });
    return MayDropTyped(typed, [&models] {
        for (ListModel *m : models)
            if (m) m->cancel();
    });
}

void ListWindow::done(int result)
{
    // QDialog's accept and reject both arrive here, so returning without the base call keeps the
    // window open, whatever the result code.
    if (!canClose()) return;
    QDialog::done(result);
}
