#pragma once
// The data module of a helper program that a test starts on a shop folder
// (the settlement and counter drivers): connected, logged in as admin,
// printing no receipt.
#include "core/ShopFolder.h"
#include "core/Unit_DM.h"

#include <QString>
#include <cstdio>

namespace DriverShop {
// False, with the reason on standard error, when the shop does not open.
inline bool Connect(TDM &dm, const QString &folder)
{
    ShopFolder::setPath(folder);
    QString error;
    if (!dm.Connect(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    DM = &dm;
    dm.CurUser = QStringLiteral("admin");
    dm.ReceiptPrintMode = QStringLiteral("2"); // no receipt
    return true;
}
} // namespace DriverShop
