#pragma once
#include "core/forms/ItemPicker.h"

#include <QStringList>

// The service-item picker "选择服务项目". Input, set before the dialog is
// shown: MemberCode, a member code (BASE_KH.BM); when set, the dialog lists
// only that member's count items, with the count's price, and hides the
// category tree and the filters. Result, read when accepted: SelectedCodes,
// the BASE_FW codes of the selected rows in list order ("确定"), or of the
// current row alone (a double click).
class TForm_SELFW : public ItemPicker
{
    Q_OBJECT
    Q_PROPERTY(QString MemberCode MEMBER MemberCode)
    Q_PROPERTY(QStringList SelectedCodes MEMBER SelectedCodes)
public:
    explicit TForm_SELFW(QWidget *parent = nullptr);

    QString MemberCode;
    QStringList SelectedCodes;

    void confirm() override;
    void doubleClicked() override;
    // "确定" is enabled while at least one row is selected.
    void updateOk();

protected:
    void firstList() override;
    bool load(const Pickers::ItemFilter &filter) override;
    void pickOnly(int row) override;
    void categoryChosen() override;
    void afterLoad() override;
};
