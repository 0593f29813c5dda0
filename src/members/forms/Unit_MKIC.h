/*
 * Dialog that turns a typed number or a generated list into written cards; its accessors hand out
 * child widgets, which the dialog owns.
 */
#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// "IC卡制卡": writes card numbers onto blank IC cards, one typed number or
// every number of a generated list.
class TForm_MKIC : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_MKIC(QWidget *parent = nullptr);

    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *cardNoField() const { return m_cardNo; }
    QLineEdit *prefixField() const { return m_prefix; }
    QLineEdit *startCodeField() const { return m_startCode; }
    QSpinBox *quantityBox() const { return m_quantity; }
    QCheckBox *skip4Box() const { return m_skip4; }
    QCheckBox *skip7Box() const { return m_skip7; }
    QListWidget *numberList() const { return m_numbers; }
    QPushButton *singleButton() const { return m_single; }
    QPushButton *batchButton() const { return m_batch; }

    // "单个制卡", "生成编码", "批量制卡".
    void makeSingle();
    void generate();
    void makeBatch();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Disables or enables the three action buttons together, so no second run can be started from
    // them during a write.
    void setBusy(bool busy);

    QLineEdit *m_password;
    QLineEdit *m_cardNo;
    QLineEdit *m_prefix;
    QLineEdit *m_startCode;
    QSpinBox *m_quantity;
    QCheckBox *m_skip4;
    QCheckBox *m_skip7;
    // Filled by generate() and read back by makeBatch().
    QListWidget *m_numbers;
    QPushButton *m_single;
    QPushButton *m_generate;
    QPushButton *m_batch;
    // Set at the first show, when the password preset is loaded; later shows skip that.
    bool m_shown = false;
};
