/*
 * Reads a few stock, money and count figures out of a test shop, works out from the settled bills
 * what they ought to be, and checks bills against their own lines, stock documents and bed. A
 * reading from Stored goes through Expected, which takes off what the bills with DSTATUS '1002'
 * used, and the outcome can be compared with a later reading. The two list functions need no
 * earlier reading: they return one text per disagreement, so an empty list means agreement.
 * Figures are turned into integers row by row, which keeps the comparison exact.
 */
#include "support/ShopFigures.h"

#include "core/Database.h"
#include "core/Rounding.h"
#include "support/CashierRows.h"
#include "support/TestShop.h"

using ShopFigures::Figures;

namespace {
// Rounds to the nearest millionth, so 1.5 tubes become 1500000 and sums of part quantities carry
// no floating-point remainder. A null counts as 0.
qint64 Millionths(const QVariant &v)
{
    return qRound64(v.toDouble() * 1e6);
}

qint64 CentsOf(const QVariant &v)
{
    return Rounding::ToCents(v.toDouble());
}
} // namespace

// Prints the raw integers: a balance of 500 shows as 50000 and one bottle as 1000000.
QString ShopFigures::Text(const Figures &f)
{
    return QStringLiteral("shampoo %1 dye %2 balance %3 points %4 spent %5 counts %6")
        .arg(f.shampoo)
        .arg(f.dye)
        .arg(f.balance)
        .arg(f.points)
        .arg(f.spent)
        .arg(f.counts);
}

// Six separate queries, so the figures belong together only while nobody else writes to the shop.
ShopFigures::Figures ShopFigures::Stored(TestShop &shop)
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

// Takes off every settled bill in the table, not just recent ones. The start figures must
// therefore be read before any bill is settled, or that bill is deducted twice.
ShopFigures::Figures ShopFigures::Expected(TestShop &shop, Figures f)
{
    QSqlQuery bills = Db::Exec(shop.db(), QStringLiteral("SELECT M_HY, M_JF, X_JF, M_YS, KH_ID FROM XS_DAN "
                                                         "WHERE DSTATUS = '1002'"));
    while (bills.next()) {
        // Balance, points and spending belong to K100 alone, while the stock loops below take the
        // lines of all customers.
        if (bills.value(4).toString() != CashierRows::StoredValueMember) continue;
        f.balance -= CentsOf(bills.value(0));
        // X_JF 15 with M_JF 5 raises the points by 1500 - 500 = 1000 cents; each side is rounded
        // by itself.
        f.points += CentsOf(bills.value(2)) - CentsOf(bills.value(1));
        f.spent += CentsOf(bills.value(3));
    }
    QSqlQuery lines = Db::Exec(shop.db(), QStringLiteral("SELECT c.BM, c.CP_COU, c.JCXF FROM XS_CPS c JOIN XS_DAN d "
                                                         "ON d.DNO = c.DNO WHERE d.DSTATUS = '1002'"));
    while (lines.next()) {
        if (lines.value(0).toString() == CashierRows::Shampoo) f.shampoo -= Millionths(lines.value(1));
        // Only cuts with JCXF 1 use up counts. KH_ID is not looked at here, so the figure holds as
        // long as K100 is the only member paying this way.
        if (lines.value(0).toString() == CashierRows::Cut && lines.value(2).toInt() == 1)
            f.counts -= lines.value(1).toLongLong();
    }
    QSqlQuery used = Db::Exec(shop.db(), QStringLiteral("SELECT x.CP_COU FROM XS_XHS x JOIN XS_DAN d ON d.DNO = x.DNO "
                                                        "WHERE d.DSTATUS = '1002' AND x.CP_BM = 'X01'"));
    while (used.next()) f.dye -= Millionths(used.value(0));
    return f;
}

// One row per bill, with its stock documents found through DY_DNO and its beds through
// BASE_CWSP.DNO. The checks are independent, so one bill can add several texts.
QStringList ShopFigures::HalfSettled(TestShop &shop)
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
        // A bill with a product line of positive quantity needs exactly one document; a bill of
        // services only needs none.
        if (settled && documents != (sold ? 1 : 0)) faults << no + QStringLiteral(": settled, stock-outs %1").arg(documents);
        // COALESCE makes both sums 0 when there are no product lines and no document, so such a
        // bill passes.
        if (settled && q.value(4).toLongLong() != q.value(5).toLongLong())
            faults << no + QStringLiteral(": stock-out lines differ from the bill");
        if (settled && beds != 0) faults << no + QStringLiteral(": settled, bed still taken");
        if (!settled && documents != 0) faults << no + QStringLiteral(": open, with a stock-out");
        // An open bill without a CWID is not checked here; one with CWID 1 and no occupied row
        // naming it is reported.
        if (!settled && onBed && beds != 1) faults << no + QStringLiteral(": held, bed not taken");
    }
    return faults;
}

// Covers open and settled bills alike. Lines paid from counts add 0 to the services: a perm at
// 300, a cut at 50 with JCXF 1 and products of 116 need M_FWS 300, M_CPS 116 and M_HJ 416, and
// with M_YH 16 an M_YS of 400.
QStringList ShopFigures::HeadsOffLines(TestShop &shop)
{
    QStringList faults;
    QSqlQuery q = Db::Exec(
        shop.db(),
        QStringLiteral("SELECT d.DNO, d.M_FWS, d.M_CPS, d.M_HJ, d.M_YS, d.M_YH, "
                       "(SELECT COALESCE(SUM(CASE WHEN c.JCXF = 1 THEN 0 ELSE c.CP_HJ END), 0) FROM XS_CPS c "
                       " WHERE c.DNO = d.DNO AND c.CP_LB = '1001'), "
                       "(SELECT COALESCE(SUM(c.CP_HJ), 0) FROM XS_CPS c WHERE c.DNO = d.DNO AND c.CP_LB = '1002') "
                       "FROM XS_DAN d"));
    while (q.next()) {
        const qint64 services = CentsOf(q.value(6)), products = CentsOf(q.value(7));
        // The totals are compared with the lines and not with the head's own parts, so a head that
        // is consistent in itself but misses a line is still found.
        if (CentsOf(q.value(1)) != services || CentsOf(q.value(2)) != products ||
            CentsOf(q.value(3)) != services + products || CentsOf(q.value(4)) != services + products - CentsOf(q.value(5)))
            faults << q.value(0).toString() + QStringLiteral(": head %1 + %2 = %3, lines %4 + %5")
                                                  .arg(q.value(1).toDouble())
                                                  .arg(q.value(2).toDouble())
                                                  .arg(q.value(3).toDouble())
                                                  .arg(double(services) / 100)
                                                  .arg(double(products) / 100);
    }
    return faults;
}
