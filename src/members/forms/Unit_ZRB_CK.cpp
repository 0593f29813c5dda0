#include "members/forms/Unit_ZRB_CK.h"

#include "core/DateUtil.h"
#include "core/Devices.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Pickers.h"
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
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace CardDeposit;
using MemberRecord::AmountText;
using MemberRecord::Payment;

namespace {
QLabel *caption(const QString &text, QWidget *parent, bool required = false)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (required) l->setStyleSheet(QStringLiteral("color:#c00000;"));
    return l;
}

QString money(const QVariant &v)
{
    if (v.isNull()) return QStringLiteral("0.00");
    return Rounding::DecimalText(v.toDouble(), 2, Rounding::Tie::HalfAwayFromZero);
}

// "￥#,##0.00"
QString yuan(const QVariant &v)
{
    const double rounded = money(v).toDouble();
    return QStringLiteral("￥") + QLocale(QLocale::English).toString(rounded, 'f', 2);
}

QString day(const QVariant &v)
{
    const QDateTime t = DateUtil::Parse(v);
    return t.isValid() ? DateUtil::Caption(t.date()) : QString();
}

QString plain(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 12);
}

const QStringList PanelCaptions{
    QStringLiteral("会员姓名："), QStringLiteral("会员性别："),   QStringLiteral("联系电话："),
    QStringLiteral("身份证号："), QStringLiteral("会员积分："),   QStringLiteral("登记日期："),
    QStringLiteral("消费总额："), QStringLiteral("最后消费："),   QStringLiteral("会员卡号："),
    QStringLiteral("卡类型："),   QStringLiteral("有效期至："),   QStringLiteral("卡类别："),
    QStringLiteral("卡余额："),   QStringLiteral("欠款金额："),   QStringLiteral("服务折扣："),
    QStringLiteral("产品折扣："), QStringLiteral("服务积分比率："), QStringLiteral("产品积分比率："),
    QStringLiteral("存款积分比率：")};
} // namespace

TForm_HY_CK::TForm_HY_CK(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("会员卡存款/续次"));
    auto *outer = new QVBoxLayout(this);

    // ---- the card ---------------------------------------------------------------------------
    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(caption(QStringLiteral("会员卡号："), this));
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
        const int r = i / 4;
        const int c = (i % 4) * 2;
        panel->addWidget(caption(PanelCaptions[i], this), r, c);
        QLabel *value = addValue(PanelCaptions[i]);
        panel->addWidget(value, r, c + 1);
    }
    for (int c = 1; c < 8; c += 2) panel->setColumnStretch(c, 1);
    outer->addWidget(cardBox);

    auto *middle = new QHBoxLayout;
    // ---- staff and payment ----------------------------------------------------------------------
    auto *left = new QVBoxLayout;
    m_staffGroup = new QGroupBox(QStringLiteral("销售员工"), this);
    auto *sg = new QGridLayout(m_staffGroup);
    for (int i = 0; i < 4; ++i) {
        auto *staff = new QComboBox(this);
        staff->setMinimumWidth(140);
        m_boxes.insert(QStringLiteral("SALE_MAN%1").arg(i + 1), staff);
        m_staffButtons[i] = Inputs::Button(QStringLiteral("..."), this);
        m_staffButtons[i]->setFixedWidth(30);
        connect(m_staffButtons[i], &QPushButton::clicked, this, [this, i] { Guarded([this, i] { pickStaff(i); }); });
        QLineEdit *share = addAmount(QStringLiteral("TC%1").arg(i + 1), 3);
        share->setMaximumWidth(60);
        sg->addWidget(caption(QStringLiteral("员工%1：").arg(i + 1), this), i, 0);
        sg->addWidget(staff, i, 1);
        sg->addWidget(m_staffButtons[i], i, 2);
        sg->addWidget(caption(QStringLiteral("分享比率："), this), i, 3);
        sg->addWidget(share, i, 4);
        sg->addWidget(new QLabel(QStringLiteral("%"), this), i, 5);
        connect(staff, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling) splitShares();
        });
    }
    left->addWidget(m_staffGroup);

    m_paymentGroup = new QGroupBox(QStringLiteral("存款收款"), this);
    auto *pg = new QGridLayout(m_paymentGroup);
    pg->addWidget(caption(QStringLiteral("实收现金："), this, true), 0, 0);
    pg->addWidget(addAmount(QStringLiteral("SCK"), 6), 0, 1);
    pg->addWidget(caption(QStringLiteral("银行卡付："), this), 0, 2);
    pg->addWidget(addAmount(QStringLiteral("SXY"), 6), 0, 3);
    m_accountCaption = caption(QStringLiteral("储值账户存入："), this);
    pg->addWidget(m_accountCaption, 1, 0);
    pg->addWidget(addAmount(QStringLiteral("KCK"), 6, true), 1, 1);
    pg->addWidget(caption(QStringLiteral("本次欠款："), this), 1, 2);
    pg->addWidget(addAmount(QStringLiteral("KQKM"), 6), 1, 3);
    auto *remark = new QLineEdit(this);
    remark->setMaxLength(40);
    m_boxes.insert(QStringLiteral("PSM"), remark);
    pg->addWidget(caption(QStringLiteral("存款备注："), this), 2, 0);
    pg->addWidget(remark, 2, 1, 1, 3);
    auto *manual = new QLineEdit(this);
    manual->setMaxLength(20);
    manual->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^ ']*")), manual));
    m_boxes.insert(QStringLiteral("M_SDNO"), manual);
    pg->addWidget(caption(QStringLiteral("手工单号："), this), 3, 0);
    pg->addWidget(manual, 3, 1, 1, 3);
    left->addWidget(m_paymentGroup);
    left->addStretch();
    middle->addLayout(left, 1);

    // ---- count items ------------------------------------------------------------------------------
    auto *countBox = new QGroupBox(QStringLiteral("计次项目"), this);
    auto *countLayout = new QVBoxLayout(countBox);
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
    connect(edit(QStringLiteral("SCK")), &QLineEdit::textEdited, this, [this] { cashChanged(); });
    connect(edit(QStringLiteral("SXY")), &QLineEdit::textEdited, this, [this] { cashChanged(); });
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
    return qobject_cast<QLineEdit *>(m_boxes.value(field));
}

QComboBox *TForm_HY_CK::combo(const QString &field) const
{
    return qobject_cast<QComboBox *>(m_boxes.value(field));
}

QString TForm_HY_CK::shown(const QString &captionText) const
{
    const QLabel *l = m_values.value(captionText);
    return l ? l->text() : QString();
}

QLineEdit *TForm_HY_CK::addAmount(const QString &field, int digits, bool negative)
{
    auto *e = new QLineEdit(QStringLiteral("0"), this);
    const QString pattern = field.startsWith(QLatin1String("TC"))
                                ? QStringLiteral("100|\\d{0,2}(\\.\\d?)?")
                                : QStringLiteral("%1\\d{0,%2}(\\.\\d{0,2})?").arg(negative ? QStringLiteral("-?") : QString()).arg(digits);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    e->setAlignment(Qt::AlignRight);
    e->installEventFilter(this);
    m_boxes.insert(field, e);
    return e;
}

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
    if (!m_card) m_cardField->setFocus();
}

void TForm_HY_CK::prepare()
{
    if (m_prepared) return;
    m_prepared = true;
    m_filling = true;
    const QSqlDatabase db = DM->db();
    for (const PickList::Item &s : MemberRecord::ServiceItems(db)) m_serviceNames.insert(s.code.toString(), s.name);
    const QList<PickList::Item> staff = Pickers::EmployeeItems(db, true, QStringLiteral(":"));
    const bool byPicker = DM->GetSysParam(QStringLiteral("S_YG"), QStringLiteral("0")) != QLatin1String("0");
    for (int i = 0; i < 4; ++i) {
        QComboBox *c = combo(QStringLiteral("SALE_MAN%1").arg(i + 1));
        c->addItem(QString(), QString());
        for (const PickList::Item &s : staff) c->addItem(s.name, s.code.toString());
        c->setEnabled(!byPicker);
        m_staffButtons[i]->setVisible(byPicker);
    }
    m_ic->setEnabled(Devices::CardReaderUsesLibrary(DM->GetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("0"))));
    m_filling = false;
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
    resetAmounts();
    const Lookup found = FindCard(DM->db(), text, DM->GetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("0")));
    m_cardField->clear();
    m_staffGroup->setEnabled(true);
    m_paymentGroup->setEnabled(true);
    m_card = found.card;
    m_sheet.clear();
    showCard();
    showCounts();
    const bool loaded = m_card.has_value();
    m_save->setEnabled(loaded);
    m_countTools->setEnabled(loaded);
    m_grid->setEnabled(loaded);
    if (!loaded) {
        ShowInfo(found.message);
        m_cardField->setFocus();
        return;
    }
    const bool countCard = m_card->kind == CardTypes::CountCard;
    m_accountCaption->setVisible(!countCard);
    edit(QStringLiteral("KCK"))->setVisible(!countCard);
    m_sheet.load(DM->db(), m_card->code);
    showCounts();
    edit(QStringLiteral("SCK"))->setFocus();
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
    const QStringList texts{c.name,
                            c.sexWord,
                            c.tel,
                            c.idCard,
                            plain(c.points),
                            day(c.registeredAt),
                            yuan(c.spent),
                            day(c.lastSale),
                            c.cardNo,
                            c.typeName,
                            c.validTo == QLatin1String("0") ? QStringLiteral("长期有效") : c.validTo,
                            kind,
                            money(c.balance),
                            money(c.debt),
                            plain(c.serviceDiscount),
                            plain(c.productDiscount),
                            plain(c.servicePoints),
                            plain(c.productPoints),
                            plain(c.depositPoints)};
    for (int i = 0; i < m_valueOrder.size() && i < texts.size(); ++i) m_values[m_valueOrder[i]]->setText(texts[i]);
}

void TForm_HY_CK::showCounts()
{
    const int current = m_grid->currentRow();
    m_grid->setRowCount(0);
    const QList<CountRow> &rows = m_sheet.rows();
    for (int r = 0; r < rows.size(); ++r) {
        m_grid->insertRow(r);
        const CountRow &row = rows[r];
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

void TForm_HY_CK::cashChanged()
{
    if (m_filling || !m_card) return;
    edit(QStringLiteral("KCK"))->setText(MemberRecord::AccountAmount(m_card->kind, edit(QStringLiteral("SCK"))->text(),
                                                                    edit(QStringLiteral("SXY"))->text()));
}

void TForm_HY_CK::splitShares()
{
    if (DM->GetSysParam(QStringLiteral("SY_FXBL"), QStringLiteral("0")) != QLatin1String("1")) {
        for (int i = 1; i <= 4; ++i)
            if (edit(QStringLiteral("TC%1").arg(i))->text().trimmed().isEmpty())
                edit(QStringLiteral("TC%1").arg(i))->setText(QStringLiteral("0"));
        return;
    }
    std::array<bool, 4> filled{};
    for (int i = 0; i < 4; ++i) filled[i] = !combo(QStringLiteral("SALE_MAN%1").arg(i + 1))->currentData().toString().isEmpty();
    const std::array<QString, 4> shares = MemberRecord::SplitShares(filled);
    for (int i = 0; i < 4; ++i) edit(QStringLiteral("TC%1").arg(i + 1))->setText(shares[i]);
}

void TForm_HY_CK::pickStaff(int slot)
{
    const auto results = Entries::open(QStringLiteral("TForm_SYG"), {{QStringLiteral("ShowPositionFilter"), 1}},
                                       {QStringLiteral("SelectedCodes")}, this);
    if (!results) return;
    const QString code = results->value(QStringLiteral("SelectedCodes")).toStringList().value(0);
    QComboBox *c = combo(QStringLiteral("SALE_MAN%1").arg(slot + 1));
    int i = c->findData(code);
    if (i < 0 && !code.isEmpty()) {
        c->addItem(code, code);
        i = c->count() - 1;
    }
    c->setCurrentIndex(std::max(i, 0));
}

void TForm_HY_CK::readICCard()
{
    if (!m_ic->isEnabled()) return;
    QString cardNo;
    if (ICCardMaking::ReadCardNumber(*DM, cardNo) != 0) {
        ShowInfo(QStringLiteral("读取IC卡失败"));
        return;
    }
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
    m_sheet.remove(r);
    showCounts();
}

void TForm_HY_CK::addCounts()
{
    const int r = m_grid->currentRow();
    if (!m_card || r < 0 || r >= int(m_sheet.rows().size())) return;
    const CountRow row = m_sheet.rows()[r];
    std::optional<std::pair<int, qint64>> answer;
    if (AskCounts) {
        answer = AskCounts(this, row.JCXM, row.JG);
    } else {
        TForm_JC dialog(this);
        dialog.ItemCode = row.JCXM;
        dialog.ItemPrice = row.JG / 100.0;
        if (dialog.exec() == QDialog::Accepted)
            answer = std::make_pair(dialog.AddCounts, Rounding::ToCents(QString::number(dialog.ItemPrice, 'f', 2)));
    }
    if (!answer) return;
    m_sheet.addCounts(r, answer->first, answer->second);
    showCounts();
}

Payment TForm_HY_CK::gatherPayment() const
{
    Payment p;
    p.cash = edit(QStringLiteral("SCK"))->text().trimmed();
    p.bank = edit(QStringLiteral("SXY"))->text().trimmed();
    p.account = edit(QStringLiteral("KCK"))->text().trimmed();
    p.debt = edit(QStringLiteral("KQKM"))->text().trimmed();
    p.remark = edit(QStringLiteral("PSM"))->text();
    p.manualNo = edit(QStringLiteral("M_SDNO"))->text().trimmed();
    for (int i = 0; i < 4; ++i) {
        p.staff[i] = combo(QStringLiteral("SALE_MAN%1").arg(i + 1))->currentData().toString();
        p.shares[i] = edit(QStringLiteral("TC%1").arg(i + 1))->text().trimmed();
    }
    for (QString *amount : {&p.bank, &p.debt})
        if (amount->isEmpty()) *amount = QStringLiteral("0");
    return p;
}

void TForm_HY_CK::save()
{
    Guarded([this] {
        if (!m_card) return;
        Payment payment = gatherPayment();
        const MemberRecord::Refusal refusal = CheckDeposit(payment);
        if (!refusal.accepted()) {
            ShowInfo(refusal.message);
            const QString field = refusal.field == QLatin1String("SALE_MAN") ? QStringLiteral("SALE_MAN1") : refusal.field;
            if (QWidget *w = m_boxes.value(field)) w->setFocus();
            return;
        }
        for (int i = 0; i < 4; ++i) edit(QStringLiteral("TC%1").arg(i + 1))->setText(payment.shares[i]);
        const QString question = MemberRecord::ConfirmationText(payment);
        const bool yes = Confirm ? Confirm(this, question)
                                 : QMessageBox::question(this, QStringLiteral("确认提示"), question,
                                                         QMessageBox::Ok | QMessageBox::Cancel,
                                                         QMessageBox::Ok) == QMessageBox::Ok;
        if (!yes) return;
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
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        const QString field = m_boxes.key(qobject_cast<QWidget *>(watched));
        if (QLineEdit *e = edit(field)) {
            if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
            if (field.startsWith(QLatin1String("TC"))) splitShares();
        }
    }
    return QDialog::eventFilter(watched, event);
}
