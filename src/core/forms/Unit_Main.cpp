/*
 * Builds the main window from the MenuTree and Reminders tables and runs the login that fills it
 * for a user. Each menu item, tool button, page control and reminder is kept as a pair of table
 * entry and widget, so that ApplyLogin can later hide or show widgets by the rights of whoever
 * logged in. Clicks pass through Guarded to MainEntries or MainCommands. The first show queues
 * startupLogin, and ShiftChange repeats the login with the window hidden; both end the program
 * when no user comes back. Separate timers drive the clock, the blinking and the reminder poll.
 */
#include "core/forms/Unit_Main.h"

#include "core/Clock.h"
#include "core/DamageWatch.h"
#include "core/ErrorLog.h"
#include "core/MainCommands.h"
#include "core/MainWindowData.h"
#include "core/Reminders.h"
#include "core/Msg.h"
#include "core/ShopFolder.h"
#include "core/TradeVariant.h"
#include "core/Unit_DM.h"
#include "core/WebPage.h"
#include "core/forms/Entries.h"
#include "core/forms/MainEntries.h"
#include "core/forms/Unit_Login.h"
#include "core/forms/WebPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TForm_Main *Form_Main = nullptr;

namespace {
// Picture buttons of a page stand in rows at this pitch, from this left edge.
constexpr int ButtonLeft = 40;
// The pitches leave 12 pixels between buttons of 100 by 84 in both directions: 112 - 100 and 96 -
// 84. A change to ButtonSize needs both pitches changed with it.
constexpr int ButtonPitch = 112;
constexpr int RowPitch = 96;
constexpr int ButtonsPerRow = 8;
const QSize ButtonSize(100, 84);

// The reminder poll runs this often after the first login; a reporting label
// blinks at the other interval.
constexpr int ReminderIntervalMs = 20000;
// Half a second shown and half a second hidden, so one full blink takes a second.
constexpr int BlinkIntervalMs = 500;

// A reminder label: navy while idle; red and blinking while it reports a
// count. A click runs `clicked`.
class ReminderLabel : public QLabel
{
public:
    ReminderLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
    {
        setCursor(Qt::PointingHandCursor);
        setContentsMargins(12, 0, 0, 0);
        setBlinking(false);
    }
    std::function<void()> clicked;

    bool blinking() const { return property("blinking").toBool(); }
    // Either change starts from the lit phase, so a label that stops blinking in its dark half
    // does not stay invisible, and a new report is seen at once.
    void setBlinking(bool on)
    {
        setProperty("blinking", on);
        m_lit = true;
        paintState();
    }
    // One beat of the blink: a reporting label shows and hides its text in turn.
    void beat()
    {
        // The blink timer beats every label; the idle ones drop out here.
        if (!blinking()) return;
        m_lit = !m_lit;
        paintState();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        // As with a button, the click counts only when the left button is released over the label;
        // dragging off it cancels. An unset handler is ignored.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked) clicked();
    }

private:
    void paintState()
    {
        // The dark half of the blink paints the text transparent instead of removing it, so the
        // label keeps its size and the panel's layout does not jump.
        if (!blinking())
            setStyleSheet(QStringLiteral("color: navy;"));
        else
            setStyleSheet(m_lit ? QStringLiteral("color: red;") : QStringLiteral("color: transparent;"));
    }
    bool m_lit = true;
};

// The icons come from the freely licensed Tango theme when it is installed.
void useIconTheme()
{
    // The first search path that holds the theme's index decides; with none, the icon theme in
    // force stays.
    for (const QString &dir : QIcon::themeSearchPaths())
        if (QFileInfo::exists(dir + QStringLiteral("/Tango/index.theme"))) {
            QIcon::setThemeName(QStringLiteral("Tango"));
            return;
        }
}

QIcon themeIcon(const QString &name)
{
    // An empty name gives an empty icon without a search; a name the theme lacks also gives an
    // empty icon, and the button then shows just its text.
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

// The analogue clock of the right panel, with "上午"/"下午" on its face.
class ClockFace : public QWidget
{
public:
    explicit ClockFace(QWidget *parent) : QWidget(parent) { setFixedSize(140, 140); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QTime time = Clock::now().time();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // From here the origin is the centre of the face, so rotations turn around it and negative
        // y points to twelve.
        p.translate(width() / 2.0, height() / 2.0);
        // The 4 pixels keep the rim's pen inside the widget: 140 pixels give a radius of 66.
        const double r = std::min(width(), height()) / 2.0 - 4;
        p.setPen(QPen(QColor(0x20, 0x4a, 0x87), 3));
        p.setBrush(QColor(0xf4, 0xf7, 0xfb));
        p.drawEllipse(QPointF(0, 0), r, r);
        // One mark for each minute, 6 degrees apart; every fifth is an hour mark, 8 pixels long
        // instead of 3 and drawn thicker.
        for (int i = 0; i < 60; ++i) {
            p.save();
            p.rotate(i * 6.0);
            p.setPen(QPen(QColor(0x2e, 0x34, 0x36), i % 5 == 0 ? 2.5 : 1));
            p.drawLine(QPointF(0, -r + 4), QPointF(0, -r + (i % 5 == 0 ? 12 : 7)));
            p.restore();
        }
        QFont font = p.font();
        font.setPixelSize(12);
        p.setFont(font);
        p.setPen(QColor(0x55, 0x57, 0x53));
        p.drawText(QRectF(-30, r / 3 - 8, 60, 18), Qt::AlignCenter,
                   time.hour() < 12 ? QStringLiteral("上午") : QStringLiteral("下午"));

        // Draws a hand upwards and lets the rotation turn it clockwise by the angle; it reaches 8
        // pixels past the centre on the other side. The painter is saved and restored so the next
        // hand starts from twelve again.
        const auto hand = [&](double angle, double length, double thickness, const QColor &colour) {
            p.save();
            p.rotate(angle);
            p.setPen(QPen(colour, thickness, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, 8), QPointF(0, -length));
            p.restore();
        };
        // Minutes move the hour hand on between the hours: at 3:30 it stands at 30 * 3.5 = 105
        // degrees, while the minute hand below stands at 180.
        hand(30.0 * (time.hour() % 12 + time.minute() / 60.0), r * 0.5, 4, QColor(0x2e, 0x34, 0x36));
        hand(6.0 * (time.minute() + time.second() / 60.0), r * 0.75, 3, QColor(0x2e, 0x34, 0x36));
        hand(6.0 * time.second(), r * 0.85, 1, QColor(0xcc, 0x00, 0x00));
        p.setBrush(QColor(0xcc, 0x00, 0x00));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(0, 0), 3, 3);
    }
};

// Returns no user when the window closes without a login. Otherwise the user is copied into the
// result before the window, a local, is destroyed.
std::optional<Login::User> showLoginWindow()
{
    TForm_Login login;
    login.exec();
    if (!login.LoggedIn()) return std::nullopt;
    return login.User();
}
} // namespace

TForm_Main::TForm_Main(QWidget *parent) : QMainWindow(parent), m_date(new QLabel(this))
{
    setObjectName(QStringLiteral("Form_Main"));
    resize(1000, 700); // the program shows it maximised
    useIconTheme();
    // startupLogin() and ShiftChange() go through RunLogin and EndProgram, so setting these two
    // replaces the login window and the way the program ends for both.
    RunLogin = showLoginWindow;
    EndProgram = [] { QCoreApplication::exit(0); };

    MainEntries::DepositCardNo.clear();
    // Installed for as long as this window lives; the destructor clears it.
    Entries::setRightCheck(&MainEntries::HasRight);
    const QString variant = TradeVariant::FromIni();
    if (DM) {
        DM->TradeVariant = variant;
        DM->WebPanelSuffix = ReadIni(QStringLiteral("SYSTEM"), QStringLiteral("SK_COM"));
        // An address that is already set wins; the configured one only fills an empty field.
        if (DM->WebPanelAddress.isEmpty()) DM->WebPanelAddress = WebPage::ConfiguredAddress();
    }
    // Set outside the DM block, because the rights need the variant to decide what is visible even
    // without a data module.
    MainEntries::Rights().TradeVariant = variant;

    const QString logo = ShopFolder::file(QStringLiteral("Logo.ico"));
    if (QFileInfo::exists(logo)) QApplication::setWindowIcon(QIcon(logo));

    buildMenus();
    buildToolBar();
    auto *centre = new QWidget(this);
    auto *row = new QHBoxLayout(centre);
    row->setContentsMargins(4, 4, 4, 4);
    m_pages = new QTabWidget(centre);
    m_pages->setObjectName(QStringLiteral("Pages"));
    row->addWidget(m_pages, 1);
    row->addWidget(buildRightPanel());
    setCentralWidget(centre);
    // The pages have to exist before the service picture is set further down, as PageControl()
    // searches what is built here.
    buildPages();
    buildStatusBar();

    const QString servicePicture = ShopFolder::file(QStringLiteral("FW.PV"));
    if (QAbstractButton *button = PageControl(QStringLiteral("基本资料"), QStringLiteral("服务项目"));
        button && QFileInfo::exists(servicePicture)) {
        // A file that is there but cannot be read as a picture leaves the button with its theme
        // icon.
        const QPixmap picture(servicePicture);
        if (!picture.isNull()) button->setIcon(QIcon(picture));
    }

    const MainWindowData::Titles titles = MainWindowData::TitlesFromIni(variant);
    setWindowTitle(titles.caption);
    // The pane label is made in buildStatusBar(), so the titles can be set only after that call.
    m_titlePane->setText(titles.pane);
    m_date->setText(DateCaption(Clock::today()));

    m_reminderTimer = new QTimer(this);
    // The timer is only prepared here; ApplyLogin() starts it, so nothing is polled before a user
    // has logged in.
    m_reminderTimer->setInterval(ReminderIntervalMs);
    connect(m_reminderTimer, &QTimer::timeout, this, [this] { Guarded([this] { PollReminders(); }); });
    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setInterval(BlinkIntervalMs);
    connect(m_blinkTimer, &QTimer::timeout, this, [this] {
        // The cast relies on buildRightPanel() putting nothing but ReminderLabel objects in
        // m_reminders; PollReminders() relies on it too.
        for (const auto &[switchNo, label] : std::as_const(m_reminders)) static_cast<ReminderLabel *>(label)->beat();
    });
    m_blinkTimer->start();

    // Without a data module the web panel is not sent anywhere.
    if (DM) m_web->Navigate(WebPage::Address(DM->WebPanelAddress, DM->WebPanelSuffix));
}

TForm_Main::~TForm_Main()
{
    Entries::setRightCheck({});
}

QString TForm_Main::DateCaption(const QDate &day)
{
    static const char16_t *const Weekdays[] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                               u"星期五", u"星期六", u"星期日"};
    // dayOfWeek() counts from Monday as 1, so Wednesday, 3, takes index 2 and Sunday index 6. The
    // day must be valid: an invalid date gives 0 and would index before the array.
    return day.toString(QStringLiteral("yyyy年MM月dd日 ")) +
           QString::fromUtf16(Weekdays[day.dayOfWeek() - 1]);
}

void TForm_Main::buildMenus()
{
    // Addresses of the table's menus and items are stored in m_menus and m_items and captured by
    // the click handlers. The table therefore has to outlive this window and must not be rebuilt
    // or moved meanwhile. The same holds for the tool bar, the pages and the reminders.
    for (const MenuTree::Menu &menu : MenuTree::Menus()) {
        QMenu *top = menuBar()->addMenu(menu.caption);
        m_menus.append({&menu, top->menuAction()});
        for (const MenuTree::Item &item : menu.items) {
            QAction *action = item.isSeparator() ? top->addSeparator() : top->addAction(item.caption);
            if (!item.isSeparator()) {
                action->setIcon(themeIcon(MenuTree::Target(item).icon));
                if (!item.shortcut.isEmpty()) action->setShortcut(QKeySequence(item.shortcut));
                connect(action, &QAction::triggered, this,
                        [this, &item] { Guarded([&] { MainEntries::Run(item, this); }); });
            }
            // Separators are recorded as well, so ApplyMenuRights() can hide them together with
            // the items around them.
            m_items.append({&item, action});
        }
    }
}

void TForm_Main::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("工具栏"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setIconSize(QSize(32, 32));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const MenuTree::ToolButton &tool : MenuTree::ToolBar()) {
        QAction *action = bar->addAction(themeIcon(tool.icon), tool.caption);
        // Captures the table entry itself, not a copy, and reads its item, entry and caption at
        // the time of the click.
        connect(action, &QAction::triggered, this, [this, &tool] {
            Guarded([&] { runControl(tool.item, tool.entry, tool.caption); });
        });
        m_tools.append({&tool, action});
    }
}

void TForm_Main::buildPages()
{
    for (const MenuTree::Page &page : MenuTree::Pages()) {
        auto *widget = new QWidget;
        auto *column = new QVBoxLayout(widget);
        // Picture buttons stand in this area without a layout and are placed by
        // layoutPageButtons(); the text links go into the grid below it.
        auto *area = new QWidget(widget);
        column->addWidget(area);
        PageWidgets built{page.caption, area, {}};

        auto *links = new QGridLayout;
        links->setContentsMargins(ButtonLeft, 8, 16, 8);
        links->setHorizontalSpacing(24);
        int linkCount = 0;
        for (const MenuTree::PageControl &control : page.controls) {
            QAbstractButton *button = nullptr;
            if (control.picture) {
                auto *tool = new QToolButton(area);
                tool->setText(control.caption);
                tool->setIcon(themeIcon(control.icon));
                tool->setIconSize(QSize(48, 48));
                tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                tool->setAutoRaise(true);
                // The fixed size must fit the pitch constants, since no layout keeps these buttons
                // apart.
                tool->setFixedSize(ButtonSize);
                button = tool;
            } else {
                auto *link = new QPushButton(control.caption, widget);
                link->setFlat(true);
                link->setCursor(Qt::PointingHandCursor);
                link->setStyleSheet(QStringLiteral(
                    "QPushButton { color: #204a87; border: none; text-align: left; text-decoration: underline; }"));
                // Four links to a row: the sixth, with linkCount 5, goes to row 1, column 1.
                links->addWidget(link, linkCount / 4, linkCount % 4);
                ++linkCount;
                button = link;
            }
            connect(button, &QAbstractButton::clicked, this, [this, &control] {
                Guarded([&] { runControl(control.item, control.entry, control.caption); });
            });
            built.controls.append({&control, button});
        }
        column->addLayout(links);
        column->addStretch(1);
        // A page scrolls on a low screen rather than pushing the window's
        // status bar off it.
        auto *scroll = new QScrollArea;
        scroll->setWidget(widget);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        m_pages->addTab(scroll, page.caption);
        m_pageWidgets.append(built);
        // Gives the page a first arrangement; ApplyTradeVariant() repeats it once the rights are
        // known.
        layoutPageButtons(m_pageWidgets.last());
    }
}

// Places the shown picture buttons of a page without gaps and sets the height of their area to
// match. It has to run again whenever a button of the page is hidden or shown.
void TForm_Main::layoutPageButtons(const PageWidgets &page)
{
    int k = 0;
    for (const PageButton &b : page.controls) {
        // isHidden() tells a button's own state. isVisible() would be false for every button while
        // its page or the window is off the screen, as it is during a shift change, and nothing
        // would be placed.
        if (!b.control->picture || b.widget->isHidden()) continue;
        // The eleventh shown button has k = 10: column 2 and row 1, so x is 40 + 2 * 112 = 264 and
        // y is 16 + 96 = 112.
        b.widget->move(ButtonLeft + ButtonPitch * (k % ButtonsPerRow), 16 + RowPitch * (k / ButtonsPerRow));
        ++k;
    }
    // Rounds up to whole rows: nine buttons give (9 + 7) / 8 = 2 rows and a height of 16 + 2 * 96
    // = 208. With no button shown the area shrinks to nothing, so the links move to the top.
    const int rows = (k + ButtonsPerRow - 1) / ButtonsPerRow;
    page.buttonArea->setFixedHeight(rows == 0 ? 0 : 16 + RowPitch * rows);
}

QWidget *TForm_Main::buildRightPanel()
{
    // Made without a parent; the scroll area at the end takes ownership, and that is what the
    // method returns.
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("RightPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedWidth(230);
    auto *column = new QVBoxLayout(panel);

    auto *heading = new QLabel(QStringLiteral("事件提醒："), panel);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    for (const Reminders::Label &reminder : Reminders::Labels()) {
        auto *label = new ReminderLabel(reminder.caption, panel);
        label->setObjectName(QStringLiteral("Reminder_TX%1").arg(reminder.switchNo));
        // A reminder that names a menu item runs like that item; one without opens its own entry
        // under the reminder's caption.
        label->clicked = [this, &reminder] {
            Guarded([&] {
                if (reminder.item.isEmpty())
                    MainEntries::OpenOwn(reminder.entry, reminder.caption, {}, this);
                else
                    MainEntries::Run(reminder.item, this);
            });
        };
        column->addWidget(label);
        m_reminders.append({reminder.switchNo, label});
    }

    // The web panel fills the space above the clock.
    m_web = new WebPanel(panel);
    m_web->setMinimumHeight(60);
    // The stretch of 1 gives the spare height to the web panel; the clock keeps its fixed size.
    column->addWidget(m_web, 1);

    auto *clock = new ClockFace(panel);
    clock->setObjectName(QStringLiteral("ClockFace"));
    column->addWidget(clock, 0, Qt::AlignHCenter);
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    // update() only asks for a repaint; paintEvent() reads the time itself, so a late or lost tick
    // does not put the clock wrong.
    connect(m_clockTimer, &QTimer::timeout, clock, qOverload<>(&QWidget::update));
    m_clockTimer->start();

    m_phones = new QTableWidget(0, 2, panel);
    m_phones->setObjectName(QStringLiteral("PhoneList"));
    m_phones->horizontalHeader()->hide();
    m_phones->verticalHeader()->hide();
    m_phones->horizontalHeader()->setStretchLastSection(true);
    m_phones->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_phones->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_phones->setMinimumHeight(60);
    m_phones->setMaximumHeight(150);
    column->addWidget(m_phones);

    auto *phoneButton = new QPushButton(QStringLiteral("常用电话号码"), panel);
    connect(phoneButton, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            MainEntries::OpenOwn(QStringLiteral("TForm_TEL"), QStringLiteral("常用电话号码"), {}, this);
            ReloadPhoneList();
        });
    });
    column->addWidget(phoneButton);

    // On a low screen (1024 x 768) the panel scrolls; it never sets the
    // window's height.
    auto *scroll = new QScrollArea;
    scroll->setWidget(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width of a scroll bar is added to the panel's fixed 230 pixels, so the bar, when it
    // appears, does not cover the panel's right edge, which could not be reached with horizontal
    // scrolling off.
    scroll->setFixedWidth(panel->maximumWidth() + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    return scroll;
}

void TForm_Main::buildStatusBar()
{
    // Both panes start from an empty name; AfterLogin() fills them in.
    m_user = new QLabel(MainWindowData::UserPane(QString()), this);
    m_shop = new QLabel(MainWindowData::ShopPane(QString()), this);
    m_titlePane = new QLabel(this);
    m_user->setMinimumWidth(160);
    m_shop->setMinimumWidth(240);
    statusBar()->addWidget(m_user);
    statusBar()->addWidget(m_shop);
    // An empty label with stretch takes the free space between the left panes and the permanent
    // ones.
    statusBar()->addWidget(new QLabel(this), 1);
    statusBar()->addPermanentWidget(m_date);
    statusBar()->addPermanentWidget(m_titlePane);
}

// Shared by tool buttons and page controls. A menu item name comes first; otherwise the entry is
// compared with the built-in commands, and whatever matches none of them is opened as an entry of
// its own. A new command therefore needs its branch before the last one.
void TForm_Main::runControl(const QString &item, const QString &entry, const QString &caption)
{
    if (!item.isEmpty())
        MainEntries::Run(item, this);
    else if (entry == MenuTree::ShiftChangeCommand)
        ShiftChange();
    else if (entry == MenuTree::HelpCommand)
        MainCommands::OpenHelp();
    else if (entry == MenuTree::ExitCommand)
        close();
    else if (entry == MenuTree::CalculatorCommand)
        MainCommands::StartCalculator();
    else
        MainEntries::OpenOwn(entry, caption, {}, this);
}

// Runs after every login, at start-up and at a shift change. The rights are stored first because
// AfterLogin() works out the visible menus, buttons and pages from them; the other way round the
// window would show what the previous user was allowed.
void TForm_Main::ApplyLogin(const Login::User &user)
{
    MenuRights &rights = MainEntries::Rights();
    rights.RightList = user.rightList;
    rights.LoginID = user.id;
    ReloadPhoneList();
    AfterLogin();
    // The first poll comes one interval after the first login; later logins
    // leave the running timer alone.
    if (!m_reminderTimer->isActive()) m_reminderTimer->start();
    // Once a day the whole database is checked, beside the work, for damage
    // the login's quick check cannot see.
    DamageWatch::StartIfDue(ShopFolder::databaseFile(), Clock::today(), this, [](const QString &damage) {
        if (!damage.isEmpty()) ShowWarning(DamageWatch::FoundText(damage));
    });
}

void TForm_Main::PollReminders()
{
    // Every label goes back to its plain caption first, so a reminder whose count has fallen to
    // zero since the last poll stops blinking, and without a data module all stay idle.
    for (const auto &[switchNo, label] : std::as_const(m_reminders)) {
        auto *reminder = static_cast<ReminderLabel *>(label);
        // LabelOf() is dereferenced unchecked, which holds because the numbers in m_reminders were
        // taken from Reminders::Labels().
        reminder->setText(Reminders::LabelOf(switchNo)->caption);
        reminder->setBlinking(false);
    }
    if (!DM) return;
    for (const Reminders::Result &result : Reminders::Poll(DM->db(), Reminders::CurrentInputs(*DM))) {
        if (result.count <= 0) continue;
        for (const auto &[switchNo, label] : std::as_const(m_reminders))
            if (switchNo == result.switchNo) {
                label->setText(Reminders::LabelText(Reminders::LabelOf(switchNo)->caption, result.count));
                static_cast<ReminderLabel *>(label)->setBlinking(true);
            }
    }
}

bool TForm_Main::ReminderPollRunning() const
{
    return m_reminderTimer->isActive();
}

void TForm_Main::AfterLogin()
{
    if (DM) {
        m_user->setText(MainWindowData::UserPane(DM->CurUser));
        m_shop->setText(MainWindowData::ShopPane(DM->ShopName));
    }
    // Each login begins on the first page, wherever the previous user stopped.
    m_pages->setCurrentIndex(0);
    ApplyMenuRights();
    ApplyToolbarRights();
    ApplyTradeVariant();
}

void TForm_Main::ApplyMenuRights()
{
    const MenuRights &rights = MainEntries::Rights();
    // Menus and items are judged separately, so an item keeps its own state even under a hidden
    // menu.
    for (const auto &[menu, action] : std::as_const(m_menus)) action->setVisible(rights.MenuVisible(*menu));
    for (const auto &[item, action] : std::as_const(m_items)) action->setVisible(rights.ItemVisible(*item));
}

void TForm_Main::ApplyToolbarRights()
{
    const MenuRights &rights = MainEntries::Rights();
    for (const auto &[tool, action] : std::as_const(m_tools)) action->setVisible(rights.ToolButtonVisible(*tool));
}

void TForm_Main::ApplyTradeVariant()
{
    const MenuRights &rights = MainEntries::Rights();
    for (const PageWidgets &page : std::as_const(m_pageWidgets)) {
        for (const PageButton &b : page.controls) b.widget->setHidden(!rights.PageControlVisible(*b.control));
        // Closes the gaps that newly hidden picture buttons leave, and makes room for those that
        // have come back.
        layoutPageButtons(page);
    }
}

void TForm_Main::ReloadPhoneList()
{
    // Emptied before anything can fail, so a missing data module or a failed read leaves an empty
    // list and not the numbers of an earlier login.
    m_phones->setRowCount(0);
    if (!DM) return;
    Guarded([this] {
        const QList<MainWindowData::Phone> phones = MainWindowData::PhoneList(DM->db());
        m_phones->setRowCount(int(phones.size()));
        for (int i = 0; i < phones.size(); ++i) {
            // The table takes ownership of the items and deletes them when the rows are cleared on
            // the next reload.
            m_phones->setItem(i, 0, new QTableWidgetItem(phones[i].name));
            m_phones->setItem(i, 1, new QTableWidgetItem(phones[i].tel));
        }
    });
}

void TForm_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Showing the window again, as ShiftChange() does, must not ask for a second login. With
    // LoginOnShow off, m_shown stays false, so a later show with it on still starts one.
    if (m_shown || !LoginOnShow) return;
    m_shown = true;
    // The login runs once the window is on the screen and the event loop runs.
    QTimer::singleShot(0, this, [this] { startupLogin(); });
}

void TForm_Main::startupLogin()
{
    const std::optional<Login::User> user = RunLogin();
    if (!user) {
        // QCoreApplication::exit() returns to its caller and only tells the event loop to stop, so
        // the return below is what keeps ApplyLogin() from running without a user.
        EndProgram();
        return;
    }
    m_clockTimer->start();
    ApplyLogin(*user);
}

void TForm_Main::ShiftChange()
{
    // Asked before the login window opens, so the closing report still runs under the user who is
    // leaving.
    if (AskYes(QStringLiteral("是否打印收银员结账报表。"))) MainEntries::Run(QStringLiteral("收银员结账报表"), this);
    hide();
    // The phone list holds no query, so it outlives the reconnection.
    const std::optional<Login::User> user = RunLogin();
    if (!user) {
        EndProgram();
        return;
    }
    // Applied while the window is still hidden, so the new user does not see the menus and pages
    // of the previous one. When nobody logs in, the window is never shown again.
    ApplyLogin(*user);
    show();
}

// With no TForm_Quit entry registered the window closes without a question. The exit command in
// runControl() also comes through here, because it calls close().
void TForm_Main::closeEvent(QCloseEvent *event)
{
    // The exit dialog, once it is installed, lets the window close only on OK.
    if (Entries::has(QStringLiteral("TForm_Quit")) && !Entries::open(QStringLiteral("TForm_Quit"), {}, {}, this)) {
        event->ignore();
        return;
    }
    event->accept();
}

// Finds the first menu with exactly this caption and returns null for an unknown one; hidden menus
// are found too.
QAction *TForm_Main::TopMenuAction(const QString &menuCaption) const
{
    for (const auto &[menu, action] : m_menus)
        if (menu->caption == menuCaption) return action;
    return nullptr;
}

QAction *TForm_Main::ItemAction(const QString &menuCaption, const QString &itemCaption) const
{
    for (const auto &[menu, menuAction] : m_menus) {
        if (menu->caption != menuCaption) continue;
        // m_items is one flat list over all menus. An item belongs to this menu when its address
        // lies within the menu's own item array, which keeps apart equal captions in different
        // menus. This works because the stored pointers refer to the table itself and not to
        // copies.
        const MenuTree::Item *first = menu->items.constData();
        for (const auto &[item, action] : m_items)
            if (item >= first && item < first + menu->items.size() && item->caption.trimmed() == itemCaption.trimmed())
                return action;
    }
    return nullptr;
}

QAction *TForm_Main::ToolAction(const QString &caption) const
{
    for (const auto &[tool, action] : m_tools)
        if (tool->caption == caption) return action;
    return nullptr;
}

// Searches the pages with this caption for the first control with the given one, and returns null
// when either is unknown. A control hidden by the rights is still returned, so a result does not
// mean the user can see it.
QAbstractButton *TForm_Main::PageControl(const QString &pageCaption, const QString &caption) const
{
    for (const PageWidgets &page : m_pageWidgets) {
        if (page.caption != pageCaption) continue;
        for (const PageButton &b : page.controls)
            if (b.control->caption == caption) return b.widget;
    }
    return nullptr;
}
