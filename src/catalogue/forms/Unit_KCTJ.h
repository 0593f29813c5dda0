#pragma once
#include "catalogue/StockLevels.h"
#include "core/forms/ListWindow.h"

#include <memory>

class ListModel;
class PickList;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

// "库存查询": stock on hand of the products, narrowed by the category tree,
// the store buttons and a short-code or bar-code filter; "打印", "导出",
// "退出".
class TForm_CP_KCTJ : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_CP_KCTJ(QWidget *parent = nullptr);

    ListModel *model() const { return m_model; }
    QTreeWidget *tree() const { return m_tree; }
    QRadioButton *saleStore() const { return m_sale; }
    QRadioButton *consumableStore() const { return m_consumable; }
    QLineEdit *filterBox() const { return m_filter; }

    // The chosen node's category code; empty for the root.
    QString selectedCategory() const;

    // A node or a store button was clicked: narrows the loaded list.
    void narrow();
    // The filter box changed: reloads the list by the text.
    void filterChanged(const QString &text);
    void printList();  // "打印"
    void exportList(); // "导出"

private:
    void openList();
    void buildTree();
    void load();

    ListModel *m_model;
    QTreeWidget *m_tree;
    QRadioButton *m_sale;
    QRadioButton *m_consumable;
    QLineEdit *m_filter;
    std::shared_ptr<PickList> m_categories;
    std::shared_ptr<PickList> m_units;
    StockLevels::QueryFilter m_state;
};
