#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TForm_MOD_PWD;
}

// "修改系统用户密码": the logged-in user changes the own login password.
class TForm_MOD_PWD : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_MOD_PWD(QWidget *parent = nullptr);
    ~TForm_MOD_PWD() override;

    // "确定": stores the new password and closes with OK, or says why not.
    void PressOK();

private:
    std::unique_ptr<Ui::TForm_MOD_PWD> ui;
};
