#pragma once
#include <QWidget>
#include <functional>

class QTreeWidget;
class QToolBar;
class QTreeWidgetItem;

// The category pane of the catalogue windows: a label, the buttons "增加",
// "修改", "删除" and a tree whose root "全部类别" stands for every category.
// It always stays expanded. Without the root (rooms) the categories are the
// top nodes and the first is chosen.
class CategoryPane : public QWidget
{
    Q_OBJECT
public:
    CategoryPane(int kind, const QString &label, QWidget *parent = nullptr, bool withRoot = true);

    void LoadCategoryTree();
    // The chosen category's code; empty for the root or nothing chosen.
    QString selectedCode() const;
    QString selectedName() const;
    void selectCode(const QString &code);
    QTreeWidget *tree() const { return m_tree; }

    void addCategory();
    void renameCategory();
    void deleteCategory();

    // Asks a category name (the category dialog); tests replace it.
    // Returns false when cancelled.
    static inline std::function<bool(QWidget *parent, QString &name)> AskName;
    // Deletes a category in place of the plain delete (rooms take their beds).
    std::function<void(const QString &code)> removeHook;

Q_SIGNALS:
    void categorySelected(const QString &code);
    void categoriesChanged();

private:
    bool askName(QString &name);
    int nodeCount() const;
    QTreeWidgetItem *node(int i) const;
    int m_kind;
    bool m_withRoot;
    QTreeWidget *m_tree;
};
