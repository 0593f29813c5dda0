-- The open debts: the manager's dashboard counts and sums them over all
-- history, the cashier and the card windows look up one card's. Partial
-- indexes hold only the rows with a debt, so the totals read those few rows
-- instead of every bill; led by the card number, they serve one card's
-- lookup too (an index led by the state would draw it away from the card).
CREATE INDEX IF NOT EXISTS XS_DAN_OPEN_DEBT ON XS_DAN (CARDNO, DSTATUS, M_KQ) WHERE M_KQ > 0;
CREATE INDEX IF NOT EXISTS KHCARD_LOG_OPEN_DEBT ON KHCARD_LOG (CARDNO, KQKM) WHERE KQKM > 0;
