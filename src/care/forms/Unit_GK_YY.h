#pragma once
#include "care/Appointments.h"
#include "core/forms/ListWindow.h"

#include <functional>

class TForm_YY_DLG;

// "顾客预约管理": the whole appointment book, booked rows in green. "增加" and
// "修改" (or a double click) open the editor on a new or the current row and
// write the row when it is confirmed; "删除" deletes at once.
class TForm_GK_YY : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_GK_YY(QWidget *parent = nullptr);

    Appointments::BookModel *model() const { return m_model; }

    void reload();
    void addAppointment(); // "增加"
    void editCurrent();    // "修改", double click
    void deleteCurrent();  // "删除"

    // Runs the editor; true when it was confirmed. Tests replace it.
    static inline std::function<bool(TForm_YY_DLG &editor)> RunEditor;

private:
    void edit(int row);

    Appointments::Picks m_picks;
    Appointments::BookModel *m_model;
};
