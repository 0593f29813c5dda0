// The recalculation of stored commissions: the rules of each slot, the
// period, the settings, a bill at a time, the messages and the window.
#include "cashier/CommissionRecalc.h"
#include "cashier/forms/Unit_TC_INIT.h"
#include "core/Rounding.h"
#include "core/ShopFolder.h"
#include "support/CashierRows.h"
#include "support/TestShop.h"

#include <QDateEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QProgressBar>
#include <QPushButton>

namespace {
const QDate From(2026, 6, 1), To(2026, 6, 2);

// The rules of the cut F01 (the perm F02 has none):
//   YG_TC_SET       stylist 1001: 10 % (requested 20 %); assistant 1002: 2 yuan;
//                   every position: 5 yuan
//   YG_TC_CARD_SET  stylist: type T3 12 %, every type 11 %; every position,
//                   every type: 3 yuan
// E02 is an assistant now.
void Fill(TestShop &shop)
{
    CashierRows::Fill(shop);
    shop.exec("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS, FDK, FDKFS) VALUES "
              "(1, 'F01', '1001', 10, '1002', 20, '1002'), (1, 'F01', '1002', 2, '1001', 2, '1001'), "
              "(1, 'F01', '0', 5, '1001', 8, '1001')");
    shop.exec("INSERT INTO YG_TC_CARD_SET (LB, BM, YBM, KTYPE, FTC, FTCFS, FDK, FDKFS) VALUES "
              "(1, 'F01', '1001', 'T3', 12, '1002', 25, '1002'), (1, 'F01', '1001', '0', 11, '1002', 0, '1002'), "
              "(1, 'F01', '0', '0', 3, '1001', 3, '1001')");
}

struct Slot
{
    QString employee, position;
    int requested = 0;
};

// A bill with one service line (count 1, price 100, factor 1, total 100) and
// the stored amounts 99, 77, 55; slot 3 has no employee. Returns the line ID.
qint64 AddBill(TestShop &shop, const QString &no, const QString &kind, const QString &card, const QString &status,
               const QString &when, const QString &service, const Slot &one, const Slot &two)
{
    shop.exec("INSERT INTO XS_DAN (DNO, KH_TYPE, CARDNO, HYCARD, DSTATUS, RU_DATE) VALUES (?, ?, ?, 'T1', ?, ?)",
              {no, kind, card, status, when});
    shop.exec("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_COU, CP_JG, CP_YH, CP_HJ, TC_MAN1, ZW1, TC_KD1, TC_MAN2, ZW2, "
              "TC_KD2, TC_MAN3, ZW3, TC1, TC2, TC3) VALUES (?, '1001', ?, 1, 100, 1, 100, ?, ?, ?, ?, ?, ?, '', "
              "'1001', 99, 77, 55)",
              {no, service, one.employee, one.position, one.requested, two.employee, two.position, two.requested});
    return shop.scalar("SELECT MAX(ID) FROM XS_CPS").toLongLong();
}

QStringList Amounts(TestShop &shop, qint64 id)
{
    QStringList out;
    for (const char *c : {"TC1", "TC2", "TC3"})
        out << Rounding::Text2(
                   shop.scalar(QStringLiteral("SELECT %1 FROM XS_CPS WHERE ID = ?").arg(QLatin1String(c)), {id})
                       .toDouble());
    return out;
}

QStringList AllAmounts(TestShop &shop)
{
    QStringList out;
    QSqlQuery q = Db::Exec(shop.db(), "SELECT ID, TC1, TC2, TC3 FROM XS_CPS ORDER BY ID");
    while (q.next()) out << QStringLiteral("%1:%2/%3/%4").arg(q.value(0).toString(), q.value(1).toString(),
                                                             q.value(2).toString(), q.value(3).toString());
    return out;
}

const QString Walkin = QStringLiteral("1002"), Member = QStringLiteral("1001");
const QString Settled = QStringLiteral("1002"), Open = QStringLiteral("1001");
const QString Day = QStringLiteral("2026-06-02 10:00:00");

// Walk-in bills of two cut lines each (the second by E03, count 2, stored
// 66), with the amounts of AddBill on the first line; in one transaction.
void TwoLineBills(TestShop &shop, int bills)
{
    Transaction t(shop.db());
    for (int i = 0; i < bills; ++i) {
        const QString no = QStringLiteral("XS%1").arg(i, 5, 10, QLatin1Char('0'));
        AddBill(shop, no, Walkin, "", Settled, Day, "F01", {"E01", "1001"}, {});
        shop.exec("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_COU, CP_JG, CP_YH, CP_HJ, TC_MAN1, ZW1, TC1, TC2, TC3) "
                  "VALUES (?, '1001', 'F01', 2, 100, 1, 200, 'E03', '1001', 66, 0, 0)",
                  {no});
    }
    t.commit();
}

// How many bills of TwoLineBills are in each state: the stamp, then the
// amounts of each line. A whole bill is in DoneState or BeforeState.
QMap<QString, int> BillStates(TestShop &shop)
{
    QMap<QString, int> count;
    QSqlQuery q = Db::Exec(shop.db(), "SELECT D.VER, GROUP_CONCAT(C.TC1 || '/' || C.TC2 || '/' || C.TC3, ' ') "
                                      "FROM XS_DAN D JOIN XS_CPS C ON C.DNO = D.DNO GROUP BY D.DNO");
    while (q.next()) ++count[q.value(0).toString() + QLatin1Char(':') + q.value(1).toString()];
    return count;
}
const QString DoneState = QStringLiteral("1:10.0/0.0/0.0 20.0/0.0/0.0");
const QString BeforeState = QStringLiteral("0:99.0/77.0/55.0 66.0/0.0/0.0");
} // namespace

class TestCommissionRecalc : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void eachSlot_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("e1");
        QTest::addColumn<QString>("p1");
        QTest::addColumn<int>("k1");
        QTest::addColumn<QString>("e2");
        QTest::addColumn<QString>("p2");
        QTest::addColumn<QStringList>("amounts");

        const QStringList untouched{"99.00", "77.00", "55.00"};
        QTest::newRow("slot 2 without an employee becomes 0")
            << Walkin << "" << Settled << Day << "F01" << "E01" << "1001" << 0 << "" << "1001"
            << QStringList{"10.00", "0.00", "0.00"};
        QTest::newRow("the position stored at sale keeps its rule")
            << Walkin << "" << Settled << Day << "F01" << "E02" << "1001" << 0 << "E02" << "1002"
            << QStringList{"10.00", "2.00", "0.00"};
        QTest::newRow("requested employee")
            << Walkin << "" << Settled << Day << "F01" << "E01" << "1001" << 1 << "E03" << "1001"
            << QStringList{"20.00", "10.00", "0.00"};
        QTest::newRow("no stored position keeps the amount")
            << Walkin << "" << Settled << Day << "F01" << "E01" << "" << 0 << "E02" << "1002"
            << QStringList{"99.00", "2.00", "0.00"};
        QTest::newRow("walk-in bill with a card reads no card rule")
            << Walkin << CashierRows::DiscountCard << Settled << Day << "F01" << "E01" << "1001" << 0 << "E02"
            << "1002" << QStringList{"10.00", "2.00", "0.00"};
        // C1003 is now a T3 card; the bill was written with T1.
        QTest::newRow("the card's current type and position win")
            << Member << CashierRows::DiscountCard << Settled << Day << "F01" << "E01" << "1001" << 0 << "E02"
            << "1002" << QStringList{"12.00", "3.00", "0.00"};
        // T1 has no rule of its own at the stylist: the every-type rule of
        // the stylist is not read first, the every-position card rule is.
        QTest::newRow("the first card lookup is the card's own type only")
            << Member << CashierRows::StoredValueCard << Settled << Day << "F01" << "E01" << "1001" << 0 << ""
            << "" << QStringList{"3.00", "0.00", "0.00"};
        QTest::newRow("a member bill whose card is gone")
            << Member << "C9999" << Settled << Day << "F01" << "E01" << "1001" << 0 << "" << ""
            << QStringList{"3.00", "0.00", "0.00"};
        QTest::newRow("a member bill without a card")
            << Member << "" << Settled << Day << "F01" << "E01" << "1001" << 0 << "" << ""
            << QStringList{"3.00", "0.00", "0.00"};
        QTest::newRow("a service without rules keeps its amounts")
            << Member << CashierRows::DiscountCard << Settled << Day << "F02" << "E01" << "1001" << 0 << "E02"
            << "1002" << QStringList{"99.00", "77.00", "0.00"};
        QTest::newRow("first moment of the first day")
            << Walkin << "" << Settled << "2026-06-01 00:00:00" << "F01" << "E01" << "1001" << 0 << "" << ""
            << QStringList{"10.00", "0.00", "0.00"};
        QTest::newRow("last moment of the last day")
            << Walkin << "" << Settled << "2026-06-02 23:59:59" << "F01" << "E01" << "1001" << 0 << "" << ""
            << QStringList{"10.00", "0.00", "0.00"};
        QTest::newRow("the day after") << Walkin << "" << Settled << "2026-06-03 00:00:00" << "F01" << "E01"
                                       << "1001" << 0 << "" << "" << untouched;
        QTest::newRow("the day before") << Walkin << "" << Settled << "2026-05-31 23:59:59" << "F01" << "E01"
                                        << "1001" << 0 << "" << "" << untouched;
        QTest::newRow("an open bill") << Walkin << "" << Open << Day << "F01" << "E01" << "1001" << 0 << ""
                                      << "" << untouched;
    }
    void eachSlot()
    {
        QFETCH(QString, kind);
        QFETCH(QString, card);
        QFETCH(QString, status);
        QFETCH(QString, when);
        QFETCH(QString, service);
        QFETCH(QString, e1);
        QFETCH(QString, p1);
        QFETCH(int, k1);
        QFETCH(QString, e2);
        QFETCH(QString, p2);
        QFETCH(QStringList, amounts);
        TestShop shop;
        Fill(shop);
        const qint64 id = AddBill(shop, "XS1", kind, card, status, when, service, {e1, p1, k1}, {e2, p2, 0});
        const int expected = amounts == QStringList{"99.00", "77.00", "55.00"} ? 0 : 1;
        QCOMPARE(CommissionRecalc::Run(shop.db(), From, To), expected);
        QCOMPARE(Amounts(shop, id), amounts);
    }

    // Product lines keep their shares; lines of other bills stay.
    void onlyServiceLinesOfThePeriod()
    {
        TestShop shop;
        Fill(shop);
        const qint64 service = AddBill(shop, "XS1", Walkin, "", Settled, Day, "F01", {"E01", "1001"}, {});
        shop.exec("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_COU, CP_JG, CP_YH, CP_HJ, TC_MAN1, TC1, TC2, TC3) "
                  "VALUES ('XS1', '1002', 'P01', 1, 58, 1, 58, '', 50, 0, 50)");
        const qint64 product = shop.scalar("SELECT MAX(ID) FROM XS_CPS").toLongLong();
        QCOMPARE(CommissionRecalc::Run(shop.db(), From, To), 1);
        QCOMPARE(Amounts(shop, service), (QStringList{"10.00", "0.00", "0.00"}));
        QCOMPARE(Amounts(shop, product), (QStringList{"50.00", "0.00", "50.00"}));
    }

    // TC_KCL deducts what the slot's own employee took for the line; KCB and
    // TC_KCB1 deduct the cost as at sale.
    void settings_data()
    {
        QTest::addColumn<QString>("kcl");
        QTest::addColumn<QString>("kcb");
        QTest::addColumn<QString>("kcb1");
        QTest::addColumn<QStringList>("amounts");
        QTest::newRow("defaults") << "0" << "0" << "1" << QStringList{"10.00", "10.00", "0.00"};
        QTest::newRow("own consumables") << "1" << "0" << "1" << QStringList{"4.00", "9.70", "0.00"};
        QTest::newRow("cost 20 before the discount") << "0" << "1" << "1" << QStringList{"8.00", "8.00", "0.00"};
        QTest::newRow("cost 20 after the discount") << "0" << "1" << "2" << QStringList{"8.00", "8.00", "0.00"};
    }
    void settings()
    {
        QFETCH(QString, kcl);
        QFETCH(QString, kcb);
        QFETCH(QString, kcb1);
        QFETCH(QStringList, amounts);
        TestShop shop;
        Fill(shop);
        shop.exec("UPDATE BASE_FW SET FCB = 20, FCBFS = '1001' WHERE BM = 'F01'");
        shop.dm.SetSysParam("TC_KCL", kcl);
        shop.dm.SetSysParam("KCB", kcb);
        shop.dm.SetSysParam("TC_KCB1", kcb1);
        const qint64 id = AddBill(shop, "XS1", Walkin, "", Settled, Day, "F01", {"E01", "1001"}, {"E03", "1001"});
        // E01 took two dyes at 30 for the cut, E03 one at 3, and E01 one for the perm.
        shop.exec("INSERT INTO XS_XHS (DNO, XMBM, CP_BM, CP_JG, CP_COU, LY_BM) VALUES "
                  "('XS1', 'F01', 'X01', 30, 2, 'E01'), ('XS1', 'F01', 'X01', 3, 1, 'E03'), "
                  "('XS1', 'F02', 'X01', 30, 1, 'E01')");
        QCOMPARE(CommissionRecalc::Run(shop.db(), From, To), 1);
        QCOMPARE(Amounts(shop, id), amounts);
    }

    // A bill whose amounts change has its change stamp raised once, however
    // many of its lines change, so a counter holding it refuses its stale
    // write; a bill whose amounts stay, and a second run, leave the stamps
    // alone (no counter is refused for nothing).
    void changedBillsAreStamped()
    {
        TestShop shop;
        Fill(shop);
        const qint64 line = AddBill(shop, "XS1", Walkin, "", Settled, Day, "F01", {"E01", "1001"}, {});
        shop.exec("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_COU, CP_JG, CP_YH, CP_HJ, TC_MAN1, ZW1, TC1, TC2, TC3) "
                  "SELECT DNO, CP_LB, BM, CP_COU, CP_JG, CP_YH, CP_HJ, TC_MAN1, ZW1, TC1, TC2, TC3 FROM XS_CPS "
                  "WHERE ID = ?",
                  {line});
        // The perm has no rule: its amounts stay as stored (slot 3 is already 0).
        AddBill(shop, "XS2", Walkin, "", Settled, Day, "F02", {"E01", "1001"}, {"E02", "1002"});
        shop.exec("UPDATE XS_CPS SET TC3 = 0 WHERE DNO = 'XS2'");
        auto stamps = [&shop] {
            return shop.scalar("SELECT GROUP_CONCAT(DNO || ':' || VER) FROM (SELECT DNO, VER FROM XS_DAN ORDER BY DNO)")
                .toString();
        };
        QCOMPARE(stamps(), QStringLiteral("XS1:0,XS2:0"));
        QCOMPARE(CommissionRecalc::Run(shop.db(), From, To), 3);
        QCOMPARE(stamps(), QStringLiteral("XS1:1,XS2:0"));
        QCOMPARE(Amounts(shop, line), (QStringList{"10.00", "0.00", "0.00"}));
        QCOMPARE(CommissionRecalc::Run(shop.db(), From, To), 3);
        QCOMPARE(stamps(), QStringLiteral("XS1:1,XS2:0"));
    }

    // The questions, the messages, progress; Cancel changes nothing.
    void generate()
    {
        TestShop shop;
        Fill(shop);
        ScriptedMsg msg;
        for (int i = 0; i < CommissionRecalc::ChunkLines + 1; ++i)
            AddBill(shop, QStringLiteral("XS%1").arg(i), Walkin, "", Settled, Day, "F01", {"E01", "1001"}, {});
        const QStringList before = AllAmounts(shop);

        msg.answer(true);
        msg.answer(false);
        QVERIFY(!CommissionRecalc::Generate(shop.db(), From, To));
        QCOMPARE(msg.texts(), (QStringList{CommissionRecalc::FirstQuestion, CommissionRecalc::SecondQuestion}));
        QCOMPARE(AllAmounts(shop), before);

        msg.clear();
        QVERIFY(!CommissionRecalc::Generate(shop.db(), To.addDays(1), To.addDays(5)));
        QCOMPARE(msg.last(), CommissionRecalc::NoLines);

        msg.clear();
        QList<std::pair<int, int>> steps;
        QVERIFY(CommissionRecalc::Generate(shop.db(), From, To,
                                           [&](int done, int total) { steps.append({done, total}); }));
        QCOMPARE(msg.last(), CommissionRecalc::Done);
        const int n = CommissionRecalc::ChunkLines + 1;
        QCOMPARE(steps, (QList<std::pair<int, int>>{{n - 1, n}, {n, n}}));
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_CPS WHERE TC1 = 10 AND TC3 = 0").toInt(), n);
    }

    // An error inside a write leaves its bills whole, as they were (the line
    // before the failing one too); the message says the run did not finish,
    // and a second run finishes it.
    void errorMidwayLeavesWholeBills()
    {
        TestShop shop;
        Fill(shop);
        ScriptedMsg msg;
        auto secondLine = [&shop](const QString &no) {
            shop.exec("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_COU, CP_JG, CP_YH, CP_HJ, TC_MAN1, ZW1, TC1, TC2, TC3) "
                      "VALUES (?, '1001', 'F01', 1, 100, 1, 100, 'E03', '1001', 66, 0, 0)",
                      {no});
            return shop.scalar("SELECT MAX(ID) FROM XS_CPS").toLongLong();
        };
        const qint64 first = AddBill(shop, "XS1", Walkin, "", Settled, Day, "F01", {"E01", "1001"}, {});
        const qint64 firstOfSecond = AddBill(shop, "XS2", Walkin, "", Settled, Day, "F01", {"E01", "1001"}, {});
        const qint64 refused = secondLine("XS2");
        const qint64 third = AddBill(shop, "XS3", Walkin, "", Settled, Day, "F01", {"E01", "1001"}, {});
        shop.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON XS_CPS WHEN OLD.ID = %1 "
                                 "BEGIN SELECT RAISE(ABORT, 'forced'); END")
                      .arg(refused));
        const QStringList untouched{"99.00", "77.00", "55.00"};
        msg.answer(true);
        msg.answer(true);
        QVERIFY(!CommissionRecalc::Generate(shop.db(), From, To));
        QCOMPARE(Amounts(shop, first), untouched);
        QCOMPARE(Amounts(shop, firstOfSecond), untouched); // the line before the failing one
        QCOMPARE(Amounts(shop, refused), (QStringList{"66.00", "0.00", "0.00"}));
        QCOMPARE(Amounts(shop, third), untouched);
        QCOMPARE(shop.scalar("SELECT GROUP_CONCAT(VER) FROM (SELECT VER FROM XS_DAN ORDER BY DNO)").toString(),
                 QStringLiteral("0,0,0"));
        QCOMPARE(msg.shown.last().kind, QStringLiteral("warning"));
        QVERIFY(msg.last().startsWith(QStringLiteral("操作未完成：")));
        QVERIFY(!msg.texts().contains(CommissionRecalc::Done));
        // Nothing was left open; a second run finishes the period.
        shop.exec("DROP TRIGGER refuse");
        msg.answer(true);
        msg.answer(true);
        QVERIFY(CommissionRecalc::Generate(shop.db(), From, To));
        for (const qint64 id : {first, firstOfSecond, refused, third})
            QCOMPARE(Amounts(shop, id), (QStringList{"10.00", "0.00", "0.00"}));
        QCOMPARE(shop.scalar("SELECT GROUP_CONCAT(VER) FROM (SELECT VER FROM XS_DAN ORDER BY DNO)").toString(),
                 QStringLiteral("1,1,1"));
    }

    // A run stopped between two writes (the program ended half-way) leaves
    // every bill whole: each is recomputed with its stamp raised, or as it
    // was with its old stamp. A second run finishes the rest.
    void stoppedBetweenBillsLeavesWholeBills()
    {
        TestShop shop;
        Fill(shop);
        const int bills = CommissionRecalc::ChunkLines; // two lines each: two writes
        TwoLineBills(shop, bills);
        struct Stop
        {
        };
        int reports = 0;
        try {
            CommissionRecalc::Run(shop.db(), From, To, [&reports](int, int) {
                ++reports;
                throw Stop{};
            });
            QFAIL("not stopped");
        } catch (const Stop &) {
        }
        QCOMPARE(reports, 1);
        QVERIFY(!Db::InTransaction(shop.db()));
        // Per bill: its lines' first amounts and its stamp.
        auto states = [&shop] { return BillStates(shop); };
        const QString &done = DoneState, &before = BeforeState;
        QMap<QString, int> half = states();
        QCOMPARE(half.keys(), (QStringList{before, done}));
        QCOMPARE(half.value(done), CommissionRecalc::ChunkLines / 2);
        QCOMPARE(CommissionRecalc::Run(shop.db(), From, To), 2 * bills);
        QCOMPARE(states(), (QMap<QString, int>{{done, bills}}));
    }

    // A run killed (SIGKILL) at random moments, inside a write or between
    // two, leaves every bill whole and the file sound; the lines it reported
    // done are done; a last run finishes the period.
    void killedAtRandomLeavesWholeBills()
    {
        const QString driver = QCoreApplication::applicationDirPath() + QStringLiteral("/recalc_driver");
        QVERIFY2(QFile::exists(driver), qPrintable(driver));
        TestShop shop;
        Fill(shop);
        const int bills = 20 * CommissionRecalc::ChunkLines; // two lines each: 40 writes
        TwoLineBills(shop, bills);
        const QString &done = DoneState, &before = BeforeState;
        auto states = [&shop] { return BillStates(shop); };
        QRandomGenerator random(7);
        int reportedLines = 0;
        for (int k = 0; k < 4; ++k) {
            QProcess p;
            p.start(driver, {shop.path(), From.toString(Qt::ISODate), To.toString(Qt::ISODate)});
            QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
            QVERIFY2(p.waitForReadyRead(20000), qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
            QThread::usleep(random.bounded(60000));
            p.kill();
            QVERIFY(p.waitForFinished(10000));
            for (const QString &line : QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'),
                                                                                           Qt::SkipEmptyParts))
                reportedLines = std::max(reportedLines, line.section(QLatin1Char(' '), 0, 0).toInt());
            QCOMPARE(shop.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
            const QMap<QString, int> now = states();
            for (const QString &state : now.keys())
                QVERIFY2(state == done || state == before, qPrintable(state));
            QVERIFY(now.value(done) >= reportedLines / 2);
            qInfo("kill %d: %d of %d bills recomputed", k + 1, now.value(done), bills);
        }
        QVERIFY(reportedLines > 0);
        QCOMPARE(CommissionRecalc::Run(shop.db(), From, To), 2 * bills);
        QCOMPARE(states(), (QMap<QString, int>{{done, bills}}));
    }

    // Another counter writes between two writes of a run: the lock is free,
    // it gets in at once, and the run goes on after it.
    void anotherCounterWritesBetweenBills()
    {
        TestShop shop;
        Fill(shop);
        for (int i = 0; i < CommissionRecalc::ChunkLines + 1; ++i)
            AddBill(shop, QStringLiteral("XS%1").arg(i), Walkin, "", Settled, Day, "F01", {"E01", "1001"}, {});
        QString why;
        const QSqlDatabase other = Db::Open(ShopFolder::databaseFile(), QStringLiteral("counter"), &why);
        QVERIFY2(other.isValid(), qPrintable(why));
        Db::Exec(other, QStringLiteral("PRAGMA busy_timeout = 0"));
        int written = -1;
        CommissionRecalc::Stats stats;
        CommissionRecalc::Run(
            shop.db(), From, To,
            [&](int done, int total) {
                if (done == total) return;
                // Between two bills the lock is free: a counter's write goes
                // through at once.
                Transaction t(other);
                written = Db::Change(other, QStringLiteral("UPDATE XS_DAN SET M_SDNO = 'X', VER = VER + 1 WHERE DNO = 'XS200'"));
                t.commit();
            },
            &stats);
        Db::Close(QStringLiteral("counter"));
        QCOMPARE(written, 1);
        QCOMPARE(stats.writes, 2);
        QVERIFY(stats.longestWriteNs > 0);
        // XS200 was changed by the counter after it was read: read again
        // inside its write and recomputed all the same.
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_CPS WHERE TC1 = 10 AND TC3 = 0").toInt(),
                 CommissionRecalc::ChunkLines + 1);
        QCOMPARE(shop.scalar("SELECT VER FROM XS_DAN WHERE DNO = 'XS200'").toInt(), 2);
    }

    // A bill read settled and cancelled at another counter before its write
    // is skipped there; settled again after that write, the look at the end
    // recomputes it by the current rules; still open at the end, the run
    // names it and does not say it is done.
    void billCancelledDuringTheRun_data()
    {
        QTest::addColumn<bool>("settledAgain");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("message");
        QTest::newRow("settled again after its write")
            << true << "10.0/0.0/0.0 20.0/0.0/0.0" << true << CommissionRecalc::Done;
        QTest::newRow("still open at the end")
            << false << "99.0/77.0/55.0 66.0/0.0/0.0" << false
            << CommissionRecalc::StillOpenText({QStringLiteral("XS00199")});
    }
    void billCancelledDuringTheRun()
    {
        QFETCH(bool, settledAgain);
        QFETCH(QString, lines);
        QFETCH(bool, done);
        QFETCH(QString, message);
        TestShop shop;
        Fill(shop);
        ScriptedMsg msg;
        TwoLineBills(shop, CommissionRecalc::ChunkLines); // two writes; XS00199 in the second
        QString why;
        const QSqlDatabase other = Db::Open(ShopFolder::databaseFile(), QStringLiteral("counter"), &why);
        QVERIFY2(other.isValid(), qPrintable(why));
        auto counter = [&other](const QString &state) {
            Transaction t(other);
            Db::Change(other, QStringLiteral("UPDATE XS_DAN SET DSTATUS = ?, VER = VER + 1 WHERE DNO = 'XS00199'"),
                       {state});
            t.commit();
        };
        msg.answer(true);
        msg.answer(true);
        const bool finished = CommissionRecalc::Generate(shop.db(), From, To, [&](int step, int total) {
            if (step < total)
                counter(Open); // after the bills were read, before its write
            else if (settledAgain)
                counter(Settled); // after its write
        });
        Db::Close(QStringLiteral("counter"));
        QCOMPARE(shop.scalar("SELECT DSTATUS FROM XS_DAN WHERE DNO = 'XS00199'").toString(),
                 settledAgain ? Settled : Open);
        QCOMPARE(shop.scalar("SELECT GROUP_CONCAT(TC1 || '/' || TC2 || '/' || TC3, ' ') FROM "
                             "(SELECT * FROM XS_CPS WHERE DNO = 'XS00199' ORDER BY ID)")
                     .toString(),
                 lines);
        QCOMPARE(finished, done);
        QCOMPARE(msg.last(), message);
        QCOMPARE(msg.shown.last().kind, done ? QStringLiteral("info") : QStringLiteral("warning"));
        // Every other bill is done.
        QCOMPARE(BillStates(shop).value(DoneState), CommissionRecalc::ChunkLines - 1);
    }

    // The message names the bills, at most NamedAtMost of them and then
    // their count.
    void stillOpenText()
    {
        QStringList bills;
        for (int i = 0; i < CommissionRecalc::NamedAtMost + 2; ++i) bills << QStringLiteral("XS%1").arg(i);
        QCOMPARE(CommissionRecalc::StillOpenText(bills.mid(0, 2)), CommissionRecalc::StillOpen.arg("XS0、XS1"));
        const QString many = CommissionRecalc::StillOpenText(bills);
        QVERIFY(many.contains(QStringLiteral("XS%1、XS%2 等 %3 张")
                                  .arg(CommissionRecalc::NamedAtMost - 2)
                                  .arg(CommissionRecalc::NamedAtMost - 1)
                                  .arg(bills.size())));
        QVERIFY(!many.contains(QStringLiteral("XS%1").arg(CommissionRecalc::NamedAtMost)));
    }

    // The window: both dates today; a finished run resets the bar and closes
    // the window, an empty period keeps it open.
    void window()
    {
        TestShop shop;
        Fill(shop);
        FixedClock clock(QStringLiteral("2026-06-02 18:00:00"));
        ScriptedMsg msg;
        const qint64 id = AddBill(shop, "XS1", Walkin, "", Settled, Day, "F01", {"E01", "1001"}, {});
        TForm_TC_INIT w;
        QCOMPARE(w.fromDate()->date(), To);
        QCOMPARE(w.toDate()->date(), To);
        w.fromDate()->setDate(To.addDays(1));
        w.toDate()->setDate(To.addDays(1));
        w.show();
        w.generateButton()->click();
        QCOMPARE(msg.last(), CommissionRecalc::NoLines);
        QVERIFY(w.isVisible());
        w.fromDate()->setDate(From);
        w.toDate()->setDate(To);
        w.generateButton()->click();
        QCOMPARE(msg.last(), CommissionRecalc::Done);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
        QCOMPARE(w.progressBar()->value(), w.progressBar()->minimum());
        QCOMPARE(Amounts(shop, id), (QStringList{"10.00", "0.00", "0.00"}));
    }
};

SALON_TEST_MAIN(TestCommissionRecalc)
#include "tst_commission_recalc.moc"
