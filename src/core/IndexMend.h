#pragma once
// Damage of a shop database that lies only in its indexes: an index that no
// longer matches the rows of its table ("row … missing from index",
// "non-unique entry in index", "wrong # of entries in index"). The rows
// themselves are whole, so the indexes are built again from them in place
// (REINDEX), and nothing of the shop's work is lost; only when that fails
// (a unique index whose rows now clash) is a backup restored.
#include <QString>
#include <QStringList>

namespace IndexMend {
// Whether the lines of SQLite's full check (integrity_check) name damage in
// indexes only; false for none.
bool IndexOnly(const QStringList &found);
// Whether the full check of the database file, read as it lies (nothing
// written to it), ran to its end and found damage in its indexes only.
bool OnlyIndexesDamaged(const QString &file);
// Mends the database `file`, which no program has open: keeps it aside as
// it is (Backup::KeepAside beside it, "<name>-损坏<stamp>.db", as the
// login's restore keeps a damaged file), then builds every index again and
// runs the full check, in one transaction that is committed only when the
// check finds the database sound; the remembered damage is then forgotten.
// Empty when mended (the kept copy in *kept), else the reason, and the
// database is as it was.
QString Run(const QString &file, QString *kept);

inline const QString Question = QStringLiteral("数据库索引已损坏，是否就地修复？（数据不会丢失）");
// What the shop is told after the mend.
QString DoneText(const QString &kept);
// The mend failed for `why`: the restore is what is left.
QString FailedText(const QString &why);
inline const QString FailedPrefix = QStringLiteral("数据库索引修复失败：");
} // namespace IndexMend
