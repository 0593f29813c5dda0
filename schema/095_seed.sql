-- Rows a new shop starts with.

INSERT INTO TMP (ID) VALUES (1);
INSERT INTO BASE_REG (NAME) VALUES ('');

-- The administrator: every special right; login name and password are set
-- when the shop is made (salon-newshop).
INSERT INTO BASE_USER (ID, NAME, PWD, QX, SQX1, SQX2, SQX3, SQX4, SQX5, SQX6, SQX7, SQX8, UMEMO)
VALUES (1, '', '', '', '1', '1', '1', '1', '1', '1', '1', '1', '');
