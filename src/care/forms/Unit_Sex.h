#pragma once
#include <QDialog>
#include <QStringList>

class QCheckBox;

// "选择性别": the sexes an extraction takes. Returns the chosen codes
// ("1001" for "男", "1002" for "女", in that order) in SelectedSexes.
class TForm_Sex : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Sex(QWidget *parent = nullptr);

    QStringList SelectedSexes;
    QCheckBox *male() const { return m_male; }
    QCheckBox *female() const { return m_female; }
    // "确定": without a choice shows "请选择性别" and stays open.
    void PressOK();

private:
    QCheckBox *m_male;
    QCheckBox *m_female;
};

// The codes of two sex boxes, "1001" before "1002".
QStringList SexCodes(bool male, bool female);
