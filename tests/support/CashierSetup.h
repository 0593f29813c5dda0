#pragma once
// Small pieces the cashier tests share: stored settings in one line, and a
// desk whose dialogs are never answered.
#include "cashier/CashierDesk.h"

#include <QString>

namespace CashierSetup {
// Stores "KEY=value;KEY=value" through the data module (an empty value is
// stored empty).
void StoreSettings(const QString &pairs);

// The desk's dialogs: every picker is cancelled, nothing is printed.
class NoPrompts final : public CashierPrompts
{
public:
    bool PickHeldBill(QString *, QDate *) override { return false; }
    bool PrintTicket(const TicketJob &) override { return false; }
};
} // namespace CashierSetup
