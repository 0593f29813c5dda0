#pragma once
#include "core/forms/ListWindow.h"

#include <functional>

class ListModel;
class TForm_MK_USER;

// "系统用户管理": the system users in a read-only list; "增加" and "修改"
// open the editor on the new or current row and write the list when it
// closes with OK, "删除" deletes the current user (never the administrator).
class TForm_SYS_MAN : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_SYS_MAN(QWidget *parent = nullptr);
    ListModel *model() const { return m_model; }

    void Add();
    void Modify();
    void Delete();

    // Runs the editor and returns its result; modal by default (tests answer
    // through it).
    std::function<int(TForm_MK_USER &editor)> runEditor;

private:
    void edit(int row);
    ListModel *m_model;
};
