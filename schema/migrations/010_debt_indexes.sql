-- The open debts, counted and summed over all history by the manager's
-- dashboard, the debt list and its reminder: partial indexes hold only the rows
-- with a debt, so the totals read a few rows instead of every bill.
CREATE INDEX IF NOT EXISTS XS_DAN_OPEN_DEBT ON XS_DAN (DSTATUS, M_KQ) WHERE M_KQ > 0;
CREATE INDEX IF NOT EXISTS KHCARD_LOG_OPEN_DEBT ON KHCARD_LOG (KQKM) WHERE KQKM > 0;
