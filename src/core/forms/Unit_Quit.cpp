#include "core/forms/Unit_Quit.h"

#include "core/ErrorLog.h"
#include "core/ExitBackup.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/MainEntries.h"
#include "core/forms/Unit_Wait.h"
#include "ui_Unit_Quit.h"

#include <QPushButton>

TForm_Quit::TForm_Quit(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TForm_Quit>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui->Btn_OK, &QPushButton::clicked, this, [this] { Guarded([this] { PressOK(); }); });
    connect(ui->Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

TForm_Quit::~TForm_Quit() = default;

TForm_Quit::Choice TForm_Quit::SelectedChoice() const
{
    if (ui->Rb_Manual->isChecked()) return ManualBackup;
    if (ui->Rb_Upload->isChecked()) return Upload;
    return AutoBackup;
}

void TForm_Quit::SetChoice(Choice choice)
{
    (choice == ManualBackup ? ui->Rb_Manual : choice == Upload ? ui->Rb_Upload : ui->Rb_Auto)->setChecked(true);
}

void TForm_Quit::PressOK()
{
    // The backup by hand and the upload copy the whole database to a place
    // of the user's choosing: they are tested as their menu items are, and
    // without the right the dialog stays open. The day's automatic backup
    // stays open to everyone.
    const Choice choice = SelectedChoice();
    const QString item = choice == ManualBackup ? BackupItem : choice == Upload ? UploadItem : QString();
    if (!item.isEmpty() && !MainEntries::HasRight(item)) {
        ShowInfo(MainEntries::NoRightText);
        return;
    }
    switch (choice) {
    case ManualBackup:
        // The program ends whether or not a backup was made there.
        MainEntries::Run(BackupItem, this);
        break;
    case AutoBackup: {
        QString file, refused;
        bool done = false;
        {
            Busy busy;
            done = DM && ExitBackup::Run(*DM, &file, &refused);
        }
        if (!refused.isEmpty()) refused += QLatin1Char('\n');
        if (!done &&
            !AskYes(ExitBackup::FailedText + file + QLatin1Char('\n') + refused + ExitBackup::ExitAnywayText))
            return;
        break;
    }
    case Upload:
        MainEntries::Run(UploadItem, this);
        break;
    }
    accept();
}
