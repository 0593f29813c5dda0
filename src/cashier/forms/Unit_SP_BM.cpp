/*
 * Prompts for one short text, worded for a bed or for a hand tag. The caller picks the wording,
 * may preset the text, runs the dialog and reads the text back once it is accepted. The button
 * leads to a check that either accepts or keeps the dialog open.
 */
#include "cashier/forms/Unit_SP_BM.h"

#include "cashier/BedsAndTags.h"
#include "core/Msg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_SP_BM::TForm_SP_BM(QWidget *parent)
    : QDialog(parent), m_title(new QLabel(this)), m_label(new QLabel(this)), m_number(new QLineEdit(this))
{
    QFont big = m_title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_title->setFont(big);
    m_title->setAlignment(Qt::AlignCenter);
    // The limit also cuts a longer text preset through setNumber.
    m_number->setMaxLength(20);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    // As the default button it also answers Enter in the box, so the keyboard takes the same
    // checked path.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TForm_SP_BM::confirm);

    auto *row = new QHBoxLayout;
    row->addWidget(m_label);
    row->addWidget(m_number, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(row);
    layout->addLayout(buttons);
    // Fills the captions with the bed wording for callers that never set the mode.
    setTagMode(false);
    setFixedWidth(300);
}

void TForm_SP_BM::setTagMode(bool tags)
{
    const QString caption = tags ? QStringLiteral("手牌号码") : QStringLiteral("床位号码");
    setWindowTitle(caption);
    m_title->setText(caption);
    m_label->setText(caption + QStringLiteral(":"));
}

QString TForm_SP_BM::number() const
{
    return m_number->text();
}

void TForm_SP_BM::setNumber(const QString &number)
{
    m_number->setText(number);
    // With the preset selected, the first key typed replaces it.
    m_number->selectAll();
}

void TForm_SP_BM::confirm()
{
    const QString message = BedsAndTags::CheckNumber(m_number->text());
    // An empty message means the number passed; otherwise the typed text stays for correction.
    if (!message.isEmpty()) {
        ShowInfo(message);
        m_number->setFocus();
        return;
    }
    accept();
}
