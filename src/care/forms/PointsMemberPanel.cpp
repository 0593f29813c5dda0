/*
 * Takes a card number and shows the member and card found for it as captioned labels. It does no
 * look-up itself: Enter or the button emits queried, and the result comes back through show. The
 * captions tie the parts together: the constructor makes one value label for each and keeps it in
 * m_values under the caption's text, by which show and valueOf find it again.
 */
#include "care/forms/PointsMemberPanel.h"

#include "core/DateUtil.h"
#include "core/Rounding.h"
#include "members/CardPassword.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// These texts are keys as well as labels. show repeats them, colon included, and expects a label
// for each, so a caption must be changed in both places.
const QStringList MemberCaptions{QStringLiteral("姓名："),     QStringLiteral("性别："),   QStringLiteral("电话："),
                                 QStringLiteral("身份证号："), QStringLiteral("积分："),   QStringLiteral("开卡日期："),
                                 QStringLiteral("总消费："),   QStringLiteral("上次消费：")};
const QStringList CardCaptions{QStringLiteral("卡类型："), QStringLiteral("有效期至："), QStringLiteral("卡类别："),
                               QStringLiteral("余额："),   QStringLiteral("面值："),     QStringLiteral("卡号：")};

// A value that is no valid date gives an empty text.
QString dayText(const QVariant &value)
{
    const QDateTime when = DateUtil::Parse(value);
    return when.isValid() ? DateUtil::Caption(when.date()) : QString();
}

// Null stays blank, so a missing amount can be told from a stored zero.
QString moneyText(const QVariant &value)
{
    return value.isNull() ? QString() : Rounding::Text2(value.toDouble());
}
} // namespace

PointsMemberPanel::PointsMemberPanel(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *line = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("会员卡号："), this);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("请刷卡或录入卡号......"));
    m_field->setMaxLength(20);
    m_field->setMinimumWidth(220);
    label->setBuddy(m_field);
    m_query = new QPushButton(QStringLiteral("查询"), this);
    // In a dialog, Enter would also press an auto-default button, and queried would be emitted
    // twice: once by returnPressed and once by the click.
    m_query->setAutoDefault(false);
    line->addWidget(label);
    line->addWidget(m_field);
    line->addWidget(m_query);
    line->addStretch();
    outer->addLayout(line);

    auto *panels = new QHBoxLayout;
    auto *memberBox = new QGroupBox(QStringLiteral("会员信息"), this);
    auto *memberGrid = new QGridLayout(memberBox);
    // Two captions share a row, each followed by its value. "积分：", i = 4, gets row 2, column 0,
    // with its value in column 1; the next caption starts at column 2.
    for (int i = 0; i < MemberCaptions.size(); ++i) addValue(memberGrid, i / 2, (i % 2) * 2, MemberCaptions.at(i));
    auto *cardBox = new QGroupBox(QStringLiteral("会员卡信息"), this);
    auto *cardGrid = new QGridLayout(cardBox);
    for (int i = 0; i < CardCaptions.size(); ++i) addValue(cardGrid, i / 2, (i % 2) * 2, CardCaptions.at(i));
    panels->addWidget(memberBox, 3);
    panels->addWidget(cardBox, 2);
    outer->addLayout(panels);

    // Setting the text from code does not fire textEdited, so the cleaning runs once for each
    // change typed. Text that is already clean is left alone to keep the cursor where it is.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString clean = CardPassword::CleanCardText(text);
        if (clean != text) m_field->setText(clean);
    });
    connect(m_field, &QLineEdit::returnPressed, this, &PointsMemberPanel::queried);
    connect(m_query, &QPushButton::clicked, this, &PointsMemberPanel::queried);
}

// Fills two columns, the given one and the next, so callers must move on by two. The value label
// is entered in m_values here, which is what lets show find it.
QLabel *PointsMemberPanel::addValue(QGridLayout *grid, int row, int column, const QString &caption)
{
    auto *label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *value = new QLabel(this);
    value->setMinimumWidth(110);
    value->setFrameShape(QFrame::StyledPanel);
    value->setStyleSheet(QStringLiteral("color:#0000a0;"));
    grid->addWidget(label, row, column);
    grid->addWidget(value, row, column + 1);
    m_values.insert(caption, value);
    return value;
}

// Sets every label on each call, so nothing of the card shown before remains when the new one
// lacks a value or no card is given. Points have two decimals, 12.5 reading "12.50". A validTo of
// "0" is shown as "不限", any other text as it is.
void PointsMemberPanel::show(const std::optional<Points::Member> &m)
{
    const auto set = [this](const QString &caption, const QString &text) { m_values.value(caption)->setText(text); };
    set(QStringLiteral("姓名："), m ? m->name : QString());
    set(QStringLiteral("性别："), m ? m->sexWord : QString());
    set(QStringLiteral("电话："), m ? m->tel : QString());
    set(QStringLiteral("身份证号："), m ? m->idCard : QString());
    set(QStringLiteral("积分："), m ? QString::number(m->points, 'f', 2) : QString());
    set(QStringLiteral("开卡日期："), m ? dayText(m->openedAt) : QString());
    set(QStringLiteral("总消费："), m ? moneyText(m->spent) : QString());
    set(QStringLiteral("上次消费："), m ? dayText(m->lastSale) : QString());
    set(QStringLiteral("卡类型："), m ? m->typeName : QString());
    set(QStringLiteral("有效期至："), m ? (m->validTo == QLatin1String("0") ? QStringLiteral("不限") : m->validTo) : QString());
    set(QStringLiteral("卡类别："), m ? Points::KindCaption(m->kind) : QString());
    set(QStringLiteral("余额："), m ? moneyText(m->balance) : QString());
    set(QStringLiteral("面值："), m ? moneyText(m->faceValue) : QString());
    set(QStringLiteral("卡号："), m ? m->cardNo : QString());
}

// An unknown caption gives an empty text, just like a label that shows nothing.
QString PointsMemberPanel::valueOf(const QString &caption) const
{
    QLabel *label = m_values.value(caption);
    return label ? label->text() : QString();
}
