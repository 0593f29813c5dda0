#include "cashier/forms/Unit_QT_SY.h"

#include "cashier/BedBoard.h"
#include "cashier/forms/Unit_CKPWD.h"
#include "cashier/forms/LinePages.h"
#include "cashier/forms/Unit_HD.h"
#include "cashier/forms/Unit_HY_XFQUERY.h"
#include "cashier/forms/Unit_SelKH.h"
#include "cashier/forms/Unit_SY_JS.h"
#include "cashier/forms/Unit_ShowPic.h"
#include "cashier/forms/Unit_TD.h"
#include "core/Clock.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/MainCommands.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/TradeVariant.h"
#include "core/Unit_DM.h"
#include "core/forms/Entries.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"
#include "core/forms/ListGrid.h"
#include "core/forms/MainEntries.h"
#include "core/forms/TicketOutput.h"
#include "core/forms/Unit_SelCP.h"
#include "core/forms/Unit_Input_PWD.h"
#include "core/forms/Unit_SelFW.h"
#include "members/forms/Unit_KH_Find.h"

#include <algorithm>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

// The dialogs the desk opens in the middle of an operation.
class TForm_QT_SY::Prompts final : public CashierPrompts
{
public:
    explicit Prompts(TForm_QT_SY *owner) : m_owner(owner) {}
    bool PickHeldBill(QString *billNo, QDate *billDate) override
    {
        TForm_TD picker(m_owner);
        if (picker.exec() != QDialog::Accepted || picker.HeldBillNo.isEmpty()) return false;
        *billNo = picker.HeldBillNo;
        *billDate = picker.HeldBillDate.date();
        return true;
    }
    bool PrintTicket(const TicketJob &job) override
    {
        return TicketOutput::Print(job, m_owner, m_owner->m_status).ticketPrinted;
    }
    bool FindMember(int mode, const QString &sql, const QVariantList &values, FoundMember *found) override
    {
        TForm_KH_Find search(m_owner);
        search.FindMode = mode;
        search.FindSQL = sql;
        search.FindValues = values;
        if (search.exec() != QDialog::Accepted) return false;
        *found = {search.FoundCardNo, search.FoundName, search.FoundTel, search.FoundSex};
        return true;
    }
    bool ChooseCard(QString *cardNo) override
    {
        TForm_SELKH chooser(m_owner);
        chooser.CardNo = *cardNo;
        if (chooser.exec() != QDialog::Accepted) return false;
        *cardNo = chooser.CardNo;
        return true;
    }
    bool AskCardPassword(const QString &cardNo, const QString &stored) override
    {
        TForm_CKPWD prompt(m_owner);
        prompt.CardNo = cardNo;
        prompt.CardPassword = stored;
        return prompt.exec() == QDialog::Accepted;
    }
    bool TakePayment(PaymentModel &payment) override { return RunPaymentDialog(payment, m_owner); }
    bool PickServices(const QString &memberCode, QStringList *codes) override
    {
        TForm_SELFW picker(m_owner);
        picker.MemberCode = memberCode;
        if (picker.exec() != QDialog::Accepted) return false;
        *codes = picker.SelectedCodes;
        return !codes->isEmpty();
    }
    bool PickProducts(int pickMode, QStringList *codes) override
    {
        TForm_SELCP picker(m_owner);
        picker.PickMode = pickMode;
        if (picker.exec() != QDialog::Accepted) return false;
        *codes = picker.SelectedCodes;
        return !codes->isEmpty();
    }
    bool Authorise(int rightIndex) override { return AskAuthorisation(rightIndex, m_owner); }
    bool CollectMergeBills(double mainAmount, const QString &mergedManualNos, const QString &mainManualNo,
                           QList<BillMerge::Row> *rows) override
    {
        TForm_HD dialog(m_owner);
        dialog.MainBillAmount = mainAmount;
        dialog.MergedManualNos = mergedManualNos;
        dialog.MainManualNo = mainManualNo;
        if (dialog.exec() != QDialog::Accepted) return false;
        *rows = dialog.rows();
        return !dialog.MergeNumbers.isEmpty();
    }

private:
    TForm_QT_SY *m_owner;
};

namespace {
using C = BillQuery::Criterion;
// "查询项目：" in the order offered.
const C Criteria[] = {C::BillNo, C::OneCardNo, C::MemberCode, C::Phone, C::WalkIn, C::ManualNo, C::StaffCode};

const QString Yes = QStringLiteral("1");

// The rows a key moves through the bill list: Up and Down one, Page Up and
// Page Down a screenful, Ctrl+Home and Ctrl+End to either end (any number
// past it); 0 for any other key.
int BillListStep(const QTableView &view, const QKeyEvent &key)
{
    const int page =
        std::max(1, view.viewport()->height() / std::max(1, view.verticalHeader()->defaultSectionSize()) - 1);
    const int end = (key.modifiers() & Qt::ControlModifier) ? 1 << 30 : 0;
    switch (key.key()) {
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Down:
        return 1;
    case Qt::Key_PageUp:
        return -page;
    case Qt::Key_PageDown:
        return page;
    case Qt::Key_Home:
        return -end;
    case Qt::Key_End:
        return end;
    default:
        return 0;
    }
}

QString DayText(const QVariant &v)
{
    if (v.toString() == QLatin1String("0")) return QStringLiteral("不限");
    const QDate d = DateUtil::Parse(v).date();
    return d.isValid() ? d.toString(QStringLiteral("yyyy年MM月dd日")) : QString();
}

QString CardKindName(const QString &code)
{
    static const QHash<QString, QString> kinds = {{"1001", "储值卡"}, {"1002", "计次卡"}, {"1003", "折扣卡"},
                                                  {"1004", "积分卡"}, {"1005", "储值计次卡"}};
    return kinds.value(code);
}

QLabel *Caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A read-only amount in large red figures ("合计金额", "应收金额"): the
// figures get smaller as the amount grows, so every digit a bill can reach
// shows in the box.
class AmountBox final : public QLineEdit
{
public:
    explicit AmountBox(QWidget *parent) : QLineEdit(parent)
    {
        setReadOnly(true);
        setAlignment(Qt::AlignRight);
        setStyleSheet(QStringLiteral("color: #c00000;"));
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(LargestPixels);
        setFont(f);
        connect(this, &QLineEdit::textChanged, this, [this] { fit(); });
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLineEdit::resizeEvent(event);
        fit();
    }

private:
    static constexpr int LargestPixels = 16, SmallestPixels = 7;
    void fit()
    {
        const int room = contentsRect().width() - textMargins().left() - textMargins().right() - 6;
        QFont f = font();
        int pixels = LargestPixels;
        for (; pixels > SmallestPixels; --pixels) {
            f.setPixelSize(pixels);
            if (QFontMetrics(f).horizontalAdvance(text()) <= room) break;
        }
        f.setPixelSize(pixels);
        if (f != font()) setFont(f);
    }
};
} // namespace

TForm_QT_SY::TForm_QT_SY(QWidget *parent) : TForm_QT_SY(nullptr, parent) {}

TForm_QT_SY::TForm_QT_SY(std::unique_ptr<CashierPrompts> prompts, QWidget *parent)
    : QDialog(parent), m_prompts(prompts ? std::move(prompts)
                                         : std::unique_ptr<CashierPrompts>(std::make_unique<Prompts>(this))),
      m_desk(std::make_unique<CashierDesk>(DM->db(), *m_prompts))
{
    setWindowTitle(QStringLiteral("前台收银"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addWidget(buildToolBar());
    m_number = new QLabel(this);
    m_number->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; color: #0050a0;"
                                           "background: #dfe9f5; padding: 2px 6px;"));
    layout->addWidget(m_number);
    layout->addWidget(buildCardEntry());
    layout->addWidget(buildMemberPanel());
    layout->addWidget(buildBillPanel(), 3);
    m_queryPanel = buildQueryPanel();
    layout->addWidget(m_queryPanel);
    m_listPanel = buildListPanel();
    layout->addWidget(m_listPanel, 2);
    // The status line: where the last receipt went when not to the ticket
    // printer of the settings.
    m_status = new QLabel(this);
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);

    // Keys of the window; each works only while its button is on.
    const QList<std::pair<QKeySequence, QString>> keys = {
        {Qt::Key_F2, QStringLiteral("开单[F2]")}, {Qt::Key_F3, QStringLiteral("提单[F3]")},
        {Qt::Key_F4, QStringLiteral("IC卡刷卡")},  {Qt::Key_F6, QStringLiteral("结算[F6]")},
        {Qt::Key_F7, QStringLiteral("挂单[F7]")},  {Qt::Key_F10, QStringLiteral("办卡[F10]")},
        {Qt::Key_F11, QStringLiteral("存款[F11]")}};
    for (const auto &[key, caption] : keys) {
        auto *shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this, caption] {
            QAbstractButton *b = button(caption);
            if (b && b->isEnabled() && b->isVisibleTo(this)) b->click();
        });
    }

    // Creation: the item names, the rights, the reader button, the trade
    // variant, the hidden flow, today's bills.
    const bool prices = DM->CanChangePrice == 1;
    m_reduction->setReadOnly(!prices);
    m_reduction->setStyleSheet(prices ? QStringLiteral("background: white;") : QStringLiteral("background: #e0e0e0;"));
    const QString ic = DM->GetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("0"));
    m_icButton->setVisible(ic == QLatin1String("2") || ic == QLatin1String("3"));
    const QString trade = DM->TradeVariant;
    const bool known = TradeVariant::IsKnown(trade);
    m_perm->setVisible(!known || trade == TradeVariant::Hair);
    m_body->setVisible(!known || trade == TradeVariant::Beauty);

    if (DM->HideCashierFlow == Yes) {
        // A fixed dialog without the query panel and the bill list.
        m_queryPanel->hide();
        m_listPanel->hide();
        const int width = qMax(layout->sizeHint().width(), 1000);
        setFixedSize(width, 600);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    } else {
        resize(1016, 700);
    }
    run([this] { m_desk->TodaysBills(); });
}

TForm_QT_SY::~TForm_QT_SY()
{
    // The window stops filtering the bill list's views before they go: while
    // they are destroyed they still send events, and the grid that owns them
    // is no longer whole.
    for (QWidget *w : std::as_const(m_filteredGridWidgets))
        if (w) w->removeEventFilter(this);
    m_grid = nullptr;
    // The grids go before the desk whose bill list and lines they show.
    delete m_listPanel;
    delete m_pages;
    for (LinePageModel *model : m_lineModels) delete model;
}

QAbstractButton *TForm_QT_SY::addButton(const QString &caption, QWidget *parent, bool tool, const QString &key)
{
    QAbstractButton *b;
    if (tool) {
        auto *t = new QToolButton(parent);
        t->setText(caption);
        t->setAutoRaise(true);
        t->setToolButtonStyle(Qt::ToolButtonTextOnly);
        t->setMinimumHeight(30);
        b = t;
    } else {
        auto *p = new QPushButton(caption, parent);
        p->setAutoDefault(false);
        b = p;
    }
    b->setFocusPolicy(Qt::NoFocus);
    // One entry per button: a second button of the same caption would take
    // the first one's place, and the enabling would reach the wrong one.
    const QString name = key.isEmpty() ? caption : key;
    Q_ASSERT(!m_buttons.contains(name));
    m_buttons.insert(name, b);
    return b;
}

void TForm_QT_SY::run(const std::function<void()> &work)
{
    Guarded(work);
    refresh();
}

// ---- building -------------------------------------------------------------------------

QWidget *TForm_QT_SY::buildToolBar()
{
    auto *bar = new QFrame(this);
    bar->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(0);
    const QStringList captions = {"开单[F2]", "取消", "结算", "挂单", "撤单", "提单[F3]", "删除", "办卡[F10]",
                                  "存款[F11]", "合单", "预览", "打印", "打印留底", "开钱箱"};
    for (const QString &c : captions) row->addWidget(addButton(c, bar, true));
    m_perm = new QToolButton(bar);
    m_perm->setText(QStringLiteral("染烫"));
    m_perm->setAutoRaise(true);
    m_perm->setMinimumHeight(30);
    m_perm->setFocusPolicy(Qt::NoFocus);
    m_perm->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_perm);
    menu->addAction(QStringLiteral("烫发资料"), this, [this] { openRecord(QStringLiteral("TForm_SY_TFZL")); });
    menu->addAction(QStringLiteral("染发资料"), this, [this] { openRecord(QStringLiteral("TForm_SY_RFZL")); });
    m_perm->setMenu(menu);
    row->addWidget(m_perm);
    m_body = addButton(QStringLiteral("美体"), bar, true);
    row->addWidget(m_body);
    row->addWidget(addButton(QStringLiteral("退出"), bar, true));
    row->addStretch();

    auto on = [this](const QString &caption, std::function<void()> work) {
        connect(m_buttons.value(caption), &QAbstractButton::clicked, this, [this, work] { run(work); });
    };
    // The new bill's card entry takes the focus once refresh() has unlocked it.
    connect(m_buttons.value(QStringLiteral("开单[F2]")), &QAbstractButton::clicked, this, [this] {
        run([this] { m_desk->BtnNewClick(); });
        if (!m_desk->bill() || m_desk->bill()->state() != SalesBill::State::New) return;
        m_pages->setCurrentIndex(0);
        m_cardEntry->setFocus();
    });
    on(QStringLiteral("取消"), [this] { m_desk->BtnUndoClick(); });
    on(QStringLiteral("挂单"), [this] { m_desk->Btn_GdClick(); });
    on(QStringLiteral("删除"), [this] { m_desk->BtnDeleteClick(); });
    on(QStringLiteral("提单[F3]"), [this] {
        if (m_desk->BtnUpOneLevelClick() && m_desk->bill()) {
            const QDate day = DateUtil::Parse(m_desk->bill()->head().value("RU_DATE")).date();
            m_from->setDate(day);
            m_to->setDate(day);
            m_criterion->setCurrentIndex(m_criterion->findData(int(C::BillNo)));
            m_value->setText(m_desk->bill()->billNo());
        }
    });
    on(QStringLiteral("开钱箱"), [] { MainCommands::OpenCashBoxOnRequest(); });
    on(QStringLiteral("办卡[F10]"), [this] { MainEntries::Run(QStringLiteral("会员办卡"), this); });
    on(QStringLiteral("存款[F11]"), [this] {
        const SalesBill *bill = m_desk->bill();
        MainEntries::DepositCardNo = bill ? bill->head().text("CARDNO") : QString();
        const bool hasCard = !MainEntries::DepositCardNo.isEmpty();
        MainEntries::Run(QStringLiteral("会员存款续次"), this);
        if (hasCard) m_desk->LoadBillLines();
    });
    on(QStringLiteral("美体"), [this] { openRecord(QStringLiteral("TForm_SY_MTZL")); });
    on(QStringLiteral("预览"), [this] { m_desk->PreviewReceipt(); });
    on(QStringLiteral("打印"), [this] { m_desk->PrintReceipt(); });
    on(QStringLiteral("打印留底"), [this] { m_desk->PrintStaffCopy(); });
    on(QStringLiteral("结算"), [this] { m_desk->Btn_JSClick(); });
    on(QStringLiteral("撤单"), [this] { m_desk->CancelJSClick(); });
    on(QStringLiteral("合单"), [this] { m_desk->BtnHDClick(); });
    connect(m_buttons.value(QStringLiteral("退出")), &QAbstractButton::clicked, this, &TForm_QT_SY::reject);
    return bar;
}

QWidget *TForm_QT_SY::buildCardEntry()
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("会员刷卡："), box));
    m_cardEntry = new QLineEdit(box);
    m_cardEntry->setPlaceholderText(QStringLiteral("可以录入卡号、手机号、姓名简码"));
    m_cardEntry->setMinimumWidth(200);
    row->addWidget(m_cardEntry);
    for (const char *c : {"查找会员", "IC卡刷卡", "会员消费", "散客消费"})
        row->addWidget(addButton(QString::fromUtf8(c), box));
    m_icButton = m_buttons.value(QStringLiteral("IC卡刷卡"));
    // A walk-in bill by keyboard: Tab from the card entry reaches "散客消费",
    // and Enter presses it.
    QAbstractButton *walkIn = m_buttons.value(QStringLiteral("散客消费"));
    walkIn->setFocusPolicy(Qt::StrongFocus);
    EnterMovesFocus::installOn(walkIn);
    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("客户来源："), box));
    m_source = new QComboBox(box);
    m_source->addItem(QStringLiteral("正常"), 0);
    m_source->addItem(QStringLiteral("内创"), 1);
    m_source->addItem(QStringLiteral("外创"), 2);
    row->addWidget(m_source);
    m_oldCustomer = new QCheckBox(QStringLiteral("老客"), box);
    row->addWidget(m_oldCustomer);
    row->addStretch();
    setTabOrder(m_cardEntry, walkIn);
    m_editables << m_cardEntry << m_buttons.value(QStringLiteral("查找会员")) << m_icButton
                << m_buttons.value(QStringLiteral("会员消费")) << m_buttons.value(QStringLiteral("散客消费"))
                << m_source << m_oldCustomer;
    // Member identification: the card entry keeps neither blanks nor single
    // quotes; Enter looks the text up.
    m_cardEntry->installEventFilter(this);
    connect(m_cardEntry, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_desk->setCardEntry(t);
        if (m_desk->cardEntry() != t) m_cardEntry->setText(m_desk->cardEntry());
    });
    connect(m_cardEntry, &QLineEdit::returnPressed, this,
            [this] { identify([this] { return m_desk->LookupCard(); }); });
    connect(m_buttons.value(QStringLiteral("会员消费")), &QAbstractButton::clicked, this,
            [this] { identify([this] { return m_desk->IdentifyMember(); }); });
    connect(m_buttons.value(QStringLiteral("查找会员")), &QAbstractButton::clicked, this,
            [this] { identify([this] { return m_desk->BtnFindMemberClick(); }); });
    connect(m_icButton, &QAbstractButton::clicked, this,
            [this] { identify([this] { return m_desk->ReadICCard(); }); });
    connect(m_buttons.value(QStringLiteral("散客消费")), &QAbstractButton::clicked, this, [this] {
        identify([this] {
            m_desk->MakeWalkIn();
            return true;
        });
    });
    connect(m_source, &QComboBox::currentIndexChanged, this, [this] {
        headEdited("KLY", m_source->currentData());
        customersFromSex();
    });
    connect(m_oldCustomer, &QCheckBox::toggled, this, [this](bool on) { headEdited("KH_QK", on ? 1 : 0); });
    return box;
}

QWidget *TForm_QT_SY::buildMemberPanel()
{
    auto *box = new QGroupBox(this);
    box->setStyleSheet(QStringLiteral("QGroupBox { background: #f4f7fb; }"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(4);
    const QList<std::pair<const char *, const char *>> fields = {
        {"会员卡号：", "CARDNO"},     {"会员编码：", "HBM"},    {"此会员总消费：", "XFSUM"}, {"卡类别：", "KLB"},
        {"卡余额：", "KYE"},          {"此卡有效期到：", "VKK"}, {"卡名称：", "KNAME"},      {"会员欠款：", "QK"},
        {"会员开卡日期：", "KKDATE"}, {"服务折扣：", "FWZK"},   {"会员积分：", "KJF"},      {"上次消费日期：", "LDATE"},
        {"产品折扣：", "CPZK"},       {"卡总余次：", "JCC"}};
    for (int i = 0; i < fields.size(); ++i) {
        auto *value = new QLabel(box);
        value->setMinimumWidth(100);
        value->setStyleSheet(QStringLiteral("color: #0050a0;"));
        grid->addWidget(Caption(QString::fromUtf8(fields[i].first), box), i / 4, (i % 4) * 2);
        grid->addWidget(value, i / 4, (i % 4) * 2 + 1);
        m_memberFields.insert(QString::fromLatin1(fields[i].second), value);
    }
    grid->addWidget(Caption(QStringLiteral("会员备注："), box), 4, 0);
    m_memberRemark = new QLabel(box);
    m_memberRemark->setStyleSheet(QStringLiteral("color: #0050a0;"));
    grid->addWidget(m_memberRemark, 4, 1, 1, 5);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(addButton(QStringLiteral("消费查询"), box));
    buttons->addWidget(addButton(QStringLiteral("计次项目余次查询"), box));
    grid->addLayout(buttons, 3, 4, 2, 4, Qt::AlignRight | Qt::AlignBottom);
    m_photo = new QLabel(box);
    m_photo->setFixedSize(84, 100);
    m_photo->setFrameShape(QFrame::Box);
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setCursor(Qt::PointingHandCursor);
    m_photo->installEventFilter(this);
    grid->addWidget(m_photo, 0, 8, 5, 1);
    grid->setColumnStretch(7, 1);

    connect(m_buttons.value(QStringLiteral("消费查询")), &QAbstractButton::clicked, this, [this] {
        const SalesBill *bill = m_desk->bill();
        if (!bill) return;
        Guarded([this, bill] {
            TForm_HY_QUERY query(this);
            query.MemberCode = bill->head().text("KH_ID");
            query.MemberName = bill->head().text("KH_NAME");
            query.CardNo = bill->head().text("CARDNO");
            query.exec();
        });
    });
    // Taking a count item as a line comes with line entry.
    connect(m_buttons.value(QStringLiteral("计次项目余次查询")), &QAbstractButton::clicked, this,
            [this] { addCountItem(); });
    return box;
}

QWidget *TForm_QT_SY::buildBillPanel()
{
    auto *panel = new QWidget(this);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);

    auto *left = new QVBoxLayout;
    // Customer and head panels; Enter moves from field to field.
    auto *fields = new QWidget(panel);
    auto *customer = new QGridLayout(fields);
    customer->setContentsMargins(0, 0, 0, 0);
    customer->setVerticalSpacing(2);
    m_name = new QLineEdit(fields);
    m_sex = new QComboBox(fields);
    m_sex->addItem(QStringLiteral("男"), QStringLiteral("1001"));
    m_sex->addItem(QStringLiteral("女"), QStringLiteral("1002"));
    m_kind = new QComboBox(fields);
    m_kind->addItem(QStringLiteral("会员"), QStringLiteral("1001"));
    m_kind->addItem(QStringLiteral("散客"), QStringLiteral("1002"));
    m_kind->setEnabled(false); // never edited by hand
    m_tel = new QLineEdit(fields);
    m_men = new QSpinBox(fields);
    m_women = new QSpinBox(fields);
    m_men->setRange(0, 100);
    m_women->setRange(0, 100);
    m_bed = new QLineEdit(fields);
    m_tag = new QLineEdit(fields);
    m_bed->setReadOnly(true);
    m_tag->setReadOnly(true);
    auto *bedPick = addButton(QStringLiteral("…床位"), fields);
    auto *tagPick = addButton(QStringLiteral("…手牌"), fields);
    bedPick->setText(QStringLiteral("…"));
    tagPick->setText(QStringLiteral("…"));
    bedPick->setFixedWidth(28);
    tagPick->setFixedWidth(28);
    QLabel *bedCaption = Caption(QStringLiteral("房间床位："), fields);
    QLabel *tagCaption = Caption(QStringLiteral("手牌："), fields);
    // Caption and field pairs: row, column, caption, field.
    const QList<std::tuple<int, int, const char *, QWidget *>> pairs = {
        {0, 0, "顾客姓名：", m_name}, {0, 2, "性别：", m_sex},       {0, 4, "顾客类型：", m_kind},
        {0, 6, "电话：", m_tel},      {1, 0, "男客人数：", m_men}, {1, 2, "女客人数：", m_women}};
    for (const auto &[r, c, caption, field] : pairs) {
        customer->addWidget(Caption(QString::fromUtf8(caption), fields), r, c);
        customer->addWidget(field, r, c + 1, 1, field == m_tel ? 2 : 1);
    }
    customer->addWidget(bedCaption, 1, 4);
    customer->addWidget(m_bed, 1, 5);
    customer->addWidget(bedPick, 1, 6);
    customer->addWidget(tagCaption, 1, 7);
    auto *tagRow = new QHBoxLayout;
    tagRow->setSpacing(0);
    tagRow->addWidget(m_tag);
    tagRow->addWidget(tagPick);
    customer->addLayout(tagRow, 1, 8);
    m_spotWidgets << bedCaption << m_bed << bedPick << tagCaption << m_tag << tagPick;
    left->addWidget(fields);
    EnterMovesFocus::install(fields);
    m_editables << m_name << m_sex << m_tel << m_men << m_women << bedPick << tagPick;
    connect(bedPick, &QAbstractButton::clicked, this, [this] { pickSpot(true); });
    connect(tagPick, &QAbstractButton::clicked, this, [this] { pickSpot(false); });

    left->addWidget(buildLinePages(), 1);
    left->addWidget(buildLineEntryBar());
    row->addLayout(left, 1);

    // Totals.
    auto *totalsBox = new QGroupBox(panel);
    auto *totals = new QGridLayout(totalsBox);
    totals->setContentsMargins(4, 4, 4, 4);
    m_total = new AmountBox(totalsBox);
    m_due = new AmountBox(totalsBox);
    m_reduction = new QDoubleSpinBox(totalsBox);
    m_reduction->setRange(0, 999999);
    m_reduction->setDecimals(2);
    m_reduction->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_reduction->setKeyboardTracking(false); // taken when left or on Enter, not per key
    m_reduction->setAlignment(Qt::AlignRight);
    m_memo = new QLineEdit(totalsBox);
    m_memo->setEnabled(false);
    m_manualNo = new QLineEdit(totalsBox);
    const QList<std::pair<const char *, QWidget *>> rows = {{"合计金额：", m_total},
                                                           {"优惠金额：", m_reduction},
                                                           {"应收金额：", m_due},
                                                           {"消费备注：", m_memo},
                                                           {"手工单号：", m_manualNo}};
    for (int r = 0; r < rows.size(); ++r) {
        totals->addWidget(Caption(QString::fromUtf8(rows[r].first), totalsBox), r, 0);
        totals->addWidget(rows[r].second, r, 1);
    }
    QAbstractButton *settle = addButton(QStringLiteral("结算[F6]"), totalsBox);
    QAbstractButton *hold = addButton(QStringLiteral("挂单[F7]"), totalsBox);
    settle->setMinimumHeight(34);
    hold->setMinimumHeight(34);
    totals->addWidget(settle, 5, 0, 1, 2);
    totals->addWidget(hold, 6, 0, 1, 2);
    totals->setRowStretch(7, 1);
    totalsBox->setFixedWidth(220);
    row->addWidget(totalsBox);
    m_editables << m_manualNo;
    // Enter in "优惠金额" moves to "应收金额"; Enter there settles.
    m_reduction->installEventFilter(this);
    m_due->installEventFilter(this);
    connect(settle, &QAbstractButton::clicked, this, [this] { run([this] { m_desk->Btn_JSClick(); }); });
    connect(hold, &QAbstractButton::clicked, this, [this] { run([this] { m_desk->Btn_GdClick(); }); });

    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &t) { headEdited("KH_NAME", t); });
    connect(m_tel, &QLineEdit::textEdited, this, [this](const QString &t) { headEdited("KH_TEL", t); });
    connect(m_manualNo, &QLineEdit::textEdited, this, [this](const QString &t) { headEdited("M_SDNO", t); });
    connect(m_sex, &QComboBox::currentIndexChanged, this, [this] {
        headEdited("KH_SEX", m_sex->currentData());
        customersFromSex();
    });
    connect(m_men, &QSpinBox::valueChanged, this, [this](int v) { headEdited("C_MK", v); });
    connect(m_women, &QSpinBox::valueChanged, this, [this](int v) { headEdited("C_WK", v); });
    connect(m_reduction, &QDoubleSpinBox::valueChanged, this, [this](double v) { headEdited("M_YH", v); });
    return panel;
}

QWidget *TForm_QT_SY::buildQueryPanel()
{
    auto *panel = new QWidget(this);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    m_from = new QDateEdit(Clock::today(), panel);
    m_to = new QDateEdit(Clock::today(), panel);
    for (QDateEdit *d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_criterion = new QComboBox(panel);
    m_criterion->addItem(QString(), int(C::DatesOnly));
    for (C c : Criteria) m_criterion->addItem(BillQuery::CriterionCaption(c), int(c));
    m_value = new QLineEdit(panel);
    row->addWidget(new QLabel(QStringLiteral("查询日期："), panel));
    row->addWidget(m_from);
    row->addWidget(new QLabel(QStringLiteral("到："), panel));
    row->addWidget(m_to);
    row->addWidget(new QLabel(QStringLiteral("查询项目："), panel));
    row->addWidget(m_criterion);
    row->addWidget(new QLabel(QStringLiteral("值："), panel));
    row->addWidget(m_value, 1);
    QAbstractButton *query = addButton(QStringLiteral("查 询"), panel);
    QAbstractButton *today = addButton(QStringLiteral("今日单据"), panel);
    row->addWidget(query);
    row->addWidget(today);
    connect(m_value, &QLineEdit::textChanged, this, [this](const QString &t) {
        const QString clean = BillQuery::CleanValue(t);
        if (clean != t) m_value->setText(clean);
    });
    connect(m_criterion, &QComboBox::activated, this, [this] { m_value->setFocus(); });
    connect(m_value, &QLineEdit::returnPressed, this, [this] { runQuery(); });
    connect(query, &QAbstractButton::clicked, this, [this] { runQuery(); });
    connect(today, &QAbstractButton::clicked, this, [this] {
        if (unsavedWorkKept()) return;
        m_from->setDate(Clock::today());
        m_to->setDate(Clock::today());
        m_criterion->setCurrentIndex(0);
        Inputs::Empty(m_value);
        run([this] { m_desk->TodaysBills(); });
    });
    return panel;
}

QWidget *TForm_QT_SY::buildListPanel()
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_grid = new ListGrid(panel);
    m_grid->setModel(&m_desk->bills());
    m_grid->setReadOnly(true);
    m_grid->setFrozenColumns(1);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    // The bill changes by a click, or by Up and Down (eventFilter); the
    // wheel does nothing.
    for (QWidget *w : {static_cast<QWidget *>(m_grid->view()), m_grid->view()->viewport(),
                       static_cast<QWidget *>(m_grid->frozenView()), m_grid->frozenView()->viewport()}) {
        w->installEventFilter(this);
        m_filteredGridWidgets << w;
    }
    layout->addWidget(m_grid);
    auto *legend = new QLabel(QStringLiteral("颜色：<span style='color:red'>■</span>表示记录未结算 "
                                             "<span style='color:fuchsia'>■</span>表示记录有欠款。"),
                              panel);
    layout->addWidget(legend);
    auto clicked = [this](const QModelIndex &index) {
        run([this, index] {
            if (!unsavedWorkKept()) m_desk->SelectBill(index.row());
        });
    };
    connect(m_grid->view(), &QTableView::clicked, this, clicked);
    if (m_grid->frozenView()) connect(m_grid->frozenView(), &QTableView::clicked, this, clicked);
    return panel;
}

// ---- showing ---------------------------------------------------------------------------

void TForm_QT_SY::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    prepare();
}

void TForm_QT_SY::prepare()
{
    if (m_prepared) return;
    m_prepared = true;
    const QString trade = DM->TradeVariant;
    if (trade == TradeVariant::Hair || trade == TradeVariant::Consultant)
        for (QWidget *w : m_spotWidgets) w->setVisible(false);
    run([this] { m_desk->OpenFromBoard({BoardBedName, BoardBedId, BoardTagName, BoardTagId, BoardBillNo}); });
    if (!BoardBillNo.isEmpty()) {
        m_criterion->setCurrentIndex(m_criterion->findData(int(C::BillNo)));
        m_value->setText(BoardBillNo);
    }
    if (m_desk->bill() && m_desk->bill()->state() == SalesBill::State::New) m_cardEntry->setFocus();
}

void TForm_QT_SY::refresh()
{
    m_filling = true;
    showBill();
    showMember();
    showLines();
    m_filling = false;
    applyActions();
    if (m_desk->currentRow() >= 0)
        m_grid->setCurrentRow(m_desk->currentRow());
    else
        m_grid->view()->clearSelection();
}

void TForm_QT_SY::showBill()
{
    const SalesBill *bill = m_desk->bill();
    const BillRow *head = bill ? &bill->head() : nullptr;
    auto text = [head](const char *c) { return head ? head->text(c) : QString(); };
    m_number->setText(QStringLiteral("单号：") + text("DNO"));
    m_name->setText(text("KH_NAME"));
    m_tel->setText(text("KH_TEL"));
    m_sex->setCurrentIndex(head ? m_sex->findData(text("KH_SEX")) : -1);
    m_kind->setCurrentIndex(head ? m_kind->findData(text("KH_TYPE")) : -1);
    m_men->setValue(head ? int(head->whole("C_MK")) : 0);
    m_women->setValue(head ? int(head->whole("C_WK")) : 0);
    m_bed->setText(text("FJCW"));
    m_tag->setText(text("SP"));
    m_source->setCurrentIndex(qMax(0, m_source->findData(head ? int(head->whole("KLY")) : 0)));
    m_oldCustomer->setChecked(head && head->whole("KH_QK") == 1);
    m_total->setText(head ? Rounding::Text2(head->number("M_HJ")) : QString());
    m_due->setText(head ? Rounding::Text2(head->number("M_YS")) : QString());
    m_reduction->setValue(head ? head->number("M_YH") : 0);
    m_memo->setText(text("RU_MEMO"));
    m_manualNo->setText(text("M_SDNO"));
}

void TForm_QT_SY::showMember()
{
    const QVariantMap &m = m_desk->member();
    for (auto it = m_memberFields.begin(); it != m_memberFields.end(); ++it) {
        const QVariant v = m.value(it.key());
        QString shown = v.toString();
        if (it.key() == QLatin1String("KLB"))
            shown = CardKindName(shown);
        else if (it.key() == QLatin1String("VKK") || it.key() == QLatin1String("KKDATE") ||
                 it.key() == QLatin1String("LDATE"))
            shown = DayText(v);
        else if (!v.isNull() && (it.key() == QLatin1String("KYE") || it.key() == QLatin1String("XFSUM") ||
                                 it.key() == QLatin1String("QK")))
            shown = Rounding::Text2(v.toDouble());
        it.value()->setText(shown);
    }
    m_memberRemark->setText(m.value(QStringLiteral("SM")).toString());
    m_photoBytes = m.value(QStringLiteral("PIC")).toByteArray();
    QPixmap photo;
    if (!m_photoBytes.isEmpty() && photo.loadFromData(m_photoBytes))
        m_photo->setPixmap(photo.scaled(m_photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_photo->clear();
}

void TForm_QT_SY::applyActions()
{
    const CashierDesk::Actions a = m_desk->ApplyBillState();
    auto enable = [this](const char *caption, bool on) {
        if (QAbstractButton *b = m_buttons.value(QString::fromUtf8(caption))) b->setEnabled(on);
    };
    enable("开单[F2]", a.newBill);
    enable("取消", a.discard);
    enable("挂单", a.hold);
    enable("挂单[F7]", a.hold);
    enable("结算", a.settle);
    enable("结算[F6]", a.settle);
    enable("合单", a.merge);
    enable("删除", a.remove);
    enable("撤单", a.undo);
    enable("消费查询", a.memberQuery);
    enable("计次项目余次查询", a.countQuery);
    for (QWidget *w : m_editables) w->setEnabled(a.editable);
    // Identified members keep their customer fields; a walk-in's are typed.
    const bool member = m_desk->bill() && m_desk->bill()->head().text("KH_TYPE") == SalesBill::CustomerMember;
    for (QWidget *w : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_sex), static_cast<QWidget *>(m_tel)})
        w->setEnabled(a.editable && !member);
    m_reduction->setEnabled(a.editable && a.reduction);
}

// ---- input ---------------------------------------------------------------------------------

void TForm_QT_SY::headEdited(const char *column, const QVariant &value)
{
    if (m_filling || !m_desk->bill()) return;
    SalesBill &bill = *m_desk->bill();
    if (QByteArray(column) == "M_YH") {
        // The desk refuses a reduction above the total and sets it back to 0.
        if (!m_desk->SetReduction(Rounding::PlainText(value.toDouble()))) {
            const QSignalBlocker block(m_reduction);
            m_reduction->setValue(bill.head().number("M_YH"));
        }
        m_due->setText(Rounding::Text2(bill.head().number("M_YS")));
    } else {
        bill.head().set(column, value);
    }
    applyActions();
}

void TForm_QT_SY::identify(const std::function<bool()> &work)
{
    if (!m_desk->bill()) return;
    bool done = false;
    run([&] { done = work(); });
    // The first line page; the card entry shows what the desk left in it.
    m_pages->setCurrentIndex(0);
    m_cardEntry->setText(m_desk->cardEntry());
    // A member or walk-in customer taken: the services are typed next. A
    // card refused or a search cancelled: the cursor stays in the card entry.
    QWidget *next = done ? static_cast<QWidget *>(m_lineGrids[0]->view()) : m_cardEntry;
    if (next->isEnabled()) next->setFocus();
}

void TForm_QT_SY::customersFromSex()
{
    if (m_filling || !m_desk->bill()) return;
    CashierDesk::CustomersFromSex(m_desk->bill()->head(), true);
    m_filling = true;
    m_men->setValue(int(m_desk->bill()->head().whole("C_MK")));
    m_women->setValue(int(m_desk->bill()->head().whole("C_WK")));
    m_filling = false;
}

void TForm_QT_SY::chooseBillByKey(int step)
{
    ListModel &bills = m_desk->bills();
    const int count = bills.rowCountLoaded();
    if (count == 0) return;
    int from = m_desk->currentRow() >= 0 ? m_desk->currentRow() : m_grid->currentRow();
    if (from < 0) from = step < 0 ? count : -1; // a new bill: Up from the end, Down from the start
    const int row = std::clamp(from + step, 0, count - 1);
    if (row == from) return;
    while (row >= bills.rowCount() && bills.canFetchMore({}))
        bills.fetchMore({});
    run([this, row] {
        if (!unsavedWorkKept()) m_desk->SelectBill(row);
    });
}

void TForm_QT_SY::runQuery()
{
    const auto c = C(m_criterion->currentData().toInt());
    run([this, c] {
        if (!unsavedWorkKept()) m_desk->BTN_SEL_TDClick(c, m_value->text(), m_from->date(), m_to->date());
    });
}

void TForm_QT_SY::pickSpot(bool bed)
{
    if (!m_desk->bill()) return;
    const QStringList names = bed ? QStringList{QStringLiteral("BoardBedName"), QStringLiteral("BoardBedId")}
                                  : QStringList{QStringLiteral("BoardTagName"), QStringLiteral("BoardTagId")};
    const auto chosen =
        Entries::open(QStringLiteral("TForm_CWSP_SY"),
                      {{QStringLiteral("BoardMode"), bed ? BedBoard::PickBed : BedBoard::PickTag}}, names, this);
    if (!chosen || chosen->value(names[1]).toString().isEmpty()) return;
    BillRow &head = m_desk->bill()->head();
    head.set(bed ? "FJCW" : "SP", chosen->value(names[0]));
    head.set(bed ? "CWID" : "SPID", chosen->value(names[1]));
    refresh();
}

void TForm_QT_SY::openRecord(const QString &entry)
{
    const SalesBill *bill = m_desk->bill();
    if (!bill) return;
    const BillRow &h = bill->head();
    Guarded([&] {
        Entries::open(entry,
                      {{QStringLiteral("BillNo"), bill->billNo()}, {QStringLiteral("CustName"), h.text("KH_NAME")},
                       {QStringLiteral("CardNo"), h.text("CARDNO")}, {QStringLiteral("CustSex"), h.text("KH_SEX")},
                       {QStringLiteral("CustType"), h.text("KH_TYPE")}, {QStringLiteral("CustTel"), h.text("KH_TEL")}},
                      {}, this);
    });
}

void TForm_QT_SY::showPhoto()
{
    if (m_photoBytes.isEmpty()) return;
    Guarded([this] {
        TForm_ShowPic viewer(this);
        viewer.Photo = m_photoBytes;
        viewer.exec();
    });
}

bool TForm_QT_SY::unsavedWorkKept()
{
    return !m_desk->MayLeaveBill();
}

void TForm_QT_SY::reject()
{
    if (unsavedWorkKept()) return;
    QDialog::reject();
}

bool TForm_QT_SY::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The bill list: Up and Down (a page, or to either end, too) choose
    // the bill as a click on its row does; the wheel does nothing.
    QTableView *views[] = {m_grid ? m_grid->view() : nullptr, m_grid ? m_grid->frozenView() : nullptr};
    for (QTableView *view : views) {
        if (!view) continue;
        if (watched == view && type == QEvent::KeyPress) {
            const int step = BillListStep(*view, *static_cast<QKeyEvent *>(event));
            if (step != 0) {
                chooseBillByKey(step);
                return true;
            }
        }
        if (watched == view->viewport() && type == QEvent::Wheel) return true;
    }
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The card entry swallows the blank and single-quote keys.
        if (watched == m_cardEntry && (key == Qt::Key_Space || key == Qt::Key_Apostrophe)) return true;
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == m_reduction) {
            m_due->setFocus();
            return true;
        }
        if (enter && watched == m_due) {
            QAbstractButton *settle = button(QStringLiteral("结算[F6]"));
            if (settle->isEnabled()) settle->click();
            return true;
        }
    }
    if (watched == m_photo && type == QEvent::MouseButtonRelease) {
        showPhoto();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
