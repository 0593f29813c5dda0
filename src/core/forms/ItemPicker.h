#pragma once
#include "core/GridData.h"
#include "core/Pickers.h"

#include <QDialog>
#include <memory>

class ListGrid;
class ListModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QWidget;

// The frame of the service-item and product pickers: the category tree on
// the left (root "全部类别"), the search box and the price box over the grid
// on the right, the hint under it and the buttons "确定" and "取消".
// Keys: Down in the search box goes to the tree, Enter in the tree to the
// grid; Enter in the search box picks the one row listed, or of several the
// current one; Enter in the grid selects the current row and acts as "确定".
class ItemPicker : public QDialog
{
    Q_OBJECT
public:
    ListGrid *grid() const { return m_grid; }
    ListModel *model() const { return m_model; }
    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *searchBox() const { return m_search; }
    QLineEdit *priceBox() const { return m_price; }
    QWidget *searchRow() const { return m_searchRow; }
    QSplitter *splitter() const { return m_splitter; }
    QLabel *hint() const { return m_hint; }
    QPushButton *okButton() const { return m_ok; }

    // Fills the tree and the first list from the inputs; runs once, when the
    // dialog is first shown (tests call it directly).
    void prepare();
    // The chosen category's code; empty for the root.
    QString chosenCategory() const;
    // The grid's selected rows in row order, and its current row (-1: none).
    QList<int> selectedRows() const;
    int currentRow() const;

    // What "确定" and a double click do.
    virtual void confirm() = 0;
    virtual void doubleClicked() = 0;
    // Enter in the search box: picks the one row listed, or of several the
    // current row; nothing when the list is empty.
    void searchEnter();
    // Enter in the grid: selects the current row, then "确定".
    void gridEnter();

protected:
    ItemPicker(const QString &caption, const QString &treeLabel, const QString &gridLabel, int categoryKind,
               QWidget *parent);
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The subclass's first list and its list under a filter (false: the
    // filter's text was refused and the list stays).
    virtual void firstList() = 0;
    virtual bool load(const Pickers::ItemFilter &filter) = 0;
    // The one row listed was picked by Enter in the search box.
    virtual void pickOnly(int row) = 0;
    virtual void categoryChosen();
    // After each list: the first row current (and, as the grid does, selected).
    virtual void afterLoad();
    void loadTree();
    void reload(const Pickers::ItemFilter &filter);

    std::shared_ptr<PickList> m_categories = std::make_shared<PickList>();
    std::shared_ptr<PickList> m_units = std::make_shared<PickList>();
    ListModel *m_model;
    ListGrid *m_grid;
    QTreeWidget *m_tree;
    QSplitter *m_splitter;
    QWidget *m_searchRow;
    QLineEdit *m_search;
    QLineEdit *m_price;
    QLabel *m_hint;
    QPushButton *m_ok;

private:
    int m_categoryKind;
    bool m_prepared = false;
};
