/*
 * Shows an error message in a modal window from which it can be copied.
 */
#include "core/forms/Unit_Error.h"

#include "core/Msg.h"
#include "ui_Unit_Error.h"

#include <QApplication>
#include <QClipboard>

TForm_Error::TForm_Error(QWidget *parent) : QDialog(parent), ui(new Ui::TForm_Error)
{
    ui->setupUi(this);
    connect(ui->Btn_Copy, &QPushButton::clicked, this, &TForm_Error::CopyText);
    connect(ui->Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
}

TForm_Error::~TForm_Error()
{
    delete ui;
}

QString TForm_Error::ErrorText() const
{
    return ui->Memo->toPlainText();
}

void TForm_Error::SetErrorText(const QString &text)
{
    ui->Memo->setPlainText(text);
}

void TForm_Error::CopyText()
{
    QGuiApplication::clipboard()->setText(ErrorText());
    ShowInfo(QStringLiteral("拷贝完成"));
}

// The window lives on the stack and exec() blocks, so the call returns only once it is closed. The
// active window becomes its parent, which may be null.
void TForm_Error::Present(const QString &message)
{
    TForm_Error window(QApplication::activeWindow());
    window.SetErrorText(message);
    window.exec();
}
