// Several counters on one shop at full speed: makes a shop (the cashier test
// rows, a rich member K100, stock, 20 beds), starts N counter_driver
// processes that settle, hold, edit, merge and cancel at random for a set
// time, then reconciles the shop with its bills and prints the figures.
// Not part of the test command.
//
//   counter_stress <processes> <seconds> [seed]
//
// Failed writes are refusals other than the correct ones (a bill settled or
// changed at another counter, a merged bill taken meanwhile, counts or the
// balance changed); double settlements are bills with more than one
// stock-out or a member charged beyond the settled bills; lost updates are
// bills whose head does not add up its lines. Exit code 0 when all are 0 and
// the shop reconciles.
#include "cashier/CommissionRecalc.h"
#include "core/Database.h"
#include "support/CashierRows.h"
#include "support/ShopFigures.h"
#include "support/TestShop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>
#include <memory>

namespace {
// What the counters may rightly answer when another counter was first.
const QStringList CorrectRefusals = {
    QStringLiteral("单据已经结算"),
    QStringLiteral("此单据已经被其他收银台修改，请重新提单。"),
    QStringLiteral("此单据已经不存在，请重新查询。"),
    QStringLiteral("单据未结算"),
    QStringLiteral("此单已经结算不能合并。"),
    QStringLiteral("此单并不存在。"),
    QStringLiteral("会员不能合单。"),
    QStringLiteral("会员卡余额或积分已经变动，请重新结算。"),
    QStringLiteral("此会员计次不足不能消费。"),
    QStringLiteral("抱歉，此会员计次卡余次不足，不能消费。"),
};

void out(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: counter_stress <processes> <seconds> [seed]\n");
        return 2;
    }
    const int processes = args[1].toInt();
    const QString seconds = args[2];
    const quint32 seed = args.size() > 3 ? args[3].toUInt() : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);

    TestShop shop;
    CashierRows::FillWithRules(shop);
    // The stylists' commission on the perm: 15 percent, 25 when asked for.
    shop.exec("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS, FDK, FDKFS) VALUES (1, 'F02', '1001', 15, '1002', 25, '1002')");
    shop.dm.SetSysParam(QStringLiteral("SY_ZDKD"), QStringLiteral("0"));
    shop.exec("UPDATE BASE_KH SET KYE = 100000000, KJF = 0, XFSUM = 0 WHERE BM = 'K100'");
    shop.exec("UPDATE BASE_KH_JC SET YC = 10000000 WHERE BM = 'K100'");
    shop.exec("UPDATE BASE_CP SET FKC = 10000000 WHERE BM IN ('P01', 'X01')");
    for (int i = 1; i <= 20; ++i)
        shop.exec("INSERT INTO BASE_CWSP (LB, FJ, BM, NAME, ST) VALUES (1, '101', ?, ?, 0)",
                  {QString::number(i), QStringLiteral("%1床").arg(i)});
    const ShopFigures::Figures start = ShopFigures::Stored(shop);

    const QString driver = QCoreApplication::applicationDirPath() + QStringLiteral("/counter_driver");
    std::vector<std::unique_ptr<QProcess>> counters;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < processes; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(driver, {shop.path(), QStringLiteral("--stress"), seconds, QString::number(random.generate())});
        if (!p->waitForStarted()) {
            std::fprintf(stderr, "cannot start %s\n", qPrintable(driver));
            return 1;
        }
        counters.push_back(std::move(p));
    }
    QMap<QString, int> done, refused, failed; // by operation
    QMap<QString, int> failures, refusals;   // by message
    int failedWrites = 0, correctRefusals = 0, acknowledged = 0;
    for (auto &p : counters) {
        p->waitForFinished(int(seconds.toDouble() * 1000) + 120000);
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString errors = QString::fromUtf8(p->readAllStandardError()).trimmed();
        if (!errors.isEmpty()) out(QStringLiteral("counter errors: ") + errors);
        for (const QString &line : lines) {
            if (line == QLatin1String("done")) continue;
            QStringList parts = line.split(QStringLiteral(" | "));
            const QStringList words = parts.takeFirst().split(QLatin1Char(' '));
            const QString op = words.value(0);
            if (words.value(1) == QLatin1String("OK")) {
                ++done[op];
                ++acknowledged;
                continue;
            }
            bool correct = false;
            for (const QString &m : parts) correct = correct || CorrectRefusals.contains(m.trimmed());
            if (correct) {
                ++refused[op];
                ++correctRefusals;
                ++refusals[op + QStringLiteral(": ") + parts.join(QStringLiteral(" | ")).trimmed()];
            } else {
                ++failed[op];
                ++failedWrites;
                ++failures[parts.join(QStringLiteral(" | ")).trimmed()];
            }
        }
    }
    const double elapsed = clock.elapsed() / 1000.0;

    // The shop afterwards.
    const bool sound = shop.scalar("PRAGMA integrity_check").toString() == QLatin1String("ok");
    const QStringList halfSettled = ShopFigures::HalfSettled(shop);
    const QStringList lost = ShopFigures::HeadsOffLines(shop);
    const ShopFigures::Figures now = ShopFigures::Stored(shop), expected = ShopFigures::Expected(shop, start);
    // Every commission as the sale computed it, and as a recalculation by
    // the same rules gives it now.
    const auto commissions = [&shop] {
        QStringList all;
        QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT c.ID, ROUND(COALESCE(c.TC1, 0), 2), ROUND(COALESCE(c.TC2, 0), 2), "
                                                         "ROUND(COALESCE(c.TC3, 0), 2) FROM XS_CPS c JOIN XS_DAN d ON d.DNO = c.DNO "
                                                         "WHERE d.DSTATUS = '1002' AND c.CP_LB = '1001' ORDER BY c.ID"));
        while (q.next())
            all << QStringLiteral("%1: %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
        return all;
    };
    const QStringList atSale = commissions();
    CommissionRecalc::Run(shop.db(), QDate(2000, 1, 1), QDate(2100, 1, 1));
    const QStringList recomputed = commissions();
    int commissionFaults = 0;
    for (qsizetype i = 0; i < atSale.size(); ++i)
        if (atSale[i] != recomputed.value(i)) ++commissionFaults;
    const qint64 commissionTotal =
        qRound64(shop.scalar("SELECT SUM(COALESCE(c.TC1, 0)) FROM XS_CPS c JOIN XS_DAN d ON d.DNO = c.DNO "
                             "WHERE d.DSTATUS = '1002' AND c.CP_LB = '1001'").toDouble() * 100);
    int doubles = 0;
    for (const QString &fault : halfSettled)
        if (fault.contains(QLatin1String("stock-outs"))) ++doubles;
    const bool figuresReconcile = now == expected;
    if (!figuresReconcile) ++doubles; // a member charged, or stock taken, beyond the settled bills

    out(QStringLiteral("counter_stress: %1 processes, %2 s (ran %3 s), seed %4").arg(processes).arg(seconds).arg(elapsed, 0, 'f', 1).arg(seed));
    for (const QString &op : {QStringLiteral("new-hold"), QStringLiteral("new-settle"), QStringLiteral("edit"),
                              QStringLiteral("settle"), QStringLiteral("merge"), QStringLiteral("cancel")})
        out(QStringLiteral("  %1: %2 done, %3 correctly refused, %4 failed").arg(op, -10).arg(done.value(op)).arg(refused.value(op)).arg(failed.value(op)));
    out(QStringLiteral("  bills: %1 settled, %2 held; %3 stock-outs")
            .arg(shop.scalar("SELECT COUNT(*) FROM XS_DAN WHERE DSTATUS = '1002'").toInt())
            .arg(shop.scalar("SELECT COUNT(*) FROM XS_DAN WHERE DSTATUS = '1001'").toInt())
            .arg(shop.scalar("SELECT COUNT(*) FROM JXC_DAN WHERE DLB = 2").toInt()));
    out(QStringLiteral("  acknowledged operations %1, correct refusals %2").arg(acknowledged).arg(correctRefusals));
    for (auto it = refusals.begin(); it != refusals.end(); ++it) out(QStringLiteral("    %1 x %2").arg(it.value()).arg(it.key()));
    out(QStringLiteral("  failed writes %1").arg(failedWrites));
    for (auto it = failures.begin(); it != failures.end(); ++it) out(QStringLiteral("    %1 x %2").arg(it.value()).arg(it.key()));
    out(QStringLiteral("  double settlements %1").arg(doubles));
    out(QStringLiteral("  lost updates %1").arg(lost.size()));
    out(QStringLiteral("  integrity %1; figures %2").arg(sound ? QStringLiteral("ok") : QStringLiteral("DAMAGED"),
                                                        figuresReconcile ? QStringLiteral("reconcile")
                                                                         : QStringLiteral("stored ") + ShopFigures::Text(now) +
                                                                               QStringLiteral(" expected ") + ShopFigures::Text(expected)));
    out(QStringLiteral("  commissions: %1 settled service lines, %2.%3 in slot 1, %4 differ from a recalculation")
            .arg(atSale.size())
            .arg(commissionTotal / 100)
            .arg(commissionTotal % 100, 2, 10, QLatin1Char('0'))
            .arg(commissionFaults));
    for (const QString &f : halfSettled + lost) out(QStringLiteral("    ") + f);
    return failedWrites == 0 && doubles == 0 && lost.isEmpty() && halfSettled.isEmpty() && sound && commissionFaults == 0
               ? 0
               : 1;
}
