/*
 * Turns Enter into Tab for entry fields and into a click for push buttons. The filter is a child
 * of the window or widget it serves and goes away with it.
 */
#include "core/forms/Keyboard.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

void EnterMovesFocus::install(QWidget *window)
{
    auto *filter = new EnterMovesFocus(window);
    // Covers the children that exist now; a field made later needs installOn().
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
            qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QPushButton *>(w))
            w->installEventFilter(filter);
    }
}

void EnterMovesFocus::installOn(QWidget *widget)
{
    widget->installEventFilter(new EnterMovesFocus(widget));
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // A line edit inside a combo box or spin box belongs to its owner.
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->view()->isVisible()) return false;
    // The cast also gives null for a watched object that is not a widget.
    if (!w) return false;
    if (auto *button = qobject_cast<QPushButton *>(w)) {
        if (button->isEnabled()) button->click();
        // Used up even when the button is disabled, so Enter does not travel on to a default
        // button.
        return true;
    }
    // This Tab passes through the same filter, which lets it by because it is not Enter.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &tab);
    return true;
}
