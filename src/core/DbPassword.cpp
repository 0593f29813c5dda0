/*
 * Ties a shop database to the password configured on this machine: one function writes the DB_KEY
 * row with ID 1, another compares against it.
 */
#include "core/DbPassword.h"

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Passwords.h"
#include "core/ShopFolder.h"

QString ConfiguredDbPassword()
{
    return ReadIni(DbPassword::IniSection, DbPassword::IniKey, QStringLiteral("KT5813"));
}

bool DbPasswordMatches(const QSqlDatabase &db)
{
    QString digest;
    try {
        digest = Db::Scalar(db, QStringLiteral("SELECT DIGEST FROM DB_KEY WHERE ID = 1")).toString();
    } catch (const DbError &) {
        return false;
    }
    return Passwords::IsDigest(digest) && Passwords::Matches(digest, ConfiguredDbPassword());
}

void StoreDbPasswordDigest(const QSqlDatabase &db, const QString &password)
{
    // REPLACE overwrites the former digest only because ID is unique; DbPasswordMatches reads the
    // same ID 1.
    Db::Exec(db, QStringLiteral("INSERT OR REPLACE INTO DB_KEY (ID, DIGEST) VALUES (1, ?)"),
             {Passwords::Digest(password)});
}
