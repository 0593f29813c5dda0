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
//
// Attendance (LoadAttendance, on the report fixture alone): shift 1002 早班
// 09:00-18:00. Punches of Y01 张三 (card punches unless noted):
//  2024-03-15 早班 in 09:00, 午餐 (9001) out 12:00 and in 14:00, 早班 out 18:00;
//  2024-03-16 加班 (9011) in 19:00, out 20:30 and again out 21:00;
//  2024-03-17 早班 in 09:10, manual, late 10 minutes, fine -10, no out-punch;
//  2024-03-18 早班 in 09:00, out 17:00 early 60 minutes, fine -5;
//  2024-03-31 早班 in 23:59, late, fine -10.
// Y02 李四: 2024-03-15 早班 in 09:00 and out 18:00, manual; 2024-03-20 an
// out-of-store punch with reason 9005 (hidden with the leave kinds).
// Y99 (no employee row): a late punch on 2024-03-15.
// Schedule: Y01 works 早班 on 2024-03-15 to 2024-03-20, nobody else has one.
// Leave of Y01: 事假 (9006) 2024-03-10 09:00-18:00, -20; 病假 (9005)
// 2024-03-31 09:00 to 2024-04-01 18:00, -50.
class TestShop;

namespace StaffReportFixture {
void Load(TestShop &shop);
void LoadAttendance(TestShop &shop);
} // namespace StaffReportFixture
