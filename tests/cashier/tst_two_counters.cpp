// Two cashier programs on one shop: each counter is a counter_driver process
// on the shop's database, driven step by step, so that the steps of the two
// interleave as they do at two counters. The same action at two counters
// ends with one success and one clear refusal: no failed write for a bill
// number, no bill settled twice, no change lost, no bed taken from the bill
// that holds it.
#include "cashier/BedBoard.h"
#include "cashier/SalesBill.h"
#include "core/Database.h"
#include "core/Unit_DM.h"
#include "support/CashierRows.h"
#include "support/SettlementFixture.h"
#include "support/TestShop.h"

#include <QProcess>

namespace {
// One answer of the driver: "OK|NO <bill> <state> <stamp> <total> <lines> | messages".
struct Answer
{
    bool ok = false;
    QString billNo, state;
    qint64 stamp = 0;
    double total = 0;
    int lines = 0;
    QStringList messages;
    QString line;
};

class Counter
{
public:
    explicit Counter(const QString &shop)
    {
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/counter_driver"), {shop});
        if (!m_process.waitForStarted()) qFatal("counter_driver does not start");
    }
    ~Counter()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(10000)) m_process.kill();
    }
    Answer operator()(const QString &command)
    {
        m_process.write(command.toUtf8() + '\n');
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(30000))
                qFatal("no answer to %s: %s", qPrintable(command), m_process.readAllStandardError().constData());
        Answer a;
        a.line = QString::fromUtf8(m_process.readLine()).trimmed();
        QStringList parts = a.line.split(QStringLiteral(" | "));
        const QStringList words = parts.takeFirst().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        a.ok = words.value(0) == QLatin1String("OK");
        a.billNo = words.value(1);
        a.state = words.value(2);
        a.stamp = words.value(3).toLongLong();
        a.total = words.value(4).toDouble();
        a.lines = words.value(5).toInt();
        for (const QString &p : parts)
            if (!p.trimmed().isEmpty()) a.messages << p.trimmed();
        return a;
    }

private:
    QProcess m_process;
};

// A step that must succeed (or, with expectOk false, be refused).
Answer step(Counter &counter, const QString &command, bool expectOk = true)
{
    const Answer a = counter(command);
    if (a.ok != expectOk) qFatal("%s: %s", qPrintable(command), qPrintable(a.line));
    return a;
}

struct Shop : TestShop
{
    Shop()
    {
        CashierRows::Fill(*this);
        DM->SetSysParam(QStringLiteral("SY_ZDKD"), QStringLiteral("0"));
        for (int i = 1; i <= 4; ++i)
            exec(QStringLiteral("INSERT INTO BASE_CWSP (ID, LB, FJ, BM, NAME, ST) VALUES (?, 1, '101', ?, ?, 0)"),
                 {i, QString::number(i), QStringLiteral("%1床").arg(i)});
    }
    QString bedHolder(int bed)
    {
        return scalar(QStringLiteral("SELECT CASE WHEN ST = 1 THEN DNO ELSE '' END FROM BASE_CWSP WHERE ID = ?"), {bed})
            .toString();
    }
    QVariant billValue(const QString &column, const QString &billNo)
    {
        return scalar(QStringLiteral("SELECT %1 FROM XS_DAN WHERE DNO = ?").arg(column), {billNo});
    }
};
} // namespace

class TestTwoCounters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/counter_driver")));
    }

    // Both counters open a bill before either stores it: both are shown the
    // same provisional number; the second to store gets the next free one,
    // said to the cashier; the stock-outs of two settlements are numbered
    // apart too.
    void twoNewBillsAtOnce_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("held") << "hold";
        QTest::newRow("settled") << "settle";
    }
    void twoNewBillsAtOnce()
    {
        QFETCH(QString, store);
        Shop shop;
        Counter a(shop.path()), b(shop.path());
        const Answer openedA = step(a, "new");
        const Answer openedB = step(b, "new");
        QCOMPARE(openedA.billNo, openedB.billNo);
        for (Counter *c : {&a, &b}) {
            step(*c, "service F02");
            step(*c, "product P01");
        }
        const Answer storedA = a(store);
        const Answer storedB = b(store);
        QVERIFY2(storedA.ok && storedB.ok, qPrintable(storedA.line + QLatin1Char('\n') + storedB.line));
        QCOMPARE(storedA.billNo, openedA.billNo);
        QVERIFY(storedB.billNo != storedA.billNo);
        QVERIFY2(storedB.messages.contains(TDM::RenumberedText(openedB.billNo, storedB.billNo)),
                 qPrintable(storedB.line));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(DISTINCT DNO) FROM XS_DAN")).toInt(), 2);
        // Each bill's lines are under its own number.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM XS_CPS WHERE DNO = ?"), {storedB.billNo}).toInt(), 2);
        if (store == QLatin1String("settle")) {
            QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(DISTINCT RU_DNO) FROM JXC_DAN WHERE DLB = 2")).toInt(), 2);
            QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(DISTINCT DY_DNO) FROM JXC_DAN WHERE DLB = 2")).toInt(), 2);
        }
    }

    // A held bill open at two counters: settled (or merged) at one, the
    // other's settlement or merge is refused and writes nothing.
    void secondSettlementRefused_data()
    {
        QTest::addColumn<QString>("customer"); // the member command, or empty for a walk-in
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("second");   // what the second counter tries
        QTest::newRow("walk-in") << "" << "service F02" << "settle";
        QTest::newRow("stored-value member") << "member" << "service F02" << "settle";
        QTest::newRow("count card") << "member C1002" << "service F01" << "settle";
        QTest::newRow("walk-in, then a merge") << "" << "service F02" << "merge";
    }
    void secondSettlementRefused()
    {
        QFETCH(QString, customer);
        QFETCH(QString, service);
        QFETCH(QString, second);
        Shop shop;
        SettlementFixture::Store(QStringLiteral("SY_CPBCK=0"));
        Counter a(shop.path()), b(shop.path());
        // A held walk-in bill for the merge to collect.
        step(a, "new");
        step(a, "service F03");
        step(a, "manual W1");
        const QString other = step(a, "hold").billNo;

        step(a, "new");
        if (!customer.isEmpty()) QVERIFY(a(customer).ok);
        QVERIFY(a(service).ok);
        if (customer.isEmpty()) {
            step(a, "product P01");
            step(a, "manual M1");
        }
        const QString bill = step(a, "hold").billNo;
        QVERIFY(b(QStringLiteral("open ") + bill).ok);
        const Answer settled = a(QStringLiteral("settle"));
        QVERIFY2(settled.ok && settled.state == QLatin1String("settled"), qPrintable(settled.line));

        const QString before = SettlementFixture::Snapshot(shop);
        const Answer refused =
            b(second == QLatin1String("merge") ? QStringLiteral("merge ") + other + QStringLiteral(":W1") : second);
        QVERIFY(!refused.ok);
        QVERIFY2(refused.messages.contains(SalesBill::SettledMeanwhileText), qPrintable(refused.line));
        QCOMPARE(SettlementFixture::Snapshot(shop), before);
        // The refusing counter shows the bill as it is stored: settled.
        QCOMPARE(refused.state, QStringLiteral("settled"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JXC_DAN WHERE DY_DNO = ?"), {bill}).toInt(),
                 customer.isEmpty() ? 1 : 0);
    }

    // A held bill edited at two counters: the second hold is refused, that
    // counter shows the bill as stored, and its next change holds on top of
    // the first counter's: the head always adds up its lines.
    void lostChangeRefused()
    {
        Shop shop;
        Counter a(shop.path()), b(shop.path());
        step(a, "new");
        step(a, "service F02");
        const QString bill = step(a, "hold").billNo;
        step(b, QStringLiteral("open ") + bill);
        const Answer first = step(a, "product P01");
        QVERIFY(a(QStringLiteral("hold")).ok);
        step(b, "service F03");
        const Answer refused = b(QStringLiteral("hold"));
        QVERIFY(!refused.ok);
        QCOMPARE(refused.messages, QStringList{SalesBill::ChangedText});
        QCOMPARE(refused.lines, 2); // reloaded: the first counter's bill
        QCOMPARE(refused.total, first.total);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM XS_CPS WHERE DNO = ?"), {bill}).toInt(), 2);

        step(b, "service F03");
        const Answer again = b(QStringLiteral("hold"));
        QVERIFY2(again.ok, qPrintable(again.line));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM XS_CPS WHERE DNO = ?"), {bill}).toInt(), 3);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT ROUND(SUM(CP_HJ), 2) FROM XS_CPS WHERE DNO = ?"), {bill}).toDouble(),
                 shop.billValue(QStringLiteral("M_HJ"), bill).toDouble());
        // The first counter, still on its older view, is refused in turn.
        step(a, "service F03");
        QCOMPARE(a(QStringLiteral("hold")).messages, QStringList{SalesBill::ChangedText});
    }

    // Beds: settling frees a bed only while the bill holds it; cancelling
    // takes it back only when it is free; a merged bill reopened by the
    // cancellation of its main bill holds what it can and names no other.
    void bedsStayWithTheirHolder()
    {
        Shop shop;
        Counter a(shop.path()), b(shop.path());
        // X settled from bed 1, which Y takes; cancelling X leaves it to Y.
        step(a, "new");
        step(a, "service F02");
        step(a, "bed 1");
        const QString x = step(a, "hold").billNo;
        QCOMPARE(shop.bedHolder(1), x);
        step(a, "settle");
        QCOMPARE(shop.bedHolder(1), QString());
        step(b, "new");
        step(b, "service F02");
        step(b, "bed 1");
        const QString y = step(b, "hold").billNo;
        const Answer cancelled = step(a, "cancel");
        QCOMPARE(cancelled.messages, QStringList{BedBoard::TakenByOtherText(true)});
        QCOMPARE(shop.bedHolder(1), y);
        QVERIFY(shop.billValue(QStringLiteral("CWID"), x).isNull());
        QCOMPARE(shop.billValue(QStringLiteral("FJCW"), x).toString(), QString());

        // Y's bed freed by hand and taken by Z; settling Y leaves it to Z.
        BedBoard::Release(shop.db(), 1);
        step(a, "new");
        step(a, "service F02");
        step(a, "bed 1");
        const QString z = step(a, "hold").billNo;
        step(b, "settle");
        QCOMPARE(shop.bedHolder(1), z);

        // W1 on bed 2 and W2 on bed 3 merged into M; Q takes bed 2; cancelling
        // M reopens W1 without a bed and W2 on bed 3, neither marked merged.
        QStringList merged;
        for (const QString &bed : {QStringLiteral("bed 2"), QStringLiteral("bed 3")}) {
            step(a, "new");
            step(a, "service F03");
            step(a, bed);
            step(a, QStringLiteral("manual W%1").arg(merged.size() + 1));
            merged << step(a, "hold").billNo;
        }
        step(a, "new");
        step(a, "service F02");
        step(a, "manual M");
        const Answer m = a(QStringLiteral("merge ") + merged[0] + QStringLiteral(":W1 ") + merged[1] +
                           QStringLiteral(":W2"));
        QVERIFY2(m.ok, qPrintable(m.line));
        QCOMPARE(shop.bedHolder(2), QString());
        QCOMPARE(shop.bedHolder(3), QString());
        step(b, "new");
        step(b, "service F02");
        step(b, "bed 2");
        const QString q = step(b, "hold").billNo;
        const Answer undone = a(QStringLiteral("cancel"));
        QVERIFY2(undone.ok, qPrintable(undone.line));
        QCOMPARE(shop.bedHolder(2), q);
        QCOMPARE(shop.bedHolder(3), merged[1]);
        for (const QString &w : merged) {
            QCOMPARE(shop.billValue(QStringLiteral("DSTATUS"), w).toString(), SalesBill::StateOpen);
            QVERIFY(shop.billValue(QStringLiteral("HSDNO"), w).isNull());
        }
        QVERIFY(shop.billValue(QStringLiteral("CWID"), merged[0]).isNull());
        QCOMPARE(shop.billValue(QStringLiteral("CWID"), merged[1]).toInt(), 3);
        // The main bill keeps its list, for "合单" to offer those bills again.
        QCOMPARE(shop.billValue(QStringLiteral("SDNOS"), m.billNo).toString(), QStringLiteral("'W2','W1'"));
    }
};

QTEST_GUILESS_MAIN(TestTwoCounters)
#include "tst_two_counters.moc"
