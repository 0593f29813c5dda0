#pragma once
#include "core/forms/ListWindow.h"

#include <memory>

class ListModel;
class PickList;
class QRadioButton;

// "库存提醒": the products of a store outside their stock limits, or all of
// them with those outside in red; "打印", "导出", "退出".
class TForm_CP_KCTX : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_CP_KCTX(QWidget *parent = nullptr);

    ListModel *model() const { return m_model; }
    QRadioButton *alertsButton() const { return m_alerts; }
    QRadioButton *allButton() const { return m_all; }
    QRadioButton *saleStore() const { return m_sale; }
    QRadioButton *consumableStore() const { return m_consumable; }

    void load(); // the list the four buttons choose
    void printList();
    void exportList();

private:
    ListModel *m_model;
    QRadioButton *m_alerts;
    QRadioButton *m_all;
    QRadioButton *m_sale;
    QRadioButton *m_consumable;
    std::shared_ptr<PickList> m_categories;
    std::shared_ptr<PickList> m_units;
};
