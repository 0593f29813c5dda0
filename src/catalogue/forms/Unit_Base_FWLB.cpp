/*
 * Keeps the name in the line edit alone, so the property, the check and the caller see the same
 * text. "确定" leads to confirm, which closes the dialog once Categories::CheckName has no
 * objection.
 */
#include "catalogue/forms/Unit_Base_FWLB.h"

#include "catalogue/Categories.h"
#include "core/Msg.h"
#include "core/forms/Keyboard.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_FWLB::TForm_FWLB(QWidget *parent) : QDialog(parent), m_name(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("类别信息"));
    auto *layout = new QVBoxLayout(this);
    auto *band = new QLabel(QStringLiteral("类别信息"), this);
    band->setStyleSheet(QStringLiteral("font-weight:bold; font-size:14pt; padding:6px;"));
    layout->addWidget(band);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("类别名称："), this));
    m_name->setMinimumWidth(220);
    row->addWidget(m_name);
    layout->addLayout(row);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("退出"), QDialogButtonBox::RejectRole);
    ok->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TForm_FWLB::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    EnterMovesFocus::install(this);
}

// Gives the text untrimmed, and also after "退出", so the caller has to test the dialog's result
// first.
QString TForm_FWLB::categoryName() const
{
    return m_name->text();
}

void TForm_FWLB::setCategoryName(const QString &name)
{
    m_name->setText(name);
}

void TForm_FWLB::confirm()
{
    // An empty message means the name is accepted; otherwise the dialog stays open with the typed
    // text kept.
    const QString message = Categories::CheckName(m_name->text());
    if (!message.isEmpty()) {
        ShowInfo(message);
        m_name->setFocus();
        return;
    }
    accept();
}

// Sets the focus at each showing, so a reused dialog also starts in the name box.
void TForm_FWLB::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_name->setFocus();
}
