#pragma once
#include <QString>
#include <QUrl>

// The texts of the About box: the version and the five company texts of
// Set.ini [SYSTEM] D1..D5, each stored enciphered.
namespace AboutInfo {

inline const QString Version = QStringLiteral("9.2.5");
// Shown for a text that the installation has not configured.
inline const QString NotSetText = QStringLiteral("未设置");

struct Texts
{
    QString company; // D1 "公司名称："
    QString phone;   // D2 "联系电话："
    QString fax;     // D3 "公司传真："
    QString web;     // D4 "公司网址："
    QString address; // D5 "公司地址："
};
Texts FromIni();

// The web page to open for the web-address text: http or https only (a bare
// host name is taken as http); empty for anything else, which is not opened.
QUrl WebAddress(const QString &text);

} // namespace AboutInfo
