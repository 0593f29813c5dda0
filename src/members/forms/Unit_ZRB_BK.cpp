/*
 * Replaces a card's number after the base window has looked the card up. looked() readies the
 * new-number field, Enter there runs checkNewNumber() as a hint, and act() hands both numbers to
 * CardOps::Replace and closes the window on success.
 */
#include "members/forms/Unit_ZRB_BK.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "members/CardOperations.h"
#include "members/forms/CardQueryFrame.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
QLineEdit *numberField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setMaxLength(20);
    field->setMinimumWidth(200);
    // Spaces and single quotes are never part of a card number.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
        const QString clean = CardPassword::CleanCardText(text);
        if (clean != text) field->setText(clean);
    });
    return field;
}
} // namespace

TForm_HY_BK::TForm_HY_BK(QWidget *parent)
    : CardOpWindow(QStringLiteral("会员卡补卡"), QStringLiteral("补卡"), CardPassword::Lookup::ActiveOrLost,
                   CardPassword::NoSuchMemberText, parent),
      m_newNo(numberField(this)), m_icNo(numberField(this)), m_info(new QLabel(this))
{
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(QStringLiteral("新卡号："), m_newNo);
    form->addRow(QStringLiteral("卡内号码："), m_icNo);
    form->addRow(QString(), m_info);
    body()->addLayout(form);
    // The inner number can be entered for reader kind "1" only; a missing setting counts as "0"
    // and leaves the field disabled.
    m_icNo->setEnabled(DM->GetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("0")) == QLatin1String("1"));
    connect(m_newNo, &QLineEdit::returnPressed, this, [this] { Guarded([this] { checkNewNumber(); }); });
}

void TForm_HY_BK::showLine(const QString &text, bool warning)
{
    m_info->setText(text);
    m_info->setStyleSheet(warning ? QStringLiteral("color: red;") : QStringLiteral("color: green;"));
}

void TForm_HY_BK::looked()
{
    CardOpWindow::looked();
    // The line spoke of a number tried for the previous card.
    m_info->clear();
    if (frame()->card()) m_newNo->setFocus();
}

// Changes nothing and does not gate act(), which goes to Replace() without it.
void TForm_HY_BK::checkNewNumber()
{
    const QString number = m_newNo->text();
    if (number.isEmpty()) {
        ShowInfo(CardOps::EnterCardText);
        return;
    }
    if (CardOps::NumberInUse(DM->db(), number)) showLine(CardOps::NewNumberTakenLine, true);
    else showLine(CardOps::NewNumberFreeLine, false);
}

void TForm_HY_BK::act()
{
    if (cardNo().isEmpty()) return;
    // A disabled inner-number field passes an empty text, whatever it shows.
    const CardOps::ReplaceOutcome out =
        CardOps::Replace(*DM, cardNo(), m_newNo->text(), m_icNo->isEnabled() ? m_icNo->text() : QString());
    // An info line is shown in red besides the message; when the replacement fails, the window
    // stays open for another number.
    if (!out.infoLine.isEmpty()) showLine(out.infoLine, true);
    ShowInfo(out.message);
    if (out.ok) accept();
}
