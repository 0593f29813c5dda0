#pragma once
#include <QObject>

class QWidget;

// Enter moves to the next field: installed on a window, Enter or Return in an
// edit box, drop-down, date or number box moves the focus on as Tab does, and
// on a push button that has the focus presses it, as the space bar does.
// Multi-line boxes keep their own Enter. Grids move to the next cell
// themselves (ListGrid).
class EnterMovesFocus : public QObject
{
    Q_OBJECT
public:
    static void install(QWidget *window);
    // The same for one field or button of a window whose other fields keep
    // their own Enter.
    static void installOn(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
