#pragma once
#include "core/Errors.h"

#include <QString>
#include <functional>

// The error log: one line per error, appended to error.log in the shop folder.
namespace ErrorLog {
QString filePath();
void write(const QString &text);
} // namespace ErrorLog

// The handler guard. Every window handler runs its work through Guarded():
// an error that escapes is logged and shown. While a login window is open (at
// start-up and at each shift change) the presenter (the error window) shows
// it; at all other times the user is told "操作失败：" and the reason (a busy
// database: the busy text alone), so a save that did not happen never passes
// unnoticed.
namespace ErrorPolicy {
using Presenter = std::function<void(const QString &message)>;
void setPresenter(Presenter presenter);
void setLoginWindowOpen(bool open);
bool loginWindowOpen();
// Logs the error and shows it: through the presenter while a login window is
// open, else as "操作失败：" + the reason. `reason` is what the user reads
// (empty: the message); `message` is what the log keeps.
void report(const QString &message, const QString &reason = QString());
// What the user reads of an error: the cause in Chinese where it is known
// (the database busy, a full disk, a damaged file), else the error's own
// message. A busy database is said in the one busy text (BusyText).
QString reasonText(const QString &message);
inline const QString FailedPrefix = QStringLiteral("操作失败：");
// The one busy text, DbError::BusyText, under the guard's name.
inline const QString &BusyText = DbError::BusyText;
} // namespace ErrorPolicy

// Runs `work`; returns false when an error escaped it (already reported).
bool Guarded(const std::function<void()> &work);
