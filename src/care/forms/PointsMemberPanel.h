#pragma once
#include "care/Points.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The card part of the exchange and cash-back windows: the card-number box
// ("请刷卡或录入卡号......"; blanks and single quotes dropped as typed, Enter
// runs "查询"), the member panel and the card panel of the card found.
class PointsMemberPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PointsMemberPanel(QWidget *parent = nullptr);

    QLineEdit *cardField() const { return m_field; }
    QPushButton *queryButton() const { return m_query; }
    // Shows the card, or empties both panels.
    void show(const std::optional<Points::Member> &member);
    // The text a caption's value label shows ("姓名：" ...).
    QString valueOf(const QString &caption) const;

Q_SIGNALS:
    void queried(); // "查询" or Enter in the box

private:
    QLabel *addValue(class QGridLayout *grid, int row, int column, const QString &caption);

    QLineEdit *m_field;
    QPushButton *m_query;
    QHash<QString, QLabel *> m_values;
};
