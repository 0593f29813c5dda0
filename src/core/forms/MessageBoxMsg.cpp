/*
 * Shows the application's messages and its OK/Cancel questions as modal Qt boxes. Each box gets
 * the window found by ParentWindow as its parent. QuestionBox builds both kinds of question, which
 * differ only in the default button; ask and askDiscard then run the box and turn the answer into
 * a bool.
 */
#include "core/forms/MessageBoxMsg.h"

#include <QApplication>
#include <QMessageBox>

QWidget *MessageBoxMsg::ParentWindow()
{
    // A modal window not yet activated (just shown) holds the message too.
    if (QWidget *active = QApplication::activeWindow()) return active;
    // Null when no modal window exists either; the box then opens without a parent.
    return QApplication::activeModalWidget();
}

namespace {
QWidget *parentWindow()
{
    return MessageBoxMsg::ParentWindow();
}
} // namespace

void MessageBoxMsg::info(const QString &text)
{
    QMessageBox::information(parentWindow(), Caption, text, QMessageBox::Ok);
}

void MessageBoxMsg::warning(const QString &text)
{
    QMessageBox::warning(parentWindow(), Caption, text, QMessageBox::Ok);
}

namespace {
std::unique_ptr<QMessageBox> QuestionBox(const QString &text, QMessageBox::StandardButton defaultButton)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, Msg::Caption, text,
                                             QMessageBox::Ok | QMessageBox::Cancel, parentWindow());
    box->setDefaultButton(defaultButton);
    return box;
}
} // namespace

std::unique_ptr<QMessageBox> MessageBoxMsg::Question(const QString &text)
{
    return QuestionBox(text, QMessageBox::Ok);
}

std::unique_ptr<QMessageBox> MessageBoxMsg::DiscardQuestion(const QString &text)
{
    return QuestionBox(text, QMessageBox::Cancel);
}

bool MessageBoxMsg::ask(const QString &text)
{
    // The temporary box lives until the comparison is done, so exec() has returned before it is
    // destroyed. Escape or closing the box counts as Cancel and gives false.
    return Question(text)->exec() == QMessageBox::Ok;
}

bool MessageBoxMsg::askDiscard(const QString &text)
{
    return DiscardQuestion(text)->exec() == QMessageBox::Ok;
}
