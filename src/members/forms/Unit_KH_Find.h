#pragma once
#include <QDialog>
#include <QVariant>

class ListGrid;
class ListModel;
class QComboBox;
class QLineEdit;
class QWidget;

// "查找会员信息": the shared member search. Inputs: FindMode (0 main cards,
// 1 main cards not yet opened, 2 the caller's FindSQL with the values
// FindValues bound to its placeholders). Results, filled on
// "选定" (or a double click) and read when the dialog is accepted: FoundID,
// FoundCardNo, FoundCode, FoundName, FoundTel, FoundSex.
class TForm_KH_Find : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int FindMode MEMBER FindMode)
    Q_PROPERTY(QString FindSQL MEMBER FindSQL)
    Q_PROPERTY(QVariantList FindValues MEMBER FindValues)
    Q_PROPERTY(QVariant FoundID MEMBER FoundID)
    Q_PROPERTY(QString FoundCardNo MEMBER FoundCardNo)
    Q_PROPERTY(QString FoundCode MEMBER FoundCode)
    Q_PROPERTY(QString FoundName MEMBER FoundName)
    Q_PROPERTY(QString FoundTel MEMBER FoundTel)
    Q_PROPERTY(QString FoundSex MEMBER FoundSex)
public:
    explicit TForm_KH_Find(QWidget *parent = nullptr);

    int FindMode = 0;
    QString FindSQL;
    QVariantList FindValues;
    QVariant FoundID;
    QString FoundCardNo, FoundCode, FoundName, FoundTel, FoundSex;

    ListModel *model() const { return m_model; }
    ListGrid *grid() const { return m_grid; }
    QComboBox *itemBox() const { return m_item; }
    QLineEdit *valueField() const { return m_value; }
    QWidget *searchPanel() const { return m_panel; }

    // What showing the dialog does with its inputs (runs once).
    void prepare();
    // "查询", and every change of the value.
    void search();
    // "选定": takes the current row; false when there is none.
    bool choose();

protected:
    void showEvent(QShowEvent *event) override;

private:
    ListModel *m_model;
    ListGrid *m_grid;
    QWidget *m_panel;
    QComboBox *m_item;
    QLineEdit *m_value;
    bool m_prepared = false;
};
