#pragma once
#include "care/PhoneBooks.h"
#include "core/forms/ListWindow.h"

class ListGrid;
class ListModel;

// The grid "联系人", "电话" over one book of BASE_TEL: "增加" appends, a row
// is written when posted (on leaving it, or by "保存"), "删除" deletes the
// current row at once, "退出" closes. A database error leaves the grid as
// it was.
class PhoneBookWindow : public ListWindow
{
    Q_OBJECT
public:
    PhoneBookWindow(const QString &caption, PhoneBooks::Book book, QWidget *parent);
    ListModel *model() const { return m_model; }

private:
    ListModel *m_model;
};

// "常用电话号码设定": the shop's phone book; deleting asks first.
class TForm_TEL : public PhoneBookWindow
{
    Q_OBJECT
public:
    explicit TForm_TEL(QWidget *parent = nullptr);
};
