#pragma once
#include <QDialog>

class ListGrid;
class ListModel;

// "选择卡": the swiped card and its affiliated cards (affiliated in red).
// Input CardNo, the main card's number, set after creation; on "选择" (a
// double click, Enter in the grid) CardNo becomes the chosen card's number,
// unchanged when the list is empty, and the dialog closes with OK.
class TForm_SELKH : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString CardNo MEMBER CardNo)
public:
    explicit TForm_SELKH(QWidget *parent = nullptr);

    QString CardNo;

    ListModel *model() const { return m_model; }
    ListGrid *grid() const { return m_grid; }

    // What showing the dialog does: lists the cards and focuses the grid (runs once).
    void prepare();
    // "选择".
    void choose();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ListModel *m_model;
    ListGrid *m_grid;
    bool m_prepared = false;
};
