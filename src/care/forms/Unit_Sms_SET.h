#pragma once
#include "core/forms/ListWindow.h"

class ListModel;

// "常用短信内容设定": the quick texts. "增加" appends, "修改" edits the
// current text, "保存" writes, "删除" asks and deletes at once, "退出" closes.
class TForm_SMSSET : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_SMSSET(QWidget *parent = nullptr);
    ListModel *model() const { return m_model; }

private:
    ListModel *m_model;
};
