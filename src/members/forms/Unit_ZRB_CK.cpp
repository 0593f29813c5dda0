/*
 * Takes a deposit or extra counts for one member card. lookup() finds the card and fills m_card,
 * the panel and m_sheet; addItem(), deleteItem() and addCounts() change the sheet, and
 * showCounts() redraws the grid from it. save() checks and confirms the payment, stores it with
 * the sheet through Deposit(), deals with the ticket and closes the window. Nothing can be saved
 * until a lookup has found a card. Confirm, AskCounts and PrintTicket, when set, stand in for the
 * dialogs and the printing.
 */
#include "members/forms/Unit_ZRB_CK.h"

#include "core/DateUtil.h"
#include "core/Devices.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "core/forms/Entries.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"
#include "core/forms/MainEntries.h"
#include "core/forms/TicketOutput.h"
#include "members/CardPassword.h"
#include "members/CardTypes.h"
#include "members/ICCardMaking.h"
#include "members/forms/Unit_JC.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace CardDeposit;
using MemberRecord::AmountText;
using MemberRecord::Payment;

namespace {

// Rounds to two decimals, ties away from zero; a null value reads as 0.00 instead of an empty
// cell.
QString money(const QVariant &v)
{
    if (v.isNull()) return QStringLiteral("0.00");
    return Rounding::DecimalText(v.toDouble(), 2, Rounding::Tie::HalfAwayFromZero);
}

// "￥#,##0.00"
QString yuan(const QVariant &v)
{
    // Goes through money() so both forms round alike, then groups thousands with the English
    // locale whatever the system uses: 1234.5 becomes "1234.50" and then "￥1,234.50".
    const double rounded = money(v).toDouble();
    return QStringLiteral("￥") + QLocale(QLocale::English).toString(rounded, 'f', 2);
}

QString day(const QVariant &v)
{
    const QDateTime t = DateUtil::Parse(v);
    return t.isValid() ? DateUtil::Caption(t.date()) : QString();
}

// Order matters: showCard() fills the labels by position, so a caption added or moved here needs
// the same change in its list of texts. The captions are also the keys of m_values and so must
// differ from each other.
const QStringList PanelCaptions{
    QStringLiteral("会员姓名："), QStringLiteral("会员性别："),   QStringLiteral("联系电话："),
    QStringLiteral("身份证号："), QStringLiteral("会员积分："),   QStringLiteral("登记日期："),
    QStringLiteral("消费总额："), QStringLiteral("最后消费："),   QStringLiteral("会员卡号："),
    QStringLiteral("卡类型："),   QStringLiteral("有效期至："),   QStringLiteral("卡类别："),
    QStringLiteral("卡余额："),   QStringLiteral("欠款金额："),   QStringLiteral("服务折扣："),
    QStringLiteral("产品折扣："), QStringLiteral("服务积分比率："), QStringLiteral("产品积分比率："),
    QStringLiteral("存款积分比率：")};
} // namespace

// Builds the widgets and connections; service names, staff and the reader setting wait for
// prepare() at the first show, which gives the caller time to set InitCardNo.
TForm_HY_CK::TForm_HY_CK(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("会员卡存款/续次"));
    auto *outer = new QVBoxLayout(this);

    // ---- the card ---------------------------------------------------------------------------
    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(Inputs::Caption(QStringLiteral("会员卡号："), this));
    m_cardField = new QLineEdit(this);
    m_cardField->setPlaceholderText(QStringLiteral("请刷卡或录入卡号......"));
    m_cardField->setMaxLength(20);
    cardRow->addWidget(m_cardField, 1);
    m_query = Inputs::Button(QStringLiteral("查询"), this);
    cardRow->addWidget(m_query);
    m_ic = Inputs::Button(QStringLiteral("IC"), this);
    m_ic->setToolTip(QStringLiteral("读取IC卡 (F4)"));
    m_ic->setFixedWidth(40);
    cardRow->addWidget(m_ic);
    cardRow->addStretch(1);
    outer->addLayout(cardRow);

    auto *cardBox = new QGroupBox(QStringLiteral("会员卡信息"), this);
    auto *panel = new QGridLayout(cardBox);
    panel->setHorizontalSpacing(8);
    for (int i = 0; i < PanelCaptions.size(); ++i) {
        // Four pairs of caption and value per row: caption 9 goes to row 2, column 2, and its
        // value to column 3. The 19 captions fill rows 0 to 4.
        const int r = i / 4;
        const int c = (i % 4) * 2;
        panel->addWidget(Inputs::Caption(PanelCaptions[i], this), r, c);
        QLabel *value = addValue(PanelCaptions[i]);
        panel->addWidget(value, r, c + 1);
    }
    for (int c = 1; c < 8; c += 2) panel->setColumnStretch(c, 1);
    outer->addWidget(cardBox);

    auto *middle = new QHBoxLayout;
    // ---- staff and payment ----------------------------------------------------------------------
    auto *left = new QVBoxLayout;
    SellerPaymentPanel::Options sales;
    sales.paymentCaption = QStringLiteral("存款收款");
    sales.remarkCaption = QStringLiteral("存款备注：");
    sales.staffWidth = 140;
    sales.ranges = MemberRecord::DepositRanges;
    sales.accountRequired = true;
    m_panel = new SellerPaymentPanel(sales, this);
    left->addWidget(m_panel);
    left->addStretch();
    middle->addLayout(left, 1);

    // ---- count items ------------------------------------------------------------------------------
    auto *countBox = new QGroupBox(QStringLiteral("计次项目"), this);
    auto *countLayout = new QVBoxLayout(countBox);
    // A widget of their own lets lookup() enable or disable the three buttons in one call.
    m_countTools = new QWidget(this);
    auto *tools = new QHBoxLayout(m_countTools);
    tools->setContentsMargins(0, 0, 0, 0);
    QPushButton *addRow = Inputs::Button(QStringLiteral("增加项目"), this);
    QPushButton *deleteRow = Inputs::Button(QStringLiteral("删除项目"), this);
    QPushButton *moreCounts = Inputs::Button(QStringLiteral("加次"), this);
    tools->addWidget(addRow);
    tools->addWidget(deleteRow);
    tools->addWidget(moreCounts);
    tools->addStretch();
    countLayout->addWidget(m_countTools);
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("项目"), QStringLiteral("可用次数"), QStringLiteral("单次价格"), QStringLiteral("加次")});
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited in place; changes go through m_sheet, from which the grid is redrawn.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setMinimumWidth(360);
    countLayout->addWidget(m_grid);
    middle->addWidget(countBox, 1);
    outer->addLayout(middle);

    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("保存"), QStringLiteral("取消")}, &buttons));
    m_save = buttons[0];
    m_save->setEnabled(false);
    connect(m_save, &QPushButton::clicked, this, &TForm_HY_CK::save);
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);

    m_countTools->setEnabled(false);
    m_grid->setEnabled(false);

    // ---- reactions ------------------------------------------------------------------------------
    connect(m_cardField, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString clean = CardPassword::CleanCardText(text);
        if (clean != text) {
            // Steps back by the number of characters removed: "12 3" with the cursor at 3 cleans
            // to "123" and the cursor goes to 2.
            const int pos = m_cardField->cursorPosition() - int(text.size() - clean.size());
            m_cardField->setText(clean);
            m_cardField->setCursorPosition(std::max(0, pos));
        }
    });
    connect(m_query, &QPushButton::clicked, this, [this] { Guarded([this] { lookup(); }); });
    connect(m_ic, &QPushButton::clicked, this, [this] { Guarded([this] { readICCard(); }); });
    connect(addRow, &QPushButton::clicked, this, [this] { Guarded([this] { addItem(); }); });
    connect(deleteRow, &QPushButton::clicked, this, [this] { Guarded([this] { deleteItem(); }); });
    connect(moreCounts, &QPushButton::clicked, this, [this] { Guarded([this] { addCounts(); }); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { Guarded([this] { addCounts(); }); });
    // Enter moves on, except in the card field where it runs the lookup
    // (this window's filter, installed last, sees the key first).
    EnterMovesFocus::install(this);
    m_cardField->installEventFilter(this);
}

TForm_HY_CK::~TForm_HY_CK()
{
    // The boxes lose their focus while they are destroyed, after this
    // window's own members: their signals must not reach it any more.
    for (QObject *child : findChildren<QObject *>()) {
        QObject::disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
}

QLineEdit *TForm_HY_CK::edit(const QString &field) const
{
    return m_panel->edit(field);
}

QComboBox *TForm_HY_CK::combo(const QString &field) const
{
    return m_panel->combo(field);
}

// Looks up by the full caption, colon included; an unknown caption gives an empty text.
QString TForm_HY_CK::shown(const QString &captionText) const
{
    const QLabel *l = m_values.value(captionText);
    return l ? l->text() : QString();
}

// Registers the label twice: m_values finds it by caption, m_valueOrder keeps the order of
// creation that showCard() counts on.
QLabel *TForm_HY_CK::addValue(const QString &captionText)
{
    auto *value = new QLabel(this);
    value->setMinimumWidth(110);
    value->setFrameShape(QFrame::StyledPanel);
    value->setStyleSheet(QStringLiteral("background:#f4f4f4; padding:1px 3px;"));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_values.insert(captionText, value);
    m_valueOrder.append(captionText);
    return value;
}

void TForm_HY_CK::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_prepared) Guarded([this] { prepare(); });
    // prepare() may have loaded the card of InitCardNo and put the focus on an amount; the card
    // field takes it only if no card is there.
    if (!m_card) m_cardField->setFocus();
}

void TForm_HY_CK::prepare()
{
    if (m_prepared) return;
    // Set before the work, so a failure part way does not run the whole load again at the next
    // show.
    m_prepared = true;
    const QSqlDatabase db = DM->db();
    for (const PickList::Item &s : MemberRecord::ServiceItems(db)) m_serviceNames.insert(s.code.toString(), s.name);
    m_panel->loadStaff(db);
    m_ic->setEnabled(Devices::CardReaderUsesLibrary(DM->GetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("0"))));
    // Comes last because lookup() draws the count rows with the service names loaded above.
    if (!InitCardNo.isEmpty()) {
        m_cardField->setText(CardPassword::CleanCardText(InitCardNo));
        lookup();
    }
}

void TForm_HY_CK::resetAmounts()
{
    for (const char *f : {"SCK", "SXY", "KCK", "KQKM"}) edit(QLatin1String(f))->setText(QStringLiteral("0"));
}

void TForm_HY_CK::lookup()
{
    const QString text = CardPassword::CleanCardText(m_cardField->text());
    if (text.isEmpty()) {
        ShowInfo(EnterCardText);
        m_cardField->setFocus();
        return;
    }
    // Amounts typed for the previous card must not carry over to the next one.
    resetAmounts();
    const Lookup found = FindCard(DM->db(), text, DM->GetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("0")));
    // Emptied whether or not the card was found, ready for the next swipe or number.
    m_cardField->clear();
    staffGroup()->setEnabled(true);
    paymentGroup()->setEnabled(true);
    m_card = found.card;
    m_panel->setKind(m_card ? std::optional<QString>(m_card->kind) : std::nullopt);
    // Emptied before the new card's rows are read, so the grid does not show the old ones if no
    // card is found or load() fails.
    m_sheet.clear();
    showCard();
    showCounts();
    const bool loaded = m_card.has_value();
    m_save->setEnabled(loaded);
    m_countTools->setEnabled(loaded);
    m_grid->setEnabled(loaded);
    // The earlier card is already gone at this point: a failed lookup leaves empty labels and a
    // disabled save button.
    if (!loaded) {
        ShowInfo(found.message);
        m_cardField->setFocus();
        return;
    }
    const bool countCard = m_card->kind == CardTypes::CountCard;
    // A count card hides the KCK box and its caption; another kind brings them back, since the
    // window may have shown a count card before.
    m_panel->accountCaption()->setVisible(!countCard);
    edit(QStringLiteral("KCK"))->setVisible(!countCard);
    m_sheet.load(DM->db(), m_card->code);
    showCounts();
    edit(QStringLiteral("SCK"))->setFocus();
    // Selected so that typing replaces the "0" set by resetAmounts().
    edit(QStringLiteral("SCK"))->selectAll();
}

void TForm_HY_CK::showCard()
{
    if (!m_card) {
        for (QLabel *v : std::as_const(m_values)) v->clear();
        return;
    }
    const Card &c = *m_card;
    const QString kind = c.kind.isEmpty() ? QString() : CardTypes::KindPick()->nameOf(c.kind);
    // Same order as PanelCaptions. A validity of "0" stands for no end date and is shown as 长期有效.
    const QStringList texts{c.name,
                            c.sexWord,
                            c.tel,
                            c.idCard,
                            Rounding::NumberEditText(c.points),
                            day(c.registeredAt),
                            yuan(c.spent),
                            day(c.lastSale),
                            c.cardNo,
                            c.typeName,
                            c.validTo == QLatin1String("0") ? QStringLiteral("长期有效") : c.validTo,
                            kind,
                            money(c.balance),
                            money(c.debt),
                            Rounding::NumberEditText(c.serviceDiscount),
                            Rounding::NumberEditText(c.productDiscount),
                            Rounding::NumberEditText(c.servicePoints),
                            Rounding::NumberEditText(c.productPoints),
                            Rounding::NumberEditText(c.depositPoints)};
    // Position i picks the caption and the caption picks the label; stopping at the shorter list
    // keeps both indexes in range.
    for (int i = 0; i < m_valueOrder.size() && i < texts.size(); ++i) m_values[m_valueOrder[i]]->setText(texts[i]);
}

// Rebuilds the grid from scratch with one row per sheet row in the same order; deleteItem() and
// addCounts() use the grid row as the sheet index.
void TForm_HY_CK::showCounts()
{
    // Read before the rows go. After deleting the last of three rows, 2 is clamped to 1; with no
    // current row, -1 becomes 0.
    const int current = m_grid->currentRow();
    m_grid->setRowCount(0);
    const QList<CountRow> &rows = m_sheet.rows();
    for (int r = 0; r < rows.size(); ++r) {
        m_grid->insertRow(r);
        const CountRow &row = rows[r];
        // A service without a known name shows its code. The sheet keeps the price in hundredths,
        // so 1250 is shown as 12.50.
        const QStringList cells{m_serviceNames.value(row.JCXM, row.JCXM), QString::number(row.YC), money(row.JG / 100.0),
                                QString::number(row.JC)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *cell = new QTableWidgetItem(cells[c]);
            if (c > 0) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, cell);
        }
    }
    if (!rows.isEmpty()) m_grid->setCurrentCell(std::clamp(current, 0, int(rows.size()) - 1), 0);
}

void TForm_HY_CK::readICCard()
{
    // F4 comes here without passing the button, so the disabled state has to be tested.
    if (!m_ic->isEnabled()) return;
    QString cardNo;
    if (ICCardMaking::ReadCardNumber(*DM, cardNo) != 0) {
        ShowInfo(QStringLiteral("读取IC卡失败"));
        return;
    }
    // setText() does not emit textEdited, so the cleaning of typed text does not run and is done
    // here.
    m_cardField->setText(CardPassword::CleanCardText(cardNo));
    lookup();
}

void TForm_HY_CK::addItem()
{
    if (!m_card) return;
    const QString entry = QStringLiteral("TForm_SELFW");
    if (!Entries::has(entry)) {
        ShowInfo(MainEntries::NotProvidedText(QStringLiteral("服务项目选择")));
        return;
    }
    const auto results = Entries::open(entry, {{QStringLiteral("MemberCode"), m_card->code}},
                                       {QStringLiteral("SelectedCodes")}, this);
    if (!results) return;
    // One item per call: of several selected codes the first is taken, and an empty list gives an
    // empty code and ends here.
    const QString code = results->value(QStringLiteral("SelectedCodes")).toStringList().value(0);
    if (code.isEmpty()) return;
    m_sheet.add(code);
    showCounts();
    m_grid->setCurrentCell(m_grid->rowCount() - 1, 0);
}

void TForm_HY_CK::deleteItem()
{
    const int r = m_grid->currentRow();
    if (r < 0 || r >= int(m_sheet.rows().size())) return;
    if (!AskYes(QStringLiteral("您是否要删除此记录?"))) return;
    // Changes the sheet that save() later hands to Deposit().
    m_sheet.remove(r);
    showCounts();
}

void TForm_HY_CK::addCounts()
{
    const int r = m_grid->currentRow();
    if (!m_card || r < 0 || r >= int(m_sheet.rows().size())) return;
    const CountRow row = m_sheet.rows()[r];
    std::optional<std::pair<int, qint64>> answer;
    // AskCounts receives and returns the price in hundredths, while the dialog works with the full
    // amount, hence the division by 100 and the conversion back.
    if (AskCounts) {
        answer = AskCounts(this, row.JCXM, row.JG);
    } else {
        TForm_JC dialog(this);
        dialog.ItemCode = row.JCXM;
        dialog.ItemPrice = row.JG / 100.0;
        // The price goes to cents through its two-decimal text because 19.99 * 100 is slightly
        // below 1999 as a double and would lose a cent if cut off.
        if (dialog.exec() == QDialog::Accepted)
            answer = std::make_pair(dialog.AddCounts, Rounding::ToCents(QString::number(dialog.ItemPrice, 'f', 2)));
    }
    if (!answer) return;
    m_sheet.addCounts(r, answer->first, answer->second);
    showCounts();
}

void TForm_HY_CK::save()
{
    Guarded([this] {
        if (!m_card) return;
        Payment payment = m_panel->payment();
        const MemberRecord::Refusal refusal = CheckDeposit(payment);
        if (!refusal.accepted()) {
            ShowInfo(refusal.message);
            // The check names the staff field as a whole; the panel's boxes are numbered, so the
            // focus goes to the first. A field without a box moves no focus.
            const QString field = refusal.field == QLatin1String("SALE_MAN") ? QStringLiteral("SALE_MAN1") : refusal.field;
            if (QWidget *w = m_panel->boxes().value(field)) w->setFocus();
            return;
        }
        // Filled in before the question, so the user confirms with the shares in view.
        m_panel->showShares(payment);
        const QString question = MemberRecord::ConfirmationText(payment);
        const bool yes = Confirm ? Confirm(this, question)
                                 : QMessageBox::question(this, QStringLiteral("确认提示"), question,
                                                         QMessageBox::Ok | QMessageBox::Cancel,
                                                         QMessageBox::Ok) == QMessageBox::Ok;
        if (!yes) return;
        // Blocks a second press while the deposit is being stored.
        m_save->setEnabled(false);
        Result result;
        // A failed deposit leaves the window as it was, to be tried again.
        if (!Guarded([&] { result = Deposit(DM->db(), *m_card, m_sheet, payment); })) {
            m_save->setEnabled(true);
            return;
        }
        // A card lost or changed meanwhile: said, and looked up again before
        // anything can be saved.
        if (!result.refusal.isEmpty()) {
            // The save button stays disabled here; a successful lookup() enables it again.
            ShowInfo(result.refusal);
            return;
        }
        if (result.referrerRewarded) ShowInfo(ReferrerRewardText(result.pointsAdded));
        ShowInfo(SavedText);
        // The ticket follows the receipt setting SYPT: "0" asks, "1" prints,
        // "2" never prints.
        const QString printMode = DM->GetSysParam(QStringLiteral("SYPT"), QStringLiteral("0"));
        if (printMode == QLatin1String("1") ||
            (printMode == QLatin1String("0") && AskYes(QStringLiteral("是否打印存款小票？")))) {
            // Has its own Guarded because the deposit is already stored: a failing ticket must not
            // keep the window from closing through accept().
            Guarded([&] {
                const TicketJob job = DepositTicket(DM->db(), *m_card, payment, result);
                if (PrintTicket) PrintTicket(job, this);
                else TicketOutput::Print(job, this);
            });
        }
        accept();
    });
}

void TForm_HY_CK::keyPressEvent(QKeyEvent *event)
{
    // Works wherever the focus is, as long as the focused widget leaves F4 unhandled.
    if (event->key() == Qt::Key_F4) {
        Guarded([this] { readICCard(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm_HY_CK::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cardField && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Guarded([this] { lookup(); });
            // Swallows the key, so Enter neither moves the focus nor presses a default button.
            // Key_Enter is the one on the number pad.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
