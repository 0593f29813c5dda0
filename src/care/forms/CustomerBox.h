#pragma once
#include <QGroupBox>

class ListModel;
class QComboBox;
class QLineEdit;
class QPushButton;

// The customer part of a perm, dye or body record: type, card number with
// its look-up "查", name, sex, phone and (for hair records) QQ. It edits the
// row it is shown; only a record being added lets the customer change, and
// then its type decides which boxes are open.
class CustomerBox : public QGroupBox
{
    Q_OBJECT
public:
    CustomerBox(bool withQQ, QWidget *parent = nullptr);
    // Shows row r of the model (-1: nothing).
    void showRow(ListModel *model, int r);
    // Opens or locks the boxes by the row's state and type.
    void updateEnabling();
    // "查" and Enter in the card box: the member of the card into the row.
    void findMember();
    // Enter in the card box looks the member up: call after the window's
    // Enter-moves-focus filter is installed, so that this one runs first.
    void keepCardEnter();

    QComboBox *typeBox() const { return m_type; }
    QLineEdit *cardBox() const { return m_card; }
    QPushButton *findButton() const { return m_find; }
    QLineEdit *nameBox() const { return m_name; }
    QComboBox *sexBox() const { return m_sex; }
    QLineEdit *telBox() const { return m_tel; }
    QLineEdit *qqBox() const { return m_qq; }

Q_SIGNALS:
    void edited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void set(const QString &field, const QVariant &value);

    ListModel *m_model = nullptr;
    int m_row = -1;
    bool m_loading = false;
    QComboBox *m_type;
    QLineEdit *m_card;
    QPushButton *m_find;
    QLineEdit *m_name;
    QComboBox *m_sex;
    QLineEdit *m_tel;
    QLineEdit *m_qq = nullptr;
};
