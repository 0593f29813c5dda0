#pragma once
#include <QDialog>

class QLineEdit;

// "会员密码批量设置": gives every member row the typed password, behind the
// administrator's password and two confirmations.
class TForm_INIT_PWD : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_INIT_PWD(QWidget *parent = nullptr);

    QLineEdit *passwordField() const { return m_password; }

    // "开始".
    void start();

private:
    QLineEdit *m_password;
};
