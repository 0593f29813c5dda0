/*
 * Takes one password of at most six characters and has CardPassword::RunBatch set it for the
 * members, closing only when that batch reports success.
 */
#include "members/forms/Unit_INIT_PWD.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/Unit_Input_PWD.h"
#include "members/CardPassword.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_INIT_PWD::TForm_INIT_PWD(QWidget *parent) : QDialog(parent), m_password(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("会员密码批量设置"));
    resize(320, 120);
    auto *outer = new QVBoxLayout(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(6);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("密码："), m_password);
    outer->addLayout(form);
    outer->addStretch();
    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("开始"), QStringLiteral("退出")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, [this] { Guarded([this] { start(); }); });
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_INIT_PWD::start()
{
    // The authorisation is passed as a callback, so RunBatch decides at which point it is asked
    // for. A false result, whatever the reason, keeps the dialog open with the typed text still in
    // its box.
    if (!CardPassword::RunBatch(*DM, m_password->text(), [this] { return AskAuthorisation(0, this); })) return;
    ShowInfo(CardPassword::BatchDoneText);
    accept();
}
