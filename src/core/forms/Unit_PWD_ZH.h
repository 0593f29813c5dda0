#pragma once
#include "core/Users.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TForm_PWD_ZH;
}

// "登录密码找回": reached from the login window with LoginName set, and
// shown centred on it. Shows the user's security question; a correct answer
// opens "您的登录密码：" for a new password, which "找回" then stores (Enter on
// the focused "找回" presses it). The stored password is never shown.
class TForm_PWD_ZH : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString LoginName READ LoginName WRITE SetLoginName)
public:
    explicit TForm_PWD_ZH(QWidget *parent = nullptr);
    ~TForm_PWD_ZH() override;

    QString LoginName() const;
    void SetLoginName(const QString &name);

    // "找回".
    void PressFind();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void lookUp();
    // Centred on the login window as a position of its own.
    void centre();

    std::unique_ptr<Ui::TForm_PWD_ZH> ui;
    Users::PasswordRecovery m_recovery;
    QString m_loaded; // the login name whose user is looked up
};
