#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

// "请录入会员卡密码": the card-password prompt of the counter. Inputs, set
// before showing: CardPassword, the card's stored CARDPWD, and CardNo, the
// card's number (so that a password stored in an older, clear form is
// replaced by its digest once it passed). Closes with OK when the typed text
// opens the card; tries are not limited; "退出" cancels.
class TForm_CKPWD : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString CardPassword MEMBER CardPassword)
    Q_PROPERTY(QString CardNo MEMBER CardNo)
public:
    explicit TForm_CKPWD(QWidget *parent = nullptr);

    QString CardPassword;
    QString CardNo;

    QLineEdit *passwordBox() const { return m_password; }
    QLabel *warning() const { return m_warning; }
    QCheckBox *soundBox() const { return m_sound; }

    // "确定".
    void confirm();

private:
    QLineEdit *m_password;
    QLabel *m_warning;
    QCheckBox *m_sound;
};
