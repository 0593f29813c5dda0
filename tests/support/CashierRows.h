#pragma once
// The rows the cashier tests share: a member of each card kind, a few
// services, products and a consumable, and employees with positions. Later
// cashier tests add what they need on top.
#include <QString>

class TestShop;

namespace CashierRows {
// Card types and their kinds (KLB): stored value, count, discount, points.
inline const QString StoredValueType = QStringLiteral("T1");  // 1001, services 0.9, products 0.95
inline const QString CountType = QStringLiteral("T2");        // 1002
inline const QString DiscountType = QStringLiteral("T3");     // 1003, services 0.8, products 0.85
inline const QString PointsType = QStringLiteral("T4");       // 1004, no discount

// Members (code, card number): one active card of each type.
inline const QString StoredValueMember = QStringLiteral("K100"), StoredValueCard = QStringLiteral("C1001");
inline const QString CountMember = QStringLiteral("K101"), CountCard = QStringLiteral("C1002");
inline const QString DiscountMember = QStringLiteral("K102"), DiscountCard = QStringLiteral("C1003");
inline const QString PointsMember = QStringLiteral("K103"), PointsCard = QStringLiteral("C1004");

// Services: cut 100 (discounts and points), perm 300, care 80 (no discount).
// The stored-value and the count member each hold 3 counts of the cut at 50.
inline const QString Cut = QStringLiteral("F01"), Perm = QStringLiteral("F02"), Care = QStringLiteral("F03");
// Products for sale: shampoo 58 (5 points base), mask 120; the consumable dye 30.
inline const QString Shampoo = QStringLiteral("P01"), Mask = QStringLiteral("P02"), Dye = QStringLiteral("X01");

// Positions (BASE_DICT kind 5) and employees; E04 has left.
inline const QString Stylist = QStringLiteral("1001"), Assistant = QStringLiteral("1002");
inline const QString StylistA = QStringLiteral("E01"), AssistantB = QStringLiteral("E02"),
                     StylistC = QStringLiteral("E03"), LeftD = QStringLiteral("E04");

void Fill(TestShop &shop);
// Fill, with stylists in position category 200 and assistants in 202, a
// stylist rule for the cut (10 percent of the line, 20 when asked for), and
// every right for the user (prices, commissions).
void FillWithRules(TestShop &shop);
} // namespace CashierRows
