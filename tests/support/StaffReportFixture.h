#pragma once
// The staff reports' pieces on top of the report fixture's day (load
// ReportFixture::Load first):
//
// Staff: Y03 王五 joins; first positions Y01 and Y03 "01" 发型师, Y02 "02" 助理.
// The service lines get their performance shares (YJ1.. 100, XS001's F01
// 50/50, its first slot requested); P01 pays 10 % commission.
//  XS007 2024-03-15 18:00 settled walk-in, source 内创 (KLY 1): F02 268 served by
//        Y01/Y02/Y03 with shares 40/30/30, commissions 10/8/8, Y02 requested,
//        ratings 不满意/很差/非常满意.
//  XS008 2024-03-15 19:00 settled walk-in, source 外创 (KLY 2): one P01 35 by Y03.
// Card journal on the day (card type C1 pays 10 % on openings and 5 yuan per
// deposit at a full share): opening of 8001 at 11:00, 500 cash, by Y01
// (paper number S100); deposit at 12:00, 200 cash + 100 bank card, shared
// 50/50 by Y02 and Y01 (S101).
// Repayments: 60 cash + 40 bank card at 13:00 credited to Y02 at 10 %; a
// cancelled one beside it.
// Wage bills: January 2024 for Y01 and Y02, February 2024 for Y01; the wage
// items 1 "交通补贴", 2 emptied, 3 "餐补".
class TestShop;

namespace StaffReportFixture {
void Load(TestShop &shop);
} // namespace StaffReportFixture
