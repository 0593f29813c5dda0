/*
 * Lets the logged-in user replace the password: PressOK sends the old, new and repeated entries to
 * Users::ChangeOwnPassword and shows the message it returns. Success closes the dialog; otherwise
 * the message decides which boxes are emptied.
 */
#include "core/forms/Unit_MOD_PWD.h"

#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/Users.h"
#include "core/forms/Keyboard.h"
#include "ui_Unit_MOD_PWD.h"

TForm_MOD_PWD::TForm_MOD_PWD(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TForm_MOD_PWD>())
{
    ui->setupUi(this);
    for (QLineEdit *box : {ui->Ed_Old, ui->Ed_New, ui->Ed_Again})
        box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    ui->Ed_Name->setText(DM->CurUser);
    ui->Ed_Name->setFocusPolicy(Qt::NoFocus);
    EnterMovesFocus::install(this);
    connect(ui->Btn_OK, &QPushButton::clicked, this, [this] { Guarded([this] { PressOK(); }); });
    connect(ui->Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    ui->Ed_Old->setFocus();
}

TForm_MOD_PWD::~TForm_MOD_PWD() = default;

void TForm_MOD_PWD::PressOK()
{
    // The user is identified by the ID of the current login; the name box is display only and is
    // never read.
    const Users::Outcome outcome = Users::ChangeOwnPassword(DM->db(), DM->CurUserID, ui->Ed_Old->text(),
                                                            ui->Ed_New->text(), ui->Ed_Again->text());
    // The message is shown on success too, before the dialog closes.
    ShowInfo(outcome.message);
    if (outcome.ok) {
        accept();
        return;
    }
    // Only the old password was wrong, so the new one and its repetition stay for the next try.
    if (outcome.message == Users::WrongOldPasswordText) {
        ui->Ed_Old->clear();
        ui->Ed_Old->setFocus();
    } else if (outcome.message != Users::PasswordNotSavedText && outcome.message != DbError::BusyText) {
        // A refused entry is typed again; one the database did not take stays.
        ui->Ed_New->clear();
        ui->Ed_Again->clear();
        ui->Ed_New->setFocus();
    }
}
