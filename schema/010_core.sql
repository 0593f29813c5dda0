-- Core: settings store, operation log, shop information, system users,
-- dictionary, memos, and the one-row table of constant queries.
-- Dates are local-time text 'yyyy-MM-dd HH:mm:ss'; IDs never come back.
-- Login names, codes, card and manual numbers and operator stamps compare
-- case-insensitively (COLLATE NOCASE).

CREATE TABLE BASE_SET (
  ID     INTEGER PRIMARY KEY AUTOINCREMENT,
  ITEMS  TEXT NOT NULL UNIQUE COLLATE NOCASE,
  SVAL   TEXT
);

CREATE TABLE BASE_LOG (
  ID       INTEGER PRIMARY KEY AUTOINCREMENT,
  OPT_MAN  TEXT COLLATE NOCASE,
  OPT_TXT  TEXT,
  MDATE    TEXT DEFAULT (datetime('now', 'localtime'))
);

CREATE TABLE BASE_REG (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  NAME    TEXT,
  DTEL    TEXT,
  DADDR   TEXT,
  DFAX    TEXT,
  DLXR    TEXT,
  DEMAIL  TEXT
);

-- System users; ID 1 is the administrator. PWD and DA hold one-way digests.
-- The administrator's login name and password are written by the new-shop tool.
CREATE TABLE BASE_USER (
  ID     INTEGER PRIMARY KEY AUTOINCREMENT,
  NAME   TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  PWD    TEXT,
  QX     TEXT,
  SQX1   TEXT NOT NULL DEFAULT '0',
  SQX2   TEXT NOT NULL DEFAULT '0',
  SQX3   TEXT NOT NULL DEFAULT '0',
  SQX4   TEXT NOT NULL DEFAULT '0',
  SQX5   TEXT NOT NULL DEFAULT '0',
  SQX6   TEXT NOT NULL DEFAULT '0',
  SQX7   TEXT NOT NULL DEFAULT '0',
  SQX8   TEXT NOT NULL DEFAULT '0',
  UID    TEXT,
  BM     TEXT,
  UMEMO  TEXT,
  TW     TEXT,
  DA     TEXT
);
CREATE UNIQUE INDEX BASE_USER_NAME ON BASE_USER (NAME) WHERE NAME <> '';
-- The administrator's row (ID 1) is never deleted, whatever statement tries.
CREATE TRIGGER BASE_USER_KEEP_ADMIN BEFORE DELETE ON BASE_USER WHEN OLD.ID = 1
BEGIN
  SELECT RAISE(ABORT, 'the administrator (BASE_USER ID 1) cannot be deleted');
END;

-- The digest of the installation's database password (Set.ini [DB] Password),
-- written when the shop is made; a connection whose configured password does
-- not match it is refused. One row.
CREATE TABLE DB_KEY (
  ID      INTEGER PRIMARY KEY CHECK (ID = 1),
  DIGEST  TEXT NOT NULL
);

-- Coded lists: kind DLB, code BM unique within the kind, name NAME.
CREATE TABLE BASE_DICT (
  ID    INTEGER PRIMARY KEY AUTOINCREMENT,
  BM    TEXT NOT NULL COLLATE NOCASE,
  NAME  TEXT NOT NULL,
  DLB   INTEGER NOT NULL,
  DSM   TEXT,
  DPLB  INTEGER,
  BZN   TEXT,
  UNIQUE (DLB, BM)
);

-- Per-user memos.
CREATE TABLE YG_BWL (
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  BUSER   TEXT COLLATE NOCASE,
  BTITLE  TEXT,
  BTXT    TEXT,
  TX      INTEGER DEFAULT 0,
  TXDATE  TEXT,
  MDATE   TEXT DEFAULT (datetime('now', 'localtime'))
);

-- Emptied by database initialisation; the program uses none of its columns.
CREATE TABLE BASE_SMS_W (
  ID  INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Exactly one row: constant queries select from it.
CREATE TABLE TMP (
  ID  INTEGER PRIMARY KEY
);
