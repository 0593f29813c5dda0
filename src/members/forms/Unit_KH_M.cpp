/*
 * Adds a member together with the first card, or edits a stored member. The constructor builds the
 * boxes and files them by field name in m_boxes, through which the other methods reach them.
 * prepare fills the lists and then the boxes; for a new member, typeChosen adds the card type's
 * preset payment and count rows. confirm gathers and checks the boxes, then either saves the
 * member or asks about the payment, opens the card and offers the ticket. While code fills the
 * window, m_filling keeps the count table's change handler quiet.
 */
#include "members/forms/Unit_KH_M.h"

#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Devices.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Rounding.h"
#include "core/TextUtil.h"
#include "core/Unit_DM.h"
#include "core/forms/Entries.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"
#include "core/forms/MainEntries.h"
#include "core/forms/TicketOutput.h"
#include "members/CardTypes.h"
#include "members/ICCardMaking.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace MemberRecord;

namespace {
// A date box left empty shows its lowest date as a blank.
const QDate NoDate(1900, 1, 1);
// Converts at run time, so unlike QStringLiteral it also accepts a pointer; the bytes must be
// UTF-8.
const QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Any text without blanks and single quotes.
const QRegularExpression PlainText(QStringLiteral("[^ ']*"));


QString number(double v)
{
    return Rounding::PlainText(v);
}
} // namespace

TForm_KH_MK::TForm_KH_MK(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(S("会员信息"));
    // The boxes scroll when the screen is low; the buttons stay in sight.
    auto *dialogLayout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    // Puts the caption in column c and its box in c + 1, so callers count columns in pairs, 0 and
    // 2. The span widens just the box: the address, at column 0 with span 3, covers columns 1 to
    // 3.
    const auto put = [](QGridLayout *g, int r, int c, QLabel *l, QWidget *w, int span = 1) {
        g->addWidget(l, r, c);
        g->addWidget(w, r, c + 1, 1, span);
        l->setBuddy(w);
    };

    // ---- the member ----------------------------------------------------------------------
    m_memberGroup = new QGroupBox(S("会员基本信息"), this);
    auto *memberRow = new QHBoxLayout(m_memberGroup);
    auto *mg = new QGridLayout;
    mg->setColumnMinimumWidth(1, 170);
    mg->setColumnMinimumWidth(3, 170);
    put(mg, 0, 0, Inputs::Caption(S("顾客姓名："), this, true), addEdit(QStringLiteral("NAME"), 10));
    QComboBox *sex = addCombo(QStringLiteral("SEX"));
    // The entry's data holds the stored code and its text is for display. setComboCode and
    // gatherMember work on the data, so the captions can change freely.
    sex->addItem(S("男"), Male);
    sex->addItem(S("女"), Female);
    put(mg, 0, 2, Inputs::Caption(S("顾客性别："), this, true), sex);
    auto *birthRow = new QWidget(this);
    auto *birthLayout = new QHBoxLayout(birthRow);
    birthLayout->setContentsMargins(0, 0, 0, 0);
    QDateEdit *birthday = Inputs::DateBox(this, S("yyyy年MM月dd日"));
    birthday->setMinimumDate(NoDate);
    // Qt shows this text only while the box stands at its minimum date, so the minimum and the
    // date must both be NoDate for a blank start. It is a space because an empty text would switch
    // the feature off.
    birthday->setSpecialValueText(QStringLiteral(" "));
    birthday->setDate(NoDate);
    // Lets eventFilter() hold the cursor here while the typed text is no real day.
    birthday->installEventFilter(this);
    m_boxes.insert(QStringLiteral("BDAY"), birthday);
    QComboBox *calendar = addCombo(QStringLiteral("BDTYPE"));
    calendar->addItem(S("公历"), SolarBirthday);
    calendar->addItem(S("农历"), LunarBirthday);
    birthLayout->addWidget(birthday, 1);
    birthLayout->addWidget(calendar);
    put(mg, 1, 0, Inputs::Caption(S("出生日期："), this), birthRow);
    put(mg, 1, 2, Inputs::Caption(S("QQ/MSN："), this), addEdit(QStringLiteral("QQ"), 20));
    put(mg, 2, 0, Inputs::Caption(S("联系电话："), this), addEdit(QStringLiteral("TEL"), 20));
    QLineEdit *code = addEdit(QStringLiteral("BM"));
    code->setReadOnly(true);
    put(mg, 2, 2, Inputs::Caption(S("顾客编码："), this), code);
    put(mg, 3, 0, Inputs::Caption(S("顾客地址："), this), addEdit(QStringLiteral("ADDR"), 40), 3);
    put(mg, 4, 0, Inputs::Caption(S("身份证号："), this), addEdit(QStringLiteral("IDCARD"), 20));
    put(mg, 4, 2, Inputs::Caption(S("邮政编码："), this), addEdit(QStringLiteral("POSTCODE"), 10));
    QLineEdit *registered = addEdit(QStringLiteral("MDATE"));
    registered->setReadOnly(true);
    put(mg, 5, 0, Inputs::Caption(S("办卡日期："), this), registered);
    put(mg, 5, 2, Inputs::Caption(S("电子邮箱："), this), addEdit(QStringLiteral("MAIL"), 30));
    put(mg, 6, 0, Inputs::Caption(S("会员职业："), this), addCombo(QStringLiteral("ZY")));
    auto *referrerRow = new QWidget(this);
    auto *referrerLayout = new QHBoxLayout(referrerRow);
    referrerLayout->setContentsMargins(0, 0, 0, 0);
    QLineEdit *referrer = addEdit(QStringLiteral("JS_MAN"), 10);
    // The name cannot be typed because it belongs with a member code kept on this box as a
    // property; findReferrer sets the two together.
    referrer->setReadOnly(true);
    m_referrer = new QPushButton(QStringLiteral("..."), this);
    // Push buttons in a dialog are auto-default in Qt, so without this the Enter key could press
    // this one instead of moving on.
    m_referrer->setAutoDefault(false);
    m_referrer->setFixedWidth(30);
    m_referrer->setToolTip(S("查找介绍人"));
    referrerLayout->addWidget(referrer, 1);
    referrerLayout->addWidget(m_referrer);
    put(mg, 6, 2, Inputs::Caption(S("介绍人："), this), referrerRow);
    put(mg, 7, 0, Inputs::Caption(S("拼音简码："), this), addEdit(QStringLiteral("FPY"), 20));
    put(mg, 8, 0, Inputs::Caption(S("备注信息："), this), addEdit(QStringLiteral("SM"), 30), 3);
    memberRow->addLayout(mg, 1);

    m_photo = new PhotoBox(this, S("照片\n(双击拍照，右键菜单)"));
    memberRow->addWidget(m_photo, 0, Qt::AlignTop);
    outer->addWidget(m_memberGroup);

    // ---- the card ----------------------------------------------------------------------------
    auto *middle = new QHBoxLayout;
    m_cardGroup = new QGroupBox(S("会员卡信息"), this);
    auto *cardLayout = new QVBoxLayout(m_cardGroup);
    auto *cg = new QGridLayout;
    auto *cardRow = new QWidget(this);
    auto *cardRowLayout = new QHBoxLayout(cardRow);
    cardRowLayout->setContentsMargins(0, 0, 0, 0);
    cardRowLayout->addWidget(addEdit(QStringLiteral("CARDNO"), 20), 1);
    m_ic = new QPushButton(QStringLiteral("IC"), this);
    m_ic->setAutoDefault(false);
    m_ic->setFixedWidth(36);
    m_ic->setToolTip(S("读取IC卡 (F4)"));
    cardRowLayout->addWidget(m_ic);
    put(cg, 0, 0, Inputs::Caption(S("会员卡号："), this, true), cardRow);
    put(cg, 0, 2, Inputs::Caption(S("卡内号码："), this), addEdit(QStringLiteral("ICNO"), 20));
    QLineEdit *password = addEdit(QStringLiteral("CARDPWD"), 6);
    password->setEchoMode(QLineEdit::Password);
    put(cg, 1, 0, Inputs::Caption(S("设置密码："), this), password);
    QComboBox *types = addCombo(QStringLiteral("HYCARD"));
    types->installEventFilter(this);
    put(cg, 1, 2, Inputs::Caption(S("会员卡类型："), this, true), types);
    const QList<std::pair<QString, QString>> info{
        {QStringLiteral("LB"), S("卡类型：")},        {QStringLiteral("VM"), S("有效期(月)：")},
        {QStringLiteral("MZ"), S("卡面值：")},        {QStringLiteral("ZSJF"), S("开卡送积分：")},
        {QStringLiteral("FWZK"), S("服务折扣：")},    {QStringLiteral("CPZK"), S("产品折扣：")},
        {QStringLiteral("FWJF"), S("服务积分比率：")}, {QStringLiteral("CPJF"), S("产品积分比率：")},
        {QStringLiteral("CKJF"), S("存款积分比率：")}};
    for (int i = 0; i < info.size(); ++i) {
        auto *value = new QLabel(this);
        value->setMinimumWidth(120);
        value->setFrameShape(QFrame::StyledPanel);
        value->setStyleSheet(QStringLiteral("background:#f4f4f4; padding:1px 3px;"));
        QLabel *caption = Inputs::Caption(info[i].second, this);
        // Two caption and value pairs share a row, beginning below the two rows already used. For
        // i = 5 that is row 2 + 2 = 4 and column 2; the ninth entry, i = 8, stands alone in row 6.
        put(cg, 2 + i / 2, (i % 2) * 2, caption, value);
        m_info.insert(info[i].first, value);
        if (info[i].first == QLatin1String("CKJF")) {
            m_depositPointsRow = value;
            // The caption is kept as well, since typeChosen hides or shows it together with its
            // value.
            m_info.insert(QStringLiteral("CKJF_CAPTION"), caption);
        }
    }
    cg->setColumnStretch(1, 1);
    cg->setColumnStretch(3, 1);
    cardLayout->addLayout(cg);

    m_tabs = new QTabWidget(this);
    auto *countPage = new QWidget(this);
    auto *countLayout = new QVBoxLayout(countPage);
    m_countTools = new QWidget(this);
    auto *tools = new QHBoxLayout(m_countTools);
    tools->setContentsMargins(0, 0, 0, 0);
    QPushButton *addRow = Inputs::Button(S("增加项目"), this);
    QPushButton *deleteRow = Inputs::Button(S("删除项目"), this);
    tools->addWidget(addRow);
    tools->addWidget(deleteRow);
    tools->addStretch();
    countLayout->addWidget(m_countTools);
    m_counts = new QTableWidget(0, 3, this);
    m_counts->setHorizontalHeaderLabels({S("项目"), S("可用次数"), S("单次价格")});
    m_counts->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_counts->verticalHeader()->setDefaultSectionSize(24);
    m_counts->verticalHeader()->hide();
    m_counts->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_counts->setMinimumHeight(110);
    countLayout->addWidget(m_counts);
    m_tabs->addTab(countPage, S("计次项目"));
    auto *favouritePage = new QWidget(this);
    auto *fg = new QGridLayout(favouritePage);
    for (int i = 0; i < 4; ++i) {
        const QString field = QStringLiteral("KCYXM%1").arg(i + 1);
        QComboBox *item = addCombo(field);
        item->installEventFilter(this);
        auto *clear = new QToolButton(this);
        clear->setText(S("清除"));
        // The field name is captured by copy because the loop's variable is gone when the button
        // is pressed. An empty code selects the blank entry that prepare puts first.
        connect(clear, &QToolButton::clicked, this, [this, field] { setComboCode(field, QString()); });
        fg->addWidget(Inputs::Caption(S("常用项目%1：").arg(i + 1), this), i, 0);
        fg->addWidget(item, i, 1);
        fg->addWidget(clear, i, 2);
    }
    fg->setColumnStretch(1, 1);
    fg->setRowStretch(4, 1);
    m_tabs->addTab(favouritePage, S("绑定常用消费项目"));
    cardLayout->addWidget(m_tabs);
    middle->addWidget(m_cardGroup, 3);

    // ---- staff and the first payment -----------------------------------------------------------
    m_rightPane = new QWidget(this);
    auto *right = new QVBoxLayout(m_rightPane);
    right->setContentsMargins(0, 0, 0, 0);
    SellerPaymentPanel::Options panel;
    panel.paymentCaption = S("开卡收款");
    panel.remarkCaption = S("备注：");
    panel.staffWidth = 130;
    panel.ranges = OpeningRanges;
    panel.plainRemark = true;
    m_panel = new SellerPaymentPanel(panel, this);
    // The payment panel's boxes join the same map, so box(), edit() and combo() find names such as
    // KCK and SALE_MAN1 like the window's own, and a refusal can set the focus on them.
    for (auto it = m_panel->boxes().begin(); it != m_panel->boxes().end(); ++it) m_boxes.insert(it.key(), it.value());
    m_info.insert(QStringLiteral("KCK_CAPTION"), m_panel->accountCaption());
    right->addWidget(m_panel);
    right->addStretch();
    middle->addWidget(m_rightPane, 2);
    outer->addLayout(middle);
    scroll->setWidget(content);
    dialogLayout->addWidget(scroll, 1);

    QList<QPushButton *> buttons;
    dialogLayout->addLayout(Inputs::ButtonRow(this, {S("确定"), S("取消")}, &buttons));
    m_ok = buttons[0];
    connect(m_ok, &QPushButton::clicked, this, &TForm_KH_MK::confirm);
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);

    // ---- reactions ------------------------------------------------------------------------------
    connect(addRow, &QPushButton::clicked, this, [this] { Guarded([this] { addCount(); }); });
    connect(deleteRow, &QPushButton::clicked, this, [this] { Guarded([this] { deleteCount(); }); });
    connect(m_ic, &QPushButton::clicked, this, [this] { Guarded([this] { readICCard(); }); });
    connect(m_referrer, &QPushButton::clicked, this, [this] { Guarded([this] { findReferrer(); }); });
    // activated reports choices by the user and not those made by code, so setting the type in
    // prepare does not run typeChosen.
    connect(types, &QComboBox::activated, this, [this] { Guarded([this] { typeChosen(); }); });
    connect(m_counts, &QTableWidget::cellChanged, this, [this](int r, int c) { countEdited(r, c); });
    // textEdited likewise ignores setText. In add mode the short code follows each keystroke of
    // the name; in edit mode it is renewed when the name box is left.
    connect(edit(QStringLiteral("NAME")), &QLineEdit::textEdited, this, [this] {
        if (FormMode == AddMode) edit(QStringLiteral("FPY"))->setText(GetPYCode(edit(QStringLiteral("NAME"))->text()));
    });
    connect(edit(QStringLiteral("NAME")), &QLineEdit::editingFinished, this,
            [this] { edit(QStringLiteral("FPY"))->setText(GetPYCode(edit(QStringLiteral("NAME"))->text())); });
    // Pasted blanks and quotes are taken out of the card boxes.
    for (const char *f : {"CARDNO", "ICNO", "CARDPWD"}) {
        QLineEdit *e = edit(QLatin1String(f));
        connect(e, &QLineEdit::textChanged, this, [e](const QString &text) {
            const QString plain = StripTyped(text);
            // setText raises textChanged again, but the second pass finds nothing left to strip
            // and ends: "12 34" becomes "1234" and then stays.
            if (plain != text) e->setText(plain);
        });
    }
    EnterMovesFocus::install(this);
    // As large as the boxes want, within a 1024 x 768 screen.
    const QSize wanted = content->sizeHint() + QSize(2 * scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0) +
                         QSize(0, buttons[0]->sizeHint().height()) +
                         QSize(dialogLayout->contentsMargins().left() + dialogLayout->contentsMargins().right(),
                               dialogLayout->contentsMargins().top() + dialogLayout->contentsMargins().bottom() +
                                   dialogLayout->spacing());
    // Each side is limited by itself: a wish of 1100 x 650 gives 1000 x 650, and the scroll area
    // takes up what does not fit.
    resize(wanted.boundedTo(QSize(1000, 700)));
}

TForm_KH_MK::~TForm_KH_MK()
{
    // The boxes lose their focus while they are destroyed, after this
    // window's own members: their signals must not reach it any more.
    for (QObject *child : findChildren<QObject *>()) {
        // The lambdas have this window as context and would still be called while the base class
        // deletes the boxes; edit() would then search the destroyed m_boxes.
        QObject::disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
}

// Null when the field's box is not a line edit. Callers that use the result unchecked rely on the
// names given in the constructor.
QLineEdit *TForm_KH_MK::edit(const QString &field) const
{
    return qobject_cast<QLineEdit *>(box(field));
}

QComboBox *TForm_KH_MK::combo(const QString &field) const
{
    return qobject_cast<QComboBox *>(box(field));
}

// The field name is the key in m_boxes and must be used once, as a second insert would replace the
// first box. A length of 0 or less leaves Qt's own limit in place.
QLineEdit *TForm_KH_MK::addEdit(const QString &field, int maxLength)
{
    auto *e = new QLineEdit(this);
    if (maxLength > 0) e->setMaxLength(maxLength);
    // The card boxes take out what is pasted; the other boxes refuse it.
    if (field != QLatin1String("CARDNO") && field != QLatin1String("ICNO") && field != QLatin1String("CARDPWD"))
        e->setValidator(new QRegularExpressionValidator(PlainText, e));
    m_boxes.insert(field, e);
    return e;
}

QComboBox *TForm_KH_MK::addCombo(const QString &field)
{
    auto *c = new QComboBox(this);
    m_boxes.insert(field, c);
    return c;
}

// Selects the entry whose data is the code, not the one whose text matches. An empty code looks
// for the blank entry.
void TForm_KH_MK::setComboCode(const QString &field, const QString &code)
{
    QComboBox *c = combo(field);
    if (!c) return;
    int i = c->findData(code.isEmpty() ? QVariant(QString()) : QVariant(code));
    if (i < 0 && !code.isEmpty()) {
        // A code the list no longer holds stays as it is.
        c->addItem(code, code);
        // The added entry is the last one: a list of five becomes six, and the index is 5.
        i = c->count() - 1;
    }
    // A search without a hit gives -1, which is raised to 0. In a list without a blank entry an
    // empty code therefore selects the first one.
    c->setCurrentIndex(std::max(i, 0));
}

void TForm_KH_MK::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_prepared) Guarded([this] { prepare(); });
    edit(QStringLiteral("NAME"))->setFocus();
}

void TForm_KH_MK::prepare()
{
    if (m_prepared) return;
    // Raised before the work, so a second show does not fill the lists twice or overwrite what was
    // typed.
    m_prepared = true;
    m_filling = true;
    const QSqlDatabase db = DM->db();
    // Loaded ahead of the rest because the four favourite lists and each row made by
    // appendCountRow take their entries from it.
    m_services = ServiceItems(db);

    combo(QStringLiteral("ZY"))->addItem(QString(), QString());
    for (const PickList::Item &item : Pickers::DictItems(db, 11))
        combo(QStringLiteral("ZY"))->addItem(item.name, item.code.toString());
    for (int i = 1; i <= 4; ++i) {
        QComboBox *item = combo(QStringLiteral("KCYXM%1").arg(i));
        item->addItem(QString(), QString());
        for (const PickList::Item &s : m_services) item->addItem(s.name, s.code.toString());
    }
    combo(QStringLiteral("HYCARD"))->addItem(QString(), QString());
    // Offers only the types OpenableTypes returns. A stored member's type missing from them is
    // added by setComboCode, as its bare code.
    for (const PickList::Item &t : OpenableTypes(db)) combo(QStringLiteral("HYCARD"))->addItem(t.name, t.code.toString());

    m_panel->loadStaff(db);

    const QString icType = DM->GetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("0"));
    // The button works only with a reader type that goes through the library, and readICCard
    // relies on this state. The number box beside it opens for type "1" alone; a missing setting
    // counts as "0".
    m_ic->setEnabled(Devices::CardReaderUsesLibrary(icType));
    edit(QStringLiteral("ICNO"))->setEnabled(icType == QLatin1String("1"));

    if (FormMode == EditMode) {
        setWindowTitle(S("修改会员信息"));
        const std::optional<Member> member = LoadMember(db, EditMemberCode);
        if (member) fillMember(*member);
        staffGroup()->hide();
        paymentGroup()->hide();
        m_rightPane->hide();
        // In edit mode the card's own data is shown but cannot be changed, and the payment side is
        // hidden, because confirm then saves the member alone.
        for (const char *f : {"CARDNO", "ICNO", "CARDPWD", "HYCARD"}) box(QLatin1String(f))->setEnabled(false);
        m_ic->setEnabled(false);
        m_countTools->setEnabled(false);
        m_counts->setEnabled(false);
        if (member && member->KST == 1) {
            // A type handed in by the caller goes before the one stored with the member.
            const QString type = EditCardType.isEmpty() ? member->HYCARD : EditCardType;
            setComboCode(QStringLiteral("HYCARD"), type);
            showType(type);
            showCounts(LoadCounts(db, member->BM));
        }
    } else {
        setWindowTitle(S("增加会员信息"));
        // Goes through the same fill as a stored member, so defaults and loaded values reach the
        // boxes in one way.
        fillMember(NewMember(db));
        // Staff and payment wait for a card type.
        staffGroup()->setEnabled(false);
        paymentGroup()->setEnabled(false);
    }
    m_filling = false;
}

// Copies a member into the boxes and is mirrored by gatherMember, so a new field has to be added
// in both. CARDPWD and HYCARD are not set here: the password box stays as it is, and prepare sets
// the type in edit mode.
void TForm_KH_MK::fillMember(const Member &m)
{
    edit(QStringLiteral("BM"))->setText(m.BM);
    edit(QStringLiteral("NAME"))->setText(m.NAME);
    edit(QStringLiteral("FPY"))->setText(m.FPY);
    setComboCode(QStringLiteral("SEX"), m.SEX);
    // A missing birthday becomes NoDate, which the box shows as a blank and gatherMember turns
    // back into no date.
    qobject_cast<QDateEdit *>(box(QStringLiteral("BDAY")))->setDate(m.BDAY.isValid() ? m.BDAY : NoDate);
    combo(QStringLiteral("BDTYPE"))->setCurrentIndex(m.BDTYPE == LunarBirthday ? 1 : 0);
    for (const char *f : {"QQ", "TEL", "ADDR", "IDCARD", "POSTCODE", "MAIL", "SM", "JS_MAN", "CARDNO", "ICNO"}) {
        const QString field = QLatin1String(f);
        QString value;
        if (field == QLatin1String("QQ")) value = m.QQ;
        else if (field == QLatin1String("TEL")) value = m.TEL;
        else if (field == QLatin1String("ADDR")) value = m.ADDR;
        else if (field == QLatin1String("IDCARD")) value = m.IDCARD;
        else if (field == QLatin1String("POSTCODE")) value = m.POSTCODE;
        else if (field == QLatin1String("MAIL")) value = m.MAIL;
        else if (field == QLatin1String("SM")) value = m.SM;
        else if (field == QLatin1String("JS_MAN")) value = m.JS_MAN;
        else if (field == QLatin1String("CARDNO")) value = m.CARDNO;
        else value = m.ICNO;
        edit(field)->setText(value);
    }
    // The referrer's code has no box of its own; it travels on the name box until gatherMember
    // reads it.
    edit(QStringLiteral("JS_MAN"))->setProperty("JS_MBM", m.JS_MBM);
    const QDateTime registered = DateUtil::Parse(m.MDATE);
    edit(QStringLiteral("MDATE"))->setText(registered.isValid() ? DateUtil::Caption(registered.date()) : m.MDATE);
    // The box shows a caption of the date, so the original text is kept beside it. gatherMember
    // returns that text, and saving does not change the stored date's form or lose its time.
    edit(QStringLiteral("MDATE"))->setProperty("stored", m.MDATE);
    setComboCode(QStringLiteral("ZY"), m.ZY);
    for (int i = 0; i < 4; ++i) setComboCode(QStringLiteral("KCYXM%1").arg(i + 1), m.KCYXM[i]);
    m_photo->showPhoto(m.PIC.isEmpty() ? QVariant() : QVariant(m.PIC));
}

// Shows the terms of a card type and sets m_kind, which typeChosen needs afterwards to arrange the
// boxes. An unknown or empty code leaves the kind empty.
void TForm_KH_MK::showType(const QString &code)
{
    const std::optional<CardType> t = LoadType(DM->db(), code);
    m_kind = t ? t->LB : QString();
    m_panel->setKind(m_kind);
    for (QLabel *l : {m_info.value(QStringLiteral("LB")), m_info.value(QStringLiteral("VM")), m_info.value(QStringLiteral("MZ")),
                      m_info.value(QStringLiteral("ZSJF")), m_info.value(QStringLiteral("FWZK")),
                      m_info.value(QStringLiteral("CPZK")), m_info.value(QStringLiteral("FWJF")),
                      m_info.value(QStringLiteral("CPJF")), m_info.value(QStringLiteral("CKJF"))})
        l->clear();
    // The labels are cleared before this test, so figures of the previous type do not stay beside
    // an unknown one.
    if (!t) return;
    m_info.value(QStringLiteral("LB"))->setText(CardTypes::KindPick()->nameOf(t->LB));
    m_info.value(QStringLiteral("VM"))->setText(QString::number(t->VM));
    m_info.value(QStringLiteral("MZ"))->setText(AmountText(Rounding::ToCents(t->MZ)));
    m_info.value(QStringLiteral("ZSJF"))->setText(number(t->ZSJF));
    m_info.value(QStringLiteral("FWZK"))->setText(number(t->FWZK));
    m_info.value(QStringLiteral("CPZK"))->setText(number(t->CPZK));
    m_info.value(QStringLiteral("FWJF"))->setText(number(t->FWJF) + QStringLiteral("%"));
    m_info.value(QStringLiteral("CPJF"))->setText(number(t->CPJF) + QStringLiteral("%"));
    m_info.value(QStringLiteral("CKJF"))->setText(number(t->CKJF) + QStringLiteral("%"));
}

void TForm_KH_MK::typeChosen()
{
    if (FormMode != AddMode) return;
    const QString code = combo(QStringLiteral("HYCARD"))->currentData().toString();
    m_filling = true;
    Payment p;
    // Starting from zeros clears the presets of the type chosen before; PresetAmounts then works
    // on these values.
    p.cash = p.bank = p.account = p.debt = QStringLiteral("0");
    const std::optional<CardType> type = code.isEmpty() ? std::nullopt : LoadType(DM->db(), code);
    if (type) PresetAmounts(*type, p);
    m_panel->setAmounts(p);
    showType(code);
    // The new member's count rows are the type's presets.
    showCounts(type ? PresetCounts(DM->db(), code) : QList<CountRow>{});
    // Going back to the blank type closes staff and payment again, as at the start.
    staffGroup()->setEnabled(type.has_value());
    paymentGroup()->setEnabled(type.has_value());
    // Must follow showType, which has just set m_kind; before that call it would still describe
    // the previous type.
    const Panel panel = PanelForKind(m_kind);
    edit(QStringLiteral("KCK"))->setVisible(panel.accountShown);
    m_info.value(QStringLiteral("KCK_CAPTION"))->setVisible(panel.accountShown);
    edit(QStringLiteral("KCK"))->setEnabled(panel.accountEnabled);
    m_depositPointsRow->setVisible(panel.depositPointsShown);
    m_info.value(QStringLiteral("CKJF_CAPTION"))->setVisible(panel.depositPointsShown);
    m_countTools->setEnabled(panel.countsEnabled);
    m_counts->setEnabled(panel.countsEnabled);
    m_filling = false;
}

void TForm_KH_MK::showCounts(const QList<CountRow> &rows)
{
    // The earlier state is put back rather than false, because typeChosen calls this in the middle
    // of its own filling and the handler must stay quiet until that ends.
    const bool filling = m_filling;
    m_filling = true;
    m_counts->setRowCount(0);
    for (const CountRow &row : rows) appendCountRow(row);
    m_filling = filling;
}

void TForm_KH_MK::appendCountRow(const CountRow &row)
{
    const bool filling = m_filling;
    m_filling = true;
    const int r = m_counts->rowCount();
    m_counts->insertRow(r);
    auto *item = new QComboBox(m_counts);
    item->addItem(QString(), QString());
    for (const PickList::Item &s : m_services) item->addItem(s.name, s.code.toString());
    // A service no longer in the list keeps its code as an extra entry, just as in setComboCode,
    // so gatherCounts returns it unchanged.
    int i = item->findData(row.JCXM);
    if (i < 0 && !row.JCXM.isEmpty()) {
        item->addItem(row.JCXM, row.JCXM);
        i = item->count() - 1;
    }
    item->setCurrentIndex(std::max(i, 0));
    // The table takes ownership of the list, and removing the row deletes it. Choosing an entry
    // does not raise cellChanged, as column 0 holds a widget and no item.
    m_counts->setCellWidget(r, 0, item);
    for (int c : {1, 2}) {
        auto *cell = new QTableWidgetItem(c == 1 ? row.YC : row.JG);
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_counts->setItem(r, c, cell);
    }
    m_filling = filling;
}

void TForm_KH_MK::countEdited(int row, int column)
{
    // Leaves out cells written by code; without the flag, each cell set by appendCountRow would be
    // checked as if typed.
    if (m_filling || column == 0) return;
    QTableWidgetItem *cell = m_counts->item(row, column);
    if (!cell) return;
    const CellCheck check = column == 1 ? CheckCount(cell->text()) : CheckPrice(cell->text());
    // Writing the checked text raises cellChanged again, and the flag stops this handler from
    // entering itself.
    m_filling = true;
    cell->setText(check.text);
    m_filling = false;
    // The message comes after the cell has its corrected text and m_filling is down again, so the
    // table is in order while the box is open.
    if (!check.message.isEmpty()) ShowInfo(check.message);
}

void TForm_KH_MK::addCount()
{
    appendCountRow({QString(), QStringLiteral("0"), QStringLiteral("0")});
    m_counts->setCurrentCell(m_counts->rowCount() - 1, 0);
    // Puts the cursor into the new row's service list, so the item can be chosen at once.
    if (QWidget *w = m_counts->cellWidget(m_counts->rowCount() - 1, 0)) w->setFocus();
}

void TForm_KH_MK::deleteCount()
{
    const int r = m_counts->currentRow();
    // currentRow is -1 when no row is selected; nothing is asked then.
    if (r < 0 || r >= m_counts->rowCount()) return;
    if (!AskYes(S("您是否要删除此记录?"))) return;
    // The rows of a new member live in the window until the card is opened.
    m_counts->removeRow(r);
}

// Returns the rows as they stand, including those without a service; a missing list or cell gives
// an empty text. Judging them is left to the code that opens the card.
QList<CountRow> TForm_KH_MK::gatherCounts() const
{
    QList<CountRow> rows;
    for (int r = 0; r < m_counts->rowCount(); ++r) {
        const auto *item = qobject_cast<QComboBox *>(m_counts->cellWidget(r, 0));
        rows.append({item ? item->currentData().toString() : QString(),
                     m_counts->item(r, 1) ? m_counts->item(r, 1)->text() : QString(),
                     m_counts->item(r, 2) ? m_counts->item(r, 2)->text() : QString()});
    }
    return rows;
}

void TForm_KH_MK::findReferrer()
{
    const QString entry = QStringLiteral("TForm_KH_Find");
    if (!Entries::has(entry)) {
        ShowInfo(MainEntries::NotProvidedText(S("会员查询")));
        return;
    }
    const auto results = Entries::open(entry, {}, {QStringLiteral("FoundName"), QStringLiteral("FoundCode")}, this);
    // Cancelling the search keeps the present referrer, both name and code.
    if (!results) return;
    edit(QStringLiteral("JS_MAN"))->setText(results->value(QStringLiteral("FoundName")).toString());
    edit(QStringLiteral("JS_MAN"))->setProperty("JS_MBM", results->value(QStringLiteral("FoundCode")).toString());
}

void TForm_KH_MK::readICCard()
{
    // F4 calls this without going through the button, so the button's state is tested here. That
    // keeps the key without effect in edit mode or with no fitting reader.
    if (!m_ic->isEnabled()) return;
    QString cardNo;
    // Any result but 0 is a failed read, and the card number already in the box stays.
    if (ICCardMaking::ReadCardNumber(*DM, cardNo) != 0) {
        ShowInfo(S("读取IC卡失败"));
        return;
    }
    edit(QStringLiteral("CARDNO"))->setText(StripTyped(cardNo));
}

// Receives the keys the focused box did not use itself, so F4 reaches the reader from a plain text
// box.
void TForm_KH_MK::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4) {
        Guarded([this] { readICCard(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm_KH_MK::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == box(QStringLiteral("BDAY")) && !birthdayRefusal().isEmpty()) {
        // A day that does not exist is said, not dropped: the box keeps the
        // text and the cursor.
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab) {
                refuseBirthday();
                // Swallowing the key keeps the cursor in the box, as neither Enter nor Tab reaches
                // the code that would move on.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            if (!m_birthdayRefusalDue) {
                m_birthdayRefusalDue = true;
                // The refusal waits until the focus change has finished, because moving the focus
                // back from inside it would be overtaken. The flag keeps a second refusal from
                // being queued meanwhile, and the timer does nothing once refuseBirthday has
                // lowered it.
                QTimer::singleShot(0, this, [this] {
                    if (m_birthdayRefusalDue) refuseBirthday();
                });
            }
            // Hiding the loss of focus from the box keeps it from replacing the unfinished text
            // with its last valid date.
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The favourite lists are recognised by the name they are filed under. A watched object
        // not in the map gives an empty name, which matches none of the four.
        const bool list = watched == box(QStringLiteral("HYCARD")) ||
                          QStringLiteral("KCYXM1 KCYXM2 KCYXM3 KCYXM4").split(QLatin1Char(' ')).contains(
                              m_boxes.key(qobject_cast<QWidget *>(watched)));
        if (enter && list) {
            QWidget *first = combo(QStringLiteral("SALE_MAN1"));
            // Enter on a card type or favourite list jumps to the first selling employee. Before a
            // type is chosen the staff group is disabled, and in edit mode it is hidden; the focus
            // then goes to the next box.
            if (first->isVisible() && first->isEnabled() && staffGroup()->isEnabled()) first->setFocus();
            else focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reads the boxes into a new member without checking them; confirm passes it to CheckMember.
// Fields that have no box here keep the defaults of Member.
Member TForm_KH_MK::gatherMember() const
{
    Member m;
    m.BM = edit(QStringLiteral("BM"))->text().trimmed();
    m.NAME = edit(QStringLiteral("NAME"))->text().trimmed();
    m.FPY = edit(QStringLiteral("FPY"))->text();
    m.SEX = combo(QStringLiteral("SEX"))->currentData().toString();
    const QDate birthday = qobject_cast<QDateEdit *>(box(QStringLiteral("BDAY")))->date();
    // NoDate stands for a blank box and must not be saved as a birthday in 1900, so the field is
    // left unset.
    if (birthday != NoDate) m.BDAY = birthday;
    m.BDTYPE = combo(QStringLiteral("BDTYPE"))->currentData().toInt();
    m.QQ = edit(QStringLiteral("QQ"))->text();
    m.TEL = edit(QStringLiteral("TEL"))->text().trimmed();
    m.ADDR = edit(QStringLiteral("ADDR"))->text();
    m.IDCARD = edit(QStringLiteral("IDCARD"))->text();
    m.POSTCODE = edit(QStringLiteral("POSTCODE"))->text();
    m.MAIL = edit(QStringLiteral("MAIL"))->text();
    m.SM = edit(QStringLiteral("SM"))->text();
    m.ZY = combo(QStringLiteral("ZY"))->currentData().toString();
    m.MDATE = edit(QStringLiteral("MDATE"))->property("stored").toString();
    m.JS_MAN = edit(QStringLiteral("JS_MAN"))->text();
    m.JS_MBM = edit(QStringLiteral("JS_MAN"))->property("JS_MBM").toString();
    for (int i = 0; i < 4; ++i) m.KCYXM[i] = combo(QStringLiteral("KCYXM%1").arg(i + 1))->currentData().toString();
    m.PIC = m_photo->photo();
    // Stripped once more here, so the card values are clean of blanks and quotes however they came
    // into the boxes.
    m.CARDNO = StripTyped(edit(QStringLiteral("CARDNO"))->text());
    m.ICNO = StripTyped(edit(QStringLiteral("ICNO"))->text());
    m.password = StripTyped(edit(QStringLiteral("CARDPWD"))->text());
    m.HYCARD = combo(QStringLiteral("HYCARD"))->currentData().toString();
    return m;
}

QString TForm_KH_MK::birthdayRefusal() const
{
    const auto *date = qobject_cast<QDateEdit *>(box(QStringLiteral("BDAY")));
    // Judges the text and not date(), since the box goes on reporting its last valid date while
    // the text is unfinished. An empty result means the text is accepted.
    return BirthdayRefusal(date->text(), date->displayFormat());
}

void TForm_KH_MK::refuseBirthday()
{
    m_birthdayRefusalDue = false;
    ShowInfo(birthdayRefusal());
    auto *date = qobject_cast<QDateEdit *>(box(QStringLiteral("BDAY")));
    date->setFocus();
    // With the text selected, the next keystroke replaces the refused day.
    date->selectAll();
}

void TForm_KH_MK::confirm()
{
    // Comes before gathering, which reads the date() of the box and would quietly take an earlier
    // valid day in place of the typed one.
    if (!birthdayRefusal().isEmpty()) {
        refuseBirthday();
        return;
    }
    Guarded([this] {
        Member member = gatherMember();
        Refusal refusal = CheckMember(member);
        // Edit mode ends in this block: the member row is saved, and payment, counts and card
        // opening are not touched.
        if (refusal.accepted() && FormMode == EditMode) {
            SaveMember(DM->db(), member);
            ShowInfo(EditedText);
            accept();
            return;
        }
        Payment payment = m_panel->payment();
        // The opening is checked only for a member already accepted, so the first refusal found is
        // the one reported.
        if (refusal.accepted()) refusal = CheckOpening(DM->db(), member, payment);
        if (!refusal.accepted()) {
            // A silent refusal shows no message and just moves the cursor to the box concerned.
            if (!refusal.silent) ShowInfo(refusal.message);
            // SALE_MAN names the staff choice as a whole, so the cursor goes to its first box,
            // SALE_MAN1. For a name without a box the focus stays where it is.
            if (QWidget *w = box(refusal.field == QLatin1String("SALE_MAN") ? QStringLiteral("SALE_MAN1") : refusal.field))
                w->setFocus();
            return;
        }
        m_panel->showShares(payment);
        const QString question = ConfirmationText(payment);
        const bool yes = Confirm ? Confirm(this, question)
                                 : QMessageBox::question(this, S("确认提示"), question, QMessageBox::Ok | QMessageBox::Cancel,
                                                         QMessageBox::Ok) == QMessageBox::Ok;
        if (!yes) return;
        // Loaded again because the window keeps just the kind and the labels, while opening the
        // card and printing need the complete type.
        const std::optional<CardType> type = LoadType(DM->db(), member.HYCARD);
        if (!type) return;
        // Keeps a second press from opening the card twice. The paths below that leave the window
        // open must enable the button again.
        m_ok->setEnabled(false);
        OpeningResult result;
        // A failed opening leaves the window as it was, to be tried again.
        const bool opened = Guarded([&] { result = OpenCard(DM->db(), member, *type, gatherCounts(), payment); });
        if (!opened) {
            m_ok->setEnabled(true);
            return;
        }
        // A refusal here is not an error: OpenCard returned normally but did not open the card.
        // The cursor goes to the card number, and the button is enabled for another try.
        if (!result.refusal.isEmpty()) {
            m_ok->setEnabled(true);
            ShowInfo(result.refusal);
            if (QWidget *w = box(QStringLiteral("CARDNO"))) w->setFocus();
            return;
        }
        if (!result.takenCode.isEmpty()) {
            // The code first shown was already taken. By now member.BM holds the one used instead,
            // and both are named in the message.
            edit(QStringLiteral("BM"))->setText(member.BM);
            ShowInfo(CodeChangedText(result.takenCode, member.BM));
        }
        if (result.referrerPoints) ShowInfo(ReferrerRewardText(*result.referrerPoints));
        ShowInfo(SuccessText);
        // The opening ticket follows the receipt setting SYPT: "0" asks,
        // "1" prints, "2" never prints.
        const QString printMode = DM->GetSysParam(QStringLiteral("SYPT"), QStringLiteral("0"));
        if (printMode == QLatin1String("1") || (printMode == QLatin1String("0") && AskYes(S("是否打印办卡小票？")))) {
            // Guarded separately, so a failed printout does not stop accept(): the card is already
            // open, and a window left standing would invite opening it again.
            Guarded([&] {
                const TicketJob job = OpeningTicket(DM->db(), member, *type, payment);
                if (PrintTicket) PrintTicket(job, this);
                else TicketOutput::Print(job, this);
            });
        }
        accept();
    });
}
