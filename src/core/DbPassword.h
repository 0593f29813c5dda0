#pragma once
#include <QSqlDatabase>
#include <QString>

// The database password of the installation. SQLite files are not encrypted,
// so the shop database keeps a digest of the password it was made with (table
// DB_KEY), and a connection is admitted only when the password configured for
// this machine matches that digest.
namespace DbPassword {
// Set.ini section and key that hold the password.
inline const QString IniSection = QStringLiteral("DB");
inline const QString IniKey = QStringLiteral("Password");
} // namespace DbPassword

// The configured database password: Set.ini [DB] Password, with the
// installation default when the key is missing.
QString ConfiguredDbPassword();

// Whether the database holds the digest of the configured password. False
// when DB_KEY is missing or empty, holds no digest, or cannot be read.
bool DbPasswordMatches(const QSqlDatabase &db);

// Records the digest of a password in DB_KEY, replacing the one kept there.
// Raises DbError when the database cannot be written.
void StoreDbPasswordDigest(const QSqlDatabase &db, const QString &password);
