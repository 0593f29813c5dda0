#pragma once
#include <QDialog>

class QLineEdit;

// "修改积分": the points of one member, typed anew; "确定" closes with OK and
// the caller writes the value.
class TForm_XGJF : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_XGJF(double points, QWidget *parent = nullptr);
    QLineEdit *pointsBox() const { return m_box; }
    double points() const;

private:
    QLineEdit *m_box;
};
