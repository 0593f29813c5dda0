#pragma once
#include "care/HairRecords.h"
#include "care/forms/BillRecordDialog.h"

class HairRecordForm;

// The cashier's perm or dye record of the current bill: the record form
// without list, search or tool bar.
class HairBillDialog : public BillRecordDialog
{
    Q_OBJECT
public:
    HairRecordForm *form() const { return m_form; }

protected:
    HairBillDialog(HairRecords::Kind kind, QWidget *parent);
    void setupModel(ListModel &model) override;
    void showRecord(ListModel *model, int r) override;

private:
    HairRecords::Kind m_kind;
    HairRecordForm *m_form;
};
