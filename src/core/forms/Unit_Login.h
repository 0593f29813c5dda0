#pragma once
#include "core/Login.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <utility>

namespace Ui {
class TForm_Login;
}

// "用户登录": opens the shop database when it is made and admits a system
// user. The main window makes one at start-up and at every shift change,
// shows it modally and reads LoggedIn and User(); a window that closes
// without a login (the third failure, "退出") ends the program there.
class TForm_Login : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool LoggedIn READ LoggedIn)
public:
    explicit TForm_Login(QWidget *parent = nullptr);
    ~TForm_Login() override;

    bool LoggedIn() const { return m_attempts.LoggedIn(); }
    const Login::User &User() const { return m_attempts.User(); }
    bool Connected() const { return m_connected; }

    // The login button.
    void PressLogin();

    // The built-in banner of a trade variant; null for a code without one.
    static QPixmap Banner(const QString &tradeVariant);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setBanner();
    void findPassword();
    // The user box from the database (the damaged one read without writing).
    void fillUsers();
    // The messages of the connection, said over the window once it shows.
    void showHeldMessages();

    Ui::TForm_Login *ui;
    QList<std::pair<bool, QString>> m_held; // warning or information, text
    LoginAttempts m_attempts;
    bool m_connected = false;
};
