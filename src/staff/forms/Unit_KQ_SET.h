#pragma once
#include "core/forms/ListWindow.h"

#include <functional>

class ListModel;
class QRadioButton;
class TForm_KQXM_SET;

// "考勤设置": the shifts (at most seven) in a read-only grid, edited in the
// shift editor, and the fine mode, written as soon as it is chosen.
class TForm_KQ_SET : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_KQ_SET(QWidget *parent = nullptr);
    ListModel *model() const { return m_model; }
    QRadioButton *perTimeBox() const { return m_perTime; }
    QRadioButton *perMinuteBox() const { return m_perMinute; }

    void addShift();    // "增加"
    void editShift();   // "修改" and a double click
    void deleteShift(); // "删除"
    void reload();

    // Runs the editor and returns its result; the default runs it modally.
    // Tests replace it.
    static inline std::function<int(TForm_KQXM_SET &dialog)> RunDialog;

private:
    int run(TForm_KQXM_SET &dialog);

    ListModel *m_model;
    QRadioButton *m_perTime;
    QRadioButton *m_perMinute;
};
