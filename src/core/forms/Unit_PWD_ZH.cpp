#include "core/forms/Unit_PWD_ZH.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Keyboard.h"
#include "ui_Unit_PWD_ZH.h"

#include <QScreen>
#include <QShowEvent>

TForm_PWD_ZH::TForm_PWD_ZH(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm_PWD_ZH>()), m_recovery(DM->db())
{
    ui->setupUi(this);
    for (QLineEdit *box : {ui->Ed_Answer, ui->Ed_Pwd})
        box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    EnterMovesFocus::install(this);
    connect(ui->Btn_Find, &QPushButton::clicked, this, [this] { Guarded([this] { PressFind(); }); });
    connect(ui->Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // Another login name typed here is looked up when the box is left.
    connect(ui->Ed_Name, &QLineEdit::editingFinished, this, [this] {
        if (ui->Ed_Name->text() != m_loaded) Guarded([this] { lookUp(); });
    });
}

TForm_PWD_ZH::~TForm_PWD_ZH() = default;

QString TForm_PWD_ZH::LoginName() const
{
    return ui->Ed_Name->text();
}

void TForm_PWD_ZH::SetLoginName(const QString &name)
{
    ui->Ed_Name->setText(name);
}

void TForm_PWD_ZH::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    centre();
    Guarded([this] { lookUp(); });
}

void TForm_PWD_ZH::centre()
{
    // Qt's own placement of a dialog is only a hint that a window manager
    // may override (some put the window in the screen's top-left corner): the
    // position is asked for explicitly, centred on the login window, or on
    // the screen without one.
    const QWidget *over = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (over && over->isVisible())
        area = over->frameGeometry();
    else if (const QScreen *s = screen())
        area = s->availableGeometry();
    else
        return;
    const QRect frame = frameGeometry();
    move(area.center() - (frame.center() - frame.topLeft()));
}

void TForm_PWD_ZH::lookUp()
{
    m_loaded = ui->Ed_Name->text();
    ui->Ed_Question->clear();
    ui->Ed_Answer->clear();
    ui->Ed_Pwd->clear();
    ui->Ed_Pwd->setEnabled(false);
    m_recovery.Load(m_loaded);
    ui->Ed_Question->setText(m_recovery.Question());
    ui->Ed_Answer->setFocus();
}

void TForm_PWD_ZH::PressFind()
{
    if (ui->Ed_Name->text() != m_loaded) lookUp();
    const bool wasUnlocked = m_recovery.Unlocked();
    const Users::Outcome outcome = m_recovery.Press(ui->Ed_Answer->text(), ui->Ed_Pwd->text());
    ShowInfo(outcome.message);
    if (outcome.ok) {
        accept();
        return;
    }
    if (m_recovery.Ended()) {
        reject();
        return;
    }
    ui->Ed_Pwd->setEnabled(m_recovery.Unlocked());
    if (!m_recovery.Unlocked()) {
        ui->Ed_Pwd->clear();
        ui->Ed_Answer->setFocus();
    } else if (!wasUnlocked || ui->Ed_Pwd->text().isEmpty()) {
        ui->Ed_Pwd->setFocus();
    }
}
