-- The saved queries of the database.

-- KKH_V: one row per card, BASE_KH joined with its card type (a card whose
-- type is missing does not appear); the member code also as HBM and the name
-- as HNAME; the type's code, name and kind as KBM, KNAME, KLB; computed WSEX,
-- VKK (last valid day "YYYY-MM-DD", "0" when the type has no validity), JCC
-- (remaining counts; null without count items) and QK (open debt).
-- Members are written through it: INSTEAD OF triggers change the BASE_KH row
-- of the view row's ID (HBM and HNAME write BM and NAME). Through such a view
-- numRowsAffected() is 0 and lastInsertId() is stale: read back by key.
-- VKK is the program's CARDEND (the card's last valid day, the one rule of the
-- expiry reminder and report too), registered on every connection it opens.
CREATE VIEW KKH_V AS
SELECT
  K.ID, K.BM, K.NAME, K.FPY, K.SEX, K.BDAY, K.BDTYPE, K.TEL, K.QQ, K.ADDR, K.IDCARD, K.POSTCODE,
  K.MAIL, K.SM, K.ZY, K.MDATE, K.PIC, K.JS_MAN, K.JS_MBM, K.JS_JL, K.KCYXM1, K.KCYXM2, K.KCYXM3,
  K.KCYXM4, K.CARDNO, K.ICNO, K.CARDPWD, K.HYCARD, K.KST, K.KYE, K.KJF, K.KKDATE, K.XFSUM,
  K.LDATE, K.KZ, K.ZCARDNO,
  K.BM AS HBM, K.NAME AS HNAME,
  C.BM AS KBM, C.NAME AS KNAME, C.LB AS KLB,
  C.VM, C.MZ, C.FWZK, C.CPZK, C.FWJF, C.CPJF, C.ZSJF, C.CKJF, C.QXFS, C.KCST, C.XFXX, C.KKTC,
  C.KKTCFS, C.CKTC, C.CKTCFS,
  CASE K.SEX WHEN '1001' THEN '男' WHEN '1002' THEN '女' ELSE '' END AS WSEX,
  CARDEND(C.VM, K.KKDATE) AS VKK,
  (SELECT SUM(COALESCE(J.YC, 0)) FROM BASE_KH_JC J WHERE J.BM = K.BM) AS JCC,
  COALESCE((SELECT SUM(D.M_KQ) FROM XS_DAN D
            WHERE D.CARDNO = K.CARDNO AND D.DSTATUS = '1002' AND D.M_KQ > 0), 0)
  + COALESCE((SELECT SUM(L.KQKM) FROM KHCARD_LOG L
              WHERE L.CARDNO = K.CARDNO AND L.KQKM > 0), 0) AS QK
FROM BASE_KH K JOIN BASE_CARD C ON C.BM = K.HYCARD;

CREATE TRIGGER KKH_V_UPDATE INSTEAD OF UPDATE ON KKH_V
BEGIN
  UPDATE BASE_KH SET
    BM = CASE WHEN NEW.HBM IS NOT OLD.HBM THEN NEW.HBM ELSE NEW.BM END,
    NAME = CASE WHEN NEW.HNAME IS NOT OLD.HNAME THEN NEW.HNAME ELSE NEW.NAME END,
    FPY = NEW.FPY,
    SEX = NEW.SEX,
    BDAY = NEW.BDAY,
    BDTYPE = NEW.BDTYPE,
    TEL = NEW.TEL,
    QQ = NEW.QQ,
    ADDR = NEW.ADDR,
    IDCARD = NEW.IDCARD,
    POSTCODE = NEW.POSTCODE,
    MAIL = NEW.MAIL,
    SM = NEW.SM,
    ZY = NEW.ZY,
    MDATE = NEW.MDATE,
    PIC = NEW.PIC,
    JS_MAN = NEW.JS_MAN,
    JS_MBM = NEW.JS_MBM,
    JS_JL = NEW.JS_JL,
    KCYXM1 = NEW.KCYXM1,
    KCYXM2 = NEW.KCYXM2,
    KCYXM3 = NEW.KCYXM3,
    KCYXM4 = NEW.KCYXM4,
    CARDNO = NEW.CARDNO,
    ICNO = NEW.ICNO,
    CARDPWD = NEW.CARDPWD,
    HYCARD = NEW.HYCARD,
    KST = NEW.KST,
    KYE = NEW.KYE,
    KJF = NEW.KJF,
    KKDATE = NEW.KKDATE,
    XFSUM = NEW.XFSUM,
    LDATE = NEW.LDATE,
    KZ = NEW.KZ,
    ZCARDNO = NEW.ZCARDNO
  WHERE ID = OLD.ID;
END;

CREATE TRIGGER KKH_V_INSERT INSTEAD OF INSERT ON KKH_V
BEGIN
  INSERT INTO BASE_KH (
    ID, BM, NAME, FPY, SEX, BDAY, BDTYPE, TEL, QQ, ADDR, IDCARD, POSTCODE, MAIL, SM, ZY, MDATE,
    PIC, JS_MAN, JS_MBM, JS_JL, KCYXM1, KCYXM2, KCYXM3, KCYXM4, CARDNO, ICNO, CARDPWD, HYCARD,
    KST, KYE, KJF, KKDATE, XFSUM, LDATE, KZ, ZCARDNO)
  VALUES (
    NEW.ID, COALESCE(NEW.BM, NEW.HBM), COALESCE(NEW.NAME, NEW.HNAME), NEW.FPY, NEW.SEX,
    NEW.BDAY, NEW.BDTYPE, NEW.TEL, NEW.QQ, NEW.ADDR, NEW.IDCARD, NEW.POSTCODE, NEW.MAIL, NEW.SM,
    NEW.ZY, COALESCE(NEW.MDATE, datetime('now', 'localtime')), NEW.PIC, NEW.JS_MAN, NEW.JS_MBM,
    NEW.JS_JL, NEW.KCYXM1, NEW.KCYXM2, NEW.KCYXM3, NEW.KCYXM4, NEW.CARDNO, NEW.ICNO,
    NEW.CARDPWD, NEW.HYCARD, NEW.KST, NEW.KYE, NEW.KJF, NEW.KKDATE, NEW.XFSUM, NEW.LDATE,
    COALESCE(NEW.KZ, 0), NEW.ZCARDNO);
END;

CREATE TRIGGER KKH_V_DELETE INSTEAD OF DELETE ON KKH_V
BEGIN
  DELETE FROM BASE_KH WHERE ID = OLD.ID;
END;

-- The commission views list one row per filled staff slot: a line or journal
-- row is joined with the slot numbers (SLOT.N) and the slot's columns picked.

-- YTCFW_V: service commission lines of settled bills: YJ the slot's
-- performance (CP_HJ x YJn / 100), TC its stored commission, TC_KD1 1 when
-- the customer asked for the employee, else 0.
CREATE VIEW YTCFW_V AS
SELECT CASE SLOT.N WHEN 1 THEN C.TC_MAN1 WHEN 2 THEN C.TC_MAN2 ELSE C.TC_MAN3 END AS YG,
       C.BM, D.DNO, D.M_SDNO, D.RU_DATE, D.KH_TYPE, C.CP_JG, C.CP_COU, C.CP_YH, C.CP_HJ,
       C.CP_HJ * CASE SLOT.N WHEN 1 THEN C.YJ1 WHEN 2 THEN C.YJ2 ELSE C.YJ3 END / 100 AS YJ,
       CASE SLOT.N WHEN 1 THEN C.TC1 WHEN 2 THEN C.TC2 ELSE C.TC3 END AS TC,
       CASE WHEN CASE SLOT.N WHEN 1 THEN C.TC_KD1 WHEN 2 THEN C.TC_KD2 ELSE C.TC_KD3 END = 1
            THEN 1 ELSE 0 END AS TC_KD1
FROM XS_DAN D
JOIN XS_CPS C ON C.DNO = D.DNO
JOIN (SELECT 1 AS N UNION ALL SELECT 2 UNION ALL SELECT 3) SLOT
WHERE D.DSTATUS = '1002' AND C.CP_LB = '1001'
  AND CASE SLOT.N WHEN 1 THEN C.TC_MAN1 WHEN 2 THEN C.TC_MAN2 ELSE C.TC_MAN3 END <> '';

-- YTCCP_VS: product commission lines of settled bills; 18 columns, the 15th
-- to 17th being 现金业绩, 划卡业绩 and 提成. 合计 is the employee's share of
-- the line (TCn is the slot's share in percent). The rate: a walk-in bill
-- takes the product's own rate (TC, TCFS); a member bill the card rate of the
-- bill's card type, else the one for every card type ("0"), else the product's
-- own rate. Mode "1001": the rate per unit of the share; "1002": a percentage
-- of the share, less the product cost when CPKCB is "1" (deducted before the
-- discount when TC_CPKCB1 is "1", its default, else after it).
CREATE VIEW YTCCP_VS AS
WITH L AS (
  SELECT CASE SLOT.N WHEN 1 THEN C.TC_MAN1 WHEN 2 THEN C.TC_MAN2 ELSE C.TC_MAN3 END AS YG,
         CASE SLOT.N WHEN 1 THEN C.TC1 WHEN 2 THEN C.TC2 ELSE C.TC3 END AS SHARE,
         C.BM, C.CP_JG, C.CP_COU, C.CP_YH, C.CP_HJ,
         D.DNO, D.M_SDNO, D.RU_DATE, D.KH_TYPE, D.KH_NAME, D.CARDNO, D.HYCARD,
         P.NAME AS PNAME, P.FCB, P.FCBFS, P.TC AS PTC, P.TCFS AS PTCFS,
         CASE WHEN D.KH_TYPE = '1001' THEN COALESCE(
           (SELECT T.ID FROM YG_TC_CARD_SET T
            WHERE T.LB = 2 AND T.BM = C.BM AND T.KTYPE = D.HYCARD ORDER BY T.ID LIMIT 1),
           (SELECT T.ID FROM YG_TC_CARD_SET T
            WHERE T.LB = 2 AND T.BM = C.BM AND T.KTYPE = '0' ORDER BY T.ID LIMIT 1)) END AS CARDRATE
  FROM XS_DAN D
  JOIN XS_CPS C ON C.DNO = D.DNO
  JOIN (SELECT 1 AS N UNION ALL SELECT 2 UNION ALL SELECT 3) SLOT
  LEFT JOIN BASE_CP P ON P.BM = C.BM
  WHERE D.DSTATUS = '1002' AND C.CP_LB = '1002'
    AND CASE SLOT.N WHEN 1 THEN C.TC_MAN1 WHEN 2 THEN C.TC_MAN2 ELSE C.TC_MAN3 END <> ''
)
SELECT L.YG AS 员工编码, Y.NAME AS 员工姓名, L.RU_DATE AS 销售日期, L.DNO AS 单据号码,
       L.M_SDNO AS 手工单号, L.KH_TYPE AS 客户类型, L.KH_NAME AS 客户名称, L.CARDNO AS 会员卡号,
       L.BM AS 产品编码, L.PNAME AS 产品名称, L.CP_JG AS 产品售价, L.CP_COU AS 销售数量,
       L.CP_YH AS 折扣, L.CP_HJ * L.SHARE / 100 AS 合计,
       CASE WHEN L.KH_TYPE = '1002' THEN L.CP_HJ * L.SHARE / 100 ELSE 0 END AS 现金业绩,
       CASE WHEN L.KH_TYPE = '1001' THEN L.CP_HJ * L.SHARE / 100 ELSE 0 END AS 划卡业绩,
       CASE CASE WHEN T.ID IS NULL THEN L.PTCFS ELSE T.FTCFS END
         WHEN '1001' THEN COALESCE(CASE WHEN T.ID IS NULL THEN L.PTC ELSE T.FTC END, 0)
                          * L.CP_COU * L.SHARE / 100
         WHEN '1002' THEN COALESCE(CASE WHEN T.ID IS NULL THEN L.PTC ELSE T.FTC END, 0) / 100 * CASE
           WHEN S1.SVAL IS NOT '1' THEN L.CP_HJ * L.SHARE / 100
           WHEN S2.ITEMS IS NULL OR S2.SVAL = '1' THEN
             (L.CP_JG - CASE WHEN L.FCBFS = '1002' THEN L.CP_JG * COALESCE(L.FCB, 0) / 100
                             ELSE COALESCE(L.FCB, 0) END) * L.CP_COU * L.CP_YH * L.SHARE / 100
           WHEN L.FCBFS = '1002' THEN L.CP_HJ * L.SHARE / 100 * (1 - COALESCE(L.FCB, 0) / 100)
           ELSE (L.CP_HJ - COALESCE(L.FCB, 0) * L.CP_COU) * L.SHARE / 100 END
         ELSE 0 END AS 提成,
       L.SHARE AS 分享比率
FROM L
LEFT JOIN YG_TC_CARD_SET T ON T.ID = L.CARDRATE
LEFT JOIN BASE_YG Y ON Y.BM = L.YG
LEFT JOIN BASE_SET S1 ON S1.ITEMS = 'CPKCB'
LEFT JOIN BASE_SET S2 ON S2.ITEMS = 'TC_CPKCB1';

-- KHCARD_SALE_V: the filled sales slots of the card journal, with the money
-- paid (SCK + SXY) as the row's amount, the slot's share and performance and
-- both commission rules of the card type; YTCKK_VS and YTCCK_VS read it.
CREATE VIEW KHCARD_SALE_V AS
SELECT L.KST, Y.NAME AS YNAME,
       CASE SLOT.N WHEN 1 THEN L.SALE_MAN WHEN 2 THEN L.SALE_MAN2
                   WHEN 3 THEN L.SALE_MAN3 ELSE L.SALE_MAN4 END AS YG,
       L.M_SDNO, L.CARDNO, C.MZ, COALESCE(L.SCK, 0) + COALESCE(L.SXY, 0) AS AMOUNT,
       CASE SLOT.N WHEN 1 THEN L.TC1 WHEN 2 THEN L.TC2 WHEN 3 THEN L.TC3 ELSE L.TC4 END AS SHARE,
       (COALESCE(L.SCK, 0) + COALESCE(L.SXY, 0))
         * CASE SLOT.N WHEN 1 THEN L.TC1 WHEN 2 THEN L.TC2 WHEN 3 THEN L.TC3 ELSE L.TC4 END / 100 AS YJ,
       C.KKTC, C.KKTCFS, C.CKTC, C.CKTCFS, L.OPT_MAN, L.MDATE
FROM KHCARD_LOG L
JOIN (SELECT 1 AS N UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) SLOT
LEFT JOIN BASE_YG Y ON Y.BM = CASE SLOT.N WHEN 1 THEN L.SALE_MAN WHEN 2 THEN L.SALE_MAN2
                                          WHEN 3 THEN L.SALE_MAN3 ELSE L.SALE_MAN4 END
LEFT JOIN BASE_CARD C ON C.BM = L.HYCARD
WHERE CASE SLOT.N WHEN 1 THEN L.SALE_MAN WHEN 2 THEN L.SALE_MAN2
                  WHEN 3 THEN L.SALE_MAN3 ELSE L.SALE_MAN4 END <> '';

-- YTCKK_VS: card-opening commission lines (journal rows with KST 1): 开卡存款
-- the money paid, 业绩 the slot's share of it, 提成 by the card type's KKTC:
-- "1001" a fixed amount times the share, "1002" a percentage of 业绩.
CREATE VIEW YTCKK_VS AS
SELECT YNAME AS 员工姓名, YG AS 员工编码, M_SDNO AS 手工单号, CARDNO AS 卡号, MZ AS 卡面值,
       AMOUNT AS 开卡存款, SHARE AS 分享比率, YJ AS 业绩,
       CASE KKTCFS WHEN '1001' THEN COALESCE(KKTC, 0) * SHARE / 100
                   WHEN '1002' THEN YJ * COALESCE(KKTC, 0) / 100 ELSE 0 END AS 提成,
       OPT_MAN AS 操作员, MDATE AS 销售日期
FROM KHCARD_SALE_V WHERE KST = 1;

-- YTCCK_VS: deposit commission lines (KST 4), as YTCKK_VS with 存款 and the
-- card type's CKTC.
CREATE VIEW YTCCK_VS AS
SELECT YNAME AS 员工姓名, YG AS 员工编码, M_SDNO AS 手工单号, CARDNO AS 卡号, MZ AS 卡面值,
       AMOUNT AS 存款, SHARE AS 分享比率, YJ AS 业绩,
       CASE CKTCFS WHEN '1001' THEN COALESCE(CKTC, 0) * SHARE / 100
                   WHEN '1002' THEN YJ * COALESCE(CKTC, 0) / 100 ELSE 0 END AS 提成,
       OPT_MAN AS 操作员, MDATE AS 销售日期
FROM KHCARD_SALE_V WHERE KST = 4;

-- YTHK_VS: repayment commission lines, one row per credited employee of a
-- valid repayment (STATUS 0): 业绩 = 现金还款 + 银行卡还款, 提成 = 业绩 x the
-- employee's rate in percent.
CREATE VIEW YTHK_VS AS
SELECT CASE SLOT.N WHEN 1 THEN H.SALE_MAN1 WHEN 2 THEN H.SALE_MAN2
                   WHEN 3 THEN H.SALE_MAN3 ELSE H.SALE_MAN4 END AS 员工编码,
       Y.NAME AS 员工姓名, H.MDATE AS 销售日期, H.KH_BM AS 会员编码, H.KH_NAME AS 客户名称,
       H.CARDNO AS 会员卡号, H.QK_TYPE AS 欠款类型, H.DNO AS 单据号码,
       H.HKM AS 现金还款, H.XYHKM AS 银行卡还款, COALESCE(H.HKM, 0) + COALESCE(H.XYHKM, 0) AS 业绩,
       CASE SLOT.N WHEN 1 THEN H.TC1 WHEN 2 THEN H.TC2 WHEN 3 THEN H.TC3 ELSE H.TC4 END AS 提成比率,
       (COALESCE(H.HKM, 0) + COALESCE(H.XYHKM, 0))
         * COALESCE(CASE SLOT.N WHEN 1 THEN H.TC1 WHEN 2 THEN H.TC2 WHEN 3 THEN H.TC3 ELSE H.TC4 END, 0)
         / 100 AS 提成,
       H.OPT_MAN AS 操作员
FROM KHHK_LOG H
JOIN (SELECT 1 AS N UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) SLOT
LEFT JOIN BASE_YG Y ON Y.BM = CASE SLOT.N WHEN 1 THEN H.SALE_MAN1 WHEN 2 THEN H.SALE_MAN2
                                          WHEN 3 THEN H.SALE_MAN3 ELSE H.SALE_MAN4 END
WHERE H.STATUS = 0
  AND CASE SLOT.N WHEN 1 THEN H.SALE_MAN1 WHEN 2 THEN H.SALE_MAN2
                  WHEN 3 THEN H.SALE_MAN3 ELSE H.SALE_MAN4 END <> '';

-- KQ_V: one row per scheduled working day of an employee: a day cell that is
-- neither empty nor "1001" (rest), within the days of the row's month.
CREATE VIEW KQ_V AS
WITH RECURSIVE DAYS(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM DAYS WHERE N < 31)
SELECT P.YBM, substr(P.MON, 1, 7) AS MON
FROM YG_KQ_PB P JOIN DAYS
WHERE DAYS.N <= CAST(strftime('%d', substr(P.MON, 1, 7) || '-01', '+1 month', '-1 day') AS INTEGER)
  AND CASE DAYS.N
                   WHEN 1 THEN P."1"
                   WHEN 2 THEN P."2"
                   WHEN 3 THEN P."3"
                   WHEN 4 THEN P."4"
                   WHEN 5 THEN P."5"
                   WHEN 6 THEN P."6"
                   WHEN 7 THEN P."7"
                   WHEN 8 THEN P."8"
                   WHEN 9 THEN P."9"
                   WHEN 10 THEN P."10"
                   WHEN 11 THEN P."11"
                   WHEN 12 THEN P."12"
                   WHEN 13 THEN P."13"
                   WHEN 14 THEN P."14"
                   WHEN 15 THEN P."15"
                   WHEN 16 THEN P."16"
                   WHEN 17 THEN P."17"
                   WHEN 18 THEN P."18"
                   WHEN 19 THEN P."19"
                   WHEN 20 THEN P."20"
                   WHEN 21 THEN P."21"
                   WHEN 22 THEN P."22"
                   WHEN 23 THEN P."23"
                   WHEN 24 THEN P."24"
                   WHEN 25 THEN P."25"
                   WHEN 26 THEN P."26"
                   WHEN 27 THEN P."27"
                   WHEN 28 THEN P."28"
                   WHEN 29 THEN P."29"
                   WHEN 30 THEN P."30"
                   WHEN 31 THEN P."31"
      END NOT IN ('', '1001');
