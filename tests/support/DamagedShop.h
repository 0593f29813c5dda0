#pragma once
// A damaged shop database and good backups of it, for the tests of the
// damaged database at the login and in the restore.
#include <QString>

// The damaged shop database of the outside files (one damaged index page,
// schema version 1) written to `file`, its users made the test users: the
// administrator "admin" ("admin1"), "cashier" ("c123") without the restore
// right and "keeper" ("s9") holding it. With `currentVersion` it is brought
// to this program's version beside its damage, so that it opens and the
// damage is found at the login; otherwise the connection finds it.
void WriteDamagedShop(const QString &file, bool currentVersion);
// A sound backup of a shop with the same users and one member "备份会员",
// of schema version 1 (`version1`) or of this program's, left as a single
// file (no -wal).
void WriteGoodBackup(const QString &file, bool version1);
