/*
 * Edits the positions of one category, or of all of them, with the category tree steering what the
 * grid lists. A tree change goes through chooseNode, which saves the model, records the node and
 * loads its rows; moving the focus elsewhere in the window and closing it save through
 * savePositions. m_node is the node on show and m_current the category handed to the list setup;
 * they differ when the root is shown after a category. A refused save keeps the node, and the save
 * and add paths then move the cursor to the refused row if the model names one.
 */
#include "staff/forms/Unit_YZW.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "staff/Positions.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int CategoryRole = Qt::UserRole;

bool inside(const QWidget *w, const QWidget *container)
{
    return w && (w == container || container->isAncestorOf(w));
}
} // namespace

TForm_YZW::TForm_YZW(QWidget *parent)
    : ListWindow(QStringLiteral("员工职务设置"), parent),
      m_model(new ListModel(DM->db(), QStringLiteral("BASE_DICT"), this)),
      m_tree(new QTreeWidget(this))
{
    resize(760, 520);
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("职务大类："), left));
    leftLayout->addWidget(m_tree);
    left->setFixedWidth(180);
    setLeftPane(left);
    gridColumn()->insertWidget(0, new QLabel(QStringLiteral("职务小类："), this));

    m_tree->setHeaderHidden(true);
    m_tree->setItemsExpandable(false);
    m_tree->setRootIsDecorated(false);
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("全部类别")});
    // -1 equals the initial m_node, so the window starts with the root as the node shown.
    root->setData(0, CategoryRole, -1);
    for (const Positions::Category &c : Positions::Categories(DM->TradeVariant)) {
        auto *node = new QTreeWidgetItem(root, {c.title});
        node->setData(0, CategoryRole, c.code);
    }
    m_tree->expandAll();
    m_tree->setCurrentItem(root);
    connect(m_tree, &QTreeWidget::itemCollapsed, m_tree, [](QTreeWidgetItem *item) { item->setExpanded(true); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item) return;
        const int category = item->data(0, CategoryRole).toInt();
        // Coming back to the node already shown neither saves nor reloads.
        if (category == m_node) return;
        Guarded([this, category] {
            // The tree has already moved its highlight by now. If 201 is clicked while 200 is
            // shown and the save is refused, m_node is still 200 and the highlight goes back
            // there.
            if (!chooseNode(category)) selectNode(m_node);
        });
    });

    addButton(QStringLiteral("增加"), [this] { addPosition(); });
    addButton(QStringLiteral("删除"), [this] { deletePosition(); });
    addButton(QStringLiteral("保存"), [this] { savePositions(); });
    addButton(QStringLiteral("取消"), [this] { cancelEdits(); });
    addExitButton();

    // The callback reads m_current when it is called, so a later choice of category takes effect
    // without setting the list up again.
    Positions::SetupList(*m_model, DM->TradeVariant, [this] { return m_current; });
    grid()->setModel(m_model);
    Guarded([this] { Positions::Load(*m_model, 0); });

    // Leaving the grid writes its pending edits.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Only a move from the grid to another widget of this window counts. A null target, or one
        // in another window such as a message box, leaves the edits pending.
        if (!inside(old, grid()) || !now || inside(now, grid()) || now->window() != this) return;
        if (inside(now, m_tree)) return; // choosing a node writes them itself
        if (m_model->hasPendingChanges() || m_model->editingRow() >= 0) Guarded([this] { savePositions(); });
    });
}

TForm_YZW::~TForm_YZW()
{
    // Hiding the children while the widget goes changes the focus; the
    // handler must not run on a window that is half destroyed.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TForm_YZW::selectNode(int category)
{
    // Blocked signals keep this move of the highlight from running the currentItemChanged handler.
    const QSignalBlocker block(m_tree);
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    if (category < 0) {
        m_tree->setCurrentItem(root);
        return;
    }
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->data(0, CategoryRole).toInt() == category) m_tree->setCurrentItem(root->child(i));
}

bool TForm_YZW::chooseNode(int category)
{
    // The save comes first: a refusal returns while m_node and m_current still describe the old
    // node.
    if (!m_model->save()) return false;
    m_node = category;
    // The root leaves m_current alone: after 203 and then -1, m_node is -1 and m_current is still
    // 203.
    if (category >= 0) m_current = category;
    selectNode(category);
    Positions::Load(*m_model, category < 0 ? 0 : category);
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 1);
    return true;
}

void TForm_YZW::addPosition()
{
    const int r = m_model->append();
    if (r < 0) {
        if (m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow(), 1);
        return;
    }
    grid()->setCurrentRow(r, 1);
    grid()->view()->setFocus();
    grid()->view()->edit(m_model->index(r, 1));
}

void TForm_YZW::deletePosition()
{
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    // If removeAsk returns false, the save is skipped as well.
    if (m_model->removeAsk(r) && !m_model->save()) {
        if (m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow(), 1);
    }
}

bool TForm_YZW::savePositions()
{
    if (m_model->save()) return true;
    if (m_model->refusedRow() >= 0) grid()->setCurrentRow(m_model->refusedRow(), 1);
    return false;
}

void TForm_YZW::cancelEdits()
{
    m_model->cancel();
}

bool TForm_YZW::canClose()
{
    if (!m_model->hasPendingChanges() && m_model->editingRow() < 0) return true;
    // Stays false if the save throws inside Guarded, so the window does not close on an error.
    bool saved = false;
    Guarded([this, &saved] { saved = savePositions(); });
    return saved;
}
