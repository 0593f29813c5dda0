#pragma once
#include "core/Dictionary.h"
#include "core/forms/ListWindow.h"

class ListModel;
class QListWidget;

// "数据字典维护": the kinds on the left, the entries of the chosen kind on the
// right; rows are written as they are posted.
class TForm_DICT : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_DICT(QWidget *parent = nullptr);
    ListModel *model() const { return m_model; }
    QListWidget *kindList() const { return m_kinds; }
    // Chooses a kind; false (and the kind stays) when the row in edit is refused.
    bool chooseKind(int index);

private:
    ListModel *m_model;
    QListWidget *m_kinds;
    QList<Dictionary::Kind> m_kindList;
    int m_current = -1;
};
