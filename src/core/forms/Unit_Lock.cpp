/*
 * Holds a frameless dialog over the parent window until the current user's password is accepted.
 * The button and Return both lead to PressUnlock, which sets m_unlocked and then accepts; reject()
 * and closeEvent() read that flag and refuse while it is false. Showing and resizing both place
 * the panel in the middle again.
 */
#include "core/forms/Unit_Lock.h"

#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Unit_DM.h"
#include "core/Users.h"
#include "ui_Unit_Lock.h"

#include <QCloseEvent>
#include <QPushButton>

TForm_Lock::TForm_Lock(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TForm_Lock>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->Ed_PWD->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    ui->Pnl_Lock->adjustSize();
    // The panel is at least 380 pixels wide: an adjusted width of 300 becomes 380, one of 450
    // stays.
    ui->Pnl_Lock->resize(std::max(ui->Pnl_Lock->width(), 380), ui->Pnl_Lock->height());
    connect(ui->Btn_Unlock, &QPushButton::clicked, this, [this] { Guarded([this] { PressUnlock(); }); });
    connect(ui->Ed_PWD, &QLineEdit::returnPressed, this, [this] { Guarded([this] { PressUnlock(); }); });
    ui->Ed_PWD->setFocus();
}

TForm_Lock::~TForm_Lock() = default;

void TForm_Lock::PressUnlock()
{
    // With no data module there is nothing to check against, so the window stays locked.
    if (!DM) return;
    try {
        if (!Users::CheckPassword(DM->db(), Users::UserRef::ByName(DM->CurUser), ui->Ed_PWD->text())) return;
    } catch (const AppError &e) {
        // A check that throws counts as not passed: it is logged and the dialog stays as it was.
        ErrorLog::write(QStringLiteral("screen lock: ") + e.message());
        return;
    }
    m_unlocked = true;
    accept();
}

void TForm_Lock::reject()
{
    // Escape and every other way of cancelling stay locked.
    if (m_unlocked) QDialog::reject();
}

void TForm_Lock::closeEvent(QCloseEvent *event)
{
    if (m_unlocked)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void TForm_Lock::showEvent(QShowEvent *event)
{
    // Cover the main window exactly.
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr) setGeometry(main->frameGeometry());
    QDialog::showEvent(event);
    centrePanel();
    ui->Ed_PWD->setFocus();
}

void TForm_Lock::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    centrePanel();
}

void TForm_Lock::centrePanel()
{
    ui->Pnl_Lock->move((width() - ui->Pnl_Lock->width()) / 2, (height() - ui->Pnl_Lock->height()) / 2);
}
