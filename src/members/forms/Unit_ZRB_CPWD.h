#pragma once
#include <QDialog>

class CardQueryFrame;
class QLineEdit;
class QPushButton;

// "会员卡修改密码": finds an active main card and changes its password (and
// that of its affiliated cards) after the old one is confirmed.
class TForm_HY_CPWD : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_HY_CPWD(QWidget *parent = nullptr);

    CardQueryFrame *frame() const { return m_frame; }
    QLineEdit *newField() const { return m_new; }
    QLineEdit *confirmField() const { return m_confirm; }
    QLineEdit *oldField() const { return m_old; }
    QPushButton *changeButton() const { return m_change; }

    // "修改".
    void change();

private:
    void looked();

    CardQueryFrame *m_frame;
    QLineEdit *m_new, *m_confirm, *m_old;
    QPushButton *m_change;
};
