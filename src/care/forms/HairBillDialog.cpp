/*
 * Joins the bill dialog to one HairRecordForm: the base class's hooks set up the model for the
 * kind and pass the row on, and the form does the editing.
 */
#include "care/forms/HairBillDialog.h"

#include "care/forms/CustomerBox.h"
#include "care/forms/HairRecordForm.h"

#include <QVBoxLayout>

HairBillDialog::HairBillDialog(HairRecords::Kind kind, QWidget *parent)
    : BillRecordDialog(HairRecords::Caption(kind), HairRecords::Table(kind), parent), m_kind(kind)
{
    auto *layout = new QVBoxLayout(this);
    m_form = new HairRecordForm(kind, this);
    layout->addWidget(m_form, 1);
    finishLayout(layout);
    // Comes after finishLayout because Qt runs the event filter installed last first.
    m_form->customer()->keepCardEnter();
    m_form->loadLists();
}

void HairBillDialog::setupModel(ListModel &model)
{
    HairRecords::Setup(model, m_kind);
}

void HairBillDialog::showRecord(ListModel *model, int r)
{
    m_form->showRow(model, r);
}
