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
#include "core/Rounding.h"
#include "support/CashierRows.h"
#include "support/TestShop.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

namespace {
struct Figures
{
    qint64 shampoo = 0, dye = 0; // stock in millionths
    qint64 balance = 0, points = 0, spent = 0; // cents
    qint64 counts = 0;
    bool operator==(const Figures &) const = default;
};

QString Text(const Figures &f)
{
    return QStringLiteral("shampoo %1 dye %2 balance %3 points %4 spent %5 counts %6")
        .arg(f.shampoo)
        .arg(f.dye)
        .arg(f.balance)
        .arg(f.points)
        .arg(f.spent)
        .arg(f.counts);
}

qint64 Millionths(const QVariant &v)
{
    return qRound64(v.toDouble() * 1e6);
}

qint64 CentsOf(const QVariant &v)
{
    return Rounding::ToCents(v.toDouble());
}

Figures Stored(TestShop &shop)
{
    Figures f;
    f.shampoo = Millionths(shop.scalar("SELECT FKC FROM BASE_CP WHERE BM = 'P01'"));
    f.dye = Millionths(shop.scalar("SELECT FKC FROM BASE_CP WHERE BM = 'X01'"));
    f.balance = CentsOf(shop.scalar("SELECT KYE FROM BASE_KH WHERE BM = 'K100'"));
    f.points = CentsOf(shop.scalar("SELECT KJF FROM BASE_KH WHERE BM = 'K100'"));
    f.spent = CentsOf(shop.scalar("SELECT XFSUM FROM BASE_KH WHERE BM = 'K100'"));
    f.counts = shop.scalar("SELECT YC FROM BASE_KH_JC WHERE BM = 'K100' AND JCXM = 'F01'").toLongLong();
    return f;
}

// The start figures less what the settled bills took, each bill's figures
// taken in cents (or millionths) one by one.
Figures Expected(TestShop &shop, Figures f)
{
    QSqlQuery bills = Db::Exec(shop.db(), QStringLiteral("SELECT M_HY, M_JF, X_JF, M_YS, KH_ID FROM XS_DAN "
                                                         "WHERE DSTATUS = '1002'"));
    while (bills.next()) {
        if (bills.value(4).toString() != CashierRows::StoredValueMember) continue;
        f.balance -= CentsOf(bills.value(0));
        f.points += CentsOf(bills.value(2)) - CentsOf(bills.value(1));
        f.spent += CentsOf(bills.value(3));
    }
    QSqlQuery lines = Db::Exec(shop.db(), QStringLiteral("SELECT c.BM, c.CP_COU, c.JCXF FROM XS_CPS c JOIN XS_DAN d "
                                                         "ON d.DNO = c.DNO WHERE d.DSTATUS = '1002'"));
    while (lines.next()) {
        if (lines.value(0).toString() == CashierRows::Shampoo) f.shampoo -= Millionths(lines.value(1));
        if (lines.value(0).toString() == CashierRows::Cut && lines.value(2).toInt() == 1)
            f.counts -= lines.value(1).toLongLong();
    }
    QSqlQuery used = Db::Exec(shop.db(), QStringLiteral("SELECT x.CP_COU FROM XS_XHS x JOIN XS_DAN d ON d.DNO = x.DNO "
                                                        "WHERE d.DSTATUS = '1002' AND x.CP_BM = 'X01'"));
    while (used.next()) f.dye -= Millionths(used.value(0));
    return f;
}

// Bills whose other writes disagree with their state: a settled bill lacks
// its stock-out (it sold shampoo) or still holds its bed; an open one has a
// stock-out or lost its bed.
QStringList HalfSettled(TestShop &shop)
{
    QStringList faults;
    QSqlQuery q = Db::Exec(
        shop.db(),
        QStringLiteral("SELECT d.DNO, d.DSTATUS, "
                       "EXISTS (SELECT 1 FROM XS_CPS c WHERE c.DNO = d.DNO AND c.CP_LB = '1002' AND c.CP_COU > 0), "
                       "(SELECT COUNT(*) FROM JXC_DAN j WHERE j.DY_DNO = d.DNO), "
                       "(SELECT COALESCE(SUM(p.CP_COU), 0) FROM JXC_CPS p JOIN JXC_DAN j ON j.RU_DNO = p.CP_DNO "
                       " WHERE j.DY_DNO = d.DNO), "
                       "(SELECT COALESCE(SUM(c.CP_COU), 0) FROM XS_CPS c WHERE c.DNO = d.DNO AND c.CP_LB = '1002'), "
                       "d.CWID, (SELECT COUNT(*) FROM BASE_CWSP b WHERE b.DNO = d.DNO AND b.ST = 1) "
                       "FROM XS_DAN d"));
    while (q.next()) {
        const QString no = q.value(0).toString();
        const bool settled = q.value(1).toString() == QLatin1String("1002");
        const bool sold = q.value(2).toBool();
        const int documents = q.value(3).toInt();
        const bool onBed = !q.value(6).isNull();
        const int beds = q.value(7).toInt();
        if (settled && documents != (sold ? 1 : 0)) faults << no + QStringLiteral(": settled, stock-outs %1").arg(documents);
        if (settled && q.value(4).toLongLong() != q.value(5).toLongLong())
            faults << no + QStringLiteral(": stock-out lines differ from the bill");
        if (settled && beds != 0) faults << no + QStringLiteral(": settled, bed still taken");
        if (!settled && documents != 0) faults << no + QStringLiteral(": open, with a stock-out");
        if (!settled && onBed && beds != 1) faults << no + QStringLiteral(": held, bed not taken");
    }
    return faults;
}
} // namespace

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
