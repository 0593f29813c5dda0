/*
 * Puts a window over a Points::Exchange session, which holds the member, the gifts and the
 * journal. Each action asks the session for a change and then calls refresh(), which redraws
 * everything from it, so the tables hold no state of their own beyond the selected row. Table rows
 * and the session's list positions are the same numbers, and a selected row therefore goes
 * straight into exchange() or undo(). A successful save closes the dialog.
 */
#include "care/forms/Unit_JFDH.h"

#include "care/forms/PointsMemberPanel.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Sorting stays off, as is the default for a table widget. Turning it on would break the match
// between table rows and positions in the session.
QTableWidget *makeList(const QStringList &titles, QWidget *parent)
{
    auto *list = new QTableWidget(0, int(titles.size()), parent);
    list->setHorizontalHeaderLabels(titles);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->verticalHeader()->setDefaultSectionSize(24);
    list->horizontalHeader()->setStretchLastSection(true);
    return list;
}

// The item has no owner until setItem() passes it to the table.
QTableWidgetItem *cell(const QString &text, bool number = false)
{
    auto *item = new QTableWidgetItem(text);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Fixed notation avoids exponents for large balances: 1234567.5 is shown as 1234567.50.
QString pointsText(double points)
{
    return QString::number(points, 'f', 2);
}
} // namespace

TForm_JFDH::TForm_JFDH(QWidget *parent) : QDialog(parent), m_session(DM->db())
{
    setWindowTitle(QStringLiteral("积分兑换"));
    resize(900, 600);
    auto *outer = new QVBoxLayout(this);
    m_panel = new PointsMemberPanel(this);
    outer->addWidget(m_panel);

    auto *lists = new QHBoxLayout;
    auto *giftBox = new QGroupBox(QStringLiteral("礼品列表"), this);
    auto *giftLayout = new QVBoxLayout(giftBox);
    m_gifts = makeList({QStringLiteral("名称"), QStringLiteral("库存"), QStringLiteral("积分")}, giftBox);
    m_gifts->setColumnWidth(0, 130);
    m_gifts->setColumnWidth(1, 60);
    giftLayout->addWidget(m_gifts);
    auto *journalBox = new QGroupBox(QStringLiteral("兑换记录"), this);
    auto *journalLayout = new QVBoxLayout(journalBox);
    m_journal = makeList({QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("积分"), QStringLiteral("兑换日期")},
                         journalBox);
    m_journal->setColumnWidth(0, 160);
    m_journal->setColumnWidth(1, 50);
    journalLayout->addWidget(m_journal);
    lists->addWidget(giftBox, 2);
    lists->addWidget(journalBox, 3);
    outer->addLayout(lists, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_exchange = new QPushButton(QStringLiteral("兑换"), this);
    m_undo = new QPushButton(QStringLiteral("取消"), this);
    m_save = new QPushButton(QStringLiteral("保存"), this);
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {m_exchange, m_undo, m_save, exit}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the card
        // box would then press one of them besides starting the lookup.
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    connect(m_panel, &PointsMemberPanel::queried, this, [this] { Guarded([this] { lookup(); }); });
    connect(m_exchange, &QPushButton::clicked, this, [this] { Guarded([this] { exchangeGift(); }); });
    connect(m_undo, &QPushButton::clicked, this, [this] { Guarded([this] { undoExchange(); }); });
    connect(m_save, &QPushButton::clicked, this, [this] { Guarded([this] { saveExchanges(); }); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Draws the state before any lookup and sets the buttons to match; -1 asks for no gift row.
    refresh(-1, -1);
}

// Redraws panel, lists and buttons from the session. A gift row out of range selects nothing,
// while the journal row is pulled into range: after undoing row 2 of three rows, two are left and
// qBound(0, 2, 1) selects row 1.
void TForm_JFDH::refresh(int giftRow, int journalRow)
{
    m_panel->show(m_session.member());
    const QList<Points::Gift> &gifts = m_session.gifts();
    // The rows must exist before setItem() can fill them. Setting an item also deletes the one
    // that was in the cell, so repeated redraws do not pile up items.
    m_gifts->setRowCount(int(gifts.size()));
    for (int r = 0; r < gifts.size(); ++r) {
        m_gifts->setItem(r, 0, cell(gifts.at(r).name));
        m_gifts->setItem(r, 1, cell(QString::number(gifts.at(r).stock), true));
        m_gifts->setItem(r, 2, cell(pointsText(gifts.at(r).points), true));
    }
    const QList<Points::JournalRow> &journal = m_session.journal();
    m_journal->setRowCount(int(journal.size()));
    for (int r = 0; r < journal.size(); ++r) {
        m_journal->setItem(r, 0, cell(journal.at(r).giftName));
        m_journal->setItem(r, 1, cell(QString::number(journal.at(r).count), true));
        m_journal->setItem(r, 2, cell(pointsText(journal.at(r).points), true));
        m_journal->setItem(r, 3, cell(journal.at(r).when.toString()));
    }
    if (giftRow >= 0 && giftRow < m_gifts->rowCount()) m_gifts->selectRow(giftRow);
    if (m_journal->rowCount() > 0) m_journal->selectRow(qBound(0, journalRow, m_journal->rowCount() - 1));
    const bool on = m_session.canExchange();
    m_exchange->setEnabled(on);
    m_undo->setEnabled(on);
    m_save->setEnabled(on);
}

void TForm_JFDH::lookup()
{
    const QString number = m_panel->cardField()->text();
    // The box is emptied before the search, so it is ready for the next number even when the
    // lookup raises.
    m_panel->cardField()->clear();
    // A failed read raises before anything shown changes.
    const bool found = m_session.lookup(number);
    // The redraw comes before the message, so the window behind it already shows the outcome of
    // the search.
    refresh(found ? 0 : -1, 0);
    if (!found) {
        ShowInfo(Points::NoSuchMemberText);
        m_panel->cardField()->setFocus();
    }
}

void TForm_JFDH::exchangeGift()
{
    const int gift = m_gifts->currentRow();
    if (gift < 0) return;
    // Too few points end here without a redraw; any other result goes on to the refresh.
    if (m_session.exchange(gift, DM->CurUser) == Points::Exchange::Result::NotEnoughPoints) {
        ShowInfo(QStringLiteral("积分不足"));
        return;
    }
    // Keeps the gift selected, so that another click exchanges the same one again, and selects the
    // last journal row.
    refresh(gift, int(m_session.journal().size()) - 1);
}

void TForm_JFDH::undoExchange()
{
    const int row = m_journal->currentRow();
    if (row < 0) return;
    // Passing the old row number selects the entry that moved up into its place, or the new last
    // one. When undo() returns false, nothing is redrawn.
    if (m_session.undo(row)) refresh(m_gifts->currentRow(), row);
}

void TForm_JFDH::saveExchanges()
{
    if (!m_session.save()) {
        // Spent meanwhile: nothing written; the panel shows what is left.
        refresh(m_gifts->currentRow(), m_journal->currentRow());
        ShowInfo(Points::NotEnoughText);
        return;
    }
    ShowInfo(QStringLiteral("会员积分兑换完毕。"));
    accept();
}
