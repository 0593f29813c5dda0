/*
 * Edits one user as a working copy: the constructor loads m_edit from the model row and fills the
 * widgets from it, and gather() copies it back with the widgets' values laid over it. PressOK
 * hands that copy to Users::ApplyEdit, which answers with an empty text or a refusal; a refusal is
 * shown and focusFor() moves to the box concerned. The rights tree and the special boxes are built
 * from lists, and gather() relies on the same positions and numbers when it reads them.
 */
#include "core/forms/Unit_MK_USER.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Unit_DM.h"
#include "core/forms/Keyboard.h"
#include "ui_Unit_MK_USER.h"

#include <QCheckBox>
#include <QTreeWidgetItem>

namespace {
// Name of the dynamic property that ties a check box to its right number; the constructor writes
// it, specialBox() and gather() read it.
const char *SpecialNumber = "sqx";
}

TForm_MK_USER::TForm_MK_USER(ListModel &model, int row, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm_MK_USER>()), m_model(model), m_row(row)
{
    ui->setupUi(this);
    for (QLineEdit *box : {ui->Ed_Pwd, ui->Ed_Verify, ui->Ed_Answer})
        box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));

    m_edit = Users::LoadEdit(m_model, m_row, DM->TradeVariant);
    const QSqlDatabase db = DM->db();
    // Loaded once and kept, so that choosing another employee can turn a department code into its
    // name without reading the list again.
    m_departments = std::make_shared<PickList>(Users::DepartmentItems(db));

    // Login.
    ui->Ed_Name->setText(m_edit.name);
    ui->Ed_Name->setReadOnly(!m_edit.isNew);
    if (!m_edit.isNew) {
        ui->Ed_Name->setFocusPolicy(Qt::NoFocus);
        ui->Ed_Pwd->setPlaceholderText(QStringLiteral("不修改密码请留空"));
        ui->Ed_Verify->setPlaceholderText(QStringLiteral("不修改密码请留空"));
    }

    // Employee and department.
    ui->Cb_Employee->addItem(QString(), QString());
    for (const PickList::Item &item : Pickers::EmployeeItems(db, false))
        ui->Cb_Employee->addItem(item.name, item.code.toString());
    // A user without an employee matches the blank entry added first, so -1 means a code that the
    // list does not hold.
    int current = ui->Cb_Employee->findData(m_edit.employee);
    if (current < 0) {
        // An employee no longer in the list keeps the code it was stored with.
        ui->Cb_Employee->addItem(m_edit.employee, m_edit.employee);
        current = ui->Cb_Employee->count() - 1;
    }
    ui->Cb_Employee->setCurrentIndex(current);
    ui->Ed_Dept->setText(m_edit.department.isEmpty() ? QString() : m_departments->nameOf(m_edit.department));
    // Connected only after the stored employee has been selected. Earlier, that selection would
    // run chooseEmployee() and replace the stored department with the employee's present one.
    connect(ui->Cb_Employee, &QComboBox::currentIndexChanged, this,
            [this](int index) { Guarded([this, index] { chooseEmployee(index); }); });
    ui->Ed_Memo->setText(m_edit.memo);

    // Security question; the answer is never loaded.
    ui->Ed_Question->setText(m_edit.question);
    if (!m_edit.question.isEmpty()) ui->Ed_Answer->setPlaceholderText(QStringLiteral("不修改答案请留空"));

    // Rights.
    for (const RightsTree::Menu &menu : m_edit.rights) {
        auto *top = new QTreeWidgetItem(ui->Tree_Rights, {menu.caption});
        // With auto-tristate a menu's box follows its leaves, and ticking it ticks or clears them
        // together. Only the leaves are given a state here and read back in gather().
        top->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        for (const RightsTree::Item &item : menu.items) {
            auto *leaf = new QTreeWidgetItem(top, {item.caption});
            leaf->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            leaf->setCheckState(0, item.checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    int column = 0, line = 0;
    for (const Users::SpecialRight &right : Users::SpecialRightBoxes()) {
        auto *box = new QCheckBox(right.caption, ui->Grp_Rights);
        box->setProperty(SpecialNumber, right.number);
        // Right numbers start at 1 and the special array at 0, so number 6 is kept at index 5.
        box->setChecked(m_edit.special[right.number - 1]);
        ui->specialBoxes->addWidget(box, line, column);
        m_special.append(box);
        if (++column == 2) column = 0, ++line;
    }
    if (m_edit.administrator) {
        // The administrator holds every right; none can be taken away.
        ui->Tree_Rights->setEnabled(false);
        for (QCheckBox *box : m_special) box->setEnabled(false);
    }

    EnterMovesFocus::install(this);
    connect(ui->Btn_OK, &QPushButton::clicked, this, [this] { Guarded([this] { PressOK(); }); });
    connect(ui->Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    (m_edit.isNew ? ui->Ed_Name : ui->Ed_Pwd)->setFocus();
}

TForm_MK_USER::~TForm_MK_USER() = default;

QCheckBox *TForm_MK_USER::specialBox(int number) const
{
    for (QCheckBox *box : m_special)
        if (box->property(SpecialNumber).toInt() == number) return box;
    return nullptr;
}

void TForm_MK_USER::chooseEmployee(int index)
{
    // An index of -1 or the blank entry gives an empty code, which is looked up in the same way as
    // a real one.
    const QString code = ui->Cb_Employee->itemData(index).toString();
    // The department is stored in m_edit at once, because the box shows only its name and gather()
    // takes the code from m_edit.
    m_edit.department = Users::DepartmentOf(DM->db(), code);
    ui->Ed_Dept->setText(m_edit.department.isEmpty() ? QString() : m_departments->nameOf(m_edit.department));
}

Users::UserEdit TForm_MK_USER::gather() const
{
    // Starting from the loaded copy carries along what has no input of its own, such as the
    // department code. An existing user also keeps the loaded name.
    Users::UserEdit edit = m_edit;
    if (edit.isNew) edit.name = ui->Ed_Name->text();
    edit.password = ui->Ed_Pwd->text();
    edit.verify = ui->Ed_Verify->text();
    edit.employee = ui->Cb_Employee->currentData().toString();
    edit.memo = ui->Ed_Memo->text();
    edit.question = ui->Ed_Question->text();
    edit.answer = ui->Ed_Answer->text();
    // Menu m and item i are found again by position, as the constructor added them in this order.
    // Sorting the tree or adding rows to it would give the ticks to the wrong rights.
    for (int m = 0; m < edit.rights.size(); ++m) {
        const QTreeWidgetItem *top = ui->Tree_Rights->topLevelItem(m);
        for (int i = 0; i < edit.rights[m].items.size(); ++i)
            edit.rights[m].items[i].checked = top->child(i)->checkState(0) == Qt::Checked;
    }
    for (const QCheckBox *box : m_special) edit.special[box->property(SpecialNumber).toInt() - 1] = box->isChecked();
    return edit;
}

// The refusal is recognised by comparing its text with the constants in Users, so those must be
// the very texts ApplyEdit returns. Any other text leaves the focus and the boxes alone.
void TForm_MK_USER::focusFor(const QString &refusal)
{
    if (refusal == Users::EmptyNameText || refusal == Users::NameTakenText) {
        ui->Ed_Name->selectAll();
        ui->Ed_Name->setFocus();
    } else if (refusal == Users::PasswordsDifferText || refusal == Users::EmptyNewUserPasswordText) {
        // Both entries are masked, so neither can be corrected by sight; the pair is typed again.
        ui->Ed_Pwd->clear();
        ui->Ed_Verify->clear();
        ui->Ed_Pwd->setFocus();
    } else if (refusal == Users::EmptyAnswerText) {
        ui->Ed_Answer->setFocus();
    }
}

void TForm_MK_USER::PressOK()
{
    // An empty answer means the row took the values. Otherwise the dialog stays open with the
    // other input kept, and the next press gathers everything anew.
    const QString refusal = Users::ApplyEdit(m_model, m_row, gather());
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        focusFor(refusal);
        return;
    }
    accept();
}
