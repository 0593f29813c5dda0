#pragma once
#include <QString>
#include <functional>

// The error log: one line per error, appended to error.log in the shop folder.
namespace ErrorLog {
QString filePath();
void write(const QString &text);
} // namespace ErrorLog

// The handler guard. Every window handler runs its work through Guarded():
// an error that escapes is logged, and shown while a login window is open
// (at start-up and at each shift change); at all other times it is dropped.
namespace ErrorPolicy {
using Presenter = std::function<void(const QString &message)>;
void setPresenter(Presenter presenter);
void setLoginWindowOpen(bool open);
bool loginWindowOpen();
// Logs the error and shows it when the policy says so.
void report(const QString &message);
} // namespace ErrorPolicy

// Runs `work`; returns false when an error escaped it (already reported).
bool Guarded(const std::function<void()> &work);
