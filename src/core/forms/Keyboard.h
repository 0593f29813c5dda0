#pragma once
#include <QObject>

class QWidget;

// Enter moves to the next field: installed on a window, Enter or Return in an
// edit box, drop-down, date or number box moves the focus on as Tab does.
// Buttons and multi-line boxes keep their own Enter. Grids move to the next
// cell themselves (ListGrid).
class EnterMovesFocus : public QObject
{
    Q_OBJECT
public:
    static void install(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
