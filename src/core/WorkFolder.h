#pragma once
// Unfinished files (copies on their way to a name, private copies to look
// at) live in a working folder of the program's own, never under a name a
// person could give a file of theirs: `.salon-work` inside the folder the
// finished file belongs in (so it is on the same disk and a rename puts it
// in place), and in it one folder per running program, locked (an
// open-file lock, fcntl) for as long as that program lives. What a program
// that ended (a kill, a power cut) left there is provably the program's own
// and is removed by the next start; nothing else is ever removed.
#include <QString>
#include <QStringList>

namespace WorkFolder {
// The name of the working folder inside a folder.
inline const QString Name = QStringLiteral(".salon-work");

// This program's own folder inside `dir`'s working folder, made and locked
// on first use and kept for the program's life; "" with the reason in
// *error when it cannot be made (a folder that cannot be written).
QString Own(const QString &dir, QString *error = nullptr);

// A fresh path for an unfinished file in this program's own folder inside
// `dir` (nothing is made under it); "" with the reason in *error.
QString NewPath(const QString &dir, const QString &stem, QString *error = nullptr);

// Gives up this program's own folder inside `dir`'s working folder when
// nothing but its lock is left in it: the folder goes, and the working
// folder too when it is left empty. True when the program holds no folder
// there any more; false when something is still in it (it stays locked and
// is removed at the program's end or, after a kill, by the next sweep).
bool Release(const QString &dir);

// Removes what programs that ended left in `dir`'s working folder: the
// folders of their own whose lock no program holds, with what they hold.
// A folder whose lock cannot be asked is left (it may be in use), and so
// is anything in the working folder that is not such a folder. The
// working folder itself goes when it is left empty. The paths removed.
QStringList Sweep(const QString &dir);

// "<what>: <path> (<errno's words>)": a failed step on an unfinished file,
// for error.log and the reasons above.
QString ErrnoText(const QString &what, const QString &path);

// Tests: forget this program's own folders (as a program that ended
// would), releasing their locks; the folders stay on the disk.
void ForgetForTests();
} // namespace WorkFolder
