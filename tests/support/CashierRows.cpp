/*
 * Fills a test shop with a fixed set of rows that refer to each other by code, using plain SQL.
 * Fill lays down the base rows; FillWithRules calls it first and then updates the position rows it
 * inserted, so that order must stay. FillWithRules also changes the global DM, which has to be set
 * before the call.
 */
#include "support/CashierRows.h"

#include "support/TestShop.h"

#include "core/Unit_DM.h"

void CashierRows::Fill(TestShop &shop)
{
    shop.exec(QStringLiteral(
        "INSERT INTO BASE_CARD (BM, NAME, LB, VM, FWZK, CPZK, FWJF, CPJF) VALUES "
        "('T1', '储值金卡', '1001', 0, 0.9, 0.95, 10, 5), ('T2', '计次卡', '1002', 0, 1, 1, 0, 0), "
        "('T3', '折扣卡', '1003', 0, 0.8, 0.85, 10, 10), ('T4', '积分卡', '1004', 0, 1, 1, 20, 20)"));
    // Only K100 starts with money, 500 in KYE; the other members start at zero.
    shop.exec(QStringLiteral(
        "INSERT INTO BASE_KH (BM, NAME, SEX, TEL, CARDNO, HYCARD, KST, KYE, KJF, XFSUM, KKDATE, KZ) VALUES "
        "('K100', '储值会员', '1002', '13900000100', 'C1001', 'T1', 1, 500, 0, 0, '2026-01-01 00:00:00', 0), "
        "('K101', '计次会员', '1001', '13900000101', 'C1002', 'T2', 1, 0, 0, 0, '2026-01-01 00:00:00', 0), "
        "('K102', '折扣会员', '1002', '13900000102', 'C1003', 'T3', 1, 0, 0, 0, '2026-01-01 00:00:00', 0), "
        "('K103', '积分会员', '1001', '13900000103', 'C1004', 'T4', 1, 0, 0, 0, '2026-01-01 00:00:00', 0)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES "
                             "('K100', 'F01', 3, 50, 3), ('K101', 'F01', 3, 50, 3)"));
    // Code 01 appears twice and only FTYPE tells the two rows apart, so a lookup by code alone is
    // ambiguous.
    shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('01', '美发', 1), ('01', '洗护', 2)"));
    shop.exec(QStringLiteral(
        "INSERT INTO BASE_FW (BM, NAME, FPY, FLB, FDW, FJG, FDZ, FJF, FZT) VALUES "
        "('F01', '洗剪吹', 'XJC', '01', '次', 100, 1, 1, 1), ('F02', '烫发', 'TF', '01', '次', 300, 1, 1, 1), "
        "('F03', '护理', 'HL', '01', '次', 80, -1, 1, 1)"));
    shop.exec(QStringLiteral(
        "INSERT INTO BASE_CP (BM, NAME, FPY, FLB, FDW, FJG, JFJS, BXH, FKC, FDZ, FJF, FZT) VALUES "
        "('P01', '洗发水', 'XFS', '01', '瓶', 58, 5, 0, 20, 1, 1, 1), "
        "('P02', '发膜', 'FM', '01', '盒', 120, 0, 0, 10, 1, 1, 1), "
        "('X01', '染膏', 'RG', '01', '支', 30, 0, 1, 50, -1, -1, 1)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (5, '1001', '发型师'), (5, '1002', '助理')"));
    // E04 differs from the others in YST, which gives tests an employee who must be left out.
    shop.exec(QStringLiteral(
        "INSERT INTO BASE_YG (BM, NAME, YZW, YST) VALUES ('E01', '张发型', '1001', '1001'), "
        "('E02', '李助理', '1002', '1001'), ('E03', '王发型', '1001', '1001'), ('E04', '赵离职', '1001', '1002')"));
}

void CashierRows::FillWithRules(TestShop &shop)
{
    Fill(shop);
    DM->CanChangePrice = 1;
    DM->UserSQX = QStringList(8, QStringLiteral("1"));
    // The DLB condition keeps the update to positions, as other kinds in this table may use the
    // same code.
    shop.exec(QStringLiteral("UPDATE BASE_DICT SET DPLB = 200 WHERE DLB = 5 AND BM = '1001'"));
    shop.exec(QStringLiteral("UPDATE BASE_DICT SET DPLB = 202 WHERE DLB = 5 AND BM = '1002'"));
    // On the cut's price of 100 this rule gives 10, or 20 when the stylist was asked for.
    shop.exec(QStringLiteral("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS, FDK, FDKFS) VALUES "
                             "(1, 'F01', '1001', 10, '1002', 20, '1002')"));
}
