-- Catalogue and stock: categories, service items, products, suppliers,
-- stock documents, other income and expense.
-- References between tables are by code; nothing enforces them.

-- Categories: FTYPE 1 service category, 2 product category, 3 room,
-- 4 employee group. Codes are unique within a kind.
CREATE TABLE BASE_LB (
  ID     INTEGER PRIMARY KEY AUTOINCREMENT,
  BM     TEXT NOT NULL,
  NAME   TEXT,
  FTYPE  INTEGER NOT NULL,
  UNIQUE (FTYPE, BM)
);

-- Service items. Flags FDZ, FJF, FZT: 1 yes, -1 no.
CREATE TABLE BASE_FW (
  ID     INTEGER PRIMARY KEY AUTOINCREMENT,
  BM     TEXT NOT NULL UNIQUE,
  NAME   TEXT NOT NULL UNIQUE,
  FPY    TEXT COLLATE NOCASE,
  FTM    TEXT,
  FLB    TEXT,
  FDW    TEXT,
  FJG    REAL,
  FDZ    INTEGER,
  FJF    INTEGER,
  FZT    INTEGER,
  FSM    TEXT,
  FCB    REAL,
  FCBFS  TEXT,
  FJZK   REAL,
  FCXDX  TEXT
);

-- Products: BXH 0 for sale, 1 consumable. FKC is the stock on hand.
CREATE TABLE BASE_CP (
  ID     INTEGER PRIMARY KEY AUTOINCREMENT,
  BM     TEXT NOT NULL UNIQUE,
  NAME   TEXT,
  FPY    TEXT COLLATE NOCASE,
  FTM    TEXT,
  FLB    TEXT,
  FDW    TEXT,
  FJG    REAL,
  JFJS   REAL,
  FSM    TEXT,
  FBZQ   INTEGER,
  BXH    INTEGER,
  FKC    INTEGER,
  HKC    INTEGER,
  FKCSX  INTEGER,
  FKCXX  INTEGER,
  FDZ    INTEGER,
  FJF    INTEGER,
  FZT    INTEGER,
  FCB    REAL,
  FCBFS  TEXT,
  TC     REAL,
  TCFS   TEXT,
  FCGJG  REAL,
  FCBJG  REAL,
  FJZK   REAL,
  FCXDX  TEXT,
  FGHS   TEXT,
  SDATE  TEXT
);
-- A bar code, when given, names one product.
CREATE UNIQUE INDEX BASE_CP_FTM ON BASE_CP (FTM) WHERE FTM <> '';

-- Suppliers.
CREATE TABLE BASE_CJ (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  BM      TEXT NOT NULL UNIQUE,
  NAME    TEXT,
  LXMAN   TEXT,
  TEL     TEXT,
  FAXNO   TEXT,
  EMAIL   TEXT,
  ADDR    TEXT,
  POSTNO  TEXT,
  BANKNO  TEXT,
  CSM     TEXT,
  MDATE   TEXT DEFAULT (datetime('now', 'localtime'))
);

-- Stock document heads: DLB 1 stock-in "RK", 2 stock-out "CK", 3 stocktaking
-- "PD"; DSTATUS "1001" not audited, "1002" audited. The number's digits come
-- from the ID (the data module's GetNewDanNo), so the first head of a new or
-- initialised shop is written with ID 0 (the data module's NewDanID).
CREATE TABLE JXC_DAN (
  ID        INTEGER PRIMARY KEY AUTOINCREMENT,
  RU_DNO    TEXT UNIQUE COLLATE NOCASE,
  DLB       INTEGER,
  DSTATUS   TEXT,
  RU_DATE   TEXT DEFAULT (datetime('now', 'localtime')),
  RU_DTYPE  TEXT,
  RU_CK     TEXT,
  RU_OPT    TEXT COLLATE NOCASE,
  RU_SH     TEXT COLLATE NOCASE,
  RU_MAN    TEXT,
  RU_MEMO   TEXT,
  DY_DNO    TEXT COLLATE NOCASE,
  RK_DNO    TEXT COLLATE NOCASE,
  CK_DNO    TEXT COLLATE NOCASE
);

-- Stock document lines, linked to the head by CP_DNO = RU_DNO.
CREATE TABLE JXC_CPS (
  ID        INTEGER PRIMARY KEY AUTOINCREMENT,
  CP_DNO    TEXT COLLATE NOCASE,
  BM        TEXT,
  CP_LB     TEXT,
  CP_DW     TEXT,
  CP_COU    INTEGER,
  CP_JG     REAL,
  CP_HJ     REAL,
  GHS_BM    TEXT,
  SC_DATE   TEXT,
  CP_KCOU   INTEGER,
  CP_CYCOU  INTEGER
);

-- Other income and expense items: LB "1001" income, "1002" expense.
CREATE TABLE BASE_SZ (
  ID    INTEGER PRIMARY KEY AUTOINCREMENT,
  BM    TEXT NOT NULL UNIQUE,
  NAME  TEXT,
  LB    TEXT,
  SM    TEXT
);

-- Other income and expense records; SZ_MONEY is positive either way.
CREATE TABLE SZ_DAN (
  ID        INTEGER PRIMARY KEY AUTOINCREMENT,
  BM        TEXT,
  LB        TEXT,
  SZ_MONEY  REAL,
  OPT_MAN   TEXT COLLATE NOCASE,
  SM        TEXT,
  MDATE     TEXT DEFAULT (datetime('now', 'localtime'))
);
