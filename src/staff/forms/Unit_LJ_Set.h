#pragma once
#include <QDialog>
#include <QVariant>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

// "累进提成设置": the bounds, subject and category key of one progressive
// tier. The caller sets the inputs, runs the dialog and on OK reads them back.
class TForm_LJ_Set : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_LJ_Set(QWidget *parent = nullptr);

    // Inputs and results.
    QString LowerText;   // YJ_ST
    QString UpperText;   // YJ_ED
    int Subject = 1;     // LB 1..6
    QString CategoryKey; // TLB
    QVariant TierId;     // the tier edited; null for a new one

    // Runs the dialog (tests replace it).
    static inline std::function<int(TForm_LJ_Set &dialog)> RunDialog;
    int run();

    QLineEdit *lowerBox() const { return m_lower; }
    QLineEdit *upperBox() const { return m_upper; }
    QComboBox *subjectBox() const { return m_subject; }
    QComboBox *categoryBox() const { return m_category; }
    // "确定": the checks, then the results and OK.
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillInputs();
    void subjectChosen(int subject);

    QLineEdit *m_lower;
    QLineEdit *m_upper;
    QComboBox *m_subject;
    QLabel *m_categoryLabel;
    QComboBox *m_category;
    bool m_filled = false;
};
