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

CREATE TABLE TMP (
  ID  INTEGER PRIMARY KEY
);
