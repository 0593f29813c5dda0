-- Facts of the shop as it was when its identity was made: the digest of the
-- database password it was made with (a random salt: no two shops made by
-- the new-shop tool share it), its phone and its address. A backup from
-- before the identity carries none, and its shop's name is shared by other
-- shops (every demo shop, the branches of a chain): such a backup counts as
-- this shop's only when it holds these same facts. A shop made with its
-- identity has no row: no backup of it is older than the identity.
CREATE TABLE SHOP_FACTS (
  ID          INTEGER PRIMARY KEY CHECK (ID = 1),
  KEY_DIGEST  TEXT NOT NULL,
  TEL         TEXT,
  ADDR        TEXT
);
INSERT INTO SHOP_FACTS (ID, KEY_DIGEST, TEL, ADDR)
SELECT 1, DIGEST, (SELECT DTEL FROM BASE_REG ORDER BY ID LIMIT 1), (SELECT DADDR FROM BASE_REG ORDER BY ID LIMIT 1)
FROM DB_KEY WHERE ID = 1 AND DIGEST <> '';
