/*
 * Runs a dialog that edits the one record of a bill. The first show loads the record into a
 * ListModel and gives its row to the subclass's form; saving writes that row, shows it again and
 * closes. The bill and customer properties have to be set before the first show, as loading
 * happens once.
 */
#include "care/forms/BillRecordDialog.h"

#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"

#include <QBoxLayout>
#include <QPushButton>

BillRecordDialog::BillRecordDialog(const QString &caption, const QString &table, QWidget *parent)
    : QDialog(parent), m_table(table)
{
    setWindowTitle(caption);
}

void BillRecordDialog::finishLayout(QBoxLayout *layout)
{
    QList<QPushButton *> buttons;
    layout->addLayout(Inputs::ButtonRow(this, {QStringLiteral("保存"), QStringLiteral("退出")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, &BillRecordDialog::save);
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesFocus::install(this);
}

void BillRecordDialog::prepare()
{
    if (m_prepared) return;
    m_prepared = true;
    m_model = new ListModel(DM->db(), m_table, this);
    setupModel(*m_model);
    bool memberMissing = false;
    m_row = CustomerRecords::OpenBillRecord(
        *m_model, m_table, {BillNo, CustName, CardNo, CustSex, CustType, CustTel}, &memberMissing);
    showRecord(m_model, m_row);
    if (memberMissing) ShowInfo(CustomerRecords::NoMemberText);
}

void BillRecordDialog::save()
{
    // Without a model nothing has been loaded yet. When SaveBillRecord returns false the dialog
    // stays open with its input.
    if (!m_model || !CustomerRecords::SaveBillRecord(*m_model, m_row, BillNo)) return;
    showRecord(m_model, m_row);
    ShowInfo(CustomerRecords::SavedText);
    accept();
}

void BillRecordDialog::showEvent(QShowEvent *event)
{
    // Loading cannot move to the constructor: setupModel and showRecord are pure virtual until the
    // subclass is built.
    prepare();
    QDialog::showEvent(event);
}
