/*
 * Turns the shop's trade code into what the program shows for it: the menu captions to hide, the
 * first position category, the window title and whether a banner exists. The code comes from the
 * ini file through a single normalising step and is then passed as plain text into each lookup,
 * which keeps no record of a current code. The lookups compare codes exactly, and a code they
 * don't recognise gets a fallback instead of an error. The lists are built once, on first use, and
 * handed out by reference.
 */
#include "core/TradeVariant.h"

#include "core/ShopFolder.h"

#include <QHash>

const QStringList &TradeVariant::Codes()
{
    static const QStringList codes{Hair, Beauty, Nails, Consultant, HairAndBeauty};
    return codes;
}

bool TradeVariant::IsKnown(const QString &code)
{
    return Codes().contains(code);
}

QString TradeVariant::Normalise(const QString &iniValue)
{
    // Only this exact text becomes empty. Any other value passes through unchanged, even an
    // unknown one, so callers must be ready for codes outside the list.
    return iniValue == QLatin1String("KQD718WMZR") ? QString() : iniValue;
}

QString TradeVariant::FromIni()
{
    return Normalise(ReadIni(QStringLiteral("SYSTEM"), QStringLiteral("IPR"), Hair));
}

const QStringList &TradeVariant::HiddenItems(const QString &code)
{
    static const QStringList bedsHealthSkinBody{
        QStringLiteral("会员健康档案管理"), QStringLiteral("皮肤检测档案管理"), QStringLiteral("房间床位手牌开单"),
        QStringLiteral("房间床位手牌设置"), QStringLiteral("会员卡附属卡"),     QStringLiteral("美体档案管理")};
    static const QStringList permAndDye{QStringLiteral("烫发资料管理"), QStringLiteral("染发资料管理")};
    static const QStringList nails{
        QStringLiteral("会员健康档案管理"), QStringLiteral("皮肤检测档案管理"), QStringLiteral("房间床位手牌开单"),
        QStringLiteral("烫发资料管理"),     QStringLiteral("染发资料管理"),     QStringLiteral("会员卡附属卡"),
        QStringLiteral("美体档案管理")};
    static const QStringList consultant{
        QStringLiteral("会员健康档案管理"), QStringLiteral("皮肤检测档案管理"), QStringLiteral("房间床位手牌开单"),
        QStringLiteral("房间床位手牌设置"), QStringLiteral("烫发资料管理"),     QStringLiteral("染发资料管理"),
        QStringLiteral("美体档案管理")};
    static const QStringList hairAndBeauty{
        QStringLiteral("会员健康档案管理"), QStringLiteral("皮肤检测档案管理"), QStringLiteral("房间床位手牌开单"),
        QStringLiteral("烫发资料管理"),     QStringLiteral("染发资料管理"),     QStringLiteral("美体档案管理")};
    static const QStringList none;
    // The table holds pointers to the static lists above, so the reference returned below stays
    // valid after the call. An unlisted code gets the address of the static empty list, never a
    // null pointer.
    static const QHash<QString, const QStringList *> byCode{{Hair, &bedsHealthSkinBody},
                                                           {Beauty, &permAndDye},
                                                           {Nails, &nails},
                                                           {Consultant, &consultant},
                                                           {HairAndBeauty, &hairAndBeauty}};
    return *byCode.value(code, &none);
}

bool TradeVariant::HidesItem(const QString &code, const QString &itemCaption)
{
    // The lists hold captions without outer blanks, so a caption indented with spaces still
    // matches. The code itself is not trimmed.
    return HiddenItems(code).contains(itemCaption.trimmed());
}

QString TradeVariant::FirstPositionCategory(const QString &code)
{
    if (code == Hair) return QStringLiteral("美发师类");
    if (code == Beauty) return QStringLiteral("美容师类");
    if (code == Nails) return QStringLiteral("美甲师类");
    if (code == Consultant) return QStringLiteral("顾问类");
    // Reached by the combined hair and beauty code and also by an empty or unknown one, so a new
    // code needs its own line above.
    return QStringLiteral("美容美发师类");
}

QString TradeVariant::BuiltInTitle(const QString &code)
{
    if (code == Hair) return QStringLiteral("美发店前台管理系统");
    if (code == Beauty) return QStringLiteral("美容院前台管理系统");
    if (code == Nails) return QStringLiteral("美甲店前台管理系统");
    if (code == Consultant) return QStringLiteral("形象顾问店前台管理系统");
    return QStringLiteral("美容美发店前台管理系统");
}

QString TradeVariant::BuiltInTitlePane()
{
    return QStringLiteral("美容美发前台管理");
}

bool TradeVariant::HasBanner(const QString &code)
{
    // The empty code is tested by itself because the list of known codes does not contain it.
    return code.isEmpty() || IsKnown(code);
}
