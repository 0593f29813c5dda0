#include "core/Passwords.h"

#include "core/Errors.h"

#include <sodium.h>

#include <sys/mman.h>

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

namespace {
// Whether the memory the check of `digest` takes ("m=" KiB) can be had now.
bool checkMemoryAvailable(const QByteArray &digest)
{
    const qsizetype at = digest.indexOf("$m=");
    if (at < 0) return true;
    const qsizetype end = digest.indexOf(',', at);
    bool ok = false;
    const qulonglong kib = digest.mid(at + 3, end < 0 ? -1 : end - at - 3).toULongLong(&ok);
    if (!ok) return true;
    void *probe = ::mmap(nullptr, size_t(kib) * 1024, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) return false;
    ::munmap(probe, size_t(kib) * 1024);
    return true;
}
} // namespace

Passwords::Check Passwords::Verify(const QString &stored, const QString &typed)
{
    if (!IsDigest(stored)) return stored == typed ? Check::Match : Check::NoMatch;
    ensureSodium();
    const QByteArray digest = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    if (crypto_pwhash_str_verify(digest.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size()))
        == 0)
        return Check::Match;
    // libsodium answers a check it could not make for want of memory as it
    // answers a password that does not match: the memory the check takes is
    // asked for again.
    return checkMemoryAvailable(digest) ? Check::NoMatch : Check::NoMemory;
}

bool Passwords::Matches(const QString &stored, const QString &typed)
{
    return Verify(stored, typed) == Check::Match;
}
