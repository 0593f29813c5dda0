#pragma once
#include <QString>
#include <QUrl>

// What the main window's web panel shows: the configured address and the
// built-in page shown when that address cannot be loaded.
namespace WebPage {

// The panel's address: the enciphered configured address followed by the
// suffix of Set.ini [SYSTEM] SK_COM. Only http and https addresses are
// loaded; anything else (nothing configured, another scheme) gives an empty
// URL and the panel stays blank.
QUrl Address(const QString &encipheredAddress, const QString &suffix);

// Set.ini [SYSTEM] WEB_URL: where an installation configures the address,
// stored enciphered like the window titles.
QString ConfiguredAddress();

// The built-in page: "连接网络失败!" and a link "刷新试试" that loads
// `address` again.
QString FallbackPage(const QUrl &address);

// Whether a page's title says it is an error page in place of the site.
bool IsFailureTitle(const QString &title);

inline const QString FailureText = QStringLiteral("连接网络失败!");
inline const QString RetryText = QStringLiteral("刷新试试");

} // namespace WebPage
