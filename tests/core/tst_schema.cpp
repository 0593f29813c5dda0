// The empty shop database: tables and columns, saved queries, seed rows,
// counters, defaults and the integrity of a new file.
#include "core/Errors.h"
#include "core/Schema.h"
#include "support/TestShop.h"

#include <QSqlRecord>

namespace {
QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QStringList names;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (q.next()) names << q.value(0).toString();
    return names;
}

// Every row of a query, its values joined by "|".
QStringList rowsOf(const QSqlDatabase &db, const QString &sql)
{
    // NULL and empty text both come out as an empty field. A member whose KJF was never set
    // therefore ends in a bare separator, as in "K100|张三丰|9001|S1|100|", and the expected strings
    // in kkhvWritesTheNamedMember count on that.
    QStringList rows;
    QSqlQuery q = Db::Exec(db, sql);
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < q.record().count(); ++i) r << q.value(i).toString();
        rows << r.join(QLatin1Char('|'));
    }
    return rows;
}

// Splits at spaces and drops empty parts, so an empty text gives an empty list and a space at the
// end does no harm. The text is read as UTF-8 because some view columns have Chinese names.
QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A bill head dated 2024-03-05 10:00 with the manual number "M-" + its number.
void addBill(TestShop &shop, const QString &dno, const QString &custType, const QString &status,
             const QString &card = QString(), const QString &cardType = QString())
{
    // The column CARDNO takes the card number and HYCARD the card type, both empty unless the
    // caller passes them. Customer name and date are fixed, so rows read back can be compared as
    // whole strings. The outer QString makes the sum a real string before it goes into the list of
    // bound values, even where Qt's string builder turns + into a helper type.
    shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, M_SDNO, KH_TYPE, CARDNO, HYCARD, KH_NAME, DSTATUS, RU_DATE) "
                             "VALUES (?, ?, ?, ?, ?, '顾客', ?, '2024-03-05 10:00:00')"),
              {dno, QString(QStringLiteral("M-") + dno), custType, card, cardType, status});
}
} // namespace

// Qt Test runs the private slots as tests and calls a test once for each row that its _data
// partner adds. Nothing is kept between the tests: each builds its own TestShop, and many read a
// table without a WHERE clause or compare its whole row count. They depend on a shop that starts
// with no more than its seed rows, so a new seed row can change the expected counts here.
class TestSchema : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tablesAndColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // Adds one data row, with the table name doubling as the row's tag, so a failure shows
        // which table it concerns. Table names are plain ASCII, while the column list goes through
        // words() and may hold Chinese.
        const auto row = [](const char *table, const char *columns) {
            QTest::newRow(table) << QString::fromLatin1(table) << words(columns);
        };
        // The day columns of YG_KQ_PB are named by bare numbers, "1" to "31". They are built once
        // here and appended to that table's other columns further down.
        const QString days = [] {
            QStringList d;
            for (int i = 1; i <= 31; ++i) d << QString::number(i);
            return d.join(QLatin1Char(' '));
        }();
        row("BASE_SET", "ITEMS SVAL");
        row("BASE_LOG", "OPT_MAN OPT_TXT MDATE");
        row("BASE_REG", "NAME DTEL DADDR DFAX DLXR DEMAIL");
        row("BASE_USER", "ID NAME PWD QX SQX1 SQX2 SQX3 SQX4 SQX5 SQX6 SQX7 SQX8 UID BM UMEMO TW DA");
        row("DB_KEY", "DIGEST");
        row("BASE_DICT", "ID BM NAME DLB DSM DPLB BZN");
        row("YG_BWL", "ID BUSER BTITLE BTXT TX TXDATE MDATE");
        // An empty column list checks only that the table exists, since the loop over the wanted
        // columns then has nothing to do.
        row("TMP", "");
        row("BASE_SMS_W", "");
        row("BASE_LB", "ID BM NAME FTYPE");
        row("BASE_FW", "ID BM NAME FPY FTM FLB FDW FJG FDZ FJF FZT FSM FCB FCBFS FJZK FCXDX");
        row("BASE_CP", "ID BM NAME FPY FTM FLB FDW FJG JFJS FSM FBZQ BXH FKC HKC FKCSX FKCXX FDZ FJF FZT FCB FCBFS "
                       "TC TCFS FCGJG FCBJG FJZK FCXDX FGHS SDATE");
        row("BASE_CJ", "ID BM NAME LXMAN TEL FAXNO EMAIL ADDR POSTNO BANKNO CSM MDATE");
        row("JXC_DAN", "ID RU_DNO DLB DSTATUS RU_DATE RU_DTYPE RU_CK RU_OPT RU_SH RU_MAN RU_MEMO DY_DNO RK_DNO CK_DNO");
        row("JXC_CPS", "ID CP_DNO BM CP_LB CP_DW CP_COU CP_JG CP_HJ GHS_BM SC_DATE CP_KCOU CP_CYCOU");
        row("BASE_SZ", "ID BM NAME LB SM");
        row("SZ_DAN", "ID BM LB SZ_MONEY OPT_MAN SM MDATE");
        row("BASE_KH", "ID BM NAME FPY SEX BDAY BDTYPE TEL QQ ADDR IDCARD POSTCODE MAIL SM ZY MDATE PIC JS_MAN JS_MBM "
                       "JS_JL KCYXM1 KCYXM2 KCYXM3 KCYXM4 CARDNO ICNO CARDPWD HYCARD KST KYE KJF KKDATE XFSUM LDATE "
                       "KZ ZCARDNO");
        row("BASE_KH_JC", "ID BM JCXM YC JG JC");
        row("BASE_CARD", "ID BM NAME LB USEC VM MZ FWZK CPZK FWJF CPJF ZSJF CKJF QXFS KCST KKTC KKTCFS CKTC CKTCFS XFXX");
        row("BASE_CARD_JC", "ID BM JCXM YC JG");
        row("BASE_CARD_ZK", "ID XMLB XMBM KBM FWZK ZHJE FWJF");
        row("KHCARD_LOG", "ID KST BM CARDNO KHNAME HYCARD CHYCARD DF_CARDNO MDATE OPT_MAN KYE KCK SCK SXY KQKM KYC "
                          "CCXM KJF KKC M_SDNO SM SALE_MAN SALE_MAN2 SALE_MAN3 SALE_MAN4 TC1 TC2 TC3 TC4");
        row("JL_LOG", "KHNAME CARDNO JL_KHNAME JL_KHBM JL_JF JLTYPE MDATE");
        row("KKH_V", "ID BM NAME FPY SEX BDAY BDTYPE TEL QQ ADDR IDCARD POSTCODE MAIL SM ZY MDATE PIC JS_MAN JS_MBM "
                     "JS_JL KCYXM1 KCYXM2 KCYXM3 KCYXM4 CARDNO ICNO CARDPWD HYCARD KST KYE KJF KKDATE XFSUM LDATE "
                     "KZ ZCARDNO HBM HNAME KBM KNAME KLB VM MZ FWZK CPZK FWJF CPJF ZSJF CKJF QXFS KCST XFXX KKTC "
                     "KKTCFS CKTC CKTCFS WSEX VKK JCC QK");
        row("XS_DAN", "ID DNO M_SDNO KH_TYPE KH_ID CARDNO KH_NAME KH_SEX KH_TEL KH_QK KLY C_MK C_WK FJCW CWID SP SPID "
                      "DSTATUS M_FWS M_CPS M_HJ M_YH M_YS M_XJ M_HY M_XY M_DJ M_DX M_JF M_KQ M_MD M_ZL M_JC X_JF "
                      "HYCARD JS_TYPE SDNOS HSDNO HFTX1 RU_MEMO RU_DATE RU_MAN");
        row("XS_CPS", "ID DNO CP_LB BM CP_DW CP_JG CP_COU CP_YH CP_HJ JCXF TC_MAN1 TC_MAN2 TC_MAN3 TC_KD1 TC_KD2 TC_KD3 "
                      "TC1 TC2 TC3 ZW1 ZW2 ZW3 YJ1 YJ2 YJ3 PJ1 PJ2 PJ3 CP_GHS TC_MAN4 TC_KD4 TC4 RU_DATE HFTX1");
        row("XS_XHS", "ID DNO XMBM CP_BM CP_DW CP_JG CP_COU LY_BM RU_DATE RU_CK");
        row("BASE_CWSP", "ID LB FJ BM NAME ST STDATE DNO");
        row("BASE_YG", "ID BM NAME KQK YBM YFZ YZW YZW2 YZW3 YSEX YDATE YIDCARD YTEL YQQ YMAIL YADD YRDATE YLDATE "
                       "YHDQDATE YXL YPYTYPE YJBGZ YST YJL PIC");
        row("YG_TC_SET", "ID LB BM YBM FTC FTCFS FDK FDKFS MST MED");
        row("YG_TC_CARD_SET", "ID LB BM YBM KTYPE FTC FTCFS FDK FDKFS");
        row("YG_TC_LJ_SET", "ID YJ_ST YJ_ED LB TLB");
        row("YG_TC_YJ_SET", "ID MST MED");
        // BASE_GZ and BASE_GZD are checked against one shared list, so a column added here is
        // demanded of both tables.
        const char *wage = "ID MDATE BM JB JJ FK XMTC CPTC SKTC YJTC TEMP1 TEMP2 TEMP3 TEMP4 TEMP5 TEMP6 TEMP7 TEMP8 "
                           "CKTC HJ OPT_MAN XSFW XSCP XSKK XSCK SKLJTC CPLJTC XMLJTC HKTC HKYJ";
        row("BASE_GZ", wage);
        row("BASE_GZD", wage);
        row("BASE_GZXM", "BM NAME JSTYPE SM");
        row("YG_JF", "ID YG_BM JF_TYPE JF_MONEY MDATE OPT_MAN SM");
        row("BASE_DG", "ID JF_TYPE JF_MONEY SM");
        row("YG_KQ_SET", "ID NAME STDATE EDDATE FKM BS");
        QTest::newRow("YG_KQ_PB") << QStringLiteral("YG_KQ_PB")
                                  << (words("ID YBM MON FDBM") + days.split(QLatin1Char(' ')));
        row("YG_KQ_REPORT", "ID YBM BC SXB WDATE CDZT QKTYPE FTM FKM");
        row("YG_KQ_REPORT_JQ", "ID YBM BC STDATE EDDATE FKM");
        row("JTMP", "NAME T2 T3 T5 T6 T7 T8 T11 T12 T14 T15");
        row("YTCFW_V", "YG BM DNO M_SDNO RU_DATE KH_TYPE CP_JG CP_COU CP_YH CP_HJ YJ TC TC_KD1");
        row("YTCCP_VS", "员工编码 产品编码 销售日期 手工单号 单据号码 产品名称 产品售价 销售数量 折扣 合计 现金业绩 划卡业绩 提成");
        row("YTCKK_VS", "员工姓名 员工编码 手工单号 卡号 卡面值 开卡存款 分享比率 业绩 提成 操作员 销售日期");
        row("YTCCK_VS", "员工姓名 员工编码 手工单号 卡号 卡面值 存款 分享比率 业绩 提成 操作员 销售日期");
        row("YTHK_VS", "员工编码 销售日期 现金还款 银行卡还款 业绩 提成");
        row("KQ_V", "YBM MON");
        row("BASE_LP", "ID NAME JG JF COU");
        row("JF_LOG", "ID LPID LPNAME LPCOU DJF FX OPT_MAN KH_ID KH_NAME KH_CARDNO KH_JF MDATE");
        row("KHHK_LOG", "ID DNO QK_TYPE KQM HKM XYHKM KH_BM KH_NAME CARDNO KTYPE OPT_MAN STATUS SALE_MAN1 SALE_MAN2 "
                        "SALE_MAN3 SALE_MAN4 TC1 TC2 TC3 TC4 MDATE");
        row("KH_YY", "ID YG_BM YYDATE YYXM KHNAME KHSEX KHTEL YYSM YST");
        row("HF_SET", "ID TXTYPE BM BMONEY HFDAYS");
        row("HF_LOG", "ID HF_ID FDATE HF_MAN HFSM MDATE HF_TYPE");
        row("BASE_SMS_SET", "ID SMS");
        row("BASE_TEL", "ID NAME TEL TP FS");
        // The columns common to KH_TF_ZL and KH_RF_ZL. The space at the end is needed: the lists
        // below are appended directly, and without it "ST" and "KH_FL" would merge into one name,
        // "STKH_FL".
        const char *hair = "ID SDNO KH_TYPE KH_CARDNO KH_NAME KH_SEX KH_TEL QQ KH_SM TF_DATE YY_DATE SJ_MAN ZL_MAN "
                           "QT_MAN KH_MYD JTJG JG PIC1 ST ";
        QTest::newRow("KH_TF_ZL") << QStringLiteral("KH_TF_ZL")
                                  << words(QByteArray(hair).append("KH_FL KH_FZ TFLX TFCP DXCP TQCL TZCL THCL DXTM DXTM1 "
                                                               "DXTM2 TSM FXXG TFJD YQQT")
                                            .constData());
        QTest::newRow("KH_RF_ZL") << QStringLiteral("KH_RF_ZL")
                                  << words(QByteArray(hair).append("KH_FS KH_BF RFLX RFCP FGCL FZCL FWCL DXTM DXTM1 DXTM2 "
                                                               "RSM FXSD FXSDA YQQT")
                                            .constData());
        row("XS_MT", "ID SDNO KH_TYPE KH_NAME KH_SEX KH_TEL KH_CARDNO W1 W2 W3 TZ MDATE");
        row("BASE_KH_JKDA", "ID BM T1 T2 T3 T4 T5 T6 T7 T8 T9 T10 T11 T12 T13 T14 T15 T16 T17 T18 T19 T20");
        row("PFJC_DAN", "ID BM KH_NAME MDATE BW JCQK ZLJY PIC");
    }
    // Checks one way only: each listed column must be present, with exact upper and lower case,
    // while further columns and a different order pass. Where the order matters, viewColumnOrder
    // checks it. The test for an empty list comes first so that a missing table is reported as
    // such and not as a missing first column.
    void tablesAndColumns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        TestShop shop;
        const QStringList present = columnsOf(shop.db(), table);
        QVERIFY2(!present.isEmpty(), qPrintable(table + QStringLiteral(" is missing")));
        for (const QString &c : columns) QVERIFY2(present.contains(c), qPrintable(table + QLatin1Char('.') + c));
    }

    // Reports rely on the places of some view columns.
    void viewColumnOrder()
    {
        TestShop shop;
        const QStringList cp = columnsOf(shop.db(), QStringLiteral("YTCCP_VS"));
        // The view has 18 columns, though the list in tablesAndColumns_data names only 13 of them.
        // The total is fixed as well because a column added in front would shift the places read
        // by number.
        QCOMPARE(cp.size(), 18);
        // Places 14, 15 and 16, counted from 0, are the ones productCommissionLines reads by index
        // for cash performance, card performance and commission.
        QCOMPARE(cp.mid(14, 3), words("现金业绩 划卡业绩 提成"));
        QCOMPARE(columnsOf(shop.db(), QStringLiteral("YTCKK_VS")),
                 words("员工姓名 员工编码 手工单号 卡号 卡面值 开卡存款 分享比率 业绩 提成 操作员 销售日期"));
        QCOMPARE(columnsOf(shop.db(), QStringLiteral("YTCCK_VS")),
                 words("员工姓名 员工编码 手工单号 卡号 卡面值 存款 分享比率 业绩 提成 操作员 销售日期"));
        QCOMPARE(columnsOf(shop.db(), QStringLiteral("YTCFW_V")),
                 words("YG BM DNO M_SDNO RU_DATE KH_TYPE CP_JG CP_COU CP_YH CP_HJ YJ TC TC_KD1"));
        QCOMPARE(columnsOf(shop.db(), QStringLiteral("KQ_V")), words("YBM MON"));
    }

    void dateColumnsDefaultToNow()
    {
        TestShop shop;
        QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT m.name, p.name, p.dflt_value FROM sqlite_master m "
                                                         "JOIN pragma_table_info(m.name) p "
                                                         "WHERE m.type = 'table' AND p.name IN ('MDATE', 'RU_DATE')"));
        int count = 0;
        while (q.next()) {
            ++count;
            QVERIFY2(q.value(2).toString() == QLatin1String("datetime('now', 'localtime')"),
                     qPrintable(q.value(0).toString() + QLatin1Char('.') + q.value(1).toString()));
        }
        // Without a lower limit the loop above would pass when the query finds nothing. It is a
        // minimum and not an exact count, so further tables may be added.
        QVERIFY(count >= 19);
        // The text of a default proves little about the stored value, so one row is written
        // without MDATE and its stamp compared with the local clock. The 60 seconds leave room for
        // a slow run, yet a stamp in UTC would be off by the whole zone offset wherever that is
        // not zero.
        shop.exec(QStringLiteral("INSERT INTO BASE_LOG (OPT_TXT) VALUES ('x')"));
        const QDateTime stamp = QDateTime::fromString(shop.scalar(QStringLiteral("SELECT MDATE FROM BASE_LOG")).toString(),
                                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 60);
    }

    // Each insert names only the columns it needs and leaves the tested one to its default. The
    // BASE_TEL case is about NULL: in SQL, NULL <> 100 is not true, so a row without a default for
    // TP would drop out of the phone book's list. A count of 1 shows that TP gets a value, and one
    // other than 100.
    void otherDefaults()
    {
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM) VALUES ('K100')"));
        shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (CARDNO) VALUES ('8001')"));
        shop.exec(QStringLiteral("INSERT INTO KH_TF_ZL (KH_NAME) VALUES ('甲')"));
        shop.exec(QStringLiteral("INSERT INTO KH_RF_ZL (KH_NAME) VALUES ('乙')"));
        shop.exec(QStringLiteral("INSERT INTO BASE_TEL (NAME, TEL) VALUES ('丙', '123')"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KZ FROM BASE_KH")).toInt(), 0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KKC FROM KHCARD_LOG")).toInt(), 0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT ST FROM KH_TF_ZL")).toInt(), 0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT ST FROM KH_RF_ZL")).toInt(), 0);
        // The phone book's rows are listed by "TP <> 100".
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_TEL WHERE TP <> 100")).toInt(), 1);
    }

    void seedRows()
    {
        TestShop shop;
        // Joining the eight flags tests them in one comparison. A NULL in any of them would make
        // the whole joined text NULL, so the match also shows that none is left unset.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT SQX1 || SQX2 || SQX3 || SQX4 || SQX5 || SQX6 || SQX7 || SQX8 "
                                            "FROM BASE_USER WHERE ID = 1"))
                     .toString(),
                 QStringLiteral("11111111"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_USER")).toInt(), 1);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_REG")).toInt(), 1);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM TMP")).toInt(), 1);
        // The inner query sorts by ID and the outer one joins the codes, so the result shows that
        // codes 1 to 8 were seeded in ID order.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(BM, ' ') FROM "
                                            "(SELECT BM FROM BASE_GZXM ORDER BY ID)"))
                     .toString(),
                 QStringLiteral("1 2 3 4 5 6 7 8"));
        // The wage item names are seeded as empty text, not NULL: a NULL name would not satisfy
        // NAME = '' and would lower the count.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_GZXM WHERE NAME = ''")).toInt(), 8);

        // Joins the entries of one dictionary kind, the value of DLB, into a single string of
        // code:name pairs ordered by code. Comparing the whole string catches a missing, extra or
        // renamed entry alike. The codes sort as expected because those compared here have four
        // digits each.
        const auto dict = [&](int kind) {
            return shop.scalar(QStringLiteral("SELECT group_concat(BM || ':' || NAME, ' ') FROM "
                                              "(SELECT BM, NAME FROM BASE_DICT WHERE DLB = ? ORDER BY BM)"),
                               {kind})
                .toString();
        };
        QCOMPARE(dict(1), QStringLiteral("1001:男 1002:女"));
        QCOMPARE(dict(7), QStringLiteral("1001:销售仓 1002:消耗品仓"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_DICT WHERE DLB = 2")).toInt(), 8);
        // The gaps in the codes are part of the expectation: kind 13 has no 1003, and kind 15 has
        // no 1004. An entry seeded into a gap makes the comparison fail.
        QCOMPARE(dict(13), QStringLiteral("1001:普通入库 1002:盘盈入库 1004:顾客退货"));
        QCOMPARE(dict(15), QStringLiteral("1001:普通出库 1002:盘亏出库 1003:供应商退货 1005:自用产品销售"));

        QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(BS || ':' || NAME, ' ') FROM "
                                            "(SELECT BS, NAME FROM YG_KQ_SET ORDER BY BS)"))
                     .toString(),
                 QStringLiteral("9001:午餐 9002:晚餐 9003:公事 9004:私事 9005:病假 9006:事假 9007:产假 9008:出差 "
                                "9009:进修 9011:加班"));
    }

    // A query made only of constants returns one row for each row of the table in its FROM clause.
    // TMP must therefore hold exactly one row: with none, such a query would give nothing, and
    // with two it would give its result twice. seedRows checks the same count directly.
    void constantQueryGivesOneRow()
    {
        TestShop shop;
        QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT 1 + 1 AS T1, 'x' AS T2 FROM TMP"));
        int rows = 0;
        while (q.next()) ++rows;
        QCOMPARE(rows, 1);
    }

    void firstNumbers()
    {
        // The date is part of each document number, so the clock is fixed before the shop is made.
        // "XS2024030100000000" is the prefix XS, the day 20240301 and a running part of eight
        // digits starting at 0.
        FixedClock clock(QStringLiteral("2024-03-01 09:00:00"));
        TestShop shop;
        TDM &dm = shop.dm;
        QStringList bills;
        // Each number is stored together with its ID before the next one is requested, so the
        // expected run 0, 1, 2 is that of bills already saved.
        for (int i = 0; i < 3; ++i) {
            const QString dno = dm.GetNewDanNo(4);
            shop.exec(QStringLiteral("INSERT INTO XS_DAN (ID, DNO) VALUES (?, ?)"), {dm.NewDanID(4), dno});
            bills << dno;
        }
        QCOMPARE(bills, QStringList({QStringLiteral("XS2024030100000000"), QStringLiteral("XS2024030100000001"),
                                     QStringLiteral("XS2024030100000002")}));

        // Stock documents share one counter from 0.
        QStringList docs;
        // One document of kind 1 comes first, then two of kind 2. The first CK number still starts
        // at 00000000, but the second is 00000002 and not 00000001, because the RK document has
        // taken a place in the shared counter. DLB is stored with each row so that the kinds can
        // be told apart.
        for (int kind : {1, 2, 2}) {
            const QString dno = dm.GetNewDanNo(kind);
            shop.exec(QStringLiteral("INSERT INTO JXC_DAN (ID, RU_DNO, DLB) VALUES (?, ?, ?)"),
                      {dm.NewDanID(kind), dno, kind});
            docs << dno;
        }
        QCOMPARE(docs, QStringList({QStringLiteral("RK2024030100000000"), QStringLiteral("CK2024030100000000"),
                                    QStringLiteral("CK2024030100000002")}));

        // A deleted bill's ID never comes back.
        shop.exec(QStringLiteral("DELETE FROM XS_DAN"));
        // NewDanID gives null here although the table is now empty, and the insert below binds
        // that null, which leaves the choice of the ID to the database. Three bills were stored
        // before, with numbers 0 to 2, so the new one must get 3. Starting again at 0 would give a
        // new bill the ID of a deleted one.
        QVERIFY(dm.NewDanID(4).isNull());
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (ID, DNO) VALUES (?, 'XS-A')"), {dm.NewDanID(4)});
        QCOMPARE(shop.scalar(QStringLiteral("SELECT ID FROM XS_DAN")).toInt(), 3);

        // Members from K100; base tables from 100, card types from 1000.
        for (const char *expected : {"K100", "K101"}) {
            const QString code = dm.GetNewKHNo();
            QCOMPARE(code, QLatin1String(expected));
            shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM) VALUES (?)"), {code});
            // The insert passes only the code, yet the ID the database assigns must equal the
            // digits after the K: member K100 has ID 100 and K101 has ID 101. Code and ID have to
            // keep in step from the first member on.
            QCOMPARE(shop.scalar(QStringLiteral("SELECT ID FROM BASE_KH WHERE BM = ?"), {code}).toString(),
                     code.mid(1));
        }
        shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L100', '剪发', 1)"));
        shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME) VALUES ('100', '洗剪吹')"));
        shop.exec(QStringLiteral("INSERT INTO BASE_CP (BM, NAME) VALUES ('100', '洗发水')"));
        shop.exec(QStringLiteral("INSERT INTO BASE_CJ (BM, NAME) VALUES ('100', '供应商')"));
        shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME) VALUES ('001', '员工')"));
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME) VALUES ('S1', '金卡')"));
        // Each of these tables holds just the row inserted above, so its ID is the table's first.
        // The codes differ on purpose, such as L100 and 001, and the ID is 100 all the same: it
        // comes from the table's counter and not from the code.
        for (const char *table : {"BASE_LB", "BASE_FW", "BASE_CP", "BASE_CJ", "BASE_YG"})
            QCOMPARE(shop.scalar(QStringLiteral("SELECT ID FROM ") + QLatin1String(table)).toInt(), 100);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT ID FROM BASE_CARD")).toInt(), 1000);
    }

    void integrity()
    {
        TestShop shop;
        QCOMPARE(shop.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QVERIFY(!shop.scalar(QStringLiteral("PRAGMA foreign_key_check")).isValid());
        QCOMPARE(Schema::CheckVersion(shop.db()), QString());
        // Every saved query can be read.
        QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'"));
        QStringList views;
        while (q.next()) views << q.value(0).toString();
        QCOMPARE(views.size(), 8); // the seven saved queries and KHCARD_SALE_V
        // SQLite accepts a view whose text names a missing table or column and complains only when
        // the view is used. Reading each one makes such a mistake show, even though the tables
        // behind them are mostly empty. The names are joined into the SQL without quotes, so a
        // view has to keep a plain identifier as its name.
        for (const QString &v : views) shop.exec(QStringLiteral("SELECT * FROM ") + v);
    }

    // Each row stores a value in one case and looks it up in the other with a plain =. SQLite
    // compares text by exact case unless the column has another collation, so these lookups find
    // their row only if the column itself ignores case. Callers then need no UPPER or LOWER in
    // their queries.
    void namesAndCodesIgnoreCase_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("lookup");
        QTest::newRow("card number") << "INSERT INTO BASE_KH (BM, CARDNO) VALUES ('K100', 'vip01')"
                                     << "SELECT COUNT(*) FROM BASE_KH WHERE CARDNO = 'VIP01'";
        QTest::newRow("member code") << "INSERT INTO BASE_KH (BM, CARDNO) VALUES ('k100', '1')"
                                     << "SELECT COUNT(*) FROM BASE_KH WHERE BM = 'K100'";
        QTest::newRow("login name") << "INSERT INTO BASE_USER (NAME) VALUES ('Cashier')"
                                    << "SELECT COUNT(*) FROM BASE_USER WHERE NAME = 'cashier'";
        QTest::newRow("manual number") << "INSERT INTO XS_DAN (DNO, M_SDNO) VALUES ('XS1', 'ab-1')"
                                       << "SELECT COUNT(*) FROM XS_DAN WHERE M_SDNO = 'AB-1'";
        QTest::newRow("operator") << "INSERT INTO KHCARD_LOG (OPT_MAN) VALUES ('Admin')"
                                  << "SELECT COUNT(*) FROM KHCARD_LOG WHERE OPT_MAN = 'admin'";
    }
    void namesAndCodesIgnoreCase()
    {
        QFETCH(QString, insert);
        QFETCH(QString, lookup);
        TestShop shop;
        shop.exec(insert);
        QCOMPARE(shop.scalar(lookup).toInt(), 1);
    }

    // Each row is a pair of inserts, and "accepted" says whether the second may stand beside the
    // first. The rejected pairs show what must be unique, and the accepted ones show where that
    // rule ends. Several pairs differ only in case, so the unique rules must ignore case just as
    // the lookups do.
    void uniqueness_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("card number, other case") << "INSERT INTO BASE_KH (BM, CARDNO) VALUES ('K1', 'vip01')"
                                                 << "INSERT INTO BASE_KH (BM, CARDNO) VALUES ('K2', 'VIP01')" << false;
        // Empty text is an ordinary value to a unique index, unlike NULL, and a second '' would be
        // refused. The rule for card numbers has to leave out empty ones, or only one member could
        // be without a card. The same holds for bar codes below.
        QTest::newRow("members without a card") << "INSERT INTO BASE_KH (BM, CARDNO) VALUES ('K1', '')"
                                                << "INSERT INTO BASE_KH (BM, CARDNO) VALUES ('K2', '')" << true;
        QTest::newRow("member code") << "INSERT INTO BASE_KH (BM) VALUES ('K1')"
                                     << "INSERT INTO BASE_KH (BM) VALUES ('k1')" << false;
        QTest::newRow("login name") << "INSERT INTO BASE_USER (NAME) VALUES ('amy')"
                                    << "INSERT INTO BASE_USER (NAME) VALUES ('AMY')" << false;
        QTest::newRow("bill number") << "INSERT INTO XS_DAN (DNO) VALUES ('XS1')"
                                     << "INSERT INTO XS_DAN (DNO) VALUES ('XS1')" << false;
        QTest::newRow("dictionary code in its kind") << "INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (3, '1000', '个')"
                                                     << "INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (3, '1000', '瓶')"
                                                     << false;
        // Together with the row above, this shows that the dictionary's key is the pair of DLB and
        // BM: 1000 twice in kind 3 is refused, while 1000 in kinds 3 and 11 is allowed.
        QTest::newRow("same code, other kind") << "INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (3, '1000', '个')"
                                               << "INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (11, '1000', '个')"
                                               << true;
        QTest::newRow("category code in its kind") << "INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L100', 'a', 1)"
                                                   << "INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L100', 'b', 3)"
                                                   << true;
        QTest::newRow("bar code") << "INSERT INTO BASE_CP (BM, FTM) VALUES ('1', '690')"
                                  << "INSERT INTO BASE_CP (BM, FTM) VALUES ('2', '690')" << false;
        QTest::newRow("products without a bar code") << "INSERT INTO BASE_CP (BM, FTM) VALUES ('1', '')"
                                                      << "INSERT INTO BASE_CP (BM, FTM) VALUES ('2', '')" << true;
        QTest::newRow("attendance card") << "INSERT INTO BASE_YG (BM, KQK) VALUES ('1', 'A1')"
                                         << "INSERT INTO BASE_YG (BM, KQK) VALUES ('2', 'a1')" << false;
        QTest::newRow("card terms") << "INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM) VALUES ('1001', '100', '0')"
                                    << "INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM) VALUES ('1001', '100', '0')"
                                    << false;
        QTest::newRow("schedule month") << "INSERT INTO YG_KQ_PB (YBM, MON) VALUES ('1', '2024-02')"
                                        << "INSERT INTO YG_KQ_PB (YBM, MON) VALUES ('1', '2024-02')" << false;
        // The code 1002 is free in a new shop, as the seeded attendance codes start at 9001. The
        // first insert therefore succeeds and only the second can collide.
        QTest::newRow("attendance code") << "INSERT INTO YG_KQ_SET (NAME, BS) VALUES ('早班', '1002')"
                                         << "INSERT INTO YG_KQ_SET (NAME, BS) VALUES ('晚班', '1002')" << false;
    }
    void uniqueness()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, accepted);
        TestShop shop;
        // The first insert stands outside the try block, so an error in the preparation is not
        // mistaken for the refusal under test. Only the second may throw DbError, which is then
        // turned into a result to compare.
        shop.exec(first);
        bool ok = true;
        try {
            Db::Exec(shop.db(), second);
        } catch (const DbError &) {
            ok = false;
        }
        QCOMPARE(ok, accepted);
    }

    // Members are written through KKH_V: exactly the row it names changes.
    void kkhvWritesTheNamedMember()
    {
        TestShop shop;
        // K100 and K101 share the card type S1, so a write that matched by type instead of by
        // member would change two rows. K103 has a type that does not exist, which keeps it out of
        // the view but not out of BASE_KH.
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('S1', '金卡', '1001', 12)"));
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('H1001', '银卡', '1002', 0)"));
        for (const char *row : {"'K100', '张三', '8001', 'S1', 100", "'K101', '李四', '8002', 'S1', 200",
                                "'K102', '王五', '8003', 'H1001', 300", "'K103', '赵六', '8004', 'NONE', 400"})
            shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO, HYCARD, KYE) VALUES (") +
                      QString::fromUtf8(row) + QLatin1Char(')'));
        // Reads the base table and not the view, so it sees what was really stored, including the
        // member the view does not list. Ordering by ID gives the order of insertion, which makes
        // index 0 K100 and index 1 K101 in the expected lists.
        const auto members = [&] {
            return rowsOf(shop.db(), QStringLiteral("SELECT BM, NAME, CARDNO, HYCARD, KYE, KJF FROM BASE_KH ORDER BY ID"));
        };
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KKH_V")).toInt(), 3); // no type: not listed
        const QStringList before = members();

        // A view can be written in SQLite only through INSTEAD OF triggers, so these statements
        // test the triggers of KKH_V. Three columns change at once, among them the card type that
        // joins the member to BASE_CARD. Comparing all four members afterwards shows that the
        // right row changed and that the others did not.
        shop.exec(QStringLiteral("UPDATE KKH_V SET KYE = ?, KJF = ?, HYCARD = ? WHERE CARDNO = ?"),
                  {55.5, 12, QStringLiteral("H1001"), QStringLiteral("8002")});
        QStringList expected = before;
        expected[1] = QStringLiteral("K101|李四|8002|H1001|55.5|12");
        QCOMPARE(members(), expected);

        // The member code and name also as HBM and HNAME.
        shop.exec(QStringLiteral("UPDATE KKH_V SET HNAME = '张三丰', CARDNO = '9001' WHERE HBM = 'k100'"));
        // HNAME was written into NAME, and the row was found by 'k100' in lower case, so HBM must
        // ignore case as BM does. The card number changes in the same statement, from 8001 to
        // 9001, while type and balance stay.
        expected[0] = QStringLiteral("K100|张三丰|9001|S1|100|");
        QCOMPARE(members(), expected);

        // A card whose type is missing is not reached through the view.
        shop.exec(QStringLiteral("UPDATE KKH_V SET KYE = 0 WHERE CARDNO = '8004'"));
        QCOMPARE(members(), expected);

        // Neither KZ nor MDATE is given. In a trigger on a view, columns left out arrive as NULL,
        // and passing them on would override the defaults of BASE_KH. The check below therefore
        // wants KZ 0 and a set MDATE; a NULL KZ would turn the whole joined text into NULL.
        shop.exec(QStringLiteral("INSERT INTO KKH_V (HBM, HNAME, CARDNO, HYCARD) VALUES ('K104', '孙七', '8005', 'S1')"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT NAME || '/' || KZ || '/' || (MDATE IS NOT NULL) FROM BASE_KH "
                                            "WHERE BM = 'K104'"))
                     .toString(),
                 QStringLiteral("孙七/0/1"));
        // Deleting through the view must remove K104 alone, which brings the member list back to
        // its state before the insert.
        shop.exec(QStringLiteral("DELETE FROM KKH_V WHERE CARDNO = '8005'"));
        QCOMPARE(members(), expected);
    }

    void kkhvComputedColumns_data()
    {
        QTest::addColumn<QString>("sex");
        // A QVariant and not an int, because the validity may also be NULL, which the second row
        // tests beside 0.
        QTest::addColumn<QVariant>("validMonths");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("wsex");
        QTest::addColumn<QString>("vkk");
        // VKK is the opening date plus VM months, and "0" stands for no end, both for VM 0 and for
        // VM NULL. WSEX shows the word for the sex code and stays empty for an empty code.
        QTest::newRow("unlimited") << "1001" << QVariant(0) << "2024-01-31 10:00:00" << "男" << "0";
        QTest::newRow("no validity set") << "1002" << QVariant() << "2024-01-31 10:00:00" << "女" << "0";
        // One month after 2024-01-31 must be the last day of February, 2024-02-29. SQLite's plain
        // '+1 month' would form February 31 and carry it over to 2024-03-02, so the view has to
        // limit the day itself.
        QTest::newRow("month end clamps") << "1002" << QVariant(1) << "2024-01-31 10:00:00" << "女" << "2024-02-29";
        QTest::newRow("a year") << "" << QVariant(12) << "2023-06-15 00:00:00" << "" << "2024-06-15";
    }
    void kkhvComputedColumns()
    {
        QFETCH(QString, sex);
        QFETCH(QVariant, validMonths);
        QFETCH(QString, opened);
        QFETCH(QString, wsex);
        QFETCH(QString, vkk);
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, VM) VALUES ('S1', '金卡', ?)"), {validMonths});
        // The member must name the card type S1 inserted before, or the view would not list it.
        // With one member and one type the view has a single row, and the queries below need no
        // condition.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, SEX, CARDNO, HYCARD, KKDATE) VALUES ('K100', ?, '8001', 'S1', ?)"),
                  {sex, opened});
        QCOMPARE(shop.scalar(QStringLiteral("SELECT WSEX FROM KKH_V")).toString(), wsex);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT VKK FROM KKH_V")).toString(), vkk);
    }

    void kkhvCountsAndDebt()
    {
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME) VALUES ('S1', '金卡')"));
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, CARDNO, HYCARD) VALUES ('K100', '8001', 'S1')"));
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, CARDNO, HYCARD) VALUES ('K101', '8002', 'S1')"));
        // Reads one column of the row for card 8001 anew at each call, so the same lambda shows
        // the values before and after rows are added.
        const auto value = [&](const char *column) {
            return shop.scalar(QStringLiteral("SELECT ") + QLatin1String(column) +
                               QStringLiteral(" FROM KKH_V WHERE CARDNO = '8001'"));
        };
        QVERIFY(value("JCC").isNull()); // no count items
        QCOMPARE(value("QK").toDouble(), 0.0);

        // K100 has counts of 3 and NULL, and K101 has 9. The expected 3 shows that a NULL count is
        // passed over without spoiling the sum and that another member's items are not mixed in.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC) VALUES ('K100', '100', 3), ('K100', '101', NULL), "
                                 "('K101', '100', 9)"));
        QCOMPARE(value("JCC").toInt(), 3);

        // Debts: settled bills with M_KQ > 0 and journal rows with KQKM > 0 of this card.
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, CARDNO, DSTATUS, M_KQ) VALUES "
                                 "('XS1', '8001', '1002', 30), ('XS2', '8001', '1001', 50), "
                                 "('XS3', '8001', '1002', -5), ('XS4', '8002', '1002', 70)"));
        shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (CARDNO, KQKM) VALUES ('8001', 12.5), ('8001', 0), ('8002', 1)"));
        // The sum is 30 from XS1 plus 12.5 from the journal, 42.5. XS2 is left out for its status
        // 1001, XS3 for its negative amount, and XS4 and the last journal row because they belong
        // to card 8002.
        QCOMPARE(value("QK").toDouble(), 42.5);
    }

    void serviceCommissionLines()
    {
        TestShop shop;
        addBill(shop, QStringLiteral("XS1"), QStringLiteral("1001"), QStringLiteral("1002"));
        addBill(shop, QStringLiteral("XS2"), QStringLiteral("1002"), QStringLiteral("1001")); // held: not counted
        // One service line with two employees, one product line and one line of a held bill. Each
        // filled TC_MAN column must become a row of its own with the matching YJ and TC, while an
        // empty one gives none. Unlike in the product view, TC1 and TC2 are the commission itself
        // here and not a share.
        shop.exec(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_JG, CP_COU, CP_YH, CP_HJ, TC_MAN1, TC_MAN2, "
                                 "TC_MAN3, TC_KD1, TC_KD2, TC1, TC2, YJ1, YJ2) VALUES "
                                 "('XS1', '1001', '100', 100, 1, 1, 100, 'A', 'B', '', 1, NULL, 10, 5, 60, 40), "
                                 "('XS1', '1002', '200', 50, 1, 1, 50, 'A', '', '', 0, 0, 100, 0, 100, 0), "
                                 "('XS2', '1001', '100', 100, 1, 1, 100, 'A', '', '', 0, 0, 10, 0, 100, 0)"));
        const QStringList rows = rowsOf(
            shop.db(), QStringLiteral("SELECT YG, BM, DNO, M_SDNO, KH_TYPE, YJ, TC, TC_KD1 FROM YTCFW_V ORDER BY YG"));
        // Two rows remain of the three lines: the product line, CP_LB 1002, and the held bill are
        // gone. B's TC_KD2 was stored as NULL and has to come out as 0.
        QCOMPARE(rows, QStringList({QStringLiteral("A|100|XS1|M-XS1|1001|60|10|1"),
                                    QStringLiteral("B|100|XS1|M-XS1|1001|40|5|0")}));
    }

    void productCommissionLines_data()
    {
        QTest::addColumn<QString>("custType");
        QTest::addColumn<QString>("cardType");
        QTest::addColumn<QString>("settings"); // CPKCB/TC_CPKCB1, "-" when missing
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("card");
        QTest::addColumn<double>("commission");
        // Line: 2 x 50 at 0.8 = 80, employee's share 50 % = 40. Product rate 10 % (1002),
        // cost 5 per unit (1001); card rates: type S1 2 per unit (1001), all types 20 %.
        QTest::newRow("walk-in, product rate") << "1002" << "" << "-/-" << 40.0 << 0.0 << 4.0;
        // A type with its own rate uses it: 2 per unit x 2 units x 50 % = 2. Customer type 1001
        // also moves the performance of 40 from the cash column to the card column.
        QTest::newRow("member, own card type") << "1001" << "S1" << "-/-" << 0.0 << 40.0 << 2.0;
        // S2 has no rate of its own, so the row with KTYPE '0' applies: 40 x 20 % = 8.
        QTest::newRow("member, all card types") << "1001" << "S2" << "-/-" << 0.0 << 40.0 << 8.0;
        // The cost is 2 x 5 = 10. Taken off before the discount it gives (100 - 10) x 0.8 = 72, of
        // which half is 36 and 10 % is 3.6. This is also the result when TC_CPKCB1 is missing.
        QTest::newRow("cost before discount") << "1002" << "" << "1/-" << 40.0 << 0.0 << 3.6;
        // Taken off after the discount, the same cost gives 80 - 10 = 70, of which half is 35 and
        // 10 % is 3.5. Cash performance stays at 40 in both cases: the cost lowers only the base
        // of the commission.
        QTest::newRow("cost after discount") << "1002" << "" << "1/2" << 40.0 << 0.0 << 3.5;
        QTest::newRow("cost switched off") << "1002" << "" << "0/1" << 40.0 << 0.0 << 4.0;
    }
    void productCommissionLines()
    {
        QFETCH(QString, custType);
        QFETCH(QString, cardType);
        QFETCH(QString, settings);
        QFETCH(double, cash);
        QFETCH(double, card);
        QFETCH(double, commission);
        TestShop shop;
        const QStringList s = settings.split(QLatin1Char('/'));
        // A "-" leaves the parameter unset, so the view's own fallback is tested and not a stored
        // value. The view reads the settings itself, which is why no other call is needed between
        // setting them and the query.
        if (s[0] != QLatin1String("-")) shop.dm.SetSysParam(QStringLiteral("CPKCB"), s[0]);
        if (s[1] != QLatin1String("-")) shop.dm.SetSysParam(QStringLiteral("TC_CPKCB1"), s[1]);
        shop.exec(QStringLiteral("INSERT INTO BASE_CP (BM, NAME, TC, TCFS, FCB, FCBFS) "
                                 "VALUES ('200', '洗发水', 10, '1002', 5, '1001')"));
        shop.exec(QStringLiteral("INSERT INTO YG_TC_CARD_SET (LB, BM, KTYPE, FTC, FTCFS) VALUES "
                                 "(2, '200', 'S1', 2, '1001'), (2, '200', '0', 20, '1002')"));
        addBill(shop, QStringLiteral("XS1"), custType, QStringLiteral("1002"), QStringLiteral("8001"), cardType);
        // A and B share the line equally. TC1 and TC2 are percentages here, so each employee's row
        // must carry 40 of the 80, and the third, unset employee must not add a row.
        shop.exec(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_JG, CP_COU, CP_YH, CP_HJ, TC_MAN1, TC1, TC_MAN2, "
                                 "TC2) VALUES ('XS1', '1002', '200', 50, 2, 0.8, 80, 'A', 50, 'B', 50)"));
        QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT * FROM YTCCP_VS WHERE 员工编码 = 'A'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("产品名称")).toString(), QStringLiteral("洗发水"));
        QCOMPARE(q.value(QStringLiteral("合计")).toDouble(), 40.0);
        // Read by number, in the places that viewColumnOrder fixes.
        QCOMPARE(q.value(14).toDouble(), cash);
        QCOMPARE(q.value(15).toDouble(), card);
        // Results such as 3.6 have no exact binary form, so the commission is compared with a
        // small tolerance.
        QVERIFY2(qAbs(q.value(16).toDouble() - commission) < 1e-9, qPrintable(q.value(16).toString()));
        QVERIFY(!q.next());
        // The query above looked at A alone. The total of two shows that B has one line as well
        // and that there is no third.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM YTCCP_VS")).toInt(), 2);
    }

    void cardCommissionLines_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("kst");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("commission");
        // Paid 300 + 100, share 25 %: performance 100.
        QTest::newRow("opening, fixed") << "YTCKK_VS" << 1 << "1001" << 2.5;  // 10 x 25 %
        QTest::newRow("opening, percent") << "YTCKK_VS" << 1 << "1002" << 10.0; // 100 x 10 %
        QTest::newRow("deposit, fixed") << "YTCCK_VS" << 4 << "1001" << 5.0;  // 20 x 25 %
        // 100 x 20 %, the deposit's rate. Opening and deposit have different rates in the setup,
        // 10 and 20, so a view that took the other one's rate would fail.
        QTest::newRow("deposit, percent") << "YTCCK_VS" << 4 << "1002" << 20.0;
    }
    void cardCommissionLines()
    {
        QFETCH(QString, view);
        QFETCH(int, kst);
        QFETCH(QString, mode);
        QFETCH(double, commission);
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME) VALUES ('A', '小美')"));
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, MZ, KKTC, KKTCFS, CKTC, CKTCFS) "
                                 "VALUES ('S1', '金卡', 500, 10, ?, 20, ?)"),
                  {mode, mode});
        // KCK is 600 and differs from the 400 paid, so a view that took it for the amount would be
        // noticed. The second seller stands in SALE_MAN3 with SALE_MAN2 left unset: a gap must not
        // end the search for sellers.
        shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (KST, CARDNO, HYCARD, M_SDNO, SCK, SXY, KCK, OPT_MAN, "
                                 "SALE_MAN, TC1, SALE_MAN3, TC3, MDATE) VALUES "
                                 "(?, '8001', 'S1', 'P-1', 300, 100, 600, 'admin', 'A', 25, 'B', 75, '2024-03-05 10:00:00'), "
                                 "(?, '8001', 'S1', 'P-2', 300, 100, 600, 'admin', 'A', 25, '', 0, '2024-03-05 10:00:00')"),
                  {kst, kst == 1 ? 4 : 1});
        QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT * FROM ") + view + QStringLiteral(" ORDER BY 员工编码"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("小美"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("A"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("P-1"));
        // Column 4 is the card's face value MZ, and column 5 is SCK + SXY, 300 + 100.
        QCOMPARE(q.value(4).toDouble(), 500.0);
        QCOMPARE(q.value(5).toDouble(), 400.0);
        QCOMPARE(q.value(7).toDouble(), 100.0);
        QCOMPARE(q.value(8).toDouble(), commission);
        QCOMPARE(q.value(10).toString(), QStringLiteral("2024-03-05 10:00:00"));
        QVERIFY(q.next());
        // B has a share but no row in BASE_YG. The line must appear all the same, so the view may
        // not drop sellers whose name it cannot find.
        QCOMPARE(q.value(1).toString(), QStringLiteral("B"));
        QVERIFY(!q.next());
    }

    // The sales shares of the card journal are whole percentages, however
    // they are written: at the operation or by a later correction.
    void cardSharesAreWhole_data()
    {
        QTest::addColumn<QVariant>("opened");    // TC1 as the opening writes it
        QTest::addColumn<QVariant>("corrected"); // TC1 as a correction writes it; invalid: none
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("a third") << QVariant(33.3) << QVariant() << QVariant(33);
        QTest::newRow("rounded up") << QVariant(66.7) << QVariant() << QVariant(67);
        QTest::newRow("typed text") << QVariant(QStringLiteral("33.3")) << QVariant() << QVariant(33);
        QTest::newRow("whole") << QVariant(50) << QVariant() << QVariant(50);
        // A typed null is a valid QVariant that is bound as NULL, whereas a default-made one is
        // invalid. The test uses that difference: "corrected" is checked with isValid() to see
        // whether there is a correction, and "stored" with isNull() to see whether NULL is
        // expected.
        QTest::newRow("none") << QVariant(QMetaType(QMetaType::Int)) << QVariant() << QVariant();
        // The opening stores 25, and the later update writes the text "12.6", which must end up as
        // 13. Rounding only on insert would not pass this row.
        QTest::newRow("corrected") << QVariant(25) << QVariant(QStringLiteral("12.6")) << QVariant(13);
    }
    void cardSharesAreWhole()
    {
        QFETCH(QVariant, opened);
        QFETCH(QVariant, corrected);
        QFETCH(QVariant, stored);
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, KKTC, KKTCFS) VALUES ('S1', '金卡', 0, '1001')"));
        // With 300 paid and SXY 0, the performance is three times the share: 33.3 has to count as
        // 33 and give 99, not 99.9. Only SALE_MAN is filled, so the view has a single line,
        // although TC2 also holds a share to be rounded.
        shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (KST, CARDNO, HYCARD, SCK, SXY, SALE_MAN, TC1, TC2) "
                                 "VALUES (1, '8001', 'S1', 300, 0, 'A', ?, 66.6)"),
                  {opened});
        if (corrected.isValid()) shop.exec(QStringLiteral("UPDATE KHCARD_LOG SET TC1 = ?"), {corrected});
        const QVariant tc1 = shop.scalar(QStringLiteral("SELECT TC1 FROM KHCARD_LOG"));
        QCOMPARE(tc1.isNull(), stored.isNull());
        if (!stored.isNull()) {
            // The type is checked because SQLite does not enforce it: even a column declared
            // INTEGER keeps 33.3 as a real number. The rounding must happen when the value is
            // written, and typeof shows whether it did.
            QCOMPARE(shop.scalar(QStringLiteral("SELECT typeof(TC1) FROM KHCARD_LOG")).toString(),
                     QStringLiteral("integer"));
            QCOMPARE(tc1.toInt(), stored.toInt());
            // The opening's performance is the whole share of the money paid.
            QCOMPARE(shop.scalar(QStringLiteral("SELECT 业绩 FROM YTCKK_VS")).toDouble(), 3.0 * stored.toInt());
        }
        // TC2 was written as 66.6 in each case and must be 67, also after a correction that
        // touched only TC1.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT TC2 FROM KHCARD_LOG")).toInt(), 67);
    }

    void repaymentCommissionLines()
    {
        TestShop shop;
        // Repayments XS1 and XS2 differ in their STATUS, 0 and -1, and only the first may count.
        // Its performance is the sum of both ways of paying, 80 + 20 = 100. The empty SALE_MAN2
        // must not add a line, so one row is expected in all.
        shop.exec(QStringLiteral("INSERT INTO KHHK_LOG (DNO, QK_TYPE, HKM, XYHKM, STATUS, SALE_MAN1, TC1, SALE_MAN2, TC2) "
                                 "VALUES ('XS1', '1001', 80, 20, 0, 'A', 5, '', 0), "
                                 "('XS2', '1001', 50, 0, -1, 'A', 5, '', 0)"));
        QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT 员工编码, 现金还款, 银行卡还款, 业绩, 提成 FROM YTHK_VS"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("A"));
        QCOMPARE(q.value(3).toDouble(), 100.0);
        QCOMPARE(q.value(4).toDouble(), 5.0);
        QVERIFY(!q.next());
    }

    // The expected count is the length of the month less the two days without a shift: 31 - 2 =
    // 29, 29 - 2 = 27, 28 - 2 = 26 and 30 - 2 = 28.
    void scheduledDays_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("days");
        // Every cell is a shift except day 1 (rest) and day 2 (empty).
        QTest::newRow("January") << "2024-01" << 29;
        QTest::newRow("leap February") << "2024-02" << 27;
        QTest::newRow("February") << "2023-02" << 26;
        QTest::newRow("April") << "2024-04" << 28;
    }
    void scheduledDays()
    {
        QFETCH(QString, month);
        QFETCH(int, days);
        TestShop shop;
        QStringList cols, values;
        // All 31 cells are filled whatever the month, so in a short month there are shifts on days
        // that do not exist. KQ_V must leave those out: for 2023-02 the cells 29 to 31 hold 1002
        // and still do not count.
        for (int d = 1; d <= 31; ++d) {
            // The quotes are required because a column name that starts with a digit is not a
            // plain identifier in SQL; without them, 1 would be read as a number.
            cols << QStringLiteral("\"%1\"").arg(d);
            values << (d == 1 ? QStringLiteral("'1001'") : d == 2 ? QStringLiteral("''") : QStringLiteral("'1002'"));
        }
        shop.exec(QStringLiteral("INSERT INTO YG_KQ_PB (YBM, MON, ") + cols.join(QLatin1Char(',')) +
                      QStringLiteral(") VALUES ('A', ?, ") + values.join(QLatin1Char(',')) + QLatin1Char(')'),
                  {month});
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KQ_V WHERE YBM = 'A' AND MON = ?"), {month}).toInt(),
                 days);
    }
};

// Supplies the program's entry point for this class. As the class with Q_OBJECT is declared in a
// .cpp file and not in a header, its moc file has to be included below it.
SALON_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
