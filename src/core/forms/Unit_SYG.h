#pragma once
#include "core/Pickers.h"

#include <QDialog>
#include <QStringList>

class ListGrid;
class ListModel;
class QComboBox;
class QPushButton;
class QWidget;

// The staff picker "选择员工". Inputs, set before the dialog is shown:
//  - ShowPositionFilter: 1 shows the position filter "选择职务：", any other
//    value the department filter "选择部门：";
//  - MultiSelect: 1 lets several employees be chosen;
//  - PositionCategory: a position category (DPLB of the positions); "0" for
//    every position.
// Result, read when the dialog was accepted: SelectedCodes, the BASE_YG codes
// chosen in list order. "选定" without multi-select gives the current row's
// code (one empty text when the list is empty); "空选" gives one empty text,
// on which a caller clears its staff field.
class TForm_SYG : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int ShowPositionFilter MEMBER ShowPositionFilter)
    Q_PROPERTY(int MultiSelect MEMBER MultiSelect)
    Q_PROPERTY(QString PositionCategory MEMBER PositionCategory)
    Q_PROPERTY(QStringList SelectedCodes MEMBER SelectedCodes)
public:
    explicit TForm_SYG(QWidget *parent = nullptr);

    int ShowPositionFilter = 0;
    int MultiSelect = 0;
    QString PositionCategory = QStringLiteral("0");
    QStringList SelectedCodes;

    // Fills the filters and the list from the inputs; runs once, when the
    // dialog is first shown (tests call it directly).
    void prepare();

    void choose();      // "选定" and a double click
    void chooseEmpty(); // "空选"

    ListGrid *grid() const { return m_grid; }
    ListModel *model() const { return m_model; }
    QComboBox *departmentBox() const { return m_department; }
    QComboBox *positionBox() const { return m_position; }
    QWidget *departmentRow() const { return m_departmentRow; }
    QWidget *positionRow() const { return m_positionRow; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void departmentChosen();
    void positionChosen();
    void loaded();

    ListModel *m_model;
    ListGrid *m_grid;
    Pickers::StaffPicks m_picks;
    QComboBox *m_department;
    QComboBox *m_position;
    QWidget *m_departmentRow;
    QWidget *m_positionRow;
    bool m_prepared = false;
};
