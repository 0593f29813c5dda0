-- Front-desk cashier: sales bill heads, lines, consumables, beds and hand tags.

-- Bill heads: DSTATUS "1001" open or held, "1002" settled; KH_TYPE "1001"
-- member, "1002" walk-in. The number's digits come from the ID (the data
-- module's GetNewDanNo), so the first bill of a new or initialised shop is
-- written with ID 0 (the data module's NewDanID).
CREATE TABLE XS_DAN (
  ID       INTEGER PRIMARY KEY AUTOINCREMENT,
  DNO      TEXT NOT NULL UNIQUE COLLATE NOCASE,
  M_SDNO   TEXT COLLATE NOCASE,
  KH_TYPE  TEXT,
  KH_ID    TEXT COLLATE NOCASE,
  CARDNO   TEXT COLLATE NOCASE,
  KH_NAME  TEXT,
  KH_SEX   TEXT,
  KH_TEL   TEXT,
  KH_QK    INTEGER,
  KLY      INTEGER,
  C_MK     INTEGER,
  C_WK     INTEGER,
  FJCW     TEXT,
  CWID     INTEGER,
  SP       TEXT,
  SPID     INTEGER,
  DSTATUS  TEXT,
  M_FWS    REAL,
  M_CPS    REAL,
  M_HJ     REAL,
  M_YH     REAL,
  M_YS     REAL,
  M_XJ     REAL,
  M_HY     REAL,
  M_XY     REAL,
  M_DJ     REAL,
  M_DX     REAL,
  M_JF     REAL,
  M_KQ     REAL,
  M_MD     REAL,
  M_ZL     REAL,
  M_JC     INTEGER,
  X_JF     REAL,
  HYCARD   TEXT,
  JS_TYPE  INTEGER,
  SDNOS    TEXT,
  HSDNO    TEXT COLLATE NOCASE,
  HFTX1    INTEGER,
  RU_MEMO  TEXT,
  RU_DATE  TEXT DEFAULT (datetime('now', 'localtime')),
  RU_MAN   TEXT COLLATE NOCASE
);

-- Bill lines: CP_LB "1001" service, "1002" product. On service lines TC1..TC3
-- are commission amounts, on product lines the slots' shares in percent.
CREATE TABLE XS_CPS (
  ID       INTEGER PRIMARY KEY AUTOINCREMENT,
  DNO      TEXT COLLATE NOCASE,
  CP_LB    TEXT,
  BM       TEXT,
  CP_DW    TEXT,
  CP_JG    REAL,
  CP_COU   INTEGER,
  CP_YH    REAL,
  CP_HJ    REAL,
  JCXF     INTEGER,
  TC_MAN1  TEXT,
  TC_MAN2  TEXT,
  TC_MAN3  TEXT,
  TC_MAN4  TEXT,
  TC_KD1   INTEGER,
  TC_KD2   INTEGER,
  TC_KD3   INTEGER,
  TC_KD4   INTEGER,
  TC1      REAL,
  TC2      REAL,
  TC3      REAL,
  TC4      REAL,
  ZW1      TEXT,
  ZW2      TEXT,
  ZW3      TEXT,
  YJ1      REAL,
  YJ2      REAL,
  YJ3      REAL,
  PJ1      TEXT,
  PJ2      TEXT,
  PJ3      TEXT,
  CP_GHS   TEXT,
  RU_DATE  TEXT DEFAULT (datetime('now', 'localtime')),
  HFTX1    INTEGER
);

-- Consumables used by the bill's services.
CREATE TABLE XS_XHS (
  ID       INTEGER PRIMARY KEY AUTOINCREMENT,
  DNO      TEXT COLLATE NOCASE,
  XMBM     TEXT,
  CP_BM    TEXT,
  CP_DW    TEXT,
  CP_JG    REAL,
  CP_COU   REAL,
  LY_BM    TEXT,
  RU_DATE  TEXT DEFAULT (datetime('now', 'localtime')),
  RU_CK    TEXT
);

-- Beds (LB 1, room code in FJ) and hand tags (LB 2): ST 0 free, 1 occupied,
-- 2 reserved, 3 disabled; DNO the occupying bill.
CREATE TABLE BASE_CWSP (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  LB      INTEGER,
  FJ      TEXT,
  BM      TEXT,
  NAME    TEXT,
  ST      INTEGER,
  STDATE  TEXT,
  DNO     TEXT COLLATE NOCASE
);
