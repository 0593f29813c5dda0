/*
 * Fills a test shop with a small catalogue, two members and seven bills around 2024-03-15, whose
 * totals the report tests can work out by hand. Catalogue and member rows go in first, then the
 * bills, their lines and one material used. MoneyFixture builds on these rows, so changing a
 * balance or bill number here affects its figures as well.
 */
#include "support/ReportFixture.h"
#include "support/ReportTexts.h"

#include "support/ReportTexts.h"
#include "support/TestShop.h"

#include <QDate>

namespace ReportFixture {

// Each settled bill is covered in a different way. XS001 is 88 + 70 = 158 less 8, and its 150
// stands in M_HY. XS002 takes 300 in cash and gives 32 back for 268. XS003 owes nothing, with 1 in
// M_JC and a matching JCXF of 1 on its line. XS005 has its full 88 in M_MD. XS004 has status
// '1001' where the others have '1002', and no payment at all.
void Load(TestShop &shop)
{
    // One transaction holds all the inserts until the commit at the end.
    Transaction t(shop.db());
    const char *statements[] = {
        "INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('01', '美发', 1), ('02', '洗护', 2)",
        "INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (3, '01', '瓶')",
        "INSERT INTO BASE_FW (BM, NAME, FLB, FJG, FZT) VALUES ('F01', '洗剪吹', '01', 88, 1), "
        "('F02', '烫发', '01', 268, 1)",
        "INSERT INTO BASE_CP (BM, NAME, FLB, FDW, FJG, BXH, FKC, FZT) VALUES ('P01', '洗发水', '02', '01', 35, 0, 10, 1), "
        "('P02', '染膏', '02', '01', 20, 1, 5, 1)",
        "INSERT INTO BASE_YG (BM, NAME, YST) VALUES ('Y01', '张三', '1001'), ('Y02', '李四', '1001')",
        "INSERT INTO BASE_CARD (BM, NAME, LB, MZ) VALUES ('C1', '金卡', '1001', 500), ('C2', '十次卡', '1002', 880)",
        "INSERT INTO BASE_KH (BM, NAME, SEX, TEL, CARDNO, HYCARD, KST, KYE, KJF, KKDATE) VALUES "
        "('K100', '王芳', '1002', '13800000001', '8001', 'C1', 1, 500, 150, '2024-01-02 00:00:00'), "
        "('K101', '赵敏', '1002', '13800000002', '8002', 'C2', 1, 0, 0, '2024-02-01 00:00:00')",
        "INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG) VALUES ('K101', 'F01', 9, 88)",

        "INSERT INTO XS_DAN (DNO, KH_TYPE, KH_ID, CARDNO, KH_NAME, KH_QK, KLY, C_MK, C_WK, DSTATUS, M_FWS, M_CPS, M_HJ, "
        "M_YH, M_YS, M_XJ, M_HY, M_XY, M_DJ, M_DX, M_KQ, M_MD, M_ZL, M_JC, HYCARD, JS_TYPE, RU_DATE, RU_MAN) VALUES "
        "('XS001', '1001', 'K100', '8001', '王芳', 1, 0, 0, 1, '1002', 88, 70, 158, 8, 150, 0, 150, 0, 0, 0, 0, 0, 0, 0, "
        "'C1', 1001, '2024-03-15 10:00:00', 'admin'), "
        "('XS002', '1002', NULL, NULL, '散客', 0, 0, 1, 0, '1002', 268, 0, 268, 0, 268, 300, 0, 0, 0, 0, 0, 0, 32, 0, "
        "NULL, NULL, '2024-03-15 14:30:00', 'admin'), "
        "('XS003', '1001', 'K101', '8002', '赵敏', 1, 0, 0, 1, '1002', 88, 0, 88, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, "
        "'C2', 1002, '2024-03-15 16:00:00', 'admin'), "
        "('XS004', '1002', NULL, NULL, '散客', 0, 0, 1, 0, '1001', 88, 0, 88, 0, 88, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
        "NULL, NULL, '2024-03-15 17:00:00', 'admin'), "
        "('XS005', '1002', NULL, NULL, '散客', 1, 0, 0, 1, '1002', 88, 0, 88, 0, 88, 0, 0, 0, 0, 0, 0, 88, 0, 0, "
        "NULL, NULL, '2024-03-15 00:10:00', 'cashier1'), "
        "('XS000', '1002', NULL, NULL, '散客', 1, 0, 1, 0, '1002', 50, 0, 50, 0, 50, 50, 0, 0, 0, 0, 0, 0, 0, 0, "
        "NULL, NULL, '2024-03-14 18:00:00', 'admin'), "
        "('XS006', '1002', NULL, NULL, '散客', 1, 0, 1, 0, '1002', 88, 0, 88, 0, 88, 88, 0, 0, 0, 0, 0, 0, 0, 0, "
        "NULL, NULL, '2024-03-16 00:00:00', 'admin')",

        "INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_DW, CP_JG, CP_COU, CP_YH, CP_HJ, JCXF, TC_MAN1, TC_MAN2, TC_MAN3, TC_MAN4, "
        "TC1, TC2, TC_KD1, TC_KD2, PJ1, PJ2, RU_DATE) VALUES "
        "('XS001', '1001', 'F01', NULL, 88, 1, 1, 88, 0, 'Y01', 'Y02', NULL, NULL, 10, 5, 1, 0, '1001', '1002', "
        "'2024-03-15 10:00:00'), "
        "('XS001', '1002', 'P01', '01', 35, 2, 1, 70, 0, 'Y01', 'Y02', NULL, NULL, 60, 40, NULL, NULL, NULL, NULL, "
        "'2024-03-15 10:00:00'), "
        "('XS002', '1001', 'F02', NULL, 268, 1, 1, 268, 0, 'Y02', NULL, NULL, NULL, 26.8, NULL, 0, NULL, '1001', NULL, "
        "'2024-03-15 14:30:00'), "
        "('XS003', '1001', 'F01', NULL, 88, 1, 1, 88, 1, 'Y01', NULL, NULL, NULL, 5, NULL, 0, NULL, NULL, NULL, "
        "'2024-03-15 16:00:00'), "
        "('XS004', '1001', 'F01', NULL, 88, 1, 1, 88, 0, 'Y01', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "'2024-03-15 17:00:00'), "
        "('XS005', '1001', 'F01', NULL, 88, 1, 1, 88, 0, 'Y01', NULL, NULL, NULL, 8.8, NULL, 0, NULL, NULL, NULL, "
        "'2024-03-14 23:55:00'), "
        "('XS000', '1001', 'F01', NULL, 50, 1, 1, 50, 0, 'Y01', NULL, NULL, NULL, 5, NULL, 0, NULL, NULL, NULL, "
        "'2024-03-14 18:00:00'), "
        "('XS006', '1001', 'F01', NULL, 88, 1, 1, 88, 0, 'Y02', NULL, NULL, NULL, 8.8, NULL, 0, NULL, NULL, NULL, "
        "'2024-03-16 00:00:00')",

        "INSERT INTO XS_XHS (DNO, XMBM, CP_BM, CP_DW, CP_JG, CP_COU, LY_BM, RU_DATE, RU_CK) VALUES "
        "('XS002', 'F02', 'P02', '01', 20, 1, 'Y02', '2024-03-15 14:30:00', '1002')",
    };
    // Runs in the order of the list, so rows that others refer to by code come first.
    for (const char *sql : statements) shop.exec(QString::fromUtf8(sql));
    t.commit();
}

QStringList Texts(const QVariantList &row)
{
    // Uses the same cell texts as MoneyFixture::RowText but leaves them separate, so a test can
    // check a single column.
    return ReportCellTexts(row);
}

} // namespace ReportFixture
