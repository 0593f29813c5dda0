/*
 * Adds money movements to a shop that ReportFixture has already filled, and turns report rows into
 * one-line texts for comparison. Load inserts rows as they stand, without going through the
 * program's own booking code, so totals and balances in them are worked out by hand and must be
 * kept consistent when a figure changes.
 */
#include "support/MoneyFixture.h"
#include "support/ReportTexts.h"

#include "support/ReportTexts.h"
#include "support/TestShop.h"

namespace MoneyFixture {

void Load(TestShop &shop)
{
    // All inserts share one transaction, which takes effect at the commit below.
    Transaction t(shop.db());
    // The figures have to add up. XS007 is paid by 100 + 158.25 + 10.25 - 0.50 = 268. The deposit
    // on K100 logs a balance of 600, the 500 from ReportFixture plus 100, and the gift takes its
    // points from 150 to 50; these inserts leave the BASE_KH row at 500 and 150. Repayment XS900
    // splits 80 into 50 + 30. Each stock line's CP_HJ is count times price, as in 10 x 20 = 200.
    const char *statements[] = {
        "INSERT INTO BASE_USER (ID, NAME) VALUES (2, 'cashier1'), (3, 'cashier2')",
        "INSERT INTO XS_DAN (DNO, KH_TYPE, KH_NAME, KH_QK, KLY, C_MK, C_WK, DSTATUS, M_FWS, M_CPS, M_HJ, M_YH, M_YS, "
        "M_XJ, M_HY, M_XY, M_DJ, M_DX, M_KQ, M_MD, M_ZL, M_JC, RU_DATE, RU_MAN) VALUES "
        "('XS007', '1002', '散客', 1, 0, 0, 1, '1002', 268, 0, 268, 0, 268, 100, 0, 158.25, 10.25, 0, 0, 0, 0.5, 0, "
        "'2024-03-15 19:00:00', 'cashier1')",
        "INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_JG, CP_COU, CP_YH, CP_HJ, JCXF, TC_MAN1, TC_KD1, RU_DATE) VALUES "
        "('XS007', '1001', 'F02', 268, 1, 1, 268, 0, 'Y02', 0, '2024-03-15 19:00:00')",
        "INSERT INTO KHCARD_LOG (KST, BM, CARDNO, KHNAME, HYCARD, MDATE, OPT_MAN, KYE, KCK, SCK, SXY) VALUES "
        "(1, 'K102', '8003', '钱红', 'C1', '2024-03-15 09:30:00', 'cashier1', 600, 600, 300, 200), "
        "(4, 'K100', '8001', '王芳', 'C1', '2024-03-15 11:00:00', 'admin', 600, 100, 100, 0), "
        "(3, 'K103', '8004', '孙丽', 'C1', '2024-03-15 15:00:00', 'cashier1', 120.5, NULL, NULL, NULL)",
        "INSERT INTO KHHK_LOG (DNO, KQM, HKM, XYHKM, KH_BM, KH_NAME, CARDNO, OPT_MAN, STATUS, MDATE) VALUES "
        "('XS900', 80, 50, 30, 'K100', '王芳', '8001', 'admin', 0, '2024-03-15 12:00:00'), "
        "('XS901', 40, 40, 0, 'K100', '王芳', '8001', 'admin', -1, '2024-03-15 12:30:00')",
        "INSERT INTO BASE_SZ (BM, NAME, LB) VALUES ('Z1', '场地出租', '1001'), ('Z2', '水电费', '1002')",
        "INSERT INTO SZ_DAN (BM, LB, SZ_MONEY, OPT_MAN, MDATE) VALUES "
        "('Z1', '1001', 60, 'cashier1', '2024-03-15 13:00:00'), "
        "('Z2', '1002', 45.5, 'admin', '2024-03-15 18:00:00')",
        "INSERT INTO JF_LOG (LPID, LPNAME, LPCOU, DJF, FX, OPT_MAN, KH_ID, KH_NAME, KH_CARDNO, KH_JF, MDATE) VALUES "
        "(NULL, NULL, NULL, 200, 20, 'cashier1', 'K100', '王芳', '8001', 150, '2024-03-15 15:30:00'), "
        "(1, '毛巾', 1, 100, NULL, 'admin', 'K100', '王芳', '8001', 50, '2024-03-15 16:30:00')",
        "INSERT INTO JXC_DAN (RU_DNO, DLB, DSTATUS, RU_DATE, RU_DTYPE, RU_CK, RU_OPT) VALUES "
        "('RK001', 1, '1002', '2024-03-15 08:00:00', '1001', '1001', 'admin'), "
        "('RK002', 1, '1001', '2024-03-15 08:30:00', '1004', '1001', 'cashier1'), "
        "('CK001', 2, '1001', '2024-03-15 09:00:00', '1003', '1001', 'admin'), "
        "('CK002', 2, '1002', '2024-03-15 10:00:00', '1005', '1001', 'cashier1'), "
        "('CK003', 2, '1002', '2024-03-15 11:00:00', '1001', '1001', 'admin')",
        "INSERT INTO JXC_CPS (CP_DNO, BM, CP_DW, CP_COU, CP_JG, CP_HJ) VALUES "
        "('RK001', 'P01', '01', 10, 20, 200), ('RK002', 'P01', '01', 5, 20, 100), "
        "('CK001', 'P01', '01', 2, 20, 40), ('CK002', 'P01', '01', 1, 35, 35), ('CK003', 'P01', '01', 3, 20, 60)",
    };
    // The statements hold Chinese text, so they are read as UTF-8.
    for (const char *sql : statements) shop.exec(QString::fromUtf8(sql));
    t.commit();
}

QString RowText(const QVariantList &row)
{
    // A row of "XS007", null and 268 becomes "XS007|~|268". A "|" inside a cell is not escaped.
    return ReportCellTexts(row).join(QLatin1Char('|'));
}

QStringList RowTexts(const QList<QVariantList> &rows)
{
    QStringList out;
    // Row order is kept, so a comparison checks the report's sorting too.
    for (const QVariantList &row : rows) out << RowText(row);
    return out;
}

} // namespace MoneyFixture
