/*
 * Shows a main card with two linked lists, its affiliated cards and the count items of the
 * selected one, and runs the changes made to them. A lookup leads to showCards(), which reloads
 * the cards, picks a row and calls showCounts(); that loads the items and ends in enableTools().
 * The button methods ask the user, write through the AffiliatedCards functions and then reload, so
 * the lists show what the database holds. m_countsOf names the member code the item methods work
 * on, and m_added holds the counts added to its rows so far.
 */
#include "members/forms/Unit_ZRB_FK.h"

#include "core/Rounding.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Entries.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/MainEntries.h"
#include "core/forms/TicketOutput.h"
#include "members/MemberRecord.h"
#include "members/forms/CardQueryFrame.h"
#include "members/forms/Unit_FSK.h"
#include "members/forms/Unit_JC.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace AffiliatedCards;

namespace {
// The button is a child of the tool widget, so disabling that widget disables it too.
QPushButton *toolButton(const QString &caption, QWidget *parent, QHBoxLayout *row)
{
    QPushButton *b = Inputs::Button(caption, parent);
    row->addWidget(b);
    return b;
}
} // namespace

TForm_HY_FK::TForm_HY_FK(QWidget *parent)
    : QDialog(parent), m_frame(new CardQueryFrame(true, this)),
      m_cards(new ListModel(DM->db(), QStringLiteral("BASE_KH"), this)),
      m_counts(new ListModel(DM->db(), QStringLiteral("BASE_KH_JC"), this)), m_cardGrid(new ListGrid(this)),
      m_countGrid(new ListGrid(this)), m_cardTools(new QWidget(this)), m_countTools(new QWidget(this))
{
    setWindowTitle(QStringLiteral("会员附属卡"));
    resize(860, 640);
    auto *outer = new QVBoxLayout(this);
    m_frame->setCaptions(QStringLiteral("会员卡号："), QStringLiteral("会员主卡信息"));
    outer->addWidget(m_frame);

    auto *lists = new QHBoxLayout;
    auto *cardBox = new QGroupBox(QStringLiteral("附属卡信息"), this);
    auto *cardLayout = new QVBoxLayout(cardBox);
    auto *cardRow = new QHBoxLayout(m_cardTools);
    cardRow->setContentsMargins(0, 0, 0, 0);
    QPushButton *add = toolButton(QStringLiteral("增加"), m_cardTools, cardRow);
    // These two are kept as members because they also need a selected card, while the add button
    // just follows m_cardTools.
    m_delete = toolButton(QStringLiteral("删除"), m_cardTools, cardRow);
    m_transfer = toolButton(QStringLiteral("转款"), m_cardTools, cardRow);
    cardRow->addStretch();
    cardLayout->addWidget(m_cardTools);
    m_cards->setColumns({
        ListColumn::Text(QStringLiteral("CARDNO"), QStringLiteral("会员卡号"), 130).ro(),
        ListColumn::Text(QStringLiteral("KNAME"), QStringLiteral("会员卡名称"), 100).ro().foot(QStringLiteral("合计")),
        ListColumn::Money(QStringLiteral("KYE"), QStringLiteral("卡余额"), 90).ro().sum(),
    });
    m_cardGrid->setModel(m_cards);
    m_cardGrid->setReadOnly(true);
    cardLayout->addWidget(m_cardGrid, 1);
    lists->addWidget(cardBox, 1);

    auto *countBox = new QGroupBox(QStringLiteral("附属卡计次项目"), this);
    auto *countLayout = new QVBoxLayout(countBox);
    auto *countRow = new QHBoxLayout(m_countTools);
    countRow->setContentsMargins(0, 0, 0, 0);
    QPushButton *addItemButton = toolButton(QStringLiteral("增加项目"), m_countTools, countRow);
    QPushButton *deleteItemButton = toolButton(QStringLiteral("删除项目"), m_countTools, countRow);
    QPushButton *countsButton = toolButton(QStringLiteral("加次"), m_countTools, countRow);
    countRow->addStretch();
    countLayout->addWidget(m_countTools);
    // This column has no database field. Its value is looked up in m_added by the row's ID, giving
    // 0 for a row not touched yet; adding 5 and then 3 to an item shows 8.
    ListColumn added = ListColumn::Text(QString(), QStringLiteral("加次"), 50).ro();
    added.compute = [this](const ListRow &row) -> QVariant { return m_added.value(row.get(QStringLiteral("ID")).toLongLong()); };
    m_counts->setColumns({
        ListColumn::Text(QStringLiteral("FNAME"), QStringLiteral("服务项目"), 140).ro(),
        ListColumn::Text(QStringLiteral("YC"), QStringLiteral("可用次数"), 70).ro(),
        ListColumn::Money(QStringLiteral("JG"), QStringLiteral("单次价格"), 80).ro(),
        added,
    });
    m_countGrid->setModel(m_counts);
    m_countGrid->setReadOnly(true);
    countLayout->addWidget(m_countGrid, 1);
    lists->addWidget(countBox, 1);
    outer->addLayout(lists, 1);

    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("退出")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, &QDialog::reject);

    connect(m_frame, &CardQueryFrame::looked, this, [this] { Guarded([this] { showCards(); }); });
    connect(add, &QPushButton::clicked, this, [this] { Guarded([this] { addCard(); }); });
    connect(m_delete, &QPushButton::clicked, this, [this] { Guarded([this] { deleteCard(); }); });
    connect(m_transfer, &QPushButton::clicked, this, [this] { Guarded([this] { transfer(); }); });
    connect(addItemButton, &QPushButton::clicked, this, [this] { Guarded([this] { addItem(); }); });
    connect(deleteItemButton, &QPushButton::clicked, this, [this] { Guarded([this] { deleteItem(); }); });
    connect(countsButton, &QPushButton::clicked, this, [this] { Guarded([this] { addCounts(); }); });
    connect(m_countGrid, &ListGrid::rowActivated, this, [this](int) { Guarded([this] { addCounts(); }); });
    // A view gets its selection model when a model is set on it, so this connection has to come
    // after setModel() above. It makes the counts follow the selected card.
    connect(m_cardGrid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Guarded([this] { showCounts(); }); });
    // No card is held yet, so both lists and their tools start disabled.
    enableTools();
    m_frame->cardField()->setFocus();
}

QLineEdit *TForm_HY_FK::cardField() const
{
    return m_frame->cardField();
}

QString TForm_HY_FK::mainCardNo() const
{
    return m_frame->card() ? m_frame->card()->cardNo : QString();
}

QString TForm_HY_FK::mainName() const
{
    return m_frame->card() ? m_frame->card()->name : QString();
}

// The row is checked against the loaded rows, so a missing selection or a row left over from a
// longer list gives an empty string. Callers treat that as "no card".
QString TForm_HY_FK::selectedCardNo() const
{
    const int r = m_cardGrid->currentRow();
    if (mainCardNo().isEmpty() || r < 0 || r >= m_cards->rowCountLoaded()) return {};
    return m_cards->value(r, QStringLiteral("CARDNO")).toString();
}

void TForm_HY_FK::lookup()
{
    m_frame->lookup();
    showCards();
}

// Reloads the affiliated cards and selects the one numbered by select. With three cards and a
// match on the third, row 2 is chosen; with no match or no select it is row 0, and with an empty
// list no row is set.
void TForm_HY_FK::showCards(const QString &select)
{
    // No main card: both lists are emptied and their tools disabled. The
    // counts start again with nothing added.
    m_added.clear();
    m_countsOf.clear();
    m_cards->setQuery(QStringLiteral("SELECT K.ID, K.CARDNO, K.BM, C.NAME AS KNAME, K.KYE FROM BASE_KH K "
                                     "LEFT JOIN BASE_CARD C ON C.BM = K.HYCARD "
                                     "WHERE K.KZ = 1 AND K.ZCARDNO = ? ORDER BY K.ID"),
                      {mainCardNo()});
    // All rows are fetched first, since the search below goes through loaded rows only.
    m_cards->fetchAll();
    int row = m_cards->rowCountLoaded() > 0 ? 0 : -1;
    for (int r = 0; r < m_cards->rowCountLoaded(); ++r)
        if (!select.isEmpty() && m_cards->value(r, QStringLiteral("CARDNO")).toString() == select) row = r;
    if (row >= 0) m_cardGrid->setCurrentRow(row, 0);
    // Called directly as well, because currentRowChanged is not emitted when the current row stays
    // the same or there is none.
    showCounts();
}

void TForm_HY_FK::showCounts()
{
    const int r = m_cardGrid->currentRow();
    const QString code = selectedCardNo().isEmpty() ? QString() : m_cards->value(r, QStringLiteral("BM")).toString();
    // Moving to another card starts its rows with nothing added.
    if (code != m_countsOf) m_added.clear();
    // The item methods use this code as their target and do nothing while it is empty.
    m_countsOf = code;
    // The left join keeps an item whose service is not in BASE_FW; its code JCXM then stands in
    // for the name.
    m_counts->setQuery(QStringLiteral("SELECT J.ID, J.JCXM, IFNULL(F.NAME, J.JCXM) AS FNAME, J.YC, J.JG FROM BASE_KH_JC J "
                                      "LEFT JOIN BASE_FW F ON F.BM = J.JCXM WHERE J.BM = ? ORDER BY J.ID"),
                       {code});
    m_counts->fetchAll();
    enableTools();
}

// There are two levels: a main card opens the card list and adding, while deleting, transferring
// and everything about counts also need a selected affiliated card.
void TForm_HY_FK::enableTools()
{
    const bool main = !mainCardNo().isEmpty();
    const bool card = !selectedCardNo().isEmpty();
    m_cardTools->setEnabled(main);
    m_cardGrid->setEnabled(main);
    m_delete->setEnabled(card);
    m_transfer->setEnabled(card);
    m_countTools->setEnabled(card);
    m_countGrid->setEnabled(card);
}

// The main card's panel again, with the balance as it is now.
void TForm_HY_FK::refreshMain()
{
    // The lookup reads the card-number field, which may already hold another number typed by the
    // user. That text is set aside, the shown card's number is looked up, and the text is put
    // back.
    const QString kept = m_frame->cardField()->text();
    m_frame->cardField()->setText(mainCardNo());
    m_frame->lookup();
    m_frame->cardField()->setText(kept);
}

namespace {
// Both amounts come back in cents. Cancelling gives nullopt, which callers can tell apart from
// accepted amounts of zero.
std::optional<TForm_HY_FK::Amounts> runAmountDialog(QWidget *parent, const QString &mainCardNo, bool transferOnly)
{
    TForm_FSK dialog(parent);
    dialog.MainCardNo = mainCardNo;
    dialog.TransferOnly = transferOnly ? 1 : 0;
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return TForm_HY_FK::Amounts{dialog.outCents(), dialog.inCents(), dialog.CardType};
}
} // namespace

// Opens the card first and prints last. A refusal from Open ends the method before anything is
// reloaded or printed.
void TForm_HY_FK::addCard()
{
    const QString main = mainCardNo();
    if (main.isEmpty()) return;
    const auto amounts = AskAmounts ? AskAmounts(this, main, false) : runAmountDialog(this, main, false);
    if (!amounts) return;
    const Outcome opened = Open(*DM, main, amounts->out, amounts->in, amounts->type);
    if (!opened.ok) {
        ShowInfo(opened.message);
        return;
    }
    // The main card is refreshed before the list, because showCards() takes its number from the
    // frame. Passing the new number selects the card just opened.
    refreshMain();
    showCards(opened.card.cardNo);
    // A ticket that cannot be printed leaves the card as it is.
    Guarded([&] {
        const TicketJob job = OpeningTicket(opened, amounts->out, amounts->in);
        if (PrintTicket) PrintTicket(job, this);
        else TicketOutput::Print(job, this);
    });
}

void TForm_HY_FK::transfer()
{
    const QString main = mainCardNo();
    // The number is copied before the reload, which may move the selection, and is used afterwards
    // to select the same card again.
    const QString card = selectedCardNo();
    if (card.isEmpty()) return;
    // The last argument asks for a transfer only; the type in the answer is not used here.
    const auto amounts = AskAmounts ? AskAmounts(this, main, true) : runAmountDialog(this, main, true);
    if (!amounts) return;
    const Outcome moved = Transfer(*DM, main, card, amounts->out, amounts->in);
    if (!moved.ok) {
        ShowInfo(moved.message);
        return;
    }
    refreshMain();
    showCards(card);
}

void TForm_HY_FK::deleteCard()
{
    const QString card = selectedCardNo();
    if (card.isEmpty()) return;
    if (!AskYes(DeleteQuestion)) return;
    const Outcome removed = Delete(*DM, mainName(), card);
    if (!removed.ok) {
        ShowInfo(removed.message);
        return;
    }
    // The deleted card cannot be selected again, so the first remaining one is, if there is one.
    showCards();
}

void TForm_HY_FK::addItem()
{
    if (m_countsOf.isEmpty()) return;
    const QString entry = QStringLiteral("TForm_SELFW");
    // The service chooser is reached by name through Entries, so its presence is tested before
    // opening and the user is told when it is not provided.
    if (!Entries::has(entry)) {
        ShowInfo(MainEntries::NotProvidedText(QStringLiteral("服务项目选择")));
        return;
    }
    const auto results = Entries::open(entry, {}, {QStringLiteral("SelectedCodes")}, this);
    if (!results) return;
    // Only the first selected code is used. value(0) on an empty list gives an empty string, which
    // ends the method on the next line.
    const QString code = results->value(QStringLiteral("SelectedCodes")).toStringList().value(0);
    if (code.isEmpty()) return;
    const QString refused = AddItem(DM->db(), m_countsOf, code);
    if (!refused.isEmpty()) {
        ShowInfo(refused);
        return;
    }
    // The card row is remembered across the reload. m_countsOf stays the same, so counts already
    // added to other items remain in the added column.
    const int card = m_cardGrid->currentRow();
    showCounts();
    m_cardGrid->setCurrentRow(card, 0);
    // Rows are sorted by ID, so the last loaded row is the one with the highest ID.
    m_countGrid->setCurrentRow(m_counts->rowCountLoaded() - 1, 0);
}

void TForm_HY_FK::deleteItem()
{
    const int r = m_countGrid->currentRow();
    if (m_countsOf.isEmpty() || r < 0 || r >= m_counts->rowCountLoaded()) return;
    if (!AskYes(DeleteItemQuestion)) return;
    // The row is identified by its ID, with the item code, the member name and the card number
    // passed along.
    DeleteItem(*DM, mainName(), selectedCardNo(), m_counts->value(r, QStringLiteral("ID")),
               m_counts->value(r, QStringLiteral("JCXM")).toString());
    showCounts();
}

void TForm_HY_FK::addCounts()
{
    const int r = m_countGrid->currentRow();
    if (m_countsOf.isEmpty() || r < 0 || r >= m_counts->rowCountLoaded()) return;
    const QVariant id = m_counts->value(r, QStringLiteral("ID"));
    const QString item = m_counts->value(r, QStringLiteral("JCXM")).toString();
    // The price is handled in cents, so 12.50 becomes 1250 here and 12.5 for the dialog.
    const qint64 price = Rounding::ToCents(m_counts->value(r, QStringLiteral("JG")).toString());
    std::optional<std::pair<int, qint64>> answer;
    if (AskCounts) {
        answer = AskCounts(this, item, price);
    } else {
        TForm_JC dialog(this);
        dialog.ItemCode = item;
        dialog.ItemPrice = double(price) / 100.0;
        // Formatting with two decimals before converting drops binary noise from the double: 12.5
        // becomes "12.50" and then 1250 cents.
        if (dialog.exec() == QDialog::Accepted)
            answer = std::make_pair(dialog.AddCounts, Rounding::ToCents(QString::number(dialog.ItemPrice, 'f', 2)));
    }
    if (!answer) return;
    // When nothing was written, the method stops before m_added changes, so the added column
    // counts successful additions only.
    if (!AddCounts(DM->db(), id, answer->first, answer->second)) return;
    // A row without an entry starts from 0.
    m_added[id.toLongLong()] += answer->first;
    showCounts();
    // The order by ID does not change when counts are added, so the same row number finds the item
    // again, ready for another addition.
    m_countGrid->setCurrentRow(r, 0);
}
