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
