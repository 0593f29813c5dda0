/*
 * Lets the user pick a template and edit it. The list holds captions with the file name as item
 * data; StartDesign turns the chosen one into a full path and hands it to the OpenDesigner hook,
 * or to the built-in designer when no hook is set.
 */
#include "core/forms/Unit_vqpt.h"

#include "core/ErrorLog.h"
#include "core/TicketPrint.h"
#include "core/forms/Unit_TicketDesigner.h"
#include "ui_Unit_vqpt.h"

#include <QDir>

TForm_mkrpt::TForm_mkrpt(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TForm_mkrpt>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    for (const TicketPrint::DesignerEntry &e : TicketPrint::DesignerEntries()) ui->ReportList->addItem(e.caption, e.file);
    ui->ReportList->setCurrentIndex(0);
    connect(ui->Btn_Design, &QPushButton::clicked, this, [this] { Guarded([this] { StartDesign(); }); });
    connect(ui->Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

TForm_mkrpt::~TForm_mkrpt() = default;

QString TForm_mkrpt::chosenFile() const
{
    return TicketPrint::TemplatePath(ui->ReportList->currentData().toString());
}

void TForm_mkrpt::StartDesign()
{
    const QString file = chosenFile();
    // The folder is made first, so that the designer has a place to save into.
    QDir().mkpath(TicketPrint::TemplateFolder());
    if (OpenDesigner) {
        OpenDesigner(file, this);
        return;
    }
    TForm_TicketDesigner designer(file, this);
    designer.exec();
}
