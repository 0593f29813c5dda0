#pragma once
#include "core/forms/ListWindow.h"

class ListModel;

// "店内收支项目设置": the items of income and expense in an editable grid;
// "保存" writes every pending row, "删除" deletes and writes at once.
class TForm_DSZ_SET : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_DSZ_SET(QWidget *parent = nullptr);
    ListModel *model() const { return m_model; }

    void addItem();    // "增加"
    void cancelRow();  // "取消": the current row's pending change
    void deleteItem(); // "删除"
    void saveAll();    // "保存"

private:
    ListModel *m_model;
};
