#pragma once
#include "members/CardPassword.h"

#include <QWidget>
#include <optional>

class QGridLayout;
class QGroupBox;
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
    // Which cards the lookup finds and what it says when none is found
    // (default: active cards, "此会员并不存在"); a non-empty `emptyText` is
    // said instead for an empty field.
    void setLookup(CardPassword::Lookup which, const QString &notFoundText, const QString &emptyText = QString());

    // The field's caption ("会员卡号：") and the panel's title ("会员卡信息").
    void setCaptions(const QString &field, const QString &panel);

    // The name the panel shows.
    QString shownName() const;

Q_SIGNALS:
    // After every lookup run from the field or the button.
    void looked();

private:
    QLabel *addValue(const QString &caption);
    void showCard(const CardPassword::Card *card);

    QLineEdit *m_field;
    QLabel *m_caption = nullptr;
    QGroupBox *m_box = nullptr;
    QPushButton *m_query;
    QGridLayout *m_panel;
    bool m_extended;
    int m_cells = 0;
    std::optional<CardPassword::Card> m_card;
    CardPassword::Lookup m_which = CardPassword::Lookup::Active;
    QString m_notFound = CardPassword::NoSuchMemberText;
    QString m_emptyText;
    QList<QLabel *> m_values;
};
