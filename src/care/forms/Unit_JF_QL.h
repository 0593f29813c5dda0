#pragma once
#include "core/forms/ListWindow.h"

#include <functional>

class ListModel;
class QComboBox;
class QLineEdit;
class QWidget;
class TForm_XGJF;

// "积分修改": every main card with its points; a member's points cleared or
// edited, or every main card's points cleared, each behind the
// authorisation prompt.
class TForm_KFQL : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_KFQL(QWidget *parent = nullptr);
    ListModel *model() const { return m_model; }
    QWidget *searchPanel() const { return m_search; }
    QComboBox *searchField() const { return m_field; }
    QLineEdit *searchValue() const { return m_value; }

    void toggleSearch(); // "查找"
    void runSearch();    // "查询"
    void endSearch();    // "退出查询"
    void clearOne();     // "清零"
    void clearAll();     // "全部清零"
    void editPoints();   // "修改"

    // Runs the edit dialog; the default runs it modally. Tests replace it.
    static inline std::function<int(TForm_XGJF &dialog)> RunDialog;

private:
    void reloadKeeping(const QVariant &id);

    ListModel *m_model;
    QWidget *m_search;
    QComboBox *m_field;
    QLineEdit *m_value;
};
