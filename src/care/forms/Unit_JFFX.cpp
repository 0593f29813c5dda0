/*
 * Pays cash for a member's points. lookup() sets m_member and opens the amount box, cashChanged()
 * shows the price in points while the amount is typed, and payOut() passes the amount to
 * Points::CashBack() and closes the dialog once it is done. The rate is read once, in the
 * constructor, and the available cash, the price and the payment all use that same value.
 */
#include "care/forms/Unit_JFFX.h"

#include "care/forms/PointsMemberPanel.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TForm_JFFX::TForm_JFFX(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("积分返现金"));
    resize(820, 400);
    auto *outer = new QVBoxLayout(this);
    m_panel = new PointsMemberPanel(this);
    outer->addWidget(m_panel);

    auto *box = new QGroupBox(QStringLiteral("积分返现"), this);
    auto *grid = new QGridLayout(box);
    m_available = new QLabel(box);
    m_available->setStyleSheet(QStringLiteral("color:red; font-weight:bold; font-size:12pt;"));
    m_cash = new QLineEdit(box);
    auto *validator = new QDoubleValidator(0, 999999, 2, m_cash);
    // Standard notation keeps out exponents such as 1e3, and the C locale makes the dot the
    // decimal sign whatever the system's settings are.
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    m_cash->setValidator(validator);
    m_cash->setMaximumWidth(160);
    m_points = new QLabel(QStringLiteral("0.00"), box);
    m_points->setStyleSheet(QStringLiteral("color:#0000a0; font-weight:bold;"));
    grid->addWidget(new QLabel(QStringLiteral("可兑现金："), box), 0, 0, Qt::AlignRight);
    grid->addWidget(m_available, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("兑换现金："), box), 1, 0, Qt::AlignRight);
    grid->addWidget(m_cash, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("兑换积分："), box), 2, 0, Qt::AlignRight);
    grid->addWidget(m_points, 2, 1);
    grid->setColumnStretch(2, 1);
    outer->addWidget(box);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_pay = new QPushButton(QStringLiteral("兑换"), this);
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {m_pay, exit}) {
        // Enter in the amount box already calls payOut(); an auto-default button would react to
        // the same key and call it a second time.
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    m_pay->setEnabled(false);
    m_cash->setEnabled(false);
    connect(m_panel, &PointsMemberPanel::queried, this, [this] { Guarded([this] { lookup(); }); });
    connect(m_cash, &QLineEdit::textChanged, this, [this] { cashChanged(); });
    // returnPressed comes only for text the validator accepts. A click on the button has no such
    // filter and can bring an empty or unfinished amount to payOut().
    connect(m_cash, &QLineEdit::returnPressed, this, [this] { Guarded([this] { payOut(); }); });
    connect(m_pay, &QPushButton::clicked, this, [this] { Guarded([this] { payOut(); }); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    Guarded([this] { m_rate = Points::CashRate(*DM); });
}

void TForm_JFFX::lookup()
{
    const QString number = m_panel->cardField()->text();
    m_panel->cardField()->clear();
    // The search runs before m_member is replaced, so if it raises, the former member and amounts
    // stay in place.
    const std::optional<Points::Member> found = Points::FindMember(DM->db(), number, true);
    m_member = found;
    m_panel->show(m_member);
    // Clearing an amount that was there triggers cashChanged(), so the price of the former
    // member's amount does not remain.
    m_cash->clear();
    if (!m_member) {
        m_available->clear();
        m_points->setText(QStringLiteral("0.00"));
        m_pay->setEnabled(false);
        m_cash->setEnabled(false);
        ShowInfo(Points::NoSuchMemberText);
        m_panel->cardField()->setFocus();
        return;
    }
    m_available->setText(Points::AvailableCashText(m_rate, m_member->points));
    m_pay->setEnabled(true);
    m_cash->setEnabled(true);
    m_cash->setFocus();
}

void TForm_JFFX::cashChanged()
{
    m_points->setText(QString::number(Points::PointsForCash(m_cash->text(), m_rate), 'f', 2));
}

void TForm_JFFX::payOut()
{
    // The amount box and the button are disabled without a member; this guard covers a direct
    // call, since m_member is dereferenced below.
    if (!m_member) return;
    const Points::CashBackOutcome outcome = Points::CashBack(*DM, m_member, m_cash->text(), m_rate);
    // The message text also serves as the reason code, so this branch works only while CashBack()
    // reports a shortage with this same constant.
    if (!outcome.done && outcome.message == Points::NotEnoughText) {
        // The card may have spent points since the lookup: show what it holds now.
        if (const std::optional<Points::Member> now = Points::FindMember(DM->db(), m_member->cardNo, true)) {
            m_member = now;
            m_panel->show(m_member);
            m_available->setText(Points::AvailableCashText(m_rate, m_member->points));
        }
    }
    // Comes after the update above, so the user reads the message beside the current points. On
    // success any message is shown before the dialog closes; after a failure the dialog stays open
    // for another amount.
    if (!outcome.message.isEmpty()) ShowInfo(outcome.message);
    if (outcome.done) accept();
}
