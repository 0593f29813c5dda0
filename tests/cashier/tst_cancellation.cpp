// "撤单" and "合单" without the window: what a cancellation gives back and
// what it keeps, settling again after it, merged walk-in bills and their
// cancellation, the refusals, and a failure at any write leaving everything
// as before.
#include "cashier/Cancellation.h"
#include "cashier/Settlement.h"
#include "core/Clock.h"
#include "support/SettlementFixture.h"

using namespace SettlementFixture;

namespace {
const QString Later = QStringLiteral("2026-06-02 16:30:00");

// The member figures a settlement moves, in cents, and the counts.
QString Figures(TestShop &shop, const QString &member)
{
    return QStringLiteral("%1/%2/%3/%4")
        .arg(Cents(shop, "SELECT KYE FROM BASE_KH WHERE BM = ?", {member}))
        .arg(Cents(shop, "SELECT KJF FROM BASE_KH WHERE BM = ?", {member}))
        .arg(Cents(shop, "SELECT XFSUM FROM BASE_KH WHERE BM = ?", {member}))
        .arg(shop.scalar("SELECT GROUP_CONCAT(YC) FROM BASE_KH_JC WHERE BM = ?", {member}).toString());
}

// Stock on hand of every product and consumable, and the stock documents.
QString Stock(TestShop &shop)
{
    return shop.scalar("SELECT GROUP_CONCAT(BM || '=' || FKC, ' ') FROM BASE_CP").toString() + QStringLiteral(" docs ") +
           shop.scalar("SELECT COUNT(*) FROM JXC_DAN").toString() + QLatin1Char('/') +
           shop.scalar("SELECT COUNT(*) FROM JXC_CPS").toString();
}

QString State(TestShop &shop, const QString &billNo)
{
    return shop.scalar("SELECT DSTATUS FROM XS_DAN WHERE DNO = ?", {billNo}).toString();
}

// Held walk-in bills for a merge: A1 (a shampoo, a dye, bed 1), B1 (a
// service only, tag 2) and the current bill C1 (a mask, bed 3). An older open
// walk-in bill also carries A1, and a settled walk-in bill elsewhere carries
// B1; neither belongs to the merge.
struct MergeShop
{
    QString a, b, c;
};

QString HoldWalkIn(CashierDesk &desk, const QString &manualNo, const QString &product, const char *spot, int spotId)
{
    desk.BtnNewClick();
    SalesBill &bill = *desk.bill();
    bill.head().set("M_SDNO", manualNo);
    if (spot) bill.head().set(spot, spotId);
    AddLine(bill, SalesBill::Service, CashierRows::Cut, 100, 1);
    if (!product.isEmpty()) AddLine(bill, SalesBill::Product, product, 58, 1);
    if (product == CashierRows::Shampoo) {
        BillRow &dye = bill.addConsumable();
        dye.set("CP_BM", CashierRows::Dye);
        dye.set("CP_COU", 1);
    }
    bill.UpdateTotals();
    if (!desk.Btn_GdClick()) return {};
    return desk.bill()->billNo();
}

MergeShop HoldForMerge(TestShop &shop, CashierDesk &desk)
{
    shop.exec("INSERT INTO BASE_CWSP (ID, LB, FJ, BM, NAME, ST) VALUES (1, 1, '101', '1', '1床', 0), "
              "(2, 2, '', '1', '手牌1', 0), (3, 1, '101', '2', '2床', 0)");
    shop.exec("INSERT INTO XS_DAN (ID, DNO, M_SDNO, KH_TYPE, DSTATUS, M_HJ, M_YS, RU_DATE) VALUES "
              "(0, 'XS0', 'A1', '1002', '1001', 80, 80, '2026-05-01 10:00:00'), "
              "(1, 'XS1', 'B1', '1002', '1002', 90, 90, '2026-05-01 11:00:00')");
    MergeShop m;
    m.a = HoldWalkIn(desk, QStringLiteral("A1"), CashierRows::Shampoo, "CWID", 1);
    m.b = HoldWalkIn(desk, QStringLiteral("B1"), {}, "SPID", 2);
    m.c = HoldWalkIn(desk, QStringLiteral("C1"), CashierRows::Mask, "CWID", 3);
    return m;
}

// What "合并收银单" collects when the cashier types the numbers in order.
QList<BillMerge::Row> Collect(TestShop &shop, double mainAmount, const QStringList &numbers)
{
    BillMerge merge(mainAmount, QStringLiteral("C1"));
    for (const QString &n : numbers) merge.Add(shop.db(), n);
    return merge.rows();
}
} // namespace

class TestCancellation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Clock::setFixed(QDateTime()); }

    // A stored-value member paid 60 by card and 40 in cash and earned 10
    // points: the cancellation gives the balance 60 back, takes 100 off the
    // spend and the 10 points; the bill is open again with what settlement
    // wrote on it, stamped and logged as the cancellation.
    void cancelMemberBill()
    {
        DeskShop d("");
        auto &[shop, clock, msg, prompts, desk] = d;
        desk.BtnNewClick();
        MakeMember(*desk.bill(), CashierRows::StoredValueMember, CashierRows::StoredValueCard);
        AddLine(*desk.bill(), SalesBill::Service, CashierRows::Cut, 100, 1);
        prompts.pay = [](PaymentModel &pay) {
            pay.SetAmount(Field::Card, QStringLiteral("60"));
            pay.SetAmount(Field::Cash, QStringLiteral("40"));
            return pay.Confirm({});
        };
        QVERIFY(desk.Btn_JSClick());
        const QString no = desk.bill()->billNo();
        QCOMPARE(Figures(shop, "K100"), QStringLiteral("44000/1000/10000/3"));

        Clock::setFixed(QDateTime::fromString(Later, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        msg.clear();
        QVERIFY(desk.CancelJSClick());
        QCOMPARE(prompts.rightIndexes, QList<int>{1});
        QVERIFY(msg.shown.isEmpty());
        QCOMPARE(Figures(shop, "K100"), QStringLiteral("50000/0/0/3"));
        QCOMPARE(shop.scalar("SELECT DSTATUS || '|' || RU_DATE || '|' || RU_MAN || '|' || JS_TYPE || '|' || HYCARD || "
                             "'|' || X_JF || '|' || M_HY || '|' || M_XJ FROM XS_DAN WHERE DNO = ?",
                             {no})
                     .toString(),
                 QStringLiteral("1001|%1|%2|1001|T1|10.0|60.0|40.0").arg(Later, DM->CurUser));
        QCOMPARE(shop.scalar("SELECT OPT_TXT FROM BASE_LOG ORDER BY ID DESC LIMIT 1").toString(),
                 QStringLiteral("撤销收银单据：%1 会员卡号:C1001 金额:100").arg(no));
        // The reopened bill is current; its buttons as after a cancellation.
        QCOMPARE(desk.bill()->billNo(), no);
        QCOMPARE(desk.bill()->state(), SalesBill::State::Held);
        const CashierDesk::Actions a = desk.ApplyBillState();
        QVERIFY(!a.undo && a.settle && a.merge && a.remove && a.hold);

        // Cancelled once: the second "撤单" is refused before the prompt.
        msg.clear();
        const QString after = Snapshot(shop, {"BASE_LOG"});
        QVERIFY(!desk.CancelJSClick());
        QCOMPARE(msg.texts(), QStringList{Cancellation::NotSettledText});
        QCOMPARE(prompts.authorisations, 1);
        QCOMPARE(Snapshot(shop, {"BASE_LOG"}), after);
    }

    // The prompt refused: nothing changes and the bill stays settled.
    void refusedAuthorisation()
    {
        DeskShop d("");
        auto &[shop, clock, msg, prompts, desk] = d;
        FullBill(shop, desk);
        prompts.pay = PayAll(Field::Card);
        QVERIFY(desk.Btn_JSClick());
        msg.clear();
        prompts.authorised = false;
        const QString before = Snapshot(shop, {"BASE_LOG"});
        QVERIFY(!desk.CancelJSClick());
        QCOMPARE(prompts.authorisations, 1);
        QVERIFY(msg.shown.isEmpty());
        QCOMPARE(Snapshot(shop, {"BASE_LOG"}), before);
        QCOMPARE(desk.bill()->state(), SalesBill::State::Settled);
        QVERIFY(desk.ApplyBillState().undo);
    }

    // Cancelling gives back exactly what the settlement took, whatever the
    // card kind the bill was settled as (also after the member's type
    // changed), with the points spent as cash; settling again then leaves
    // the member, the counts and the stock as the first settlement did.
    void cancelThenSettleAgain_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("stored value, points spent") << "storedValue";
        QTest::newRow("discount card paid by card") << "discount";
        QTest::newRow("points card") << "points";
        QTest::newRow("count card") << "count";
        QTest::newRow("type changed since") << "typeChanged";
    }
    void cancelThenSettleAgain()
    {
        QFETCH(QString, kind);
        DeskShop d("SY_JF=1;SY_JF_M=10");
        auto &[shop, clock, msg, prompts, desk] = d;
        QString member = CashierRows::StoredValueMember;
        if (kind == QLatin1String("storedValue")) {
            FullBill(shop, desk);
            shop.exec("UPDATE BASE_KH SET KJF = 520 WHERE BM = 'K100'");
            // 5.00 paid with 50 points, the rest by card.
            prompts.pay = [](PaymentModel &pay) {
                pay.SetAmount(Field::PointsCash, QStringLiteral("5"));
                pay.SetAmount(Field::Card, QString::number(pay.bill().head().number("M_YS") - 5));
                return pay.Confirm({});
            };
        } else {
            desk.BtnNewClick();
            SalesBill &bill = *desk.bill();
            if (kind == QLatin1String("discount")) {
                member = CashierRows::DiscountMember;
                shop.exec("UPDATE BASE_KH SET KYE = 500 WHERE BM = 'K102'");
                MakeMember(bill, member, CashierRows::DiscountCard);
                prompts.pay = PayAll(Field::Card);
            } else if (kind == QLatin1String("points")) {
                member = CashierRows::PointsMember;
                MakeMember(bill, member, CashierRows::PointsCard);
                prompts.pay = PayAll(Field::Cash);
            } else if (kind == QLatin1String("count")) {
                member = CashierRows::CountMember;
                MakeMember(bill, member, CashierRows::CountCard);
            } else {
                MakeMember(bill, member, CashierRows::StoredValueCard);
                prompts.pay = PayAll(Field::Card);
            }
            BillRow &cut = AddLine(bill, SalesBill::Service, CashierRows::Cut, kind == "count" ? 50 : 100, 2);
            if (kind == QLatin1String("count")) {
                cut.set("JCXF", 1);
                bill.UpdateTotals();
            } else {
                AddLine(bill, SalesBill::Product, CashierRows::Shampoo, 58, 1);
            }
            QVERIFY(desk.Btn_GdClick());
        }
        const QString no = desk.bill()->billNo();
        const QString memberBefore = Figures(shop, member);
        const QString stockBefore = Stock(shop);
        QVERIFY(desk.Btn_JSClick());
        const QString memberSettled = Figures(shop, member);
        const QString stockSettled = Stock(shop);
        QVERIFY(memberSettled != memberBefore);
        QVERIFY(stockSettled != stockBefore || kind == QLatin1String("count"));
        if (kind == QLatin1String("typeChanged")) shop.exec("UPDATE BASE_KH SET HYCARD = 'T2' WHERE BM = 'K100'");

        msg.clear();
        QVERIFY(desk.CancelJSClick());
        QCOMPARE(Figures(shop, member), memberBefore);
        QCOMPARE(Stock(shop), stockBefore);
        QCOMPARE(State(shop, no), SalesBill::StateOpen);
        if (kind == QLatin1String("storedValue")) {
            // Open again: its bed and tag are occupied by it.
            QCOMPARE(shop.scalar("SELECT COUNT(*) FROM BASE_CWSP WHERE ST = 1 AND DNO = ?", {no}).toInt(), 2);
        }
        if (kind == QLatin1String("typeChanged")) return;

        QVERIFY(desk.Btn_JSClick());
        QCOMPARE(State(shop, no), SalesBill::StateSettled);
        QCOMPARE(Figures(shop, member), memberSettled);
        QCOMPARE(Stock(shop), stockSettled);
    }

    // The stock a cancellation returns: none for a bill settled without a
    // stock-out; a line without quantity passed over; none again for a
    // stock-out whose audit was cancelled in the stock window.
    void stockReturned_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("afterSettle");
        QTest::newRow("not taken from stock") << "SY_CPBCK=1" << "" << "P01=20 P02=10 X01=50 docs 0/0";
        QTest::newRow("a line without quantity") << "" << "noQuantity" << "P01=19 P02=10 X01=50 docs 1/1";
        QTest::newRow("audit cancelled since") << "" << "auditCancelled" << "P01=20 P02=10 X01=50 docs 1/1";
    }
    void stockReturned()
    {
        QFETCH(QString, settings);
        QFETCH(QString, setup);
        QFETCH(QString, afterSettle);
        DeskShop d(settings);
        auto &[shop, clock, msg, prompts, desk] = d;
        prompts.pay = PayAll(Field::Cash);
        desk.BtnNewClick();
        AddLine(*desk.bill(), SalesBill::Service, CashierRows::Cut, 100, 1);
        AddLine(*desk.bill(), SalesBill::Product, CashierRows::Shampoo, 58, 1);
        if (setup == QLatin1String("noQuantity")) {
            BillRow &mask = AddLine(*desk.bill(), SalesBill::Product, CashierRows::Mask, 120, 1);
            mask.set("CP_COU", QVariant());
        }
        QVERIFY(desk.Btn_JSClick());
        if (setup == QLatin1String("auditCancelled")) {
            // What "取消审核" of the stock-out window does.
            shop.exec("UPDATE JXC_DAN SET DSTATUS = '1001'");
            shop.exec("UPDATE BASE_CP SET FKC = FKC + 1 WHERE BM = 'P01'");
        }
        QCOMPARE(Stock(shop), afterSettle);
        QVERIFY(desk.CancelJSClick());
        QCOMPARE(Stock(shop), QStringLiteral("P01=20 P02=10 X01=50 docs 0/0"));
        QVERIFY(msg.shown.isEmpty());
    }

    // Merging A1 then B1 under C1 settles exactly those bills, without a
    // payment; cancelling C1 reopens the three and returns all their stock.
    void mergeAndCancel()
    {
        DeskShop d("SYSPEAK=1");
        auto &[shop, clock, msg, prompts, desk] = d;
        RecordedSpeech speech;
        const MergeShop m = HoldForMerge(shop, desk);
        QCOMPARE(desk.bill()->billNo(), m.c);
        const QString stockBefore = Stock(shop);
        const QString paid = shop.scalar("SELECT GROUP_CONCAT(COALESCE(M_XJ, '-') || '/' || COALESCE(M_HY, '-')) "
                                         "FROM XS_DAN")
                                 .toString();
        prompts.mergeRows = Collect(shop, desk.bill()->head().number("M_YS"), {"A1", "B1"});
        QCOMPARE(prompts.mergeRows.size(), 2);
        QCOMPARE(prompts.mergeRows[0].billNo, m.a); // the newest A1
        msg.clear();
        QVERIFY(desk.BtnHDClick());
        QVERIFY(msg.shown.isEmpty());
        QCOMPARE(prompts.payments, 0);
        QVERIFY(speech.said.isEmpty());

        QCOMPARE(shop.scalar("SELECT DSTATUS || SDNOS FROM XS_DAN WHERE DNO = ?", {m.c}).toString(),
                 QStringLiteral("1002'B1','A1'"));
        for (const QString &no : {m.a, m.b})
            QCOMPARE(shop.scalar("SELECT DSTATUS || HSDNO FROM XS_DAN WHERE DNO = ?", {no}).toString(),
                     QStringLiteral("1002C1"));
        // The other A1 and B1 bills are as they were.
        QCOMPARE(shop.scalar("SELECT DSTATUS || COALESCE(HSDNO, '-') FROM XS_DAN WHERE DNO = 'XS0'").toString(),
                 QStringLiteral("1001-"));
        QCOMPARE(shop.scalar("SELECT DSTATUS || COALESCE(HSDNO, '-') FROM XS_DAN WHERE DNO = 'XS1'").toString(),
                 QStringLiteral("1002-"));
        // One stock-out for A1 and one for C1; B1 sold no product and gets none.
        QCOMPARE(shop.scalar("SELECT GROUP_CONCAT(DY_DNO || ':' || DSTATUS || ':' || DLB, ' ') FROM JXC_DAN").toString(),
                 QStringLiteral("%1:1002:2 %2:1002:2").arg(m.a, m.c));
        QCOMPARE(Stock(shop), QStringLiteral("P01=19 P02=9 X01=49 docs 2/2"));
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM BASE_CWSP WHERE ST = 0 AND DNO IS NULL").toInt(), 3);
        // No payment recorded anywhere.
        QCOMPARE(shop.scalar("SELECT GROUP_CONCAT(COALESCE(M_XJ, '-') || '/' || COALESCE(M_HY, '-')) FROM XS_DAN")
                     .toString(),
                 paid);
        QCOMPARE(desk.bill()->state(), SalesBill::State::Settled);

        // Cancelling C1 reopens A1, B1 and C1 and returns all their stock;
        // the bills elsewhere with those numbers stay.
        msg.clear();
        QVERIFY(desk.CancelJSClick());
        QVERIFY(msg.shown.isEmpty());
        for (const QString &no : {m.a, m.b, m.c}) QCOMPARE(State(shop, no), SalesBill::StateOpen);
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_DAN WHERE HSDNO IS NOT NULL").toInt(), 0);
        QCOMPARE(State(shop, "XS0"), SalesBill::StateOpen);
        QCOMPARE(State(shop, "XS1"), SalesBill::StateSettled);
        QCOMPARE(Stock(shop), stockBefore);
        QCOMPARE(shop.scalar("SELECT ST || DNO FROM BASE_CWSP WHERE ID = 3").toString(), QStringLiteral("1") + m.c);

        // Merged again from the list kept in SDNOS.
        BillMerge again(desk.bill()->head().number("M_YS"), QStringLiteral("C1"));
        again.LoadMerged(shop.db(), desk.bill()->head().text("SDNOS"));
        QCOMPARE(again.rows().size(), 2);
        prompts.mergeRows = again.rows();
        QVERIFY(desk.BtnHDClick());
        QCOMPARE(shop.scalar("SELECT SDNOS FROM XS_DAN WHERE DNO = ?", {m.c}).toString(), QStringLiteral("'A1','B1'"));
        QCOMPARE(Stock(shop), QStringLiteral("P01=19 P02=9 X01=49 docs 2/2"));
    }

    // The merge's checks and refusals: each said, nothing written.
    void mergeRefused_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("member bill") << "member" << QStringList{Cancellation::MemberMergeText};
        QTest::newRow("no manual number") << "noManualNo" << QStringList{Cancellation::ManualNoEmptyText};
        QTest::newRow("no lines") << "empty" << QStringList{CashierDesk::EmptyBillText};
        QTest::newRow("settled") << "settled" << QStringList();
        QTest::newRow("dialog cancelled") << "cancelled" << QStringList();
        QTest::newRow("settled meanwhile") << "settledMeanwhile" << QStringList{BillMerge::SettledText};
    }
    void mergeRefused()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, shown);
        DeskShop d("");
        auto &[shop, clock, msg, prompts, desk] = d;
        const MergeShop m = HoldForMerge(shop, desk);
        if (setup != QLatin1String("cancelled"))
            prompts.mergeRows = Collect(shop, desk.bill()->head().number("M_YS"), {"A1", "B1"});
        SalesBill &bill = *desk.bill();
        if (setup == QLatin1String("member")) MakeMember(bill, CashierRows::PointsMember, CashierRows::PointsCard);
        if (setup == QLatin1String("noManualNo")) bill.head().set("M_SDNO", QStringLiteral(" "));
        if (setup == QLatin1String("empty")) {
            desk.BtnNewClick();
            desk.bill()->head().set("M_SDNO", QStringLiteral("D1"));
        }
        if (setup == QLatin1String("settled")) {
            prompts.pay = PayAll(Field::Cash);
            QVERIFY(desk.Btn_JSClick());
        }
        if (setup == QLatin1String("settledMeanwhile")) shop.exec("UPDATE XS_DAN SET DSTATUS = '1002' WHERE DNO = ?", {m.b});
        msg.clear();
        const QString before = Snapshot(shop);
        QVERIFY(!desk.BtnHDClick());
        QCOMPARE(msg.texts(), shown);
        QCOMPARE(Snapshot(shop), before);
        const bool asked = setup == QLatin1String("cancelled") || setup == QLatin1String("settledMeanwhile");
        QCOMPARE(prompts.merges, asked ? 1 : 0);
    }

    // A failure at any write of a cancellation or a merge rolls it back
    // whole with the message; the next try goes through.
    void failureLeavesNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("statement");
        for (const char *s : {"UPDATE BASE_KH SET KJF = ?", "UPDATE BASE_KH_JC", "UPDATE BASE_CP SET FKC = COALESCE",
                              "DELETE FROM JXC_CPS", "DELETE FROM JXC_DAN", "ROUND(COALESCE(FKC, 0) +",
                              "UPDATE BASE_CWSP", "UPDATE XS_DAN", "INSERT INTO BASE_LOG", "COMMIT"})
            QTest::addRow("cancel member: %s", s) << "cancelMember" << s;
        for (const char *s : {"HSDNO = NULL", "DELETE FROM JXC_DAN", "UPDATE XS_DAN SET"})
            QTest::addRow("cancel merged: %s", s) << "cancelMerged" << s;
        for (const char *s : {"INSERT INTO JXC_DAN", "INSERT INTO JXC_CPS", "ROUND(COALESCE(FKC, 0) +", "UPDATE BASE_CWSP",
                              "HSDNO = ?", "UPDATE XS_DAN SET", "COMMIT"})
            QTest::addRow("merge: %s", s) << "merge" << s;
    }
    void failureLeavesNothing()
    {
        QFETCH(QString, operation);
        QFETCH(QString, statement);
        DeskShop d("");
        auto &[shop, clock, msg, prompts, desk] = d;
        QString no;
        if (operation == QLatin1String("cancelMember")) {
            FullBill(shop, desk);
            prompts.pay = PayAll(Field::Card);
            QVERIFY(desk.Btn_JSClick());
            no = desk.bill()->billNo();
        } else {
            const MergeShop m = HoldForMerge(shop, desk);
            no = m.c;
            prompts.mergeRows = Collect(shop, desk.bill()->head().number("M_YS"), {"A1", "B1"});
            if (operation == QLatin1String("cancelMerged")) QVERIFY(desk.BtnHDClick());
        }
        const bool merging = operation == QLatin1String("merge");
        msg.clear();
        const QString before = Snapshot(shop, {"BASE_LOG"});
        const CashierDesk::Actions actionsBefore = desk.ApplyBillState();
        {
            FailingStatement failing(statement);
            QVERIFY(!(merging ? desk.BtnHDClick() : desk.CancelJSClick()));
        }
        QCOMPARE(Snapshot(shop, {"BASE_LOG"}), before);
        QCOMPARE(msg.texts(), QStringList{merging ? Settlement::FailedText : Cancellation::FailedText});
        QCOMPARE(desk.bill()->billNo(), no);
        // Nothing written: the buttons as before, "撤单" on for another try.
        QVERIFY(desk.ApplyBillState() == actionsBefore);
        if (!merging) QVERIFY(desk.ApplyBillState().undo);

        msg.clear();
        QVERIFY(merging ? desk.BtnHDClick() : desk.CancelJSClick());
        QCOMPARE(State(shop, no), merging ? SalesBill::StateSettled : SalesBill::StateOpen);
        QVERIFY(msg.shown.isEmpty());
    }
};

SALON_TEST_MAIN(TestCancellation)
#include "tst_cancellation.moc"
