#pragma once
#include <QDialog>

class ListGrid;
class ListModel;
class QLabel;
class QTabWidget;

// "会员消费查询": a member's settled bills with the lines of the bill
// clicked, and the member's card issues and deposits. Inputs MemberCode,
// MemberName and CardNo. Reads only.
class TForm_HY_QUERY : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString MemberCode MEMBER MemberCode)
    Q_PROPERTY(QString MemberName MEMBER MemberName)
    Q_PROPERTY(QString CardNo MEMBER CardNo)
public:
    explicit TForm_HY_QUERY(QWidget *parent = nullptr);

    QString MemberCode;
    QString MemberName;
    QString CardNo;

    QTabWidget *pages() const { return m_pages; }
    ListModel *bills() const { return m_bills; }
    ListModel *serviceLines() const { return m_services; }
    ListModel *productLines() const { return m_products; }
    ListModel *journal() const { return m_journal; }
    QString shownName() const;
    QString shownCardNo() const;

    // What showing the dialog does: the labels, the bills and the journal (runs once).
    void prepare();
    // A bill clicked: its product and service lines.
    void showLines(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTabWidget *m_pages;
    QLabel *m_name;
    QLabel *m_card;
    ListModel *m_bills;
    ListModel *m_services;
    ListModel *m_products;
    ListModel *m_journal;
    ListGrid *m_billGrid;
    bool m_prepared = false;
};
