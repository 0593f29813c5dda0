// Settlement survives being killed: a driver program settles bills in a
// loop and prints each bill number once committed; it is killed (SIGKILL)
// at random moments, and after every kill the shop must be whole: the file
// passes its integrity check, every reported bill is settled, no bill is
// half-settled, and stock, balance, points, spend and counts equal the start
// figures less what the settled bills took.
//
// SALON_CRASH_KILLS sets the number of kills (default 30), SALON_CRASH_SEED
// the seed (default: drawn, and printed either way).
#include "core/Database.h"
#include "support/CashierRows.h"
#include "support/ShopFigures.h"
#include "support/TestShop.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

using namespace ShopFigures;

class TestSettlementCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedAtRandom()
    {
        const int kills = qEnvironmentVariableIsSet("SALON_CRASH_KILLS") ? qEnvironmentVariableIntValue("SALON_CRASH_KILLS")
                                                                         : 30;
        const quint32 seed = qEnvironmentVariableIsSet("SALON_CRASH_SEED")
                                 ? quint32(qEnvironmentVariable("SALON_CRASH_SEED").toUInt())
                                 : QRandomGenerator::global()->generate();
        qInfo("crash test: seed %u, %d kills (SALON_CRASH_SEED, SALON_CRASH_KILLS)", seed, kills);
        QRandomGenerator random(seed);
        const QString driver = QCoreApplication::applicationDirPath() + QStringLiteral("/settlement_driver");
        QVERIFY2(QFile::exists(driver), qPrintable(driver));

        TestShop shop;
        CashierRows::Fill(shop);
        shop.exec("UPDATE BASE_KH SET KYE = 10000000, KJF = 0, XFSUM = 0 WHERE BM = 'K100'");
        shop.exec("UPDATE BASE_KH_JC SET YC = 1000000 WHERE BM = 'K100'");
        shop.exec("UPDATE BASE_CP SET FKC = 1000000 WHERE BM IN ('P01', 'X01')");
        for (int i = 1; i <= 20; ++i)
            shop.exec("INSERT INTO BASE_CWSP (LB, FJ, BM, NAME, ST) VALUES (1, '101', ?, ?, 0)",
                      {QString::number(i), QStringLiteral("%1床").arg(i)});
        const Figures start = Stored(shop);

        QSet<QString> reported;
        int settled = 0;
        for (int k = 0; k < kills; ++k) {
            QProcess p;
            p.start(driver, {shop.path(), QString::number(random.generate())});
            QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
            // Let it settle a first bill, then kill it within the next 150 ms.
            QVERIFY2(p.waitForReadyRead(20000), qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
            QThread::usleep(random.bounded(150000));
            p.kill();
            QVERIFY(p.waitForFinished(10000));
            QVERIFY2(p.exitStatus() == QProcess::CrashExit,
                     qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
            const QStringList lines =
                QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString &no : lines) reported.insert(no);

            const QString context = QStringLiteral("seed %1, kill %2").arg(seed).arg(k + 1);
            QCOMPARE(shop.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
            for (const QString &no : lines)
                QVERIFY2(shop.scalar("SELECT DSTATUS FROM XS_DAN WHERE DNO = ?", {no}).toString() ==
                             QLatin1String("1002"),
                         qPrintable(context + QStringLiteral(": reported bill %1 not settled").arg(no)));
            const QStringList faults = HalfSettled(shop);
            QVERIFY2(faults.isEmpty(), qPrintable(context + QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
            const Figures now = Stored(shop), expected = Expected(shop, start);
            QVERIFY2(now == expected, qPrintable(context + QStringLiteral("\nstored   ") + Text(now) +
                                                 QStringLiteral("\nexpected ") + Text(expected)));
            settled = shop.scalar("SELECT COUNT(*) FROM XS_DAN WHERE DSTATUS = '1002'").toInt();
        }
        // A bill committed but killed before it was printed is settled, unreported.
        qInfo("crash test: %d bills settled, %d of them reported", settled, int(reported.size()));
        QVERIFY(settled >= int(reported.size()));
    }
};

QTEST_GUILESS_MAIN(TestSettlementCrash)
#include "tst_settlement_crash.moc"
