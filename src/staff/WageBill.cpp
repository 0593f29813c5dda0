/*
 * Computes each employee's wages for a period and stores them, months in BASE_GZ and day ranges in
 * BASE_GZD. Constructing a Calculator does the reading: it groups the period's sums by upper-cased
 * employee code, and later calls just look up and compute. The generators write one row per
 * employee in service inside a transaction, and BillModel shows the rows and recomputes net pay
 * after an edit. The ranking also uses BASE_GZD, so a range bill and a ranking replace each other
 * and must be loaded after their own generator has run.
 */
#include "staff/WageBill.h"

#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "staff/Commissions.h"
#include "staff/Employees.h"

#include <QHash>
#include <optional>

namespace {
double r2(double x)
{
    return Rounding::RoundByDivision(x, 2);
}

// Codes compare without case, as codes typed by users do.
QString key(const QVariant &code)
{
    // The maps of the calculator are filled under codes upper-cased in SQL, so lookups have to
    // pass through here: a01 would otherwise miss the sums stored under A01. Spaces are not
    // trimmed and do count.
    return code.toString().toUpper();
}

// A rate row of a tier: the tier's bounds and subject, the position and the
// two rate values with their modes.
struct TierRate
{
    int subject = 0; // progressive subject 1..6; 0 for turnover tiers
    // For subjects 1 and 2 this is compared with the subject digit followed by the category code,
    // as figures() builds it. The other subjects ignore it.
    QString category;
    double lower = 0, upper = 0;
    QString position;
    double normal = 0;
    QString normalMode;
    // This second pair of values is used just for service groups flagged as visit; the other
    // calculations take the normal pair.
    double visit = 0;
    QString visitMode;
};

// What a rate pays on an amount: its value when fixed, its value in percent
// of the amount when a ratio, nothing in any other mode.
double pay(double value, const QString &mode, double amount)
{
    // A fixed rate pays its value once per matched tier, whatever the amount. A value of 5 on 2000
    // thus pays 5 when fixed and 100 when it is a ratio.
    if (mode == Commissions::Fixed) return value;
    if (mode == Commissions::Ratio) return value / 100 * amount;
    return 0;
}

// One employee's service lines of one category, split further by the flag that picks between the
// two rates of a tier. The performance is kept unrounded, because figures() needs both the rounded
// and the raw sum.
struct ServiceGroup
{
    bool visit = false;
    QString category;
    double performance = 0;
    int lines = 0;
};

struct ProductGroup
{
    QString category;
    double share = 0;
};

// The five view sums of an employee: commission and performance.
struct ViewSums
{
    double fwTC = 0, fwYJ = 0, cpTC = 0, cpYJ = 0, kkTC = 0, kkYJ = 0, ckTC = 0, ckYJ = 0, hkTC = 0, hkYJ = 0;
};

struct OtherSums
{
    double rewards = 0, penalties = 0, punches = 0, leave = 0;
};
} // namespace

struct WageBill::Calculator::Data
{
    // The four maps are keyed by the upper-cased employee code. An employee without records has no
    // entry, and a lookup then yields zeros or an empty list.
    QHash<QString, ViewSums> views;
    QHash<QString, OtherSums> others;
    QHash<QString, QList<ServiceGroup>> services;
    QHash<QString, QList<ProductGroup>> products;
    QList<TierRate> progressive; // by tier ID, then rate ID
    QList<TierRate> turnoverTiers;
    double turnover = 0;

    // The first rate of a tier of `subject` (and, for subjects 1 and 2,
    // `category`) whose bounds hold x, lower <= x < upper + 1, and whose
    // position is exactly `position`.
    const TierRate *find(const QList<TierRate> &tiers, int subject, const QString &category, double x,
                         const QString &position) const
    {
        // A rate row without a position is read as an empty text, so without this line an employee
        // who has no position would match it.
        if (position.isEmpty()) return nullptr;
        for (const TierRate &t : tiers) {
            if (t.subject != subject || t.position != position) continue;
            if ((subject == 1 || subject == 2) && t.category.compare(category, Qt::CaseInsensitive) != 0) continue;
            // Adding 1 to the upper bound lets tiers with whole-number bounds join without a gap.
            // A tier from 1000 to 1999 holds 1999.50 and stops before 2000, where the next one can
            // begin. Where tiers overlap, the first in the list wins, so the order of the query
            // decides.
            if (t.lower <= x && x < t.upper + 1) return &t;
        }
        return nullptr;
    }
};

namespace {
// Reads the rates of the tiers of one kind: tier ID, subject, category key,
// lower, upper, position, FTC, FTCFS, FDK, FDKFS.
QList<TierRate> readTiers(const QSqlDatabase &db, const QString &sql)
{
    QList<TierRate> tiers;
    QSqlQuery q = Db::Exec(db, sql);
    while (q.next()) {
        TierRate t;
        // Column 0, the tier ID, is not kept. Turnover tiers supply a constant 0 and an empty text
        // for subject and category, so that both kinds of tier fit this one layout and the same
        // search.
        t.subject = q.value(1).toInt();
        t.category = q.value(2).toString();
        t.lower = q.value(3).toDouble();
        t.upper = q.value(4).toDouble();
        t.position = q.value(5).toString();
        t.normal = q.value(6).toDouble();
        t.normalMode = q.value(7).toString();
        t.visit = q.value(8).toDouble();
        t.visitMode = q.value(9).toString();
        tiers.append(t);
    }
    return tiers;
}

// Runs a statement grouped by employee (first column) over the period and
// hands each row to `take`.
void eachRow(const QSqlDatabase &db, const QString &sql, const WageBill::Period &p,
             const std::function<void(const QSqlQuery &q)> &take)
{
    // The statement must have exactly two placeholders, the start of the period first and then its
    // end. The statements passed in treat the end as excluded.
    QSqlQuery q = Db::Exec(db, sql, {p.from, p.to});
    while (q.next()) take(q);
}
} // namespace

WageBill::Period WageBill::MonthOf(const QDate &day)
{
    const auto [from, to] = DateUtil::MonthRange(day.year(), day.month());
    return {from, to};
}

WageBill::Period WageBill::Days(const QDate &first, const QDate &last)
{
    // Takes the start of the first day and the end of the last, so both days count in full. The
    // same day given twice makes a period of one day.
    return {DateUtil::DayRange(first).first, DateUtil::DayRange(last).second};
}

const QStringList &WageBill::PayFields()
{
    // The parts of net pay. The performance fields such as XSFW are absent because they measure
    // sales and not pay, and HJ is absent because it is the result.
    static const QStringList fields{
        QStringLiteral("JB"),     QStringLiteral("JJ"),     QStringLiteral("FK"),     QStringLiteral("YJTC"),
        QStringLiteral("XMTC"),   QStringLiteral("CPTC"),   QStringLiteral("SKTC"),   QStringLiteral("CKTC"),
        QStringLiteral("HKTC"),   QStringLiteral("XMLJTC"), QStringLiteral("CPLJTC"), QStringLiteral("SKLJTC"),
        QStringLiteral("TEMP1"),  QStringLiteral("TEMP2"),  QStringLiteral("TEMP3"),  QStringLiteral("TEMP4"),
        QStringLiteral("TEMP5"),  QStringLiteral("TEMP6"),  QStringLiteral("TEMP7"),  QStringLiteral("TEMP8")};
    return fields;
}

double WageBill::NetPay(const std::function<QVariant(const QString &)> &value)
{
    // Plain addition works because deductions arrive negative: a base wage of 3000, rewards of 200
    // and an FK of -50 give 3150. The callback lets the generator and the grid share this sum
    // although they hold their values differently.
    double sum = 0;
    for (const QString &field : PayFields()) sum += value(field).toDouble(); // null and text count 0
    return sum;
}

double WageBill::Figures::value(const QString &field) const
{
    // A figure added to the struct must be entered here too. An unknown name gives 0 without any
    // error, and GenerateWageBill would then store that 0.
    static const QHash<QString, double Figures::*> members{
        {QStringLiteral("JB"), &Figures::JB},         {QStringLiteral("JJ"), &Figures::JJ},
        {QStringLiteral("FK"), &Figures::FK},         {QStringLiteral("XMTC"), &Figures::XMTC},
        {QStringLiteral("CPTC"), &Figures::CPTC},     {QStringLiteral("SKTC"), &Figures::SKTC},
        {QStringLiteral("CKTC"), &Figures::CKTC},     {QStringLiteral("HKTC"), &Figures::HKTC},
        {QStringLiteral("YJTC"), &Figures::YJTC},     {QStringLiteral("XMLJTC"), &Figures::XMLJTC},
        {QStringLiteral("CPLJTC"), &Figures::CPLJTC}, {QStringLiteral("SKLJTC"), &Figures::SKLJTC},
        {QStringLiteral("XSFW"), &Figures::XSFW},     {QStringLiteral("XSCP"), &Figures::XSCP},
        {QStringLiteral("XSKK"), &Figures::XSKK},     {QStringLiteral("XSCK"), &Figures::XSCK},
        {QStringLiteral("HKYJ"), &Figures::HKYJ}};
    const auto it = members.constFind(field.toUpper());
    return it == members.constEnd() ? 0 : this->*(it.value());
}

QList<WageBill::Employee> WageBill::InService(const QSqlDatabase &db)
{
    QList<Employee> list;
    // The order by code is also the order in which rows are generated. A missing base wage reads
    // as 0.
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, YZW, YJBGZ FROM BASE_YG WHERE YST = ? ORDER BY BM"),
                           {Employees::InService});
    while (q.next()) list.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()});
    return list;
}

// ---- the calculator -----------------------------------------------------------------------------

WageBill::Calculator::Calculator(const QSqlDatabase &db, const Period &p) : d(std::make_unique<Data>())
{
    // Rewards and penalties by their date, punches by their time, leave by its start.
    eachRow(db,
            QStringLiteral("SELECT UPPER(YG_BM), JF_TYPE, TOTAL(JF_MONEY) FROM YG_JF "
                           "WHERE MDATE >= ? AND MDATE < ? GROUP BY UPPER(YG_BM), JF_TYPE"),
            p, [this](const QSqlQuery &q) {
                // An employee can arrive on several rows, one per type, and the queries for
                // punches and leave add to the same entry. Hence the sums are added up, starting
                // from zeros when the entry is new. Types other than these two are ignored.
                OtherSums &s = d->others[q.value(0).toString()];
                const QString type = q.value(1).toString();
                if (type == QLatin1String("1001")) s.rewards += q.value(2).toDouble();
                else if (type == QLatin1String("1002")) s.penalties += q.value(2).toDouble();
            });
    eachRow(db,
            QStringLiteral("SELECT UPPER(YBM), TOTAL(FKM) FROM YG_KQ_REPORT "
                           "WHERE WDATE >= ? AND WDATE < ? GROUP BY UPPER(YBM)"),
            p, [this](const QSqlQuery &q) { d->others[q.value(0).toString()].punches += q.value(1).toDouble(); });
    eachRow(db,
            QStringLiteral("SELECT UPPER(YBM), TOTAL(FKM) FROM YG_KQ_REPORT_JQ "
                           "WHERE STDATE >= ? AND STDATE < ? GROUP BY UPPER(YBM)"),
            p, [this](const QSqlQuery &q) { d->others[q.value(0).toString()].leave += q.value(1).toDouble(); });

    // The five commission views.
    eachRow(db,
            QStringLiteral("SELECT UPPER(YG), TOTAL(TC), TOTAL(YJ) FROM YTCFW_V "
                           "WHERE RU_DATE >= ? AND RU_DATE < ? GROUP BY UPPER(YG)"),
            p, [this](const QSqlQuery &q) {
                // Grouping is by employee alone, so there is one row for each and plain assignment
                // is enough. The other view queries fill the remaining fields of the same entry.
                ViewSums &s = d->views[q.value(0).toString()];
                s.fwTC = q.value(1).toDouble();
                s.fwYJ = q.value(2).toDouble();
            });
    eachRow(db,
            QStringLiteral("SELECT UPPER(员工编码), TOTAL(提成), TOTAL(现金业绩 + 划卡业绩) FROM YTCCP_VS "
                           "WHERE 销售日期 >= ? AND 销售日期 < ? GROUP BY UPPER(员工编码)"),
            p, [this](const QSqlQuery &q) {
                ViewSums &s = d->views[q.value(0).toString()];
                s.cpTC = q.value(1).toDouble();
                s.cpYJ = q.value(2).toDouble();
            });
    // Card sales, deposits and repayments come from views with the same columns. The member
    // pointers say which pair of sums a call fills, so one statement serves all three.
    const auto cardView = [&](const QString &view, double ViewSums::*tc, double ViewSums::*yj) {
        // The view's name is one of three fixed names, never input.
        eachRow(db,
                QStringLiteral("SELECT UPPER(员工编码), TOTAL(提成), TOTAL(业绩) FROM ") + view +
                    QStringLiteral(" WHERE 销售日期 >= ? AND 销售日期 < ? GROUP BY UPPER(员工编码)"),
                p, [&](const QSqlQuery &q) {
                    ViewSums &s = d->views[q.value(0).toString()];
                    s.*tc = q.value(1).toDouble();
                    s.*yj = q.value(2).toDouble();
                });
    };
    cardView(QStringLiteral("YTCKK_VS"), &ViewSums::kkTC, &ViewSums::kkYJ);
    cardView(QStringLiteral("YTCCK_VS"), &ViewSums::ckTC, &ViewSums::ckYJ);
    cardView(QStringLiteral("YTHK_VS"), &ViewSums::hkTC, &ViewSums::hkYJ);

    // The lines the category tiers measure: those whose service or product exists.
    eachRow(db,
            QStringLiteral("SELECT UPPER(V.YG), V.TC_KD1, F.FLB, TOTAL(V.YJ), COUNT(*) FROM YTCFW_V V "
                           "JOIN BASE_FW F ON F.BM = V.BM WHERE V.RU_DATE >= ? AND V.RU_DATE < ? "
                           "GROUP BY UPPER(V.YG), V.TC_KD1, F.FLB"),
            p, [this](const QSqlQuery &q) {
                // An employee gets one group for each pair of flag and category, hence the append.
                // A null category becomes an empty text: figures() counts such a group in the
                // totals but gives it no category tier. As lines without a known service drop out
                // in the join, the tier total can be lower than XSFW.
                d->services[q.value(0).toString()].append(
                    {q.value(1).toInt() != 0, q.value(2).toString(), q.value(3).toDouble(), q.value(4).toInt()});
            });
    eachRow(db,
            QStringLiteral("SELECT UPPER(V.员工编码), P.FLB, TOTAL(V.合计) FROM YTCCP_VS V "
                           "JOIN BASE_CP P ON P.BM = V.产品编码 WHERE V.销售日期 >= ? AND V.销售日期 < ? "
                           "GROUP BY UPPER(V.员工编码), P.FLB"),
            p, [this](const QSqlQuery &q) {
                // The share sums the column 合计, whereas the product performance shown as XSCP is
                // cash plus card performance. The amount the product tiers measure can therefore
                // differ from the one on the bill.
                d->products[q.value(0).toString()].append({q.value(1).toString(), q.value(2).toDouble()});
            });

    // The tiers with their position rates; a tier without both bounds never matches.
    d->progressive = readTiers(
        db, QStringLiteral("SELECT T.ID, T.LB, T.TLB, T.YJ_ST, T.YJ_ED, R.YBM, R.FTC, R.FTCFS, R.FDK, R.FDKFS "
                           "FROM YG_TC_LJ_SET T JOIN YG_TC_SET R ON R.LB = 5 AND R.BM = CAST(T.ID AS TEXT) "
                           "WHERE T.YJ_ST IS NOT NULL AND T.YJ_ED IS NOT NULL ORDER BY T.ID, R.ID"));
    // Both kinds of tier keep their rates in one table, told apart by LB 4 and LB 5 and tied to
    // the tier by its ID as text, hence the cast. Without the LB condition a turnover tier and a
    // progressive tier with the same ID would share rates. A tier without any rate drops out in
    // the join.
    d->turnoverTiers = readTiers(
        db, QStringLiteral("SELECT T.ID, 0, '', T.MST, T.MED, R.YBM, R.FTC, R.FTCFS, R.FDK, R.FDKFS "
                           "FROM YG_TC_YJ_SET T JOIN YG_TC_SET R ON R.LB = 4 AND R.BM = CAST(T.ID AS TEXT) "
                           "WHERE T.MST IS NOT NULL AND T.MED IS NOT NULL ORDER BY T.ID, R.ID"));

    // The shop's takings: cash less change of settled bills, and the money
    // paid at card openings and deposits.
    const double bills =
        Db::Scalar(db,
                   QStringLiteral("SELECT TOTAL(M_XJ) - TOTAL(M_ZL) FROM XS_DAN "
                                  "WHERE DSTATUS = '1002' AND RU_DATE >= ? AND RU_DATE < ?"),
                   {p.from, p.to})
            .toDouble();
    // The nulls are replaced within each row, because a null in one column would make the sum of
    // that row null and lose the other column's money.
    const double cards =
        Db::Scalar(db,
                   QStringLiteral("SELECT TOTAL(COALESCE(SCK, 0) + COALESCE(SXY, 0)) FROM KHCARD_LOG "
                                  "WHERE KST IN (1, 4) AND MDATE >= ? AND MDATE < ?"),
                   {p.from, p.to})
            .toDouble();
    // Rounded once on the total, since this same number is both compared with the tiers and paid
    // on. It is equal for all employees, and their position alone decides what it earns them.
    d->turnover = r2(bills + cards);
}

// Defined here and not in the class because the unique pointer can delete Data only where its full
// definition is known.
WageBill::Calculator::~Calculator() = default;

double WageBill::Calculator::turnover() const
{
    return d->turnover;
}

WageBill::Figures WageBill::Calculator::viewSums(const QString &employee) const
{
    // Used for the ranking. The sums are passed on unrounded, no tier is applied, and the
    // remaining figures keep their defaults.
    const ViewSums s = d->views.value(key(employee));
    Figures f;
    f.XMTC = s.fwTC;
    f.XSFW = s.fwYJ;
    f.CPTC = s.cpTC;
    f.XSCP = s.cpYJ;
    f.SKTC = s.kkTC;
    f.XSKK = s.kkYJ;
    f.CKTC = s.ckTC;
    f.XSCK = s.ckYJ;
    f.HKTC = s.hkTC;
    f.HKYJ = s.hkYJ;
    return f;
}

WageBill::Figures WageBill::Calculator::figures(const Employee &e) const
{
    const QString code = key(e.code);
    const QString &position = e.position;
    const OtherSums o = d->others.value(code);
    const ViewSums v = d->views.value(code);

    Figures f;
    f.JB = e.baseWage;
    f.JJ = r2(o.rewards);
    // Penalties are negated, while punch and leave amounts keep the sign they are stored with.
    // Penalties of 100 and a punch total of -20 give -120, which NetPay then simply adds.
    f.FK = -r2(o.penalties) + r2(o.punches + o.leave);
    f.XMTC = r2(v.fwTC);
    f.XSFW = r2(v.fwYJ);
    f.CPTC = r2(v.cpTC);
    f.XSCP = r2(v.cpYJ);
    f.SKTC = r2(v.kkTC);
    f.XSKK = r2(v.kkYJ);
    f.CKTC = r2(v.ckTC);
    f.XSCK = r2(v.ckYJ);
    f.HKTC = r2(v.hkTC);
    f.HKYJ = r2(v.hkYJ);

    // Service progressive commission: each (designated, category) group on
    // its category tier, the whole service performance on subject 4, the
    // number of lines on subject 6.
    {
        // Two totals are kept: the sum of the rounded groups picks the tier, and the raw sum,
        // rounded once, is what the rate is applied to. Two groups of 10.004 measure 20.00 but are
        // paid on 20.01.
        double measured = 0, raw = 0;
        int lines = 0;
        for (const ServiceGroup &g : d->services.value(code)) {
            const double m = r2(g.performance);
            measured += m;
            raw += g.performance;
            lines += g.lines;
            // Placed after the additions, so that a group without a category still counts towards
            // the whole performance and the number of lines.
            if (g.category.isEmpty()) continue;
            // Each group is measured by itself. If a category has 600 with the flag and 600
            // without, both are looked up as 600 and not as 1200, and each is paid at its own rate
            // of the tier found.
            if (const TierRate *t = d->find(d->progressive, 1, QStringLiteral("1") + g.category, m, position))
                f.XMLJTC += g.visit ? pay(t->visit, t->visitMode, m) : pay(t->normal, t->normalMode, m);
        }
        // This lookup also happens without any service lines. A performance of 0 can lie in a tier
        // that starts at 0, and a fixed rate there would pay its value.
        if (const TierRate *t = d->find(d->progressive, 4, {}, measured, position))
            f.XMLJTC += pay(t->normal, t->normalMode, r2(raw));
        // A count of 0 is not looked up, unlike an amount of 0 above. In ratio mode the percentage
        // is taken of the count itself: 40 lines at a value of 50 pay 20.
        if (lines > 0)
            if (const TierRate *t = d->find(d->progressive, 6, {}, lines, position))
                f.XMLJTC += pay(t->normal, t->normalMode, lines);
    }
    // Product progressive commission: each category on its tier, the whole
    // product performance on subject 5.
    {
        // The same split as for services: rounded groups choose the tier and the raw sum is paid
        // on. Product groups carry no flag, so the normal rate applies throughout.
        double measured = 0, raw = 0;
        for (const ProductGroup &g : d->products.value(code)) {
            const double m = r2(g.share);
            measured += m;
            raw += g.share;
            if (g.category.isEmpty()) continue;
            if (const TierRate *t = d->find(d->progressive, 2, QStringLiteral("2") + g.category, m, position))
                f.CPLJTC += pay(t->normal, t->normalMode, m);
        }
        if (const TierRate *t = d->find(d->progressive, 5, {}, measured, position))
            f.CPLJTC += pay(t->normal, t->normalMode, r2(raw));
    }
    // Card progressive commission on openings and deposits together.
    {
        // The two performances are added before rounding, and repayments stay out. There is one
        // lookup, so the result is assigned and not accumulated.
        const double cards = r2(v.kkYJ + v.ckYJ);
        if (const TierRate *t = d->find(d->progressive, 3, {}, cards, position))
            f.SKLJTC = pay(t->normal, t->normalMode, cards);
    }
    // Store-turnover commission.
    if (const TierRate *t = d->find(d->turnoverTiers, 0, {}, d->turnover, position))
        f.YJTC = pay(t->normal, t->normalMode, d->turnover);
    return f;
}

// ---- generating ---------------------------------------------------------------------------------

namespace {
// The order of these names sets the columns of both statements and the values bound to them in
// GenerateWageBill. TEMP1 to TEMP8 are left out, so a regenerated month keeps the wage items typed
// in. The three progressive fields are included, so changes made to them by hand are overwritten.
const QStringList &FigureFields()
{
    static const QStringList fields{
        QStringLiteral("JB"),     QStringLiteral("JJ"),     QStringLiteral("FK"),   QStringLiteral("XMTC"),
        QStringLiteral("CPTC"),   QStringLiteral("SKTC"),   QStringLiteral("YJTC"), QStringLiteral("CKTC"),
        QStringLiteral("XSFW"),   QStringLiteral("XSCP"),   QStringLiteral("XSKK"), QStringLiteral("XSCK"),
        QStringLiteral("SKLJTC"), QStringLiteral("CPLJTC"), QStringLiteral("XMLJTC"), QStringLiteral("HKTC"),
        QStringLiteral("HKYJ")};
    return fields;
}

// The first row of each employee in the month (ID and wage items).
struct ExistingRow
{
    QVariant id;
    QHash<QString, QVariant> items;
};
} // namespace

void WageBill::GenerateWageBill(const QSqlDatabase &db, Target target, const Period &period, const QVariant &stamp,
                                const QString &user, const Progress &progress)
{
    // Opened before the first read, so that the deletion, the sums and the new rows form one unit.
    // The commit comes after the last employee has been written.
    Transaction transaction(db);
    const QList<Employee> employees = InService(db);
    const int count = int(employees.size());
    if (progress) progress(0, count, 0);

    // The month's rows: an employee's first one is updated.
    QHash<QString, ExistingRow> existing;
    if (target == Target::Month) {
        QSqlQuery q = Db::Exec(db,
                               QStringLiteral("SELECT ID, BM, TEMP1, TEMP2, TEMP3, TEMP4, TEMP5, TEMP6, TEMP7, TEMP8 "
                                              "FROM BASE_GZ WHERE MDATE >= ? AND MDATE < ? ORDER BY ID"),
                               {period.from, period.to});
        while (q.next()) {
            const QString code = key(q.value(1));
            // The rows arrive by ascending ID, so the one kept is the oldest. Further rows of the
            // same employee in that month are neither updated nor deleted.
            if (existing.contains(code)) continue;
            ExistingRow row{q.value(0), {}};
            // TEMP1 sits in column 2, behind ID and BM, hence the offset of 1.
            for (int n = 1; n <= 8; ++n) row.items.insert(QStringLiteral("TEMP%1").arg(n), q.value(1 + n));
            existing.insert(code, row);
        }
    } else {
        // A range starts from an empty table. As `existing` then has no entries, each employee
        // takes the insert branch below.
        Db::Exec(db, QStringLiteral("DELETE FROM BASE_GZD"));
    }
    const Calculator calculator(db, period);

    const QString table = target == Target::Month ? QStringLiteral("BASE_GZ") : QStringLiteral("BASE_GZD");
    const QStringList &fields = FigureFields();
    QStringList sets;
    for (const QString &field : fields) sets << field + QStringLiteral(" = ?");
    // BASE_GZ can be named outright, because only a month run finds rows to update. Both
    // statements begin with the same four columns and the same field list, so one list of values
    // serves them and the update merely adds the ID at the end.
    const QString update = QStringLiteral("UPDATE BASE_GZ SET MDATE = ?, BM = ?, OPT_MAN = ?, HJ = ?, ") +
                           sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ?");
    const QString insert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (MDATE, BM, OPT_MAN, HJ, ") +
                           fields.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (?, ?, ?, ?") +
                           QStringLiteral(", ?").repeated(fields.size()) + QLatin1Char(')');

    for (int i = 0; i < count; ++i) {
        const Employee &e = employees[i];
        const Figures f = calculator.figures(e);
        // Half of an employee's parts are reported once the figures are computed and the full
        // number after the row is written, so a progress display moves within an employee as well.
        if (progress) progress(i, count, PartsPerEmployee / 2);
        const auto found = existing.constFind(key(e.code));
        const bool update_ = found != existing.constEnd();
        // The wage items are not part of the figures, so net pay takes them from the row being
        // replaced. With figures adding up to 4000 and a stored TEMP1 of 300 the result is 4300. A
        // new row has no items, and they count as 0.
        const double hj = NetPay([&](const QString &field) -> QVariant {
            if (field.startsWith(QLatin1String("TEMP"))) return update_ ? found->items.value(field) : QVariant();
            return f.value(field);
        });
        // The order follows the first four columns of the statements. The code is written as the
        // employee record spells it, not in upper case, and a range passes no date, so its rows
        // get a null MDATE.
        QVariantList values{stamp.isNull() ? QVariant() : stamp, e.code, user, hj};
        for (const QString &field : fields) values << f.value(field);
        if (update_) {
            values << found->id;
            Db::Exec(db, update, values);
        } else {
            Db::Exec(db, insert, values);
        }
        if (progress) progress(i + 1, count, PartsPerEmployee);
    }
    transaction.commit();
}

QString WageBill::RegenerateQuestion(const QDate &month)
{
    return month.toString(QStringLiteral("yyyy年MM月")) + QStringLiteral(" 工资表已经存在，是否重新生成 ？");
}

bool WageBill::GenerateMonth(const QSqlDatabase &db, const QDate &chosen, const QString &user,
                             const Progress &progress, const std::function<bool()> &beforeRun)
{
    const Period period = MonthOf(chosen);
    const bool exists =
        Db::Scalar(db, QStringLiteral("SELECT 1 FROM BASE_GZ WHERE MDATE >= ? AND MDATE < ? LIMIT 1"),
                   {period.from, period.to})
            .isValid();
    // The question comes before the caller's own step, and either can stop the run while nothing
    // has been changed yet. A month without rows is generated without asking.
    if (exists && !AskYes(RegenerateQuestion(chosen))) return false;
    if (beforeRun && !beforeRun()) return false;
    // The chosen date itself becomes the stamp of the rows. It lies within the month's period,
    // which is how a later run or loadMonth finds them again.
    GenerateWageBill(db, Target::Month, period, DateUtil::ToDb(chosen), user, progress);
    return true;
}

void WageBill::GenerateRange(const QSqlDatabase &db, const QDate &first, const QDate &last, const QString &user,
                             const Progress &progress)
{
    GenerateWageBill(db, Target::Range, Days(first, last), QVariant(), user, progress);
}

void WageBill::GenerateRanking(const QSqlDatabase &db, const QDate &first, const QDate &last,
                               const Progress &progress)
{
    Transaction transaction(db);
    // The table is shared with the range bill, so generating a ranking discards the last range
    // bill.
    Db::Exec(db, QStringLiteral("DELETE FROM BASE_GZD"));
    const QList<Employee> employees = InService(db);
    const int count = int(employees.size());
    if (progress) progress(0, count, 0);
    const Calculator calculator(db, Days(first, last));
    for (int i = 0; i < count; ++i) {
        const Figures f = calculator.viewSums(employees[i].code);
        // Adds the five commissions only, without wages, rewards or progressive pay. The total
        // goes into JJ, the column that holds rewards in a wage bill, and LoadRanking sorts by it.
        const double total = f.XMTC + f.CPTC + f.SKTC + f.CKTC + f.HKTC;
        Db::Exec(db,
                 QStringLiteral("INSERT INTO BASE_GZD (MDATE, BM, XMTC, XSFW, CPTC, XSCP, SKTC, XSKK, CKTC, XSCK, "
                                "HKTC, HKYJ, JJ) VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {employees[i].code, f.XMTC, f.XSFW, f.CPTC, f.XSCP, f.SKTC, f.XSKK, f.CKTC, f.XSCK, f.HKTC, f.HKYJ,
                  total});
        if (progress) progress(i + 1, count, PartsPerEmployee);
    }
    transaction.commit();
}

// ---- the grids ----------------------------------------------------------------------------------

namespace {
const QString MoneyFormat = QStringLiteral("#,##0.00");

ListColumn money(const QString &field, const QString &title, bool editable = false)
{
    ListColumn c = ListColumn::Money(field, title, 84);
    c.numberFormat = MoneyFormat;
    // Leaving a column editable here is not sufficient by itself: BillModel::setData() also
    // demands that the field is among EditableFields().
    if (!editable) c.ro();
    return c;
}

const QStringList &EditableFields()
{
    // These names must match the columns the BillModel constructor opens for editing. The
    // remaining amounts come from the records and are refused by setData().
    static const QStringList fields{QStringLiteral("XMLJTC"), QStringLiteral("CPLJTC"), QStringLiteral("SKLJTC"),
                                    QStringLiteral("TEMP1"),  QStringLiteral("TEMP2"),  QStringLiteral("TEMP3"),
                                    QStringLiteral("TEMP4"),  QStringLiteral("TEMP5"),  QStringLiteral("TEMP6"),
                                    QStringLiteral("TEMP7"),  QStringLiteral("TEMP8")};
    return fields;
}

// The wage items are loaded even if they have no title and thus no column, because NetPay reads
// them from the row after an edit and would otherwise leave their amounts out.
const QString BillFields = QStringLiteral(
    "ID, MDATE, BM, JB, JJ, FK, XMTC, CPTC, SKTC, YJTC, TEMP1, TEMP2, TEMP3, TEMP4, TEMP5, TEMP6, TEMP7, "
    "TEMP8, CKTC, HJ, OPT_MAN, XSFW, XSCP, XSKK, XSCK, SKLJTC, CPLJTC, XMLJTC, HKTC, HKYJ");
} // namespace

WageBill::BillModel::BillModel(const QSqlDatabase &db, Kind kind, std::shared_ptr<PickList> names,
                               const QStringList &itemTitles, QObject *parent)
    : ListModel(db, kind == Kind::Range ? QStringLiteral("BASE_GZD") : QStringLiteral("BASE_GZ"), parent),
      m_kind(kind)
{
    setWriteMode(WriteMode::Batch);
    const bool editable = kind != Kind::PrintOut;
    QList<ListColumn> columns;
    // The rows of a range are stored without a date, so a month column would stay blank.
    if (kind != Kind::Range) {
        ListColumn month = ListColumn::Text(QStringLiteral("MDATE"), QStringLiteral("月份"), 90).ro();
        month.dateFormat = QStringLiteral("yyyy年MM月");
        columns << month;
    }
    // BM appears in two columns, once as the code itself and once shown as a name through the pick
    // list. A column therefore cannot be identified by its field alone.
    columns << ListColumn::Text(QStringLiteral("BM"), QStringLiteral("员工编码"), 70).ro()
            << ListColumn::Pick(QStringLiteral("BM"), QStringLiteral("员工姓名"), names, 80).ro()
            << money(QStringLiteral("JB"), QStringLiteral("基本工资")) << money(QStringLiteral("JJ"), QStringLiteral("奖励"))
            << money(QStringLiteral("FK"), QStringLiteral("罚款"));
    if (kind == Kind::PrintOut) {
        columns << money(QStringLiteral("XMTC"), QStringLiteral("项目提成"))
                << money(QStringLiteral("CPTC"), QStringLiteral("产品提成"))
                << money(QStringLiteral("SKTC"), QStringLiteral("售卡提成"))
                << money(QStringLiteral("CKTC"), QStringLiteral("存款提成"));
    } else {
        columns << money(QStringLiteral("XSFW"), QStringLiteral("劳动业绩"))
                << money(QStringLiteral("XMTC"), QStringLiteral("劳动提成"))
                << money(QStringLiteral("XSCP"), QStringLiteral("产品业绩"))
                << money(QStringLiteral("CPTC"), QStringLiteral("产品提成"))
                << money(QStringLiteral("XSKK"), QStringLiteral("售卡业绩"))
                << money(QStringLiteral("SKTC"), QStringLiteral("售卡提成"))
                << money(QStringLiteral("XSCK"), QStringLiteral("存款业绩"))
                << money(QStringLiteral("CKTC"), QStringLiteral("存款提成"))
                << money(QStringLiteral("HKYJ"), QStringLiteral("还款业绩"))
                << money(QStringLiteral("HKTC"), QStringLiteral("还款提成"));
    }
    columns << money(QStringLiteral("XMLJTC"), QStringLiteral("项目累进"), editable)
            << money(QStringLiteral("CPLJTC"), QStringLiteral("产品累进"), editable)
            << money(QStringLiteral("SKLJTC"), QStringLiteral("卡累进"), editable)
            << money(QStringLiteral("YJTC"), QStringLiteral("营业额提成"));
    for (int n = 1; n <= 8; ++n) {
        // A list with fewer than eight titles is accepted, as a position past its end reads as an
        // empty text. The number n and not the column position ties a title to its field, so TEMP4
        // keeps its own title when item 3 is unnamed.
        const QString title = itemTitles.value(n - 1);
        if (title.isEmpty()) continue; // an unnamed wage item has no column
        columns << money(QStringLiteral("TEMP%1").arg(n), title, editable);
    }
    columns << money(QStringLiteral("HJ"), QStringLiteral("实发工资"))
            << ListColumn::Text(QStringLiteral("OPT_MAN"), QStringLiteral("制表人"), 70).ro();
    setColumns(columns);
}

void WageBill::BillModel::loadMonth(const QDate &month)
{
    const Period p = MonthOf(month);
    setQuery(QStringLiteral("SELECT ") + BillFields + QStringLiteral(" FROM BASE_GZ WHERE MDATE >= ? AND MDATE < ? ORDER BY BM, ID"),
             {p.from, p.to});
}

void WageBill::BillModel::loadRange()
{
    // No date condition is needed, since the table holds just what the last generator put there.
    setQuery(QStringLiteral("SELECT ") + BillFields + QStringLiteral(" FROM BASE_GZD ORDER BY BM, ID"));
}

void WageBill::BillModel::loadEmployeeMonth(const QDate &month, const QString &employee)
{
    const Period p = MonthOf(month);
    // The code is compared without case, as elsewhere in the wage bill. The result can have more
    // than one row if the month holds several for this employee.
    setQuery(QStringLiteral("SELECT ") + BillFields +
                 QStringLiteral(" FROM BASE_GZ WHERE BM = ? COLLATE NOCASE AND MDATE >= ? AND MDATE < ? ORDER BY ID"),
             {employee, p.from, p.to});
}

bool WageBill::BillModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole) return ListModel::setData(index, value, role);
    const QString field = columns()[index.column()].field;
    if (!EditableFields().contains(field)) return false;
    // Typed text and numbers alike: finite, within the cell's range, to the cent.
    QVariant amount;
    // A number is turned into text with 17 significant digits, enough to restore the same double,
    // so that it passes through the same check as typed text.
    const QString text = value.typeId() == QMetaType::QString ? value.toString().trimmed()
                                                              : QString::number(value.toDouble(), 'g', 17);
    // A null or blank input skips the check and leaves the amount null. This clears the cell,
    // which net pay then counts as 0.
    if (!value.isNull() && !text.isEmpty()) {
        const std::optional<double> x = Rounding::TypedAmount(text, -MaxCellAmount, MaxCellAmount);
        if (!x) return false;
        amount = *x;
    }
    if (!ListModel::setData(index, amount, role)) return false;
    const int r = index.row();
    // Must follow the successful write above, because the sum reads the row's current values; a
    // refused edit leaves net pay as it was. Clearing a TEMP2 of 150 takes a net pay of 4000 down
    // to 3850. The explicit this is needed since the parameter `value` hides the method of that
    // name.
    setValue(r, QStringLiteral("HJ"), NetPay([&](const QString &f) { return this->value(r, f); }));
    return true;
}

void WageBill::SetupRanking(ListModel &model, std::shared_ptr<PickList> names)
{
    model.setWriteMode(ListModel::WriteMode::Batch);
    // Wraps the shared money column and adds a footer total to it, matching the 合计 label in the
    // footer of the code column.
    const auto sum = [](const QString &field, const QString &title) {
        ListColumn c = money(field, title);
        c.sum();
        return c;
    };
    model.setColumns({ListColumn::Text(QStringLiteral("BM"), QStringLiteral("员工编码"), 80).ro().foot(QStringLiteral("合计")),
                      ListColumn::Pick(QStringLiteral("BM"), QStringLiteral("员工姓名"), names, 80).ro(),
                      sum(QStringLiteral("XSFW"), QStringLiteral("劳动业绩")),
                      sum(QStringLiteral("XSCP"), QStringLiteral("产品业绩")),
                      sum(QStringLiteral("XSKK"), QStringLiteral("售卡业绩")),
                      sum(QStringLiteral("XSCK"), QStringLiteral("存款业绩")),
                      sum(QStringLiteral("HKYJ"), QStringLiteral("还款业绩")),
                      sum(QStringLiteral("XMTC"), QStringLiteral("劳动提成")),
                      sum(QStringLiteral("CPTC"), QStringLiteral("产品提成")),
                      sum(QStringLiteral("SKTC"), QStringLiteral("售卡提成")),
                      sum(QStringLiteral("CKTC"), QStringLiteral("存款提成")),
                      sum(QStringLiteral("HKTC"), QStringLiteral("还款提成")),
                      sum(QStringLiteral("JJ"), QStringLiteral("提成合计"))});
}

void WageBill::LoadRanking(ListModel &model)
{
    // The highest commission total comes first, and employees with equal totals follow by code,
    // which keeps the order stable between loads.
    model.setQuery(QStringLiteral("SELECT ID, BM, XSFW, XSCP, XSKK, XSCK, HKYJ, XMTC, CPTC, SKTC, CKTC, HKTC, JJ "
                                  "FROM BASE_GZD ORDER BY JJ DESC, BM"));
}

QString WageBill::MonthLine(const QDate &month)
{
    return QStringLiteral("统计月份：") + month.toString(QStringLiteral("yyyy年MM月"));
}

QString WageBill::RangeLine(const QDate &first, const QDate &last)
{
    return QStringLiteral("统计日期：") + DateUtil::Caption(first) + QStringLiteral(" ~ ") + DateUtil::Caption(last);
}

QString WageBill::CheckRange(const QDate &first, const QDate &last)
{
    // Equal dates are accepted and mean a single day. An empty text lets the caller go on.
    return first > last ? QStringLiteral("开始日期不能大于结束日期。") : QString();
}
