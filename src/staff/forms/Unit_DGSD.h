#pragma once
#include "core/forms/ListWindow.h"

namespace Rewards {
class RuleModel;
}

// "店规设定": the shop rules in an editable grid; edits stay pending until
// "保存"; "删除" deletes the current rule and writes the pending edits.
class TForm_DGSD : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_DGSD(QWidget *parent = nullptr);
    Rewards::RuleModel *model() const { return m_model; }

    void newRule();    // "新建"
    void deleteRule(); // "删除"
    bool saveRules();  // "保存"
    void printList();  // "打印"
    void exportList(); // "导出"

private:
    Rewards::RuleModel *m_model;
};
