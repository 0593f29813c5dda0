#pragma once
#include "members/CardPassword.h"

#include <QDialog>

class CardQueryFrame;
class QPushButton;
class QVBoxLayout;

// The card windows of one action: the card frame, the window's own fields,
// the action button (enabled while a card is found) and "退出".
class CardOpWindow : public QDialog
{
    Q_OBJECT
public:
    CardQueryFrame *frame() const { return m_frame; }
    QPushButton *actionButton() const { return m_action; }

    // The action button's work.
    virtual void act() = 0;

protected:
    CardOpWindow(const QString &title, const QString &action, CardPassword::Lookup which, const QString &notFound,
                 QWidget *parent);
    // Where the window's own fields go, between the frame and the buttons.
    QVBoxLayout *body() const { return m_body; }
    // After each lookup; the default enables the action for a found card.
    virtual void looked();
    // The card number found, empty when none.
    QString cardNo() const;

private:
    CardQueryFrame *m_frame;
    QVBoxLayout *m_body;
    QPushButton *m_action;
};
