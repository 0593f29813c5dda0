#pragma once
// The money that moves beside the bills, for the takings, profit, income and
// expense tests: load it after ReportFixture::Load. Its operators split
// between two cashiers: "admin" and "cashier1" (system users 2 "cashier1" and
// 3 "cashier2", who booked nothing).
//
// On 2024-03-15 (ReportFixture::Day):
//  XS007 19:00 settled walk-in woman (cashier1): F02 268, cash 100 less change
//        0.50, bank card 158.25, voucher 10.25.
//  Card journal: issue 09:30 of card 8003 (cashier1) cash 300, bank 200, put on
//        the card 600; deposit 11:00 on 8001 (admin) cash 100, bank 0, put on
//        the card 100; cancellation 15:00 of 8004 (cashier1) refunding 120.50.
//  Repayments (admin): valid 12:00 cash 50, bank 30; cancelled 12:30 cash 40.
//  Other income 13:00 Z1 场地出租 60 (cashier1); other expense 18:00 Z2 水电费
//        45.50 (admin).
//  Points: cash-back 15:30 of 20 (cashier1); gift exchange 16:30 of 毛巾, no
//        cash (admin).
//  Stock-in RK001 08:00 audited, 普通入库 (admin): ten P01 at 20 = 200;
//        RK002 08:30 not audited, 顾客退货 (cashier1): five P01 at 20 = 100.
//  Stock-out CK001 09:00 not audited, 供应商退货 (admin): two P01 at 20 = 40;
//        CK002 10:00 audited, 自用产品销售 (cashier1): one P01 at 35 = 35;
//        CK003 11:00 audited, 普通出库 (admin): three P01 at 20 = 60.
// All of it lies in warehouse "1001".
#include <QList>
#include <QStringList>
#include <QVariantList>

class TestShop;

namespace MoneyFixture {
void Load(TestShop &shop);

// Report rows as text to compare: the cells of a row joined by "|", null as
// "~", numbers without trailing zeros.
QString RowText(const QVariantList &row);
QStringList RowTexts(const QList<QVariantList> &rows);
} // namespace MoneyFixture
