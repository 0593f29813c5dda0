// Card deposits: which card the lookup takes, the checks of "保存", the
// deposit points, what a deposit writes (balance, points, count rows,
// journal, log) and that a failed one writes nothing.
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "members/CardDeposit.h"
#include "members/MainCard.h"
#include "support/TestShop.h"

using namespace CardDeposit;
using MemberRecord::Payment;

namespace {
// S1 stored value (CKJF 10), H2 count card (CKJF empty), H3 discount card;
// members: K1 stored value with balance 100 and 5 points, referred by K9;
// K2 count card with two count items; lost, unopened, affiliated and
// discount cards; K9 the referrer with 1 point.
void fill(TestShop &shop)
{
    // CKJF works as a percentage of the money paid: with 10, a payment of 150.00 earns 15.00
    // points. H2 has none and earns nothing.
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (ID, BM, NAME, LB, VM, MZ, CKJF, CKTC, CKTCFS) VALUES "
                             "(1, 'S1', '储值卡', '1001', 0, 500, 10, 5, '1002'), "
                             "(2, 'H2', '次卡', '1002', 0, 300, NULL, 20, '1001'), "
                             "(3, 'H3', '折扣卡', '1003', 0, 0, 10, 0, NULL)"));
    // K7 names the type ZZ, which does not exist, for the lookup row about a missing type. K1
    // points to K9 through JS_MBM, which is how the referrer is found for the shared points.
    shop.exec(QStringLiteral("INSERT INTO BASE_KH (ID, BM, NAME, CARDNO, ICNO, HYCARD, KST, KZ, KYE, KJF, JS_MAN, JS_MBM) VALUES "
                             "(1, 'K1', '张三', 'A001', 'IC01', 'S1', 1, 0, 100, 5, '老王', 'K9'), "
                             "(2, 'K2', '李四', 'A002', NULL, 'H2', 1, 0, 30, 0, NULL, NULL), "
                             "(3, 'K3', '王五', 'A003', NULL, 'S1', 2, 0, 0, 0, NULL, NULL), "
                             "(4, 'K4', '赵六', 'A004', NULL, 'S1', 0, 0, 0, 0, NULL, NULL), "
                             "(5, 'K5', '钱七', 'A005', NULL, 'S1', 1, 1, 0, 0, NULL, NULL), "
                             "(6, 'K6', '孙八', 'A006', NULL, 'H3', 1, 0, 0, 0, NULL, NULL), "
                             "(7, 'K7', '周九', 'A007', NULL, 'ZZ', 1, 0, 0, 0, NULL, NULL), "
                             "(9, 'K9', '老王', 'A009', NULL, 'S1', 1, 0, 0, 1, NULL, NULL)"));
    // The stored JC of 7 is deliberate: a loaded sheet must show 0 there whatever the table holds.
    shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (ID, BM, JCXM, YC, JG, JC) VALUES "
                             "(1, 'K2', '100', 5, 20, 7), (2, 'K2', '101', 2, 150, 0)"));
    // Expected again as the operator of the journal row.
    shop.dm.CurUser = QStringLiteral("admin");
}

// Builds a payment with all amounts and shares filled in, because most tests pass it straight to
// Deposit without the check that would fill blank shares. Staff, manual number and remark stay
// empty.
Payment pay(const QString &cash, const QString &bank, const QString &account, const QString &debt = QStringLiteral("0"))
{
    Payment p;
    p.cash = cash;
    p.bank = bank;
    p.account = account;
    p.debt = debt;
    for (QString &s : p.shares) s = QStringLiteral("0");
    return p;
}

// Gets the card through the real lookup, so the tests hand Deposit the same snapshot that a window
// would.
Card cardOf(TestShop &shop, const QString &cardNo)
{
    const Lookup found = FindCard(shop.db(), cardNo, QStringLiteral("0"));
    // A missing card here is a mistake in the fixture, so the run is aborted before the empty
    // result is dereferenced.
    if (!found.card) qFatal("no card %s", qPrintable(cardNo));
    return *found.card;
}
} // namespace

class TestCardDeposit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lookup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icType");
        // One column holds either outcome, as the codes and the messages cannot be confused.
        QTest::addColumn<QString>("found"); // member code, or the message
        QTest::addColumn<QString>("k1Inner"); // another inner number for K1
        QTest::newRow("empty") << "" << "0" << EnterCardText << "";
        QTest::newRow("stored value") << "A001" << "0" << "K1" << "";
        QTest::newRow("count card") << "A002" << "0" << "K2" << "";
        QTest::newRow("lost") << "A003" << "0" << NoSuchMemberText << "";
        QTest::newRow("not opened") << "A004" << "0" << NoSuchMemberText << "";
        QTest::newRow("affiliated") << "A005" << "0" << NoSuchMemberText << "";
        // K7 is active, but without a row for its type it is treated like an unknown card.
        QTest::newRow("type missing") << "A007" << "0" << NoSuchMemberText << "";
        // The card exists and is active, so it gets a message about its kind and not the one for
        // unknown cards.
        QTest::newRow("discount card") << "A006" << "0" << KindRefusedText << "";
        // The inner number is accepted with reader kind 1. The same text with kind 2 finds
        // nothing.
        QTest::newRow("inner number, reader kind 1") << "IC01" << "1" << "K1" << "";
        QTest::newRow("inner number, other reader") << "IC01" << "2" << NoSuchMemberText << "";
        // The quote must reach the database as part of a value. If it were pasted into the SQL,
        // the condition would match every card.
        QTest::newRow("quote is plain text") << "A001' OR '1'='1" << "0" << NoSuchMemberText << "";
        // K1 (older) carries A002 as its inner number: the card A002 itself wins.
        QTest::newRow("card number before an older inner number") << "A002" << "1" << "K2" << "A002";
    }
    void lookup()
    {
        QFETCH(QString, text);
        QFETCH(QString, icType);
        QFETCH(QString, found);
        QFETCH(QString, k1Inner);
        TestShop shop;
        fill(shop);
        // Changed before the lookup, and just for the row that needs two cards competing for the
        // same text.
        if (!k1Inner.isEmpty()) shop.exec(QStringLiteral("UPDATE BASE_KH SET ICNO = ? WHERE BM = 'K1'"), {k1Inner});
        const Lookup l = FindCard(shop.db(), text, icType);
        // Reduces the result to one text: the member code when a card was found, otherwise the
        // message.
        QCOMPARE(l.card ? l.card->code : l.message, found);
    }

    void checks_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("manualNo");
        QTest::addColumn<QString>("settings"); // key=value,...
        QTest::addColumn<bool>("staff");
        QTest::addColumn<QString>("message");
        // The account amount is blank too, yet the cash is what gets reported, so the cash is
        // checked first.
        QTest::newRow("no cash") << "" << "" << "" << "" << false << "实收金额为空";
        QTest::newRow("no account amount") << "10" << "" << "" << "" << false << "请录入存款金额";
        // Both amounts are present, so the setting SYDBT is what makes the missing number an
        // error.
        QTest::newRow("manual number required") << "10" << "10" << "" << "SYDBT=1" << false << "手工单号必须添加。";
        // M1 is already in the journal. With SGDNO set this is refused, and the next row shows the
        // same number passing without it.
        QTest::newRow("manual number used") << "10" << "10" << "M1" << "SGDNO=1" << true << "手工单号重复不能结算。";
        QTest::newRow("used number, no test") << "10" << "10" << "M1" << "SGDNO=0" << true << "";
        // M2 has not been used, so the number passes its test and the missing employee is what
        // remains.
        QTest::newRow("staff required") << "10" << "10" << "M2" << "STYG=1,SGDNO=1" << false << "您没有选择服务的员工。";
        // Staff is required and given, and a blank manual number is fine while SYDBT is 0.
        QTest::newRow("accepted") << "10" << "10" << "" << "STYG=1,SYDBT=0" << true << "";
    }
    void checks()
    {
        QFETCH(QString, cash);
        QFETCH(QString, account);
        QFETCH(QString, manualNo);
        QFETCH(QString, settings);
        QFETCH(bool, staff);
        QFETCH(QString, message);
        TestShop shop;
        fill(shop);
        // An earlier deposit that has used up the manual number M1.
        shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (KST, BM, CARDNO, M_SDNO) VALUES (4, 'K1', 'A001', 'M1')"));
        // Splits a text such as STYG=1,SGDNO=1 into single settings. Skipping empty parts makes an
        // empty text set nothing at all.
        for (const QString &pair : settings.split(QLatin1Char(','), Qt::SkipEmptyParts))
            shop.dm.SetSysParam(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        Payment p = pay(cash, QStringLiteral("0"), account);
        p.manualNo = manualNo;
        // Blanks one share on purpose. An accepted check must write a 0 back into the payment, so
        // the payment is changed by the call and has to be passed as the same object to the
        // deposit afterwards.
        p.shares[1].clear();
        if (staff) p.staff[0] = QStringLiteral("Y1");
        const MemberRecord::Refusal r = CheckDeposit(p);
        QCOMPARE(r.message, message);
        if (message.isEmpty()) QCOMPARE(p.shares[1], QStringLiteral("0"));
    }

    void points_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QVariant>("ratio");
        QTest::addColumn<qint64>("cents");
        // (100 + 50) at 10 percent is 15.00 points, expressed as 1500 hundredths.
        QTest::newRow("cash and bank card") << "100" << "50" << QVariant(10.0) << qint64(1500);
        // A type without a ratio earns nothing, whatever is paid.
        QTest::newRow("no ratio") << "100" << "50" << QVariant() << qint64(0);
        // 0.25 at 10 percent is 2.5 hundredths, a tie that goes to the even 2. The next row is
        // 3.5, which goes to the even 4. Rounding halves upwards would give 3 in the first case
        // and fail.
        QTest::newRow("half to even, down") << "0.25" << "0" << QVariant(10.0) << qint64(2);
        QTest::newRow("half to even, up") << "0.35" << "0" << QVariant(10.0) << qint64(4);
        // 33.33 at 3 percent is 99.99 hundredths, which rounds to 100.
        QTest::newRow("cents") << "33.33" << "0" << QVariant(3.0) << qint64(100);
    }
    void points()
    {
        QFETCH(QString, cash);
        QFETCH(QString, bank);
        QFETCH(QVariant, ratio);
        QFETCH(qint64, cents);
        // The account amount is left at 0 because points come from the cash and the bank card.
        QCOMPARE(DepositPoints(pay(cash, bank, QStringLiteral("0")), ratio), cents);
    }

    // Balance, points and the journal money row, per kind of card.
    void deposit_data()
    {
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("account");
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("points");
        QTest::addColumn<double>("loggedKCK");
        // The balance grows by the account amount, 100 + 150.10, and the points by 10 percent of
        // the 150.10 paid, from 5 to 20.01.
        QTest::newRow("stored value") << "A001" << "100" << "50.10" << "150.10" << 250.10 << 20.01 << 150.10;
        // A negative account amount gives money back. Nothing was paid in, so the points stay at
        // 5.
        QTest::newRow("refund from the account") << "A001" << "0" << "0" << "-40.5" << 59.5 << 5.0 << -40.5;
        // For a count card the balance is cleared: the 30 it had is gone, the 100 is not credited,
        // and the journal shows 0 as well.
        QTest::newRow("count card keeps no money") << "A002" << "100" << "0" << "100" << 0.0 << 0.0 << 0.0;
    }
    void deposit()
    {
        QFETCH(QString, cardNo);
        QFETCH(QString, cash);
        QFETCH(QString, bank);
        QFETCH(QString, account);
        QFETCH(double, balance);
        QFETCH(double, points);
        QFETCH(double, loggedKCK);
        TestShop shop;
        fill(shop);
        const Card card = cardOf(shop, cardNo);
        // Read before the deposit, since the journal row is expected to hold the balance from
        // before and not the new one.
        const double before = shop.scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE CARDNO = ?"), {cardNo}).toDouble();
        Payment p = pay(cash, bank, account, QStringLiteral("12.5"));
        p.manualNo = QStringLiteral("S9");
        p.remark = QStringLiteral("续存");
        p.staff[0] = QStringLiteral("Y1");
        p.staff[2] = QStringLiteral("Y3");
        // Places 0 and 2 match the employees set above. The fractions are there to show how the
        // journal rounds them.
        p.shares = {QStringLiteral("33.3"), QStringLiteral("0"), QStringLiteral("66.7"), QStringLiteral("0")};
        // An empty sheet that was never loaded, so the deposit concerns money alone.
        CountSheet none;
        Deposit(shop.db(), card, none, p);

        QCOMPARE(shop.scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE CARDNO = ?"), {cardNo}).toDouble(), balance);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KJF FROM BASE_KH WHERE CARDNO = ?"), {cardNo}).toDouble(), points);
        // KST 4 marks the deposit rows of the journal.
        SqlQuery q(shop.db(), QStringLiteral("SELECT KYE, KCK, SCK, SXY, KQKM, KJF, KYC, M_SDNO, SM, SALE_MAN, SALE_MAN2, "
                                             "SALE_MAN3, TC1, TC3, OPT_MAN, HYCARD, KHNAME FROM KHCARD_LOG WHERE KST = 4"));
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), before);
        QCOMPARE(q.value(1).toDouble(), loggedKCK);
        QCOMPARE(q.value(2).toDouble(), Rounding::ToCents(cash) / 100.0);
        QCOMPARE(q.value(3).toDouble(), Rounding::ToCents(bank) / 100.0);
        QCOMPARE(q.value(4).toDouble(), 12.5);
        // The journal holds the member's new total in whole points, 20 for 20.01, and not the
        // points added by this deposit.
        QCOMPARE(q.value(5).toDouble(), double(qRound(points)));
        QCOMPARE(q.value(6).toInt(), 0);
        QCOMPARE(q.value(7).toString(), QStringLiteral("S9"));
        QCOMPARE(q.value(8).toString(), QStringLiteral("续存"));
        QCOMPARE(q.value(9).toString(), QStringLiteral("Y1"));
        // The second place had no employee and is stored as NULL, not as empty text.
        QVERIFY(q.value(10).isNull());
        QCOMPARE(q.value(11).toString(), QStringLiteral("Y3"));
        // Shares are stored as whole numbers: 33.3 becomes 33 and 66.7 becomes 67.
        QCOMPARE(q.value(12).toInt(), 33);
        QCOMPARE(q.value(13).toInt(), 67);
        QCOMPARE(q.value(14).toString(), QStringLiteral("admin"));
        QCOMPARE(q.value(15).toString(), card.typeCode);
        QCOMPARE(q.value(16).toString(), card.name);
        // Exactly one journal row, since the sheet had no items to report.
        QVERIFY(!q.next());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT OPT_TXT FROM BASE_LOG")).toString(),
                 LogText(cardNo, [&] {
                     // For a count card the log text is expected to show an account amount of 0,
                     // matching what was really credited.
                     Payment logged = p;
                     if (card.kind == QLatin1String("1002")) logged.account = QStringLiteral("0");
                     return logged;
                 }()));
    }

    // Counts added twice to one item, a new item, a removed item, counts
    // taken away, and counts the cashier used since the sheet was loaded.
    void counts()
    {
        TestShop shop;
        fill(shop);
        const Card card = cardOf(shop, QStringLiteral("A002"));
        CountSheet sheet;
        // Keeps the stored numbers as they are now. Deposit later works from the changes made to
        // this sheet, as the update further down shows.
        sheet.load(shop.db(), card.code);
        QCOMPARE(sheet.rows().size(), 2);
        QCOMPARE(sheet.rows()[0].JC, 0); // the scratch column starts at 0
        sheet.addCounts(0, 3, 1800);
        sheet.addCounts(0, 2, 1800);
        // The sheet shows 5 + 3 + 2 = 10 at once, although the table has not been touched yet.
        QCOMPARE(sheet.rows()[0].YC, 10);
        // A new item goes to the end of the sheet, so it is row 2 in the next call.
        sheet.add(QStringLiteral("102"));
        sheet.addCounts(2, 4, 5000);
        sheet.add(QStringLiteral("103")); // added, nothing put on it
        // Takes one of the two counts of item 101 away again.
        sheet.addCounts(1, -1, 15000);
        // Must come after the load: the sheet still believes in 5, while the table says 4.
        shop.exec(QStringLiteral("UPDATE BASE_KH_JC SET YC = 4 WHERE ID = 1")); // one use meanwhile
        Deposit(shop.db(), card, sheet, pay(QStringLiteral("90"), QStringLiteral("0"), QStringLiteral("0")));

        // The change of 5 is added to the current 4, giving 9. Writing the sheet's own 10 would
        // hand back the use that was made in between.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT YC || '/' || JG FROM BASE_KH_JC WHERE ID = 1")).toString(),
                 QStringLiteral("9/18.0"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT YC FROM BASE_KH_JC WHERE ID = 2")).toInt(), 1);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT YC || '/' || JG FROM BASE_KH_JC WHERE BM = 'K2' AND JCXM = '102'"))
                     .toString(),
                 QStringLiteral("4/50.0"));
        // The item is stored although no counts were put on it.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT YC FROM BASE_KH_JC WHERE BM = 'K2' AND JCXM = '103'")).toInt(), 0);
        // Journal rows are written for items that gained counts, with both additions to item 100
        // joined into one 5. Item 101, which lost one, and item 103, which got none, do not
        // appear.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(CCXM || ':' || KYC, ',') FROM "
                                            "(SELECT CCXM, KYC FROM KHCARD_LOG WHERE KST = 4 AND CCXM IS NOT NULL ORDER BY ID)"))
                     .toString(),
                 QStringLiteral("100:5,102:4"));

        // A fresh sheet sees the rows stored by the first deposit with no changes pending.
        CountSheet again;
        again.load(shop.db(), card.code);
        // Just marks the item in the sheet. The row disappears from the table with the deposit
        // that follows, which may have all its amounts at 0.
        again.remove(1);
        Deposit(shop.db(), card, again, pay(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH_JC WHERE ID = 2")).toInt(), 0);
        // Items 100, 102 and 103 remain, so removing one leaves its neighbours alone.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH_JC WHERE BM = 'K2'")).toInt(), 3);
    }

    void referrer_data()
    {
        QTest::addColumn<QString>("XFZSJF");
        QTest::addColumn<double>("referrerPoints");
        // K9 has 1 point and gets the same 15 as the buyer: 150 paid at 10 percent.
        QTest::newRow("shared") << "1" << 16.0;
        QTest::newRow("not shared") << "0" << 1.0;
    }
    void referrer()
    {
        QFETCH(QString, XFZSJF);
        QFETCH(double, referrerPoints);
        TestShop shop;
        fill(shop);
        // Has to be set before the deposit, which is where the setting takes effect.
        shop.dm.SetSysParam(QStringLiteral("XFZSJF"), XFZSJF);
        CountSheet none;
        const Result r = Deposit(shop.db(), cardOf(shop, QStringLiteral("A001")), none,
                                 pay(QStringLiteral("100"), QStringLiteral("50"), QStringLiteral("150")));
        QCOMPARE(r.referrerRewarded, XFZSJF == QLatin1String("1"));
        // Holds in both rows, because pointsAdded tells what the buyer earned whether or not the
        // referrer got a share. The text drops the decimals of 15.00.
        QCOMPARE(ReferrerRewardText(r.pointsAdded), QStringLiteral("奖励给介绍人 15 积分"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KJF FROM BASE_KH WHERE BM = 'K9'")).toDouble(), referrerPoints);
    }

    // The card changed after the lookup: the deposit is refused and writes nothing.
    void staleCardIsRefused_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        // A card that is lost or deleted counts as gone. One that is still active but carries
        // another number or type gets a different message, as the deposit would then rest on
        // outdated data.
        QTest::newRow("reported lost") << "UPDATE BASE_KH SET KST = 2 WHERE ID = 1" << CardGoneText;
        QTest::newRow("cancelled") << "DELETE FROM BASE_KH WHERE ID = 1" << CardGoneText;
        QTest::newRow("replaced by a new number") << "UPDATE BASE_KH SET CARDNO = 'B001' WHERE ID = 1"
                                                  << CardChangedText;
        QTest::newRow("type changed") << "UPDATE BASE_KH SET HYCARD = 'H2' WHERE ID = 1" << CardChangedText;
        // The new balance is the current 40 plus 50, not the 100 seen at the lookup plus 50.
        QTest::newRow("balance moved: still taken") << "UPDATE BASE_KH SET KYE = 40 WHERE ID = 1" << QString();
    }
    void staleCardIsRefused()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        TestShop shop;
        fill(shop);
        // Taken before the other change is made, so the snapshot is out of date when Deposit gets
        // it.
        const Card card = cardOf(shop, QStringLiteral("A001"));
        shop.exec(meanwhile);
        // Read after that change, so the comparison below detects a write by the deposit itself.
        // For the deleted card there is no value before or after.
        const QVariant before = shop.scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE ID = 1"));
        CountSheet none;
        const Result r = Deposit(shop.db(), card, none, pay(QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("50")));
        // An outdated card is reported through the result and not by an exception, so a caller has
        // to look at refusal even when the call returns normally.
        QCOMPARE(r.refusal, refusal);
        const int journal = shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG")).toInt();
        if (!refusal.isEmpty()) {
            QCOMPARE(shop.scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE ID = 1")), before);
            QCOMPARE(journal, 0);
            QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_LOG")).toInt(), 0);
        } else {
            QCOMPARE(shop.scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE ID = 1")).toDouble(), 90.0);
            // The accepted case leaves its money row, so an empty journal in the others is a real
            // finding.
            QCOMPARE(journal, 1);
        }
    }

    void failedDepositWritesNothing()
    {
        TestShop shop;
        fill(shop);
        // Lets the money row into the journal and rejects rows that name an item, so the failure
        // hits the count part of the deposit.
        shop.exec(QStringLiteral("CREATE TRIGGER no_counts BEFORE INSERT ON KHCARD_LOG WHEN NEW.CCXM IS NOT NULL "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        shop.dm.SetSysParam(QStringLiteral("XFZSJF"), QStringLiteral("1"));
        const Card card = cardOf(shop, QStringLiteral("A002"));
        CountSheet sheet;
        sheet.load(shop.db(), card.code);
        // Adding counts is what leads to a journal row with an item and so sets off the trigger.
        sheet.addCounts(0, 3, 2000);
        // A removal is pending as well, so the checks can show that it is undone together with the
        // rest.
        sheet.remove(1);
        // A database failure comes out as an exception, unlike the refusals for an outdated card.
        QVERIFY_THROWS_EXCEPTION(DbError, Deposit(shop.db(), card, sheet,
                                                  pay(QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0"))));
        // A completed deposit would have cleared the balance of this count card, so 30 proves that
        // the change was rolled back or not made.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE ID = 2")).toDouble(), 30.0);
        // Item 100 has not kept its added 3, and item 101 is still there.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(YC) FROM BASE_KH_JC WHERE BM = 'K2'")).toString(),
                 QStringLiteral("5,2"));
        // The trigger would have let the money row pass, so its absence shows that the deposit
        // succeeds or fails as one unit.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG")).toInt(), 0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_LOG")).toInt(), 0);
    }
};

SALON_TEST_MAIN(TestCardDeposit)
#include "tst_card_deposit.moc"
