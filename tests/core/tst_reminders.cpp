// The reminder poll: what each kind counts, the switches, and a count that
// fails part-way through a poll.
#include "core/Errors.h"
#include "core/Reminders.h"
#include "support/TestShop.h"

namespace {
// The poll runs at 2024-03-15 10:00 (lunar 02-06), three days ahead for
// birthdays (solar 03-18), as the user "cashier".
const QString Now = QStringLiteral("2024-03-15 10:00:00");

// Builds the inputs that counts() hands to Count and the switch test hands to Poll. The limits are
// passed as text, and the data rows are built around them: a balance of 99.99 against "100", a
// count of 1 against "2", a card ending in 5 days against "10". Changing a value here shifts the
// expected counts of those rows.
Reminders::Inputs inputs(int daysAhead = 3)
{
    Reminders::Inputs in;
    in.switches.fill(1);
    in.birthdayDaysAhead = daysAhead;
    in.user = QStringLiteral("cashier");
    // Must stay the same day as Now: the tests also fix the clock to Now, and the rows' dates are
    // worked out from this one day.
    in.today = QDate(2024, 3, 15);
    in.lowBalance = QStringLiteral("100");
    in.lowCounts = QStringLiteral("2");
    in.expiryDays = QStringLiteral("10");
    in.points = QStringLiteral("500");
    return in;
}

// A settled bill with a phone number, and rules and items for follow-ups.
const QStringList FollowUpBase{
    "INSERT INTO BASE_FW (BM, NAME) VALUES ('F1', '剪发')",
    "INSERT INTO BASE_CP (BM, NAME) VALUES ('P1', '洗发水')",
    "INSERT INTO XS_DAN (DNO, DSTATUS, KH_TEL, M_YS, RU_DATE) VALUES ('B1', '1002', '139', 150, '2024-03-08 18:00:00')",
};
// Returns the INSERT for one service line of a bill as finished SQL text, because counts() runs
// each row without bound values. The arguments are pasted in unescaped, so pass only plain
// literals. followed fills HFTX1; 1 marks a line already followed up, which is then not counted.
QString serviceLine(const QString &bill, double total, const QString &when, int followed = 0)
{
    return QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_HJ, RU_DATE, HFTX1) VALUES ('%1', '1001', 'F1', %2, "
                          "'%3', %4)")
        .arg(bill)
        .arg(total)
        .arg(when)
        .arg(followed);
}
} // namespace

class TestReminders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the switch number, the days ahead, the SQL that fills an empty case and the
    // count expected. Most rows pair a record that counts with near misses that differ in state,
    // date or amount, so a loosened condition shows up as a higher count.
    void counts_data()
    {
        QTest::addColumn<int>("switchNo");
        QTest::addColumn<int>("daysAhead");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("expected");

        // Only the 14:00 booking counts. The 09:00 one has state 1002 and an hour already past,
        // and the third is for tomorrow.
        QTest::newRow("appointments booked for today")
            << 1 << 3
            << QStringList{"INSERT INTO KH_YY (YYDATE, YST) VALUES ('2024-03-15 14:00:00', '1001')",
                           "INSERT INTO KH_YY (YYDATE, YST) VALUES ('2024-03-15 09:00:00', '1002')",
                           "INSERT INTO KH_YY (YYDATE, YST) VALUES ('2024-03-16 10:00:00', '1001')"}
            << 1;
        // P1 is below its lower limit (5 < 6) and P3 above its upper one (11 > 10). P4 stands
        // exactly on its lower limit of 5 and does not count; P2 is too low as well, but its FZT
        // of -1 leaves it out.
        QTest::newRow("products in use outside their limits")
            << 2 << 3
            << QStringList{"INSERT INTO BASE_CP (BM, FZT, FKC, FKCSX, FKCXX) VALUES ('P1', 1, 5, 10, 6)",
                           "INSERT INTO BASE_CP (BM, FZT, FKC, FKCSX, FKCXX) VALUES ('P2', -1, 1, 10, 6)",
                           "INSERT INTO BASE_CP (BM, FZT, FKC, FKCSX, FKCXX) VALUES ('P3', 1, 11, 10, 0)",
                           "INSERT INTO BASE_CP (BM, FZT, FKC, FKCSX, FKCXX) VALUES ('P4', 1, 5, 10, 5)"}
            << 2;
        // BDTYPE 1001 is a solar birthday and 1002 a lunar one; the year plays no part. K5 has the
        // solar target date 03-18 but is lunar, so it must not match.
        const QStringList birthdays{
            "INSERT INTO BASE_KH (BM, BDAY, BDTYPE) VALUES ('K1', '1990-03-18 00:00:00', 1001)",
            "INSERT INTO BASE_KH (BM, BDAY, BDTYPE) VALUES ('K2', '1990-03-17 00:00:00', 1001)",
            "INSERT INTO BASE_KH (BM, BDAY, BDTYPE) VALUES ('K3', '1990-03-19 00:00:00', 1001)",
            "INSERT INTO BASE_KH (BM, BDAY, BDTYPE) VALUES ('K4', '1985-02-06 00:00:00', 1002)",
            "INSERT INTO BASE_KH (BM, BDAY, BDTYPE) VALUES ('K5', '1985-03-18 00:00:00', 1002)",
            "INSERT INTO BASE_KH (BM, BDAY, BDTYPE) VALUES ('K6', '1991-03-15 00:00:00', 1001)"};
        // Counts K1 (solar 03-18) and K4 (lunar 02-06). K2 on 03-17 and K6 on 03-15 stay out: the
        // days ahead name one exact day, not a span up to it.
        QTest::newRow("member birthdays three days ahead, lunar today") << 3 << 3 << birthdays << 2;
        // Also 2, but of other members: K6 replaces K1, while K4 stays because the lunar
        // comparison uses today whatever the days ahead are.
        QTest::newRow("member birthdays today") << 3 << 0 << birthdays << 2;
        QTest::newRow("employee birthdays, any state")
            << 11 << 3
            << QStringList{"INSERT INTO BASE_YG (BM, YDATE, YST) VALUES ('Y1', '1992-03-18 00:00:00', '1001')",
                           "INSERT INTO BASE_YG (BM, YDATE, YST) VALUES ('Y2', '1993-03-18 00:00:00', '1002')",
                           "INSERT INTO BASE_YG (BM, YDATE, YST) VALUES ('Y3', '1992-03-15 00:00:00', '1001')"}
            << 2;
        // Counts records, not customers: bill B1 and both operations of card C1 make 3. B2 has a
        // debt but state 1001, and zero debts are left out.
        QTest::newRow("debts of bills and card operations")
            << 4 << 3
            << QStringList{"INSERT INTO XS_DAN (DNO, DSTATUS, M_KQ) VALUES ('B1', '1002', 50)",
                           "INSERT INTO XS_DAN (DNO, DSTATUS, M_KQ) VALUES ('B2', '1001', 50)",
                           "INSERT INTO XS_DAN (DNO, DSTATUS, M_KQ) VALUES ('B3', '1002', 0)",
                           "INSERT INTO KHCARD_LOG (CARDNO, KQKM) VALUES ('C1', 20)",
                           "INSERT INTO KHCARD_LOG (CARDNO, KQKM) VALUES ('C1', 5)",
                           "INSERT INTO KHCARD_LOG (CARDNO, KQKM) VALUES ('C2', 0)"}
            << 3;

        // Follow-ups: the bill B1 is seven days old.
        QTest::newRow("follow-up: line above the minimum, due")
            << 5 << 3
            << (FollowUpBase + QStringList{"INSERT INTO HF_SET (TXTYPE, BM, BMONEY, HFDAYS) VALUES (1, 'F1', 100, 7)",
                                           serviceLine("B1", 100.5, "2024-03-08 18:00:00"),
                                           serviceLine("B1", 100, "2024-03-08 18:00:00"),
                                           serviceLine("B1", 300, "2024-03-08 18:00:00", 1)})
            << 1;
        // The line's own date decides, not the bill's: B1 is seven days old, but this line is from
        // 03-09, six calendar days back. Whole dates are compared, as a line of 03-08 18:00 is due
        // at 10:00 on 03-15, before seven full days have passed.
        QTest::newRow("follow-up: not yet due")
            << 5 << 3
            << (FollowUpBase + QStringList{"INSERT INTO HF_SET (TXTYPE, BM, BMONEY, HFDAYS) VALUES (1, 'F1', 0, 7)",
                                           serviceLine("B1", 50, "2024-03-09 08:00:00")})
            << 0;
        // Both a service rule and a bill rule would otherwise match, so the empty number has to
        // stop each of them. The UPDATE works because the base rows are inserted first.
        QTest::newRow("follow-up: no phone number")
            << 5 << 3
            << (FollowUpBase + QStringList{"UPDATE XS_DAN SET KH_TEL = ''",
                                           "INSERT INTO HF_SET (TXTYPE, BM, BMONEY, HFDAYS) VALUES (1, 'F1', 0, 7)",
                                           "INSERT INTO HF_SET (TXTYPE, BM, BMONEY, HFDAYS) VALUES (3, '', 0, 1)",
                                           serviceLine("B1", 50, "2024-03-08 18:00:00")})
            << 0;
        // The line of 30, seven days old, meets both rules (above 10 after 3 days, above 20 after
        // 5). The count is of pairs of line and rule, so a join made distinct by line would give
        // 1.
        QTest::newRow("follow-up: two rules for one product count the line twice")
            << 5 << 3
            << (FollowUpBase +
                QStringList{"INSERT INTO HF_SET (TXTYPE, BM, BMONEY, HFDAYS) VALUES (2, 'P1', 10, 3)",
                            "INSERT INTO HF_SET (TXTYPE, BM, BMONEY, HFDAYS) VALUES (2, 'P1', 20, 5)",
                            "INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_HJ, RU_DATE) VALUES ('B1', '1002', 'P1', 30, "
                            "'2024-03-08 18:00:00')"})
            << 2;
        // B1's total of 150 equals the minimum and counts, whereas a single line must be above its
        // minimum: 100 against 100 does not count. B2 is already followed up and B3 has state
        // 1001.
        QTest::newRow("follow-up: bill total at the minimum counts, followed-up bill not")
            << 5 << 3
            << (FollowUpBase + QStringList{"INSERT INTO HF_SET (TXTYPE, BM, BMONEY, HFDAYS) VALUES (3, '', 150, 7)",
                                           "INSERT INTO XS_DAN (DNO, DSTATUS, KH_TEL, M_YS, RU_DATE, HFTX1) VALUES "
                                           "('B2', '1002', '138', 900, '2024-03-01 10:00:00', 1)",
                                           "INSERT INTO XS_DAN (DNO, DSTATUS, KH_TEL, M_YS, RU_DATE) VALUES "
                                           "('B3', '1001', '138', 900, '2024-03-01 10:00:00')"})
            << 1;

        // Shared by the balance, expiry and points rows. LB is the card's category, and VM its
        // validity in months, where 0 means that it does not expire.
        const QStringList cardTypes{
            "INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('S1', '储值卡', '1001', 12)",
            "INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('S2', '计次卡', '1002', 12)",
            "INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('S3', '折扣卡', '1003', 12)",
            "INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('S4', '长期卡', '1001', 0)"};
        // The limit itself is not low: 99.99 counts, 100 does not. K3 has only 10 but holds a card
        // of category 1002.
        QTest::newRow("low balance of stored-value cards")
            << 6 << 3
            << (cardTypes + QStringList{"INSERT INTO BASE_KH (BM, HYCARD, KYE) VALUES ('K1', 'S1', 99.99)",
                                        "INSERT INTO BASE_KH (BM, HYCARD, KYE) VALUES ('K2', 'S1', 100)",
                                        "INSERT INTO BASE_KH (BM, HYCARD, KYE) VALUES ('K3', 'S2', 10)"})
            << 1;
        QTest::newRow("low counts")
            << 7 << 3
            << QStringList{"INSERT INTO BASE_KH_JC (BM, JCXM, YC) VALUES ('K1', 'F1', 1)",
                           "INSERT INTO BASE_KH_JC (BM, JCXM, YC) VALUES ('K1', 'F2', 2)"}
            << 1;
        // The end is KKDATE plus VM months, so 2023-03-20 with 12 gives 2024-03-20. K1 and K2
        // count; K5 is out by its category 1003, K6 by its VM of 0, and K7 for want of a start
        // date.
        QTest::newRow("cards expiring, expired ones included")
            << 8 << 3
            << (cardTypes + QStringList{// ends 2024-03-20, in five days
                                        "INSERT INTO BASE_KH (BM, HYCARD, KKDATE) VALUES ('K1', 'S1', '2023-03-20 00:00:00')",
                                        // ended last week
                                        "INSERT INTO BASE_KH (BM, HYCARD, KKDATE) VALUES ('K2', 'S2', '2023-03-08 00:00:00')",
                                        // ends in 26 days
                                        "INSERT INTO BASE_KH (BM, HYCARD, KKDATE) VALUES ('K3', 'S1', '2023-04-10 00:00:00')",
                                        // ends in exactly ten days: not fewer
                                        "INSERT INTO BASE_KH (BM, HYCARD, KKDATE) VALUES ('K4', 'S1', '2023-03-25 00:00:00')",
                                        "INSERT INTO BASE_KH (BM, HYCARD, KKDATE) VALUES ('K5', 'S3', '2020-01-01 00:00:00')",
                                        "INSERT INTO BASE_KH (BM, HYCARD, KKDATE) VALUES ('K6', 'S4', '2020-01-01 00:00:00')",
                                        "INSERT INTO BASE_KH (BM, HYCARD, KKDATE) VALUES ('K7', 'S1', NULL)"})
            << 2;
        QTest::newRow("the user's memos due today")
            << 9 << 3
            << QStringList{"INSERT INTO YG_BWL (BUSER, TX, TXDATE) VALUES ('cashier', 1, '2024-03-15 00:00:00')",
                           "INSERT INTO YG_BWL (BUSER, TX, TXDATE) VALUES ('admin', 1, '2024-03-15 00:00:00')",
                           "INSERT INTO YG_BWL (BUSER, TX, TXDATE) VALUES ('cashier', 0, '2024-03-15 00:00:00')",
                           "INSERT INTO YG_BWL (BUSER, TX, TXDATE) VALUES ('cashier', 1, '2024-03-16 00:00:00')"}
            << 1;
        // Here the limit is included: 500 counts and 499.5 does not, unlike the low balance, where
        // an equal value is left out.
        QTest::newRow("points of stored-value cards")
            << 10 << 3
            << (cardTypes + QStringList{"INSERT INTO BASE_KH (BM, HYCARD, KJF) VALUES ('K1', 'S1', 500)",
                                        "INSERT INTO BASE_KH (BM, HYCARD, KJF) VALUES ('K2', 'S1', 499.5)",
                                        "INSERT INTO BASE_KH (BM, HYCARD, KJF) VALUES ('K3', 'S2', 900)"})
            << 1;
    }
    // Calls Count directly, so a row tests one kind alone, without the order or the switches of a
    // poll. Every row starts with a new shop.
    void counts()
    {
        QFETCH(int, switchNo);
        QFETCH(int, daysAhead);
        QFETCH(QStringList, rows);
        QFETCH(int, expected);
        TestShop shop;
        FixedClock clock(Now);
        for (const QString &sql : rows) shop.exec(sql);
        QCOMPARE(Reminders::Count(shop.db(), switchNo, inputs(daysAhead)), expected);
    }

    // The one record has 0 counts left, below the limit of 2, so kind 7 has something to report
    // throughout and an empty result can come only from the switches.
    void pollCountsOnlyWhatIsSwitchedOn()
    {
        TestShop shop;
        FixedClock clock(Now);
        shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC) VALUES ('K1', 'F1', 0)"));
        Reminders::Inputs in = inputs();
        in.switches.fill(0);
        QVERIFY(Reminders::Poll(shop.db(), in).isEmpty());
        // The array starts at 0 and the kinds at 1, so index 6 is the switch of kind 7.
        in.switches[6] = 2; // only 1 counts as on
        QVERIFY(Reminders::Poll(shop.db(), in).isEmpty());
        in.switches[6] = 1;
        const QList<Reminders::Result> results = Reminders::Poll(shop.db(), in);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].switchNo, 7);
        QCOMPARE(results[0].count, 1);
    }

    // Each row names the setting to spoil and the kinds still expected, in polling order: 11 comes
    // straight after 3. TX_KYE stops the poll at kind 6, TX_KDQ at 8 and TX_KJF at 10.
    void failedCountEndsThePoll_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<int>>("counted");
        QTest::newRow("TX_KYE") << "TX_KYE" << QList<int>{1, 2, 3, 11, 4, 5};
        QTest::newRow("TX_KDQ") << "TX_KDQ" << QList<int>{1, 2, 3, 11, 4, 5, 6, 7};
        QTest::newRow("TX_KJF") << "TX_KJF" << QList<int>{1, 2, 3, 11, 4, 5, 6, 7, 8, 9};
    }
    // Takes its inputs from the settings through CurrentInputs. The kinds counted before the
    // failure are kept, and the failing one and those after it are missing. No records are
    // inserted, yet the earlier kinds are still expected in the list.
    void failedCountEndsThePoll()
    {
        QFETCH(QString, key);
        QFETCH(QList<int>, counted);
        TestShop shop;
        FixedClock clock(Now);
        shop.dm.RemindSwitch.fill(1);
        shop.dm.CurUser = QStringLiteral("cashier");
        for (const char *k : {"TX_KYE", "TX_KYC", "TX_KDQ", "TX_KJF"})
            shop.dm.SetSysParam(QString::fromLatin1(k), QStringLiteral("5"));
        // Has to follow the loop, which would otherwise overwrite it with "5". The text is not
        // written in digits, so the count that needs it as a number fails.
        shop.dm.SetSysParam(key, QStringLiteral("五十"));
        QList<int> polled;
        for (const Reminders::Result &r : Reminders::Poll(shop.db(), Reminders::CurrentInputs(shop.dm)))
            polled.append(r.switchNo);
        // Compares the order as well as the contents, so moving a kind within the poll breaks this
        // test too.
        QCOMPARE(polled, counted);
    }
};

SALON_TEST_MAIN(TestReminders)
#include "tst_reminders.moc"
