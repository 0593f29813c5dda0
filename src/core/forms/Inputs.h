#pragma once
// Small input widgets shared by the windows, so that date boxes and button
// rows look and behave the same everywhere.
#include <QString>
#include <QStringList>

class QBoxLayout;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Inputs {
// A date box with a calendar pop-up, showing today by the program's clock.
QDateEdit *DateBox(QWidget *parent, const QString &format = QStringLiteral("yyyy-MM-dd"));
// The caption of a box, right-aligned before it; a required box's caption
// is dark red.
QLabel *Caption(const QString &text, QWidget *parent, bool required = false);
// A command button that Enter in a field never presses by accident.
QPushButton *Button(const QString &caption, QWidget *parent);
// A right-aligned row of command buttons, one per caption, in order.
QHBoxLayout *ButtonRow(QWidget *parent, const QStringList &captions, QList<QPushButton *> *buttons);
// "起始日期：" from, "结束日期：" to on a row of query conditions, the
// captions made with labelParent.
void AddDateRange(QBoxLayout *row, QDateEdit *from, QDateEdit *to, QWidget *labelParent);
// Empties a box together with its undo history. QLineEdit::clear() is an
// undoable edit: a box emptied after every scanned or typed code would keep
// each code for as long as its window is open, and Ctrl+Z would bring the
// earlier codes back.
void Empty(QLineEdit *box);
} // namespace Inputs
