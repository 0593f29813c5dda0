#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;

// The number of a new bed or hand tag, or a changed name.
class TForm_SP_BM : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_SP_BM(QWidget *parent = nullptr);
    // Bed mode: "床位号码"; tag mode: "手牌号码".
    void setTagMode(bool tags);
    QString number() const;
    void setNumber(const QString &number);
    QLineEdit *numberBox() const { return m_number; }
    // "确定": refuses an empty box ("号码不能为空"), else accepts.
    void confirm();

private:
    QLabel *m_title;
    QLabel *m_label;
    QLineEdit *m_number;
};
