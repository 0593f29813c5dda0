/*
 * Builds the date boxes, captions and command buttons that windows place in their layouts. The
 * widgets are made with the parent given, while rows are either returned as a new layout or filled
 * in place.
 */
#include "core/forms/Inputs.h"

#include "core/Clock.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QDateEdit *Inputs::DateBox(QWidget *parent, const QString &format)
{
    auto *edit = new QDateEdit(Clock::today(), parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(format);
    // Room for the widest date of the format and the pop-up arrow.
    const QString widest = QDate(2000, 12, 28).toString(format);
    // The sample has two digits in both month and day, so a format such as yyyy-M-d is measured
    // with 10 characters, not 8.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(widest) + 48);
    return edit;
}

QLabel *Inputs::Caption(const QString &text, QWidget *parent, bool required)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (required) l->setStyleSheet(QStringLiteral("color:#c00000;"));
    return l;
}

QPushButton *Inputs::Button(const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    // In a dialog a push button is auto-default unless told otherwise, and Enter in a line edit
    // would click it.
    button->setAutoDefault(false);
    button->setMinimumWidth(90);
    return button;
}

QHBoxLayout *Inputs::ButtonRow(QWidget *parent, const QStringList &captions, QList<QPushButton *> *buttons)
{
    // The layout has no parent yet; the caller must add it to another layout, which then owns it.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (const QString &caption : captions) {
        QPushButton *button = Button(caption, parent);
        row->addWidget(button);
        // The list is appended to, not emptied first; null is accepted when the buttons are not
        // needed.
        if (buttons) buttons->append(button);
    }
    return row;
}

void Inputs::AddDateRange(QBoxLayout *row, QDateEdit *from, QDateEdit *to, QWidget *labelParent)
{
    row->addWidget(new QLabel(QStringLiteral("起始日期："), labelParent));
    row->addWidget(from);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("结束日期："), labelParent));
    row->addWidget(to);
}

void Inputs::Empty(QLineEdit *box)
{
    // setText() starts a new history; clear() adds to it.
    box->setText(QString());
}
