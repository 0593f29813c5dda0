/*
 * Reads the About texts from the ini file, deciphers them and puts a placeholder where one is
 * blank; WebAddress then decides whether the web text can be opened.
 */
#include "core/AboutInfo.h"

#include "core/Cipher.h"
#include "core/ShopFolder.h"

namespace {
QString text(const char *key)
{
    const QString plain = Cipher::decipher(ReadIni(QStringLiteral("SYSTEM"), QString::fromLatin1(key))).trimmed();
    return plain.isEmpty() ? AboutInfo::NotSetText : plain;
}
} // namespace

AboutInfo::Texts AboutInfo::FromIni()
{
    // The values fill Texts by position, so this order must match its fields.
    return {text("D1"), text("D2"), text("D3"), text("D4"), text("D5")};
}

QUrl AboutInfo::WebAddress(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == NotSetText) return {};
    QUrl url(t, QUrl::StrictMode);
    // A bare host name parses as a path with no scheme or host, so it is parsed again with the
    // prefix. A text with another scheme, such as ftp, skips this and is turned down below.
    if (url.scheme().isEmpty()) url = QUrl(QStringLiteral("http://") + t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}
