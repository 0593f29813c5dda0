/*
 * Fills the shop-information boxes once, when the dialog is built; nothing is written back from
 * here.
 */
#include "core/forms/Unit_Base.h"

#include "core/Database.h"
#include "core/Unit_DM.h"
#include "core/forms/Keyboard.h"
#include "ui_Unit_Base.h"

TForm_Base_DW::TForm_Base_DW(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::TForm_Base_DW>())
{
    m_ui->setupUi(this);
    EnterMovesFocus::install(this);
    connect(m_ui->Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    QSqlQuery q = Db::Exec(DM->db(), QStringLiteral("SELECT NAME, DADDR, DTEL, DFAX, DLXR, DEMAIL FROM BASE_REG ORDER BY ID LIMIT 1"));
    // With no row in the table the boxes stay as the form file set them.
    if (!q.next()) return;
    // Same order as the columns in the SELECT: value(0) is NAME, value(5) is DEMAIL. Change the
    // two lists and the count of 6 together.
    QLineEdit *const boxes[] = {m_ui->Ed_NAME, m_ui->Ed_DADDR, m_ui->Ed_DTEL, m_ui->Ed_DFAX, m_ui->Ed_DLXR, m_ui->Ed_DEMAIL};
    for (int i = 0; i < 6; ++i) boxes[i]->setText(q.value(i).toString());
}

TForm_Base_DW::~TForm_Base_DW() = default;
