/*
 * Shows the categories of one kind as a tree and lets the user add, rename and delete them. Each
 * change goes to the database first and then rebuilds the whole tree through LoadCategoryTree(),
 * so nodes are found again by the code stored in them. The selection reaches listeners through
 * categorySelected and a rebuilt tree through categoriesChanged.
 */
#include "catalogue/forms/CategoryPane.h"

#include "catalogue/Categories.h"
#include "catalogue/forms/Unit_Base_FWLB.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"

#include <QLabel>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int CodeRole = Qt::UserRole;
}

CategoryPane::CategoryPane(int kind, const QString &label, QWidget *parent, bool withRoot)
    : QWidget(parent), m_kind(kind), m_withRoot(withRoot), m_tree(new QTreeWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label, this));
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(QStringLiteral("增加"), this, [this] { Guarded([this] { addCategory(); }); });
    bar->addAction(QStringLiteral("修改"), this, [this] { Guarded([this] { renameCategory(); }); });
    bar->addAction(QStringLiteral("删除"), this, [this] { Guarded([this] { deleteCategory(); }); });
    layout->addWidget(bar);
    m_tree->setHeaderHidden(true);
    m_tree->setItemsExpandable(false);
    m_tree->setRootIsDecorated(false);
    layout->addWidget(m_tree);
    setFixedWidth(190);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { Q_EMIT categorySelected(selectedCode()); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { Guarded([this] { renameCategory(); }); });
    // Undoes a collapse that happens despite setItemsExpandable(false), so categories cannot
    // vanish under the root.
    connect(m_tree, &QTreeWidget::itemCollapsed, m_tree, [](QTreeWidgetItem *item) { item->setExpanded(true); });
}

void CategoryPane::LoadCategoryTree()
{
    // Clearing and refilling moves the current item, and each move would emit categorySelected.
    // The pane itself is not blocked, so categoriesChanged below still goes out.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    QTreeWidgetItem *root = m_withRoot ? new QTreeWidgetItem(m_tree, {QStringLiteral("全部类别")}) : nullptr;
    Guarded([&] {
        for (const Categories::Category &c : Categories::Load(DM->db(), m_kind)) {
            auto *node = root ? new QTreeWidgetItem(root, {c.name}) : new QTreeWidgetItem(m_tree, {c.name});
            node->setData(0, CodeRole, c.code);
        }
    });
    m_tree->expandAll();
    // Without a root and without categories topLevelItem(0) is null, which leaves nothing
    // selected.
    m_tree->setCurrentItem(root ? root : m_tree->topLevelItem(0));
    Q_EMIT categoriesChanged();
}

QString CategoryPane::selectedCode() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    // The root carries no code, so it gives an empty string just as a missing selection does.
    return item ? item->data(0, CodeRole).toString() : QString();
}

QString CategoryPane::selectedName() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    // In a tree with a root, the item without a parent is the root, whose label is not a category
    // name.
    return item && (item->parent() || !m_withRoot) ? item->text(0) : QString();
}

int CategoryPane::nodeCount() const
{
    if (!m_withRoot) return m_tree->topLevelItemCount();
    const QTreeWidgetItem *root = m_tree->topLevelItem(0);
    return root ? root->childCount() : 0;
}

QTreeWidgetItem *CategoryPane::node(int i) const
{
    // The index must lie below nodeCount(). With a root the tree must also have been loaded, as
    // the root is used untested.
    return m_withRoot ? m_tree->topLevelItem(0)->child(i) : m_tree->topLevelItem(i);
}

void CategoryPane::selectCode(const QString &code)
{
    // A code that is not in the tree leaves the selection alone.
    for (int i = 0; i < nodeCount(); ++i)
        if (node(i)->data(0, CodeRole).toString() == code) m_tree->setCurrentItem(node(i));
}

bool CategoryPane::askName(QString &name)
{
    // The name goes in as the proposal and is changed by the dialog only on acceptance.
    if (AskName) return AskName(this, name);
    TForm_FWLB dialog(this);
    dialog.setCategoryName(name);
    if (dialog.exec() != QDialog::Accepted) return false;
    name = dialog.categoryName();
    return true;
}

void CategoryPane::addCategory()
{
    QString name;
    if (!askName(name) || !Categories::CheckName(name).isEmpty()) return;
    Categories::Add(DM->db(), m_kind, name);
    // The rebuild selects the root or first node silently; the selection made after it is what
    // tells listeners to show the new category.
    LoadCategoryTree();
    // The new category is the last node.
    if (nodeCount() > 0) m_tree->setCurrentItem(node(nodeCount() - 1));
}

void CategoryPane::renameCategory()
{
    const QString code = selectedCode();
    // The root has no code, so double-clicking it renames nothing.
    if (code.isEmpty()) return;
    QString name = selectedName();
    if (!askName(name) || !Categories::CheckName(name).isEmpty()) return;
    Categories::Rename(DM->db(), m_kind, code, name);
    LoadCategoryTree();
    // The rebuild destroyed the old nodes, but the code outlives the rename and finds the new one.
    selectCode(code);
}

void CategoryPane::deleteCategory()
{
    if (nodeCount() == 0) return;
    if (!AskYes(QStringLiteral("您是否要删除此记录?"))) return;
    const QString code = selectedCode();
    // With the root selected the code is empty, so nothing is removed and the tree is only
    // reloaded.
    if (!code.isEmpty()) {
        if (removeHook)
            removeHook(code);
        else
            Categories::Remove(DM->db(), m_kind, code);
    }
    LoadCategoryTree();
}
