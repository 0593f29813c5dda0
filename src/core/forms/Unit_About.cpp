/*
 * Fills the about dialog once, in the constructor, from the title and company texts of this
 * installation. The web text becomes a link only when AboutInfo::WebAddress finds an address in
 * it; otherwise it is shown as it stands.
 */
#include "core/forms/Unit_About.h"

#include "core/AboutInfo.h"
#include "core/MainWindowData.h"
#include "core/Unit_DM.h"
#include "ui_Unit_About.h"

#include <QDesktopServices>
#include <QPushButton>

TForm_About::TForm_About(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TForm_About>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    OpenUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    // An empty trade variant stands in when there is no data module, so the dialog can open
    // without one.
    ui->Lbl_Banner->setText(MainWindowData::TitlesFromIni(DM ? DM->TradeVariant : QString()).caption);
    ui->Lbl_Version->setText(AboutInfo::Version);
    const AboutInfo::Texts texts = AboutInfo::FromIni();
    ui->Lbl_D1->setText(texts.company);
    ui->Lbl_D2->setText(texts.phone);
    ui->Lbl_D3->setText(texts.fax);
    ui->Lbl_D5->setText(texts.address);

    const QUrl web = AboutInfo::WebAddress(texts.web);
    if (web.isEmpty()) {
        ui->Lbl_D4->setText(texts.web);
    } else {
        ui->Lbl_D4->setTextFormat(Qt::RichText);
        // Both parts are escaped, or a quote or "<" in the text would break the markup. A single
        // arg() call fills both places at once; with two calls in a row, a "%2F" in the address
        // would be taken for the place %2.
        ui->Lbl_D4->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                .arg(web.toString(QUrl::FullyEncoded).toHtmlEscaped(), texts.web.toHtmlEscaped()));
        ui->Lbl_D4->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        ui->Lbl_D4->setCursor(Qt::PointingHandCursor);
        connect(ui->Lbl_D4, &QLabel::linkActivated, this, [this, web] {
            // OpenUrl is looked up at the click, so replacing it after construction takes effect.
            if (OpenUrl) OpenUrl(web);
        });
    }
    for (QLabel *text : {ui->Lbl_Version, ui->Lbl_D1, ui->Lbl_D2, ui->Lbl_D3, ui->Lbl_D5})
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(ui->Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(420);
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
TForm_About::~TForm_About() = default;
