#pragma once
#include "core/forms/ListWindow.h"

class MemoModel;

// "备忘录": the current user's memos, edited in the grid and written as each
// row is posted; today's reminders in red. Closing with a memo typed and not
// written asks first.
class TForm_BWL : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_BWL(QWidget *parent = nullptr);
    MemoModel *model() const { return m_model; }

    void Add();    // "增加"
    void Delete(); // "删除"
    void Save();   // "保存"

protected:
    // A memo typed and not yet written asks before it is dropped.
    bool canClose() override;

private:
    MemoModel *m_model;
};
