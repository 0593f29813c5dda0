#pragma once
// One small day of trade for the report tests, 2024-03-15, with a bill on each
// neighbouring day so that period bounds show. Later report tests add their
// own pieces beside Load() (card journal, stock, attendance ...).
//
// Catalogue: service categories 01 美发, product category 02 洗护; services
// F01 洗剪吹 88, F02 烫发 268 (category 01); product P01 洗发水 35 for sale,
// P02 染膏 consumable (both category 02, unit 01 瓶).
// Staff in service: Y01 张三, Y02 李四. Card types C1 金卡 (stored value),
// C2 十次卡 (count). Members: K100 王芳 card 8001 (C1, balance 500),
// K101 赵敏 card 8002 (C2, 9 counts of F01 left).
//
// Bills (cashier "admin" unless noted):
//  XS001 2024-03-15 10:00 settled, member 8001 paid by card: F01 88 served by
//        Y01 and Y02, two P01 at 35 = 70 shared 60/40 by Y01/Y02; 优惠 8, 应收 150.
//  XS002 2024-03-15 14:30 settled, walk-in man paid cash 300, change 32: F02 268
//        by Y02, consumable P02 (1 瓶 at 20, taken by Y02). New customer.
//  XS003 2024-03-15 16:00 settled, member 8002 paid from counts: F01 88 (JCXF 1),
//        应收 0, 计次 1.
//  XS004 2024-03-15 17:00 held (not settled), walk-in, F01 88.
//  XS005 2024-03-15 00:10 settled free bill (免单 88), walk-in, cashier "cashier1";
//        its line is dated 2024-03-14 23:55 (the bill was opened before midnight).
//  XS000 2024-03-14 18:00 settled, walk-in cash 50: F01 50.
//  XS006 2024-03-16 00:00 settled, walk-in cash 88: F01 88.
#include <QDate>
#include <QStringList>
#include <QVariantList>

class TestShop;

namespace ReportFixture {
inline const QDate Day(2024, 3, 15);
void Load(TestShop &shop);
// A report row's cells as text: null as "~", numbers without trailing zeros.
QStringList Texts(const QVariantList &row);
} // namespace ReportFixture
