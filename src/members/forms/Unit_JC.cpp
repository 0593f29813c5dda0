/*
 * Asks for a number of counts to add to a service item and for its price per use. prepare fills
 * the boxes from the inputs at the first show, and confirm turns the typed texts back into
 * ItemPrice and AddCounts, which the caller reads after acceptance.
 */
#include "members/forms/Unit_JC.h"

#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"
#include "members/MemberRecord.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TForm_JC::TForm_JC(QWidget *parent)
    : QDialog(parent), m_item(new QLabel(this)), m_price(new QLineEdit(this)), m_counts(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("计次项目加次"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_item->setFrameShape(QFrame::StyledPanel);
    m_item->setMinimumWidth(180);
    // Up to six digits and two decimals can be typed, and no minus sign. The pattern admits
    // 999999.50, so the upper limit is left to confirm().
    m_price->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}(\\.\\d{0,2})?")), m_price));
    m_price->setAlignment(Qt::AlignRight);
    m_counts->setValidator(new QIntValidator(-100, 100, m_counts));
    m_counts->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("服务项目："), m_item);
    form->addRow(QStringLiteral("单次价格："), m_price);
    form->addRow(QStringLiteral("增加次数："), m_counts);
    outer->addLayout(form);
    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("确定"), QStringLiteral("退出")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, [this] { Guarded([this] { confirm(); }); });
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesFocus::install(this);
}

void TForm_JC::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_prepared) Guarded([this] { prepare(); });
    m_counts->setFocus();
    m_counts->selectAll();
}

void TForm_JC::prepare()
{
    // Set before the query, so a later show neither repeats a failed fill nor overwrites typed
    // values.
    m_prepared = true;
    const QVariant name = Db::Scalar(DM->db(), QStringLiteral("SELECT NAME FROM BASE_FW WHERE BM = ?"), {ItemCode});
    // When the query gives no name, the service code itself is shown.
    m_item->setText(name.isValid() ? name.toString() : ItemCode);
    m_price->setText(MemberRecord::AmountText(Rounding::ToCents(ItemPrice)));
    m_price->selectAll();
    m_counts->setText(QStringLiteral("0"));
}

void TForm_JC::confirm()
{
    // Empty boxes are 0. The price is read to the cent from 0 to 999999; one
    // refused keeps the cursor on its box.
    const std::optional<qint64> price = MemberRecord::TypedCents(m_price->text(), {0, 999999});
    if (!price) {
        ShowInfo(MemberRecord::BadAmountText);
        m_price->setFocus();
        m_price->selectAll();
        return;
    }
    // Going through whole cents leaves the result with no more than two decimals.
    ItemPrice = Rounding::FromCents(*price);
    bool ok = false;
    const int counts = m_counts->text().trimmed().toInt(&ok);
    // An empty box or a lone minus sign, which the validator tolerates as unfinished input, does
    // not convert and counts as 0. The clamp repeats the validator's limits: 150 would become 100.
    AddCounts = ok ? std::clamp(counts, -100, 100) : 0;
    accept();
}
