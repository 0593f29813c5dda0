-- Members and cards: one BASE_KH row per card (an affiliated card is a row of
-- its own), remaining counts, card types with their terms, the card journal
-- and the referrer rewards. CARDPWD holds a one-way digest.

CREATE TABLE BASE_KH (
  ID        INTEGER PRIMARY KEY AUTOINCREMENT,
  BM        TEXT COLLATE NOCASE UNIQUE,
  NAME      TEXT,
  FPY       TEXT COLLATE NOCASE,
  SEX       TEXT,
  BDAY      TEXT,
  BDTYPE    INTEGER,
  TEL       TEXT,
  QQ        TEXT,
  ADDR      TEXT,
  IDCARD    TEXT,
  POSTCODE  TEXT,
  MAIL      TEXT,
  SM        TEXT,
  ZY        TEXT,
  MDATE     TEXT DEFAULT (datetime('now', 'localtime')),
  PIC       BLOB,
  JS_MAN    TEXT,
  JS_MBM    TEXT COLLATE NOCASE,
  JS_JL     TEXT,
  KCYXM1    TEXT,
  KCYXM2    TEXT,
  KCYXM3    TEXT,
  KCYXM4    TEXT,
  CARDNO    TEXT COLLATE NOCASE,
  ICNO      TEXT COLLATE NOCASE,
  CARDPWD   TEXT,
  HYCARD    TEXT,
  KST       INTEGER,
  KYE       REAL,
  KJF       REAL,
  KKDATE    TEXT,
  XFSUM     REAL,
  LDATE     TEXT,
  KZ        INTEGER NOT NULL DEFAULT 0,
  ZCARDNO   TEXT COLLATE NOCASE
);
-- A card number names one card; rows without one are not compared. (Lookups
-- by card number use the full index BASE_KH_CARDNO_FIND.)
CREATE UNIQUE INDEX BASE_KH_CARDNO ON BASE_KH (CARDNO) WHERE CARDNO <> '';

-- A member's remaining counts per service item.
CREATE TABLE BASE_KH_JC (
  ID    INTEGER PRIMARY KEY AUTOINCREMENT,
  BM    TEXT COLLATE NOCASE,
  JCXM  TEXT,
  YC    INTEGER,
  JG    REAL,
  JC    INTEGER
);

-- Card types: LB "1001" stored value, "1002" count, "1003" discount,
-- "1004" points, "1005" stored value with counts.
CREATE TABLE BASE_CARD (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  BM      TEXT NOT NULL UNIQUE,
  NAME    TEXT UNIQUE,
  LB      TEXT,
  USEC    INTEGER DEFAULT 0,
  VM      INTEGER,
  MZ      REAL,
  FWZK    REAL,
  CPZK    REAL,
  FWJF    REAL,
  CPJF    REAL,
  ZSJF    REAL,
  CKJF    REAL,
  QXFS    INTEGER,
  KCST    INTEGER,
  KKTC    REAL,
  KKTCFS  TEXT,
  CKTC    REAL,
  CKTCFS  TEXT,
  XFXX    REAL
);

-- The count items a card type grants at opening.
CREATE TABLE BASE_CARD_JC (
  ID    INTEGER PRIMARY KEY AUTOINCREMENT,
  BM    TEXT,
  JCXM  TEXT,
  YC    INTEGER,
  JG    REAL,
  UNIQUE (BM, JCXM)
);

-- A card type's member price, discount and points rate per item; KBM "0"
-- stands for every card type.
CREATE TABLE BASE_CARD_ZK (
  ID    INTEGER PRIMARY KEY AUTOINCREMENT,
  XMLB  TEXT,
  XMBM  TEXT,
  KBM   TEXT,
  FWZK  REAL,
  ZHJE  REAL,
  FWJF  REAL,
  UNIQUE (XMLB, XMBM, KBM)
);

-- The card journal: KST 1 opening, 2 replacement, 3 cancellation, 4 deposit,
-- 6 loss, 7 re-activation, 8 transfer in, 9 transfer out, 10 type change,
-- 11 renewal. The ID is also the document a card debt is repaid under.
CREATE TABLE KHCARD_LOG (
  ID         INTEGER PRIMARY KEY AUTOINCREMENT,
  KST        INTEGER,
  BM         TEXT COLLATE NOCASE,
  CARDNO     TEXT COLLATE NOCASE,
  KHNAME     TEXT,
  HYCARD     TEXT,
  CHYCARD    TEXT,
  DF_CARDNO  TEXT COLLATE NOCASE,
  MDATE      TEXT DEFAULT (datetime('now', 'localtime')),
  OPT_MAN    TEXT COLLATE NOCASE,
  KYE        REAL,
  KCK        REAL,
  SCK        REAL,
  SXY        REAL,
  KQKM       REAL,
  KYC        INTEGER,
  CCXM       TEXT,
  KJF        REAL,
  KKC        INTEGER NOT NULL DEFAULT 0,
  M_SDNO     TEXT COLLATE NOCASE,
  SM         TEXT,
  SALE_MAN   TEXT,
  SALE_MAN2  TEXT,
  SALE_MAN3  TEXT,
  SALE_MAN4  TEXT,
  TC1        INTEGER,
  TC2        INTEGER,
  TC3        INTEGER,
  TC4        INTEGER
);
-- The shares TC1..TC4 are whole percentages: a share typed as 33.3 is kept as
-- 33 (ROUND is the connection's Jet ROUND, ties to even). Other values (null,
-- text) stay as written.
CREATE TRIGGER KHCARD_LOG_SHARES_INSERT AFTER INSERT ON KHCARD_LOG
WHEN typeof(NEW.TC1) = 'real' OR typeof(NEW.TC2) = 'real' OR typeof(NEW.TC3) = 'real'
  OR typeof(NEW.TC4) = 'real'
BEGIN
  UPDATE KHCARD_LOG SET
    TC1 = CASE WHEN typeof(TC1) = 'real' THEN CAST(ROUND(TC1) AS INTEGER) ELSE TC1 END,
    TC2 = CASE WHEN typeof(TC2) = 'real' THEN CAST(ROUND(TC2) AS INTEGER) ELSE TC2 END,
    TC3 = CASE WHEN typeof(TC3) = 'real' THEN CAST(ROUND(TC3) AS INTEGER) ELSE TC3 END,
    TC4 = CASE WHEN typeof(TC4) = 'real' THEN CAST(ROUND(TC4) AS INTEGER) ELSE TC4 END
  WHERE ID = NEW.ID;
END;
CREATE TRIGGER KHCARD_LOG_SHARES_UPDATE AFTER UPDATE OF TC1, TC2, TC3, TC4 ON KHCARD_LOG
WHEN typeof(NEW.TC1) = 'real' OR typeof(NEW.TC2) = 'real' OR typeof(NEW.TC3) = 'real'
  OR typeof(NEW.TC4) = 'real'
BEGIN
  UPDATE KHCARD_LOG SET
    TC1 = CASE WHEN typeof(TC1) = 'real' THEN CAST(ROUND(TC1) AS INTEGER) ELSE TC1 END,
    TC2 = CASE WHEN typeof(TC2) = 'real' THEN CAST(ROUND(TC2) AS INTEGER) ELSE TC2 END,
    TC3 = CASE WHEN typeof(TC3) = 'real' THEN CAST(ROUND(TC3) AS INTEGER) ELSE TC3 END,
    TC4 = CASE WHEN typeof(TC4) = 'real' THEN CAST(ROUND(TC4) AS INTEGER) ELSE TC4 END
  WHERE ID = NEW.ID;
END;

-- Referrer rewards: JLTYPE 1 at card opening, 2 at a sale.
CREATE TABLE JL_LOG (
  ID         INTEGER PRIMARY KEY AUTOINCREMENT,
  KHNAME     TEXT,
  CARDNO     TEXT COLLATE NOCASE,
  JL_KHNAME  TEXT,
  JL_KHBM    TEXT COLLATE NOCASE,
  JL_JF      REAL,
  JLTYPE     INTEGER,
  MDATE      TEXT DEFAULT (datetime('now', 'localtime'))
);
