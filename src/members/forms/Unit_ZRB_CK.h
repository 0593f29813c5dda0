#pragma once
#include "members/CardDeposit.h"
#include "members/forms/SellerPaymentPanel.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

// "会员卡存款/续次": money put on a stored-value card and counts added to the
// member's count items, with the payment, the selling employees and their
// shares. InitCardNo, when given, is looked up as soon as the window shows;
// tests call prepare() themselves.
class TForm_HY_CK : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString InitCardNo MEMBER InitCardNo)
public:
    explicit TForm_HY_CK(QWidget *parent = nullptr);
    ~TForm_HY_CK() override;

    QString InitCardNo;

    void prepare();

    // The boxes: SCK, SXY, KCK, KQKM, PSM, M_SDNO, TC1..4 (edits) and
    // SALE_MAN1..4 (drop-downs).
    QLineEdit *edit(const QString &field) const;
    QComboBox *combo(const QString &field) const;
    QLineEdit *cardField() const { return m_cardField; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *icButton() const { return m_ic; }
    QWidget *countTools() const { return m_countTools; }
    QTableWidget *countGrid() const { return m_grid; }
    QGroupBox *staffGroup() const { return m_panel->staffGroup(); }
    QGroupBox *paymentGroup() const { return m_panel->paymentGroup(); }
    // The panel value with that caption ("会员姓名：", "卡余额：", ...).
    QString shown(const QString &caption) const;
    const std::optional<CardDeposit::Card> &card() const { return m_card; }
    const CardDeposit::CountSheet &sheet() const { return m_sheet; }

    void lookup();      // "查询"
    void readICCard();  // "IC" and F4
    void addItem();     // "增加项目"
    void deleteItem();  // "删除项目"
    void addCounts();   // "加次" and a double click
    void save();        // "保存"

    // Asks before the deposit (caption "确认提示"). Tests replace it.
    static inline std::function<bool(QWidget *parent, const QString &text)> Confirm;
    // Asks the counts and price of one item (TForm_JC): counts and price in
    // cents, nothing when cancelled. Tests replace it.
    static inline std::function<std::optional<std::pair<int, qint64>>(QWidget *parent, const QString &item, qint64 price)>
        AskCounts;
    // Prints the deposit ticket. Tests replace it.
    static inline std::function<void(const TicketJob &job, QWidget *parent)> PrintTicket;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *addValue(const QString &caption);
    void showCard();
    void showCounts();
    void resetAmounts();

    QHash<QString, QLabel *> m_values;
    QList<QString> m_valueOrder;
    QLineEdit *m_cardField;
    QPushButton *m_query;
    QPushButton *m_ic;
    SellerPaymentPanel *m_panel;
    QWidget *m_countTools;
    QTableWidget *m_grid;
    QPushButton *m_save;
    QHash<QString, QString> m_serviceNames;
    std::optional<CardDeposit::Card> m_card;
    CardDeposit::CountSheet m_sheet;
    bool m_prepared = false;
};
