// A bill changed by a window other than the cashier (a follow-up mark, a
// repayment or its cancellation, a card replacement, the date and manual
// number correction, the recalculation of commissions) is a changed bill: a
// counter that holds it as it was read refuses its stale write, as it does
// after another counter's edit, and the other window's change stands. The
// correction window in turn refuses to save a bill changed since it listed it.
#include "care/Debts.h"
#include "care/FollowUps.h"
#include "cashier/CommissionRecalc.h"
#include "cashier/HeldBills.h"
#include "cashier/SalesBill.h"
#include "core/Database.h"
#include "core/ListModel.h"
#include "core/ShopFolder.h"
#include "members/CardOperations.h"
#include "support/TestShop.h"

namespace {
// Card C1 of member K1; the settled bill B1 of C1 (manual number S1) with a
// service line and a debt of 100; the held walk-in bill B2 (manual number S2).
struct Shop : TestShop
{
    FixedClock clock{QStringLiteral("2024-05-20 10:00:00")};
    ScriptedMsg msg;

    Shop()
    {
        dm.CurUser = QStringLiteral("admin");
        exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM, KCST) VALUES ('S1', '金卡', '1001', 12, 0)"));
        exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO, HYCARD, KST, KZ, KYE, KKDATE) VALUES "
                            "('K1', '王', 'C1', 'S1', 1, 0, 100, '2024-01-01 00:00:00')"));
        exec(QStringLiteral("INSERT INTO XS_DAN (DNO, M_SDNO, DSTATUS, KH_TYPE, KH_ID, CARDNO, KH_NAME, KH_TEL, M_HJ, "
                            "M_YS, M_KQ, RU_MAN, RU_DATE) VALUES "
                            "('B1', 'S1', '1002', '1001', 'K1', 'C1', '王', '139', 300, 300, 100, 'admin', "
                            "'2024-05-01 10:00:00'), "
                            "('B2', 'S2', '1001', '1002', '', '', '李', '', 50, 50, 0, 'admin', '2024-05-02 11:00:00')"));
        exec(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_JG, CP_COU, CP_HJ, RU_DATE) VALUES "
                            "('B1', '1001', 'F1', 300, 1, 300, '2024-05-01 10:00:00')"));
    }
    qint64 stamp(const QString &bill)
    {
        return scalar(QStringLiteral("SELECT VER FROM XS_DAN WHERE DNO = ?"), {bill}).toLongLong();
    }
};

Debts::Debt debtOfB1(double amount)
{
    return {Debts::BillDebt, QStringLiteral("B1"), QStringLiteral("K1"), QStringLiteral("王"), QStringLiteral("C1"),
            amount};
}

Debts::Repayment cash(double amount)
{
    Debts::Repayment r;
    r.cash = amount;
    return r;
}

// A visit record posted for the purchase, as the follow-up window posts it.
void postVisit(Shop &shop, const FollowUps::Purchase &purchase)
{
    ListModel visits(shop.db(), QStringLiteral("HF_LOG"));
    FollowUps::SetupVisits(visits, std::make_shared<PickList>(), [purchase] { return purchase; },
                           [] { return QDate(2024, 5, 20); });
    FollowUps::LoadVisits(visits, purchase);
    const int r = visits.append();
    visits.setValue(r, QStringLiteral("HFSM"), QStringLiteral("满意"));
    QVERIFY(visits.post());
}

// The correction window's save of one change to the bill with that manual number.
void correct(Shop &shop, const QString &manualNo, const std::function<void(ListModel &)> &change)
{
    ListModel bills(shop.db(), QStringLiteral("XS_DAN"));
    BillCorrection::SetupList(bills);
    BillCorrection::Load(bills, BillCorrection::ByManualNo(manualNo));
    QCOMPARE(bills.rowCountLoaded(), 1);
    change(bills);
    QVERIFY(BillCorrection::Save(bills));
}
} // namespace

class TestBillStamps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void otherWriterRefusesStaleWrite_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("written"); // what the writer wrote, as stored afterwards
        QTest::addColumn<QString>("expected");
        QTest::newRow("follow-up of a line") << "line followed up" << "B1" << "SELECT HFTX1 FROM XS_CPS" << "1";
        QTest::newRow("follow-up of a bill") << "bill followed up" << "B1"
                                             << "SELECT HFTX1 FROM XS_DAN WHERE DNO = 'B1'" << "1";
        QTest::newRow("repayment") << "debt repaid" << "B1" << "SELECT M_KQ FROM XS_DAN WHERE DNO = 'B1'" << "70";
        QTest::newRow("repayment cancelled") << "repayment cancelled" << "B1"
                                             << "SELECT M_KQ FROM XS_DAN WHERE DNO = 'B1'" << "100";
        QTest::newRow("card replacement") << "card replaced" << "B1" << "SELECT CARDNO FROM XS_DAN WHERE DNO = 'B1'"
                                          << "C9";
        QTest::newRow("date corrected") << "date corrected" << "B2" << "SELECT RU_DATE FROM XS_DAN WHERE DNO = 'B2'"
                                        << "2024-05-03 11:00:00";
        QTest::newRow("manual number corrected") << "manual number corrected" << "B2"
                                                 << "SELECT M_SDNO FROM XS_DAN WHERE DNO = 'B2'" << "S7";
        QTest::newRow("commissions recalculated") << "commissions recalculated" << "B1" << "SELECT TC1 FROM XS_CPS"
                                                  << "15";
    }
    void otherWriterRefusesStaleWrite()
    {
        QFETCH(QString, writer);
        QFETCH(QString, bill);
        QFETCH(QString, written);
        QFETCH(QString, expected);
        Shop shop;
        if (writer == QLatin1String("repayment cancelled"))
            QCOMPARE(Debts::Repay(shop.db(), debtOfB1(100), cash(30), QStringLiteral("admin")), Debts::RepayResult::Done);
        if (writer == QLatin1String("commissions recalculated")) {
            // The cut's rule now pays 15 for every position; E1 cut at sale as a stylist for 99.
            shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME) VALUES ('F1', '剪发')"));
            shop.exec(QStringLiteral("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS, FDK, FDKFS) VALUES "
                                     "(1, 'F1', '0', 15, '1001', 15, '1001')"));
            shop.exec(QStringLiteral("UPDATE XS_CPS SET TC_MAN1 = 'E1', ZW1 = '1001', TC1 = 99"));
        }

        // The counter holds the bill, on its own connection, as the cashier reads it.
        QString why;
        QSqlDatabase counter = Db::Open(ShopFolder::databaseFile(), QStringLiteral("counter"), &why);
        QVERIFY2(counter.isValid(), qPrintable(why));
        std::optional<SalesBill> held = SalesBill::Load(counter, bill);
        QVERIFY(held);
        const qint64 before = shop.stamp(bill);

        if (writer == QLatin1String("line followed up")) {
            postVisit(shop, {FollowUps::ServiceKind, shop.scalar(QStringLiteral("SELECT ID FROM XS_CPS"))});
        } else if (writer == QLatin1String("bill followed up")) {
            postVisit(shop, {FollowUps::BillKind, held->head().id()});
        } else if (writer == QLatin1String("debt repaid")) {
            QCOMPARE(Debts::Repay(shop.db(), debtOfB1(100), cash(30), QStringLiteral("admin")), Debts::RepayResult::Done);
        } else if (writer == QLatin1String("repayment cancelled")) {
            QVERIFY(Debts::CancelRepayment(shop.db(), shop.scalar(QStringLiteral("SELECT ID FROM KHHK_LOG")).toLongLong()));
        } else if (writer == QLatin1String("card replaced")) {
            QVERIFY(CardOps::Replace(shop.dm, QStringLiteral("C1"), QStringLiteral("C9"), QString()).ok);
        } else if (writer == QLatin1String("date corrected")) {
            correct(shop, QStringLiteral("S2"), [](ListModel &m) { BillCorrection::SetDay(m, 0, QDate(2024, 5, 3)); });
        } else if (writer == QLatin1String("manual number corrected")) {
            correct(shop, QStringLiteral("S2"), [](ListModel &m) { BillCorrection::SetManualNo(m, 0, QStringLiteral("S7")); });
        } else if (writer == QLatin1String("commissions recalculated")) {
            QCOMPARE(CommissionRecalc::Run(shop.db(), QDate(2024, 5, 1), QDate(2024, 5, 1)), 1);
        }
        if (QTest::currentTestFailed()) return;
        QCOMPARE(shop.stamp(bill), before + 1);
        QCOMPARE(shop.scalar(written).toString(), expected);

        // The counter's write from what it read is refused and writes nothing.
        QVERIFY(held->head().set("RU_MEMO", QStringLiteral("改过")));
        QVERIFY(held->head().set("M_SDNO", QStringLiteral("S8")));
        QString refusal;
        try {
            held->Write(counter);
        } catch (const BillChanged &e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, SalesBill::ChangedText);
        QCOMPARE(shop.stamp(bill), before + 1);
        QCOMPARE(shop.scalar(written).toString(), expected);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT IFNULL(RU_MEMO, '') FROM XS_DAN WHERE DNO = ?"), {bill}).toString(),
                 QString());

        // Read again, the bill takes the counter's change on top of the other one.
        held = SalesBill::Load(counter, bill);
        QVERIFY(held);
        if (writer == QLatin1String("commissions recalculated"))
            QCOMPARE(held->line(SalesBill::Service, 0).value("TC1").toDouble(), 15.0);
        QVERIFY(held->head().set("RU_MEMO", QStringLiteral("改过")));
        held->Write(counter);
        QCOMPARE(shop.scalar(written).toString(), expected);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT RU_MEMO FROM XS_DAN WHERE DNO = ?"), {bill}).toString(),
                 QStringLiteral("改过"));
        held.reset();
        counter = QSqlDatabase();
        Db::Close(QStringLiteral("counter"));
    }

    // The correction window listed a bill that a counter changed, or deleted,
    // since: its save is refused with a word naming the bill, writes none of
    // its rows, and the list is read again with the bill as stored; corrected
    // again from there, the save goes through and keeps the counter's change.
    void staleCorrectionRefused_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("held again at a counter") << "held";
        QTest::newRow("deleted at a counter") << "deleted";
    }
    void staleCorrectionRefused()
    {
        QFETCH(QString, elsewhere);
        Shop shop;
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, M_SDNO, DSTATUS, KH_TYPE, M_HJ, M_YS, RU_MAN, RU_DATE) VALUES "
                                 "('B3', 'S3', '1001', '1002', 20, 20, 'admin', '2024-05-02 12:00:00')"));
        ListModel bills(shop.db(), QStringLiteral("XS_DAN"));
        BillCorrection::SetupList(bills);
        BillCorrection::Load(bills, BillCorrection::ByDay(QDate(2024, 5, 2)));
        QCOMPARE(bills.rowCountLoaded(), 2);
        QCOMPARE(bills.value(1, QStringLiteral("DNO")).toString(), QStringLiteral("B3"));
        BillCorrection::SetManualNo(bills, 0, QStringLiteral("S7"));
        BillCorrection::SetManualNo(bills, 1, QStringLiteral("S8"));

        // A counter on its own connection changes B3 meanwhile.
        QString why;
        QSqlDatabase counter = Db::Open(ShopFolder::databaseFile(), QStringLiteral("counter"), &why);
        QVERIFY2(counter.isValid(), qPrintable(why));
        const bool gone = elsewhere == QLatin1String("deleted");
        if (gone) {
            Db::Exec(counter, QStringLiteral("DELETE FROM XS_DAN WHERE DNO = 'B3'"));
        } else {
            std::optional<SalesBill> held = SalesBill::Load(counter, QStringLiteral("B3"));
            QVERIFY(held);
            QVERIFY(held->head().set("M_SDNO", QStringLiteral("S5")));
            held->Write(counter);
        }
        const qint64 stamp = shop.stamp(QStringLiteral("B3"));

        int shown = -2;
        QVERIFY(!BillCorrection::Save(bills, &shown));
        QCOMPARE(shop.msg.last(), gone ? BillCorrection::GoneText(QStringLiteral("B3"))
                                       : BillCorrection::ChangedText(QStringLiteral("B3")));
        QCOMPARE(shop.msg.shown.last().kind, QStringLiteral("warning"));
        // Nothing of the save was written: not the stale row, not the row before it.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(M_SDNO || ':' || VER) FROM "
                                            "(SELECT M_SDNO, VER FROM XS_DAN WHERE DNO IN ('B2', 'B3') ORDER BY DNO)"))
                     .toString(),
                 gone ? QStringLiteral("S2:0") : QStringLiteral("S2:0,S5:%1").arg(stamp));
        // The list as stored, the refused bill shown.
        QVERIFY(!bills.hasPendingChanges());
        QCOMPARE(bills.rowCountLoaded(), gone ? 1 : 2);
        QCOMPARE(shown, gone ? -1 : 1);
        if (!gone) QCOMPARE(bills.value(shown, QStringLiteral("M_SDNO")).toString(), QStringLiteral("S5"));

        // Corrected again from what is stored: written, the counter's change kept.
        BillCorrection::SetDay(bills, 0, QDate(2024, 5, 4));
        if (!gone) BillCorrection::SetDay(bills, 1, QDate(2024, 5, 3));
        QVERIFY(BillCorrection::Save(bills));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT RU_DATE FROM XS_DAN WHERE DNO = 'B2'")).toString(),
                 QStringLiteral("2024-05-04 11:00:00"));
        if (!gone) {
            QCOMPARE(shop.scalar(QStringLiteral("SELECT RU_DATE || ' ' || M_SDNO FROM XS_DAN WHERE DNO = 'B3'")).toString(),
                     QStringLiteral("2024-05-03 12:00:00 S5"));
            QCOMPARE(shop.stamp(QStringLiteral("B3")), stamp + 1);
        }
        counter = QSqlDatabase();
        Db::Close(QStringLiteral("counter"));
    }

    // A purchase followed up again keeps its mark and leaves its bill's stamp
    // alone: a counter holding the bill is not refused for nothing.
    void repeatedFollowUpLeavesTheStamp_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("line") << int(FollowUps::ServiceKind);
        QTest::newRow("bill") << int(FollowUps::BillKind);
    }
    void repeatedFollowUpLeavesTheStamp()
    {
        QFETCH(int, kind);
        Shop shop;
        const QVariant id = kind == FollowUps::BillKind ? shop.scalar(QStringLiteral("SELECT ID FROM XS_DAN WHERE DNO = 'B1'"))
                                                        : shop.scalar(QStringLiteral("SELECT ID FROM XS_CPS"));
        postVisit(shop, {kind, id});
        const qint64 once = shop.stamp(QStringLiteral("B1"));
        QCOMPARE(once, 1);
        postVisit(shop, {kind, id});
        QCOMPARE(shop.stamp(QStringLiteral("B1")), once);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM HF_LOG")).toInt(), 2);
        // The held bill B2 shares no line with B1: its stamp never moved.
        QCOMPARE(shop.stamp(QStringLiteral("B2")), 0);
    }
};

SALON_TEST_MAIN(TestBillStamps)
#include "tst_bill_stamps.moc"
