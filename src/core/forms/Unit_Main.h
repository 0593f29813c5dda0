#pragma once
#include "core/Login.h"

#include <QMainWindow>
#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class QLabel;
class QTabWidget;
class QTableWidget;
class QTimer;
class WebPanel;
namespace MenuTree {
struct Menu;
struct Item;
struct PageControl;
struct ToolButton;
} // namespace MenuTree

// The main window: the menus, the tool bar and the navigation pages that run
// every entry, the right panel (reminders, web panel, clock, phone list) and
// the status bar. Showing it the first time runs the login; after each login
// it follows the user's rights and the installation's trade variant.
class TForm_Main : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm_Main(QWidget *parent = nullptr);
    ~TForm_Main() override;

    // "2024年03月01日 星期五"
    static QString DateCaption(const QDate &day);

    // The program sets this: the first showing runs the login modally.
    bool LoginOnShow = false;
    // Shows one login window modally: the admitted user, or nothing.
    std::function<std::optional<Login::User>()> RunLogin;
    // Ends the program after a login that did not admit anyone.
    std::function<void()> EndProgram;

    // A successful login: the user's rights, then AfterLogin.
    void ApplyLogin(const Login::User &user);
    void AfterLogin();
    void ApplyMenuRights();
    void ApplyToolbarRights();
    void ApplyTradeVariant();
    // "交接换班".
    void ShiftChange();
    void ReloadPhoneList();
    // One reminder tick: every label back to its base text, then the counts
    // of the reminders switched on.
    void PollReminders();
    bool ReminderPollRunning() const;

    // Lookups of the controls (null when there is none).
    QAction *TopMenuAction(const QString &menuCaption) const;
    QAction *ItemAction(const QString &menuCaption, const QString &itemCaption) const;
    QAction *ToolAction(const QString &caption) const;
    QAbstractButton *PageControl(const QString &pageCaption, const QString &caption) const;
    QTabWidget *Pages() const { return m_pages; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct PageButton
    {
        const MenuTree::PageControl *control;
        QAbstractButton *widget;
    };
    struct PageWidgets
    {
        QString caption;
        QWidget *buttonArea;
        QList<PageButton> controls;
    };

    void buildMenus();
    void buildToolBar();
    void buildPages();
    QWidget *buildRightPanel();
    void buildStatusBar();
    void layoutPageButtons(const PageWidgets &page);
    void runControl(const QString &item, const QString &entry, const QString &caption);
    void startupLogin();

    QList<QPair<const MenuTree::Menu *, QAction *>> m_menus;
    QList<QPair<const MenuTree::Item *, QAction *>> m_items;
    QList<QPair<const MenuTree::ToolButton *, QAction *>> m_tools;
    QList<PageWidgets> m_pageWidgets;
    QTabWidget *m_pages = nullptr;
    QTableWidget *m_phones = nullptr;
    QLabel *m_user = nullptr;
    QLabel *m_shop = nullptr;
    QLabel *m_date;
    QLabel *m_titlePane = nullptr;
    QTimer *m_clockTimer = nullptr;
    QTimer *m_reminderTimer = nullptr;
    QTimer *m_blinkTimer = nullptr;
    QList<QPair<int, QLabel *>> m_reminders; // switch number, label; in panel order
    WebPanel *m_web = nullptr;
    bool m_shown = false;
};

extern TForm_Main *Form_Main;
