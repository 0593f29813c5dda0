/*
 * Adds the staff reports' rows to a shop that already holds the report fixture's day. Load changes
 * existing staff, product, card type and bill line rows, then inserts bills, journal entries and
 * wage bills; LoadAttendance fills the attendance tables, none of which Load touches. Both run a
 * list of statements in order inside one Transaction and commit after the last. Reports are
 * compared with exact figures, so a changed value here also changes expected rows in the tests.
 */
#include "support/StaffReportFixture.h"

#include "support/TestShop.h"

namespace StaffReportFixture {

// The updates rely on rows that are already there. An UPDATE that matches nothing is no error in
// SQL, so without the report fixture they would pass unnoticed and leave the staff, shares and
// commission rates unset.
void Load(TestShop &shop)
{
    Transaction t(shop.db());
    // The order matters. Y03 is inserted before the positions are set and so gets '01' from the
    // ELSE branch. The shares are set to 100 first and then to 50/50 for XS001, and both updates
    // come before XS007, whose share of 40 would otherwise become 100. The card journal takes in
    // 500 + 200 + 100 = 800 on 15 March and another 100 on the 16th, so totals depend on the
    // period's end. The wage bills lie on 5 and 31 January and 1 February, on both sides of the
    // month's end.
    const char *statements[] = {
        "INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (5, '01', '发型师'), (5, '02', '助理')",
        "INSERT INTO BASE_YG (BM, NAME, YST) VALUES ('Y03', '王五', '1001')",
        "UPDATE BASE_YG SET YZW = CASE BM WHEN 'Y02' THEN '02' ELSE '01' END",
        "UPDATE BASE_CP SET TC = 10, TCFS = '1002' WHERE BM = 'P01'",
        "UPDATE BASE_CARD SET KKTC = 10, KKTCFS = '1002', CKTC = 5, CKTCFS = '1001' WHERE BM = 'C1'",
        "UPDATE XS_CPS SET YJ1 = 100 WHERE CP_LB = '1001'",
        "UPDATE XS_CPS SET YJ1 = 50, YJ2 = 50 WHERE DNO = 'XS001' AND CP_LB = '1001'",

        "INSERT INTO XS_DAN (DNO, KH_TYPE, KH_NAME, KH_QK, KLY, C_MK, C_WK, DSTATUS, M_FWS, M_CPS, M_HJ, M_YH, M_YS, "
        "M_XJ, M_HY, M_XY, M_DJ, M_DX, M_KQ, M_MD, M_ZL, M_JC, RU_DATE, RU_MAN) VALUES "
        "('XS007', '1002', '散客', 1, 1, 0, 1, '1002', 268, 0, 268, 0, 268, 268, 0, 0, 0, 0, 0, 0, 0, 0, "
        "'2024-03-15 18:00:00', 'admin'), "
        "('XS008', '1002', '散客', 1, 2, 1, 0, '1002', 0, 35, 35, 0, 35, 35, 0, 0, 0, 0, 0, 0, 0, 0, "
        "'2024-03-15 19:00:00', 'admin')",
        "INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_DW, CP_JG, CP_COU, CP_YH, CP_HJ, JCXF, TC_MAN1, TC_MAN2, TC_MAN3, "
        "YJ1, YJ2, YJ3, TC1, TC2, TC3, TC_KD1, TC_KD2, TC_KD3, PJ1, PJ2, PJ3, RU_DATE) VALUES "
        "('XS007', '1001', 'F02', NULL, 268, 1, 1, 268, 0, 'Y01', 'Y02', 'Y03', 40, 30, 30, 10, 8, 8, 0, 1, 0, "
        "'1003', '1004', '1001', '2024-03-15 18:00:00'), "
        "('XS008', '1002', 'P01', '01', 35, 1, 1, 35, 0, 'Y03', NULL, NULL, NULL, NULL, NULL, 100, NULL, NULL, "
        "NULL, NULL, NULL, NULL, NULL, NULL, '2024-03-15 19:00:00')",

        "INSERT INTO KHCARD_LOG (KST, BM, CARDNO, HYCARD, MDATE, OPT_MAN, SCK, SXY, M_SDNO, SALE_MAN, SALE_MAN2, TC1, "
        "TC2) VALUES "
        "(1, 'K100', '8001', 'C1', '2024-03-15 11:00:00', 'admin', 500, 0, 'S100', 'Y01', NULL, 100, NULL), "
        "(4, 'K100', '8001', 'C1', '2024-03-15 12:00:00', 'admin', 200, 100, 'S101', 'Y02', 'Y01', 50, 50), "
        "(4, 'K100', '8001', 'C1', '2024-03-16 12:00:00', 'admin', 100, 0, 'S102', 'Y02', NULL, 100, NULL)",
        "INSERT INTO KHHK_LOG (DNO, QK_TYPE, HKM, XYHKM, KH_BM, KH_NAME, CARDNO, OPT_MAN, STATUS, SALE_MAN1, TC1, "
        "MDATE) VALUES "
        "('XS001', '1001', 60, 40, 'K100', '王芳', '8001', 'admin', 0, 'Y02', 10, '2024-03-15 13:00:00'), "
        "('XS001', '1001', 30, 0, 'K100', '王芳', '8001', 'admin', 1, 'Y02', 10, '2024-03-15 13:30:00')",

        "INSERT INTO BASE_GZ (MDATE, BM, JB, JJ, FK, XMTC, CPTC, SKTC, YJTC, TEMP1, TEMP2, TEMP3, CKTC, HJ, XSFW, XSCP, "
        "XSKK, XSCK, SKLJTC, CPLJTC, XMLJTC, HKTC, HKYJ) VALUES "
        "('2024-01-31 00:00:00', 'Y01', 3000, 100, -50, 200.125, 20, 30, 0, 10, 20, 30, 5, 3365.125, 2001.25, 200, 300, "
        "100, 0, 0, 0, 0, 0), "
        "('2024-01-05 00:00:00', 'Y02', 2500, 0, -20.5, 100, 10, 0, 0, 0, 7, 12.5, 2.5, 2604.5, 1000, 100, 0, 50, "
        "0, 0, 0, 0, 0), "
        "('2024-02-01 00:00:00', 'Y01', 3000, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 3050, 500, 0, 0, 0, 0, 0, 0, 0, 0)",
        "UPDATE BASE_GZXM SET NAME = CASE BM WHEN 1 THEN '交通补贴' WHEN 2 THEN '' WHEN 3 THEN '餐补' ELSE '' END",
    };
    // A failing statement ends the program inside shop.exec, so the commit is reached only when
    // all of them have run. The literals hold Chinese names and are read as UTF-8.
    for (const char *sql : statements) shop.exec(QString::fromUtf8(sql));
    t.commit();
}

// Needs no row from Load, and its own statements do not depend on each other's order.
void LoadAttendance(TestShop &shop)
{
    Transaction t(shop.db());
    // FTM holds the minutes off the shift's 09:00 or 18:00: in at 23:59 is 14 h 59 min late, so
    // 899, and out at 17:00 is 60 early. Change a punch time and FTM must follow. On 16 March the
    // 21:00 punch is inserted before the 20:30 one, so insertion order is not time order. The
    // schedule's day columns are named by bare numbers and must stay in double quotes, or SQL
    // would read them as numbers.
    const char *statements[] = {
        "INSERT INTO YG_KQ_SET (BS, NAME, STDATE, EDDATE, FKM) VALUES "
        "('1002', '早班', '1899-12-30 09:00:00', '1899-12-30 18:00:00', 10)",
        "INSERT INTO YG_KQ_REPORT (YBM, BC, SXB, WDATE, CDZT, QKTYPE, FTM, FKM) VALUES "
        "('Y01', 1002, 1, '2024-03-15 09:00:00', 0, 1, 0, 0), "
        "('Y02', 1002, 1, '2024-03-15 09:00:00', 0, 2, 0, 0), "
        "('Y01', 9001, 2, '2024-03-15 12:00:00', NULL, 1, 0, NULL), "
        "('Y01', 9001, 1, '2024-03-15 14:00:00', NULL, 1, 0, NULL), "
        "('Y01', 1002, 2, '2024-03-15 18:00:00', 0, 1, 0, 0), "
        "('Y02', 1002, 2, '2024-03-15 18:00:00', 0, 2, 0, 0), "
        "('Y99', 1002, 1, '2024-03-15 09:30:00', 1, 1, 30, -10), "
        "('Y01', 9011, 1, '2024-03-16 19:00:00', NULL, 1, 0, NULL), "
        "('Y01', 9011, 2, '2024-03-16 21:00:00', NULL, 1, 0, NULL), "
        "('Y01', 9011, 2, '2024-03-16 20:30:00', NULL, 1, 0, NULL), "
        "('Y01', 1002, 1, '2024-03-17 09:10:00', 1, 2, 10, -10), "
        "('Y01', 1002, 1, '2024-03-18 09:00:00', 0, 1, 0, 0), "
        "('Y01', 1002, 2, '2024-03-18 17:00:00', 2, 1, 60, -5), "
        "('Y02', 9005, 2, '2024-03-20 15:00:00', NULL, 1, 0, NULL), "
        "('Y01', 1002, 1, '2024-03-31 23:59:00', 1, 1, 899, -10)",
        "INSERT INTO YG_KQ_PB (YBM, MON, \"15\", \"16\", \"17\", \"18\", \"19\", \"20\", \"21\") VALUES "
        "('Y01', '2024-03', '1002', '1002', '1002', '1002', '1002', '1002', '1001')",
        "INSERT INTO YG_KQ_REPORT_JQ (YBM, BC, STDATE, EDDATE, FKM) VALUES "
        "('Y01', 9006, '2024-03-10 09:00:00', '2024-03-10 18:00:00', -20), "
        "('Y01', 9005, '2024-03-31 09:00:00', '2024-04-01 18:00:00', -50)",
    };
    for (const char *sql : statements) shop.exec(QString::fromUtf8(sql));
    t.commit();
}

} // namespace StaffReportFixture
