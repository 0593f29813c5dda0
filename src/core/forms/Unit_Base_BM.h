#pragma once
#include "core/forms/ListWindow.h"

class ListModel;

// "部门信息设置": the departments, written as each row is posted.
class TForm_Base_BM : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_Base_BM(QWidget *parent = nullptr);
    ListModel *model() const { return m_model; }

private:
    ListModel *m_model;
};
