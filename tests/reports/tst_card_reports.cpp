// The member card reports over a small card journal: which operations each
// report lists, for every card or one card number, the total rows, the
// remaining counts as they are now, and the card ticket of a listed deposit.
#include "core/TicketPrint.h"
#include "core/forms/TicketOutput.h"
#include "reports/ReportService.h"
#include "support/ReportFixture.h"
#include "support/TestShop.h"

#include <QFile>
#include <QImage>
#include <QPrinterInfo>

using namespace Reports;

namespace {
const QString D = QStringLiteral("2024-03-15");

// The report fixture's members and types, an affiliated card of 8001 and a
// member whose card type is gone, and one day of card operations (the
// operator is "admin" throughout):
//  1 09:00 issue 8001 金卡: balance 600, cash 400, bank 100, seller 张三
//  2 09:30 issue 8002 十次卡: cash 880, 10 counts
//  3 11:00 issue of the affiliated card 8003 with 100 on it
//  4 12:00 deposit on 8001: 600 before, 300 on the card for 250.10 cash, sellers 张三 and 李四
//  5 12:30 deposit of 5 counts of 洗剪吹 on 8002
//  6 next day 10:00 deposit on 8001: 100 for 100 cash
//  7 13:00 loss of 8002, 8 13:30 its re-activation, 9 14:00 re-activation of 8001
//  10, 11 15:00 transfer of 50 from 8001 to 8003
//  12 16:00 replacement of 8001 by 9001, 13 16:30 cancellation of 8004 (type gone)
//  14 17:00 type change of 8002 to 金卡, 15 17:30 renewal of 8001 by 12 months
void LoadJournal(TestShop &shop)
{
    // The fixture has to be loaded first. The first statement below updates its card type C1, and
    // an UPDATE that matches no row changes nothing and raises no error.
    ReportFixture::Load(shop);
    // One transaction spans the whole journal, and it is committed before the first report reads
    // it.
    Transaction t(shop.db());
    // In KHCARD_LOG the KST column tells the operation: 1 issue, 2 replacement, 3 cancellation, 4
    // deposit, 6 loss, 7 re-activation, 8 transfer in, 9 transfer out, 10 type change, 11 renewal.
    // KYE is the balance before a deposit or transfer but the resulting balance of an issue. KCK
    // is the amount put on or moved, SCK the cash and SXY the bank payment. KKC = 1 marks the
    // affiliated card's issue. The expected values below are worked out from these columns, so a
    // changed number here changes several tests.
    const char *statements[] = {
        "UPDATE BASE_CARD SET CKTC = 8, CKTCFS = '1002' WHERE BM = 'C1'",
        "INSERT INTO BASE_KH (BM, NAME, SEX, CARDNO, HYCARD, KST, KYE, KZ, ZCARDNO) VALUES "
        "('K102', '王芳副', '1002', '8003', 'C1', 1, 150, 1, '8001'), "
        "('K103', '孙丽', '1002', '8004', 'C9', 1, 20.5, 0, NULL)",
        "INSERT INTO KHCARD_LOG (KST, BM, CARDNO, KHNAME, HYCARD, CHYCARD, DF_CARDNO, MDATE, OPT_MAN, KYE, KCK, SCK, "
        "SXY, KYC, CCXM, KJF, KKC, SM, SALE_MAN, SALE_MAN2, TC1, TC2, TC4) VALUES "
        "(1, 'K100', '8001', '王芳', 'C1', NULL, NULL, '2024-03-15 09:00:00', 'admin', 600, 600, 400, 100, 0, NULL, "
        "100, 0, '开卡', 'Y01', NULL, 100, NULL, NULL), "
        "(1, 'K101', '8002', '赵敏', 'C2', NULL, NULL, '2024-03-15 09:30:00', 'admin', 0, 0, 880, 0, 10, NULL, 0, 0, "
        "NULL, NULL, NULL, NULL, NULL, NULL), "
        "(1, 'K102', '8003', '王芳副', 'C1', NULL, NULL, '2024-03-15 11:00:00', 'admin', 100, NULL, NULL, NULL, NULL, "
        "NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(4, 'K100', '8001', '王芳', 'C1', NULL, NULL, '2024-03-15 12:00:00', 'admin', 600, 300, 250.1, 0, 0, NULL, "
        "130, 0, '续存', 'Y01', 'Y02', 50, 50, NULL), "
        "(4, 'K101', '8002', '赵敏', 'C2', NULL, NULL, '2024-03-15 12:30:00', 'admin', NULL, NULL, NULL, NULL, 5, "
        "'F01', NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(4, 'K100', '8001', '王芳', 'C1', NULL, NULL, '2024-03-16 10:00:00', 'admin', 900, 100, 100, 0, 0, NULL, "
        "140, 0, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(6, 'K101', '8002', '赵敏', 'C2', NULL, NULL, '2024-03-15 13:00:00', 'admin', 0, NULL, NULL, NULL, NULL, "
        "NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(7, 'K101', '8002', '赵敏', 'C2', NULL, NULL, '2024-03-15 13:30:00', 'admin', 0, NULL, NULL, NULL, NULL, "
        "NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(7, 'K100', '8001', '王芳', 'C1', NULL, NULL, '2024-03-15 14:00:00', 'admin', 900, NULL, NULL, NULL, NULL, "
        "NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(9, 'K100', '8001', '王芳', 'C1', NULL, '8003', '2024-03-15 15:00:00', 'admin', 900, 50, NULL, NULL, NULL, "
        "NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(8, 'K102', '8003', '王芳副', 'C1', NULL, '8001', '2024-03-15 15:00:00', 'admin', 100, 50, NULL, NULL, NULL, "
        "NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(2, 'K100', '8001', '王芳', 'C1', NULL, '9001', '2024-03-15 16:00:00', 'admin', 850, NULL, NULL, NULL, NULL, "
        "NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(3, 'K103', '8004', '孙丽', 'C9', NULL, NULL, '2024-03-15 16:30:00', 'admin', 20.5, NULL, NULL, NULL, 0, "
        "NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(10, 'K101', '8002', '赵敏', 'C2', 'C1', '8002', '2024-03-15 17:00:00', 'admin', 0, NULL, NULL, NULL, NULL, "
        "NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(11, 'K100', '8001', '王芳', 'C1', NULL, NULL, '2024-03-15 17:30:00', 'admin', 850, NULL, NULL, NULL, NULL, "
        "NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, 12)",
    };
    // The literals hold Chinese text in a char array, so they are decoded as UTF-8 explicitly
    // before they reach the database.
    for (const char *sql : statements) shop.exec(QString::fromUtf8(sql));
    t.commit();
}

using ReportFixture::Texts;

// Joins each row into one string, so a failed comparison shows the whole row. In the expected rows
// "~" is a null cell and nothing between two bars is an empty text, which keeps the two apart.
QStringList Rows(const Table &t)
{
    QStringList rows;
    for (const QVariantList &row : t.rows) rows << Texts(row).join(QLatin1Char('|'));
    return rows;
}

// A row by column title, as the grid gives it to the ticket.
QVariantMap RowValues(const Table &t, int row)
{
    // Titles are the keys, so they must be unique within a report: a repeated one would overwrite
    // the earlier cell. The row index must exist, and the row needs a cell for each title.
    QVariantMap values;
    for (int c = 0; c < t.titles.size(); ++c) values.insert(t.titles[c], t.rows[row][c]);
    return values;
}

// The range starts on the fixture's day and by default ends on it too, which leaves out operation
// 6 on the 16th. Both ends count as whole days. An empty card number means every card, except in
// report 100, where it lists nothing.
Table Run(TestShop &shop, int no, const QString &cardNo = QString(), const QDate &to = ReportFixture::Day)
{
    Conditions c;
    c.from = ReportFixture::Day;
    c.to = to;
    c.cardNo = cardNo;
    return RunReport(shop.dm, no, c);
}
} // namespace

// Each test fills a TestShop of its own, so the updates some of them make to members and counts do
// not reach the others.
class TestCardReports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each journal report over the day, for every card and for one card.
    void journalReports_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QStringList>("rows"); // cells joined by "|"
        const QString t12 = QStringLiteral("会员编码|会员卡号码|会员卡存款时间|会员姓名|操作员|存前余额|实收现金|银行卡付款|"
                                           "会员卡存入金额|存后卡余额|赠送|卡积分|销售员1|销售员2|销售员3|销售员4|备注");
        // Two cells are derived from the stored ones: the balance after is 600 + 300 = 900, and
        // the gift is what the card received beyond the payment, 300 - 250.1 - 0 = 49.9.
        const QString deposit = QStringLiteral("K100|8001|2024-03-15 12:00:00|王芳|admin|600|250.1|0|300|900|49.9|130|"
                                               "张三|李四|||续存");
        // Only payments, card amount and gift are summed. Balances and points stay null in the
        // total row, since adding them up over several deposits would mean nothing.
        const QString total12 = QStringLiteral("合计|~|~|~|~|~|250.1|0|300|~|49.9|~|~|~|~|~|~");
        // Three deposits are in the journal, but the 5 counts on 8002 belong to report 62 and the
        // deposit of the 16th is outside the range.
        QTest::newRow("12 money deposits, every card") << 12 << QString() << t12 << QStringList{deposit, total12};
        QTest::newRow("12 one card") << 12 << QStringLiteral("8001") << t12 << QStringList{deposit, total12};
        // Report 12 keeps its total row even when no deposit matches, and its sums are then null,
        // not 0. Report 62 has no total row, so its empty case below is an empty list.
        QTest::newRow("12 a card with counts only: the total row, sums null")
            << 12 << QStringLiteral("8002") << t12 << QStringList{QStringLiteral("合计|~|~|~|~|~|~|~|~|~|~|~|~|~|~|~|~")};
        const QString t62 = QStringLiteral("会员编码|会员卡号码|会员卡存款时间|会员姓名|操作员|存次项目|存次|备注");
        const QStringList counts{QStringLiteral("K101|8002|2024-03-15 12:30:00|赵敏|admin|洗剪吹|5|~")};
        QTest::newRow("62 count deposits") << 62 << QString() << t62 << counts;
        QTest::newRow("62 one card") << 62 << QStringLiteral("8002") << t62 << counts;
        QTest::newRow("62 a card with money deposits only") << 62 << QStringLiteral("8001") << t62 << QStringList{};
        const QString t13 = QStringLiteral("会员编码|会员卡号码|会员卡办卡时间|会员姓名|操作员|卡名称|卡面值|实收现金|银行卡付款|"
                                           "卡余额|存次|赠送|卡积分|销售员1|销售员2|销售员3|销售员4|备注");
        // The gift of an issue is the opening balance less both payments: 600 - 400 - 100 = 100.
        // The face value 500 belongs to the card type and plays no part in it.
        const QString issue1 = QStringLiteral("K100|8001|2024-03-15 09:00:00|王芳|admin|金卡|500|400|100|600|0|100|100|"
                                              "张三||||开卡");
        // The affiliated card has no payments stored, so its cash, bank and gift cells stay null,
        // while its missing count shows as 0. The mark goes in front of the member code, not the
        // card number.
        QTest::newRow("13 issues, the affiliated one marked")
            << 13 << QString() << t13
            << QStringList{issue1,
                           // A count card's gift is negative: its balance is 0.
                           QStringLiteral("K101|8002|2024-03-15 09:30:00|赵敏|admin|十次卡|880|880|0|0|10|-880|0|||||~"),
                           QStringLiteral("[付]K102|8003|2024-03-15 11:00:00|王芳副|admin|金卡|500|~|~|100|0|~|~|||||~")};
        QTest::newRow("13 one card") << 13 << QStringLiteral("8001") << t13 << QStringList{issue1};
        QTest::newRow("14 replacements")
            << 14 << QString() << QStringLiteral("会员卡号码|新卡号|会员卡补卡时间|会员姓名|操作员|卡余额")
            << QStringList{QStringLiteral("8001|9001|2024-03-15 16:00:00|王芳|admin|850")};
        // Type C9 has no row in BASE_CARD. The cancellation must still be listed, with an empty
        // type name, so a missing type may not drop the row.
        QTest::newRow("15 cancellations, type gone")
            << 15 << QString() << QStringLiteral("会员编码|会员卡号码|会员卡销卡时间|会员姓名|操作员|卡类型|卡余额")
            << QStringList{QStringLiteral("K103|8004|2024-03-15 16:30:00|孙丽|admin||20.5")};
        const QString t16 = QStringLiteral("会员卡转账时间|会员姓名|会员卡号|操作员|卡余额|转帐类型|转帐金额|对方卡号");
        // One transfer gives two rows with the same time, the paying card first. The balances are
        // those before the transfer: 8001 goes from 900 to 850, the balance the later replacement
        // shows, and 8003 from 100 to 150.
        QTest::newRow("16 transfers")
            << 16 << QString() << t16
            << QStringList{QStringLiteral("2024-03-15 15:00:00|王芳|8001|admin|900|转出|50|8003"),
                           QStringLiteral("2024-03-15 15:00:00|王芳副|8003|admin|100|转入|50|8001")};
        // The card number is matched against the row's own card only. The outgoing row of 8001
        // names 8003 as the other card and is still left out.
        QTest::newRow("16 the receiving card")
            << 16 << QStringLiteral("8003") << t16
            << QStringList{QStringLiteral("2024-03-15 15:00:00|王芳副|8003|admin|100|转入|50|8001")};
        // The 9 counts come from the member's record, not from the journal, whose issue of 10 and
        // deposit of 5 would suggest another number.
        QTest::newRow("17 losses")
            << 17 << QString() << QStringLiteral("会员卡号码|会员卡挂失时间|会员姓名|操作员|卡余额|卡余次")
            << QStringList{QStringLiteral("8002|2024-03-15 13:00:00|赵敏|admin|0|9")};
        const QString t32 = QStringLiteral("会员卡号码|会员卡激活时间|会员姓名|操作员|卡余额");
        // A re-activation is listed by itself: 8001 has no loss in the journal, yet it appears.
        QTest::newRow("32 re-activations") << 32 << QString() << t32
                                           << QStringList{QStringLiteral("8002|2024-03-15 13:30:00|赵敏|admin|0"),
                                                          QStringLiteral("8001|2024-03-15 14:00:00|王芳|admin|900")};
        QTest::newRow("32 one card's re-activations only")
            << 32 << QStringLiteral("8002") << t32 << QStringList{QStringLiteral("8002|2024-03-15 13:30:00|赵敏|admin|0")};
        // The type before the change is HYCARD and the one after is CHYCARD. The face value is
        // that of the old type, 880 for C2, where C1 would give 500.
        QTest::newRow("47 type changes")
            << 47 << QString()
            << QStringLiteral("会员卡号码|会员卡销卡时间|会员姓名|操作员|变更前卡类型|变更后卡类型|卡面值|卡余额|卡余次")
            << QStringList{QStringLiteral("8002|2024-03-15 17:00:00|赵敏|admin|十次卡|金卡|880|0|9")};
        // The renewed months are read from TC4. The remaining counts are null, not 0, for a member
        // who holds none.
        QTest::newRow("54 renewals") << 54 << QString()
                                     << QStringLiteral("会员卡号码|会员卡续期开始时间|续期月|会员姓名|操作员|卡余额|卡余次")
                                     << QStringList{QStringLiteral("8001|2024-03-15 17:30:00|12|王芳|admin|850|~")};
        QTest::newRow("54 a card without renewals") << 54 << QStringLiteral("8002")
                                                    << QStringLiteral("会员卡号码|会员卡续期开始时间|续期月|会员姓名|操作员|卡余额|卡余次")
                                                    << QStringList{};
    }
    void journalReports()
    {
        QFETCH(int, no);
        QFETCH(QString, cardNo);
        QFETCH(QString, titles);
        QFETCH(QStringList, rows);
        TestShop shop;
        LoadJournal(shop);
        const Table t = Run(shop, no, cardNo);
        // The titles are compared first because the expected rows identify cells by position
        // alone.
        QCOMPARE(t.titles.join(QLatin1Char('|')), titles);
        QCOMPARE(Rows(t), rows);
    }

    // Two days of deposits: both rows and the sums over them.
    void depositsOverTwoDays()
    {
        TestShop shop;
        LoadJournal(shop);
        const QStringList rows = Rows(Run(shop, 12, QString(), ReportFixture::Day.addDays(1)));
        QCOMPARE(rows.size(), 3);
        // Compared only up to the points; the empty seller and note cells are not checked. The
        // balance after is 900 + 100 = 1000, and paying the full 100 leaves a gift of 0.
        QVERIFY(rows[1].startsWith(QStringLiteral("K100|8001|2024-03-16 10:00:00|王芳|admin|900|100|0|100|1000|0|140|")));
        // Cash is 250.1 + 100 = 350.1 and the card amount 300 + 100 = 400. The gift stays 49.9, as
        // the second deposit adds none.
        QCOMPARE(rows[2], QStringLiteral("合计|~|~|~|~|~|350.1|0|400|~|49.9|~|~|~|~|~|~"));
    }

    // The remaining counts are the member's counts now.
    void countsAreTodays()
    {
        TestShop shop;
        LoadJournal(shop);
        // Only the member's record changes here, after the journal was written, so a report that
        // took the counts from the journal would not show 3.
        shop.exec(QStringLiteral("UPDATE BASE_KH_JC SET YC = 3 WHERE BM = 'K101'"));
        QCOMPARE(Rows(Run(shop, 17)), QStringList{QStringLiteral("8002|2024-03-15 13:00:00|赵敏|admin|0|3")});
        QVERIFY(Rows(Run(shop, 47)).first().endsWith(QStringLiteral("|0|3")));
    }

    // 100: one card's issue and deposits; an issue row's balance is its KYE.
    void oneCardsIssueAndDeposits()
    {
        TestShop shop;
        LoadJournal(shop);
        const Table t = Run(shop, 100, QStringLiteral("8001"), ReportFixture::Day.addDays(1));
        QCOMPARE(t.titles.join(QLatin1Char('|')),
                 QStringLiteral("会员卡号码|会员卡存款时间|会员姓名|操作员|卡类型|卡面值|会员卡存入金额|实收现金|银行卡付|"
                                "存后卡余额|存后卡余次|销售员1|销售员2|销售员3|销售员4"));
        // The issue counts as a payment onto the card, so the totals are 600 + 300 + 100 = 1000 on
        // the card and 400 + 250.1 + 100 = 750.1 in cash. The card's transfer, replacement and
        // renewal are not listed. Cells without a sum are empty text here, where report 12 has
        // nulls.
        QCOMPARE(Rows(t), (QStringList{
                              QStringLiteral("8001|2024-03-15 09:00:00|王芳|admin|金卡|500|600|400|100|600|~|张三|||"),
                              QStringLiteral("8001|2024-03-15 12:00:00|王芳|admin|金卡|500|300|250.1|0|900|~|张三|李四||"),
                              QStringLiteral("8001|2024-03-16 10:00:00|王芳|admin|金卡|500|100|100|0|1000|~||||"),
                              QStringLiteral("合计||||||1000|750.1|100||||||")}));
        QVERIFY(Find(100).ranking);
        // Without a card number nothing at all is listed.
        QCOMPARE(Run(shop, 100).rows.size(), 0);
    }

    void issuesByCardType()
    {
        TestShop shop;
        LoadJournal(shop);
        const Table t = Run(shop, 113);
        QCOMPARE(t.titles.join(QLatin1Char('|')), QStringLiteral("卡名称|办卡数量|实收现金|银行卡付款|赠送"));
        // The affiliated issue forms a group of its own beside the main cards of the same type.
        // Its missing payments become 0 in this summary, whereas report 13 shows them as null.
        QCOMPARE(Rows(t), (QStringList{QStringLiteral("十次卡|1|880|0|-880"), QStringLiteral("金卡|1|400|100|100"),
                                       QStringLiteral("[附]金卡|1|0|0|0")}));
    }

    // 11 and 202: balances and counts now; 202's total counts every member.
    void balancesNow()
    {
        TestShop shop;
        LoadJournal(shop);
        // The half cent must not show: the card reads 100 and the sums 600 and 620.5.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET KYE = 100.005 WHERE BM = 'K102'"));
        const Table list = Run(shop, 11);
        QCOMPARE(list.titles.join(QLatin1Char('|')),
                 QStringLiteral("会员卡号码|卡名称|会员姓名|会员联系电话|身份证号码|会员卡余额|会员卡余次"));
        // The member whose card type is gone is missing from this list and from its total: 500 + 0
        // + 100 = 600. The 500 of 8001 is the balance in BASE_KH, not the 850 the journal ends
        // with.
        QCOMPARE(Rows(list), (QStringList{QStringLiteral("8001|金卡|王芳|13800000001|~|500|~"),
                                          QStringLiteral("8002|十次卡|赵敏|13800000002|~|0|9"),
                                          QStringLiteral("8003|金卡|王芳副|~|~|100|~"),
                                          QStringLiteral("合计|||||600|9")}));
        const Table summary = Run(shop, 202);
        QCOMPARE(summary.titles.join(QLatin1Char('|')), QStringLiteral("卡名称|人数|会员卡余额|会员卡余次"));
        // The types add up to 3 members and 600. The total also takes in the member without a
        // type, giving 4 and 600 + 20.5 = 620.5.
        QCOMPARE(Rows(summary), (QStringList{QStringLiteral("十次卡|1|0|9"), QStringLiteral("金卡|2|600|~"),
                                             QStringLiteral("合计|4|620.5|9")}));
        QCOMPARE(Find(11).panel, Panel::None);
        QCOMPARE(Find(202).panel, Panel::None);
    }

    // "打印小票" of a deposit row of 12: the stored operation on the card
    // ticket, written as a PDF where no printer is installed.
    void depositTicket()
    {
        TestShop shop;
        LoadJournal(shop);
        // The ticket is found again from the cells of the listed row, by their titles, which is
        // why the row is passed as a map.
        const auto job = CardTicket(shop.dm, 12, RowValues(Run(shop, 12), 0));
        QVERIFY(job);
        QCOMPARE(job->title, QStringLiteral("会员续款单"));
        QCOMPARE(job->cardNo, QStringLiteral("8001"));
        QCOMPARE(job->memberCode, QStringLiteral("K100"));
        // An amount with a fraction is printed with two decimals, a whole one with none, as the 0
        // and 900 below show.
        QCOMPARE(job->variables.value(QStringLiteral("D_HJ")), QStringLiteral("250.10"));
        QCOMPARE(job->variables.value(QStringLiteral("D_XJ")), QStringLiteral("250.10"));
        QCOMPARE(job->variables.value(QStringLiteral("D_XY")), QStringLiteral("0"));
        QCOMPARE(job->variables.value(QStringLiteral("D_KYE")), QStringLiteral("900"));
        QCOMPARE(job->variables.value(QStringLiteral("D_KJF")), QStringLiteral("130"));
        // 8 % of 250.10, half each.
        const Ticket::DataSet sellers = job->dataSets.value(QStringLiteral("frxDB_FWCPS1"));
        QCOMPARE(sellers.rows.size(), 2);
        QCOMPARE(sellers.rows[0].value(0).toString(), QStringLiteral("张三"));
        // 8 % of 250.10 is 20.008 and half of it 10.004. QCOMPARE tolerates only a tiny relative
        // difference between doubles, so this passes only if the amount was rounded.
        QCOMPARE(sellers.rows[1].value(1).toDouble(), 10.0);

        // The total row has no ticket.
        QVERIFY(!CardTicket(shop.dm, 12, {{QStringLiteral("会员编码"), QStringLiteral("合计")}}));
        // 13's first row: the opening ticket with the new balance as stored.
        const auto opening = CardTicket(shop.dm, 13, RowValues(Run(shop, 13), 0));
        QVERIFY(opening);
        QCOMPARE(opening->title, QStringLiteral("会员办卡单"));
        // 500 is the 400 in cash plus the 100 by bank. The balance below is the stored 600 with
        // nothing added, whereas the deposit's ticket adds the 300 to reach 900.
        QCOMPARE(opening->variables.value(QStringLiteral("D_HJ")), QStringLiteral("500"));
        QCOMPARE(opening->variables.value(QStringLiteral("D_KYE")), QStringLiteral("600"));

        // Printed: the shipped card ticket filled with the deposit.
        QVERIFY(QDir().mkpath(TicketPrint::TemplateFolder()));
        // QFile::copy does not overwrite, so this fails if the template folder already holds a
        // ck.fr3.
        QVERIFY(QFile::copy(QFINDTESTDATA("../../templates/ck.fr3"), TicketPrint::TemplatePath(QStringLiteral("ck.fr3"))));
        const TicketPlan plan = TicketPrint::Prepare(*job);
        QVERIFY(plan.ticket.loaded);
        const QImage metrics(10, 10, QImage::Format_RGB32);
        const QString text = Ticket::Layout(plan.ticket.document, &metrics).texts(0).join(QLatin1Char('\n'));
        for (const QString &value : {QStringLiteral("会员续款单"), QStringLiteral("8001"), QStringLiteral("王芳"),
                                     QStringLiteral("250.10"), QStringLiteral("900"), QStringLiteral("张三")})
            QVERIFY2(text.contains(value), qPrintable(value));
        // With a printer installed the next call could put out real paper. QSKIP leaves the
        // function here and reports the test as skipped, although the checks above have run.
        if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("this machine has a printer");
        const TicketOutput::Result printed = TicketOutput::Print(*job);
        QVERIFY(printed.ticketPrinted);
        QCOMPARE(printed.files.size(), 1);
        QFile pdf(printed.files.first());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The first five bytes are the PDF signature, which shows that a PDF was written and not
        // just an empty file created.
        QVERIFY(pdf.read(5) == "%PDF-");
    }
};

SALON_TEST_MAIN(TestCardReports)
#include "tst_card_reports.moc"
