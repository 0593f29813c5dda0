#include "core/Passwords.h"

#include "core/Errors.h"

#include <sodium.h>

#include <cerrno>

namespace {
void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw AppError(QStringLiteral("libsodium cannot start"));
}
} // namespace

QString Passwords::Digest(const QString &plain)
{
    ensureSodium();
    const QByteArray bytes = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw AppError(QStringLiteral("out of memory while making a password digest"));
    return QString::fromLatin1(out);
}

bool Passwords::IsDigest(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

Passwords::Check Passwords::Verify(const QString &stored, const QString &typed)
{
    if (!IsDigest(stored)) return stored == typed ? Check::Match : Check::NoMatch;
    ensureSodium();
    const QByteArray digest = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    errno = 0;
    if (crypto_pwhash_str_verify(digest.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size()))
        == 0)
        return Check::Match;
    // libsodium sets EINVAL for a password that does not match; the memory
    // the check could not have leaves ENOMEM.
    return errno == ENOMEM ? Check::NoMemory : Check::NoMatch;
}

bool Passwords::Matches(const QString &stored, const QString &typed)
{
    return Verify(stored, typed) == Check::Match;
}
