// The member service, points and reminder reports: the reminder lists at
// their thresholds (and equal to the reminder counts), one member's purchases
// with the card's information rows, members who stopped coming, referrers,
// repayments and the points exchanges.
#include "core/Reminders.h"
#include "reports/ReportService.h"
#include "support/ReportFixture.h"
#include "support/TestShop.h"

using namespace Reports;
using ReportFixture::Texts;

namespace {
// Days left are counted from this moment, so the expected figures of 302 hang on it: 2024-02-29
// lies 15 days back (-15) and 2024-03-20 lies 5 days ahead. Moving it changes which cards fall
// below a threshold.
const QString Now = QStringLiteral("2024-03-15 20:00:00");

// Runs the statements in order inside one transaction and commits once after the last, so rows
// that refer to each other arrive together. The literals hold Chinese text, hence the explicit
// UTF-8 conversion.
void Exec(TestShop &shop, std::initializer_list<const char *> statements)
{
    Transaction t(shop.db());
    for (const char *sql : statements) shop.exec(QString::fromUtf8(sql));
    t.commit();
}

// Cards for the reminder lists, beside the fixture's 8001 (金卡, balance 500,
// 150 points) and 8002 (十次卡, 9 counts of 洗剪吹):
//  9001 月卡 (stored value, one month) issued 2024-01-31: expired 2024-02-29, balance -5
//  9002 月卡 issued 2024-02-20: expires 2024-03-20, 5 days left, balance 100
//  9003 储值卡 without validity (VM 0), balance 0
//  9004 折扣月卡 (discount card, one month) issued 2024-01-01: expired, but not a kind that expires here
//  and 8002 has -1 counts of 烫发 left.
void LoadCards(TestShop &shop)
{
    // The fixture has to come first: the last insert below gives a second counted item to K101,
    // the holder of 8002, who is not created here.
    ReportFixture::Load(shop);
    // HYCARD ties each card to its BASE_CARD kind, where LB decides which lists may show it and VM
    // gives the months of validity. 9004 differs from 9001 in LB (1003 against 1001), which is
    // what keeps it out of the lists although its balance is 0 and its month is over.
    Exec(shop, {"INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('C3', '月卡', '1001', 1), ('C5', '储值卡', '1001', 0), "
                "('C6', '折扣月卡', '1003', 1)",
                "INSERT INTO BASE_KH (BM, NAME, TEL, CARDNO, HYCARD, KST, KYE, KJF, KKDATE) VALUES "
                "('K200', '周一', '139001', '9001', 'C3', 1, -5, 0, '2024-01-31 00:00:00'), "
                "('K201', '吴二', '139002', '9002', 'C3', 1, 100, 0, '2024-02-20 09:30:00'), "
                "('K202', '郑三', '139003', '9003', 'C5', 1, 0, 0, '2023-01-01 00:00:00'), "
                "('K203', '冯四', '139004', '9004', 'C6', 1, 0, 0, '2024-01-01 00:00:00')",
                "INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG) VALUES ('K101', 'F02', -1, 268)"});
}

// Purchases for 52, 900 and 42: 8003 is an affiliated card of 8001 and bought
// 烫发 (bill XS010, a debt of 20 left); 8001 owes 50 from a card operation.
// 钱七 (K301) bought only under 8001, 孙七 (K300) only has a held bill, and
// 李八's card (K302) is lost.
void LoadPurchases(TestShop &shop)
{
    ReportFixture::Load(shop);
    // The amounts are chosen so that each source shows up separately. XS010 leaves 268 - 248 = 20
    // owing on 8003, while the card operation leaves 500 - 450 = 50 on 8001 and dates from 2023,
    // outside the reported day. DSTATUS 1002 marks the settled bills, 1001 the held one. K301
    // carries a purchase sum of 88 without a bill under its own code.
    Exec(shop, {"INSERT INTO BASE_KH (BM, NAME, SEX, CARDNO, HYCARD, KST, KYE, KJF, XFSUM, KZ, ZCARDNO) VALUES "
                "('K102', '王芳副', '1002', '8003', 'C1', 1, 0, 0, 268, 1, '8001'), "
                "('K300', '孙七', '1002', '9300', 'C1', 1, 0, 0, 0, 0, NULL), "
                "('K301', '钱七', '1001', '9301', 'C1', 1, 12.5, 3, 88, 0, NULL), "
                "('K302', '李八', '1001', '9302', 'C1', 2, 0, 0, 0, 0, NULL)",
                "INSERT INTO XS_DAN (DNO, KH_TYPE, KH_ID, CARDNO, KH_NAME, DSTATUS, M_FWS, M_CPS, M_HJ, M_YS, M_HY, M_KQ, "
                "M_JC, RU_DATE, RU_MAN) VALUES "
                "('XS010', '1001', 'K102', '8003', '王芳副', '1002', 268, 0, 268, 268, 248, 20, 0, '2024-03-15 11:00:00', "
                "'admin'), "
                "('XS011', '1001', 'K100', '8001', '钱七', '1002', 88, 0, 88, 88, 88, 0, 0, '2024-03-15 12:00:00', 'admin'), "
                "('XS012', '1001', 'K300', '9300', '孙七', '1001', 88, 0, 88, 88, 0, 0, 0, '2024-03-15 13:00:00', 'admin')",
                "INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_JG, CP_COU, CP_YH, CP_HJ, JCXF, TC_MAN1, RU_DATE) VALUES "
                "('XS010', '1001', 'F02', 268, 1, 1, 268, 0, 'Y01', '2024-03-15 11:00:00'), "
                "('XS011', '1001', 'F01', 88, 1, 0.9, 79.2, 0, 'Y02', '2024-03-15 12:00:00'), "
                "('XS012', '1001', 'F01', 88, 1, 1, 88, 0, 'Y02', '2024-03-15 13:00:00')",
                "INSERT INTO KHCARD_LOG (KST, BM, CARDNO, KHNAME, HYCARD, MDATE, KYE, KCK, SCK, KQKM) VALUES "
                "(4, 'K100', '8001', '王芳', 'C1', '2023-05-01 10:00:00', 0, 500, 450, 50)"});
}

// Joins the cells of each row with a bar so that a whole table compares in one step and a failure
// prints readable rows. Null cells appear as ~ while empty text stays empty, so the expected
// strings also tell these two apart.
QStringList Rows(const Table &t)
{
    QStringList rows;
    for (const QVariantList &row : t.rows) rows << Texts(row).join(QLatin1Char('|'));
    return rows;
}

// Conditions for the fixture's single day, with both ends of the range on the same date. A card or
// item left out stays a null string, which purchaseChecks uses to provoke the refusals of 52 and
// 900.
Conditions Day(const QString &cardNo = QString(), const QString &item = QString())
{
    Conditions c;
    c.from = c.to = ReportFixture::Day;
    c.cardNo = cardNo;
    c.item = item;
    return c;
}

// The first column of each row (the card numbers of the reminder lists).
QStringList FirstColumn(const Table &t)
{
    QStringList out;
    // value(0) yields an invalid QVariant for a row without cells, so such a row gives an empty
    // string here instead of an out-of-range access.
    for (const QVariantList &row : t.rows) out << row.value(0).toString();
    return out;
}
} // namespace

// Each test fills a TestShop of its own, so the rows one test adds or updates cannot reach
// another. Reports run through RunReport and are compared by titles and row texts. Where a run
// should be refused, Prepare is called instead, because its result carries the ok flag, the
// message and the field to focus. Functions ending in _data supply the rows that Qt Test feeds to
// the test of the same name.
class TestMemberReports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The reminder lists at their thresholds, compared as numbers and
    // strictly as written; 302 lists what the expiry reminder counts.
    void reminderLists_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QStringList>("cards");
        // Of the stored-value cards, 8001 holds 500, 9001 -5, 9002 100 and 9003 0. At threshold 0
        // the zero balance of 9003 stays out, since 0 is not below 0.
        QTest::newRow("300 at 0: negative balances") << 300 << "TX_KYE" << "0" << QStringList{"9001"};
        QTest::newRow("300 strictly below 100") << 300 << "TX_KYE" << "100" << QStringList{"9001", "9003"};
        // Guards the fractional part: cut to a whole number the threshold would be 100, and 9002
        // with exactly 100 would drop out of the list.
        QTest::newRow("300 below 100.01") << 300 << "TX_KYE" << "100.01" << QStringList{"9001", "9002", "9003"};
        // Unlike the other three lists, this one takes values from the threshold upwards, so cards
        // with 0 points qualify at 0. 8002 and 9004 are missing because they are not stored-value
        // cards.
        QTest::newRow("9000 at 0: every stored-value card")
            << 9000 << "TX_KJF" << "0" << QStringList{"8001", "9001", "9002", "9003"};
        // 8001 has exactly 150 points, which shows that the lower bound is included.
        QTest::newRow("9000 from 150 on") << 9000 << "TX_KJF" << "150" << QStringList{"8001"};
        QTest::newRow("301 at 0: negative counts") << 301 << "TX_KYC" << "0" << QStringList{"8002"};
        // 8002 has 9 counts of one item and -1 of another, both below 10. The list goes by card
        // and item, so the card number appears twice.
        QTest::newRow("301 one row per item") << 301 << "TX_KYC" << "10" << QStringList{"8002", "8002"};
        QTest::newRow("302 at 0: expired cards only") << 302 << "TX_KDQ" << "0" << QStringList{"9001"};
        // 9002 has exactly 5 days left and is left out at 5, then appears at 6 in the next row;
        // together they pin the strict comparison.
        QTest::newRow("302 5 days left is not below 5") << 302 << "TX_KDQ" << "5" << QStringList{"9001"};
        QTest::newRow("302 below 6") << 302 << "TX_KDQ" << "6" << QStringList{"9001", "9002"};
        // Even this threshold does not bring in 9003, whose kind has VM 0: no validity means no
        // expiry day, not one far in the future.
        QTest::newRow("302 far ahead, never without validity")
            << 302 << "TX_KDQ" << "100000" << QStringList{"9001", "9002"};
    }
    // Sets one threshold, runs the list and compares the card numbers in their order. The same
    // database is then counted through Reminders, which ties the report to the figure shown
    // outside it.
    void reminderLists()
    {
        QFETCH(int, no);
        QFETCH(QString, key);
        QFETCH(QString, threshold);
        QFETCH(QStringList, cards);
        TestShop shop;
        FixedClock clock(Now);
        LoadCards(shop);
        // Must precede the run, since the report reads its threshold from this system parameter
        // and not from the conditions passed in.
        shop.dm.SetSysParam(key, threshold);
        const Table t = RunReport(shop.dm, no, Day());
        QCOMPARE(FirstColumn(t), cards);
        // The label of the main window counts the same rows.
        const int switchNo = no == 300 ? 6 : no == 301 ? 7 : no == 302 ? 8 : 10;
        // Taken after the threshold is stored, so that the count and the list work with the same
        // value. The mapping above sends every number except 300, 301 and 302 to switch 10; a
        // further report in the data table would need a branch of its own.
        const Reminders::Inputs in = Reminders::CurrentInputs(shop.dm);
        QCOMPARE(Reminders::Count(shop.db(), switchNo, in), int(t.rows.size()));
    }

    // The columns of the lists; 302's expiry day and days left.
    void reminderColumns()
    {
        TestShop shop;
        FixedClock clock(Now);
        LoadCards(shop);
        // These thresholds cut the lists down to what is compared below: 6 days keeps 9001 and
        // 9002, 0 counts keeps just the item at -1, and 150 points keeps just 8001.
        shop.dm.SetSysParam(QStringLiteral("TX_KDQ"), QStringLiteral("6"));
        shop.dm.SetSysParam(QStringLiteral("TX_KYC"), QStringLiteral("0"));
        shop.dm.SetSysParam(QStringLiteral("TX_KJF"), QStringLiteral("150"));
        const Table expiring = RunReport(shop.dm, 302, Day());
        QCOMPARE(expiring.titles.join(QLatin1Char('|')),
                 QStringLiteral("会员卡号码|卡名称|会员姓名|会员联系电话|身份证号码|开卡日期|会员卡到期|剩余天数|会员卡余额"));
        // Issued on 31 January for one month of a leap year: valid to 29 February.
        QCOMPARE(Rows(expiring), (QStringList{QStringLiteral("9001|月卡|周一|139001|~|2024-01-31 00:00:00|2024-02-29|-15|-5"),
                                              QStringLiteral("9002|月卡|吴二|139002|~|2024-02-20 09:30:00|2024-03-20|5|100")}));
        // The card windows read the same last day.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT VKK FROM KKH_V WHERE CARDNO = '9001'")).toString(),
                 QStringLiteral("2024-02-29"));
        // For a card without validity the view gives 0 in place of a date, so readers of VKK must
        // be ready for both forms.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT VKK FROM KKH_V WHERE CARDNO = '9003'")).toString(), QStringLiteral("0"));
        const Table counts = RunReport(shop.dm, 301, Day());
        QCOMPARE(counts.titles.join(QLatin1Char('|')),
                 QStringLiteral("会员卡号码|卡名称|会员姓名|会员联系电话|身份证号码|计次项目|余次"));
        // The 9 counts of 洗剪吹 on the same card are not below 0, so one row remains.
        QCOMPARE(Rows(counts), QStringList{QStringLiteral("8002|十次卡|赵敏|13800000002|~|烫发|-1")});
        const Table points = RunReport(shop.dm, 9000, Day());
        QCOMPARE(points.titles.join(QLatin1Char('|')),
                 QStringLiteral("会员卡号码|卡名称|会员姓名|会员联系电话|身份证号码|会员卡余额|卡积分"));
        QCOMPARE(Rows(points), QStringList{QStringLiteral("8001|金卡|王芳|13800000001|~|500|150")});
    }

    // A threshold that is not a number fails the run instead of listing everyone.
    void thresholdNotANumber_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<QString>("key");
        QTest::newRow("300") << 300 << "TX_KYE";
        QTest::newRow("301") << 301 << "TX_KYC";
        QTest::newRow("302") << 302 << "TX_KDQ";
        QTest::newRow("9000") << 9000 << "TX_KJF";
    }
    void thresholdNotANumber()
    {
        QFETCH(int, no);
        QFETCH(QString, key);
        TestShop shop;
        FixedClock clock(Now);
        LoadCards(shop);
        shop.dm.SetSysParam(key, QStringLiteral("abc"));
        // Prepare returns the failure as data, so the message can be examined; the other
        // conditions are valid and the bad parameter is the sole reason to refuse.
        const Prepared p = Prepare(shop.dm, no, Day());
        QVERIFY(!p.ok);
        QVERIFY(p.message.startsWith(QueryFailedText));
        // The message has to name the parameter, because four different settings can cause this
        // failure and the user must know which one to correct.
        QVERIFY(p.message.contains(key));
    }

    // 52: the card's lines and its affiliated cards', the total row, then the
    // information rows of the card itself.
    void memberPurchases()
    {
        TestShop shop;
        LoadPurchases(shop);
        const Table t = RunReport(shop.dm, 52, Day(QStringLiteral("8001")));
        QCOMPARE(t.titles.join(QLatin1Char('|')), QStringLiteral("客户销售日期|客户消费单号|项目名称|单价|数量|折扣|消费合计|"
                                                                "计次|参与员工1|参与员工2|参与员工3|操作员|备注"));
        // The report has 13 columns and an information row fills two of them, which leaves 11
        // nulls.
        const QString nulls = QStringLiteral("|~|~|~|~|~|~|~|~|~|~|~");
        // XS010 was bought with the affiliated 8003 and still counts here. The total adds the
        // quantities 1 + 2 + 1 + 1 = 5 and the line amounts 88 + 70 + 268 + 79.2 = 505.2; it uses
        // the discounted 79.2 of XS011, not the 88 on its bill head. The debt row shows 50,
        // without the 20 owed on 8003. The space after each discount is part of the text and must
        // match.
        QCOMPARE(Rows(t), (QStringList{
                              QStringLiteral("2024-03-15|XS001|洗剪吹|88|1|1.00 |88|0|张三|李四|~|admin|~"),
                              QStringLiteral("2024-03-15|XS001|洗发水|35|2|1.00 |70|0|张三|李四|~|admin|~"),
                              QStringLiteral("2024-03-15|XS010|烫发|268|1|1.00 |268|0|张三|~|~|admin|~"),
                              QStringLiteral("2024-03-15|XS011|洗剪吹|88|1|0.90 |79.2|0|李四|~|~|admin|~"),
                              QStringLiteral("消费合计|~|~|~|5|~|505.2|0|~|~|~|~|~"),
                              QStringLiteral("客户姓名：|王芳") + nulls,
                              QStringLiteral("客户性别：|女") + nulls,
                              QStringLiteral("客户电话：|13800000001") + nulls,
                              QStringLiteral("客户卡号：|8001") + nulls,
                              QStringLiteral("客户主卡类型：|金卡") + nulls,
                              QStringLiteral("客户主卡欠款：|50") + nulls,
                              QStringLiteral("客户主卡余额：|500") + nulls}));
    }

    // The debt row: an empty kind of debt counts as 0; unknown card: two rows.
    void memberDebt_data()
    {
        // One expected string means that the row occurs somewhere in the table; two mean that the
        // table consists of exactly these rows. memberDebt branches on that size.
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("only a card operation's debt") << "8001" << QStringList{"客户主卡欠款：|50"};
        QTest::newRow("only a bill's debt") << "8003" << QStringList{"客户主卡欠款：|20"};
        // Without any debt record the cell is null, not 0.
        QTest::newRow("no debt") << "8002" << QStringList{"客户主卡欠款：|~"};
        // With no member found, the name, phone and balance rows disappear, while the total row
        // stays with null sums and the debt row stays with a null amount.
        QTest::newRow("a card no member carries")
            << "7777" << QStringList{"消费合计|~|~|~|~|~|~|~|~|~|~|~|~", "客户主卡欠款：|~"};
    }
    void memberDebt()
    {
        QFETCH(QString, cardNo);
        QFETCH(QStringList, rows);
        TestShop shop;
        LoadPurchases(shop);
        const QStringList got = Rows(RunReport(shop.dm, 52, Day(cardNo)));
        if (rows.size() == 2) {
            QCOMPARE(got.size(), 2);
            QCOMPARE(got[0], rows[0]);
            // The appended bar closes the amount cell; without it an expected 50 would also accept
            // 500.
            QVERIFY(got[1].startsWith(rows[1] + QLatin1Char('|')));
            return;
        }
        QVERIFY(std::any_of(got.begin(), got.end(),
                            [&rows](const QString &r) { return r.startsWith(rows[0] + QLatin1Char('|')); }));
    }

    // The checks come before any query and each names the field to focus. 52 needs a card; 900
    // needs a card and an item and has a separate wording for the missing card. Each call omits
    // one field, so the message can be tied to it.
    void purchaseChecks()
    {
        TestShop shop;
        LoadPurchases(shop);
        Prepared p = Prepare(shop.dm, 52, Day());
        QCOMPARE(p.message, EnterCardText52);
        QCOMPARE(p.focus, Focus::Card);
        p = Prepare(shop.dm, 900, Day(QString(), QStringLiteral("F01")));
        QCOMPARE(p.message, EnterCardText);
        QCOMPARE(p.focus, Focus::Card);
        p = Prepare(shop.dm, 900, Day(QStringLiteral("8001")));
        QCOMPARE(p.message, ChooseItemText);
        QCOMPARE(p.focus, Focus::Item);

        const Table t = RunReport(shop.dm, 900, Day(QStringLiteral("8001"), QStringLiteral("F01")));
        QCOMPARE(t.titles.join(QLatin1Char('|')), QStringLiteral("收银单号码____|___服务项目名称__|单价|数量|折扣|合计|计次"));
        // 8001 bought F01 on two bills: 1 + 1 = 2 pieces and 88 + 79.2 = 167.2. The shampoo line
        // of XS001 is left out because the item must match. Discounts appear here as plain
        // numbers, 0.9, where 52 pads them to 0.90.
        QCOMPARE(Rows(t), (QStringList{QStringLiteral("XS001|洗剪吹|88|1|1|88|0"),
                                       QStringLiteral("XS011|洗剪吹|88|1|0.9|79.2|0"),
                                       QStringLiteral("合计|~|~|2|~|167.2|0")}));
    }

    // 42: active cards without a settled bill under their own code.
    void lapsingMembers()
    {
        // K301 is the telling case: its purchase sum of 88 comes from the member's record and is
        // shown, yet the last purchase date is null because no settled bill carries its code.
        TestShop shop;
        LoadPurchases(shop);
        const Table t = RunReport(shop.dm, 42, Day());
        QCOMPARE(t.titles.join(QLatin1Char('|')),
                 QStringLiteral("会员编码|会员姓名|会员卡号|卡余额|卡积分|最后消费日期|消费总金额|电话"));
        // 孙七's bill is held, 钱七 bought under 8001; 李八's card is lost.
        QCOMPARE(Rows(t), (QStringList{QStringLiteral("K300|孙七|9300|0|0|~|0|~"),
                                       QStringLiteral("K301|钱七|9301|12.5|3|~|88|~")}));
        QCOMPARE(Find(42).startDaysBack, 60);
    }

    // 309 counts the members whose referrer code is the member's code.
    void referrers()
    {
        TestShop shop;
        LoadPurchases(shop);
        // Two members name K100, giving 2. The lower-case k101 still counts for K101, so codes
        // match without regard to case. In the last statement K102 stands in the name field with
        // an empty code, and K102 gets no row.
        Exec(shop, {"UPDATE BASE_KH SET JS_MAN = '王芳', JS_MBM = 'K100' WHERE BM IN ('K101', 'K300')",
                    "UPDATE BASE_KH SET JS_MAN = '赵敏', JS_MBM = 'k101' WHERE BM = 'K301'",
                    // A referrer's name alone refers nobody.
                    "UPDATE BASE_KH SET JS_MAN = 'K102', JS_MBM = '' WHERE BM = 'K302'"});
        const Table t = RunReport(shop.dm, 309, Day());
        QCOMPARE(t.titles.join(QLatin1Char('|')), QStringLiteral("会员卡号码|会员姓名|会员联系电话|介绍人数"));
        QCOMPARE(Rows(t), (QStringList{QStringLiteral("8001|王芳|13800000001|2"), QStringLiteral("8002|赵敏|13800000002|1")}));
    }

    // Compares the two leading rows by text, 150 points before 3, and the remainder by number
    // alone, so no order is fixed among the members below them.
    void pointsRanking()
    {
        TestShop shop;
        LoadPurchases(shop);
        const QStringList rows = Rows(RunReport(shop.dm, 10, Day()));
        QCOMPARE(rows.first(), QStringLiteral("8001|王芳|13800000001|~|150"));
        QCOMPARE(rows[1], QStringLiteral("9301|钱七|~|~|3"));
        QCOMPARE(rows.size(), 6);
    }

    void repayments()
    {
        TestShop shop;
        LoadPurchases(shop);
        // The first entry is the one to be listed: 12.5 in cash and 7.5 by bank card settle the 20
        // owed. The second lies on the same day but has STATUS -1, and the third is valid but
        // dated the day after; either showing up would add a row.
        Exec(shop, {"INSERT INTO KHHK_LOG (DNO, QK_TYPE, KQM, HKM, XYHKM, KH_BM, KH_NAME, CARDNO, OPT_MAN, STATUS, "
                    "SALE_MAN1, TC1, MDATE) VALUES "
                    "('XS010', '1001', 20, 12.5, 7.5, 'K102', '王芳副', '8003', 'admin', 0, 'Y01', 10, '2024-03-15 15:00:00'), "
                    "('1', '1002', 50, 50, 0, 'K100', '王芳', '8001', 'admin', -1, NULL, NULL, '2024-03-15 16:00:00'), "
                    "('1', '1002', 50, 30, 0, 'K100', '王芳', '8001', 'admin', 0, NULL, NULL, '2024-03-16 09:00:00')"});
        const Table t = RunReport(shop.dm, 40, Day());
        QCOMPARE(t.titles.join(QLatin1Char('|')),
                 QStringLiteral("会员还款日期|会员编码|会员姓名|会员卡号|操作员姓名|欠款类型|欠款|现金还款|银行卡还款|销售员1|"
                                "提成比率1|销售员2|提成比率2|销售员3|提成比率3|销售员4|提成比率4"));
        // For the unused sellers 2 to 4 the name cell is empty text while the rate stays null,
        // which gives the alternating empty and ~ cells.
        QCOMPARE(Rows(t), QStringList{QStringLiteral("2024-03-15|K102|王芳副|8003|admin|会员消费|20|12.5|7.5|张三|10||~||~||~")});
    }

    // Gift exchanges in 43 and 44 only, cash exchanges in 200 and 201 only.
    void pointsExchanges_data()
    {
        // The total row carries its label in the first column and empty text, not nulls, in the
        // columns that are not summed. The points held before the exchange are among those, as
        // adding them up would mean nothing.
        QTest::addColumn<int>("no");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("43 gifts")
            << 43 << "会员编码|会员姓名|会员卡号|会员兑前积分|兑换礼品名称|兑换数量|兑换积分|兑换操作员"
            << QStringList{"K100|王芳|8001|150|毛巾|2|100|admin", "合计|||||2|100|"};
        QTest::newRow("44 gifts by name") << 44 << "兑换礼品名称|兑换数量|兑换积分"
                                          << QStringList{"毛巾|2|100", "合计|2|100"};
        QTest::newRow("200 cash") << 200 << "会员编码|会员姓名|会员卡号|会员兑前积分|兑换积分|兑换现金|兑换操作员"
                                  << QStringList{"K101|赵敏|8002|80|50|5.5|admin", "合计||||50|5.5|"};
        QTest::newRow("201 cash by day") << 201 << "积分兑换日期|兑换积分|兑换现金"
                                         << QStringList{"2024-03-15|50|5.5", "合计|50|5.5"};
    }
    void pointsExchanges()
    {
        QFETCH(int, no);
        QFETCH(QString, titles);
        QFETCH(QStringList, rows);
        TestShop shop;
        ReportFixture::Load(shop);
        // Gift rows have a gift and a null FX, the cash row the reverse. The third row repeats the
        // gift a day later: if the range let it through, 43 and 44 would show 3 pieces and 150
        // points in total instead of 2 and 100.
        Exec(shop, {"INSERT INTO JF_LOG (LPID, LPNAME, LPCOU, DJF, FX, OPT_MAN, KH_ID, KH_NAME, KH_CARDNO, KH_JF, MDATE) "
                    "VALUES (1, '毛巾', 2, 100, NULL, 'admin', 'K100', '王芳', '8001', 150, '2024-03-15 10:00:00'), "
                    "(NULL, NULL, NULL, 50, 5.5, 'admin', 'K101', '赵敏', '8002', 80, '2024-03-15 11:00:00'), "
                    "(1, '毛巾', 1, 50, NULL, 'admin', 'K100', '王芳', '8001', 50, '2024-03-16 10:00:00')"});
        const Table t = RunReport(shop.dm, no, Day());
        QCOMPARE(t.titles.join(QLatin1Char('|')), titles);
        QCOMPARE(Rows(t), rows);
    }
};

// The class with Q_OBJECT lives in this source file, so the generated moc file has to be included
// after it, as on the next line; otherwise the test has no meta-object to link against.
SALON_TEST_MAIN(TestMemberReports)
#include "tst_member_reports.moc"
