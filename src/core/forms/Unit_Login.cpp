/*
 * Makes the database connection while the login dialog is being built, then lets LoginAttempts
 * judge each name and password. Messages raised during the connection are held back and said after
 * the first show. The outcome of each press decides whether the dialog closes, clears the password
 * or waits for another try. m_connected and the damaged state of m_attempts together decide where
 * the user names are read from, and both can change during a press, when a restore connects the
 * database or damage is found.
 */
#include "core/forms/Unit_Login.h"

#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Maintenance.h"
#include "core/Msg.h"
#include "core/ShopFolder.h"
#include "core/TradeVariant.h"
#include "core/Unit_DM.h"
#include "core/forms/EnterAsTab.h"
#include "core/forms/MainEntries.h"
#include "ui_Unit_Login.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {
// Holds what is said while the window is made (it is not on the screen
// yet, and a message box would open away from it); questions are asked at
// once.
class HeldMessages final : public Msg
{
public:
    // The member takes the current Msg before the body installs this object, so the destructor can
    // put the same one back. The objects must therefore end in reverse order of their making,
    // which a local scope gives.
    HeldMessages() : m_previous(Msg::instance()) { Msg::install(this); }
    ~HeldMessages() override { Msg::install(&m_previous); }
    // A copy would install the previous Msg a second time when it is destroyed, so copying is
    // ruled out.
    HeldMessages(const HeldMessages &) = delete;
    HeldMessages &operator=(const HeldMessages &) = delete;

    void info(const QString &text) override { held.append({false, text}); }
    void warning(const QString &text) override { held.append({true, text}); }
    bool ask(const QString &text) override { return m_previous.ask(text); }
    bool askDiscard(const QString &text) override { return m_previous.askDiscard(text); }

    QList<std::pair<bool, QString>> held;

private:
    Msg &m_previous;
};
} // namespace

// DM is dereferenced for m_attempts in the initialiser list, so the data module must exist before
// this window is made.
TForm_Login::TForm_Login(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(new Ui::TForm_Login), m_attempts(*DM)
{
    ErrorPolicy::setLoginWindowOpen(true);
    ui->setupUi(this);
    // Passwords are masked with "*".
    ui->Ed_Pwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    setBanner();

    m_attempts.onStatus = [this](const QString &text) {
        ui->Panel_st->setText(text);
        // repaint() draws at once instead of waiting for the event loop, so the text is seen even
        // while a press is still working.
        ui->Panel_st->repaint();
    };
    connect(ui->Btn_Login, &QPushButton::clicked, this, &TForm_Login::PressLogin);
    connect(ui->Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Lb_FindPwd, &QLabel::linkActivated, this, &TForm_Login::findPassword);

    InstallEnterAsTab(this);
    // Qt asks the filter installed last first, so this one, set after InstallEnterAsTab, gets
    // Enter in the password box before any earlier filter on it.
    ui->Ed_Pwd->installEventFilter(this);

    QString status;
    Login::Connection connection = Login::Connection::Error;
    {
        // The inner scope limits the holding to the connection. The list is copied to m_held
        // before the scope ends, since it goes away with the object.
        HeldMessages messages;
        connection = Login::ConnectDatabase(*DM, &status);
        m_held = messages.held;
    }
    m_connected = connection == Login::Connection::Open;
    // A damaged database still takes a login: the administrator (or a user
    // holding the restore right) can restore the newest good backup there.
    if (status == Backup::DamagedText) m_attempts.SetDamaged();
    ui->Panel_st->setText(status);
}

TForm_Login::~TForm_Login()
{
    // Takes back what the constructor set, so the error policy sees the login window as open
    // exactly as long as this object lives.
    ErrorPolicy::setLoginWindowOpen(false);
    delete ui;
}

void TForm_Login::setBanner()
{
    QPixmap picture;
    const QString custom = ShopFolder::file(QStringLiteral("KW.dll"));
    // A shop picture that is absent or cannot be loaded falls back to the built-in banner; when
    // that is null too, the label and the width of the dialog are left alone.
    if (QFileInfo::exists(custom)) picture.load(custom);
    if (picture.isNull()) picture = Banner(DM->TradeVariant);
    if (picture.isNull()) return;
    ui->Banner->setPixmap(picture);
    ui->Banner->setFixedSize(picture.size());
    // The dialog follows the picture: the built-in banner of 454 pixels gives a fixed width of
    // 457.
    setFixedWidth(picture.width() + 3);
}

QPixmap TForm_Login::Banner(const QString &tradeVariant)
{
    if (!TradeVariant::HasBanner(tradeVariant)) return {};
    // One colour pair per variant, the empty code last.
    static const QList<QPair<QColor, QColor>> colours{
        {QColor(0x20, 0x4a, 0x87), QColor(0x72, 0x9f, 0xcf)}, {QColor(0x5c, 0x35, 0x66), QColor(0xad, 0x7f, 0xa8)},
        {QColor(0xa4, 0x00, 0x00), QColor(0xef, 0x29, 0x29)}, {QColor(0x4e, 0x9a, 0x06), QColor(0x8a, 0xe2, 0x34)},
        {QColor(0xce, 0x5c, 0x00), QColor(0xfc, 0xaf, 0x3e)}, {QColor(0x2e, 0x34, 0x36), QColor(0x88, 0x8a, 0x85)}};
    // The empty code takes the last of the six pairs, index 5; another code takes the pair at its
    // position in Codes(), so position 2 gives the red one. The order of the colours must follow
    // Codes(), and HasBanner() must have refused unknown codes above, because indexOf() would give
    // -1 for them.
    const qsizetype index = tradeVariant.isEmpty() ? colours.size() - 1 : TradeVariant::Codes().indexOf(tradeVariant);
    const auto &[dark, light] = colours[index];

    QPixmap pixmap(454, 88);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 454, 88);
    fill.setColorAt(0, dark);
    fill.setColorAt(1, light);
    p.fillRect(pixmap.rect(), fill);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPointF(400, 20), 70, 70);
    p.drawEllipse(QPointF(440, 90), 45, 45);
    QFont font = p.font();
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 10, 420, 44), Qt::AlignLeft | Qt::AlignVCenter, TradeVariant::BuiltInTitle(tradeVariant));
    font.setPixelSize(14);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRect(26, 52, 420, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("用户登录"));
    return pixmap;
}

void TForm_Login::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ui->Ed_Pwd->clear();
    ui->Ed_Pwd->setFocus();
    // A new show starts with a fresh set of attempts and an empty password box, whatever happened
    // before.
    m_attempts.Reset();
    fillUsers();
    // Said once the window is on the screen, centred over it.
    if (!m_held.isEmpty()) QTimer::singleShot(0, this, &TForm_Login::showHeldMessages);
}

void TForm_Login::showHeldMessages()
{
    activateWindow();
    // The member is emptied before the first box opens, so showing the window again does not
    // repeat the messages.
    const QList<std::pair<bool, QString>> held = std::exchange(m_held, {});
    for (const auto &[warning, text] : held) {
        if (warning) ShowWarning(text);
        else ShowInfo(text);
    }
}

void TForm_Login::fillUsers()
{
    // With neither an open nor a damaged database there are no names to read, and the user box and
    // login button stay as they are.
    if (!m_connected && !m_attempts.Damaged()) return;
    ui->Cb_User->clear();
    try {
        // When the read throws, the list stays empty, but the code below still enables the button,
        // so a name can be typed by hand.
        ui->Cb_User->addItems(m_connected ? Login::UserNames(*DM) : m_attempts.DamagedUserNames());
    } catch (const DbError &e) {
        ErrorLog::write(QStringLiteral("login: ") + e.message());
    }
    // MatchFixedString ignores case. A last user who is not in the list gives -1, which selects
    // nothing, and the edit text is then emptied.
    const int last = ui->Cb_User->findText(Login::LastUserName(), Qt::MatchFixedString);
    ui->Cb_User->setCurrentIndex(last);
    if (last < 0) ui->Cb_User->setEditText(QString());
    ui->Btn_Login->setEnabled(true);
}

void TForm_Login::PressLogin()
{
    // Enter in the password box calls this method directly, so a disabled button has to be
    // respected here as well.
    if (!ui->Btn_Login->isEnabled()) return;
    const QString name = ui->Cb_User->currentText();
    const LoginAttempts::Result result = m_attempts.Press(name, ui->Ed_Pwd->text());
    // A restore at the login connects the restored database.
    if (!m_connected && DM->Connected()) {
        m_connected = true;
        fillUsers();
        // fillUsers() has just put the last login name in the box; the name used for this press
        // goes back in its place.
        ui->Cb_User->setEditText(name);
    }
    switch (result) {
    case LoginAttempts::Result::EmptyInput:
        ui->Cb_User->setFocus();
        break;
    case LoginAttempts::Result::LoggedIn:
        accept();
        break;
    case LoginAttempts::Result::Failed:
        ui->Ed_Pwd->clear();
        ui->Cb_User->setFocus();
        break;
    case LoginAttempts::Result::Ended:
        reject();
        break;
    case LoginAttempts::Result::NotChecked:
        // The cause is in the status line; the same password may be tried again.
        ui->Ed_Pwd->setFocus();
        break;
    case LoginAttempts::Result::Damaged:
        // The connection is closed and nothing is written to the database;
        // a login that may restore it is still taken.
        m_connected = false;
        ui->Ed_Pwd->clear();
        ui->Btn_Login->setEnabled(true);
        break;
    }
}

bool TForm_Login::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the password box logs in once a name is there.
    if (watched == ui->Ed_Pwd && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and the keypad Enter count alike. While no name is entered the key goes on to the
        // base class and the login is not tried.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !ui->Cb_User->currentText().isEmpty()) {
            PressLogin();
            // Returning true consumes the key, so it does not also reach the box after the login
            // has been tried.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_Login::findPassword()
{
    // The name typed so far goes along as the LoginName argument.
    MainEntries::OpenOwn(QStringLiteral("TForm_PWD_ZH"), QStringLiteral("找回密码"),
                         {{QStringLiteral("LoginName"), ui->Cb_User->currentText()}}, this);
}
