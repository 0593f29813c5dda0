#pragma once
#include "core/SettingsModel.h"

#include <QDialog>
#include <QHash>

namespace Ui {
class TForm_SET;
}
class QButtonGroup;
class QComboBox;

// "系统参数设置": binds its controls to the settings model. Controls are named
// after their keys: sw_<KEY> switches, ed_<KEY> boxes, tx_<KEY> message texts,
// rb_<KEY>_<value> choices, cb_<KEY> lists and any_S_YGn the "不限" boxes.
class TForm_SET : public QDialog
{
    Q_OBJECT
public:
    // The port and printer lists of this machine are read when not given.
    explicit TForm_SET(QWidget *parent = nullptr);
    TForm_SET(const QStringList &ports, const QStringList &printers, QWidget *parent = nullptr);
    ~TForm_SET() override;

    SettingsModel &model() { return m_model; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void bind();
    void showValue(const QString &key);
    void showEnabled();
    void confirm();
    void chooseBackupFolder();
    QComboBox *combo(const QString &key) const;

    Ui::TForm_SET *ui;
    SettingsModel m_model;
    QHash<QString, QButtonGroup *> m_choices;
    bool m_showing = false;
};
