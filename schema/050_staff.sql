-- Staff: employees, commission rules and tiers, wage bills and wage items,
-- rewards and penalties, shop rules, attendance.

-- Employees: YST "1001" in service, "1002" left. BM is the code every other
-- table uses; KQK the attendance card number.
CREATE TABLE BASE_YG (
  ID        INTEGER PRIMARY KEY AUTOINCREMENT,
  BM        TEXT NOT NULL UNIQUE,
  NAME      TEXT,
  KQK       TEXT COLLATE NOCASE,
  YBM       TEXT,
  YFZ       TEXT,
  YZW       TEXT,
  YZW2      TEXT,
  YZW3      TEXT,
  YSEX      TEXT,
  YDATE     TEXT,
  YIDCARD   TEXT,
  YTEL      TEXT,
  YQQ       TEXT,
  YMAIL     TEXT,
  YADD      TEXT,
  YRDATE    TEXT,
  YLDATE    TEXT,
  YHDQDATE  TEXT,
  YXL       TEXT,
  YPYTYPE   TEXT,
  YJBGZ     REAL,
  YST       TEXT,
  YJL       TEXT,
  PIC       BLOB
);
-- An attendance card, when given, names one employee.
CREATE UNIQUE INDEX BASE_YG_KQK ON BASE_YG (KQK) WHERE KQK <> '';

-- Commission rates by position: LB 1 a service item (BM its code), 4 a
-- store-turnover tier, 5 a progressive tier (BM the tier's ID as text);
-- YBM a position code or "0" for all. Modes "1001" fixed, "1002" percent.
CREATE TABLE YG_TC_SET (
  ID     INTEGER PRIMARY KEY AUTOINCREMENT,
  LB     INTEGER,
  BM     TEXT,
  YBM    TEXT,
  FTC    REAL,
  FTCFS  TEXT,
  FDK    REAL,
  FDKFS  TEXT,
  MST    INTEGER,
  MED    INTEGER,
  UNIQUE (LB, BM, YBM)
);

-- Commission rates when a member card pays: LB 1 service, 2 product;
-- KTYPE a card type or "0" for all.
CREATE TABLE YG_TC_CARD_SET (
  ID     INTEGER PRIMARY KEY AUTOINCREMENT,
  LB     INTEGER,
  BM     TEXT,
  YBM    TEXT,
  KTYPE  TEXT,
  FTC    REAL,
  FTCFS  TEXT,
  FDK    REAL,
  FDKFS  TEXT,
  UNIQUE (LB, BM, YBM, KTYPE)
);

-- Progressive commission tiers, bounds inclusive.
CREATE TABLE YG_TC_LJ_SET (
  ID     INTEGER PRIMARY KEY AUTOINCREMENT,
  YJ_ST  INTEGER,
  YJ_ED  INTEGER,
  LB     INTEGER,
  TLB    TEXT,
  UNIQUE (YJ_ST, YJ_ED, LB, TLB)
);

-- Store-turnover commission tiers, bounds inclusive.
CREATE TABLE YG_TC_YJ_SET (
  ID   INTEGER PRIMARY KEY AUTOINCREMENT,
  MST  INTEGER,
  MED  INTEGER,
  UNIQUE (MST, MED)
);

-- Monthly wage bills, one row per month (of MDATE) and employee.
CREATE TABLE BASE_GZ (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  MDATE   TEXT DEFAULT (datetime('now', 'localtime')),
  BM      TEXT,
  JB      REAL,
  JJ      REAL,
  FK      REAL,
  XMTC    REAL,
  CPTC    REAL,
  SKTC    REAL,
  YJTC    REAL,
  TEMP1   REAL,
  TEMP2   REAL,
  TEMP3   REAL,
  TEMP4   REAL,
  TEMP5   REAL,
  TEMP6   REAL,
  TEMP7   REAL,
  TEMP8   REAL,
  CKTC    REAL,
  HJ      REAL,
  OPT_MAN TEXT COLLATE NOCASE,
  XSFW    REAL,
  XSCP    REAL,
  XSKK    REAL,
  XSCK    REAL,
  SKLJTC  REAL,
  CPLJTC  REAL,
  XMLJTC  REAL,
  HKTC    REAL,
  HKYJ    REAL
);

-- The scratch wage bill of a date range or ranking: the columns of BASE_GZ.
CREATE TABLE BASE_GZD (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  MDATE   TEXT DEFAULT (datetime('now', 'localtime')),
  BM      TEXT,
  JB      REAL,
  JJ      REAL,
  FK      REAL,
  XMTC    REAL,
  CPTC    REAL,
  SKTC    REAL,
  YJTC    REAL,
  TEMP1   REAL,
  TEMP2   REAL,
  TEMP3   REAL,
  TEMP4   REAL,
  TEMP5   REAL,
  TEMP6   REAL,
  TEMP7   REAL,
  TEMP8   REAL,
  CKTC    REAL,
  HJ      REAL,
  OPT_MAN TEXT COLLATE NOCASE,
  XSFW    REAL,
  XSCP    REAL,
  XSKK    REAL,
  XSCK    REAL,
  SKLJTC  REAL,
  CPLJTC  REAL,
  XMLJTC  REAL,
  HKTC    REAL,
  HKYJ    REAL
);

-- The eight wage items that name the columns TEMP1..TEMP8, in ID order.
CREATE TABLE BASE_GZXM (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  BM      INTEGER UNIQUE,
  NAME    TEXT,
  JSTYPE  TEXT,
  SM      TEXT
);

-- Rewards ("1001") and penalties ("1002"), amounts entered positive.
CREATE TABLE YG_JF (
  ID        INTEGER PRIMARY KEY AUTOINCREMENT,
  YG_BM     TEXT,
  JF_TYPE   TEXT,
  JF_MONEY  REAL,
  MDATE     TEXT DEFAULT (datetime('now', 'localtime')),
  OPT_MAN   TEXT COLLATE NOCASE,
  SM        TEXT
);

-- Shop rules: templates of rewards and penalties.
CREATE TABLE BASE_DG (
  ID        INTEGER PRIMARY KEY AUTOINCREMENT,
  JF_TYPE   TEXT,
  JF_MONEY  REAL,
  SM        TEXT
);

-- Shifts ("1002".."1008") and the out-of-store reasons and leave kinds
-- (from 9001); BS is the code. STDATE and EDDATE hold times of day.
CREATE TABLE YG_KQ_SET (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  NAME    TEXT NOT NULL,
  STDATE  TEXT,
  EDDATE  TEXT,
  FKM     REAL,
  BS      TEXT UNIQUE
);

-- The monthly schedule, one row per employee and month ("YYYY-MM"); the day
-- columns "1".."31" hold "1001" (rest), a shift code, or nothing.
CREATE TABLE YG_KQ_PB (
  ID    INTEGER PRIMARY KEY AUTOINCREMENT,
  YBM   TEXT,
  MON   TEXT,
  "1"    TEXT,
  "2"    TEXT,
  "3"    TEXT,
  "4"    TEXT,
  "5"    TEXT,
  "6"    TEXT,
  "7"    TEXT,
  "8"    TEXT,
  "9"    TEXT,
  "10"   TEXT,
  "11"   TEXT,
  "12"   TEXT,
  "13"   TEXT,
  "14"   TEXT,
  "15"   TEXT,
  "16"   TEXT,
  "17"   TEXT,
  "18"   TEXT,
  "19"   TEXT,
  "20"   TEXT,
  "21"   TEXT,
  "22"   TEXT,
  "23"   TEXT,
  "24"   TEXT,
  "25"   TEXT,
  "26"   TEXT,
  "27"   TEXT,
  "28"   TEXT,
  "29"   TEXT,
  "30"   TEXT,
  "31"   TEXT,
  FDBM  TEXT,
  UNIQUE (YBM, MON)
);

-- Attendance punches: SXB 1 in, 2 out; CDZT 0 normal, 1 late, 2 early;
-- QKTYPE 1 card, 2 manual. FKM: fines negative, rewards positive.
CREATE TABLE YG_KQ_REPORT (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  YBM     TEXT,
  BC      INTEGER,
  SXB     INTEGER,
  WDATE   TEXT,
  CDZT    INTEGER,
  QKTYPE  INTEGER,
  FTM     INTEGER,
  FKM     REAL
);

-- Leave records: BC 9005..9009.
CREATE TABLE YG_KQ_REPORT_JQ (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  YBM     TEXT,
  BC      INTEGER,
  STDATE  TEXT,
  EDDATE  TEXT,
  FKM     REAL
);

-- Scratch rows of the per-employee performance and customer-count reports;
-- the per-category figures are computed in memory.
CREATE TABLE JTMP (
  ID    INTEGER PRIMARY KEY,
  NAME  TEXT,
  T2    REAL,
  T3    REAL,
  T5    REAL,
  T6    REAL,
  T7    REAL,
  T8    REAL,
  T11   REAL,
  T12   REAL,
  T14   REAL,
  T15   REAL
);
