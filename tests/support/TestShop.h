#pragma once
// A shop with an empty database of the current schema, connected through its
// own data module, which is DM for the life of the object.
#include "core/Database.h"
#include "core/Unit_DM.h"
#include "support/TestSupport.h"

class TestShop : public TempShop
{
public:
    TestShop();
    ~TestShop();

    TDM dm;
    QSqlDatabase db() const { return dm.db(); }

    // Shorthands that fail the test on a database error.
    void exec(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    // The empty database every test copies (made once per test program).
    static QString templateFile();
};

// A shop database of schema version 1 as the new-shop tool of that version
// made it (administrator "admin", password "admin1", the installation's
// database password), with a few members, bills, stock and beds added. It is
// kept compressed (qCompress) in tests/support/fixtures/shop_v1.db.qz and
// written to `file` (its folder made when missing).
void WriteVersion1Shop(const QString &file);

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
