#pragma once
#include <QString>

// Message boxes of the program. Every message has the caption "提示": info and
// warning show one OK button, ask shows OK and Cancel and returns true on OK.
// Logic code talks to the instance installed here; the program installs the
// message-box implementation, tests install a scripted one.
class Msg
{
public:
    virtual ~Msg() = default;
    virtual void info(const QString &text) = 0;
    virtual void warning(const QString &text) = 0;
    virtual bool ask(const QString &text) = 0;
    // A question whether to give up typed work: OK gives it up, and the
    // default button (Enter) is Cancel, so one key never throws work away.
    virtual bool askDiscard(const QString &text) { return ask(text); }

    static Msg &instance();
    // Installs `msg` (not owned) as the instance; nullptr restores the silent
    // default, which shows nothing and answers every question with Cancel.
    static void install(Msg *msg);

    static inline const QString Caption = QStringLiteral("提示");
};

// Shorthands for the common calls.
inline void ShowInfo(const QString &text) { Msg::instance().info(text); }
inline void ShowWarning(const QString &text) { Msg::instance().warning(text); }
inline bool AskYes(const QString &text) { return Msg::instance().ask(text); }
inline bool AskDiscard(const QString &text) { return Msg::instance().askDiscard(text); }
