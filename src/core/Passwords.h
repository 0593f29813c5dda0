#pragma once
#include <QString>

// Stored passwords (BASE_USER.PWD, its security answer DA, BASE_KH.CARDPWD)
// hold one-way digests (argon2id strings). Passwords are never compared in SQL.
namespace Passwords {
// The digest to store for a typed password.
QString Digest(const QString &plain);
bool IsDigest(const QString &stored);
// Whether the typed text matches the stored value. A stored value that is not
// a digest (an older database) is compared with the typed text directly; on a
// match the caller replaces it with Digest(typed).
bool Matches(const QString &stored, const QString &typed);
// True when a stored value is plain text that should be replaced by its digest.
inline bool NeedsUpgrade(const QString &stored) { return !stored.isEmpty() && !IsDigest(stored); }
} // namespace Passwords
