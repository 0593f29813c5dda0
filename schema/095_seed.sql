-- Rows a new shop starts with. Database initialisation keeps them.

-- One row: constant queries select from TMP.
INSERT INTO TMP (ID) VALUES (1);

-- The shop-information row; the new-shop tool writes name, phone and address.
INSERT INTO BASE_REG (NAME, DTEL, DADDR, DFAX, DLXR, DEMAIL) VALUES ('', '', '', '', '', '');

-- The administrator: every special right; the login name and the password
-- digest are written when the shop is made (salon-newshop).
INSERT INTO BASE_USER (ID, NAME, PWD, QX, SQX1, SQX2, SQX3, SQX4, SQX5, SQX6, SQX7, SQX8, UMEMO)
VALUES (1, '', '', '', '1', '1', '1', '1', '1', '1', '1', '1', '');

-- Dictionary: sex (1), education (2), warehouses (7), and the stock-in (13)
-- and stock-out (15) kinds whose codes the stock documents and the cashier
-- write as fixed values.
INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES
  (1, '1001', '男'),
  (1, '1002', '女'),
  (2, '1001', '小学'),
  (2, '1002', '初中'),
  (2, '1003', '高中'),
  (2, '1004', '中专'),
  (2, '1005', '大专'),
  (2, '1006', '本科'),
  (2, '1007', '硕士'),
  (2, '1008', '博士'),
  (7, '1001', '销售仓'),
  (7, '1002', '消耗品仓'),
  (13, '1001', '普通入库'),
  (13, '1002', '盘盈入库'),
  (13, '1004', '顾客退货'),
  (15, '1001', '普通出库'),
  (15, '1002', '盘亏出库'),
  (15, '1003', '供应商退货'),
  (15, '1005', '自用产品销售');

-- The eight wage items that name TEMP1..TEMP8; unnamed items are not shown.
INSERT INTO BASE_GZXM (BM, NAME, JSTYPE, SM) VALUES
  (1, '', '1', ''), (2, '', '1', ''), (3, '', '1', ''), (4, '', '1', ''),
  (5, '', '1', ''), (6, '', '1', ''), (7, '', '1', ''), (8, '', '1', '');

-- Out-of-store reasons and leave kinds. 9005 is both the reason "其他" and the
-- leave kind "病假"; its one row carries the leave name the leave reports read.
INSERT INTO YG_KQ_SET (BS, NAME, FKM) VALUES
  ('9001', '午餐', 0),
  ('9002', '晚餐', 0),
  ('9003', '公事', 0),
  ('9004', '私事', 0),
  ('9005', '病假', 0),
  ('9006', '事假', 0),
  ('9007', '产假', 0),
  ('9008', '出差', 0),
  ('9009', '进修', 0),
  ('9011', '加班', 0);

-- The bill-total follow-up rule, edited in place on its page of the rules
-- window. Without a minimum and a number of days it lists no bill until the
-- shop fills them in. (Initialisation empties HF_SET; the page then offers to
-- add the rule again.)
INSERT INTO HF_SET (TXTYPE, BM, BMONEY, HFDAYS) VALUES (3, '', NULL, NULL);

-- Counters: the first member, category, service item, product, supplier and
-- employee get ID 100, the first card type 1000. Sales bills and stock
-- documents start at 0: their first row is written with ID 0 (TDM::NewDanID).
INSERT INTO sqlite_sequence (name, seq) VALUES
  ('BASE_KH', 99),
  ('BASE_LB', 99),
  ('BASE_FW', 99),
  ('BASE_CP', 99),
  ('BASE_CJ', 99),
  ('BASE_YG', 99),
  ('BASE_CARD', 999);
