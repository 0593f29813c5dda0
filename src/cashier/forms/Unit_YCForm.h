#pragma once
#include <QDialog>

class ListGrid;
class ListModel;
class QLabel;

// "查看可消费的计次项目余次": the member's count items, those used up
// included. Inputs MemberCode, MemberName and CardNo; a double click on a
// row sets SelectedItemCode to its service code and closes with OK.
class TForm_XMYC : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString MemberCode MEMBER MemberCode)
    Q_PROPERTY(QString MemberName MEMBER MemberName)
    Q_PROPERTY(QString CardNo MEMBER CardNo)
    Q_PROPERTY(QString SelectedItemCode MEMBER SelectedItemCode)
public:
    explicit TForm_XMYC(QWidget *parent = nullptr);

    QString MemberCode;
    QString MemberName;
    QString CardNo;
    QString SelectedItemCode;

    ListModel *model() const { return m_model; }
    ListGrid *grid() const { return m_grid; }
    QString shownName() const;
    QString shownCardNo() const;

    // What showing the dialog does: the labels and the count rows (runs once).
    void prepare();
    // A double click on a row.
    void choose(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    ListModel *m_model;
    ListGrid *m_grid;
    QLabel *m_name;
    QLabel *m_card;
    bool m_prepared = false;
};
