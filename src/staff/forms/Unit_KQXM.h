#pragma once
#include "staff/Attendance.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QTimeEdit;

// "考勤班次": the editor of one shift. When adding, a mark is chosen; when
// editing, the mark is locked. "确定" returns OK after its checks; the shift
// list writes the shift.
class TForm_KQXM_SET : public QDialog
{
    Q_OBJECT
public:
    // `shift` null: a new shift.
    explicit TForm_KQXM_SET(const Attendance::Shift *shift, QWidget *parent = nullptr);

    Attendance::ShiftForm form() const;
    bool adding() const { return m_adding; }
    QLineEdit *nameBox() const { return m_name; }
    QComboBox *markBox() const { return m_mark; }
    QLineEdit *fineBox() const { return m_fine; }
    bool confirm(); // "确定"

private:
    bool m_adding;
    QLineEdit *m_name;
    QTimeEdit *m_start;
    QTimeEdit *m_end;
    QLineEdit *m_fine;
    QComboBox *m_mark;
};
