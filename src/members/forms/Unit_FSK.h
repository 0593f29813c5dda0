#pragma once
#include <QDialog>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

// "附属卡": the amounts of an affiliated-card opening or transfer. Inputs:
// MainCardNo, the main card; TransferOnly 1 hides the card type. Results:
// OutAmount taken from the main card, InAmount put on the affiliated card
// (each -999999 to 999999 to the cent, empty is 0; a text that is no number
// or lies beyond them is refused with the cursor on its box) and CardType,
// the chosen type (empty in transfer mode). "确定" stays open while the main
// card's balance does not cover OutAmount.
class TForm_FSK : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString MainCardNo MEMBER MainCardNo)
    Q_PROPERTY(int TransferOnly MEMBER TransferOnly)
    Q_PROPERTY(double OutAmount MEMBER OutAmount)
    Q_PROPERTY(double InAmount MEMBER InAmount)
    Q_PROPERTY(QString CardType MEMBER CardType)
public:
    explicit TForm_FSK(QWidget *parent = nullptr);

    QString MainCardNo;
    int TransferOnly = 0;
    double OutAmount = 0;
    double InAmount = 0;
    QString CardType;

    void prepare();
    // "确定".
    void confirm();

    QComboBox *typeBox() const { return m_type; }
    QLineEdit *outBox() const { return m_out; }
    QLineEdit *inBox() const { return m_in; }
    // The amounts of the last accepted "确定", in cents.
    qint64 outCents() const { return m_outCents; }
    qint64 inCents() const { return m_inCents; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QFormLayout *m_form;
    QComboBox *m_type;
    QLabel *m_typeCaption;
    QLineEdit *m_out;
    QLineEdit *m_in;
    qint64 m_outCents = 0;
    qint64 m_inCents = 0;
    bool m_prepared = false;
};
