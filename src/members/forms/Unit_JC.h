#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;

// "计次项目加次": how many counts to add to one count item of a member, and
// its price of one use. Input: the item's service code and price; results
// the price (0 to 999999) and the counts (-100 to 100, 0 at show).
class TForm_JC : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString ItemCode MEMBER ItemCode)
    Q_PROPERTY(double ItemPrice MEMBER ItemPrice)
    Q_PROPERTY(int AddCounts MEMBER AddCounts)
public:
    explicit TForm_JC(QWidget *parent = nullptr);

    QString ItemCode;
    double ItemPrice = 0;
    int AddCounts = 0;

    void prepare();
    QLineEdit *priceBox() const { return m_price; }
    QLineEdit *countsBox() const { return m_counts; }
    QLabel *itemBox() const { return m_item; }
    // "确定": reads the boxes into the results and accepts.
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_item;
    QLineEdit *m_price;
    QLineEdit *m_counts;
    bool m_prepared = false;
};
