-- The shop's identity: a random text made with the shop (an older shop gets
-- one when this version first opens it). Every backup carries it, so a
-- damaged shop is offered only backups of itself, never those of another
-- shop made with the same database password. One row.
CREATE TABLE SHOP_ID (
  ID   INTEGER PRIMARY KEY CHECK (ID = 1),
  UID  TEXT NOT NULL
);
INSERT INTO SHOP_ID (ID, UID) VALUES (1, lower(hex(randomblob(16))));
