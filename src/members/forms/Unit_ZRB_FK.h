#pragma once
#include "core/TicketPrint.h"
#include "members/AffiliatedCards.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <optional>

class CardQueryFrame;
class ListGrid;
class ListModel;
class QLineEdit;
class QPushButton;
class QWidget;

// "会员附属卡": the affiliated cards of one active main card: opening one
// (with its ticket), moving money from the main card onto one, deleting one,
// and the count items of the selected card, each written at once.
class TForm_HY_FK : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_HY_FK(QWidget *parent = nullptr);

    CardQueryFrame *frame() const { return m_frame; }
    QLineEdit *cardField() const;
    ListModel *cardModel() const { return m_cards; }
    ListModel *countModel() const { return m_counts; }
    ListGrid *cardGrid() const { return m_cardGrid; }
    ListGrid *countGrid() const { return m_countGrid; }
    QWidget *cardTools() const { return m_cardTools; }
    QWidget *countTools() const { return m_countTools; }
    // The main card shown, empty when none.
    QString mainCardNo() const;
    // The selected affiliated card, empty when none.
    QString selectedCardNo() const;

    void lookup();     // "查询"
    void addCard();    // "增加"
    void deleteCard(); // "删除"
    void transfer();   // "转款"
    void addItem();    // "增加项目"
    void deleteItem(); // "删除项目"
    void addCounts();  // "加次" and a double click

    // The amount dialog (TForm_FSK): out and in amounts in cents and the
    // type, nothing when cancelled. Tests replace it.
    struct Amounts
    {
        qint64 out = 0, in = 0;
        QString type;
    };
    static inline std::function<std::optional<Amounts>(QWidget *parent, const QString &mainCardNo, bool transferOnly)>
        AskAmounts;
    // The count dialog (TForm_JC): counts and price in cents. Tests replace it.
    static inline std::function<std::optional<std::pair<int, qint64>>(QWidget *parent, const QString &item, qint64 price)>
        AskCounts;
    // Prints the opening ticket. Tests replace it.
    static inline std::function<void(const TicketJob &job, QWidget *parent)> PrintTicket;

private:
    void showCards(const QString &select = QString());
    void showCounts();
    void refreshMain();
    void enableTools();
    QString mainName() const;

    CardQueryFrame *m_frame;
    ListModel *m_cards;
    ListModel *m_counts;
    ListGrid *m_cardGrid;
    ListGrid *m_countGrid;
    QWidget *m_cardTools;
    QWidget *m_countTools;
    QPushButton *m_delete;
    QPushButton *m_transfer;
    // Counts added to each count row (by ID) while its card is shown.
    QHash<qint64, int> m_added;
    QString m_countsOf; // member code whose counts are shown
};
