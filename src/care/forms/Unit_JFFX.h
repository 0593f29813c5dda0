#pragma once
#include "care/Points.h"

#include <QDialog>
#include <optional>

class PointsMemberPanel;
class QLabel;
class QLineEdit;
class QPushButton;

// "积分返现金": part of a member's points paid out as cash, at the rate of
// the setting SY_JF_M (yuan per 100 points).
class TForm_JFFX : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_JFFX(QWidget *parent = nullptr);

    PointsMemberPanel *panel() const { return m_panel; }
    QLineEdit *cashBox() const { return m_cash; }
    QLabel *availableLabel() const { return m_available; }
    QLabel *pointsLabel() const { return m_points; }
    QPushButton *payButton() const { return m_pay; }

    void lookup();  // "查询" and Enter in the card box
    void cashChanged();
    void payOut();  // "兑换"

private:
    double m_rate = 0;
    std::optional<Points::Member> m_member;
    PointsMemberPanel *m_panel;
    QLabel *m_available;
    QLineEdit *m_cash;
    QLabel *m_points;
    QPushButton *m_pay;
};
