#pragma once
#include <QDialog>

class CardQueryFrame;
class QPushButton;

// "会员卡密码清除": finds an active main card and, with the administrator's
// password, removes its password (its affiliated cards keep theirs).
class TForm_HY_EPWD : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_HY_EPWD(QWidget *parent = nullptr);

    CardQueryFrame *frame() const { return m_frame; }
    QPushButton *clearButton() const { return m_clear; }

    // "清除".
    void clearPassword();

private:
    CardQueryFrame *m_frame;
    QPushButton *m_clear;
};
