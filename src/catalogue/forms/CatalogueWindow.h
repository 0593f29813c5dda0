#pragma once
#include "catalogue/CatalogueItems.h"
#include "core/forms/ListWindow.h"

#include <functional>
#include <memory>

class CategoryPane;
class ItemDialog;
class ListModel;
class PickList;
class QCheckBox;
class QRadioButton;

// The list window of service items or products: the category pane on the
// left, the tool bar "增加", "删除", "修改", "打印", "导出", "退出" over a
// read-only grid, and "显示已停用项目" below it; products also choose their
// store ("销售品库" / "消耗品库") above the grid. Items are edited in their
// dialog and written as it accepts them.
class CatalogueWindow : public ListWindow
{
    Q_OBJECT
public:
    CatalogueWindow(CatalogueItems::Kind kind, const QString &caption, QWidget *parent);

    ListModel *model() const { return m_model; }
    CategoryPane *pane() const { return m_pane; }
    QCheckBox *showDisabledBox() const { return m_showDisabled; }
    QRadioButton *saleStore() const { return m_sale; }
    QRadioButton *consumableStore() const { return m_consumable; }

    void addItem();    // "增加"
    void editItem();   // "修改" and a double click
    void deleteItem(); // "删除"
    void exportList(); // "导出"

    // Runs an edit dialog and returns its result; the default runs it
    // modally. Tests replace it.
    static inline std::function<int(ItemDialog &dialog)> RunDialog;

private:
    void openList();
    void load(const CatalogueItems::ListFilter &filter);
    void listChosen();
    void showDisabledToggled(bool show);
    void refreshCategories();
    int runDialog(int row, bool existing);
    CatalogueItems::ListFilter chosenFilter() const;

    CatalogueItems::Kind m_kind;
    ListModel *m_model;
    CategoryPane *m_pane;
    QCheckBox *m_showDisabled;
    QRadioButton *m_sale = nullptr;
    QRadioButton *m_consumable = nullptr;
    std::shared_ptr<PickList> m_categories;
    std::shared_ptr<PickList> m_units;
};
