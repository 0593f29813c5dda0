/*
 * Builds the main window's titles, status bar texts and phone list from settings, arguments and
 * the database.
 */
#include "core/MainWindowData.h"

#include "core/Cipher.h"
#include "core/Database.h"
#include "core/ShopFolder.h"
#include "core/TradeVariant.h"

MainWindowData::Titles MainWindowData::WindowTitles(const QString &tradeVariant, const QString &icCom,
                                                    const QString &idCom)
{
    // IC_COM alone decides for both titles: when it is empty a filled ID_COM is ignored, and when
    // it is filled ID_COM is deciphered even if empty.
    if (icCom.isEmpty()) return {TradeVariant::BuiltInTitle(tradeVariant), TradeVariant::BuiltInTitlePane()};
    return {Cipher::decipher(icCom), Cipher::decipher(idCom)};
}

MainWindowData::Titles MainWindowData::TitlesFromIni(const QString &tradeVariant)
{
    return WindowTitles(tradeVariant, ReadIni(QStringLiteral("SYSTEM"), QStringLiteral("IC_COM")),
                        ReadIni(QStringLiteral("SYSTEM"), QStringLiteral("ID_COM")));
}

QString MainWindowData::UserPane(const QString &userName)
{
    return QStringLiteral("登录用户：") + userName;
}

QString MainWindowData::ShopPane(const QString &shopName)
{
    return QStringLiteral("使用单位：") + shopName;
}

QList<MainWindowData::Phone> MainWindowData::PhoneList(const QSqlDatabase &db)
{
    QList<Phone> phones;
    // A row whose TP is NULL is left out too, since NULL <> 100 is not true in SQL. Without an
    // ORDER BY, the order is not guaranteed.
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT NAME, TEL FROM BASE_TEL WHERE TP <> 100"));
    while (q.next()) phones.append({q.value(0).toString(), q.value(1).toString()});
    return phones;
}
