#pragma once
#include "core/forms/PhotoBox.h"
#include "members/forms/SellerPaymentPanel.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QToolButton;
class QWidget;

// "会员信息": a new member with the opening of the member's card (FormMode 1,
// "增加会员信息"), or an existing member's personal data (FormMode 2,
// "修改会员信息", the member code in EditMemberCode and the card type in
// EditCardType). The window is prepared when it is first shown; tests call
// prepare() themselves.
class TForm_KH_MK : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int FormMode MEMBER FormMode)
    Q_PROPERTY(QString EditMemberCode MEMBER EditMemberCode)
    Q_PROPERTY(QString EditCardType MEMBER EditCardType)
public:
    explicit TForm_KH_MK(QWidget *parent = nullptr);
    ~TForm_KH_MK() override;

    int FormMode = MemberRecord::AddMode;
    QString EditMemberCode;
    QString EditCardType;

    void prepare();

    // The box of a field: member columns (NAME, SEX, BDAY, BDTYPE, TEL, BM,
    // CARDNO, ICNO, CARDPWD, HYCARD, ...), SALE_MAN1..4, TC1..4 and the
    // payment (SCK, SXY, KCK, KQKM, PSM, M_SDNO).
    QWidget *box(const QString &field) const { return m_boxes.value(field); }
    QLineEdit *edit(const QString &field) const;
    QComboBox *combo(const QString &field) const;
    QGroupBox *staffGroup() const { return m_panel->staffGroup(); }
    QGroupBox *paymentGroup() const { return m_panel->paymentGroup(); }
    QTableWidget *countGrid() const { return m_counts; }
    QWidget *countTools() const { return m_countTools; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *icButton() const { return m_ic; }
    PhotoBox *photoBox() const { return m_photo; }

    // Chooses the item with that code in a drop-down (empty: none).
    void setComboCode(const QString &field, const QString &code);
    // A card type chosen (add mode).
    void typeChosen();
    void addCount();    // "增加项目"
    void deleteCount(); // "删除项目"
    void readICCard();  // "IC" and F4
    void findReferrer();
    void confirm(); // "确定"

    // Asks before the card is opened (caption "确认提示"); the default shows a
    // question box. Tests replace it.
    static inline std::function<bool(QWidget *parent, const QString &text)> Confirm;
    // Prints the opening ticket; the default runs the print sequence. Tests
    // replace it.
    static inline std::function<void(const TicketJob &job, QWidget *parent)> PrintTicket;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *addEdit(const QString &field, int maxLength = 0);
    QComboBox *addCombo(const QString &field);
    void fillMember(const MemberRecord::Member &member);
    void showType(const QString &code);
    void showCounts(const QList<MemberRecord::CountRow> &rows);
    void appendCountRow(const MemberRecord::CountRow &row);
    void countEdited(int row, int column);
    // The birthday box holds a day that does not exist: the message, and the
    // cursor back in the box.
    QString birthdayRefusal() const;
    void refuseBirthday();
    MemberRecord::Member gatherMember() const;
    QList<MemberRecord::CountRow> gatherCounts() const;

    QHash<QString, QWidget *> m_boxes;
    QHash<QString, QLabel *> m_info; // read-only rules of the chosen type
    QGroupBox *m_memberGroup;
    QGroupBox *m_cardGroup;
    SellerPaymentPanel *m_panel;
    QWidget *m_rightPane;
    QTabWidget *m_tabs;
    QWidget *m_countTools;
    QTableWidget *m_counts;
    QPushButton *m_ok;
    QPushButton *m_ic;
    QPushButton *m_referrer;
    PhotoBox *m_photo;
    QWidget *m_depositPointsRow = nullptr;
    QList<PickList::Item> m_services;
    QString m_kind; // kind of the chosen type
    bool m_prepared = false;
    bool m_filling = false;
    bool m_birthdayRefusalDue = false;
};
