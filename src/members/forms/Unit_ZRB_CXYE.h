#pragma once
#include <QDialog>

class CardQueryFrame;
class ListGrid;
class ListModel;
class QLineEdit;

// "会员卡余额/余次查询": the panel of an active stored-value or count card with
// the member's remaining count items; writes nothing.
class TForm_HY_CXYE : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_HY_CXYE(QWidget *parent = nullptr);

    CardQueryFrame *frame() const { return m_frame; }
    QLineEdit *cardField() const;
    ListModel *countModel() const { return m_counts; }
    QString shownName() const;

    // "查询" (also Enter in the card-number field).
    void lookup();

private:
    void showCounts();

    CardQueryFrame *m_frame;
    ListModel *m_counts;
    ListGrid *m_grid;
};
