#pragma once
#include "core/Users.h"

#include <QDialog>
#include <memory>

class ListModel;
class QCheckBox;

namespace Ui {
class TForm_MK_USER;
}

// "系统用户设置": the editor of one row of the user list, opened by the list
// on the row being edited or appended. "确定" puts the values in the row and
// closes with OK (the list then writes them); "退出" closes with Cancel. The
// stored password and answer are never shown: their boxes start empty.
class TForm_MK_USER : public QDialog
{
    Q_OBJECT
public:
    TForm_MK_USER(ListModel &model, int row, QWidget *parent = nullptr);
    ~TForm_MK_USER() override;

    // "确定": closes with OK when the row took the values, else says why.
    void PressOK();

    // The special-right box of SQX number n (1, 2, 3, 4 or 6).
    QCheckBox *specialBox(int number) const;

private:
    void chooseEmployee(int index);
    Users::UserEdit gather() const;
    void focusFor(const QString &refusal);

    std::unique_ptr<Ui::TForm_MK_USER> ui;
    ListModel &m_model;
    int m_row;
    Users::UserEdit m_edit;
    std::shared_ptr<PickList> m_departments;
    QList<QCheckBox *> m_special;
};
