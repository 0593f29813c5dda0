// The data module's services: settings store, log, numbering and lookups.
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/ShopFolder.h"
#include "support/TestShop.h"

#include <QFile>

// Tests TDM's services: settings kept in BASE_SET, the operation log, document and member numbers,
// card lookups and shift marks. Tests that need tables open a fresh TestShop, so one may drop a
// table to force a database error without harm to the next. What a service does on such an error
// differs: SetSysParam logs it, the lookups tested return an empty or false value, and WriteLog
// throws.
class TestDataModule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void beforeLogin()
    {
        TDM dm;
        QCOMPARE(dm.CurUserID, 0);
        QCOMPARE(dm.CanChangePrice, 1);
        QCOMPARE(dm.ReceiptPrintMode, QStringLiteral("0"));
        QCOMPARE(dm.ReceiptPaper, QStringLiteral("0"));
        // Not connected: a settings read fails as an empty text.
        QCOMPARE(dm.GetSysParam(QStringLiteral("TX1"), QStringLiteral("1")), QString());
    }

    void settings_data()
    {
        QTest::addColumn<QString>("stored"); // "<missing>": no row, "<null>": SQL NULL
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing key gives the default") << "<missing>" << "5" << "5" << "5";
        QTest::newRow("another default") << "<missing>" << "20" << "20" << "20";
        // GetSysParam turns an empty or NULL value into '0' while GetTextParam keeps it empty; the
        // default serves when the row is missing.
        QTest::newRow("empty value") << "" << "5" << "0" << "";
        QTest::newRow("null value") << "<null>" << "5" << "0" << "";
        QTest::newRow("stored value") << "D:\\backup" << "x" << "D:\\backup" << "D:\\backup";
    }
    void settings()
    {
        QFETCH(QString, stored);
        QFETCH(QString, defaultValue);
        QFETCH(QString, value);
        QFETCH(QString, text);
        TestShop shop;
        // The two marker texts are not stored as they are: one leaves the row out and the other
        // binds a null QVariant, which is written as SQL NULL.
        if (stored != QLatin1String("<missing>"))
            shop.exec(QStringLiteral("INSERT INTO BASE_SET (ITEMS, SVAL) VALUES ('K', ?)"),
                      {stored == QLatin1String("<null>") ? QVariant() : QVariant(stored)});
        QCOMPARE(shop.dm.GetSysParam(QStringLiteral("K"), defaultValue), value);
        QCOMPARE(shop.dm.GetTextParam(QStringLiteral("K"), defaultValue), text);
    }

    void setSysParamInsertsThenUpdates()
    {
        TestShop shop;
        shop.dm.SetSysParam(QStringLiteral("BKPATH"), QStringLiteral("/srv/bk"));
        shop.dm.SetSysParam(QStringLiteral("BKPATH"), QStringLiteral("/srv/bk2"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_SET WHERE ITEMS = 'BKPATH'")).toInt(), 1);
        QCOMPARE(shop.dm.GetTextParam(QStringLiteral("BKPATH")), QStringLiteral("/srv/bk2"));
        shop.dm.SetSysParam(QStringLiteral("AD1"), QString());
        QCOMPARE(shop.dm.GetTextParam(QStringLiteral("AD1")), QString());
    }

    // Settings are kept between readings, and every way a stored value can
    // change is seen by the next reading: a statement of this connection, a
    // transaction rolled back (inside it, its own writes), another
    // connection's commit, a row deleted; the key in any case.
    void settingsFollowTheTable()
    {
        TestShop shop;
        auto read = [&] { return shop.dm.GetSysParam(QStringLiteral("SY_SSWR"), QStringLiteral("0")); };
        shop.dm.SetSysParam(QStringLiteral("SY_SSWR"), QStringLiteral("1"));
        QCOMPARE(read(), QStringLiteral("1"));
        QCOMPARE(shop.dm.GetSysParam(QStringLiteral("sy_sswr"), QStringLiteral("0")), QStringLiteral("1"));
        QStringList statements;
        // From here each statement is recorded, to show that a repeated reading does not query the
        // table again.
        Db::SetRecorder([&](const QString &sql, const QVariantList &) { statements << sql; });
        QCOMPARE(read(), QStringLiteral("1"));
        // AD1 has no row and this test has not asked for it before, yet it needs no query either:
        // the kept settings cover the whole table, so a missing key is known to be missing.
        QCOMPARE(shop.dm.GetTextParam(QStringLiteral("AD1"), QStringLiteral("x")), QStringLiteral("x"));
        Db::SetRecorder({});
        QVERIFY2(!statements.join(QLatin1Char('\n')).contains(QLatin1String("BASE_SET")),
                 qPrintable(statements.join(QLatin1Char('\n'))));

        // Written past SetSysParam, so the setter has no chance to refresh the kept value and the
        // next reading must notice the change.
        shop.exec(QStringLiteral("UPDATE BASE_SET SET SVAL = '2' WHERE ITEMS = 'SY_SSWR'"));
        QCOMPARE(read(), QStringLiteral("2"));
        {
            // Neither Transaction is committed, so the end of each scope rolls its writes back:
            // the value goes 2, 3, 4 inside, then 3 after the inner block and 2 after the outer.
            Transaction t(shop.db());
            QCOMPARE(read(), QStringLiteral("2"));
            shop.exec(QStringLiteral("UPDATE BASE_SET SET SVAL = '3' WHERE ITEMS = 'SY_SSWR'"));
            QCOMPARE(read(), QStringLiteral("3"));
            {
                Transaction inner(shop.db());
                shop.exec(QStringLiteral("UPDATE BASE_SET SET SVAL = '4' WHERE ITEMS = 'SY_SSWR'"));
                QCOMPARE(read(), QStringLiteral("4"));
            }
            QCOMPARE(read(), QStringLiteral("3"));
        }
        QCOMPARE(read(), QStringLiteral("2"));

        {
            QString error;
            const QSqlDatabase other =
                Db::Open(ShopFolder::databaseFile(), QStringLiteral("other counter"), &error);
            QVERIFY2(other.isValid(), qPrintable(error));
            Db::Exec(other, QStringLiteral("UPDATE BASE_SET SET SVAL = '0' WHERE ITEMS = 'SY_SSWR'"));
            QCOMPARE(read(), QStringLiteral("0"));
            Db::Exec(other, QStringLiteral("INSERT INTO BASE_SET (ITEMS, SVAL) VALUES ('STYG', '1')"));
            QCOMPARE(shop.dm.GetSysParam(QStringLiteral("STYG"), QStringLiteral("0")), QStringLiteral("1"));
            // A batch reads the table once: another counter's later commit
            // shows after it; this connection's own writes at once.
            {
                const TDM::SettingsBatch batch(shop.dm);
                QCOMPARE(read(), QStringLiteral("0"));
                // Committed while the batch is open, so the reading below still gives 0; it shows
                // as 1 once the batch has ended.
                Db::Exec(other, QStringLiteral("UPDATE BASE_SET SET SVAL = '1' WHERE ITEMS = 'SY_SSWR'"));
                QCOMPARE(read(), QStringLiteral("0"));
                shop.exec(QStringLiteral("UPDATE BASE_SET SET SVAL = '0' WHERE ITEMS = 'STYG'"));
                QCOMPARE(shop.dm.GetSysParam(QStringLiteral("STYG"), QStringLiteral("1")), QStringLiteral("0"));
            }
            QCOMPARE(read(), QStringLiteral("1"));
        }
        // Closed by name after the block has ended, because Qt warns when a QSqlDatabase copy is
        // still alive as its connection is removed.
        Db::Close(QStringLiteral("other counter"));

        shop.exec(QStringLiteral("DELETE FROM BASE_SET WHERE ITEMS = 'SY_SSWR'"));
        QCOMPARE(read(), QStringLiteral("0"));
        // A second default gives a second answer, so the default handed in earlier is not kept
        // with the missing key.
        QCOMPARE(shop.dm.GetSysParam(QStringLiteral("SY_SSWR"), QStringLiteral("9")), QStringLiteral("9"));
    }

    void setSysParamErrorIsLoggedNotRaised()
    {
        TestShop shop;
        // With the table gone both the write and the later reading fail. The reading then gives an
        // empty text, not the default, just as without a connection.
        shop.exec(QStringLiteral("DROP TABLE BASE_SET"));
        shop.dm.SetSysParam(QStringLiteral("TX1"), QStringLiteral("1")); // must not throw
        QFile log(ErrorLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("BASE_SET"));
        QCOMPARE(shop.dm.GetSysParam(QStringLiteral("TX1"), QStringLiteral("0")), QString());
    }

    void loadSysParams()
    {
        TestShop shop;
        for (auto [k, v] : {std::pair{"TX3", "1"}, {"TX11", "abc"}, {"TX_DAY", "3"}, {"S_YG", "1"},
                            {"BDSDSMS", "9"}, {"AD1", ""}, {"AD2", "欢迎光临"}, {"Print", "2"}})
            shop.dm.SetSysParam(QString::fromUtf8(k), QString::fromUtf8(v));
        // Index 3 of UserSQX decides CanChangePrice, which is worked out during LoadSysParams;
        // hence it is set before the load, and the load is repeated after the change to '1'.
        shop.dm.UserSQX[3] = QStringLiteral("0");
        shop.dm.LoadSysParams();
        // Key TXn fills RemindSwitch[n - 1]: TX3 holds 1 and lands in index 2, TX11 holds 'abc'
        // and leaves 0 in index 10.
        QCOMPARE(shop.dm.RemindSwitch[2], 1);
        QCOMPARE(shop.dm.RemindSwitch[10], 0); // not a number
        QCOMPARE(shop.dm.RemindSwitch[0], 0);  // missing
        QCOMPARE(shop.dm.BirthdayDaysAhead, 3);
        QCOMPARE(shop.dm.PickStaffByPosition, QStringLiteral("1"));
        // The setting holds just the hour: '9' becomes '9:00:00'. No hour was saved for the daily
        // time, so it comes out as '0:00:00'.
        QCOMPARE(shop.dm.BirthdaySMSTime, QStringLiteral("9:00:00"));
        QCOMPARE(shop.dm.DailySMSTime, QStringLiteral("0:00:00"));
        QCOMPARE(shop.dm.ReceiptAd1, QString()); // a slogan saved empty stays empty
        QCOMPARE(shop.dm.ReceiptAd2, QStringLiteral("欢迎光临"));
        QCOMPARE(shop.dm.ReceiptPaper, QStringLiteral("2"));
        QCOMPARE(shop.dm.CanChangePrice, 0);
        shop.dm.UserSQX[3] = QStringLiteral("1");
        shop.dm.LoadSysParams();
        QCOMPARE(shop.dm.CanChangePrice, 1);
    }

    void writeLog()
    {
        FixedClock clock(QStringLiteral("2024-03-01 10:20:30"));
        TestShop shop;
        shop.dm.CurUser = QStringLiteral("admin");
        shop.dm.WriteLog(QStringLiteral("会员卡[8001]存款"));
        QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT OPT_MAN, OPT_TXT, MDATE FROM BASE_LOG"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("admin"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("会员卡[8001]存款"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("2024-03-01 10:20:30"));
        // SQLite refuses to drop a table while a SELECT on it is still open, so the query is ended
        // first.
        q.finish();
        shop.exec(QStringLiteral("DROP TABLE BASE_LOG"));
        QVERIFY_THROWS_EXCEPTION(DbError, shop.dm.WriteLog(QStringLiteral("x")));
    }

    // A number is a two-letter prefix for the kind, the date as yyyymmdd, then the highest ID plus
    // one in at least eight digits. With no row of the kind the count starts at 00000000, not at
    // 1.
    void documentNumbers_data()
    {
        QTest::addColumn<QString>("setup"); // statements separated by ';'
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first sale") << "" << 4 << "XS2024030100000000";
        QTest::newRow("after bill 41")
            << "INSERT INTO XS_DAN (ID, DNO) VALUES (41, 'a')" << 4 << "XS2024030100000042";
        // 99999999 + 1 = 100000000 needs nine digits: the padding sets a least width and cuts
        // nothing off, so the number grows by one character.
        QTest::newRow("nine digits")
            << "INSERT INTO XS_DAN (ID, DNO) VALUES (99999999, 'a')" << 4 << "XS20240301100000000";
        // Both rows are stock-ins (DLB 1), so the first stock-out starts at zero though ID 5 is
        // taken in the same table.
        QTest::newRow("stock-out among stock-ins")
            << "INSERT INTO JXC_DAN (ID, DLB) VALUES (1, 1);INSERT INTO JXC_DAN (ID, DLB) VALUES (5, 1)" << 2
            << "CK2024030100000000";
        QTest::newRow("stock-out after its own row")
            << "INSERT INTO JXC_DAN (ID, DLB) VALUES (5, 1);INSERT INTO JXC_DAN (ID, DLB) VALUES (6, 2)" << 2
            << "CK2024030100000007";
        QTest::newRow("stock-in") << "INSERT INTO JXC_DAN (ID, DLB) VALUES (6, 2)" << 1 << "RK2024030100000000";
        QTest::newRow("stocktaking") << "INSERT INTO JXC_DAN (ID, DLB) VALUES (9, 3)" << 3 << "PD2024030100000010";
        QTest::newRow("other kind") << "" << 5 << "";
        QTest::newRow("kind zero") << "" << 0 << "";
    }
    void documentNumbers()
    {
        QFETCH(QString, setup);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        FixedClock clock(QStringLiteral("2024-03-01 08:00:00"));
        TestShop shop;
        for (const QString &sql : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) shop.exec(sql);
        QCOMPARE(shop.dm.GetNewDanNo(kind), expected);
    }

    void memberCodes()
    {
        TestShop shop;
        QCOMPARE(shop.dm.GetNewKHNo(), QStringLiteral("K100"));
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (ID, BM) VALUES (100, 'K100')"));
        QCOMPARE(shop.dm.GetNewKHNo(), QStringLiteral("K101"));
        // A code the rule gives that is already held steps up.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (ID, BM) VALUES (101, 'K102'), (102, 'K103')"));
        // The highest ID is 102, so the rule gives K103; that is held by ID 102 itself, and one
        // step up gives the free K104.
        QCOMPARE(shop.dm.GetNewKHNo(), QStringLiteral("K104"));
        shop.exec(QStringLiteral("DROP TABLE BASE_KH"));
        QCOMPARE(shop.dm.GetNewKHNo(), QString());
    }

    // The inner-number lookup is the card windows' one: main cards of any
    // state, a card number before another card's inner number, an active
    // card before a lost or unopened one with the same inner number.
    void cardNoByIC_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cardNo");
        QTest::newRow("inner number") << "A1B2C3" << "8001";
        QTest::newRow("card number") << "8002" << "8002";
        // T1 is both the inner number of active card 6001 and the card number of the later row
        // K103. The card number wins even though K103 has KST 2.
        QTest::newRow("card number before an older card's inner number") << "T1" << "T1";
        QTest::newRow("active card before an older lost one") << "IC5" << "7002";
        // 7003 has KST 2 and no active rival, so it is returned: the state ranks the matches and
        // does not filter them.
        QTest::newRow("a lost card alone") << "IC6" << "7003";
        // The row has KZ 1, which leaves it out even though its card number matches exactly.
        QTest::newRow("affiliated card: no main card") << "F8001-K107" << "";
        QTest::newRow("unknown") << "9999" << "";
        QTest::newRow("empty") << "" << "";
    }
    void cardNoByIC()
    {
        QFETCH(QString, typed);
        QFETCH(QString, cardNo);
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB) VALUES ('S1', '金卡', '1001')"));
        // KST is 1 for an active card and 2 for one that is not; KZ is 0 for a main card and 1 for
        // an affiliated one, whose ZCARDNO names its main card. Rows go in as listed, so "older"
        // in the test names means further up.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, CARDNO, ICNO, HYCARD, KST, KZ, ZCARDNO) VALUES "
                                 "('K100', '8001', 'A1B2C3', 'S1', 1, 0, NULL), "
                                 "('K101', '8002', NULL, 'S1', 1, 0, NULL), "
                                 "('K102', '6001', 'T1', 'S1', 1, 0, NULL), "
                                 "('K103', 'T1', NULL, 'S1', 2, 0, NULL), "
                                 "('K104', '7001', 'IC5', 'S1', 2, 0, NULL), "
                                 "('K105', '7002', 'IC5', 'S1', 1, 0, NULL), "
                                 "('K106', '7003', 'IC6', 'S1', 2, 0, NULL), "
                                 "('K107', 'F8001-K107', NULL, 'S1', 1, 1, '8001')"));
        QCOMPARE(shop.dm.GetCardNoByIC(typed), cardNo);
    }

    // Bills and card operations share one set of manual numbers, so both tables are searched. The
    // bill number given exempts that bill's own row, so a bill does not clash with itself.
    void manualNumbers()
    {
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, M_SDNO) VALUES ('XS1', 'M-7')"));
        shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (CARDNO, M_SDNO) VALUES ('8001', 'C-1')"));
        QVERIFY(!shop.dm.IsManualDnoUsed(QStringLiteral("XS1"), QStringLiteral("M-7"))); // its own bill
        QVERIFY(shop.dm.IsManualDnoUsed(QStringLiteral("XS2"), QStringLiteral("M-7")));
        QVERIFY(shop.dm.IsManualDnoUsed(QString(), QStringLiteral("M-7")));           // no bill yet
        QVERIFY(shop.dm.IsManualDnoUsed(QStringLiteral("XS1"), QStringLiteral("C-1"))); // a card operation
        QVERIFY(!shop.dm.IsManualDnoUsed(QString(), QStringLiteral("M-8")));
        shop.exec(QStringLiteral("DROP TABLE KHCARD_LOG"));
        QVERIFY(!shop.dm.IsManualDnoUsed(QString(), QStringLiteral("M-8"))); // error: false
    }

    void shopInfo()
    {
        TestShop shop;
        // An UPDATE is enough because a new shop already has its row in BASE_REG.
        shop.exec(QStringLiteral("UPDATE BASE_REG SET NAME = '丽人美发', DTEL = '010-1234', DADDR = '长安街1号'"));
        shop.dm.LoadShopInfo();
        QCOMPARE(shop.dm.ShopName, QStringLiteral("丽人美发"));
        QCOMPARE(shop.dm.ShopTel, QStringLiteral("010-1234"));
        QCOMPARE(shop.dm.ShopAddr, QStringLiteral("长安街1号"));
    }

    // The cases take the ends and the middle of the marked codes, 1002 to 1008, and the codes just
    // outside them, 1001 and 1009.
    void shiftMarks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("mark");
        QTest::newRow("rest") << "1001" << "";
        QTest::newRow("1002") << "1002" << "☆";
        QTest::newRow("1005") << "1005" << "▽";
        QTest::newRow("1008") << "1008" << "⊿";
        QTest::newRow("beyond") << "1009" << "";
        QTest::newRow("not a code") << "abc" << "";
        // Read as a number this would be 1002, so an empty mark shows that the code is compared as
        // text; the trailing space below is there for the same reason.
        QTest::newRow("leading zero") << "01002" << "";
        QTest::newRow("trailing space") << "1002 " << "";
    }
    void shiftMarks()
    {
        QFETCH(QString, code);
        QFETCH(QString, mark);
        QCOMPARE(TDM::GetShiftMark(code), mark);
    }
};

SALON_TEST_MAIN(TestDataModule)
#include "tst_data_module.moc"
