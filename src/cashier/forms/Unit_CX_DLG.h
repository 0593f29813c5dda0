#pragma once
#include "cashier/Promotion.h"

#include <QDialog>

class ListGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QTabWidget;

// "促销方案设置": the period and switch of the promotion, and the factor and
// target of every in-use service item and product. Item rows are written as
// they are posted; the three settings only by "确定".
class TForm_CX : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_CX(QWidget *parent = nullptr);

    Promotion::ItemList *services() const { return m_services; }
    Promotion::ItemList *products() const { return m_products; }
    ListGrid *serviceGrid() const { return m_serviceGrid; }
    ListGrid *productGrid() const { return m_productGrid; }
    QComboBox *serviceCategories() const { return m_serviceCats; }
    QComboBox *productCategories() const { return m_productCats; }
    QDateEdit *startDate() const { return m_start; }
    QDateEdit *endDate() const { return m_end; }
    QCheckBox *switchBox() const { return m_on; }

    // "批量设定" of a page's list.
    void batchSet(Promotion::ItemList *list);
    // "确定": posts both lists, stores the settings and closes.
    void confirm();
    // "退出": the row in edit is dropped.
    void reject() override;

private:
    QWidget *makePage(Promotion::ItemList *list, ListGrid *grid, QComboBox *categories,
                      const std::shared_ptr<PickList> &categoryPicks);

    QTabWidget *m_pages;
    QDateEdit *m_start;
    QDateEdit *m_end;
    QCheckBox *m_on;
    std::shared_ptr<PickList> m_serviceCatPicks;
    std::shared_ptr<PickList> m_productCatPicks;
    std::shared_ptr<PickList> m_units;
    Promotion::ItemList *m_services;
    Promotion::ItemList *m_products;
    ListGrid *m_serviceGrid;
    ListGrid *m_productGrid;
    QComboBox *m_serviceCats;
    QComboBox *m_productCats;
};
