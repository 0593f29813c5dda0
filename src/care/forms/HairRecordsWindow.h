#pragma once
#include "care/HairRecords.h"

#include <QDialog>

class HairRecordForm;
class ListGrid;
class ListModel;
class QComboBox;
class QLineEdit;
class QToolBar;

// The management window of perm or dye records: the list of records on the
// left, the record form on the right, the search above and the tool bar.
class HairRecordsWindow : public QDialog
{
    Q_OBJECT
public:
    HairRecordsWindow(HairRecords::Kind kind, QWidget *parent = nullptr);

    void addRecord();   // "增加"
    void saveRecords(bool tell); // "保存" (the one under the form tells "保存完成")
    void deleteRecord(); // "删除"
    void search();      // "查 询"
    void move(int to);  // "首笔" 0, "上笔" -1, "下笔" 1, "尾笔" 2

    ListModel *model() const { return m_model; }
    ListGrid *grid() const { return m_grid; }
    HairRecordForm *form() const { return m_form; }
    QComboBox *searchBy() const { return m_searchBy; }
    QLineEdit *searchValue() const { return m_value; }

protected:
    // Closing with changes not saved asks before they are dropped.
    void done(int result) override;

private:
    void showCurrent();

    HairRecords::Kind m_kind;
    ListModel *m_model;
    ListGrid *m_grid;
    HairRecordForm *m_form;
    QComboBox *m_searchBy;
    QLineEdit *m_value;
};
