#pragma once
#include "cashier/BedBoard.h"

#include <QDialog>
#include <functional>

class CategoryPane;
class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class SpotList;

// "房间床位/手牌管理": the beds of each room and the hand tags with their
// state. On the main window's board a chosen bed or tag opens the cashier
// when the board closes; in the pick modes the choice is the board's result.
class TForm_CWSP_SY : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int BoardMode READ boardMode WRITE setBoardMode)
    Q_PROPERTY(QString BoardBedName READ boardBedName)
    Q_PROPERTY(QString BoardBedId READ boardBedId)
    Q_PROPERTY(QString BoardTagName READ boardTagName)
    Q_PROPERTY(QString BoardTagId READ boardTagId)
    Q_PROPERTY(QString BoardBillNo READ boardBillNo)
public:
    explicit TForm_CWSP_SY(QWidget *parent = nullptr);
    ~TForm_CWSP_SY() override;

    int boardMode() const { return m_mode; }
    void setBoardMode(int mode);
    QString boardBedName() const { return m_choice.bedName; }
    QString boardBedId() const { return m_choice.bedId; }
    QString boardTagName() const { return m_choice.tagName; }
    QString boardTagId() const { return m_choice.tagId; }
    QString boardBillNo() const { return m_choice.billNo; }
    bool choiceMade() const { return m_chosen; }

    CategoryPane *rooms() const { return m_rooms; }
    SpotList *beds() const { return m_beds; }
    SpotList *tags() const { return m_tags; }
    QTabWidget *tabs() const { return m_tabs; }
    QPushButton *pickButton() const { return m_pick; }
    // "开单", "结算", "置为空闲", "刷新", "图标", "详细" of the bed or tag tab.
    QAction *bedButton(const QString &text) const;
    QAction *tagButton(const QString &text) const;

    void listBeds();
    void listTags();
    void open(BedsAndTags::Kind kind);
    void settle(BedsAndTags::Kind kind);
    void setFree(BedsAndTags::Kind kind);
    void pick();

    // Opens the cashier window with the board's choice; tests replace it.
    static inline std::function<void(QWidget *parent, const BedBoard::Choice &choice)> OpenCashier;

private:
    SpotList *list(BedsAndTags::Kind kind) const;
    QAction *button(BedsAndTags::Kind kind, const QString &text) const;
    void choose(BedsAndTags::Kind kind, bool settle);
    void rowActivated(BedsAndTags::Kind kind);
    void updateButtons(BedsAndTags::Kind kind);
    void showTips(SpotList *list);

    int m_mode = BedBoard::MainBoard;
    bool m_chosen = false;
    BedBoard::Choice m_choice;
    QTabWidget *m_tabs;
    CategoryPane *m_rooms;
    SpotList *m_beds;
    SpotList *m_tags;
    QPushButton *m_pick;
    QList<QAction *> m_bedButtons;
    QList<QAction *> m_tagButtons;
};
