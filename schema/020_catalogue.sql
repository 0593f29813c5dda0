-- Catalogue and stock.

CREATE TABLE JXC_DAN (
  ID       INTEGER PRIMARY KEY AUTOINCREMENT,
  DNO      TEXT COLLATE NOCASE,
  DLB      INTEGER,
  DSTATUS  TEXT,
  RU_DATE  TEXT DEFAULT (datetime('now', 'localtime'))
);
