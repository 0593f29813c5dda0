// Wage bills: what the monthly bill sums for an employee (rewards, fines,
// the five commission views, the progressive and turnover tiers), how a
// month is generated again, the bill of a date range and the ranking.
#include "core/Errors.h"
#include "staff/WageBill.h"
#include "support/TestShop.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <memory>

namespace {
// ---- fixture pieces: each gives one statement ----------------------------------------------------

// A fixture statement and its bound values.
struct Stmt
{
    // Not explicit on purpose: the helpers below return {text, {values}} and rely on the
    // conversion.
    Stmt(const QString &text, const QVariantList &bound = {}) : sql(text), values(bound) {}
    // Lets a plain literal stand in a Stmts list. Without it the literal would need two
    // user-defined conversions, to QString and then to Stmt, and C++ applies only one implicitly.
    Stmt(const char *text) : sql(QString::fromUtf8(text)) {}
    QString sql;
    QVariantList values;
};
using Stmts = QList<Stmt>;

// Executes in list order, one statement at a time.
void run(TestShop &shop, const Stmts &statements)
{
    for (const Stmt &st : statements) shop.exec(st.sql, st.values);
}

Stmt employee(const QString &code, const QString &position, double wage, const QString &state = "1001")
{
    // The state defaults to 1001, in service; 1002 marks someone who has left and gets no bill.
    // Only the first position, YZW, is filled, and the tier rates are looked up by it.
    return {QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YZW, YJBGZ, YST) VALUES (?, ?, ?, ?, ?)"),
            {code, QString(QStringLiteral("员工") + code), position, wage, state}};
}

// A bill head: state, time, customer kind, cash and change.
Stmt bill(const QString &dno, const QString &when, const QString &state = "1002", const QString &kind = "1002",
          double cash = 0, double change = 0, const QString &cardType = QString())
{
    // The default state 1002 is a finished bill, whose lines count; 1001 is one still open. Kind
    // 1002 is a walk-in and 1001 a member. M_XY is fixed at 0, so a case that needs it writes its
    // own statement. A null cardType is turned into an empty string, so that HYCARD does not
    // become NULL.
    return {QStringLiteral("INSERT INTO XS_DAN (DNO, M_SDNO, KH_TYPE, DSTATUS, RU_DATE, M_XJ, M_ZL, M_XY, HYCARD) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)"),
            {dno, QString(QStringLiteral("M-") + dno), kind, state, when, cash, change, cardType.isNull() ? QStringLiteral("") : cardType}};
}

// A service line with one serving employee: total, performance ratio, stored
// commission, designated mark.
Stmt service(const QString &dno, const QString &item, double total, const QString &man, double ratio,
             double commission, int designated = 0)
{
    // Quantity and discount are 1, so total serves both as unit price and as line total. ratio is
    // a percentage: the employee's performance is total x ratio / 100. commission is an amount,
    // summed as stored and not worked out again. The second and third employees are empty strings.
    return {QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_JG, CP_COU, CP_YH, CP_HJ, TC_MAN1, YJ1, TC1, TC_KD1, "
                           "TC_MAN2, TC_MAN3) VALUES (?, '1001', ?, ?, 1, 1, ?, ?, ?, ?, ?, '', '')"),
            {dno, item, total, total, man, ratio, commission, designated}};
}

// A progressive tier (its ID given) with one position rate.
Stmts tier(int id, int subject, const QString &key, int lower, int upper, const QString &position, double rate,
           const QString &mode, double visit = 0, const QString &visitMode = "1001")
{
    // OR IGNORE keeps an existing tier, so a second call with the same ID just adds a rate for
    // another position. The rate row finds its tier by LB 5 and the ID written as text in BM. Mode
    // 1002 is a percentage and 1001 a fixed amount: 10 on 500 pays 50 in the first and 10 in the
    // second. visit and visitMode are the same pair for designated lines.
    return {{QStringLiteral("INSERT OR IGNORE INTO YG_TC_LJ_SET (ID, YJ_ST, YJ_ED, LB, TLB) VALUES (?, ?, ?, ?, ?)"),
             {id, lower, upper, subject, key}},
            {QStringLiteral("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS, FDK, FDKFS) VALUES (5, ?, ?, ?, ?, ?, ?)"),
             {QString::number(id), position, rate, mode, visit, visitMode}}};
}

Stmts turnoverTier(int id, int lower, int upper, const QString &position, double rate, const QString &mode)
{
    // Built like tier(), but the rate rows carry LB 4. That keeps turnover tier 1 apart from
    // progressive tier 1, since both write '1' to BM in the same rate table.
    return {{QStringLiteral("INSERT OR IGNORE INTO YG_TC_YJ_SET (ID, MST, MED) VALUES (?, ?, ?)"), {id, lower, upper}},
            {QStringLiteral("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS) VALUES (4, ?, ?, ?, ?)"),
             {QString::number(id), position, rate, mode}}};
}

// The shop every case starts from: E1 (position 1001, 3000) and E2 (1002,
// 2000) in service; services S1 and S2 in categories L1 and L2.
void baseShop(TestShop &shop)
{
    // The services have categories but no tiers or rates, so a case without further input pays the
    // base wage alone.
    run(shop, {employee("E1", "1001", 3000)});
    run(shop, {employee("E2", "1002", 2000)});
    shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FLB, FJG) VALUES ('S1', '剪发', 'L1', 100), "
                             "('S2', '烫发', 'L2', 300)"));
}

// The stored bill row of an employee as field -> value.
QVariantMap rowOf(TestShop &shop, const QString &table, const QString &code)
{
    // A table name cannot be bound as a parameter, so it is joined into the text; the code is
    // bound.
    QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE BM = ?"), {code});
    QVariantMap row;
    // No row gives an empty map, which checkRow reports as "no row" and some tests use to show
    // that an employee has no bill.
    if (!q.next()) return row;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i) row.insert(record.fieldName(i), q.value(i));
    // A second row for the same code sets a marker that checkRow refuses. The query does not
    // filter by month, so the table should hold one month when this is used.
    if (q.next()) row.insert(QStringLiteral("duplicate"), true);
    return row;
}

// Compares "FIELD=value FIELD=value" with a row, to a millionth; on a wage
// bill row every other figure must be 0 or empty, and HJ must add the pay
// fields up.
void checkRow(const QVariantMap &row, const QString &expected, bool billRow = true)
{
    // QVERIFY returns from this helper only. The test is marked as failed, but the caller goes on
    // with its next line.
    QVERIFY2(!row.isEmpty(), "no row");
    QVERIFY(!row.contains(QStringLiteral("duplicate")));
    QHash<QString, double> want;
    for (const QString &pair : expected.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList kv = pair.split(QLatin1Char('='));
        want.insert(kv[0], kv[1].toDouble());
    }
    // Only the names in this list are compared, so a field given in expected has to appear here to
    // be checked.
    static const QStringList figures{"JB",   "JJ",   "FK",   "XMTC", "CPTC", "SKTC",   "CKTC",   "HKTC",  "YJTC",
                                     "XMLJTC", "CPLJTC", "SKLJTC", "XSFW", "XSCP", "XSKK", "XSCK", "HKYJ", "HJ"};
    for (const QString &field : figures) {
        // On a bill row a figure that is not named must be 0, which catches pay landing in the
        // wrong column. On a ranking row the unnamed ones are skipped.
        if (!want.contains(field) && !billRow) continue;
        // NULL reads as 0 here; tests that must tell the two apart use isNull() on the row.
        const double got = row.value(field).toDouble();
        const double w = want.value(field, 0);
        QVERIFY2(qAbs(got - w) < 1e-6,
                 qPrintable(QStringLiteral("%1: got %2, expected %3").arg(field).arg(got, 0, 'f', 6).arg(w, 0, 'f', 6)));
    }
    if (!billRow) return;
    // NetPay adds the pay fields through the lookup it is given, so HJ is checked against the
    // row's own figures, wage items included, and not just against the expected number.
    const double hj = WageBill::NetPay([&](const QString &f) { return row.value(f); });
    QVERIFY2(qAbs(row.value(QStringLiteral("HJ")).toDouble() - hj) < 1e-9, "HJ does not add up");
}

// A day inside the month, not its first: the bill covers the whole of March, while this very day
// is what MDATE stores.
const QDate March(2026, 3, 15);

// Every input for two employees (and a leaver), worked out by hand below.
void fullShop(TestShop &shop)
{
    // E3 has left but still serves on a line of XS1, so the bills must leave E3 out without
    // disturbing the shares of E1 and E2.
    run(shop, {employee("E1", "1001", 3000.5), employee("E2", "1002", 2500), employee("E3", "1001", 1000, "1002")});
    // Rewards and penalties; one of February.
    shop.exec(QStringLiteral("INSERT INTO YG_JF (YG_BM, JF_TYPE, JF_MONEY, MDATE) VALUES "
                             "('E1', '1001', 100.25, '2026-03-05 00:00:00'), ('E1', '1001', 50, '2026-02-28 00:00:00'), "
                             "('E1', '1002', 30.10, '2026-03-31 00:00:00'), ('e2', '1002', 20, '2026-03-01 00:00:00')"));
    // Punches (an out-of-store one without amount) and leave.
    shop.exec(QStringLiteral("INSERT INTO YG_KQ_REPORT (YBM, BC, SXB, WDATE, FKM) VALUES "
                             "('E1', 1002, 1, '2026-03-06 09:05:00', -10), ('E1', 9001, 2, '2026-03-06 12:00:00', NULL), "
                             "('E2', 1002, 1, '2026-03-07 09:01:00', -5.5), ('E1', 1002, 1, '2026-04-01 09:05:00', -99)"));
    // Leave belongs to the month it starts in: the one for E2 runs into April and still counts in
    // March. Its amount is positive, so the FK of E2 ends above zero: -20 - 5.5 + 50 = 24.5. The
    // -20 is entered under 'e2', so codes must match regardless of case.
    shop.exec(QStringLiteral("INSERT INTO YG_KQ_REPORT_JQ (YBM, BC, STDATE, EDDATE, FKM) VALUES "
                             "('E1', 9006, '2026-03-10 00:00:00', '2026-03-11 00:00:00', -100), "
                             "('E2', 9008, '2026-03-31 18:00:00', '2026-04-02 00:00:00', 50)"));
    // Catalogue: two service categories, products in L3, a card type.
    shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FLB, FJG) VALUES ('S1', '剪发', 'L1', 100), "
                             "('S2', '烫发', 'L2', 300)"));
    // Product commission is worked out from the catalogue, unlike the stored amounts of services.
    // P2 pays 5 fixed per unit; P1 has 10 % here, which the next statement overrides for the card
    // sale.
    shop.exec(QStringLiteral("INSERT INTO BASE_CP (BM, NAME, FLB, FJG, TC, TCFS, BXH) VALUES "
                             "('P1', '洗发水', 'L3', 50, 10, '1002', 0), ('P2', '发膜', 'L3', 80, 5, '1001', 0)"));
    // XS2 was paid with card H1, so this 20 % applies to P1 in place of the product's own 10 %:
    // each employee's half of 100 gives 50 x 20 % = 10.
    shop.exec(QStringLiteral("INSERT INTO YG_TC_CARD_SET (LB, BM, KTYPE, FTC, FTCFS) VALUES (2, 'P1', '0', 20, '1002')"));
    // An opening pays 5 % and a deposit 10 fixed. The opening is measured on the amounts paid, 800
    // + 200 = 1000: E1 has 70 % of it, 700 x 5 % = 35, and E2 300 x 5 % = 15.
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, MZ, KKTC, KKTCFS, CKTC, CKTCFS) "
                             "VALUES ('H1', '金卡', '1001', 1000, 5, '1002', 10, '1001')"));
    // Bills: a walk-in's (cash 500, change 20), a member's, another walk-in's
    // (cash 200), a held one and one of April.
    run(shop, {bill("XS1", "2026-03-03 10:00:00", "1002", "1002", 500, 20),
               bill("XS2", "2026-03-15 11:00:00", "1002", "1001", 0, 0, "H1"),
               bill("XS3", "2026-03-20 12:00:00", "1002", "1002", 200, 0),
               bill("XS4", "2026-03-21 12:00:00", "1001", "1002", 90, 0),
               bill("XS5", "2026-04-01 00:00:00", "1002", "1002", 70, 0)});
    // S9 is missing from the catalogue on purpose. Its 99.99 counts in XSFW and its 9.99 in XMTC,
    // but without a category it reaches no tier, so the tiers see 630.54 - 99.99 = 530.55. On the
    // product lines TC1 and TC2 are shares in percent, not amounts.
    shop.exec(QStringLiteral(
        "INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_JG, CP_COU, CP_YH, CP_HJ, TC_MAN1, YJ1, TC1, TC_KD1, TC_MAN2, YJ2, TC2, "
        "TC_KD2, TC_MAN3, YJ3, TC3) VALUES "
        "('XS1', '1001', 'S1', 300, 1, 1, 300, 'E1', 60, 18, 1, 'E2', 40, 12, 0, 'E3', 0, 1), "
        "('XS1', '1001', 'S2', 200, 1, 1, 200, 'E1', 100, 20, 0, '', 0, 0, 0, '', 0, 0), "
        "('XS2', '1001', 'S1', 150.55, 1, 1, 150.55, 'E1', 100, 15.06, 0, '', 0, 0, 0, '', 0, 0), "
        "('XS2', '1001', 'S9', 99.99, 1, 1, 99.99, 'E1', 100, 9.99, 0, '', 0, 0, 0, '', 0, 0), "
        "('XS2', '1002', 'P1', 50, 2, 1, 100, 'E1', 0, 50, 0, 'E2', 0, 50, 0, '', 0, 0), "
        "('XS3', '1002', 'P2', 80, 1, 1, 80, 'E1', 0, 100, 0, '', 0, 0, 0, '', 0, 0), "
        "('XS4', '1001', 'S1', 100, 1, 1, 100, 'E1', 100, 10, 0, '', 0, 0, 0, '', 0, 0), "
        "('XS5', '1001', 'S1', 100, 1, 1, 100, 'E1', 100, 10, 0, '', 0, 0, 0, '', 0, 0)"));
    // Card journal: an opening (1000 paid, 70/30), a deposit, a replacement.
    shop.exec(QStringLiteral(
        "INSERT INTO KHCARD_LOG (KST, CARDNO, HYCARD, SCK, SXY, KCK, SALE_MAN, TC1, SALE_MAN2, TC2, MDATE) VALUES "
        "(1, '8001', 'H1', 800, 200, 1200, 'E1', 70, 'E2', 30, '2026-03-02 10:00:00'), "
        "(4, '8001', 'H1', 333.33, NULL, 333.33, 'E1', 100, '', 0, '2026-03-25 10:00:00'), "
        "(2, '8001', 'H1', 50, 0, 0, 'E1', 100, '', 0, '2026-03-26 10:00:00')"));
    // Repayments: a valid one and a cancelled one.
    shop.exec(QStringLiteral("INSERT INTO KHHK_LOG (DNO, QK_TYPE, HKM, XYHKM, STATUS, SALE_MAN1, TC1, MDATE) VALUES "
                             "('1', '1002', 60, 40, 0, 'E1', 5, '2026-03-12 10:00:00'), "
                             "('1', '1002', 500, 0, -1, 'E2', 10, '2026-03-12 11:00:00')"));
    // Tiers.
    run(shop, tier(1, 1, "1L1", 0, 399, "1001", 10, "1002", 20, "1002"));
    // Two more rates on tier 1. The one for position 0 must pay nobody: had it counted, its fixed
    // 99 would show in XMLJTC. The one for 1002 gives E2 120 x 5 % = 6.
    run(shop, {QStringLiteral("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS) VALUES (5, '1', '0', 99, '1001'), "
                              "(5, '1', '1002', 5, '1002')")});
    run(shop, tier(2, 1, "1L2", 0, 999, "1001", 8, "1001"));
    // E1 reaches this tier with all services together, 530.55, although neither category gets to
    // 500 alone.
    run(shop, tier(3, 4, "S1002", 500, 999, "1001", 2, "1002"));
    run(shop, tier(4, 6, "S1004", 0, 5, "1001", 3, "1001"));
    run(shop, tier(5, 2, "2L3", 0, 999, "1001", 4, "1002"));
    // The rate is for position 1002 only, so E2 gets the fixed 7 and E1, who sells products as
    // well, gets nothing from it.
    run(shop, tier(6, 5, "S1003", 0, 999, "1002", 7, "1001"));
    // Openings and deposits are measured together: 700 + 333.33 = 1033.33 passes the lower bound
    // of 1000, which the opening alone would not.
    run(shop, tier(7, 3, "S1001", 1000, 1999, "1001", 1, "1002"));
    run(shop, turnoverTier(1, 2000, 2999, "1001", 150, "1001"));
    // The same turnover tier pays by position: 150 fixed to 1001 above, 1 % of the shop's turnover
    // to 1002 here.
    run(shop, {QStringLiteral("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS) VALUES (4, '1', '1002', 1, '1002')")});
}

// What fullShop gives for March.
const QString FullE1 = QStringLiteral(
    // 100.25; -30.10 + (-10 - 100); 18 + 20 + 15.06 + 9.99; 180 + 200 + 150.55 + 99.99
    "JB=3000.5 JJ=100.25 FK=-140.1 XMTC=63.05 XSFW=630.54 "
    // P1: share 50 on the card rate 20 % = 10; P2: 5 fixed per unit
    "CPTC=15 XSCP=130 SKTC=35 XSKK=700 CKTC=10 XSCK=333.33 HKTC=5 HKYJ=100 "
    // L1 designated 180 x 20 %, L1 150.55 x 10 %, L2 fixed 8, all services 530.55 x 2 %, 3 lines fixed 3
    "XMLJTC=72.666 "
    // L3 130 x 4 %; cards 1033.33 x 1 %; turnover 680 + 1333.33 = 2013.33 on the fixed 150
    "CPLJTC=5.2 SKLJTC=10.3333 YJTC=150 HJ=3326.8993");
// The fields starting with XS, and HKYJ, are the performance behind the commissions. They are
// checked but do not enter HJ, which adds pay only.
const QString FullE2 = QStringLiteral(
    "JB=2500 FK=24.5 XMTC=12 XSFW=120 CPTC=10 XSCP=50 SKTC=15 XSKK=300 "
    // L1 120 x 5 %; products fixed 7; turnover 2013.33 x 1 %
    "XMLJTC=6 CPLJTC=7 YJTC=20.1333 HJ=2594.6333");
// The base shop's March bill, generated, in a grid whose first wage item is
// titled (the others have no column); not loaded yet.
std::unique_ptr<WageBill::BillModel> MarchGrid(TestShop &shop)
{
    baseShop(shop);
    // A null pointer tells the caller that no bill was made, so each test checks the grid before
    // using it.
    if (!WageBill::GenerateMonth(shop.db(), March, QStringLiteral("admin"))) return {};
    // There is one title per wage item and the first belongs to TEMP1. The other seven stay null,
    // and a wage item without a title gets no column.
    QStringList titles(8);
    titles[0] = QStringLiteral("餐补");
    return std::make_unique<WageBill::BillModel>(shop.db(), WageBill::BillModel::Kind::Month,
                                                 std::make_shared<PickList>(), titles);
}
} // namespace

// Lets a list of statements travel through a test data column: addColumn and QFETCH need the type
// known to Qt's meta-type system. The macro has to stand at global scope.
Q_DECLARE_METATYPE(Stmts)

class TestWageBill : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row adds its statements to the base shop and names one employee with the figures
    // expected. Figures that are left out must be 0, so a case also shows what must not be paid.
    void cases_data()
    {
        QTest::addColumn<Stmts>("inputs");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no activity") << Stmts{} << "E1" << "JB=3000 HJ=3000";
        QTest::newRow("penalty and fine")
            << Stmts{"INSERT INTO YG_JF (YG_BM, JF_TYPE, JF_MONEY, MDATE) VALUES ('E1', '1002', 30, '2026-03-09 00:00:00')",
                           "INSERT INTO YG_KQ_REPORT (YBM, WDATE, FKM) VALUES ('E1', '2026-03-09 09:10:00', -20)"}
            << "E1" << "JB=3000 FK=-50 HJ=2950";
        // A punch without an amount is NULL and must count as nothing, without turning the whole
        // sum into NULL. The leave on the 1st at 00:00 lies on the first moment of the month.
        QTest::newRow("out of store without amount, leave fine")
            << Stmts{"INSERT INTO YG_KQ_REPORT (YBM, WDATE, FKM) VALUES ('E1', '2026-03-09 12:00:00', NULL)",
                           "INSERT INTO YG_KQ_REPORT_JQ (YBM, STDATE, FKM) VALUES ('E1', '2026-03-01 00:00:00', -100)"}
            << "E1" << "JB=3000 FK=-100 HJ=2900";
        // A shared line is split by YJ1 and YJ2: 60 and 40 of the 100 go to XSFW. The commissions
        // 6 and 4 are stored amounts and pass unchanged. This case and the next read the two sides
        // of one line.
        QTest::newRow("line shared 60/40, first")
            << Stmts{bill("XS1", "2026-03-09 10:00:00"),
                           "INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_HJ, TC_MAN1, YJ1, TC1, TC_MAN2, YJ2, TC2, TC_MAN3) "
                           "VALUES ('XS1', '1001', 'S1', 100, 'E1', 60, 6, 'E2', 40, 4, '')"}
            << "E1" << "JB=3000 XSFW=60 XMTC=6 HJ=3006";
        QTest::newRow("line shared 60/40, second")
            << Stmts{bill("XS1", "2026-03-09 10:00:00"),
                           "INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_HJ, TC_MAN1, YJ1, TC1, TC_MAN2, YJ2, TC2, TC_MAN3) "
                           "VALUES ('XS1', '1001', 'S1', 100, 'E1', 60, 6, 'E2', 40, 4, '')"}
            << "E2" << "JB=2000 XSFW=40 XMTC=4 HJ=2004";
        // Each category is measured alone: L1 has 500 x 10 % = 50 and L2 pays its fixed 50, which
        // makes 100.
        QTest::newRow("two categories each on their tier")
            << (Stmts{bill("XS1", "2026-03-09 10:00:00"), service("XS1", "S1", 500, "E1", 100, 0),
                            service("XS1", "S2", 300, "E1", 100, 0)}
                + tier(1, 1, "1L1", 0, 999, "1001", 10, "1002") + tier(2, 1, "1L2", 0, 999, "1001", 50, "1001"))
            << "E1" << "JB=3000 XSFW=800 XMLJTC=100 HJ=3100";
        // The 200 designated and the 300 other are measured separately, and each fits the tier
        // that ends at 399, where 500 together would not. The pay is 200 x 20 % = 40 on the
        // designated rate plus 300 x 10 % = 30, so 70.
        QTest::newRow("designated group measured apart, on FDK")
            << (Stmts{bill("XS1", "2026-03-09 10:00:00"), service("XS1", "S1", 200, "E1", 100, 0, 1),
                            service("XS1", "S1", 300, "E1", 100, 0, 0)}
                + tier(1, 1, "1L1", 0, 399, "1001", 10, "1002", 20, "1002"))
            << "E1" << "JB=3000 XSFW=500 XMLJTC=70 HJ=3070";
        // E1 sold nothing, yet a sum of 0 lies in a tier starting at 0 and earns the fixed 100,
        // and the turnover tier pays 200 likewise. The count tier needs at least one line although
        // its bound is 0, and 1 % of no product sales adds nothing.
        QTest::newRow("zero bound pays the idle, the count tier does not")
            << (tier(1, 4, "S1002", 0, 999, "1001", 100, "1001") + tier(2, 6, "S1004", 0, 10, "1001", 5, "1001")
                + tier(3, 5, "S1003", 0, 999, "1001", 1, "1002") + turnoverTier(1, 0, 9999, "1001", 200, "1001"))
            << "E1" << "JB=3000 XMLJTC=100 YJTC=200 HJ=3300";
        // Position 0 is not a fallback: without a rate for the employee's own position a tier pays
        // nothing, here in all three kinds.
        QTest::newRow("an all-positions rate only")
            << (tier(1, 4, "S1002", 0, 999, "0", 100, "1001") + tier(2, 3, "S1001", 0, 999, "0", 100, "1001")
                + turnoverTier(1, 0, 9999, "0", 200, "1001"))
            << "E1" << "JB=3000 HJ=3000";
        // Tiers look at YZW alone, so a rate that matches only YZW2 earns nothing.
        QTest::newRow("a rate of the second position only")
            << Stmts{"UPDATE BASE_YG SET YZW2 = '1003' WHERE BM = 'E1'"} + tier(1, 4, "S1002", 0, 999, "1003", 100, "1001")
            << "E1" << "JB=3000 HJ=3000";
        // Four reasons to be left out in one case: status -1 on the repayment, a bill still open,
        // one at the first second of April and one at the last second of February.
        QTest::newRow("cancelled repayment, open bill, bills beside the month")
            << Stmts{"INSERT INTO KHHK_LOG (HKM, XYHKM, STATUS, SALE_MAN1, TC1, MDATE) "
                           "VALUES (100, 0, -1, 'E1', 10, '2026-03-09 10:00:00')",
                           bill("XS1", "2026-03-09 10:00:00", "1001"), service("XS1", "S1", 100, "E1", 100, 10),
                           bill("XS2", "2026-04-01 00:00:00"), service("XS2", "S1", 100, "E1", 100, 10),
                           bill("XS3", "2026-02-28 23:59:59"), service("XS3", "S1", 100, "E1", 100, 10)}
            << "E1" << "JB=3000 HJ=3000";
        // The bill at 23:59:59 on the 31st belongs to March, so the end of the period must take in
        // the whole last day.
        QTest::newRow("the last second of the month counts")
            << Stmts{bill("XS1", "2026-03-31 23:59:59"), service("XS1", "S1", 100, "E1", 100, 10)}
            << "E1" << "JB=3000 XSFW=100 XMTC=10 HJ=3010";
        // The 500 in the sum below is the card opening, 300 + 200. The other 500, in M_XY, stays
        // out, as do the repayment of 70 and the journal row with KST 2. None of the rows names an
        // employee: turnover is that of the whole shop.
        QTest::newRow("bank-card sales and repayments outside the turnover")
            << (Stmts{"INSERT INTO XS_DAN (DNO, DSTATUS, RU_DATE, M_XJ, M_ZL, M_XY) "
                            "VALUES ('XS1', '1002', '2026-03-09 10:00:00', 100, 10, 500)",
                            "INSERT INTO KHCARD_LOG (KST, SCK, SXY, MDATE) VALUES (1, 300, 200, '2026-03-09 10:00:00'), "
                            "(4, 100, NULL, '2026-03-10 10:00:00'), (2, 50, 0, '2026-03-10 10:00:00')",
                            "INSERT INTO KHHK_LOG (HKM, XYHKM, STATUS, MDATE) VALUES (70, 0, 0, '2026-03-10 10:00:00')"}
                + turnoverTier(1, 0, 1000, "1001", 10, "1002"))
            << "E1" << "JB=3000 YJTC=69 HJ=3069"; // (100 - 10 + 500 + 100) x 10 %
        // Bounds are whole numbers but sums are not. 999.5 lies above 999 and below 1000, and must
        // fall to the lower tier instead of slipping between the two.
        QTest::newRow("999.50 is paid by the 0-999 tier")
            << (Stmts{bill("XS1", "2026-03-09 10:00:00"), service("XS1", "S1", 999.5, "E1", 100, 0)}
                + tier(1, 4, "S1002", 0, 999, "1001", 10, "1001") + tier(2, 4, "S1002", 1000, 1999, "1001", 20, "1001"))
            << "E1" << "JB=3000 XSFW=999.5 XMLJTC=10 HJ=3010";
        // 600 fits both tiers. Only the one with ID 1 pays its 20, though its range starts higher;
        // neither 10 nor 30 would be right.
        QTest::newRow("overlapping tiers, the lower ID pays")
            << (Stmts{bill("XS1", "2026-03-09 10:00:00"), service("XS1", "S1", 600, "E1", 100, 0)}
                + tier(1, 4, "S1002", 500, 1500, "1001", 20, "1001") + tier(2, 4, "S1002", 0, 999, "1001", 10, "1001"))
            << "E1" << "JB=3000 XSFW=600 XMLJTC=20 HJ=3020";
        // 100.004 is rounded to 100.00 before the 10 % is taken. Unrounded, the pay would be
        // 10.0004, which is outside the tolerance of checkRow.
        QTest::newRow("service performance tier paid on the rounded sum")
            << (Stmts{bill("XS1", "2026-03-09 10:00:00"), service("XS1", "S1", 100.004, "E1", 100, 0)}
                + tier(1, 4, "S1002", 0, 999, "1001", 10, "1002"))
            << "E1" << "JB=3000 XSFW=100 XMLJTC=10 HJ=3010";
        // The stored commission of 5 is still paid and the 100 still counts as performance. The
        // line is not counted for the tier, though, so the fixed 3 for 1 to 9 lines is not earned.
        QTest::newRow("a line of a service no longer listed earns no tier")
            << (Stmts{bill("XS1", "2026-03-09 10:00:00"), service("XS1", "S9", 100, "E1", 100, 5)}
                + tier(1, 6, "S1004", 1, 9, "1001", 3, "1001"))
            << "E1" << "JB=3000 XSFW=100 XMTC=5 HJ=3005";
    }
    // The base shop goes in first because a case may update its employees. The row count at the
    // end shows that both employees get one bill each, whichever of them the case looks at.
    void cases()
    {
        QFETCH(Stmts, inputs);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        TestShop shop;
        baseShop(shop);
        run(shop, inputs);
        QVERIFY(WageBill::GenerateMonth(shop.db(), March, QStringLiteral("admin")));
        checkRow(rowOf(shop, QStringLiteral("BASE_GZ"), code), expected);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_GZ")).toInt(), 2);
    }

    // Runs the inputs of fullShop through one generation and compares both bills with the sums
    // worked out at FullE1 and FullE2. It also checks what goes beside the figures: date,
    // operator, empty wage items and the progress calls.
    void fullMonthToTheCent()
    {
        TestShop shop;
        fullShop(shop);
        ScriptedMsg msg;
        // Collects each progress call as employees done, employees in all and parts of the current
        // one.
        QList<std::tuple<int, int, int>> steps;
        QVERIFY(WageBill::GenerateMonth(shop.db(), March, QStringLiteral("admin"),
                                        [&](int done, int count, int part) { steps.append({done, count, part}); }));
        QVERIFY(msg.shown.isEmpty()); // a new month asks nothing
        checkRow(rowOf(shop, QStringLiteral("BASE_GZ"), QStringLiteral("E1")), FullE1);
        checkRow(rowOf(shop, QStringLiteral("BASE_GZ"), QStringLiteral("E2")), FullE2);
        QVERIFY(rowOf(shop, QStringLiteral("BASE_GZ"), QStringLiteral("E3")).isEmpty()); // left
        const QVariantMap e1 = rowOf(shop, QStringLiteral("BASE_GZ"), QStringLiteral("E1"));
        QCOMPARE(e1.value(QStringLiteral("MDATE")).toString(), QStringLiteral("2026-03-15 00:00:00"));
        QCOMPARE(e1.value(QStringLiteral("OPT_MAN")).toString(), QStringLiteral("admin"));
        // A new bill leaves the wage items NULL, not 0.
        QVERIFY(e1.value(QStringLiteral("TEMP1")).isNull());
        // The overall bar ends at the number of employees, the current at 12.
        QCOMPARE(steps.last(), std::make_tuple(2, 2, WageBill::PartsPerEmployee));

        // The shop's takings the turnover tiers measure.
        WageBill::Calculator calculator(shop.db(), WageBill::MonthOf(March));
        // Cash less change of the two walk-in bills is 500 - 20 + 200 = 680; the card opening and
        // deposit add 1000 + 333.33. The held bill of 90 and the April one of 70 stay out.
        QCOMPARE(calculator.turnover(), 2013.33);
    }

    // Generates March, changes the staff and the inputs, then runs it again twice, first with
    // Cancel and then with OK. Existing rows of employees in service are updated, new employees
    // get a row, and the row of someone who has left stays as it is.
    void regenerating()
    {
        TestShop shop;
        baseShop(shop);
        ScriptedMsg msg;
        QVERIFY(WageBill::GenerateMonth(shop.db(), March, QStringLiteral("first")));
        // A wage item typed on E1's row; E2 leaves; then E1 earns a reward
        // and E2 a penalty, and a new employee joins.
        shop.exec(QStringLiteral("UPDATE BASE_GZ SET TEMP1 = -100, HJ = HJ - 100 WHERE BM = 'E1'"));
        // E2 leaves and also gets a penalty of 10, so a run that wrongly recalculated the leaver
        // would change the row and be noticed.
        shop.exec(QStringLiteral("UPDATE BASE_YG SET YST = '1002' WHERE BM = 'E2'"));
        shop.exec(QStringLiteral("INSERT INTO YG_JF (YG_BM, JF_TYPE, JF_MONEY, MDATE) VALUES "
                                 "('E1', '1001', 40, '2026-03-02 00:00:00'), ('E2', '1002', 10, '2026-03-02 00:00:00')"));
        run(shop, {employee("E4", "1001", 1500)});
        // Taken before the second run, to be compared field by field after it.
        const QVariantMap leaver = rowOf(shop, QStringLiteral("BASE_GZ"), QStringLiteral("E2"));

        // Cancel leaves the month as it was.
        msg.answer(false);
        // Another day of the same month still meets the existing bill: the question goes by month,
        // not by the exact date. Cancel makes the call return false.
        QVERIFY(!WageBill::GenerateMonth(shop.db(), March.addDays(3), QStringLiteral("second")));
        QCOMPARE(msg.texts(), QStringList{QStringLiteral("2026年03月 工资表已经存在，是否重新生成 ？")});
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_GZ")).toInt(), 2);
        QCOMPARE(rowOf(shop, QStringLiteral("BASE_GZ"), QStringLiteral("E1")).value(QStringLiteral("JJ")).toDouble(), 0.0);

        // OK updates E1 (its wage item kept and counted), appends E4, keeps E2.
        msg.answer(true);
        QVERIFY(WageBill::GenerateMonth(shop.db(), March.addDays(3), QStringLiteral("second")));
        const QVariantMap e1 = rowOf(shop, QStringLiteral("BASE_GZ"), QStringLiteral("E1"));
        // 3000 + 40 - 100 = 2940: the typed wage item survives the new run and is counted in HJ
        // again.
        checkRow(e1, QStringLiteral("JB=3000 JJ=40 HJ=2940"));
        QCOMPARE(e1.value(QStringLiteral("TEMP1")).toDouble(), -100.0);
        QCOMPARE(e1.value(QStringLiteral("OPT_MAN")).toString(), QStringLiteral("second"));
        QCOMPARE(e1.value(QStringLiteral("MDATE")).toString(), QStringLiteral("2026-03-18 00:00:00"));
        // The whole row must match, so the operator is still "first" and the penalty of 10 is not
        // in it.
        QCOMPARE(rowOf(shop, QStringLiteral("BASE_GZ"), QStringLiteral("E2")), leaver);
        checkRow(rowOf(shop, QStringLiteral("BASE_GZ"), QStringLiteral("E4")), QStringLiteral("JB=1500 HJ=1500"));
        // E1 updated, E2 kept and E4 added make three rows; a run that only inserted would leave
        // more.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_GZ")).toInt(), 3);
    }

    // The question is asked for the month being generated, so a bill for February must not raise
    // it for March, and writing March must leave the two February rows in place.
    void otherMonthsUntouched()
    {
        TestShop shop;
        baseShop(shop);
        QVERIFY(WageBill::GenerateMonth(shop.db(), QDate(2026, 2, 10), QStringLiteral("admin")));
        ScriptedMsg msg; // March is new: no question
        QVERIFY(WageBill::GenerateMonth(shop.db(), March, QStringLiteral("admin")));
        QVERIFY(msg.shown.isEmpty());
        // MDATE is stored as text beginning with the year and month, so a prefix match selects one
        // month.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_GZ WHERE MDATE LIKE '2026-02%'")).toInt(), 2);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_GZ WHERE MDATE LIKE '2026-03%'")).toInt(), 2);
    }

    // A generation is all or nothing. An error is forced on the last employee and must reach the
    // caller as DbError, with the writes for the earlier employees undone. The same is then
    // checked for the range bill.
    void errorLeavesTheMonthAsItWas()
    {
        TestShop shop;
        baseShop(shop);
        QVERIFY(WageBill::GenerateMonth(shop.db(), March, QStringLiteral("first")));
        // Holds JJ 0 and the operator "first". The reward of 40 added next would change this row
        // if the failed run left anything behind.
        const QVariantMap before = rowOf(shop, QStringLiteral("BASE_GZ"), QStringLiteral("E1"));
        shop.exec(QStringLiteral("INSERT INTO YG_JF (YG_BM, JF_TYPE, JF_MONEY, MDATE) VALUES "
                                 "('E1', '1001', 40, '2026-03-02 00:00:00')"));
        run(shop, {employee("E3", "1001", 1000)});
        // Writing the third employee fails, after E1 and E2 were written.
        shop.exec(QStringLiteral("CREATE TEMP TRIGGER fail BEFORE INSERT ON BASE_GZ WHEN NEW.BM = 'E3' "
                                 "BEGIN SELECT RAISE(ABORT, 'forced'); END"));
        // The month exists already, so the second run has a question to put before it writes.
        ScriptedMsg msg;
        bool raised = false;
        try {
            WageBill::GenerateMonth(shop.db(), March, QStringLiteral("second"));
        } catch (const DbError &) {
            raised = true;
        }
        QVERIFY(raised);
        // Without one transaction around the run, E1 would now show JJ 40 and the operator
        // "second".
        QCOMPARE(rowOf(shop, QStringLiteral("BASE_GZ"), QStringLiteral("E1")), before);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_GZ")).toInt(), 2);

        // The range bill likewise keeps the last run's rows.
        WageBill::GenerateRange(shop.db(), March, March, QStringLiteral("admin"));
        // The trigger above watches BASE_GZ only, so the range run just before could write all
        // three employees; this one makes the next range run fail.
        shop.exec(QStringLiteral("CREATE TEMP TRIGGER fail2 BEFORE INSERT ON BASE_GZD WHEN NEW.BM = 'E3' "
                                 "BEGIN SELECT RAISE(ABORT, 'forced'); END"));
        raised = false;
        try {
            // This range, 1 to 15 March, includes the reward of the 2nd, while the run before
            // covered the 15th alone. JJ still being 0 afterwards therefore proves that the old
            // rows are back, not that new ones happen to look alike.
            WageBill::GenerateRange(shop.db(), March.addDays(-14), March, QStringLiteral("admin"));
        } catch (const DbError &) {
            raised = true;
        }
        QVERIFY(raised);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_GZD")).toInt(), 3);
        QCOMPARE(rowOf(shop, QStringLiteral("BASE_GZD"), QStringLiteral("E1")).value(QStringLiteral("JJ")).toDouble(), 0.0);
    }

    // ---- the range bill and the ranking ------------------------------------------------------

    void oneDayRange()
    {
        TestShop shop;
        fullShop(shop);
        // The card opening of 2 March falls outside this day, which leaves a turnover of 480 from
        // XS1, below the 2000 the tier asks for.
        WageBill::GenerateRange(shop.db(), QDate(2026, 3, 3), QDate(2026, 3, 3), QStringLiteral("admin"));
        // XS1 alone: the full base wage, 18 + 20 commission on 180 + 200; L1
        // designated 180 x 20 % and L2 fixed 8; no turnover tier reached.
        const QVariantMap e1 = rowOf(shop, QStringLiteral("BASE_GZD"), QStringLiteral("E1"));
        // XMLJTC is 36 + 8 plus the fixed 3 of the count tier, which the two service lines reach:
        // 47. The 380 of services stays under the tier that starts at 500. HJ is 3000.5 + 38 + 47.
        checkRow(e1, QStringLiteral("JB=3000.5 XMTC=38 XSFW=380 XMLJTC=47 HJ=3085.5"));
        // A range has no month to record, so MDATE stays NULL here, unlike on a monthly bill.
        QVERIFY(e1.value(QStringLiteral("MDATE")).isNull());
        QCOMPARE(e1.value(QStringLiteral("OPT_MAN")).toString(), QStringLiteral("admin"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_GZD")).toInt(), 2);
    }

    // Both bills must agree when the range is exactly the month. Wage items are the one
    // difference: they are typed on the monthly bill and are not carried into the range.
    void monthRangeEqualsTheMonthlyBill()
    {
        TestShop shop;
        fullShop(shop);
        QVERIFY(WageBill::GenerateMonth(shop.db(), March, QStringLiteral("admin")));
        // The SQL goes past the grid, so HJ has to be raised by hand together with TEMP2.
        shop.exec(QStringLiteral("UPDATE BASE_GZ SET TEMP2 = 55, HJ = HJ + 55"));
        WageBill::GenerateRange(shop.db(), QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("admin"));
        for (const QString &code : {QStringLiteral("E1"), QStringLiteral("E2")}) {
            const QVariantMap month = rowOf(shop, QStringLiteral("BASE_GZ"), code);
            const QVariantMap range = rowOf(shop, QStringLiteral("BASE_GZD"), code);
            for (const QString &field : WageBill::PayFields() + QStringList{"XSFW", "XSCP", "XSKK", "XSCK", "HKYJ"}) {
                // PayFields also names the wage items, which differ here by design; TEMP2 is
                // checked on its own below.
                if (field.startsWith(QLatin1String("TEMP"))) continue;
                QVERIFY2(qAbs(month.value(field).toDouble() - range.value(field).toDouble()) < 1e-9, qPrintable(field));
            }
            QVERIFY(range.value(QStringLiteral("TEMP2")).isNull());
            // Without the 55 typed on the month, the two net pays must be equal.
            QVERIFY(qAbs(month.value(QStringLiteral("HJ")).toDouble() - 55 - range.value(QStringLiteral("HJ")).toDouble()) < 1e-9);
        }
    }

    // The ranking is written to the table of the range bill and replaces what is there, so a range
    // bill is generated first to have rows to replace. In these rows JJ holds the total of the
    // five commissions, not rewards.
    void ranking()
    {
        TestShop shop;
        fullShop(shop);
        WageBill::GenerateRange(shop.db(), QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("admin"));
        WageBill::GenerateRanking(shop.db(), QDate(2026, 3, 1), QDate(2026, 3, 31));
        ListModel model(shop.db(), QStringLiteral("BASE_GZD"));
        WageBill::SetupRanking(model, std::make_shared<PickList>());
        WageBill::LoadRanking(model);
        model.fetchAll();
        // The range bill's rows are gone; E1 (63.05 + 15 + 35 + 10 + 5) before E2 (12 + 10 + 15).
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.value(0, QStringLiteral("BM")).toString(), QStringLiteral("E1"));
        QCOMPARE(model.value(0, QStringLiteral("JJ")).toDouble(), 128.05);
        QCOMPARE(model.value(1, QStringLiteral("BM")).toString(), QStringLiteral("E2"));
        QCOMPARE(model.value(1, QStringLiteral("JJ")).toDouble(), 37.0);
        // Checked with billRow false: the ranking does not fill HJ, and the columns not named here
        // are left out of the comparison.
        const QVariantMap e1 = rowOf(shop, QStringLiteral("BASE_GZD"), QStringLiteral("E1"));
        checkRow(e1, QStringLiteral("XMTC=63.05 XSFW=630.54 CPTC=15 XSCP=130 SKTC=35 XSKK=700 CKTC=10 XSCK=333.33 "
                                    "HKTC=5 HKYJ=100 JJ=128.05"),
                 false);
        // The base wage was filled by the range bill, so NULL shows that the row is a new one and
        // not an updated one.
        QVERIFY(e1.value(QStringLiteral("JB")).isNull());
        QVERIFY(e1.value(QStringLiteral("MDATE")).isNull());
        // The footer sums each column: 128.05 + 37.
        QCOMPARE(model.footerText(model.columnCount() - 1), QStringLiteral("165.05"));
    }

    // E1 and E2 both total 10 and must both be listed, E1 first. E0, who earned nothing, is still
    // in the ranking but comes last, although the code would sort first.
    void rankingKeepsEqualTotals()
    {
        TestShop shop;
        baseShop(shop);
        run(shop, {employee("E0", "1001", 100)});
        run(shop, {bill("XS1", "2026-03-09 10:00:00"), service("XS1", "S1", 100, "E1", 100, 10),
                   service("XS1", "S1", 100, "E2", 100, 10)});
        WageBill::GenerateRanking(shop.db(), QDate(2026, 3, 9), QDate(2026, 3, 9));
        ListModel model(shop.db(), QStringLiteral("BASE_GZD"));
        WageBill::SetupRanking(model, std::make_shared<PickList>());
        WageBill::LoadRanking(model);
        model.fetchAll();
        QStringList order;
        for (int r = 0; r < model.rowCount(); ++r) order << model.value(r, QStringLiteral("BM")).toString();
        QCOMPARE(order, QStringList({"E1", "E2", "E0"}));
    }

    // ---- the grid --------------------------------------------------------------------------------

    void netPayFollowsEdits()
    {
        // The shop is declared before the grid so that the database outlives the model using it.
        TestShop shop;
        const std::unique_ptr<WageBill::BillModel> grid = MarchGrid(shop);
        QVERIFY(grid);
        WageBill::BillModel &model = *grid;
        // The field names in column order, used below to find a column by its field. The columns
        // are fixed by the constructor, so they can be read before anything is loaded.
        QStringList shown;
        for (const ListColumn &c : model.columns()) shown << c.field;
        QVERIFY(shown.contains(QStringLiteral("TEMP1")));
        QVERIFY(!shown.contains(QStringLiteral("TEMP2"))); // unnamed: no column
        model.loadMonth(March);
        model.fetchAll();
        QCOMPARE(model.rowCount(), 2);
        const auto column = [&](const QString &field) { return int(shown.indexOf(field)); };
        const QModelIndex item = model.index(0, column(QStringLiteral("TEMP1")));
        // The text is taken as a number and HJ follows at once, before any save: 3000 - 100 =
        // 2900.
        QVERIFY(model.setData(item, QStringLiteral("-100"), Qt::EditRole));
        QCOMPARE(model.value(0, QStringLiteral("HJ")).toDouble(), 2900.0);
        // A calculated commission can be corrected as well, and both edits count together: 2900 +
        // 12.5.
        QVERIFY(model.setData(model.index(0, column(QStringLiteral("XMLJTC"))), 12.5, Qt::EditRole));
        QCOMPARE(model.value(0, QStringLiteral("HJ")).toDouble(), 2912.5);
        QVERIFY(!model.setData(item, QStringLiteral("abc"), Qt::EditRole)); // refused, kept
        QCOMPARE(model.value(0, QStringLiteral("TEMP1")).toDouble(), -100.0);
        // Emptying takes the -100 back out, which gives 3000 + 12.5.
        QVERIFY(model.setData(item, QString(), Qt::EditRole)); // emptied: counts 0
        QCOMPARE(model.value(0, QStringLiteral("HJ")).toDouble(), 3012.5);
        QVERIFY(!model.setData(model.index(0, column(QStringLiteral("JB"))), 1, Qt::EditRole)); // read-only
        QCOMPARE(model.displayText(0, column(QStringLiteral("HJ"))), QStringLiteral("3,012.50"));
        QCOMPARE(model.displayText(0, column(QStringLiteral("MDATE"))), QStringLiteral("2026年03月"));
        QVERIFY(model.setData(item, 7, Qt::EditRole));
        QVERIFY(model.save());
        // HJ is saved along with the edited cells: 3012.5 + 7 = 3019.5.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT HJ FROM BASE_GZ WHERE BM = 'E1'")).toDouble(), 3019.5);
    }

    // A wage cell takes a finite number within its range, kept to the cent;
    // anything else is refused and the cell and its net pay stay.
    void cellValues_data()
    {
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QVariant>("stored"); // TEMP1 afterwards (it held -100)
        QTest::newRow("text") << QVariant(QStringLiteral("250.5")) << true << QVariant(250.5);
        QTest::newRow("negative") << QVariant(QStringLiteral("-80")) << true << QVariant(-80.0);
        // Rounding happens when the cell is set, for text here and for a number in the next row,
        // so the net pay is built from the rounded value.
        QTest::newRow("to the cent") << QVariant(QStringLiteral("1.23456789")) << true << QVariant(1.23);
        QTest::newRow("number to the cent") << QVariant(2.345) << true << QVariant(2.35);
        QTest::newRow("the top") << QVariant(QStringLiteral("999999999")) << true << QVariant(999999999.0);
        QTest::newRow("the bottom") << QVariant(QStringLiteral("-999999999")) << true << QVariant(-999999999.0);
        // Emptied means NULL, not 0, and is taken as a valid entry.
        QTest::newRow("emptied") << QVariant(QString()) << true << QVariant();
        QTest::newRow("above the top") << QVariant(QStringLiteral("1000000000")) << false << QVariant(-100.0);
        QTest::newRow("nan") << QVariant(QStringLiteral("nan")) << false << QVariant(-100.0);
        QTest::newRow("inf") << QVariant(QStringLiteral("inf")) << false << QVariant(-100.0);
        QTest::newRow("-inf") << QVariant(QStringLiteral("-inf")) << false << QVariant(-100.0);
        QTest::newRow("1e308") << QVariant(QStringLiteral("1e308")) << false << QVariant(-100.0);
        QTest::newRow("-1e308") << QVariant(QStringLiteral("-1e308")) << false << QVariant(-100.0);
        // These two arrive as doubles and not as text, so the check must cover both ways in.
        QTest::newRow("a NaN number") << QVariant(qQNaN()) << false << QVariant(-100.0);
        QTest::newRow("an infinite number") << QVariant(qInf()) << false << QVariant(-100.0);
        QTest::newRow("no number") << QVariant(QStringLiteral("12abc")) << false << QVariant(-100.0);
    }
    // Puts -100 in the cell first, so a refused value can be told from one that was taken or
    // cleared, then sets the value of the case and checks cell, net pay and saved row.
    void cellValues()
    {
        QFETCH(QVariant, typed);
        QFETCH(bool, taken);
        QFETCH(QVariant, stored);
        TestShop shop;
        const std::unique_ptr<WageBill::BillModel> grid = MarchGrid(shop);
        QVERIFY(grid);
        WageBill::BillModel &model = *grid;
        model.loadMonth(March);
        model.fetchAll();
        int column = -1;
        for (int c = 0; c < model.columns().size(); ++c)
            if (model.columns()[c].field == QLatin1String("TEMP1")) column = c;
        const QModelIndex item = model.index(0, column);
        QVERIFY(model.setData(item, QStringLiteral("-100"), Qt::EditRole));
        // The net pay without the wage item: 2900 + 100 = 3000. The expected HJ is then this plus
        // whatever the cell holds.
        const double netPay = model.value(0, QStringLiteral("HJ")).toDouble() + 100;
        QCOMPARE(model.setData(item, typed, Qt::EditRole), taken);
        const QVariant now = model.value(0, QStringLiteral("TEMP1"));
        QCOMPARE(now.isNull(), stored.isNull());
        if (!stored.isNull()) QCOMPARE(now.toDouble(), stored.toDouble());
        // A null QVariant converts to 0, so the emptied case expects 3000 and the refused ones
        // 3000 - 100 = 2900.
        QCOMPARE(model.value(0, QStringLiteral("HJ")).toDouble(), netPay + stored.toDouble());
        QVERIFY(model.save());
        const QVariant written = shop.scalar(QStringLiteral("SELECT TEMP1 FROM BASE_GZ WHERE BM = 'E1'"));
        // An emptied cell must be saved as NULL too, not as 0 or an empty text.
        QCOMPARE(written.isNull(), stored.isNull());
        QVERIFY(std::isfinite(shop.scalar(QStringLiteral("SELECT HJ FROM BASE_GZ WHERE BM = 'E1'")).toDouble()));
    }

    // MonthLine shows the month and drops the day, while RangeLine keeps both days in full.
    // CheckRange returns an empty text for a valid range: a single day is one, an end before the
    // start is not.
    void printLines()
    {
        QCOMPARE(WageBill::MonthLine(March), QStringLiteral("统计月份：2026年03月"));
        QCOMPARE(WageBill::RangeLine(QDate(2026, 3, 1), QDate(2026, 3, 9)),
                 QStringLiteral("统计日期：2026年03月01日 ~ 2026年03月09日"));
        QVERIFY(!WageBill::CheckRange(QDate(2026, 3, 2), QDate(2026, 3, 1)).isEmpty());
        QVERIFY(WageBill::CheckRange(QDate(2026, 3, 1), QDate(2026, 3, 1)).isEmpty());
    }
};

SALON_TEST_MAIN(TestWageBill)
#include "tst_wage_bill.moc"
