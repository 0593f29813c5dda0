#pragma once
#include "core/forms/ListWindow.h"

#include <memory>

class PickList;
class QTabBar;

// "回访提醒设置": the follow-up rules, one page per kind ("购买服务",
// "购买产品", "消费合计"), each a batch grid reloaded when its page is
// chosen. On the bill-total page its one rule is edited in place; "添加"
// is offered there only while the page holds no rule.
class TForm_HFSET : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_HFSET(QWidget *parent = nullptr);

    ListModel *model() const { return m_model; }
    QTabBar *pages() const { return m_pages; }
    int kind() const;

    void showPage(int index); // reloads the page's rules, dropping unsaved changes
    void addRule();    // "添加"
    void cancelAll();  // "取消"
    void deleteRule(); // "删除"
    void saveAll();    // "保存"

private:
    bool canAdd() const;
    void enableButtons();

    ListModel *m_model;
    QTabBar *m_pages;
    std::shared_ptr<PickList> m_items;
};
