/*
 * Joins a card lookup to one guarded action: the frame's looked() signal leads to the virtual
 * looked(), which sets the action button by the card now held, and a click runs the subclass's
 * act(). Both closing ways out of the base class are left to QDialog.
 */
#include "members/forms/CardOpWindow.h"

#include "core/ErrorLog.h"
#include "core/forms/Inputs.h"
#include "members/forms/CardQueryFrame.h"

#include <QPushButton>
#include <QVBoxLayout>

CardOpWindow::CardOpWindow(const QString &title, const QString &action, CardPassword::Lookup which,
                           const QString &notFound, QWidget *parent)
    : QDialog(parent), m_frame(new CardQueryFrame(false, this)), m_body(new QVBoxLayout)
{
    setWindowTitle(title);
    m_frame->setLookup(which, notFound);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_frame);
    outer->addLayout(m_body);
    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {action, QStringLiteral("退出")}, &buttons));
    m_action = buttons[0];
    // No lookup has run yet, so there is no card to act on.
    m_action->setEnabled(false);
    connect(m_action, &QPushButton::clicked, this, [this] { Guarded([this] { act(); }); });
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    // The lambda makes a virtual call, so a subclass's override is reached.
    connect(m_frame, &CardQueryFrame::looked, this, [this] { looked(); });
    m_frame->setFocus();
}

void CardOpWindow::looked()
{
    m_action->setEnabled(m_frame->card().has_value());
}

QString CardOpWindow::cardNo() const
{
    return m_frame->card() ? m_frame->card()->cardNo : QString();
}
