#pragma once
#include "core/Msg.h"

#include <QMessageBox>
#include <memory>

// Msg shown as message boxes with the caption "提示".
class MessageBoxMsg final : public Msg
{
public:
    void info(const QString &text) override;
    void warning(const QString &text) override;
    bool ask(const QString &text) override;
    bool askDiscard(const QString &text) override;

    // The boxes of the two questions, with OK and Cancel: OK takes Enter in
    // the first, Cancel in the one that asks to give up work.
    static std::unique_ptr<QMessageBox> Question(const QString &text);
    static std::unique_ptr<QMessageBox> DiscardQuestion(const QString &text);
    // The window a box opens over (centred on it): the active window, else
    // the modal one.
    static QWidget *ParentWindow();
};
