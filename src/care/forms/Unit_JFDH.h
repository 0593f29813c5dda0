#pragma once
#include "care/Points.h"

#include <QDialog>

class PointsMemberPanel;
class QPushButton;
class QTableWidget;

// "积分兑换": a member's points exchanged for gifts of the catalogue. Every
// exchange and undo stays in the window until "保存"; "退出" writes nothing.
class TForm_JFDH : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_JFDH(QWidget *parent = nullptr);

    PointsMemberPanel *panel() const { return m_panel; }
    QTableWidget *giftList() const { return m_gifts; }
    QTableWidget *journalList() const { return m_journal; }
    const Points::Exchange &session() const { return m_session; }

    void lookup();         // "查询" and Enter in the card box
    void exchangeGift();   // "兑换"
    void undoExchange();   // "取消"
    void saveExchanges();  // "保存"

private:
    void refresh(int giftRow, int journalRow);

    Points::Exchange m_session;
    PointsMemberPanel *m_panel;
    QTableWidget *m_gifts;
    QTableWidget *m_journal;
    QPushButton *m_exchange;
    QPushButton *m_undo;
    QPushButton *m_save;
};
