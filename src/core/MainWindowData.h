#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

// What the main window shows besides its menus: its titles, the status bar's
// texts and the phone list.
namespace MainWindowData {

struct Titles
{
    QString caption; // window caption
    QString pane;    // the status bar's title pane
};

// Set.ini [SYSTEM] IC_COM and ID_COM are stored enciphered. When IC_COM is
// empty, both come from the built-in titles of the trade variant.
Titles WindowTitles(const QString &tradeVariant, const QString &icCom, const QString &idCom);
Titles TitlesFromIni(const QString &tradeVariant);

QString UserPane(const QString &userName); // "登录用户：" + name
QString ShopPane(const QString &shopName); // "使用单位：" + shop

struct Phone
{
    QString name;
    QString tel;
};
// NAME and TEL of the phone book rows whose TP is not 100. Raises DbError.
QList<Phone> PhoneList(const QSqlDatabase &db);

} // namespace MainWindowData
