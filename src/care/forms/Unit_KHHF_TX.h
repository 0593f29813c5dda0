#pragma once
#include "care/FollowUps.h"
#include "core/forms/ListWindow.h"

#include <memory>

class ListGrid;
class ListModel;
class PickList;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;

// "顾客回访提醒": the purchases whose follow-up is due on a day (or those
// already followed up), and below, the visit records of the current
// purchase. A visit is written when its row is left or by "保存"; writing it
// marks the purchase followed up.
class TForm_HF_TX : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_HF_TX(QWidget *parent = nullptr);

    ListModel *dueModel() const { return m_due; }
    ListModel *visitModel() const { return m_visits; }
    ListGrid *visitGrid() const { return m_visitGrid; }
    QDateEdit *dateBox() const { return m_date; }
    QLineEdit *limitEdit() const { return m_limit; }
    QCheckBox *servicesBox() const { return m_services; }
    QCheckBox *productsBox() const { return m_products; }
    QCheckBox *billsBox() const { return m_bills; }
    QRadioButton *openButton() const { return m_open; }
    QRadioButton *doneButton() const { return m_done; }

    void runQuery();      // "查询", the radio choice, opening
    void purchaseChosen(); // the due list's current row moved
    void addVisit();      // "添加"
    void saveVisit();     // "保存"
    void deleteVisit();   // "删除"
    void pickCaller();    // "回访人员" of the current visit: the staff picker
    void printList();     // "打印报表"
    void exportList();    // "导出"
    void openRules();     // "回访提醒设置"

protected:
    bool canClose() override;

private:
    FollowUps::Filter filter();

    ListModel *m_due;
    ListModel *m_visits;
    ListGrid *m_visitGrid;
    std::shared_ptr<PickList> m_staff;
    FollowUps::Purchase m_purchase;
    QDateEdit *m_date;
    QLineEdit *m_limit;
    QCheckBox *m_services;
    QCheckBox *m_products;
    QCheckBox *m_bills;
    QRadioButton *m_open;
    QRadioButton *m_done;
};
