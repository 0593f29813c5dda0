/*
 * Asks for a password before an operation and tells the caller whether it may go on.
 * AskAuthorisation is the way in: it asks the installed hook, or else runs the dialog, where
 * PressOK leaves the decision to Users::CheckAuthorisation.
 */
#include "core/forms/Unit_Input_PWD.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/Users.h"
#include "ui_Unit_Input_PWD.h"

namespace {
// The function-local static is created on first use, so the hook can be set at any time without
// depending on start-up order.
std::function<bool(int)> &hook()
{
    static std::function<bool(int)> answer;
    return answer;
}
} // namespace

TForm_Input_PWD::TForm_Input_PWD(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TForm_Input_PWD>())
{
    ui->setupUi(this);
    ui->Ed_Pwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    connect(ui->Btn_OK, &QPushButton::clicked, this, [this] { Guarded([this] { PressOK(); }); });
    connect(ui->Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
TForm_Input_PWD::~TForm_Input_PWD() = default;

void TForm_Input_PWD::PressOK()
{
    const Users::Authorisation check = Users::CheckAuthorisation(*DM, RightIndex, ui->Ed_Pwd->text());
    switch (check.result) {
    case Users::Authorisation::Result::Authorised:
        accept();
        return;
    case Users::Authorisation::Result::Empty:
        ShowInfo(check.message);
        ui->Ed_Pwd->setFocus();
        return;
    case Users::Authorisation::Result::WrongAdmin:
    case Users::Authorisation::Result::WrongOwn:
        ShowInfo(check.message);
        ui->Ed_Pwd->clear();
        ui->Ed_Pwd->setFocus();
        return;
    // The prompt stays open with the typed text kept and no message from here.
    case Users::Authorisation::Result::Failed:
        return;
    }
}

bool AskAuthorisation(int rightIndex, QWidget *parent)
{
    if (hook()) return hook()(rightIndex);
    TForm_Input_PWD prompt(parent);
    prompt.RightIndex = rightIndex;
    // Closing the window any other way counts as a refusal.
    return prompt.exec() == QDialog::Accepted;
}

void SetAuthorisationHook(std::function<bool(int rightIndex)> hook_)
{
    hook() = std::move(hook_);
}
