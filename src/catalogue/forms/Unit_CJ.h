#pragma once
#include <QDialog>
#include <QHash>

class ListModel;
class QLineEdit;

// "采购商信息": the dialog of one supplier, on a row of the supplier list.
// "确定" runs the checks in order (a refusal shows its message and focuses
// its box), writes the boxes into the row and saves the list; the dialog
// stays open when the write fails. "退出" leaves the row as it was; the list
// drops it.
class TForm_CJ : public QDialog
{
    Q_OBJECT
public:
    TForm_CJ(ListModel *model, int row, QWidget *parent = nullptr);

    // The box of a field (NAME, TEL, ...), nullptr when the dialog has none.
    QLineEdit *edit(const QString &field) const { return m_boxes.value(field); }
    // "确定".
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    ListModel *m_model;
    int m_row;
    QHash<QString, QLineEdit *> m_boxes;
};
