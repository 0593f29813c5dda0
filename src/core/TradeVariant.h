#pragma once
#include <QString>
#include <QStringList>

// The trade variant of the installation (Set.ini [SYSTEM] IPR): which kind of
// shop the program serves. It hides menu items and page buttons, and chooses
// the built-in window titles and the login banner.
namespace TradeVariant {
inline const QString Hair = QStringLiteral("6137205.4");        // the default
inline const QString Beauty = QStringLiteral("718034.6");
inline const QString Nails = QStringLiteral("QW715034.2");
inline const QString Consultant = QStringLiteral("PV6310427.1");
inline const QString HairAndBeauty = QStringLiteral("PV6520739.3");

// The five codes, in the order above.
const QStringList &Codes();
bool IsKnown(const QString &code);

// Set.ini [SYSTEM] IPR: the default code when the key is missing, and
// "KQD718WMZR" read as empty.
QString FromIni();
QString Normalise(const QString &iniValue);

// The captions of the menu items the variant hides (their page buttons go
// with them). Empty for an empty or unknown code.
const QStringList &HiddenItems(const QString &code);
bool HidesItem(const QString &code, const QString &itemCaption);

// The name of the first position category in the settings dialog.
QString FirstPositionCategory(const QString &code);

// The built-in window title of the variant (empty or unknown codes share
// one), and the one built-in text of the status bar's title pane.
QString BuiltInTitle(const QString &code);
QString BuiltInTitlePane();

// Whether the variant has a built-in login banner: the five codes and the
// empty code do, any other value does not.
bool HasBanner(const QString &code);
} // namespace TradeVariant
