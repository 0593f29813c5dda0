#pragma once
#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;

// "考勤打卡": employees punch in and out with their attendance card, typed or
// read by a reader that types the number and Enter. In "上下班打卡" a punch is
// judged against today's shift of the schedule; in "出入打卡" it records
// leaving or re-entering the shop with a reason.
class TForm_KQDK : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_KQDK(QWidget *parent = nullptr);

    QLineEdit *cardBox() const { return m_card; }
    QRadioButton *shiftMode() const { return m_shiftMode; }
    QRadioButton *outInMode() const { return m_outInMode; }
    QComboBox *reasonBox() const { return m_reason; }
    QRadioButton *inButton() const { return m_in; }
    QRadioButton *outButton() const { return m_out; }
    QLabel *resultLabel() const { return m_result; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *codeLabel() const { return m_code; }
    QLabel *shiftLabel() const { return m_shift; }
    QTimer *clearTimer() const { return m_clearTimer; }

    // Enter in the card box.
    void punch();
    // The timer three seconds after a punch.
    void clearResult();

private:
    void showMode();
    void showClock();

    QString m_fineMode;
    QLabel *m_clock;
    QRadioButton *m_shiftMode;
    QRadioButton *m_outInMode;
    QLineEdit *m_card;
    QLabel *m_reasonLabel;
    QComboBox *m_reason;
    QRadioButton *m_in;
    QRadioButton *m_out;
    QLabel *m_result;
    QLabel *m_name;
    QLabel *m_code;
    QLabel *m_shift;
    QTimer *m_clearTimer;
};
