#pragma once
#include "core/forms/ListWindow.h"

#include <memory>

class ListModel;
class PickList;
class QComboBox;
class QGroupBox;
class QLineEdit;

// "会员信息管理": every member row (affiliated cards included) with the card
// operations of the main window's entries, the member window for edits, a
// search panel, print and export.
class TForm_KH_WH : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_KH_WH(QWidget *parent = nullptr);

    ListModel *model() const { return m_model; }
    QGroupBox *searchPanel() const { return m_panel; }
    QComboBox *itemBox() const { return m_item; }
    QLineEdit *valueField() const { return m_value; }
    QComboBox *typeBox() const { return m_type; }

    // Every row, ordered by card number.
    void loadAll();
    // "刷新" and the refresh after a card entry: reads the rows shown again.
    void refresh();
    // "查询" of the search panel.
    void query();
    // "退出查询".
    void leaveQuery();
    // "修改" and a double click: the member window in edit mode for the row.
    void editCurrent();
    // Runs a card entry of the main window, then re-reads the list when asked.
    void runEntry(const QString &caption, bool refreshAfter);

private:
    void itemChanged();

    ListModel *m_model;
    QGroupBox *m_panel;
    QComboBox *m_item;
    QLineEdit *m_value;
    QComboBox *m_type;
};
