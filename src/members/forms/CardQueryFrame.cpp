/*
 * Turns typed or swiped card text into a found card and a panel of its details. Enter or the
 * button runs lookup(), which takes and clears the text, forgets the previous card, searches, and
 * on success fills the panel through showCard(); looked() is then emitted and listeners read the
 * result from card(). The value labels are known only by their position in m_values, so the
 * captions in the constructor and the texts in showCard() must keep one order.
 */
#include "members/forms/CardQueryFrame.h"

#include "core/DateUtil.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "members/CardTypes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Counts pairs of caption and value, so the grid itself is six columns wide.
constexpr int PanelColumns = 3;

// A null stays blank, which keeps an unknown amount apart from a zero.
QString money(const QVariant &v)
{
    if (v.isNull()) return {};
    return Rounding::DecimalText(v.toDouble(), 2, Rounding::Tie::HalfAwayFromZero);
}

QString day(const QVariant &v)
{
    const QDateTime t = DateUtil::Parse(v);
    return t.isValid() ? t.toString(QStringLiteral("yyyy年MM月dd日")) : QString();
}

// The stored-with-counts kind is answered here, before the pick list is asked; an empty kind never
// reaches that list.
QString kindName(const QString &kind)
{
    if (kind == CardTypes::StoredWithCounts) return QStringLiteral("储值计次卡");
    return kind.isEmpty() ? QString() : CardTypes::KindPick()->nameOf(kind);
}

// Text other than "0" is shown just as it is stored, without the date format that day() gives.
QString validity(const QString &vkk)
{
    if (vkk == QLatin1String("0")) return QStringLiteral("长期有效");
    return vkk;
}
} // namespace

CardQueryFrame::CardQueryFrame(bool extended, QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_query(new QPushButton(QStringLiteral("查询"), this)),
      m_panel(new QGridLayout), m_extended(extended)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    m_caption = new QLabel(QStringLiteral("会员卡号："), this);
    row->addWidget(m_caption);
    m_field->setPlaceholderText(QStringLiteral("请刷卡或录入卡号......"));
    m_field->setMaxLength(20);
    row->addWidget(m_field, 1);
    // In a dialog, Enter can also click an auto-default button; together with returnPressed that
    // would run the lookup twice.
    m_query->setAutoDefault(false);
    row->addWidget(m_query);
    outer->addLayout(row);

    m_box = new QGroupBox(QStringLiteral("会员卡信息"), this);
    m_box->setLayout(m_panel);
    m_panel->setHorizontalSpacing(10);
    outer->addWidget(m_box);

    // These take indexes 0 to 13 of m_values, and the extended captions 14 to 19. Index 0 must
    // stay the name, since shownName() reads it.
    for (const QString &c : {QStringLiteral("会员姓名："), QStringLiteral("会员性别："), QStringLiteral("联系电话："),
                             QStringLiteral("会员卡号："), QStringLiteral("身份证号："), QStringLiteral("卡类型："),
                             QStringLiteral("卡类别："), QStringLiteral("卡面值："), QStringLiteral("卡余额："),
                             QStringLiteral("积分："), QStringLiteral("办卡日期："), QStringLiteral("有效期至："),
                             QStringLiteral("消费总额："), QStringLiteral("最后消费：")})
        m_values << addValue(c);
    if (m_extended) {
        for (const QString &c : {QStringLiteral("服务折扣："), QStringLiteral("产品折扣："), QStringLiteral("服务积分比率："),
                                 QStringLiteral("产品积分比率："), QStringLiteral("存款积分比率："),
                                 QStringLiteral("登记日期：")})
            m_values << addValue(c);
    }

    // Spaces and single quotes never reach the field.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString clean = CardPassword::CleanCardText(text);
        if (clean != text) {
            // Moves the cursor back by the number of characters dropped: a space typed into "123"
            // after the 2 gives "12 3" with the cursor at 3, and the cleaned "123" puts it at 2.
            // setText() does not emit textEdited, so this handler is not entered again.
            const int pos = m_field->cursorPosition() - int(text.size() - clean.size());
            m_field->setText(clean);
            m_field->setCursorPosition(std::max(0, pos));
        }
    });
    const auto run = [this] {
        Guarded([this] { lookup(); });
        // Emitted when no card was found too, so that listeners can react to the loss of the
        // earlier card.
        Q_EMIT looked();
    };
    connect(m_field, &QLineEdit::returnPressed, this, run);
    connect(m_query, &QPushButton::clicked, this, run);
    // Lets a caller that focuses the whole frame, as CardOpWindow does, land in the number field.
    setFocusProxy(m_field);
}

QLabel *CardQueryFrame::addValue(const QString &caption)
{
    // The fifth value has m_cells 4, so it goes to row 1 with its caption in column 2 and its text
    // in column 3.
    const int r = m_cells / PanelColumns;
    const int c = (m_cells % PanelColumns) * 2;
    ++m_cells;
    auto *label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *value = new QLabel(this);
    value->setMinimumWidth(150);
    value->setFrameShape(QFrame::StyledPanel);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_panel->addWidget(label, r, c);
    m_panel->addWidget(value, r, c + 1);
    return value;
}

std::optional<CardPassword::Card> CardQueryFrame::lookup()
{
    // Cleaned again because text set by code does not pass through the textEdited handler. It must
    // be read before the field is cleared.
    const QString text = CardPassword::CleanCardText(m_field->text());
    m_field->clear();
    m_field->setFocus();
    // Done before the search, so that no early return or database error leaves the previous card
    // in place.
    clearCard();
    // Without an m_emptyText an empty field is searched for like any other text.
    if (text.isEmpty() && !m_emptyText.isEmpty()) {
        ShowInfo(m_emptyText);
        return std::nullopt;
    }
    m_card = CardPassword::FindCard(DM->db(), text, m_which);
    if (!m_card) {
        ShowInfo(m_notFound);
        return std::nullopt;
    }
    showCard(&*m_card);
    return m_card;
}

// Leaving out emptyText also removes one set earlier. The card already shown stays until the next
// lookup.
void CardQueryFrame::setLookup(CardPassword::Lookup which, const QString &notFoundText, const QString &emptyText)
{
    m_which = which;
    m_notFound = notFoundText;
    m_emptyText = emptyText;
}

void CardQueryFrame::setCaptions(const QString &field, const QString &panel)
{
    m_caption->setText(field);
    m_box->setTitle(panel);
}

void CardQueryFrame::clearCard()
{
    m_card.reset();
    showCard(nullptr);
}

QString CardQueryFrame::shownName() const
{
    return m_values.value(0) ? m_values[0]->text() : QString();
}

void CardQueryFrame::showCard(const CardPassword::Card *card)
{
    if (!card) {
        for (QLabel *v : m_values) v->clear();
        return;
    }
    // The order must match the captions added in the constructor, as texts and labels are paired
    // by index.
    QStringList texts{card->name,
                      card->sexWord,
                      card->tel,
                      card->cardNo,
                      card->idCard,
                      card->typeName,
                      kindName(card->kind),
                      money(card->faceValue),
                      money(card->balance),
                      money(card->points),
                      day(card->openedAt),
                      validity(card->validTo),
                      money(card->spent),
                      day(card->lastSale)};
    if (m_extended) {
        texts << card->serviceDiscount.toString() << card->productDiscount.toString()
              << card->servicePoints.toString() << card->productPoints.toString() << card->depositPoints.toString()
              << day(card->registeredAt);
    }
    for (int i = 0; i < m_values.size() && i < texts.size(); ++i) m_values[i]->setText(texts[i]);
}
