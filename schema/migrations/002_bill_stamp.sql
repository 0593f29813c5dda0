-- The change stamp of a bill head: every write of a stored bill compares the
-- stamp it read with the stored one and adds one, so a bill changed at
-- another counter since it was read is refused instead of overwritten.
ALTER TABLE XS_DAN ADD COLUMN VER INTEGER NOT NULL DEFAULT 0;
