#include "core/forms/MessageBoxMsg.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QWidget *parentWindow()
{
    return QApplication::activeWindow();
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

bool MessageBoxMsg::ask(const QString &text)
{
    return QMessageBox::question(parentWindow(), Caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}
