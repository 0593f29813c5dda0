-- Member services and customer care: points and gifts, debt repayments,
-- appointments, follow-ups, SMS texts and phone books, hair records, body
-- records, health files and skin tests.

-- The gift catalogue of the points exchange.
CREATE TABLE BASE_LP (
  ID    INTEGER PRIMARY KEY AUTOINCREMENT,
  NAME  TEXT NOT NULL,
  JG    REAL,
  JF    REAL,
  COU   INTEGER
);

-- The points journal: one row per gift exchanged or per cash-back (LPNAME
-- null marks a cash-back row).
CREATE TABLE JF_LOG (
  ID         INTEGER PRIMARY KEY AUTOINCREMENT,
  LPID       INTEGER,
  LPNAME     TEXT,
  LPCOU      INTEGER,
  DJF        REAL,
  FX         REAL,
  OPT_MAN    TEXT COLLATE NOCASE,
  KH_ID      TEXT COLLATE NOCASE,
  KH_NAME    TEXT,
  KH_CARDNO  TEXT COLLATE NOCASE,
  KH_JF      REAL,
  MDATE      TEXT DEFAULT (datetime('now', 'localtime'))
);

-- Debt repayments: QK_TYPE "1001" a sales bill (DNO its number), "1002" a card
-- operation (DNO the journal row's ID as text); STATUS 0 valid, -1 cancelled.
CREATE TABLE KHHK_LOG (
  ID         INTEGER PRIMARY KEY AUTOINCREMENT,
  DNO        TEXT COLLATE NOCASE,
  QK_TYPE    TEXT,
  KQM        REAL,
  HKM        REAL,
  XYHKM      REAL,
  KH_BM      TEXT COLLATE NOCASE,
  KH_NAME    TEXT,
  CARDNO     TEXT COLLATE NOCASE,
  KTYPE      TEXT,
  OPT_MAN    TEXT COLLATE NOCASE,
  STATUS     INTEGER,
  SALE_MAN1  TEXT,
  SALE_MAN2  TEXT,
  SALE_MAN3  TEXT,
  SALE_MAN4  TEXT,
  TC1        REAL,
  TC2        REAL,
  TC3        REAL,
  TC4        REAL,
  MDATE      TEXT DEFAULT (datetime('now', 'localtime'))
);

-- Appointments: YST "1001" booked, "1002" done, "1003" cancelled.
CREATE TABLE KH_YY (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  YG_BM   TEXT,
  YYDATE  TEXT,
  YYXM    TEXT,
  KHNAME  TEXT,
  KHSEX   TEXT,
  KHTEL   TEXT,
  YYSM    TEXT,
  YST     TEXT
);

-- Follow-up rules: TXTYPE 1 a service item, 2 a product, 3 the bill total.
CREATE TABLE HF_SET (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  TXTYPE  INTEGER,
  BM      TEXT,
  BMONEY  INTEGER,
  HFDAYS  INTEGER
);

-- Follow-up visits; HF_ID is the ID of the followed-up line or bill, and
-- HF_TYPE tells which: the purchase's kind, 1 or 2 an XS_CPS line, 3 an
-- XS_DAN bill (line and bill IDs overlap). Rows without HF_TYPE were written
-- before it was kept and belong to either.
CREATE TABLE HF_LOG (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  HF_ID   TEXT,
  FDATE   TEXT,
  HF_MAN  TEXT,
  HFSM    TEXT,
  MDATE   TEXT DEFAULT (datetime('now', 'localtime')),
  HF_TYPE INTEGER
);

-- Quick SMS texts.
CREATE TABLE BASE_SMS_SET (
  ID   INTEGER PRIMARY KEY AUTOINCREMENT,
  SMS  TEXT
);

-- Phone books: TP 100 marks the receivers of the daily business figures;
-- rows of the phone book leave TP at its default.
CREATE TABLE BASE_TEL (
  ID    INTEGER PRIMARY KEY AUTOINCREMENT,
  NAME  TEXT,
  TEL   TEXT,
  TP    INTEGER NOT NULL DEFAULT 0,
  FS    TEXT
);

-- Perm records.
CREATE TABLE KH_TF_ZL (
  ID         INTEGER PRIMARY KEY AUTOINCREMENT,
  SDNO       TEXT COLLATE NOCASE,
  KH_TYPE    TEXT,
  KH_CARDNO  TEXT COLLATE NOCASE,
  KH_NAME    TEXT,
  KH_SEX     TEXT,
  KH_TEL     TEXT,
  QQ         TEXT,
  KH_SM      TEXT,
  TF_DATE    TEXT,
  YY_DATE    TEXT,
  SJ_MAN     TEXT,
  ZL_MAN     TEXT,
  QT_MAN     TEXT,
  KH_MYD     TEXT,
  JTJG       TEXT,
  JG         REAL,
  PIC1       BLOB,
  ST         INTEGER NOT NULL DEFAULT 0,
  KH_FL      TEXT,
  KH_FZ      TEXT,
  TFLX       TEXT,
  TFCP       TEXT,
  DXCP       TEXT,
  TQCL       TEXT,
  TZCL       TEXT,
  THCL       TEXT,
  DXTM       TEXT,
  DXTM1      TEXT,
  DXTM2      TEXT,
  TSM        TEXT,
  FXXG       TEXT,
  TFJD       TEXT,
  YQQT       TEXT
);

-- Hair-dye records.
CREATE TABLE KH_RF_ZL (
  ID         INTEGER PRIMARY KEY AUTOINCREMENT,
  SDNO       TEXT COLLATE NOCASE,
  KH_TYPE    TEXT,
  KH_CARDNO  TEXT COLLATE NOCASE,
  KH_NAME    TEXT,
  KH_SEX     TEXT,
  KH_TEL     TEXT,
  QQ         TEXT,
  KH_SM      TEXT,
  TF_DATE    TEXT,
  YY_DATE    TEXT,
  SJ_MAN     TEXT,
  ZL_MAN     TEXT,
  QT_MAN     TEXT,
  KH_MYD     TEXT,
  JTJG       TEXT,
  JG         REAL,
  PIC1       BLOB,
  ST         INTEGER NOT NULL DEFAULT 0,
  KH_FS      TEXT,
  KH_BF      TEXT,
  RFLX       TEXT,
  RFCP       TEXT,
  FGCL       TEXT,
  FZCL       TEXT,
  FWCL       TEXT,
  DXTM       TEXT,
  DXTM1      TEXT,
  DXTM2      TEXT,
  RSM        TEXT,
  FXSD       TEXT,
  FXSDA      TEXT,
  YQQT       TEXT
);

-- Body measurements recorded for a bill.
CREATE TABLE XS_MT (
  ID         INTEGER PRIMARY KEY AUTOINCREMENT,
  SDNO       TEXT COLLATE NOCASE,
  KH_TYPE    TEXT,
  KH_NAME    TEXT,
  KH_SEX     TEXT,
  KH_TEL     TEXT,
  KH_CARDNO  TEXT COLLATE NOCASE,
  W1         TEXT,
  W2         TEXT,
  W3         TEXT,
  TZ         TEXT,
  MDATE      TEXT DEFAULT (datetime('now', 'localtime'))
);

-- Member health files, one row per member (BM the member code).
CREATE TABLE BASE_KH_JKDA (
  ID   INTEGER PRIMARY KEY AUTOINCREMENT,
  BM   TEXT COLLATE NOCASE UNIQUE,
  T1   TEXT,
  T2   TEXT,
  T3   TEXT,
  T4   TEXT,
  T5   TEXT,
  T6   TEXT,
  T7   TEXT,
  T8   TEXT,
  T9   TEXT,
  T10  TEXT,
  T11  TEXT,
  T12  TEXT,
  T13  TEXT,
  T14  TEXT,
  T15  TEXT,
  T16  TEXT,
  T17  TEXT,
  T18  TEXT,
  T19  TEXT,
  T20  TEXT
);

-- Skin tests.
CREATE TABLE PFJC_DAN (
  ID       INTEGER PRIMARY KEY AUTOINCREMENT,
  BM       TEXT COLLATE NOCASE,
  KH_NAME  TEXT,
  MDATE    TEXT DEFAULT (datetime('now', 'localtime')),
  BW       TEXT,
  JCQK     TEXT,
  ZLJY     TEXT,
  PIC      BLOB
);
