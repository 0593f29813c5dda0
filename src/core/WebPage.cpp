/*
 * Turns the enciphered configured address into a URL the web panel may load, builds the page shown
 * when loading fails, and recognises error pages by title. ConfiguredAddress returns the text
 * still enciphered, and Address deciphers it.
 */
#include "core/WebPage.h"

#include "core/Cipher.h"
#include "core/ShopFolder.h"

#include <QStringList>

QUrl WebPage::Address(const QString &encipheredAddress, const QString &suffix)
{
    const QString plain = Cipher::decipher(encipheredAddress).trimmed();
    if (plain.isEmpty()) return {};
    // The suffix is appended as plain text, so it must bring its own separator. Strict mode
    // rejects malformed text instead of correcting it.
    const QUrl url(plain + suffix, QUrl::StrictMode);
    // Text without a host, such as "page.htm", can parse as a valid relative URL, hence the
    // separate test.
    if (!url.isValid() || url.host().isEmpty()) return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
    return url;
}

QString WebPage::ConfiguredAddress()
{
    return ReadIni(QStringLiteral("SYSTEM"), QStringLiteral("WEB_URL"));
}

QString WebPage::FallbackPage(const QUrl &address)
{
    // HTML escaping comes after URL encoding: an "&" between parameters becomes "&amp;", and a
    // quote cannot end the href attribute.
    const QString href = address.toString(QUrl::FullyEncoded).toHtmlEscaped();
    return QStringLiteral(
               "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
               "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
               "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />\n"
               "<title></title>\n"
               "<style type=\"text/css\">\n.style1 { color: #FF0000; font-family: Arial; font-size: 12px; }\n</style>\n"
               "</head>\n<body>\n<p class=\"style1\">") +
           FailureText + QStringLiteral("<br />\n<a href=\"") + href + QStringLiteral("\">") + RetryText +
           QStringLiteral("</a></p>\n</body>\n</html>\n");
}

bool WebPage::IsFailureTitle(const QString &title)
{
    static const QStringList marks{QStringLiteral("导航已取消"), QStringLiteral("找不到服务器"),
                                   QStringLiteral("无法显示该网页"), QStringLiteral("地址无效")};
    for (const QString &mark : marks)
        if (title.contains(mark)) return true;
    return false;
}
