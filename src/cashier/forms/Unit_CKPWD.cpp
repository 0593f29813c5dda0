/*
 * Checks a typed card password against the values the caller put in CardNo and CardPassword.
 * confirm() closes the dialog with OK on a match; otherwise it empties the box, shows the warning
 * and waits for another try. The constructor also plays the prompt sound if the stored setting is
 * on, and later toggles of the check box write that setting back.
 */
#include "cashier/forms/Unit_CKPWD.h"

#include "cashier/MemberViews.h"
#include "cashier/forms/PromptSound.h"
#include "core/ErrorLog.h"
#include "core/Unit_DM.h"
#include "members/CardPassword.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm_CKPWD::TForm_CKPWD(QWidget *parent)
    : QDialog(parent), m_password(new QLineEdit(this)),
      m_warning(new QLabel(QStringLiteral("会员卡密码验证失败 ... "), this)),
      m_sound(new QCheckBox(QStringLiteral("语音提示"), this))
{
    setWindowTitle(QStringLiteral("请录入会员卡密码"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(6);
    m_password->setMinimumWidth(160);
    QFont bold = m_warning->font();
    bold.setBold(true);
    m_warning->setFont(bold);
    m_warning->setStyleSheet(QStringLiteral("color: red"));
    m_warning->hide();

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    // An auto-default button becomes the dialog's default while it has the focus; this leaves that
    // role with "确定".
    quit->setAutoDefault(false);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("会员卡密码："), this), 0, 0);
    layout->addWidget(m_password, 0, 1);
    layout->addWidget(m_warning, 1, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_sound);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    layout->addLayout(buttons, 2, 0, 1, 2);
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));

    // Read before the signal is connected: showing the setting writes nothing.
    m_sound->setChecked(MemberViews::PromptSoundOn());
    if (m_sound->isChecked()) PromptSound::instance().play(MemberViews::PromptSoundFile());

    connect(ok, &QPushButton::clicked, this, [this] { Guarded([this] { confirm(); }); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires for the user's typing only, so the clear() in confirm() does not count, and
    // the warning stays until the next key typed.
    connect(m_password, &QLineEdit::textEdited, m_warning, &QWidget::hide);
    connect(m_sound, &QCheckBox::toggled, this, [](bool on) { Guarded([on] { MemberViews::SetPromptSoundOn(on); }); });
    m_password->setFocus();
}

void TForm_CKPWD::confirm()
{
    const QString typed = m_password->text();
    // The leading `::` is needed because inside this class the plain name CardPassword means the
    // QString member.
    if (::CardPassword::Check(DM->db(), CardNo, CardPassword, typed)) {
        m_warning->hide();
        accept();
        return;
    }
    m_password->clear();
    m_warning->show();
    m_password->setFocus();
}
