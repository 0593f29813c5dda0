// Member points: the exchange held until it is saved, undoing an exchange,
// the cash-back's sums, checks and transaction, clearing and editing, and
// the gift grid's checks.
#include "care/Points.h"
#include "support/TestShop.h"

namespace {
// A stored-value card type, a main card K1 (card 8001, points as given), its
// affiliated card K2 (8002, 50 points) and a lost main card K3 (8003).
void addMembers(TestShop &shop, double points = 100)
{
    // K1, K2 and K3 all name this row in HYCARD. memberSearch expects its NAME, 金卡, to be
    // displayed in column 2 instead of the stored S1.
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ) VALUES ('S1', '金卡', '1001', 0, 500)"));
    // Only K1's points are bound as a parameter. K2 (50) and K3 (40) are fixed, so tests can check
    // that an operation on K1 leaves K2 alone. KZ 1 together with ZCARDNO 8001 is what makes K2
    // affiliated; KST 2 marks K3 as lost.
    shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, SEX, CARDNO, HYCARD, KST, KYE, KJF, KZ, ZCARDNO) VALUES "
                             "('K1', '王芳', '1002', '8001', 'S1', 1, 300, ?, 0, NULL), "
                             "('K2', '王芳副卡', '1002', '8002', 'S1', 1, 0, 50, 1, '8001'), "
                             "('K3', '李雷', '1001', '8003', 'S1', 2, 0, 40, 0, NULL)"),
              {points});
}

int addGift(TestShop &shop, const QString &name, double points, int stock)
{
    // The values bind in the order name, points, stock. JG stays at 10 because no test that calls
    // addGift looks at it.
    shop.exec(QStringLiteral("INSERT INTO BASE_LP (NAME, JG, JF, COU) VALUES (?, 10, ?, ?)"), {name, points, stock});
    // Takes the highest ID as the new row's, which holds while IDs grow with each insert, so this
    // must directly follow the INSERT.
    return shop.scalar(QStringLiteral("SELECT MAX(ID) FROM BASE_LP")).toInt();
}

double pointsOf(TestShop &shop, const QString &code)
{
    // Reads the table directly, not through Points::Exchange, so pending exchanges don't show here
    // until save() has written them. A NULL KJF would read as 0.0, the same as a cleared card.
    return shop.scalar(QStringLiteral("SELECT KJF FROM BASE_KH WHERE BM = ?"), {code}).toDouble();
}
} // namespace

// Qt Test runs a slot once for each row of the _data slot with the matching name. Tests that need
// a database build their own TestShop, so no row sees the points, stock or journal left by
// another.
class TestPoints : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exchangeAgainstPoints_data()
    {
        QTest::addColumn<double>("memberPoints");
        QTest::addColumn<double>("giftPoints");
        QTest::addColumn<int>("stock");
        QTest::addColumn<bool>("allowed");
        // The limit is inclusive: 100 points buy a gift of 100 and leave 0.
        QTest::newRow("exactly the points") << 100.0 << 100.0 << 5 << true;
        QTest::newRow("one point more") << 100.0 << 101.0 << 5 << false;
        // Points are compared with their fraction; rounding 99.99 to a whole number would wrongly
        // let this exchange through.
        QTest::newRow("fraction short") << 99.99 << 100.0 << 5 << false;
        // Stock doesn't limit an exchange. Here COU goes from 0 to -1 while the member pays 30 and
        // keeps 70.
        QTest::newRow("out of stock") << 100.0 << 30.0 << 0 << true;
    }
    void exchangeAgainstPoints()
    {
        QFETCH(double, memberPoints);
        QFETCH(double, giftPoints);
        QFETCH(int, stock);
        QFETCH(bool, allowed);
        TestShop shop;
        addMembers(shop, memberPoints);
        const int gift = addGift(shop, QStringLiteral("洗发水"), giftPoints, stock);

        Points::Exchange ex(shop.db());
        QVERIFY(ex.lookup(QStringLiteral("8001")));
        QVERIFY(ex.canExchange());
        // The index is a position in the loaded gift list, not BASE_LP.ID; with one gift in the
        // catalogue it is 0.
        const auto result = ex.exchange(0, QStringLiteral("admin"));
        QCOMPARE(result == Points::Exchange::Result::Done, allowed);
        // Nothing reaches the database before saving.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JF_LOG")).toInt(), 0);
        QCOMPARE(pointsOf(shop, QStringLiteral("K1")), memberPoints);
        // Also called after a refused exchange, where it must write nothing: the checks below then
        // expect the old points, the old stock and an empty journal.
        ex.save();

        QCOMPARE(pointsOf(shop, QStringLiteral("K1")), allowed ? memberPoints - giftPoints : memberPoints);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COU FROM BASE_LP WHERE ID = ?"), {gift}).toInt(),
                 allowed ? stock - 1 : stock);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JF_LOG")).toInt(), allowed ? 1 : 0);
        if (allowed) {
            // Joins the columns so that one comparison covers the whole journal row. In SQL,
            // joining NULL with || makes the whole result NULL, so FX is turned into 1 or 0 by IS
            // NULL first.
            const QVariant row = shop.scalar(
                QStringLiteral("SELECT LPID || '|' || LPNAME || '|' || LPCOU || '|' || DJF || '|' || KH_ID || '|' || "
                               "KH_NAME || '|' || KH_CARDNO || '|' || KH_JF || '|' || OPT_MAN || '|' || (FX IS NULL) "
                               "FROM JF_LOG"));
            // One decimal matches the way SQLite turns a real into text, 100.0 for 100. KH_JF is
            // the balance before the exchange: for the out-of-stock row DJF is 30.0 and KH_JF is
            // 100.0, not 70.0.
            QCOMPARE(row.toString(), QStringLiteral("%1|洗发水|1|%2|K1|王芳|8001|%3|admin|1")
                                         .arg(gift)
                                         .arg(giftPoints, 0, 'f', 1)
                                         .arg(memberPoints, 0, 'f', 1));
        }
    }

    void undo_data()
    {
        QTest::addColumn<bool>("giftDeleted");
        QTest::newRow("gift in the catalogue") << false;
        QTest::newRow("gift deleted since") << true;
    }
    void undo()
    {
        QFETCH(bool, giftDeleted);
        TestShop shop;
        addMembers(shop, 100);
        const int gift = addGift(shop, QStringLiteral("毛巾"), 30, 5);
        {
            // The inner scope ends this Exchange before the next one is made, so the undo below
            // works on rows read back from the database and not on pending ones.
            Points::Exchange first(shop.db());
            QVERIFY(first.lookup(QStringLiteral("8001")));
            first.exchange(0, QStringLiteral("admin"));
            // Two towels at 30 points take K1 from 100 to 40 and the stock from 5 to 3, the
            // starting point for the undo.
            first.exchange(0, QStringLiteral("admin"));
            first.save();
        }
        addGift(shop, QStringLiteral("梳子"), 10, 1); // keeps the catalogue non-empty
        // The journal rows stay behind when their gift is deleted, which leaves an undo with no
        // stock row to return the towel to.
        if (giftDeleted) shop.exec(QStringLiteral("DELETE FROM BASE_LP WHERE ID = ?"), {gift});

        Points::Exchange ex(shop.db());
        QVERIFY(ex.lookup(QStringLiteral("8001")));
        QCOMPARE(ex.journal().size(), 2);
        QCOMPARE(ex.member()->points, 40.0);
        // The undo is refused once the gift is gone. The save that follows must then leave both
        // journal rows and the 40 points as they were.
        QCOMPARE(ex.undo(0), !giftDeleted);
        ex.save();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JF_LOG")).toInt(), giftDeleted ? 2 : 1);
        // One undone exchange gives back its 30 points, 40 + 30 = 70, and one towel, 3 + 1 = 4.
        // Its journal row is removed; no counter-entry is added.
        QCOMPARE(pointsOf(shop, QStringLiteral("K1")), giftDeleted ? 40.0 : 70.0);
        if (!giftDeleted) QCOMPARE(shop.scalar(QStringLiteral("SELECT COU FROM BASE_LP WHERE ID = ?"), {gift}).toInt(), 4);
    }

    void changesMadeMeanwhileAreKept()
    {
        // A sale adds points and another window takes a towel between the
        // lookup and the save: both stay counted.
        TestShop shop;
        shop.dm.CurUser = QStringLiteral("admin");
        addMembers(shop, 100);
        const int gift = addGift(shop, QStringLiteral("毛巾"), 30, 5);
        Points::Exchange ex(shop.db());
        QVERIFY(ex.lookup(QStringLiteral("8001")));
        ex.exchange(0, QStringLiteral("admin"));
        // Changes the row behind the Exchange's back, after it has read 100 points and 5 towels.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET KJF = KJF + 12.5 WHERE BM = 'K1'"));
        shop.exec(QStringLiteral("UPDATE BASE_LP SET COU = COU - 1 WHERE ID = ?"), {gift});
        ex.save();
        // 100 + 12.5 - 30 = 82.5, and the stock is 5 - 1 - 1 = 3. Saving the figures read at
        // lookup would give 70 and 4 and lose the other window's work.
        QCOMPARE(pointsOf(shop, QStringLiteral("K1")), 82.5);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COU FROM BASE_LP WHERE ID = ?"), {gift}).toInt(), 3);

        // The member is read while the card holds 82.5, and the update below makes that figure
        // stale before CashBack runs.
        const auto member = Points::FindMember(shop.db(), QStringLiteral("8001"), true);
        shop.exec(QStringLiteral("UPDATE BASE_KH SET KJF = KJF + 10 WHERE BM = 'K1'"));
        QVERIFY(Points::CashBack(shop.dm, member, QStringLiteral("1"), 5.0).done);
        // 1 yuan at rate 5 costs 20 points: 82.5 + 10 - 20 = 72.5. Working from the stale member
        // would leave 62.5.
        QCOMPARE(pointsOf(shop, QStringLiteral("K1")), 72.5);
    }

    void exchangeAgainstHeldPoints_data()
    {
        QTest::addColumn<double>("meanwhile"); // the card's points when "保存" is pressed
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("journal"); // KH_JF of the rows written
        QTest::addColumn<double>("pointsAfter");
        // Both pending exchanges cost 30, so the save needs 60 points. Each journal row carries
        // the balance just before it, hence 100.0 and then 70.0.
        QTest::newRow("nothing spent") << 100.0 << true << "100.0,70.0" << 40.0;
        // KH_JF is worked out again from the points held at the save: 80.0 and 50.0, not the 100.0
        // and 70.0 seen when the gifts were chosen.
        QTest::newRow("spent, still enough") << 80.0 << true << "80.0,50.0" << 20.0;
        QTest::newRow("spent exactly to zero") << 60.0 << true << "60.0,30.0" << 0.0;
        // 50 points would cover one towel but not both. The save is all or nothing, so neither is
        // written and points and stock stay put.
        QTest::newRow("spent, too few left") << 50.0 << false << "" << 50.0;
    }
    void exchangeAgainstHeldPoints()
    {
        QFETCH(double, meanwhile);
        QFETCH(bool, saved);
        QFETCH(QString, journal);
        QFETCH(double, pointsAfter);
        TestShop shop;
        addMembers(shop, 100);
        const int gift = addGift(shop, QStringLiteral("毛巾"), 30, 5);
        Points::Exchange ex(shop.db());
        QVERIFY(ex.lookup(QStringLiteral("8001")));
        ex.exchange(0, QStringLiteral("admin"));
        ex.exchange(0, QStringLiteral("admin"));
        shop.exec(QStringLiteral("UPDATE BASE_KH SET KJF = ? WHERE BM = 'K1'"), {meanwhile}); // a sale paid by points
        QCOMPARE(ex.save(), saved);
        const auto written = [&] {
            // The inner SELECT puts the rows in ID order before they are joined. With no rows
            // GROUP_CONCAT gives NULL, which toString() turns into the empty string expected by
            // the refused case.
            return shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(KH_JF) FROM (SELECT KH_JF FROM JF_LOG ORDER BY ID)"))
                .toString();
        };
        QCOMPARE(written(), journal);
        QCOMPARE(pointsOf(shop, QStringLiteral("K1")), pointsAfter);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COU FROM BASE_LP WHERE ID = ?"), {gift}).toInt(), saved ? 3 : 5);
        if (saved) return;
        // The window now shows what is held less what is pending; one exchange
        // undone, the rest fits.
        QCOMPARE(ex.member()->points, -10.0);
        // Undoing a row that was never saved only shrinks what is pending. The other towel then
        // fits: 50 - 30 = 20, with 50.0 journalled as the balance before it.
        QVERIFY(ex.undo(1));
        QVERIFY(ex.save());
        QCOMPARE(written(), QStringLiteral("50.0"));
        QCOMPARE(pointsOf(shop, QStringLiteral("K1")), 20.0);
    }

    void cashBackAgainstHeldPoints_data()
    {
        QTest::addColumn<double>("meanwhile"); // the card's points when "兑换" is pressed
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("pointsAfter");
        // 2.5 yuan at 5 yuan per 100 points takes 50 points; the lookup read 100.
        QTest::newRow("spent, still enough") << 60.0 << Points::CashBackDoneText << 10.0;
        QTest::newRow("spent exactly to the cash") << 50.0 << Points::CashBackDoneText << 0.0;
        // One hundredth short of the 50 points needed is enough to refuse, although the member
        // passed in still says 100.
        QTest::newRow("spent, too few left") << 49.99 << Points::NotEnoughText << 49.99;
        QTest::newRow("all spent") << 0.0 << Points::NotEnoughText << 0.0;
    }
    void cashBackAgainstHeldPoints()
    {
        QFETCH(double, meanwhile);
        QFETCH(QString, message);
        QFETCH(double, pointsAfter);
        TestShop shop;
        addMembers(shop, 100);
        const auto member = Points::FindMember(shop.db(), QStringLiteral("8001"), true);
        // Runs after FindMember, so CashBack gets a member with outdated points and has to check
        // the balance in the database itself.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET KJF = ? WHERE BM = 'K1'"), {meanwhile});
        QCOMPARE(Points::CashBack(shop.dm, member, QStringLiteral("2.5"), 5.0).message, message);
        QCOMPARE(pointsOf(shop, QStringLiteral("K1")), pointsAfter);
        const bool done = message == Points::CashBackDoneText;
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JF_LOG")).toInt(), done ? 1 : 0);
        // The journal records the balance found when the cash is paid, for example 60, and not the
        // 100 from the lookup.
        if (done) QCOMPARE(shop.scalar(QStringLiteral("SELECT KH_JF FROM JF_LOG")).toDouble(), meanwhile);
    }

    void newLookupDropsPending()
    {
        TestShop shop;
        addMembers(shop, 100);
        const int gift = addGift(shop, QStringLiteral("毛巾"), 30, 5);
        Points::Exchange ex(shop.db());
        QVERIFY(ex.lookup(QStringLiteral("8001")));
        ex.exchange(0, QStringLiteral("admin"));
        // Looking up the same card again starts afresh: the pending towel is dropped, and points,
        // stock and journal are back to what the database holds.
        QVERIFY(ex.lookup(QStringLiteral("8001")));
        QCOMPARE(ex.member()->points, 100.0);
        QCOMPARE(ex.gifts().at(0).stock, 5);
        QVERIFY(ex.journal().isEmpty());
        // A failed lookup also clears the member found before. Otherwise canExchange() would stay
        // true and a gift could be charged to the previous card.
        QVERIFY(!ex.lookup(QStringLiteral("9999")));
        QVERIFY(!ex.canExchange());
        // With no member and nothing pending, a save must leave the stock at 5.
        ex.save();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COU FROM BASE_LP WHERE ID = ?"), {gift}).toInt(), 5);
    }

    void cashSums_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<double>("points");
        // The rate is yuan per 100 points, so the points are cash x 100 / rate: 12.5 x 100 / 5 =
        // 250.
        QTest::newRow("rate 5") << 5.0 << "12.5" << 250.0;
        QTest::newRow("empty box") << 5.0 << "" << 0.0;
        // A rate of 0 gives 0 points instead of a division by zero.
        QTest::newRow("no rate") << 0.0 << "12.5" << 0.0;
        // 100 / 32 = 3.125 and 300 / 32 = 9.375 are exact in binary, so both are true ties at two
        // decimals. They go to the even digit, 3.12 and 9.38; plain rounding up would give 3.13
        // for the first.
        QTest::newRow("half to even down") << 32.0 << "1" << 3.12;
        QTest::newRow("half to even up") << 32.0 << "3" << 9.38;
        QTest::newRow("third") << 3.0 << "1" << 33.33;
    }
    void cashSums()
    {
        QFETCH(double, rate);
        QFETCH(QString, cash);
        QFETCH(double, points);
        QCOMPARE(Points::PointsForCash(cash, rate), points);
    }

    void availableCash()
    {
        // The reverse sum: 1234 points x 5 / 100 = 61.70 yuan. A rate of 0 simply offers 0.00.
        QCOMPARE(Points::AvailableCashText(5, 1234), QStringLiteral("61.70元"));
        QCOMPARE(Points::AvailableCashText(0, 1234), QStringLiteral("0.00元"));
        TestShop shop;
        // A parameter that is not set and one that isn't a number both read as rate 0, which
        // cashBack's "no rate set" row shows being refused.
        QCOMPARE(Points::CashRate(shop.dm), 0.0);
        shop.dm.SetSysParam(QStringLiteral("SY_JF_M"), QStringLiteral("abc"));
        QCOMPARE(Points::CashRate(shop.dm), 0.0);
        shop.dm.SetSysParam(QStringLiteral("SY_JF_M"), QStringLiteral("5"));
        QCOMPARE(Points::CashRate(shop.dm), 5.0);
    }

    void cashBack_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("pointsAfter");
        QTest::newRow("paid") << "8001" << 5.0 << "2.5" << Points::CashBackDoneText << 50.0;
        QTest::newRow("all the points") << "8001" << 5.0 << "5" << Points::CashBackDoneText << 0.0;
        // 5.01 yuan needs 100.2 points, just over the 100 held.
        QTest::newRow("too much") << "8001" << 5.0 << "5.01" << Points::NotEnoughText << 100.0;
        QTest::newRow("zero cash") << "8001" << 5.0 << "0" << Points::BadCashText << 100.0;
        QTest::newRow("no rate set") << "8001" << 0.0 << "1" << Points::NoRateText << 100.0;
        // An affiliated card gets no payment and no message. pointsAfter is always K1's balance,
        // so it stays at 100 here too.
        QTest::newRow("affiliated card") << "8002" << 5.0 << "1" << QString() << 100.0;
    }
    void cashBack()
    {
        QFETCH(QString, card);
        QFETCH(double, rate);
        QFETCH(QString, cash);
        QFETCH(QString, message);
        QFETCH(double, pointsAfter);
        TestShop shop;
        shop.dm.CurUser = QStringLiteral("admin");
        addMembers(shop, 100);
        const auto member = Points::FindMember(shop.db(), card, true);
        const auto outcome = Points::CashBack(shop.dm, member, cash, rate);
        QCOMPARE(outcome.message, message);
        QCOMPARE(pointsOf(shop, QStringLiteral("K1")), pointsAfter);
        // K2 keeps its own 50 points in every row, including the one where its card is the one
        // presented.
        QCOMPARE(pointsOf(shop, QStringLiteral("K2")), 50.0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JF_LOG")).toInt(), outcome.done ? 1 : 0);
        if (outcome.done) {
            // A cash-back row holds the yuan paid in FX and has no LPNAME; an exchange row is the
            // other way round, with a gift name and a NULL FX.
            QCOMPARE(shop.scalar(QStringLiteral("SELECT FX FROM JF_LOG")).toDouble(), cash.toDouble());
            QCOMPARE(shop.scalar(QStringLiteral("SELECT DJF FROM JF_LOG")).toDouble(), 100 - pointsAfter);
            QCOMPARE(shop.scalar(QStringLiteral("SELECT KH_JF FROM JF_LOG")).toDouble(), 100.0);
            QVERIFY(shop.scalar(QStringLiteral("SELECT LPNAME FROM JF_LOG")).isNull());
        }
    }

    void cashBackRollsBack()
    {
        TestShop shop;
        addMembers(shop, 100);
        // Makes any insert into JF_LOG fail, so the cash-back breaks off partway. Points and
        // journal must change together or not at all.
        shop.exec(QStringLiteral("CREATE TRIGGER jf_fail BEFORE INSERT ON JF_LOG BEGIN SELECT RAISE(ABORT, 'full'); END"));
        const auto member = Points::FindMember(shop.db(), QStringLiteral("8001"), true);
        bool raised = false;
        // The failure has to reach the caller. Its type doesn't matter here, only that it isn't
        // swallowed.
        try {
            Points::CashBack(shop.dm, member, QStringLiteral("1"), 5);
        } catch (...) {
            raised = true;
        }
        QVERIFY(raised);
        QCOMPARE(pointsOf(shop, QStringLiteral("K1")), 100.0);
    }

    void clearAndEdit()
    {
        TestShop shop;
        addMembers(shop, 100);
        const QVariant lost = shop.scalar(QStringLiteral("SELECT ID FROM BASE_KH WHERE BM = 'K3'"));
        Points::ClearPoints(shop.db(), lost); // a lost card may be cleared
        QCOMPARE(pointsOf(shop, QStringLiteral("K3")), 0.0);
        // Clears main cards only: K1 drops to 0 while the affiliated K2 keeps its 50.
        Points::ClearAllPoints(shop.db());
        QCOMPARE(pointsOf(shop, QStringLiteral("K1")), 0.0);
        QCOMPARE(pointsOf(shop, QStringLiteral("K2")), 50.0);
        // SetPoints replaces the balance and doesn't turn a lost card away; that check is
        // CanEditPoints, which the caller has to make. Two decimals are kept, with 12.345 going up
        // to 12.35.
        Points::SetPoints(shop.db(), lost, 12.345);
        QCOMPARE(pointsOf(shop, QStringLiteral("K3")), 12.35);
    }

    void canEdit_data()
    {
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<bool>("editable");
        QTest::newRow("active") << QVariant(1) << true;
        QTest::newRow("not opened") << QVariant(0) << false;
        QTest::newRow("lost") << QVariant(2) << false;
        // A NULL state counts as not editable; only state 1 passes in these rows.
        QTest::newRow("null") << QVariant() << false;
    }
    void canEdit()
    {
        QFETCH(QVariant, state);
        QFETCH(bool, editable);
        QCOMPARE(Points::CanEditPoints(state), editable);
    }

    void memberSearch_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("codes");
        // An empty search value means no filter. K2 is still missing because the list holds main
        // cards only.
        QTest::newRow("all main cards") << 0 << "" << QStringList{"K1", "K3"};
        QTest::newRow("name part") << 0 << "王" << QStringList{"K1"};
        // 800 is also part of K2's number 8002, so this shows that the main-card filter stays on
        // during a search.
        QTest::newRow("card part") << 2 << "800" << QStringList{"K1", "K3"};
        // The typed % is looked for as a character. Taken as a LIKE wildcard it would match every
        // card.
        QTest::newRow("wildcard literal") << 2 << "%" << QStringList{};
        // A quote is plain search text too: it finds nothing and must not break the SQL statement.
        QTest::newRow("quote") << 0 << "'" << QStringList{};
    }
    void memberSearch()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QStringList, codes);
        TestShop shop;
        addMembers(shop);
        ListModel model(shop.db(), QStringLiteral("BASE_KH"));
        Points::SetupMemberList(model);
        Points::LoadMembers(model, Points::SearchField(field), value);
        // Loads the remaining rows first, so that rowCount() covers the whole result and not just
        // a part fetched so far.
        model.fetchAll();
        QStringList got;
        for (int r = 0; r < model.rowCount(); ++r) got << model.value(r, QStringLiteral("BM")).toString();
        QCOMPARE(got, codes);
        if (!got.isEmpty()) QCOMPARE(model.displayText(0, 2), QStringLiteral("金卡"));
    }

    void giftGrid_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("complaint");
        QTest::newRow("number") << "12.5" << 12.5 << false;
        QTest::newRow("letters") << "abc" << 0.0 << true;
        // A leading minus is refused like letters are: the cell keeps 0 and the complaint is
        // shown.
        QTest::newRow("sign first") << "-3" << 0.0 << true;
    }
    void giftGrid()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(bool, complaint);
        TestShop shop;
        // Has to exist before the model is edited, as it collects the messages checked below.
        ScriptedMsg msg;
        Points::GiftModel model(shop.db());
        model.load();
        const int r = model.append();
        model.setData(model.index(r, 1), typed, Qt::EditRole);
        QCOMPARE(model.value(r, QStringLiteral("JG")).toDouble(), stored);
        QCOMPARE(msg.texts().contains(Points::BadNumberText), complaint);
        // The row is refused for its missing name but stays in the model, so filling in the name
        // and posting again stores the same row.
        QVERIFY(!model.post()); // no name yet
        QCOMPARE(msg.last(), Points::NoNameText);
        model.setData(model.index(r, 0), QStringLiteral("护手霜"), Qt::EditRole);
        QVERIFY(model.post());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT JG FROM BASE_LP WHERE NAME = '护手霜'")).toDouble(), stored);
    }
};

// The Q_OBJECT class is declared in this .cpp, so the moc output has to be included after it, as
// done below.
SALON_TEST_MAIN(TestPoints)
#include "tst_points.moc"
