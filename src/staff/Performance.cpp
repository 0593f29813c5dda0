/*
 * Computes staff performance over a range of days by running grouped SQL on the commission views
 * and settled bills and merging the rows in memory. ScopeOf turns an employee and two days into
 * three bound values, ScopeTable exposes them to a statement as P, and EachRow hands the result
 * rows to lambdas that fill maps keyed by employee. Collect, BlocksOf and CountBlocksOf serve both
 * the single-employee and the all-employee functions, which then pick their entries and show zeros
 * where there are none. Groups and part of TicketRows run statements of their own over the same
 * period. Nothing is kept between calls, and blocks match the category list by position, so both
 * must come from the same list.
 */
#include "staff/Performance.h"

#include "catalogue/Categories.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Rounding.h"
#include "staff/WageBill.h"

#include <QMap>
#include <QSqlQuery>

namespace Performance {

namespace {
double Ratio(double a, double b)
{
    // The divisors passed here are line counts held as whole doubles, so the exact test against
    // zero is enough to avoid a division by zero.
    return b ? Rounding::RoundByDivision(a / b, 2) : 0;
}

// The day of a stored date text, "yyyy-MM-dd"; all days in one ("") when
// not by day.
QString DayKey(bool byDay, const QString &column)
{
    // The constant '' puts all rows of an employee in one group, which is why whole-range callers
    // look the figures up under an empty day key.
    return byDay ? QStringLiteral("substr(%1, 1, 10)").arg(column) : QStringLiteral("''");
}

// The employee of a filled slot of a bill line C (joined with SLOT).
const QString SlotEmployee =
    QStringLiteral("CASE SLOT.N WHEN 1 THEN C.TC_MAN1 WHEN 2 THEN C.TC_MAN2 ELSE C.TC_MAN3 END");
// Joined without a condition, this turns each bill line into three rows, one per slot, and
// SlotEmployee then picks the matching TC_MAN column for each.
const QString Slots = QStringLiteral("(SELECT 1 AS N UNION ALL SELECT 2 UNION ALL SELECT 3) SLOT");

// The bound values of a run: the employee (empty for every employee, so
// that each figure is one query for all of them, grouped) and the period.
// Statements name them :e, :f and :t.
struct Scope
{
    QString employee;
    WageBill::Period period;
    // The order must stay E, F, T, because the placeholders of ScopeTable are positional.
    QVariantList values() const { return {employee, period.from, period.to}; }
};

Scope ScopeOf(const QString &employee, const QDate &from, const QDate &to)
{
    return {employee, WageBill::Days(from, to)};
}

// Runs `sql` (first column the employee, second the key) and hands each row
// to `take`. The statement reads the scope from P (E, F, T).
template <typename Take>
void EachRow(const QSqlDatabase &db, const QString &sql, const Scope &scope, Take take)
{
    // Grouped statements return no row for an employee without lines, so `take` is not called for
    // him and his map entry stays absent. The lambdas read their figures from column 2 on.
    QSqlQuery q = Db::Exec(db, sql, scope.values());
    while (q.next()) take(q.value(0).toString(), q.value(1).toString(), q);
}

// A statement must contain this table once and no other placeholder, since exactly three values
// are bound. Conditions can then repeat P.E, P.F and P.T freely without binding them again. T is
// compared with <, so it is an exclusive end.
const QString ScopeTable = QStringLiteral("(SELECT ? AS E, ? AS F, ? AS T) P");

using FigureMap = QHash<QString, QMap<QString, Figures>>; // employee -> day -> figures

// The figures of the scope's employees over the period, by day or all in one.
// `goOn` is asked before each statement (its number); false stops.
FigureMap Collect(const QSqlDatabase &db, const Scope &scope, bool byDay, const std::function<bool(int)> &goOn = {})
{
    // Filled by five statements in turn, each writing its own fields of Figures. Whichever
    // statement meets an employee and day first creates the entry, so an employee with product
    // sales but no services is still present.
    FigureMap out;
    int part = 0;
    // Numbers the statements 0 to 4 in the order they run. PerEmployee relies on this count for
    // its own next part number, so adding a statement here means raising PerEmployeeParts too.
    auto next = [&] { return !goOn || goOn(part++); };
    const QString fw = DayKey(byDay, QStringLiteral("V.RU_DATE"));
    const QString fwScope = QStringLiteral("%1 JOIN YTCFW_V V ON V.RU_DATE >= P.F AND V.RU_DATE < P.T "
                                           "AND (P.E = '' OR V.YG = P.E)")
                                .arg(ScopeTable);
    // Services (lines that join BASE_FW) rounded per line; the designated
    // and undesignated lines, services or not.
    if (!next()) return {};
    // The LEFT JOIN keeps lines whose BM is not in BASE_FW: they add nothing to T5 but still count
    // as designated or undesignated. The comparisons inside SUM yield 1 or 0, so they count lines;
    // a line with a null TC_KD1 falls in neither group.
    EachRow(db,
            QStringLiteral("SELECT V.YG, %1, SUM(CASE WHEN F.BM IS NOT NULL THEN ROUND(V.YJ, 2) ELSE 0 END), "
                           "SUM(CASE WHEN V.TC_KD1 = 1 THEN V.YJ ELSE 0 END), SUM(V.TC_KD1 = 1), "
                           "SUM(CASE WHEN V.TC_KD1 = 0 THEN V.YJ ELSE 0 END), SUM(V.TC_KD1 = 0) "
                           "FROM %2 LEFT JOIN BASE_FW F ON F.BM = V.BM GROUP BY 1, 2")
                .arg(fw, fwScope),
            scope, [&](const QString &e, const QString &day, QSqlQuery &q) {
                Figures &f = out[e][day];
                f.T5 = q.value(2).toDouble();
                f.T11 = q.value(3).toDouble();
                f.T12 = q.value(4).toDouble();
                f.T14 = q.value(5).toDouble();
                f.T15 = q.value(6).toDouble();
            });
    // The per-day run reads the 合计 column, while the whole-range run adds the cash and card parts.
    // IFNULL is needed there because one null part would make the sum of the line null and drop
    // the other part.
    const QString product = byDay ? QStringLiteral("V.合计") : QStringLiteral("IFNULL(V.现金业绩, 0) + IFNULL(V.划卡业绩, 0)");
    const QString sold = DayKey(byDay, QStringLiteral("V.销售日期"));
    if (!next()) return {};
    EachRow(db,
            QStringLiteral("SELECT V.员工编码, %1, SUM(%2) FROM %3 JOIN YTCCP_VS V ON V.销售日期 >= P.F "
                           "AND V.销售日期 < P.T AND (P.E = '' OR V.员工编码 = P.E) GROUP BY 1, 2")
                .arg(sold, product, ScopeTable),
            scope, [&](const QString &e, const QString &day, QSqlQuery &q) { out[e][day].T6 = q.value(2).toDouble(); });
    // The opening and deposit views are read through the same column names, so one statement text
    // serves both and only the view and the target field change. They are parts 2 and 3 of the
    // run.
    for (const bool opening : {true, false}) {
        if (!next()) return {};
        EachRow(db,
                QStringLiteral("SELECT V.员工编码, %1, SUM(V.业绩) FROM %3 JOIN %2 V ON V.销售日期 >= P.F "
                               "AND V.销售日期 < P.T AND (P.E = '' OR V.员工编码 = P.E) GROUP BY 1, 2")
                    .arg(sold, opening ? QStringLiteral("YTCKK_VS") : QStringLiteral("YTCCK_VS"), ScopeTable),
                scope, [&](const QString &e, const QString &day, QSqlQuery &q) {
                    Figures &f = out[e][day];
                    (opening ? f.T7 : f.T8) = q.value(2).toDouble();
                });
    }
    // Customers: one per slot naming the employee on the service lines of
    // settled bills.
    if (!next()) return {};
    // Each slot counts by itself. A male customer's line with the same employee in TC_MAN1 and
    // TC_MAN2 adds 2 to T2, whereas CountBlocksOf counts that line once. The test <> '' drops
    // empty slots and null ones as well, since a comparison with null is not true.
    EachRow(db,
            QStringLiteral("SELECT %1, %2, SUM(D.KH_SEX = '1001'), SUM(D.KH_SEX = '1002') FROM %3 "
                           "JOIN XS_DAN D ON D.RU_DATE >= P.F AND D.RU_DATE < P.T JOIN XS_CPS C ON C.DNO = D.DNO "
                           "JOIN %4 WHERE D.DSTATUS = '1002' AND C.CP_LB = '1001' AND %1 <> '' "
                           "AND (P.E = '' OR %1 = P.E) GROUP BY 1, 2")
                .arg(SlotEmployee, DayKey(byDay, QStringLiteral("D.RU_DATE")), ScopeTable, Slots),
            scope, [&](const QString &e, const QString &day, QSqlQuery &q) {
                Figures &f = out[e][day];
                f.T2 = q.value(2).toDouble();
                f.T3 = q.value(3).toDouble();
            });
    return out;
}

// Gives the position a category's block takes in the result lists. The first match wins if a code
// is listed twice, and -1 means the category is not in the list.
int IndexOf(const QList<Category> &categories, const QString &code)
{
    for (int i = 0; i < categories.size(); ++i)
        if (categories[i].code == code) return i;
    return -1;
}

// The category blocks of the scope's employees, by employee.
QHash<QString, QList<Block>> BlocksOf(const QSqlDatabase &db, const QList<Category> &categories, const Scope &scope)
{
    QHash<QString, QList<Block>> out;
    // The inner join leaves out lines that are not services. YJ is summed unrounded here, unlike
    // T5, so the blocks may not add up to it exactly: two lines of 1.004 give 2.008 here but 2.00
    // in T5.
    EachRow(db,
            QStringLiteral("SELECT V.YG, F.FLB, SUM(V.YJ), COUNT(*) FROM %1 JOIN YTCFW_V V ON V.RU_DATE >= P.F "
                           "AND V.RU_DATE < P.T AND (P.E = '' OR V.YG = P.E) JOIN BASE_FW F ON F.BM = V.BM "
                           "GROUP BY 1, 2")
                .arg(ScopeTable),
            scope, [&](const QString &e, const QString &category, QSqlQuery &q) {
                const int k = IndexOf(categories, category);
                // Leaves before out[e] is touched, so an employee whose lines all belong to
                // unlisted categories gets no entry and is filled with zeros later by BlocksFor.
                if (k < 0) return;
                QList<Block> &blocks = out[e];
                // The list gets its full length at the first hit, so an index from IndexOf is
                // valid and categories without lines stay zero.
                if (blocks.isEmpty()) blocks.resize(categories.size());
                // Plain assignment is enough because GROUP BY returns one row per employee and
                // category.
                blocks[k] = {q.value(2).toDouble(), q.value(3).toDouble()};
            });
    return out;
}

// The customer-count blocks of the scope's employees, by employee.
QHash<QString, QList<CountBlock>> CountBlocksOf(const QSqlDatabase &db, const QList<Category> &categories,
                                                const Scope &scope, const std::function<bool(int)> &goOn = {})
{
    QHash<QString, QList<CountBlock>> out;
    // Finds or creates the block both statements write to, so an employee may first appear in
    // either of them. The pointer leads into a list held by `out` and is used only while the
    // current row is handled; don't keep it across rows.
    auto block = [&](const QString &e, const QString &category) -> CountBlock * {
        const int k = IndexOf(categories, category);
        if (k < 0) return nullptr;
        QList<CountBlock> &blocks = out[e];
        if (blocks.isEmpty()) blocks.resize(categories.size());
        return &blocks[k];
    };
    if (goOn && !goOn(0)) return {};
    EachRow(db,
            QStringLiteral("SELECT V.YG, F.FLB, SUM(CASE WHEN V.TC_KD1 = 1 THEN V.YJ ELSE 0 END), SUM(V.TC_KD1 = 1), "
                           "SUM(CASE WHEN V.TC_KD1 = 0 THEN V.YJ ELSE 0 END), SUM(V.TC_KD1 = 0) FROM %1 "
                           "JOIN YTCFW_V V ON V.RU_DATE >= P.F AND V.RU_DATE < P.T AND (P.E = '' OR V.YG = P.E) "
                           "JOIN BASE_FW F ON F.BM = V.BM GROUP BY 1, 2")
                .arg(ScopeTable),
            scope, [&](const QString &e, const QString &category, QSqlQuery &q) {
                if (CountBlock *b = block(e, category)) {
                    b->designatedYj = q.value(2).toDouble();
                    b->designated = q.value(3).toDouble();
                    b->otherYj = q.value(4).toDouble();
                    b->other = q.value(5).toDouble();
                }
            });
    // The lines naming the employee in any slot, each line once.
    if (goOn && !goOn(1)) return {};
    // The inner query reduces the slots to distinct pairs of line and employee, then the line is
    // joined again for its total and the customer's sex. A line of 100 naming one employee in two
    // slots thus adds 100 and 1, not 200 and 2. Two different employees on the line are each
    // credited with the full 100.
    EachRow(db,
            QStringLiteral("SELECT S.YG, F.FLB, SUM(CASE WHEN D.KH_SEX = '1001' THEN C.CP_HJ ELSE 0 END), "
                           "SUM(D.KH_SEX = '1001'), SUM(CASE WHEN D.KH_SEX = '1002' THEN C.CP_HJ ELSE 0 END), "
                           "SUM(D.KH_SEX = '1002') FROM (SELECT DISTINCT C.ID AS LINE, %1 AS YG FROM %2 "
                           "JOIN XS_DAN D ON D.RU_DATE >= P.F AND D.RU_DATE < P.T JOIN XS_CPS C ON C.DNO = D.DNO "
                           "JOIN %3 WHERE D.DSTATUS = '1002' AND C.CP_LB = '1001' AND %1 <> '' "
                           "AND (P.E = '' OR %1 = P.E)) S JOIN XS_CPS C ON C.ID = S.LINE "
                           "JOIN XS_DAN D ON D.DNO = C.DNO JOIN BASE_FW F ON F.BM = C.BM GROUP BY 1, 2")
                .arg(SlotEmployee, ScopeTable, Slots),
            scope, [&](const QString &e, const QString &category, QSqlQuery &q) {
                // Sets only the male and female half of the block, so the designated and
                // undesignated values from the first statement survive.
                if (CountBlock *b = block(e, category)) {
                    b->maleTotal = q.value(2).toDouble();
                    b->male = q.value(3).toDouble();
                    b->femaleTotal = q.value(4).toDouble();
                    b->female = q.value(5).toDouble();
                }
            });
    return out;
}

// The list of blocks of an employee, one per category (zeros without lines).
template <typename B> QList<B> BlocksFor(const QHash<QString, QList<B>> &all, const QString &employee, qsizetype size)
{
    // An absent employee yields an empty list, which is then sized to one zero block per category.
    // Callers can therefore index the result by category without checking its length.
    QList<B> blocks = all.value(employee);
    if (blocks.isEmpty()) blocks.resize(size);
    return blocks;
}
} // namespace

QString CheckRange(const QDate &from, const QDate &to)
{
    // Validity has to be tested first: daysTo returns 0 for an invalid date, which would pass the
    // length test below.
    if (!from.isValid() || !to.isValid()) return DateUtil::InvalidDateText;
    // An end 31 days after the start is accepted, which makes 32 days with both ends counted; 32
    // days after is refused. An end before the start gives a negative distance and is accepted
    // here, and PerDay answers it with no rows.
    return from.daysTo(to) > 31 ? RangeTooLong : QString();
}

double Figures::T10() const
{
    // Service performance per customer slot: with T5 = 100, T2 = 2 and T3 = 1 the quotient is 100
    // / 3, shown as 33.33. The divisor comes from settled bills and the dividend from the
    // commission view, so they are read by different statements.
    return Ratio(T5, T1());
}

double Figures::T13() const
{
    return Ratio(T11, T12);
}

double Figures::T16() const
{
    return Ratio(T14, T15);
}

Figures Of(const QSqlDatabase &db, const QString &employee, const QDate &from, const QDate &to)
{
    // An empty code means every employee to the statements, so it must be stopped here rather than
    // start a query over the whole staff.
    if (employee.isEmpty()) return {};
    return Collect(db, ScopeOf(employee, from, to), false).value(employee).value(QString());
}

QList<DayRow> PerDay(const QSqlDatabase &db, const QString &employee, const QDate &from, const QDate &to)
{
    QList<DayRow> rows;
    // Besides invalid or reversed days, this turns away an empty employee for the same reason as
    // in Of.
    if (!from.isValid() || !to.isValid() || to < from || employee.isEmpty()) return rows;
    const QMap<QString, Figures> days = Collect(db, ScopeOf(employee, from, to), true).value(employee);
    // Walks the calendar rather than the result, so a day without lines still gets a row of zeros.
    // The format must match the ten characters DayKey cuts from the stored date, or no day would
    // be found.
    for (QDate d = from; d <= to; d = d.addDays(1))
        rows.append({d, days.value(d.toString(QStringLiteral("yyyy-MM-dd")))});
    return rows;
}

QList<Category> ServiceCategories(const QSqlDatabase &db)
{
    // The ID order fixes the position of each category's block in all block lists built from this
    // result.
    QList<Category> list;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, NAME FROM BASE_LB WHERE FTYPE = ? ORDER BY ID"),
                           {int(Categories::Service)});
    while (q.next()) list.append({q.value(0).toString(), q.value(1).toString()});
    return list;
}

QList<Block> CategoryBlocks(const QSqlDatabase &db, const QList<Category> &categories, const QString &employee,
                            const QDate &from, const QDate &to)
{
    if (employee.isEmpty()) return QList<Block>(categories.size());
    return BlocksFor(BlocksOf(db, categories, ScopeOf(employee, from, to)), employee, categories.size());
}

QList<CountBlock> CountBlocks(const QSqlDatabase &db, const QList<Category> &categories, const QString &employee,
                              const QDate &from, const QDate &to)
{
    if (employee.isEmpty()) return QList<CountBlock>(categories.size());
    return BlocksFor(CountBlocksOf(db, categories, ScopeOf(employee, from, to)), employee, categories.size());
}

QList<Employee> EmployeesInService(const QSqlDatabase &db, const QString &position)
{
    // Leavers are excluded by their present state, so someone who left after working in the period
    // gets no row. The position is bound twice because it fills two positional placeholders.
    QList<Employee> list;
    QSqlQuery q = Db::Exec(db,
                           QStringLiteral("SELECT BM, NAME FROM BASE_YG WHERE YST = '1001' AND (? = '' OR YZW = ?) "
                                          "ORDER BY BM"),
                           {position, position});
    while (q.next()) list.append({q.value(0).toString(), q.value(1).toString()});
    return list;
}

QList<EmployeeRow> PerEmployee(const QSqlDatabase &db, const QList<Employee> &staff,
                               const QList<Category> &categories, const QDate &from, const QDate &to,
                               const GoOn &goOn)
{
    // Every figure is one statement for all employees; the rows are then
    // picked per employee.
    const Scope all = ScopeOf(QString(), from, to);
    // Collect returns an empty map both when stopped and when there is no data. This flag tells
    // the two apart, so that a stopped run isn't reported as rows of zeros.
    bool stopped = false;
    const FigureMap figures = Collect(db, all, false, [&](int part) {
        stopped = goOn && !goOn(0, part);
        return !stopped;
    });
    // The statement of BlocksOf is part 5, following parts 0 to 4 asked by Collect. After a stop
    // the first operand is true, so `goOn` is not asked again.
    if (stopped || (goOn && !goOn(0, PerEmployeeParts - 1))) return {};
    const QHash<QString, QList<Block>> blocks = BlocksOf(db, categories, all);
    QList<EmployeeRow> rows;
    for (int i = 0; i < staff.size(); ++i) {
        if (goOn && !goOn(i, PerEmployeeParts)) return {};
        // `staff` decides which rows appear and in what order. Figures of employees outside it are
        // read but not used, and a listed employee without figures gets zeros.
        rows.append({staff[i], figures.value(staff[i].code).value(QString()),
                     BlocksFor(blocks, staff[i].code, categories.size())});
    }
    return rows;
}

QList<CountRow> CustomerCounts(const QSqlDatabase &db, const QList<Employee> &staff,
                               const QList<Category> &categories, const QDate &from, const QDate &to,
                               const GoOn &goOn)
{
    const QHash<QString, QList<CountBlock>> blocks =
        CountBlocksOf(db, categories, ScopeOf(QString(), from, to), [&](int part) { return !goOn || goOn(0, part); });
    QList<CountRow> rows;
    for (int i = 0; i < staff.size(); ++i) {
        // Parts 0 and 1 belong to the two statements of CountBlocksOf, so the value 2 marks the
        // row stage.
        if (goOn && !goOn(i, CustomerCountParts)) return {};
        rows.append({staff[i], BlocksFor(blocks, staff[i].code, categories.size())});
    }
    return rows;
}

QList<GroupRow> Groups(const QSqlDatabase &db, const QDate &from, const QDate &to)
{
    const WageBill::Period p = WageBill::Days(from, to);
    QList<GroupRow> rows;
    // Groups sharing a name are merged into one row, placed by their smallest ID. The EXISTS test
    // leaves out groups no employee belongs to.
    QSqlQuery g = Db::Exec(db,
                           QStringLiteral("SELECT G.NAME FROM BASE_LB G WHERE G.FTYPE = ? AND EXISTS "
                                          "(SELECT 1 FROM BASE_YG Y WHERE Y.YFZ = G.BM) GROUP BY G.NAME ORDER BY MIN(G.ID)"),
                           {int(Categories::StaffGroup)});
    while (g.next()) rows.append({g.value(0).toString()});
    // The employees of the group name P.G.
    const QString members = QStringLiteral(
        "SELECT Y.BM FROM BASE_YG Y JOIN BASE_LB G ON G.BM = Y.YFZ AND G.FTYPE = 4 WHERE G.NAME = P.G");
    // Plays the part of ScopeTable with the group name in place of the employee. `members` reads
    // P.G from it, so it can be repeated within a statement without further bound values.
    const QString period = QStringLiteral("(SELECT ? AS G, ? AS F, ? AS T) P");
    for (GroupRow &r : rows) {
        const QVariantList v{r.name, p.from, p.to};
        // Counts slots, not lines: with members in two slots and a null third, the line adds 1 + 1
        // + 0 = 2. Without IFNULL the null slot would make the whole line null and SUM would skip
        // it.
        r.customers = Db::Scalar(db,
                                 QStringLiteral("SELECT SUM(IFNULL(C.TC_MAN1 IN (%1), 0) + IFNULL(C.TC_MAN2 IN (%1), 0) + "
                                                "IFNULL(C.TC_MAN3 IN (%1), 0)) FROM %2 JOIN XS_DAN D ON D.RU_DATE >= P.F "
                                                "AND D.RU_DATE < P.T JOIN XS_CPS C ON C.DNO = D.DNO "
                                                "WHERE D.DSTATUS = '1002' AND C.CP_LB = '1001'")
                                     .arg(members, period),
                                 v)
                          .toDouble();
        auto sum = [&](const QString &expr, const QString &view, const QString &who, const QString &when) {
            return Db::Scalar(db,
                              QStringLiteral("SELECT SUM(%1) FROM %6 JOIN %2 V ON V.%5 >= P.F AND V.%5 < P.T "
                                             "WHERE V.%3 IN (%4)")
                                  .arg(expr, view, who, members, when, period),
                              v)
                .toDouble();
        };
        // Each line is rounded before adding, as for T5, so the group figure doesn't gather
        // fractions of a cent.
        r.service = sum(QStringLiteral("ROUND(V.YJ, 2)"), QStringLiteral("YTCFW_V"), QStringLiteral("YG"),
                        QStringLiteral("RU_DATE"));
        // Uses the same expression as T6 over a whole range, with a null part taken as 0.
        r.product = sum(QStringLiteral("IFNULL(V.现金业绩, 0) + IFNULL(V.划卡业绩, 0)"), QStringLiteral("YTCCP_VS"),
                        QStringLiteral("员工编码"), QStringLiteral("销售日期"));
        r.opening = sum(QStringLiteral("V.业绩"), QStringLiteral("YTCKK_VS"), QStringLiteral("员工编码"),
                        QStringLiteral("销售日期"));
        r.deposit = sum(QStringLiteral("V.业绩"), QStringLiteral("YTCCK_VS"), QStringLiteral("员工编码"),
                        QStringLiteral("销售日期"));
    }
    return rows;
}

QList<std::pair<QString, double>> TicketRows(const QSqlDatabase &db, const QString &employee, const QDate &from,
                                             const QDate &to)
{
    const Figures f = Of(db, employee, from, to);
    const WageBill::Period p = WageBill::Days(from, to);
    const QVariantList v{employee, p.from, p.to};
    // Splits the rounded service performance by KH_TYPE, 1001 for the card row and 1002 for the
    // cash row of the ticket. Lines of another type enter neither, so the two rows need not add up
    // to T5.
    QSqlQuery s = Db::Exec(db,
                           QStringLiteral("SELECT SUM(CASE WHEN V.KH_TYPE = '1001' THEN ROUND(V.YJ, 2) ELSE 0 END), "
                                          "SUM(CASE WHEN V.KH_TYPE = '1002' THEN ROUND(V.YJ, 2) ELSE 0 END) "
                                          "FROM YTCFW_V V JOIN BASE_FW F ON F.BM = V.BM "
                                          "WHERE V.YG = ? AND V.RU_DATE >= ? AND V.RU_DATE < ?"),
                           v);
    // An aggregate without GROUP BY returns one row even when no line matches, so a single step is
    // enough; its null sums then read as 0. The same holds for the product query below.
    s.next();
    QSqlQuery c = Db::Exec(db,
                           QStringLiteral("SELECT SUM(V.合计), SUM(V.划卡业绩), SUM(V.现金业绩) FROM YTCCP_VS V "
                                          "WHERE V.员工编码 = ? AND V.销售日期 >= ? AND V.销售日期 < ?"),
                           v);
    c.next();
    // The order here is the order on the ticket. The names matter too: TicketValueText recognises
    // the counts by their ending 客数, so renaming a row can change how its value is shown.
    return {{QStringLiteral("服务业绩"), f.T5},
            {QStringLiteral("外卖业绩"), c.value(0).toDouble()},
            {QStringLiteral("开卡业绩"), f.T7},
            {QStringLiteral("存款业绩"), f.T8},
            {QStringLiteral("服务划卡业绩"), s.value(0).toDouble()},
            {QStringLiteral("服务现金业绩"), s.value(1).toDouble()},
            {QStringLiteral("外卖划卡业绩"), c.value(1).toDouble()},
            {QStringLiteral("外卖现金业绩"), c.value(2).toDouble()},
            {QStringLiteral("指定客业绩"), f.T11},
            {QStringLiteral("指定客客数"), f.T12},
            {QStringLiteral("非指定客业绩"), f.T14},
            {QStringLiteral("非指定客客数"), f.T15}};
}

} // namespace Performance

QString Performance::PeriodLine(const QDate &from, const QDate &to)
{
    return QStringLiteral("统计日期：") + DateUtil::Caption(from) + QStringLiteral(" - ") + DateUtil::Caption(to);
}

QString Performance::TicketValueText(const QString &name, double value)
{
    // A count of 3 is shown as "3", while an amount of 62.5 goes on to become "62.50". The figures
    // are held as doubles, hence the rounding to a whole number.
    if (name.endsWith(QStringLiteral("客数"))) return QString::number(qRound64(value));
    return Rounding::Text2(value);
}

TicketJob Performance::TicketJobFor(const QString &employeeName, const QDate &from, const QDate &to,
                                    const QList<std::pair<QString, double>> &rows)
{
    TicketJob job;
    job.templateFile = TicketTemplate;
    job.title = QStringLiteral("员工业绩小票");
    job.variables.insert(QStringLiteral("D_YNAME"), employeeName);
    job.variables.insert(QStringLiteral("D_PERIOD"), from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" - ") +
                                                         to.toString(QStringLiteral("yyyy-MM-dd")));
    Ticket::DataSet set;
    // The field order must match the order of the values in each row below: name first, then
    // value. The value is stored as finished text, so counts and amounts can share the YJ column.
    set.fields = {QStringLiteral("XMMC"), QStringLiteral("YJ")};
    for (const auto &[name, value] : rows) set.rows << QVariantList{name, TicketValueText(name, value)};
    job.dataSets.insert(QStringLiteral("frxDB_YJ"), set);
    job.keepPage2 = false;
    return job;
}
