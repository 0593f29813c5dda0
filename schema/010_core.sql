-- Core: settings store, operation log, shop information, one-row table.
-- Dates are local-time text 'yyyy-MM-dd HH:mm:ss'; IDs never come back.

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
  UID    TEXT COLLATE NOCASE,
  BM     TEXT,
  UMEMO  TEXT,
  TW     TEXT,
  DA     TEXT
);
CREATE UNIQUE INDEX BASE_USER_NAME ON BASE_USER (NAME) WHERE NAME <> '';

-- The digest of the installation's database password (Set.ini [DB] Password),
-- written when the shop is made; a connection whose configured password does
-- not match it is refused. One row.
CREATE TABLE DB_KEY (
  ID      INTEGER PRIMARY KEY CHECK (ID = 1),
  DIGEST  TEXT NOT NULL
);

CREATE TABLE TMP (
  ID  INTEGER PRIMARY KEY
);
