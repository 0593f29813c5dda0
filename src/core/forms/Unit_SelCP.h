#pragma once
#include "core/forms/ItemPicker.h"

#include <QString>
#include <QStringList>

// The product picker "选择产品". Input, set before the dialog is shown:
// PickMode, 0 several products for sale, 100 one product for sale, 900 one
// consumable. Results, read when accepted: SelectedCodes, the BASE_CP codes
// (mode 0: every selected row in list order; modes 100 and 900: the current
// row), and SelectedName, the chosen product's name in modes 100 and 900.
class TForm_SELCP : public ItemPicker
{
    Q_OBJECT
    Q_PROPERTY(int PickMode MEMBER PickMode)
    Q_PROPERTY(QStringList SelectedCodes MEMBER SelectedCodes)
    Q_PROPERTY(QString SelectedName MEMBER SelectedName)
public:
    explicit TForm_SELCP(QWidget *parent = nullptr);

    int PickMode = 0;
    QStringList SelectedCodes;
    QString SelectedName;

    void confirm() override;
    void doubleClicked() override { confirm(); }

protected:
    void firstList() override;
    bool load(const Pickers::ItemFilter &filter) override;
    void pickOnly(int row) override;
};
