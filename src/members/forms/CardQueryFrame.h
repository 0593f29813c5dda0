#pragma once
#include "members/CardPassword.h"

#include <QWidget>
#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The card part of the password and balance windows: the card-number field
// ("请刷卡或录入卡号......", Enter runs "查询"; spaces and single quotes are
// dropped as typed) and the read-only panel of the card found. The lookup
// takes the first active main card by card or inner number, clears the field
// and keeps the cursor there.
class CardQueryFrame : public QWidget
{
    Q_OBJECT
public:
    // `extended` adds the discounts, points ratios and registration date.
    explicit CardQueryFrame(bool extended, QWidget *parent = nullptr);

    QLineEdit *cardField() const { return m_field; }
    QPushButton *queryButton() const { return m_query; }

    // "查询": finds the card of the typed text and shows it; none: "此会员并
    // 不存在" and an empty panel. Raises DbError.
    std::optional<CardPassword::Card> lookup();
    const std::optional<CardPassword::Card> &card() const { return m_card; }
    // Empties the panel and forgets the card.
    void clearCard();
    // The name the panel shows.
    QString shownName() const;

Q_SIGNALS:
    // After every lookup run from the field or the button.
    void looked();

private:
    QLabel *addValue(const QString &caption);
    void showCard(const CardPassword::Card *card);

    QLineEdit *m_field;
    QPushButton *m_query;
    QGridLayout *m_panel;
    bool m_extended;
    int m_cells = 0;
    std::optional<CardPassword::Card> m_card;
    QList<QLabel *> m_values;
};
