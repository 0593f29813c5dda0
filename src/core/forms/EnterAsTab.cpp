/*
 * Makes Enter act as Tab in the fields of a window: one filter, owned by the window, sits on its
 * focusable child widgets and swaps the key press for a Tab.
 */
#include "core/forms/EnterAsTab.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {
class EnterAsTabFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // The Enter key of the number pad carries KeypadModifier, so it still counts as plain
        // Enter; Ctrl+Enter or Shift+Enter goes on to the widget unchanged.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        if (qobject_cast<QAbstractButton *>(watched) || qobject_cast<QTextEdit *>(watched) ||
            qobject_cast<QPlainTextEdit *>(watched))
            return false;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(watched, &tab);
        return true;
    }
};
} // namespace

void InstallEnterAsTab(QWidget *window)
{
    auto *filter = new EnterAsTabFilter(window);
    // Widgets added to the window after this call get no filter.
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets)
        if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(filter);
}
