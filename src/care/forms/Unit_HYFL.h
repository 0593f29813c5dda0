#pragma once
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;

// "会员类别": the sexes and the card type of "提取分类会员".
class TForm_HYFL : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_HYFL(QWidget *parent = nullptr);

    // Results of "确定".
    QStringList SelectedSexes;
    QString CardType; // empty for every type

    QCheckBox *male() const { return m_male; }
    QCheckBox *female() const { return m_female; }
    QComboBox *cardTypes() const { return m_types; }
    // "确定": no sex shows "请选择性别", neither "全部" nor a type "项目为空";
    // the dialog then stays open.
    void PressOK();

private:
    QCheckBox *m_male;
    QCheckBox *m_female;
    QComboBox *m_types;
};
