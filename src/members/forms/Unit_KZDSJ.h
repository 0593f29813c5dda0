#pragma once
#include "core/forms/ListWindow.h"

class QCheckBox;
namespace CardTypes {
class UpgradeModel;
}

// "会员卡升级设置": the switch of the automatic upgrade, stored as soon as it
// is clicked, and the spending threshold of every card type, written by "保存".
class TForm_KSJ : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_KSJ(QWidget *parent = nullptr);
    CardTypes::UpgradeModel *model() const { return m_model; }
    QCheckBox *autoUpgradeBox() const { return m_auto; }

    void saveAll(); // "保存"

private:
    CardTypes::UpgradeModel *m_model;
    QCheckBox *m_auto;
};
