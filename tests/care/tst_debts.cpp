// Debts: the list of open debts of both kinds, the amount checks, what a
// repayment writes at the source and in the journal, cancelling and the
// journal's filter.
#include "care/Debts.h"
#include "core/Rounding.h"
#include "support/TestShop.h"

#include <QSqlRecord>

namespace {
// A settled bill B1 of card C1 owing `billDebt`, and a card-journal deposit
// row of card C2 owing `cardDebt`, sold by Y1 (30 %) and Y2 (70 %).
void addDebts(TestShop &shop, double billDebt, double cardDebt)
{
    // M_YS stays 300 whatever debt is passed in, so the results below can come only from M_KQ.
    shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, DSTATUS, KH_ID, CARDNO, KH_NAME, M_YS, M_KQ, RU_MAN, RU_DATE)"
                             " VALUES ('B1', '1002', 'K1', 'C1', '王', 300, ?, 'admin', '2024-05-01 10:00:00')"),
              {billDebt});
    shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (ID, KST, BM, CARDNO, KHNAME, KCK, KQKM, OPT_MAN, SALE_MAN,"
                             " SALE_MAN2, TC1, TC2, MDATE) VALUES (7, 4, 'K2', 'C2', '李', 500, ?, 'admin', 'Y1', 'Y2',"
                             " 30, 70, '2024-05-02 10:00:00')"),
              {cardDebt});
}

// Gives the debt list as text, one 'kind/number/amount' per row, for instance '1001/B1/100.00'.
// Each row goes through DebtOfRow(), so the conversion that the windows rely on is checked along
// with the query. It reads through DM, so a TestShop must be alive.
QStringList listed(const QString &cardNo = QString())
{
    ListModel model(DM->db(), QStringLiteral("XS_DAN"));
    Debts::SetupDebtList(model);
    Debts::LoadDebts(model, cardNo);
    // Loads the complete result before rowCount() is used as the loop's end.
    model.fetchAll();
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) {
        const Debts::Debt d = Debts::DebtOfRow(model, r);
        out << QStringLiteral("%1/%2/%3").arg(d.kind, d.dno, Rounding::Text2(d.amount));
    }
    return out;
}

// Takes a debt as the list shows it at this moment. Repay() compares that amount with the source,
// so a test that repays twice has to call this again in between. A debt that is not listed, such
// as one already paid off, comes back as a default Debt.
Debts::Debt debtOf(const QString &dno)
{
    ListModel model(DM->db(), QStringLiteral("XS_DAN"));
    Debts::SetupDebtList(model);
    Debts::LoadDebts(model);
    model.fetchAll();
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.value(r, QStringLiteral("DNO")).toString() == dno) return Debts::DebtOfRow(model, r);
    return {};
}

// Every repayment names Y1 at 50, which differs from the 30 and 70 of the card row. The journal
// checks can therefore tell the staff passed in from the staff stored at the source.
Debts::Repayment pay(double cash, double bank)
{
    Debts::Repayment r;
    r.cash = cash;
    r.bank = bank;
    r.staff = {QStringLiteral("Y1"), QString(), QString(), QString()};
    r.rates = {50, 0, 0, 0};
    return r;
}

// Gives the chosen journal columns as text, cells joined by commas and rows by semicolons, in the
// order of their IDs. Two repayments read 'KQM, HKM' might give '100,30;70,20'. A NULL cell comes
// out empty, and whole amounts appear without decimals.
QString journal(TestShop &shop, const QString &fields)
{
    QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT %1 FROM KHHK_LOG ORDER BY ID").arg(fields));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
        rows << cells.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char(';'));
}
} // namespace

// The tests call the Debts functions directly and read the tables back. Those that touch data
// build and seed their own shop; the two on pure arithmetic, checkAmounts and ticketAmounts, need
// none.
class TestDebts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void debtList()
    {
        TestShop shop;
        addDebts(shop, 100, 50);
        // Paid-off, unsettled and card rows without debt stay out.
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, DSTATUS, CARDNO, M_KQ) VALUES ('B2', '1002', 'C1', 0),"
                                 " ('B3', '1001', 'C1', 20)"));
        shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (KST, CARDNO, KQKM) VALUES (1, 'C2', 0)"));
        // Bills have the kind 1001 and come before card-journal debts, which have the kind 1002.
        // The second part is the bill number or the ID of the journal row.
        QCOMPARE(listed(), (QStringList{"1001/B1/100.00", "1002/7/50.00"}));
        // The card number is matched without regard to case: 'c2' finds the debt stored under
        // 'C2'.
        QCOMPARE(listed(QStringLiteral("c2")), QStringList{"1002/7/50.00"});
        QCOMPARE(listed(QStringLiteral("C9")), QStringList());
    }

    void checkAmounts_data()
    {
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("bank");
        QTest::addColumn<QString>("message");
        const QString negative = QStringLiteral("还款金额不能为负数。");
        QTest::newRow("nothing") << 0.0 << 0.0 << QStringLiteral("请录入还款金额");
        // The total, -10 + 10 = 0, is checked before the signs, so this gets the message for a
        // missing amount and not the one for a negative amount.
        QTest::newRow("cancelling amounts") << -10.0 << 10.0 << QStringLiteral("请录入还款金额");
        // The total of 10 passes the first check, which leaves the sign of the single amount as
        // the reason for refusal.
        QTest::newRow("negative cash, positive total") << -10.0 << 20.0 << negative;
        QTest::newRow("negative bank card") << 20.0 << -10.0 << negative;
        QTest::newRow("a cent too much") << 100.01 << 0.0 << QStringLiteral("还款金额应该小于等于欠款金额");
        QTest::newRow("exactly the debt") << 60.0 << 40.0 << QString();
        // Neither 0.1 nor 99.9 has an exact binary form. Their sum must still count as equal to
        // the debt and not as a trifle above it.
        QTest::newRow("sum of fractions equal to the debt") << 0.1 << 99.9 << QString();
        QTest::newRow("part") << 30.0 << 0.0 << QString();
    }
    void checkAmounts()
    {
        QFETCH(double, cash);
        QFETCH(double, bank);
        QFETCH(QString, message);
        // The debt is 100 in every row. An empty message means that the amounts are accepted.
        QCOMPARE(Debts::CheckAmounts(cash, bank, 100), message);
    }

    void repay_data()
    {
        QTest::addColumn<QString>("dno");
        QTest::addColumn<double>("debt");
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("bank");
        // The debts still listed afterwards. A debt paid in full drops out, one paid in part stays
        // with its remainder, and the other source must be untouched.
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("row"); // DNO, QK_TYPE, KQM, HKM, XYHKM, KH_BM, CARDNO, staff, rates
        // A bill's repayment is journalled without staff: pay() passes Y1 at 50, yet the four
        // names are blank and the rates are 0.
        QTest::newRow("bill in full") << "B1" << 100.0 << 60.0 << 40.0 << QStringList{"1002/7/50.00"}
                                      << "B1,1001,100,60,40,K1,C1,,,,,0,0,0,0";
        // KQM keeps the debt as it stood before the repayment, 100, while the list goes on with
        // 100 - 30 = 70.
        QTest::newRow("bill in part") << "B1" << 100.0 << 30.0 << 0.0 << QStringList{"1001/B1/70.00", "1002/7/50.00"}
                                      << "B1,1001,100,30,0,K1,C1,,,,,0,0,0,0";
        // 60.05 + 40.05 has to clear 100.1 completely. If the subtraction left even a tiny rest,
        // B1 would still count as open and stay in the list.
        QTest::newRow("bill to the cent") << "B1" << 100.1 << 60.05 << 40.05 << QStringList{"1002/7/50.00"}
                                          << "B1,1001,100.1,60.05,40.05,K1,C1,,,,,0,0,0,0";
        // For a card operation the staff is stored as the repayment gives it, Y1 at 50, and not as
        // the source row has it.
        QTest::newRow("card operation in full") << "7" << 50.0 << 0.0 << 50.0 << QStringList{"1001/B1/100.00"}
                                                << "7,1002,50,0,50,K2,C2,Y1,,,,50,0,0,0";
    }
    void repay()
    {
        QFETCH(QString, dno);
        QFETCH(double, debt);
        QFETCH(double, cash);
        QFETCH(double, bank);
        QFETCH(QStringList, left);
        QFETCH(QString, row);
        TestShop shop;
        // Fixes the time before Repay() runs, so that MDATE can be compared to the second.
        FixedClock clock(QStringLiteral("2024-06-01 09:30:00"));
        // The row's debt goes to the source under test. The other source keeps its usual 100 or
        // 50, which the expected lists count on.
        addDebts(shop, dno == QLatin1String("B1") ? debt : 100, dno == QLatin1String("7") ? debt : 50);
        QCOMPARE(Debts::Repay(shop.db(), debtOf(dno), pay(cash, bank), QStringLiteral("cashier")),
                 Debts::RepayResult::Done);
        QCOMPARE(listed(), left);
        QCOMPARE(journal(shop, QStringLiteral("DNO, QK_TYPE, KQM, HKM, XYHKM, KH_BM, CARDNO, SALE_MAN1, SALE_MAN2,"
                                              " SALE_MAN3, SALE_MAN4, TC1, TC2, TC3, TC4")),
                 row);
        // The operator is the name handed to Repay(), not the 'admin' of the source row. STATUS 0
        // marks a valid repayment, and the customer's name comes from the debt.
        QCOMPARE(journal(shop, QStringLiteral("OPT_MAN, STATUS, KH_NAME, MDATE")),
                 QStringLiteral("cashier,0,%1,2024-06-01 09:30:00").arg(dno == QLatin1String("B1") ? "王" : "李"));
    }

    void secondRepaymentStoresWhatIsLeft()
    {
        TestShop shop;
        addDebts(shop, 100, 50);
        Debts::Repay(shop.db(), debtOf(QStringLiteral("B1")), pay(30, 0), QStringLiteral("u"));
        // The debt is read afresh here. The first copy says 100 while the source is down to 70,
        // and Repay() would refuse it.
        Debts::Repay(shop.db(), debtOf(QStringLiteral("B1")), pay(20, 0), QStringLiteral("u"));
        // Each journal row records the debt that its repayment met, so the second starts from 70
        // and leaves 50 at the source.
        QCOMPARE(journal(shop, QStringLiteral("KQM, HKM")), QStringLiteral("100,30;70,20"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT M_KQ FROM XS_DAN WHERE DNO = 'B1'")).toDouble(), 50.0);
    }

    // A repayment is written only if the source still holds the amount the cashier saw. Any
    // difference refuses it, whether the debt fell or rose, and even when the repayment would
    // still fit.
    void staleDebtTakesNothing_data()
    {
        QTest::addColumn<QString>("dno");      // B1 a bill debt of 100, 7 a card debt of 50
        QTest::addColumn<double>("meanwhile"); // the debt at its source when the repayment is written
        QTest::newRow("bill repaid in full elsewhere") << "B1" << 0.0;
        QTest::newRow("bill lowered below the repayment") << "B1" << 20.0;
        // The repayment of 30 would fit into 80, but the cashier decided on a debt of 100, so it
        // is refused all the same.
        QTest::newRow("bill lowered, repayment still fits") << "B1" << 80.0;
        QTest::newRow("bill raised") << "B1" << 120.0;
        // One cent is already a difference: the comparison must not round 99.99 up to 100.
        QTest::newRow("bill a cent lower") << "B1" << 99.99;
        QTest::newRow("card debt lowered, repayment still fits") << "7" << 45.0;
    }
    void staleDebtTakesNothing()
    {
        QFETCH(QString, dno);
        QFETCH(double, meanwhile);
        TestShop shop;
        addDebts(shop, 100, 50);
        // Has to be taken before the source is changed below; read afterwards it would match again
        // and the repayment would go through.
        const Debts::Debt listedDebt = debtOf(dno);
        // The rest of an UPDATE statement, completed where it is executed. It lets one test body
        // change either source.
        const QString source = dno == QLatin1String("B1") ? QStringLiteral("XS_DAN SET M_KQ = ? WHERE DNO = 'B1'")
                                                          : QStringLiteral("KHCARD_LOG SET KQKM = ? WHERE ID = 7");
        shop.exec(QStringLiteral("UPDATE ") + source, {meanwhile});
        QCOMPARE(Debts::Repay(shop.db(), listedDebt, pay(30, 0), QStringLiteral("u")), Debts::RepayResult::NoLongerOpen);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHHK_LOG")).toInt(), 0);
        // Both sources are checked in every row. The one under test keeps the value set meanwhile,
        // the other its seeded debt, so a refusal changes neither.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT M_KQ FROM XS_DAN WHERE DNO = 'B1'")).toDouble(),
                 dno == QLatin1String("B1") ? meanwhile : 100.0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KQKM FROM KHCARD_LOG WHERE ID = 7")).toDouble(),
                 dno == QLatin1String("7") ? meanwhile : 50.0);
    }

    void cardDebtPreloadsItsStaff()
    {
        TestShop shop;
        addDebts(shop, 100, 50);
        // Reads the sellers from the card-journal row with this ID. SALE_MAN and SALE_MAN2 fill
        // the first two of four places; the places left over are blank with a rate of 0.
        const Debts::Repayment r = Debts::CardLogStaff(shop.db(), QStringLiteral("7"));
        QCOMPARE(QStringList(r.staff.begin(), r.staff.end()), (QStringList{"Y1", "Y2", "", ""}));
        QCOMPARE(r.rates[0], 30.0);
        QCOMPARE(r.rates[1], 70.0);
        QCOMPARE(r.rates[2], 0.0);
    }

    // Both rows expect the same list, the one from before the repayment, because a cancel must
    // give back exactly what was paid to the source it came from.
    void cancelRestoresTheSource_data()
    {
        QTest::addColumn<QString>("dno");
        QTest::addColumn<QStringList>("afterCancel");
        QTest::newRow("bill") << "B1" << QStringList{"1001/B1/100.00", "1002/7/50.00"};
        QTest::newRow("card operation") << "7" << QStringList{"1001/B1/100.00", "1002/7/50.00"};
    }
    void cancelRestoresTheSource()
    {
        QFETCH(QString, dno);
        QFETCH(QStringList, afterCancel);
        TestShop shop;
        addDebts(shop, 100, 50);
        const Debts::Debt d = debtOf(dno);
        // Pays the whole debt, so that it leaves the list. The cancel then has to make it reappear
        // and not merely raise its amount.
        Debts::Repay(shop.db(), d, pay(d.amount, 0), QStringLiteral("u"));
        QCOMPARE(listed().size(), 1);
        const qint64 id = shop.scalar(QStringLiteral("SELECT MAX(ID) FROM KHHK_LOG")).toLongLong();
        QVERIFY(Debts::CancelRepayment(shop.db(), id));
        QCOMPARE(listed(), afterCancel);
        // Cancelling keeps the journal row and sets its STATUS to -1. That mark is what the second
        // cancel below runs into.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT STATUS FROM KHHK_LOG WHERE ID = ?"), {id}).toInt(), -1);
        // A second cancel finds no valid repayment and adds nothing back.
        QVERIFY(!Debts::CancelRepayment(shop.db(), id));
        QCOMPARE(listed(), afterCancel);
    }

    // Deleting removes the journal row and nothing else. Unlike a cancel it gives no money back,
    // so the bill stays at 70 after 30 of 100 were paid.
    void deleteKeepsTheDebtAsItIs()
    {
        TestShop shop;
        addDebts(shop, 100, 50);
        Debts::Repay(shop.db(), debtOf(QStringLiteral("B1")), pay(30, 0), QStringLiteral("u"));
        Debts::DeleteRepayment(shop.db(), shop.scalar(QStringLiteral("SELECT ID FROM KHHK_LOG")).toLongLong());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHHK_LOG")).toInt(), 0);
        // The first entry is B1 because bills are listed before card debts.
        QCOMPARE(listed().first(), QStringLiteral("1001/B1/70.00"));
    }

    void journalFilter_data()
    {
        QTest::addColumn<QString>("cardNo");
        // When this is false the two dates are ignored, though every row fills them in.
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("ids");
        const QDate d1(2024, 6, 1);
        // Row 4 is cancelled and lies within the day and card tested below, so it would show up in
        // several results if the filter let STATUS -1 through.
        QTest::newRow("everything valid") << "" << false << d1 << d1 << "1,2,3";
        QTest::newRow("card") << "c1" << false << d1 << d1 << "1,3";
        // The day runs from 00:00:00 to 23:59:59. Rows 1 and 2 sit on exactly these two ends and
        // both belong to it.
        QTest::newRow("one day, both ends included") << "" << true << d1 << d1 << "1,2";
        // The range is 2 to 4 June, which leaves out rows 1 and 2 of the day before.
        QTest::newRow("last day of a range") << "" << true << d1.addDays(1) << d1.addDays(3) << "3";
        QTest::newRow("card and days") << "C1" << true << d1 << d1.addDays(1) << "1,3";
    }
    void journalFilter()
    {
        QFETCH(QString, cardNo);
        QFETCH(bool, byDate);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, ids);
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO KHHK_LOG (ID, CARDNO, STATUS, QK_TYPE, MDATE) VALUES"
                                 " (1, 'C1', 0, '1001', '2024-06-01 00:00:00'), (2, 'C2', 0, '1002', '2024-06-01 23:59:59'),"
                                 " (3, 'C1', 0, '1001', '2024-06-02 08:00:00'), (4, 'C1', -1, '1001', '2024-06-01 12:00:00')"));
        ListModel model(shop.db(), QStringLiteral("KHHK_LOG"));
        Debts::SetupJournal(model);
        Debts::LoadJournal(model, {cardNo, byDate, from, to});
        model.fetchAll();
        QStringList got;
        for (int r = 0; r < model.rowCount(); ++r) got << model.value(r, QStringLiteral("ID")).toString();
        // The IDs are compared as one text, so their ascending order is checked too.
        QCOMPARE(got.join(QLatin1Char(',')), ids);
    }

    void ticketAmounts_data()
    {
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("bank");
        QTest::addColumn<QString>("total");
        QTest::newRow("whole") << 60.0 << 40.0 << "￥100";
        QTest::newRow("fractions") << 60.05 << 40.05 << "￥100.1";
        // In binary 0.1 + 0.2 is slightly more than 0.3, so the total has to be rounded before it
        // is printed.
        QTest::newRow("cents") << 0.1 << 0.2 << "￥0.3";
    }
    void ticketAmounts()
    {
        QFETCH(double, cash);
        QFETCH(double, bank);
        QFETCH(QString, total);
        Debts::Debt d;
        d.cardNo = QStringLiteral("C1");
        d.name = QStringLiteral("王");
        // The total is worked out from the two numbers, but the cash and bank texts are printed as
        // handed in. That is why D_XJ reads 60.00 in every row, whatever the cash amount is.
        const TicketJob job = Debts::Ticket(d, pay(cash, bank), QStringLiteral("60.00"), QString());
        QCOMPARE(job.templateFile, QStringLiteral("hk.fr3"));
        QCOMPARE(job.variables.value(QStringLiteral("D_KYE")), total);
        QCOMPARE(job.variables.value(QStringLiteral("D_XJ")), QStringLiteral("￥60.00"));
        QCOMPARE(job.variables.value(QStringLiteral("D_YH")), QStringLiteral("￥"));
    }
};

SALON_TEST_MAIN(TestDebts)
#include "tst_debts.moc"
