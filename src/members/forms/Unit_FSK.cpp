/*
 * Asks for the amount leaving the main card and the amount entering the affiliated card, and for a
 * card type unless TransferOnly is 1. The caller sets TransferOnly and MainCardNo before showing
 * the dialog, because the first show fills and arranges it. confirm() sets the results only after
 * the checks have passed, so they are meant to be read after acceptance.
 */
#include "members/forms/Unit_FSK.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"
#include "members/AffiliatedCards.h"
#include "members/MemberRecord.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// Takes an optional minus, six digits and two decimals. The pattern also lets "-" or an empty box
// through, so confirm() still has to read the text.
QLineEdit *amountBox(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,6}(\\.\\d{0,2})?")), box));
    box->setAlignment(Qt::AlignRight);
    box->setText(QStringLiteral("0"));
    return box;
}
} // namespace

TForm_FSK::TForm_FSK(QWidget *parent)
    : QDialog(parent), m_type(new QComboBox(this)), m_typeCaption(new QLabel(QStringLiteral("会员卡名称："), this)),
      m_out(amountBox(this)), m_in(amountBox(this))
{
    setWindowTitle(QStringLiteral("附属卡"));
    auto *outer = new QVBoxLayout(this);
    auto *form = m_form = new QFormLayout;
    m_type->setMinimumWidth(200);
    form->addRow(m_typeCaption, m_type);
    form->addRow(QStringLiteral("主卡转出卡金额："), m_out);
    form->addRow(QStringLiteral("附属卡存入金额："), m_in);
    outer->addLayout(form);
    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("确定"), QStringLiteral("取消")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, [this] { Guarded([this] { confirm(); }); });
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesFocus::install(this);
}

void TForm_FSK::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Prepares on the first show only, so showing the dialog again keeps the choices.
    if (!m_prepared) Guarded([this] { prepare(); });
}

void TForm_FSK::prepare()
{
    m_prepared = true;
    m_type->clear();
    for (const PickList::Item &item : MemberRecord::OpenableTypes(DM->db())) m_type->addItem(item.name, item.code);
    // Nothing is preselected; until the user chooses, currentData() reads as an empty type.
    m_type->setCurrentIndex(-1);
    // Row 0 is the card type, hidden for a mere transfer.
    m_form->setRowVisible(0, TransferOnly != 1);
    (TransferOnly == 1 ? m_out : static_cast<QWidget *>(m_type))->setFocus();
    adjustSize();
}

void TForm_FSK::confirm()
{
    // Each amount read to the cent in its range; one refused keeps the
    // cursor on its box.
    std::optional<qint64> amounts[2];
    QLineEdit *const boxes[2] = {m_out, m_in};
    for (int i = 0; i < 2; ++i) {
        amounts[i] = MemberRecord::TypedCents(boxes[i]->text(), AffiliatedCards::AmountRange);
        if (!amounts[i]) {
            ShowInfo(MemberRecord::BadAmountText);
            boxes[i]->setFocus();
            boxes[i]->selectAll();
            return;
        }
    }
    const qint64 out = *amounts[0];
    const qint64 in = *amounts[1];
    const QString type = TransferOnly == 1 ? QString() : m_type->currentData().toString();
    const QString refused = AffiliatedCards::CheckAmounts(DM->db(), MainCardNo, out, TransferOnly == 1, type);
    if (!refused.isEmpty()) {
        ShowInfo(refused);
        (refused == AffiliatedCards::NoTypeText ? static_cast<QWidget *>(m_type) : m_out)->setFocus();
        return;
    }
    // The cents are exact; the doubles are derived from them, 1250 giving 12.5.
    m_outCents = out;
    m_inCents = in;
    OutAmount = double(out) / 100.0;
    InAmount = double(in) / 100.0;
    CardType = type;
    accept();
}
