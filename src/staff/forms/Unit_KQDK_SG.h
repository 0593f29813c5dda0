#pragma once
#include "staff/AttendanceRecords.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

// "手工考勤登记": what the card punch cannot record, entered by hand: a shift
// arrival or departure with its fine or reward, an out-of-store absence, or
// leave. The employee is found by his attendance card number.
class TForm_KQDK_SG : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_KQDK_SG(QWidget *parent = nullptr);

    QLineEdit *cardBox() const { return m_card; }
    QLabel *nameLabel() const { return m_name; }
    QRadioButton *modeButton(AttendanceRecords::Mode mode) const;
    QComboBox *shiftBox() const { return m_shiftBox; }
    QComboBox *reasonBox() const { return m_reasonBox; }
    QComboBox *leaveBox() const { return m_leaveBox; }
    QCheckBox *firstCheck() const { return m_firstCheck; }
    QCheckBox *secondCheck() const { return m_secondCheck; }
    QDateTimeEdit *firstTime() const { return m_firstTime; }
    QDateTimeEdit *secondTime() const { return m_secondTime; }
    QLineEdit *firstAmount() const { return m_firstAmount; }
    QLineEdit *secondAmount() const { return m_secondAmount; }
    QLabel *firstMark() const { return m_firstMark; }
    QLabel *secondMark() const { return m_secondMark; }
    AttendanceRecords::Mode mode() const { return m_mode; }
    const QString &employee() const { return m_employee; }

    void setMode(AttendanceRecords::Mode mode);
    void findEmployee(); // Enter in the card box
    void chooseShift(int index);
    void previewLateEarly();
    // "保存": true when written (the window then closes).
    bool save();

private:
    void clearForm();

    AttendanceRecords::Mode m_mode = AttendanceRecords::Mode::Shift;
    QString m_fineMode;
    QString m_employee; // the code of the employee loaded
    QList<AttendanceRecords::ShiftTimes> m_shifts;
    AttendanceRecords::ShiftTimes m_shift; // the shift chosen
    QLabel *m_clock;
    QLineEdit *m_card;
    QLabel *m_name;
    QRadioButton *m_modes[3];
    QLabel *m_kindLabel;
    QComboBox *m_shiftBox;
    QComboBox *m_reasonBox;
    QComboBox *m_leaveBox;
    QLabel *m_normalLabel;
    QLabel *m_normalTimes;
    QCheckBox *m_firstCheck;
    QCheckBox *m_secondCheck;
    QDateTimeEdit *m_firstTime;
    QDateTimeEdit *m_secondTime;
    QLabel *m_firstMark;
    QLabel *m_secondMark;
    QLabel *m_firstAmountLabel;
    QLineEdit *m_firstAmount;
    QLineEdit *m_secondAmount;
};
