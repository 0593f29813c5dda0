#pragma once
#include "core/Errors.h"

#include <QString>

// Stored passwords (BASE_USER.PWD, its security answer DA, BASE_KH.CARDPWD)
// hold one-way digests (argon2id strings). Passwords are never compared in SQL.
namespace Passwords {
// The digest to store for a typed password.
QString Digest(const QString &plain);
bool IsDigest(const QString &stored);
// Whether the typed text matches the stored value. A stored value that is not
// a digest (an older database) is compared with the typed text directly; on a
// match the caller replaces it with Digest(typed). NoMemory when the check
// cannot be made: a digest's check takes tens of megabytes, and a machine
// short of memory refuses them.
enum class Check { Match, NoMatch, NoMemory };
Check Verify(const QString &stored, const QString &typed);
// The same, a check that cannot be made counting as no match.
bool Matches(const QString &stored, const QString &typed);
// Raised where a typed password cannot be checked for want of memory: no
// wrong password, said in the shop's words.
class NoMemory : public AppError
{
public:
    NoMemory() : AppError(QStringLiteral("内存不足，无法核对密码，请关闭其他程序后再试。")) {}
};
// True when a stored value is plain text that should be replaced by its digest.
inline bool NeedsUpgrade(const QString &stored) { return !stored.isEmpty() && !IsDigest(stored); }
} // namespace Passwords
