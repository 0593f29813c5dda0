// Settlement without the window: the checks, the writes of one settlement in
// one transaction, and a failure at any write leaving every table as before.
#include "cashier/Settlement.h"
#include "core/Rounding.h"
#include "support/SettlementFixture.h"

using namespace SettlementFixture;

namespace {
// Every fixed clock set up from this string makes the dates written by a settlement comparable as
// plain text. Its date part also sits inside the expected stock-out number CK2026060200000000, so
// changing the day here means changing that number in storedValueSettlement as well.
const QString Today = QStringLiteral("2026-06-02 10:00:00");
} // namespace

// Each test drives a CashierDesk on a fresh shop database, with scripted messages and prompts in
// place of the window, then reads the tables back with SQL. Money is compared in whole cents, so
// no comparison of amounts depends on floating-point equality. Tests that expect a refusal take a
// snapshot of the tables after their setup and compare it after the click, so the rows the setup
// itself wrote do not count as changes.
class TestSettlement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each check says its message and writes nothing.
    void checks_data()
    {
        // An empty setup means one ordinary service line with a stylist. Such a bill has nothing
        // else wrong with it, so only the setting in the first column can cause the refusal.
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("no lines") << "" << "empty" << CashierDesk::EmptyBillText;
        QTest::newRow("manual number required") << "SYDBT=1" << "" << Settlement::ManualNoRequiredText;
        QTest::newRow("manual number used") << "SGDNO=1" << "usedManual" << Settlement::ManualNoUsedText;
        QTest::newRow("no staff") << "STYG=1" << "noStaff" << Settlement::NoStaffText;
        QTest::newRow("counts short") << "" << "counts" << Settlement::CountsShortText;
        QTest::newRow("balance short") << "SY_KBXF=1" << "balance" << Settlement::BalanceShortText;
        QTest::newRow("count card, other items") << "" << "countCardProduct" << Settlement::CountCardOtherItemsText;
        QTest::newRow("count card, no counts") << "" << "countCardEmpty" << Settlement::CountCardEmptyText;
        QTest::newRow("negative due") << "" << "negative" << Settlement::NegativeDueText;
    }
    // The slot builds a bill that breaks one rule, clicks settle and expects one message,
    // unchanged tables and a bill still in state New. New rather than Held shows that the check
    // stops the settlement before the draft is even stored.
    void checks()
    {
        QFETCH(QString, settings);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        TestShop shop;
        CashierRows::Fill(shop);
        FixedClock clock(Today);
        Store(settings);
        ScriptedMsg msg;
        ScriptedPrompts prompts;
        // The payment would be accepted if it were asked for. A check that let the bill through
        // would therefore show up in the payments count, which must stay 0.
        prompts.pay = [](PaymentModel &) { return true; };
        CashierDesk desk(shop.db(), prompts);
        desk.BtnNewClick();
        SalesBill &bill = *desk.bill();
        // The number M9 is already on another bill, XS7, with the settled status 1002. The current
        // bill then takes the same number, which makes it a duplicate.
        if (setup == QLatin1String("usedManual")) {
            shop.exec("INSERT INTO XS_DAN (ID, DNO, M_SDNO, DSTATUS) VALUES (7, 'XS7', 'M9', '1002')");
            bill.head().set("M_SDNO", QStringLiteral("M9"));
        }
        if (setup.startsWith(QLatin1String("countCard")))
            MakeMember(bill, CashierRows::CountMember, CashierRows::CountCard);
        else if (setup == QLatin1String("counts") || setup == QLatin1String("balance"))
            MakeMember(bill, CashierRows::StoredValueMember, CashierRows::StoredValueCard);
        // The member keeps the row for the count item but with nothing left on it, so the refusal
        // comes from the remaining count and not from a missing row.
        if (setup == QLatin1String("countCardEmpty")) shop.exec("UPDATE BASE_KH_JC SET YC = 0 WHERE BM = 'K101'");
        if (setup != QLatin1String("empty")) {
            // The price of 600 is meant to exceed what the stored-value card can cover, while 100
            // serves the other cases. A null stylist is the whole difference of the "noStaff"
            // case.
            BillRow &line = AddLine(bill, SalesBill::Service, CashierRows::Cut, setup == "balance" ? 600 : 100, 1,
                                    setup == QLatin1String("noStaff") ? QString() : CashierRows::StylistA);
            // JCXF 1 has the line paid from the member's counts instead of money. Four are asked
            // for, more than the card has left.
            if (setup == QLatin1String("counts")) {
                line.set("CP_COU", 4);
                line.set("JCXF", 1);
            }
            if (setup == QLatin1String("countCardEmpty")) {
                line.set("JCXF", 1);
                line.set("CP_HJ", 0);
            }
            if (setup == QLatin1String("countCardProduct")) AddLine(bill, SalesBill::Product, CashierRows::Shampoo, 58, 1);
            // The cells above are set directly on the row, so the totals are refreshed once the
            // last line is in place. For "negative" the discount is entered afterwards: 100 − 150
            // leaves −50 due.
            bill.UpdateTotals();
            if (setup == QLatin1String("negative")) bill.head().set("M_YH", 150); // more than the total
        }
        const QString before = Snapshot(shop);
        QVERIFY(!desk.Btn_JSClick());
        // The whole list is compared, so a second message after the first would fail the test too.
        QCOMPARE(msg.texts(), QStringList{message});
        QCOMPARE(Snapshot(shop), before);
        QCOMPARE(prompts.payments, 0);
        QVERIFY(desk.bill());
        QCOMPARE(desk.bill()->state(), SalesBill::State::New);
    }

    // One stored-value settlement writes every table, each figure in cents.
    void storedValueSettlement()
    {
        TestShop shop;
        CashierRows::Fill(shop);
        FixedClock clock(Today);
        // JFXF_JSR_XF is the spend a member must reach before the referrer is rewarded, and
        // JFJL_JSR_XF is that reward in points. XFZSJF adds the bill's own points for the
        // referrer, KAUTOSJ allows the upgrade and SYSPEAK the spoken amount, so this one
        // settlement passes through all of these branches.
        Store("JFXF_JSR_XF=100;JFJL_JSR_XF=50;XFZSJF=1;KAUTOSJ=1;SYSPEAK=1");
        ScriptedMsg msg;
        RecordedSpeech speech;
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        FullBill(shop, desk);
        // Messages from building the bill are dropped here, so the list compared at the end holds
        // only what the settlement said.
        msg.clear();
        QCOMPARE(qRound64(desk.bill()->head().number("M_YS") * 100), 41600); // 300 + 2 × 58
        // The lambda stands for the cashier in the payment dialog: it enters the card amount, and
        // the result of Confirm becomes the result of the dialog.
        prompts.pay = [](PaymentModel &pay) {
            pay.SetAmount(Field::Card, QStringLiteral("416"));
            return pay.Confirm({});
        };
        QVERIFY(desk.Btn_JSClick());
        const QString no = desk.bill()->billNo();
        QCOMPARE(desk.bill()->state(), SalesBill::State::Settled);

        // Bill: settled, paid by card, the old type, the kind, the points.
        QCOMPARE(shop.scalar("SELECT DSTATUS FROM XS_DAN WHERE DNO = ?", {no}).toString(), QStringLiteral("1002"));
        // 1001 marks a bill paid through the payment dialog. A bill paid purely from counts gets
        // 1002 instead, as countCard checks.
        QCOMPARE(shop.scalar("SELECT JS_TYPE FROM XS_DAN WHERE DNO = ?", {no}).toInt(), 1001);
        // The bill keeps T1, the type the member had when buying, although the same settlement
        // moves the member to T3 further down.
        QCOMPARE(shop.scalar("SELECT HYCARD FROM XS_DAN WHERE DNO = ?", {no}).toString(), QStringLiteral("T1"));
        QCOMPARE(Cents(shop, "SELECT M_HY FROM XS_DAN WHERE DNO = ?", {no}), 41600);
        // Points: shampoo 116 × 5% + 5 = 10.80; perm 300 × 10% = 30; cut 50 × 10% = 5.
        const qint64 points = Cents(shop, "SELECT X_JF FROM XS_DAN WHERE DNO = ?", {no});
        // 10.80 + 30 + 5 = 45.80 points. The cut earns points although it adds nothing to the 416
        // due, since that sum is only the perm and the two shampoos.
        QCOMPARE(points, 4580);
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_CPS WHERE DNO = ?", {no}).toInt(), 3);
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_XHS WHERE DNO = ?", {no}).toInt(), 1);

        // Member: balance, points, spend, dates, upgraded type.
        QCOMPARE(Cents(shop, "SELECT KYE FROM BASE_KH WHERE BM = 'K100'"), 100000 - 41600);
        QCOMPARE(Cents(shop, "SELECT KJF FROM BASE_KH WHERE BM = 'K100'"), 2000 + points);
        QCOMPARE(Cents(shop, "SELECT XFSUM FROM BASE_KH WHERE BM = 'K100'"), 10000 + 41600);
        QCOMPARE(shop.scalar("SELECT LDATE FROM BASE_KH WHERE BM = 'K100'").toString(), Today);
        QCOMPARE(shop.scalar("SELECT HYCARD FROM BASE_KH WHERE BM = 'K100'").toString(), QStringLiteral("T3"));
        QCOMPARE(shop.scalar("SELECT YC FROM BASE_KH_JC WHERE BM = 'K100' AND JCXM = 'F01'").toInt(), 2);

        // Referrer: 50 for the threshold plus the bill's points.
        QCOMPARE(Cents(shop, "SELECT KJF FROM BASE_KH WHERE BM = 'K102'"), 5000 + points);
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM JL_LOG WHERE JL_KHBM = 'K102' AND JLTYPE = 2 AND CARDNO = 'C1001' "
                             "AND JL_KHNAME = '折扣会员'")
                     .toInt(),
                 1);
        QCOMPARE(Cents(shop, "SELECT JL_JF FROM JL_LOG"), 5000 + points);

        // Stock: one stock-out of kind 2 for the bill, the products lowered.
        QCOMPARE(shop.scalar("SELECT RU_DNO FROM JXC_DAN WHERE DY_DNO = ? AND DLB = 2 AND DSTATUS = '1002'", {no})
                     .toString(),
                 QStringLiteral("CK2026060200000000"));
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM JXC_CPS WHERE CP_DNO = 'CK2026060200000000' AND BM = 'P01' "
                             "AND CP_COU = 2 AND CP_LB = '01'")
                     .toInt(),
                 1);
        QCOMPARE(shop.scalar("SELECT FKC FROM BASE_CP WHERE BM = 'P01'").toInt(), 18);
        QCOMPARE(shop.scalar("SELECT SDATE FROM BASE_CP WHERE BM = 'P01'").toString(), Today);
        // Consumables are used up in fractions, so this stock is read as a double where the
        // products are read as whole numbers.
        QCOMPARE(shop.scalar("SELECT FKC FROM BASE_CP WHERE BM = 'X01'").toDouble(), 48.5);
        // Bed and tag free.
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM BASE_CWSP WHERE ST = 0 AND DNO IS NULL AND STDATE IS NULL").toInt(),
                 2);

        // After the commit: the reward and the upgrade said, the amount spoken.
        QCOMPARE(msg.texts(), (QStringList{QStringLiteral("奖励给介绍人 %1 积分").arg(50 + points / 100.0),
                                           QStringLiteral("根据您的消费额度，您的卡升级为 折扣卡")}));
        QCOMPARE(speech.said, QStringList{Receipts::AmountSentence(QStringLiteral("416"))});

        // Settled once: a second settlement is refused and writes nothing.
        msg.clear();
        // The snapshot is taken after the first settlement, so a second click that took the
        // balance, the stock or the points again would show as a difference.
        const QString after = Snapshot(shop);
        QVERIFY(!desk.Btn_JSClick());
        QCOMPARE(msg.texts(), QStringList{Settlement::SettledText});
        QCOMPARE(Snapshot(shop), after);
    }

    // Every figure of a member's settlement under the settings that move
    // them, in cents: three styling at 12.34 and a shampoo at 58 for the
    // stored-value member (services 0.9, products 0.95; points 10% of
    // services, 5% of products plus 5 a shampoo), referred by K102.
    void settingCombinations_data()
    {
        QTest::addColumn<QString>("settings");
        // The start values are whole yuan and whole points and go into the table as they are,
        // while the expected lists hold cents. A start of 500 and a bill of 88.42 therefore give
        // 41158.
        QTest::addColumn<QList<qint64>>("start"); // the member's KYE, KJF, XFSUM before
        QTest::addColumn<QString>("pay");   // card, points, free
        QTest::addColumn<QList<qint64>>("bill"); // M_YS, M_HY, M_XJ, M_JF, M_MD, X_JF
        QTest::addColumn<QList<qint64>>("member"); // KYE, KJF, XFSUM, the referrer's KJF
        QTest::addColumn<QString>("type");  // the member's card type after
        QTest::addColumn<int>("stock");     // shampoo on hand after (20 before)
        using L = QList<qint64>;
        // The spend of 900 is placed so that a bill of 88.42 brings it to 988.42. That is above
        // the limit of 950 used by the threshold and upgrade rows and below the 1000 of the row
        // that must not reward.
        const L start{500, 200, 900};
        // 33.318 → 33.32, 55.1 → 55.10; points 3.332 + 7.755 = 11.087.
        QTest::newRow("two decimals") << "SY_SSWR=0" << start << "card" << L{8842, 8842, 0, 0, 0, 1109}
                                      << L{41158, 21109, 98842, 0} << "T1" << 19;
        // The lines become 33 and 55, so 88 is due. The points follow the rounded amounts: 3.3 +
        // 2.75 + 5 = 11.05.
        QTest::newRow("whole number") << "SY_SSWR=1" << start << "card" << L{8800, 8800, 0, 0, 0, 1105}
                                      << L{41200, 21105, 98800, 0} << "T1" << 19;
        // 33.3 and 55.1; points 3.33 + 7.755 = 11.085.
        QTest::newRow("one decimal") << "SY_SSWR=2" << start << "card" << L{8840, 8840, 0, 0, 0, 1109}
                                     << L{41160, 21109, 98840, 0} << "T1" << 19;
        QTest::newRow("nearest whole") << "SY_SSWR=3" << start << "card" << L{8800, 8800, 0, 0, 0, 1105}
                                       << L{41200, 21105, 98800, 0} << "T1" << 19;
        // The setting changes no amount. Only the stock differs: it stays at 20 and no stock-out
        // document is written.
        QTest::newRow("products not from stock") << "SY_CPBCK=1" << start << "card" << L{8842, 8842, 0, 0, 0, 1109}
                                                 << L{41158, 21109, 98842, 0} << "T1" << 20;
        QTest::newRow("referrer gets the points") << "XFZSJF=1" << start << "card" << L{8842, 8842, 0, 0, 0, 1109}
                                                  << L{41158, 21109, 98842, 1109} << "T1" << 19;
        // The threshold is compared with the member's accumulated spend including this bill,
        // 988.42, and not with the bill alone. The referrer gets 30 + 11.09 = 41.09.
        QTest::newRow("referrer past the threshold")
            << "XFZSJF=1;JFXF_JSR_XF=950;JFJL_JSR_XF=30" << start << "card" << L{8842, 8842, 0, 0, 0, 1109}
            << L{41158, 21109, 98842, 3000 + 1109} << "T1" << 19;
        QTest::newRow("referrer below the threshold")
            << "JFXF_JSR_XF=1000;JFJL_JSR_XF=30" << start << "card" << L{8842, 8842, 0, 0, 0, 1109}
            << L{41158, 21109, 98842, 0} << "T1" << 19;
        QTest::newRow("upgrade") << "KAUTOSJ=1" << start << "card" << L{8842, 8842, 0, 0, 0, 1109}
                                 << L{41158, 21109, 98842, 0} << "T3" << 19;
        // 800 + 88.42 = 888.42 stays under the 950 needed for T3, so the type does not change even
        // with the upgrade switched on.
        QTest::newRow("upgrade not reached") << "KAUTOSJ=1" << L{500, 200, 800} << "card"
                                             << L{8842, 8842, 0, 0, 0, 1109} << L{41158, 21109, 88842, 0} << "T1"
                                             << 19;
        // With an empty balance and SY_HYTZ 1 the card still pays in full and ends at −88.42. The
        // next row has the same member with SY_HYTZ 0, where the proposed payment moves to cash
        // and the balance stays at 0.
        QTest::newRow("overdraft") << "SY_HYTZ=1" << L{0, 200, 900} << "card"
                                   << L{8842, 8842, 0, 0, 0, 1109} << L{-8842, 21109, 98842, 0} << "T1" << 19;
        QTest::newRow("no overdraft: cash") << "SY_HYTZ=0" << L{0, 200, 900} << "card"
                                            << L{8842, 0, 8842, 0, 0, 1109} << L{0, 21109, 98842, 0} << "T1" << 19;
        // 10 yuan of points at 5 yuan a hundred: 200 points, the card pays 78.42.
        QTest::newRow("points pay") << "SY_JF=1;SY_JF_M=5" << start << "points" << L{8842, 7842, 0, 20000, 0, 1109}
                                    << L{42158, 1109, 98842, 0} << "T1" << 19;
        // The whole amount lands in M_MD and the balance stays at 500. Points, spend, the
        // referrer's share and the upgrade are still worked out from the 88.42, as if it had been
        // paid.
        QTest::newRow("free of charge") << "XFZSJF=1;KAUTOSJ=1" << start << "free" << L{8842, 0, 0, 0, 8842, 1109}
                                        << L{50000, 21109, 98842, 1109} << "T3" << 19;
    }
    void settingCombinations()
    {
        QFETCH(QString, settings);
        QFETCH(QList<qint64>, start);
        QFETCH(QString, pay);
        QFETCH(QList<qint64>, bill);
        QFETCH(QList<qint64>, member);
        QFETCH(QString, type);
        QFETCH(int, stock);
        DeskShop c(settings);
        // The binding is by reference, so these names are the members of c itself. The click below
        // works on the same shop, prompts and messages that are set up here.
        auto &[shop, clock, msg, prompts, desk] = c;
        // The price of 12.34 is chosen for the rounding: three at 0.9 make 33.318, which comes out
        // differently for two, one and no decimals.
        shop.exec("INSERT INTO BASE_FW (BM, NAME, FPY, FLB, FDW, FJG, FDZ, FJF, FZT) VALUES "
                  "('F09', '造型', 'ZX', '01', '次', 12.34, 1, 1, 1)");
        shop.exec("UPDATE BASE_KH SET KYE = ?, KJF = ?, XFSUM = ?, JS_MBM = 'K102', JS_MAN = '折扣会员' WHERE BM = 'K100'",
                  {start[0], start[1], start[2]});
        // The limits are overwritten so that the upgrade rows depend on known numbers: T1 from 500
        // and T3 from 950.
        shop.exec("UPDATE BASE_CARD SET XFXX = CASE BM WHEN 'T1' THEN 500 WHEN 'T3' THEN 950 ELSE 0 END");
        desk.BtnNewClick();
        // The member is found through the desk's own card entry, and before the lines are added.
        // The expected amounts contain the member's discounts of 0.9 and 0.95.
        desk.setCardEntry(CashierRows::StoredValueCard);
        QVERIFY(desk.IdentifyMember());
        // A negative index means the item was not added. The valid one is needed to address the
        // line when its quantity is set to 3.
        const int styling = desk.AppendService(QStringLiteral("F09"));
        QVERIFY(styling >= 0);
        QVERIFY(desk.SetLineCell(SalesBill::Service, styling, QStringLiteral("CP_COU"), QStringLiteral("3")));
        QVERIFY(desk.AppendProduct(CashierRows::Shampoo) >= 0);
        // "card" enters nothing: Confirm then takes the amounts the model proposes. That is how
        // the row without overdraft ends up in cash with the same script.
        prompts.pay = [pay](PaymentModel &p) {
            if (pay == QLatin1String("points")) {
                p.SetAmount(Field::PointsCash, QStringLiteral("10"));
                p.SetAmount(Field::Card, QStringLiteral("78.42"));
            } else if (pay == QLatin1String("free")) {
                p.SetFree(true);
            }
            return p.Confirm({});
        };
        QVERIFY(desk.Btn_JSClick());
        const QString no = desk.bill()->billNo();
        QList<qint64> billCents;
        // The columns must stay in the order of the expected lists in the data slot, since the
        // comparison goes by position.
        for (const char *c : {"M_YS", "M_HY", "M_XJ", "M_JF", "M_MD", "X_JF"})
            billCents << Cents(shop, QStringLiteral("SELECT %1 FROM XS_DAN WHERE DNO = ?").arg(QLatin1String(c)), {no});
        QCOMPARE(billCents, bill);
        QList<qint64> memberCents;
        for (const char *c : {"KYE", "KJF", "XFSUM"})
            memberCents << Cents(shop, QStringLiteral("SELECT %1 FROM BASE_KH WHERE BM = 'K100'").arg(QLatin1String(c)));
        memberCents << Cents(shop, "SELECT KJF FROM BASE_KH WHERE BM = 'K102'");
        QCOMPARE(memberCents, member);
        // The reward is journalled also when it is 0.
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM JL_LOG").toInt(), 1);
        // The last expected figure is the referrer's points, and the referrer starts at 0, so the
        // journalled amount must be the same number.
        QCOMPARE(Cents(shop, "SELECT JL_JF FROM JL_LOG"), member.last());
        QCOMPARE(shop.scalar("SELECT HYCARD FROM BASE_KH WHERE BM = 'K100'").toString(), type);
        QCOMPARE(shop.scalar("SELECT HYCARD FROM XS_DAN WHERE DNO = ?", {no}).toString(), CashierRows::StoredValueType);
        QCOMPARE(shop.scalar("SELECT FKC FROM BASE_CP WHERE BM = 'P01'").toInt(), stock);
        // A document exists exactly when the shampoo stock fell from 20 to 19.
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM JXC_DAN WHERE DY_DNO = ?", {no}).toInt(), stock == 19 ? 1 : 0);
    }

    // The balance or points changed while the payment dialog was open (a
    // deposit at another window): the settlement is refused with nothing
    // written, the draft stays with the member read again, and the next try
    // settles on the new figures. Other columns changing do not matter.
    void staleMember_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<qint64>("balance"); // after the settlement
        // The deposit must survive: 1000 + 100 − 416 = 684. Settling on the balance read before
        // the dialog would give 584 and lose the 100.
        QTest::newRow("balance") << "UPDATE BASE_KH SET KYE = KYE + 100 WHERE BM = 'K100'" << true
                                 << qint64(110000 - 41600);
        // A difference of a single hundredth of a point is enough for a refusal, so the comparison
        // has no tolerance that could hide a small change.
        QTest::newRow("points") << "UPDATE BASE_KH SET KJF = KJF + 0.01 WHERE BM = 'K100'" << true
                                << qint64(100000 - 41600);
        QTest::newRow("phone") << "UPDATE BASE_KH SET TEL = '13900000999' WHERE BM = 'K100'" << false
                               << qint64(100000 - 41600);
    }
    void staleMember()
    {
        QFETCH(QString, change);
        QFETCH(bool, refused);
        QFETCH(qint64, balance);
        DeskShop c({});
        auto &[shop, clock, msg, prompts, desk] = c;
        FullBill(shop, desk);
        // This setting opens a new bill after a cancelled payment, as cancelHolds shows. It is on
        // here to prove that a refusal is not treated like a cancel. The bill number is kept in a
        // variable because later queries must not depend on which bill is current.
        Store("SY_ZDKD=1");
        const QString no = desk.bill()->billNo();
        msg.clear();
        QString before;
        // The change runs while the dialog is open, after the member was read and before Confirm.
        // The snapshot follows the change, so the refusal is measured against tables that already
        // hold the other window's update.
        prompts.pay = [&](PaymentModel &pay) {
            pay.SetAmount(Field::Card, QStringLiteral("416"));
            shop.exec(change);
            before = Snapshot(shop);
            return pay.Confirm({});
        };
        const bool settled = desk.Btn_JSClick();
        QVERIFY2(settled == !refused, qPrintable(msg.texts().join(QLatin1Char('|'))));
        if (refused) {
            QCOMPARE(Snapshot(shop), before);
            QCOMPARE(msg.texts(), QStringList{Settlement::MemberChangedText});
            // No new bill: the draft stays current with the figures as they stand.
            QCOMPARE(desk.bill()->billNo(), no);
            QCOMPARE(desk.bill()->state(), SalesBill::State::Held);
            QCOMPARE(Rounding::ToCents(desk.member().value("KYE").toDouble()),
                     Cents(shop, "SELECT KYE FROM BASE_KH WHERE BM = 'K100'"));
            // The second script leaves the change out. Running it again would alter the balance or
            // points once more and the retry would be refused as well.
            prompts.pay = [](PaymentModel &pay) {
                pay.SetAmount(Field::Card, QStringLiteral("416"));
                return pay.Confirm({});
            };
            QVERIFY(desk.Btn_JSClick());
        }
        QCOMPARE(shop.scalar("SELECT DSTATUS FROM XS_DAN WHERE DNO = ?", {no}).toString(), QStringLiteral("1002"));
        QCOMPARE(Cents(shop, "SELECT KYE FROM BASE_KH WHERE BM = 'K100'"), balance);
    }

    // No statement of a settlement walks a whole table: every read and
    // write of the member road and of a walk-in bill with products is served
    // by an index, the stock-out number by the kind's highest ID.
    void statementsUseIndexes()
    {
        DeskShop c("JFXF_JSR_XF=100;JFJL_JSR_XF=50;XFZSJF=1;KAUTOSJ=1;SY_SSWR=0");
        auto &[shop, clock, msg, prompts, desk] = c;
        FullBill(shop, desk);
        prompts.pay = [](PaymentModel &pay) { return pay.Confirm({}); };
        // The key is the SQL text, so a statement that runs several times is explained once, with
        // the values of its last run.
        QHash<QString, QVariantList> statements;
        Db::SetRecorder([&statements](const QString &sql, const QVariantList &values) { statements.insert(sql, values); });
        // The result is kept in a variable because a failing QVERIFY returns from the slot at
        // once. The recorder refers to the local hash and has to be removed first on every path.
        const bool memberSettled = desk.Btn_JSClick();
        desk.BtnNewClick();
        AddLine(*desk.bill(), SalesBill::Product, CashierRows::Shampoo, 58, 1);
        const bool walkInSettled = desk.Btn_JSClick();
        Db::SetRecorder({});
        QVERIFY(memberSettled);
        QVERIFY(walkInSettled);
        QStringList scans;
        bool numberedByIndex = false;
        for (auto it = statements.cbegin(); it != statements.cend(); ++it) {
            const QString &sql = it.key();
            // Transaction statements such as COMMIT have no query plan and are passed over.
            if (!sql.startsWith(QLatin1String("SELECT")) && !sql.startsWith(QLatin1String("UPDATE")) &&
                !sql.startsWith(QLatin1String("INSERT")) && !sql.startsWith(QLatin1String("DELETE")))
                continue;
            // The recorded values are bound again in their order, so the statement is explained
            // with the same parameters it ran with.
            QSqlQuery plan(shop.db());
            QVERIFY2(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql), qPrintable(sql));
            for (const QVariant &v : it.value()) plan.addBindValue(v);
            QVERIFY2(plan.exec(), qPrintable(sql));
            while (plan.next()) {
                // The fourth column of SQLite's query plan is the readable detail. It starts with
                // SCAN for a walk through a table or a whole index, and with SEARCH for a lookup.
                const QString detail = plan.value(3).toString();
                // Allowed: a subquery's rows, a statement that reads the
                // first row only, and the small lookup tables (the card
                // types, SQLite's own sequence table).
                const bool scan = detail.startsWith(QLatin1String("SCAN ")) &&
                                  !detail.startsWith(QLatin1String("SCAN (")) &&
                                  detail != QLatin1String("SCAN CONSTANT ROW") &&
                                  !(sql.endsWith(QLatin1String(" LIMIT 1")) && !sql.contains(QLatin1String("WHERE"))) &&
                                  !detail.startsWith(QLatin1String("SCAN BASE_CARD")) &&
                                  !detail.startsWith(QLatin1String("SCAN sqlite_sequence"));
                if (scan) scans << detail + QStringLiteral(": ") + sql;
                // An empty list of scans would also result if the numbering query had never run.
                // This flag proves that it ran and used the index on kind and ID.
                if (sql.contains(QLatin1String("FROM JXC_DAN WHERE DLB")) && detail.contains(QLatin1String("JXC_DAN_DLB_ID")))
                    numberedByIndex = true;
            }
        }
        QVERIFY2(scans.isEmpty(), qPrintable(scans.join(QLatin1Char('\n'))));
        QVERIFY(numberedByIndex);
    }

    // A failure at any write rolls everything back and keeps the draft.
    void failureLeavesNothing_data()
    {
        // Each value is a piece of SQL that picks out one step. Some need more than the table
        // name: products and consumables both lower FKC and are told apart only by how the
        // expression is written.
        QTest::addColumn<QString>("statement");
        QTest::newRow("counts") << "UPDATE BASE_KH_JC";
        QTest::newRow("referrer") << "KJF = ROUND";
        QTest::newRow("reward log") << "INSERT INTO JL_LOG";
        // This step is a read, not a write. The search for a better card type happens inside the
        // transaction, so its failure has to undo the earlier writes too.
        QTest::newRow("upgrade") << "FROM BASE_CARD";
        QTest::newRow("stock-out head") << "INSERT INTO JXC_DAN";
        QTest::newRow("stock-out lines") << "INSERT INTO JXC_CPS";
        QTest::newRow("product stock") << "FKC = COALESCE(FKC, 0) -";
        QTest::newRow("consumables") << "ROUND(COALESCE(FKC";
        QTest::newRow("bed") << "UPDATE BASE_CWSP";
        QTest::newRow("bill head") << "UPDATE XS_DAN";
        QTest::newRow("member row") << "UPDATE BASE_KH SET KJF = ?";
        QTest::newRow("commit") << "COMMIT";
    }
    void failureLeavesNothing()
    {
        QFETCH(QString, statement);
        TestShop shop;
        CashierRows::Fill(shop);
        FixedClock clock(Today);
        // The settings switch on the optional steps named in the data rows. If one of them did not
        // run, its statement could not fail, the click would succeed and the row would report it.
        Store("JFXF_JSR_XF=100;JFJL_JSR_XF=50;XFZSJF=1;KAUTOSJ=1");
        ScriptedMsg msg;
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        FullBill(shop, desk);
        const QString no = desk.bill()->billNo();
        msg.clear();
        prompts.pay = [](PaymentModel &pay) {
            pay.SetAmount(Field::Card, QStringLiteral("416"));
            return pay.Confirm({});
        };
        const QString before = Snapshot(shop);
        {
            // The failure lasts only for this block. Once the object is gone, the second attempt
            // below runs undisturbed.
            FailingStatement failing(statement);
            QVERIFY(!desk.Btn_JSClick());
        }
        QCOMPARE(Snapshot(shop), before);
        QCOMPARE(msg.last(), Settlement::FailedText);
        // The draft stays current, open, with its lines and the payment.
        QVERIFY(desk.bill());
        QCOMPARE(desk.bill()->billNo(), no);
        QCOMPARE(desk.bill()->state(), SalesBill::State::Held);
        QCOMPARE(desk.bill()->lines(SalesBill::Service).size(), 2);
        // The amounts entered stay on the bill in memory while the tables are back to their
        // earlier state, so the cashier's entry is not lost with the rollback.
        QCOMPARE(qRound64(desk.bill()->head().number("M_HY") * 100), 41600);
        QCOMPARE(desk.member().value("HBM").toString(), CashierRows::StoredValueMember);

        // Settled at the next try.
        msg.clear();
        // The retry uses the same bill and the same payment. A balance lowered exactly once shows
        // that nothing of the failed attempt was left to be counted twice.
        QVERIFY(desk.Btn_JSClick());
        QCOMPARE(shop.scalar("SELECT DSTATUS FROM XS_DAN WHERE DNO = ?", {no}).toString(), QStringLiteral("1002"));
        QCOMPARE(Cents(shop, "SELECT KYE FROM BASE_KH WHERE BM = 'K100'"), 100000 - 41600);
    }

    // A walk-in bill: services only, or SY_CPBCK "1", write no stock-out;
    // nor do product lines without a quantity (no empty document), and a
    // document lists only the lines with one.
    void walkIn_data()
    {
        QTest::addColumn<QString>("counts"); // the quantities of the product lines
        QTest::addColumn<QString>("cpbck");
        QTest::addColumn<int>("documents");
        QTest::addColumn<int>("documentLines");
        QTest::addColumn<int>("shampoo");
        QTest::newRow("services only") << "" << "0" << 0 << 0 << 20;
        QTest::newRow("product") << "1" << "0" << 1 << 1 << 19;
        QTest::newRow("product, not from stock") << "1" << "1" << 0 << 0 << 20;
        QTest::newRow("quantity 0") << "0" << "0" << 0 << 0 << 20;
        QTest::newRow("two of quantity 0") << "0,0" << "0" << 0 << 0 << 20;
        QTest::newRow("quantity 0 and 2") << "0,2" << "0" << 1 << 1 << 18;
    }
    void walkIn()
    {
        QFETCH(QString, counts);
        QFETCH(QString, cpbck);
        QFETCH(int, documents);
        QFETCH(int, documentLines);
        QFETCH(int, shampoo);
        TestShop shop;
        CashierRows::Fill(shop);
        FixedClock clock(Today);
        Store(QStringLiteral("SYSPEAK=1;SY_CPBCK=") + cpbck);
        ScriptedMsg msg;
        RecordedSpeech speech;
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        desk.BtnNewClick();
        AddLine(*desk.bill(), SalesBill::Service, CashierRows::Cut, 100, 1);
        int sold = 0;
        // Skipping empty parts matters for "services only": otherwise the empty string would give
        // one part, read as 0, and add a product line of quantity 0.
        for (const QString &count : counts.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            AddLine(*desk.bill(), SalesBill::Product, CashierRows::Shampoo, 58.5, count.toInt());
            sold += count.toInt();
        }
        // For "0,2" this is 100 + 58.5 × 2 = 217, for "1" it is 158.5. The same text is paid and
        // then expected in the spoken sentence.
        const QString due = Rounding::PlainText(100 + 58.5 * sold);
        prompts.pay = [due](PaymentModel &pay) {
            pay.SetAmount(Field::Cash, due);
            return pay.Confirm({});
        };
        QVERIFY(desk.Btn_JSClick());
        const QString no = desk.bill()->billNo();
        QCOMPARE(shop.scalar("SELECT DSTATUS FROM XS_DAN WHERE DNO = ?", {no}).toString(), QStringLiteral("1002"));
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM JXC_DAN").toInt(), documents);
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM JXC_CPS").toInt(), documentLines);
        QCOMPARE(shop.scalar("SELECT FKC FROM BASE_CP WHERE BM = 'P01'").toInt(), shampoo);
        QCOMPARE(speech.said, QStringList{Receipts::AmountSentence(due)});
        QVERIFY(msg.shown.isEmpty());
    }

    // Cancelling the payment stores the bill held with its lines; SY_ZDKD
    // then opens a new bill.
    void cancelHolds()
    {
        TestShop shop;
        CashierRows::Fill(shop);
        FixedClock clock(Today);
        Store("SY_ZDKD=1");
        ScriptedMsg msg;
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        desk.BtnNewClick();
        const QString no = desk.bill()->billNo();
        AddLine(*desk.bill(), SalesBill::Service, CashierRows::Cut, 100, 1);
        // No payment script is set, and the click counts as a cancelled payment. It returns false
        // although the bill is stored, so false means not settled rather than nothing written.
        QVERIFY(!desk.Btn_JSClick());
        QCOMPARE(shop.scalar("SELECT DSTATUS FROM XS_DAN WHERE DNO = ?", {no}).toString(), QStringLiteral("1001"));
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_CPS WHERE DNO = ?", {no}).toInt(), 1);
        QVERIFY(desk.bill());
        // The state alone would not show that the desk moved on, so the number is compared as
        // well: the current bill must be another one than the one just stored.
        QCOMPARE(desk.bill()->state(), SalesBill::State::New);
        QVERIFY(desk.bill()->billNo() != no);
        QVERIFY(msg.shown.isEmpty());
    }

    // A count card: the question, the password, no payment dialog, the
    // count sentence; LDATE empty starts the validity at the first sale.
    void countCard()
    {
        TestShop shop;
        CashierRows::Fill(shop);
        FixedClock clock(Today);
        Store("SYSPEAK=1");
        // With "0" the password is asked during the settlement, after the question. The counts
        // further down rely on that order.
        DM->AskCardPwdFirst = QStringLiteral("0");
        // A password on the card is needed for it to be asked at all. The two dates are emptied so
        // that both can be seen to be filled by this sale.
        shop.exec("UPDATE BASE_KH SET CARDPWD = 'x', LDATE = NULL, KKDATE = NULL WHERE BM = 'K101'");
        shop.exec("UPDATE BASE_CARD SET QXFS = 1 WHERE BM = 'T2'");
        ScriptedMsg msg;
        RecordedSpeech speech;
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        desk.BtnNewClick();
        MakeMember(*desk.bill(), CashierRows::CountMember, CashierRows::CountCard);
        BillRow &cut = AddLine(*desk.bill(), SalesBill::Service, CashierRows::Cut, 50, 2);
        cut.set("JCXF", 1);
        desk.bill()->UpdateTotals();
        // The line of 2 × 50 adds nothing to the amount due because counts pay for it.
        QCOMPARE(desk.bill()->head().number("M_YS"), 0.0);

        // Declined at the question, then at the password: nothing written.
        msg.answer(false);
        QVERIFY(!desk.Btn_JSClick());
        prompts.passwordOk = false;
        QVERIFY(!desk.Btn_JSClick());
        // Declining leaves no bill at all, not even a held one, unlike cancelling the payment of
        // an ordinary bill.
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_DAN").toInt(), 0);
        prompts.passwordOk = true;
        QVERIFY(desk.Btn_JSClick());
        QCOMPARE(prompts.payments, 0);
        QCOMPARE(prompts.passwords, 2);
        QCOMPARE(msg.texts(), QStringList(3, Settlement::CountConfirmQuestion));
        const QString no = desk.bill()->billNo();
        // The three columns are joined into one text: JS_TYPE 1002 for payment by counts, DSTATUS
        // 1002 for settled and the card type T2.
        QCOMPARE(shop.scalar("SELECT JS_TYPE || DSTATUS || HYCARD FROM XS_DAN WHERE DNO = ?", {no}).toString(),
                 QStringLiteral("10021002T2"));
        QCOMPARE(shop.scalar("SELECT YC FROM BASE_KH_JC WHERE BM = 'K101'").toInt(), 1);
        QCOMPARE(shop.scalar("SELECT LDATE FROM BASE_KH WHERE BM = 'K101'").toString(), Today);
        QCOMPARE(shop.scalar("SELECT KKDATE FROM BASE_KH WHERE BM = 'K101'").toString(), Today);
        // The spoken number is what was used, 2, and not the 1 that remains on the card.
        QCOMPARE(speech.said, QStringList{Receipts::CountSentence(2)});
    }
};

// The tests need no GUI application, since messages, prompts and speech are replaced by scripted
// objects. The moc file is included because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestSettlement)
#include "tst_settlement.moc"
