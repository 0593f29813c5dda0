-- Rows a new shop starts with.

INSERT INTO TMP (ID) VALUES (1);
INSERT INTO BASE_REG (NAME) VALUES ('');
