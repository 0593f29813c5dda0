/*
 * Builds the database of an invented salon with five years of trade, sized by a scale, and checks
 * a database for the sums its rows have to keep. Generate makes the file and hands it to a
 * Generator, which creates the catalogue and then walks the days in order, writing rows through
 * the prepared statements of Writer. Balances, points, counts, stock and debts live in memory
 * meanwhile and change together with the rows that explain them; member rows and final stock are
 * written last. The random choices come from one sequence, so a draw added, dropped or moved
 * changes what follows it. Check reads a database back and returns one line per broken rule, an
 * empty list when they all hold.
 */
#include "BenchShop.h"

#include "core/Database.h"
#include "core/DbPassword.h"
#include "core/Errors.h"
#include "core/Schema.h"
#include "UserDigests.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A small generator of our own (splitmix64), so the data do not depend on
// the standard library's distributions.
class Rng
{
public:
    // The added 1 keeps a seed of 0 from starting at state 0. The multiplication may overflow,
    // which is well defined for unsigned numbers and simply wraps.
    explicit Rng(quint64 seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    quint64 next()
    {
        // The state only steps forward by a constant; the shifts and multiplications below
        // scramble a copy of it, so the result is never fed back into the state.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n of 0 or less it returns 0 without drawing, so such a call does not
    // move the sequence on.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
    // Both ends are included: between(-2, 2) is -2 + below(5), one of -2, -1, 0, 1 and 2.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // The top 53 bits fill a double exactly, giving a number from 0 up to but not including 1. So
    // p = 0 is never true, p = 1 or more always is, and exactly one number is drawn whatever p is.
    bool chance(double p) { return double(next() >> 11) / double(1ULL << 53) < p; }

private:
    quint64 m_state;
};

// Amounts are whole cents in the generator and become a fraction only when bound to a statement:
// 12345 is stored as 123.45. Adding up in cents keeps rounding errors out of the running balances.
QVariant money(qint64 cents)
{
    return double(cents) / 100.0;
}

// The seconds are derived from the minute, not drawn: minute 570 gives 09:30 and (570 * 7) % 60 =
// 30, so 09:30:30. The minute must lie in 0 to 1439, as nothing carries over into the next day.
QString stamp(const QDate &d, int minuteOfDay)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(" %1:%2:%3")
               .arg(minuteOfDay / 60, 2, 10, QLatin1Char('0'))
               .arg(minuteOfDay % 60, 2, 10, QLatin1Char('0'))
               .arg((minuteOfDay * 7) % 60, 2, 10, QLatin1Char('0'));
}

QString dayStamp(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

const char *const Surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡", "朱", "高", "林"};
const char *const Given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "洋", "艳", "勇", "军", "杰", "娟", "涛", "超", "霞", "平"};

// The bounds 16 and 18 are the lengths of the two arrays above and have to change with them. Six
// names in ten get a second given character.
QString personName(Rng &r)
{
    QString n = QString::fromUtf8(Surnames[r.below(16)]) + QString::fromUtf8(Given[r.below(18)]);
    if (r.chance(0.6)) n += QString::fromUtf8(Given[r.below(18)]);
    return n;
}

// An employee as the generator tracks one. bill() adds to the two commissions line by line,
// monthEnd() writes them into the wage row and sets them back to zero.
struct Employee
{
    QString bm;
    // Set from the very start for those who will leave some day, so it says nothing alone: on a
    // day d the employee still works if leftOn is later than d.
    bool left = false;
    QDate leftOn;
    qint64 serviceCommission = 0, productCommission = 0; // cents, this month
};

struct Item
{
    QString bm, flb, unit;
    qint64 price = 0;
};

struct Product
{
    QString bm, flb, unit;
    qint64 price = 0;
    bool consumable = false;
    // Units on hand, moved by bills and stock documents. It starts at 0, is filled by the first
    // monthStart() and reaches BASE_CP only in finish().
    qint64 stock = 0;
};

// A card type; its place in the generator's `types` is what Member::type holds. lb is the card
// kind as text, "1001" to "1004", and validMonths of 0 means the card is never renewed.
struct CardType
{
    QString bm, lb;
    int validMonths = 0;
};

// A card holder with the card's present state. The journal rows are written as things happen, but
// the member's own row is written once, from these fields, in finish().
struct Member
{
    qint64 id = 0;
    QString bm, cardNo, icNo, name, sex, tel, bday, referrer;
    int bdType = 1001;
    // An index into the generator's `types`, not a card code.
    int type = 0;
    int state = 1; // 1 active, 2 lost, -1 cancelled
    bool affiliated = false;
    // For an affiliated card the index in `members` of its main card, -1 otherwise. It stays right
    // because members are only ever appended.
    int main = -1;
    // In cents. An affiliated card's balance stays 0: deposits and transfers pass it over, and its
    // bills take nothing from a balance.
    qint64 balance = 0, spent = 0;
    double points = 0;
    QString opened, lastSale, validFrom;
    // Counts left by item code. The map is ordered by key, so bill() uses up the lowest item code
    // that still has counts before touching the next.
    QMap<QString, int> counts;
};

// Money a member still owes, for a bill or for a card opened without full payment. Entries stay in
// the list once repaid, with an amount of 0, and readers test for that.
struct Debt
{
    int member;
    bool bill;
    QString doc; // the bill number, or the journal row's ID as text
    qint64 amount;
};

// The statements of the generator, each prepared once.
class Writer
{
public:
    explicit Writer(const QSqlDatabase &db) : m_db(db) {}
    // Looks the statement up by its full text and prepares it on first use. The SqlQuery sits
    // behind a shared pointer, so the reference handed out stays good when the hash grows and
    // moves its entries.
    SqlQuery &q(const QString &sql)
    {
        auto it = m_queries.find(sql);
        if (it == m_queries.end()) it = m_queries.insert(sql, std::make_shared<SqlQuery>(m_db, sql));
        return **it;
    }
    // Adds the values in the order of the question marks and executes, so the list must match the
    // statement in number and order. Text that differs in any character is another statement with
    // its own entry.
    void run(const QString &sql, const QVariantList &values)
    {
        SqlQuery &s = q(sql);
        for (const QVariant &v : values) s.add(v);
        s.exec();
    }
    qint64 insert(const QString &sql, const QVariantList &values)
    {
        SqlQuery &s = q(sql);
        for (const QVariant &v : values) s.add(v);
        s.exec();
        return s.query().lastInsertId().toLongLong();
    }

private:
    QSqlDatabase m_db;
    QHash<QString, std::shared_ptr<SqlQuery>> m_queries;
};

// Holds the shop's state while its history is written. The vectors refer to each other by index
// (Debt::member, Member::main, Member::type), so entries are never removed or reordered; a
// cancelled member keeps its place with state -1.
class Generator
{
public:
    Generator(const BenchShop::Options &o, const QSqlDatabase &db) : o(o), r(o.seed), w(db), m_db(db) {}
    void run();
    BenchShop::Counts counts;

private:
    // A reference to the caller's options, which therefore have to outlive the generator.
    const BenchShop::Options &o;
    Rng r;
    Writer w;
    QSqlDatabase m_db;
    std::vector<Employee> staff;
    std::vector<Item> items;
    std::vector<Product> products;
    std::vector<CardType> types;
    QMap<QString, QList<QPair<QString, int>>> typeCounts; // card type -> granted counts
    std::vector<Member> members;
    std::vector<Debt> debts;
    qint64 nextBillId = 0, nextDocId = 0;
    // The ID of the latest document of each kind, indexed by the kind itself (1, 2, 3); -1 while
    // there is none. stockDocument() derives the next number from it.
    qint64 lastDocOfKind[4] = {-1, -1, -1, -1};
    int nextCard = 0;

    // Rounds after scaling, but never goes below `least`: scaled(8) at a scale of 0.01 is 0.08,
    // rounds to 0 and becomes 1.
    int scaled(double full, int least = 1) const { return std::max(least, int(std::lround(full * o.scale))); }
    // Rare card operations: a small shop still sees each kind a few times.
    bool rare(double perDay) { return r.chance(perDay * std::max(o.scale, 0.1)); }
    // A whole number of events whose mean is `mean`.
    int events(double mean) { return int(mean) + (r.chance(mean - int(mean)) ? 1 : 0); }
    // Numbers run up from 8100000 and are never given twice, as replacing a lost card draws from
    // the same counter as opening one.
    QString cardNumber() { return QStringLiteral("8%1").arg(100000 + nextCard++, 6, 10, QLatin1Char('0')); }
    int activeStaff(const QDate &d);
    int activeMember(int wantKind = 0);
    void catalogue();
    void commissionRules(const QStringList &serviceCats);
    void openMember(const QDate &d, int minute);
    void journal(int kst, const Member &m, const QString &when, const QVariantList &rest, const QString &columns);
    void cardOperations(const QDate &d);
    void bill(const QDate &d, int minute);
    QString stockDocument(int kind, const QDate &d, int minute, const QString &type, const QString &forBill,
                          const QList<QPair<int, qint64>> &lines, const QString &extraColumn = {},
                          const QString &extraValue = {});
    void monthStart(const QDate &d);
    void monthEnd(const QDate &d);
    void dayExtras(const QDate &d);
    void finish();
};

// Returns an index into `staff`, drawing again while the one found has left. Someone whose leaving
// day is d itself no longer counts.
int Generator::activeStaff(const QDate &d)
{
    for (int tries = 0; tries < 50; ++tries) {
        const int i = r.below(int(staff.size()));
        if (!staff[i].left || staff[i].leftOn > d) return i;
    }
    // Employee 0 is a sound answer after fifty misses: only the last fifth of the staff ever
    // leave, and with at least six employees that fifth starts at index 4 or later.
    return 0;
}

// A random active card, main or affiliated; wantKind a card kind ("1001"...) as
// its number, or 0 for any. -1 when none is found quickly.
int Generator::activeMember(int wantKind)
{
    if (members.empty()) return -1;
    for (int tries = 0; tries < 30; ++tries) {
        // Recent members come back more often than old ones.
        const int n = int(members.size());
        // Half the draws come from the newest quarter, half from everyone. With 100 members the
        // first half picks 75 to 99, and that quarter gets about 62 % of the draws in all. Below
        // four members max() keeps the range at one, the newest.
        const int i = r.chance(0.5) ? n - 1 - r.below(std::max(1, n / 4)) : r.below(n);
        const Member &m = members[i];
        if (m.state != 1) continue;
        if (wantKind && types[m.type].lb.toInt() != wantKind) continue;
        return i;
    }
    // Thirty misses in a row, for instance when few cards of the wanted kind exist yet. Callers
    // have to test for -1 before using the result as an index.
    return -1;
}

// The service commission rules of a busy salon, the same for every seed (no
// draw from the random sequence: the rest of the shop is as without them).
// The lines' slots are the stylist (1001), the assistant (1002) and the
// beautician (1003). Position rules: the stylist a percentage of 8-14 % of
// every service (requested 3 points more), the assistant a fixed 3-11 yuan
// (requested 2 more), the beautician a percentage of the beauty services,
// and every position a fixed 5 yuan where it has no rule of its own. Card
// rules for member bills: the two stored-value types give the stylist 2 and
// 3 points less on the hair services, the count card every position a fixed
// 10 yuan for its count items, and every type at every position a fixed
// 4 yuan on the care services.
void Generator::commissionRules(const QStringList &serviceCats)
{
    // The codes written beside each figure to say how it counts: as a percentage or as a fixed
    // amount in yuan.
    const QString percent = QStringLiteral("1002"), fixed = QStringLiteral("1001");
    const QString rule = QStringLiteral("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS, FDK, FDKFS) "
                                        "VALUES (1, ?, ?, ?, ?, ?, ?)");
    const QString cardRule = QStringLiteral("INSERT INTO YG_TC_CARD_SET (LB, BM, YBM, KTYPE, FTC, FTCFS, FDK, FDKFS) "
                                            "VALUES (1, ?, ?, ?, ?, ?, ?, ?)");
    for (size_t i = 0; i < items.size(); ++i) {
        const QString &bm = items[i].bm;
        const QString &category = serviceCats[int(i % size_t(serviceCats.size()))]; // as the items were made
        // The names are compared as text with those catalogue() passes in. A category renamed
        // there but not here would silently lose its card rules or its beautician's rule.
        const bool hair = QStringList{"洗吹", "剪发", "烫发", "染发", "造型"}.contains(category),
                   beauty = QStringList{"美容", "美甲", "按摩", "脱毛"}.contains(category),
                   care = QStringList{"护理", "头疗"}.contains(category);
        // Derived from the item's place, not drawn. Item 1 gets 8 + 2 * 1 = 10 percent for the
        // stylist and 3 + 2 * 1 = 5 yuan for the assistant, so neighbouring items differ.
        const double stylist = 8 + 2 * double(i % 4), assistant = 3 + 2 * double(i % 5);
        w.run(rule, {bm, QStringLiteral("1001"), stylist, percent, stylist + 3, percent});
        w.run(rule, {bm, QStringLiteral("1002"), assistant, fixed, assistant + 2, fixed});
        if (beauty) w.run(rule, {bm, QStringLiteral("1003"), 12.0, percent, 15.0, percent});
        w.run(rule, {bm, QStringLiteral("0"), 5.0, fixed, 6.0, fixed});
        // Types 0 and 1 are the stored-value cards. For item 1 with its 10 percent, the first card
        // gives 8 (11 when requested) and the second 7 (10 when requested).
        if (hair)
            for (int t = 0; t < 2; ++t)
                w.run(cardRule, {bm, QStringLiteral("1001"), types[size_t(t)].bm, stylist - 2 - t, percent,
                                 stylist + 1 - t, percent});
        if (care) w.run(cardRule, {bm, QStringLiteral("0"), QStringLiteral("0"), 4.0, fixed, 4.0, fixed});
    }
    // Needs `types` and `typeCounts` already filled. The three items granted are care services, so
    // they carry both the care rule for type "0" above and this one for the count card.
    for (const auto &count : typeCounts[types[2].bm])
        w.run(cardRule, {count.first, QStringLiteral("0"), types[2].bm, 10.0, fixed, 10.0, fixed});
}

// Fills the master data in order of need: card counts refer to items, and the commission rules to
// items, card types and counts. The vectors filled here stay the same length from then on, so the
// fixed index ranges used elsewhere hold.
void Generator::catalogue()
{
    // Positions, employees: about 40, some of whom left.
    const QStringList positions = {QStringLiteral("发型师"), QStringLiteral("助理"), QStringLiteral("美容师"),
                                   QStringLiteral("技师"), QStringLiteral("店长")};
    for (int i = 0; i < positions.size(); ++i)
        w.run(QStringLiteral("INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (5, ?, ?)"),
              {QString::number(1001 + i), positions[i]});
    w.run(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES (?, ?, 4)"),
          {QStringLiteral("01"), QStringLiteral("美发部")});
    w.run(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES (?, ?, 4)"),
          {QStringLiteral("02"), QStringLiteral("美容部")});
    // The first day of the five years, by the same expression as in run(): a last day of
    // 2024-12-31 gives 2020-01-01. Change both together, or staff would leave on days that do not
    // fit the calendar.
    const QDate first = o.lastDay.addYears(-5).addDays(1);
    // The full 40 employees are reached at a scale of 0.05. Below that the number shrinks with it
    // (0.01 gives 40 * 0.2 = 8) down to six, enough to leave each of the five positions filled.
    const int headcount = std::max(6, int(std::lround(40 * std::min(1.0, o.scale * 20))));
    for (int i = 0; i < headcount; ++i) {
        Employee e;
        e.bm = QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        // The last fifth leave: of 40 those from index 32 on, of 8 those from index 6 on.
        e.left = i >= headcount * 4 / 5;
        // Drawn for everyone, though only leavers use it. The day falls 200 to 1599 days after the
        // first, which is inside the five years.
        e.leftOn = first.addDays(200 + r.below(1400));
        staff.push_back(e);
        w.run(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, KQK, YBM, YZW, YSEX, YTEL, YRDATE, YLDATE, YJBGZ, YST) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {e.bm, personName(r), QStringLiteral("KQ%1").arg(i + 1, 4, 10, QLatin1Char('0')),
               QStringLiteral("0%1").arg(1 + i % 2), QString::number(1001 + i % positions.size()),
               QString::number(1001 + r.below(2)), QStringLiteral("139%1").arg(10000000 + i * 7919),
               dayStamp(first.addDays(-r.below(900))), e.left ? QVariant(dayStamp(e.leftOn)) : QVariant(),
               double(1500 + 100 * r.below(20)), e.left ? QStringLiteral("1002") : QStringLiteral("1001")});
    }
    // A dozen service categories with 300 items, eight product categories
    // with 200 products (140 for sale, 60 consumables).
    const QStringList serviceCats = {"洗吹", "剪发", "烫发", "染发", "护理", "造型", "美容", "美甲",
                                     "按摩", "头疗", "脱毛", "套餐"};
    for (int c = 0; c < serviceCats.size(); ++c)
        w.run(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES (?, ?, 1)"),
              {QStringLiteral("%1").arg(c + 1, 2, 10, QLatin1Char('0')), serviceCats[c]});
    // Items go round the twelve categories, so the category is the index modulo 12.
    // commissionRules() works it out again that way, and the choice of the granted items below
    // rests on it.
    for (int i = 0; i < 300; ++i) {
        Item it;
        const int c = i % serviceCats.size();
        it.bm = QStringLiteral("%1").arg(1001 + i);
        it.flb = QStringLiteral("%1").arg(c + 1, 2, 10, QLatin1Char('0'));
        it.unit = QStringLiteral("次");
        // 20 to 410 yuan in steps of 10, held in cents.
        it.price = 100 * (20 + 10 * r.below(40));
        items.push_back(it);
        w.run(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FPY, FLB, FDW, FJG, FDZ, FJF, FZT) "
                             "VALUES (?, ?, ?, ?, ?, ?, 1, 1, 1)"),
              {it.bm, QString(serviceCats[c] + QString::number(i + 1)), QStringLiteral("XM%1").arg(i + 1), it.flb, it.unit,
               money(it.price)});
    }
    const QStringList productCats = {"洗发水", "护发素", "发膜", "定型", "面膜", "精华", "染膏", "烫药"};
    // Codes start from 01 again, as they did for the departments and the service categories; FTYPE
    // tells the three lists apart.
    for (int c = 0; c < productCats.size(); ++c)
        w.run(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES (?, ?, 2)"),
              {QStringLiteral("%1").arg(c + 1, 2, 10, QLatin1Char('0')), productCats[c]});
    for (int i = 0; i < 200; ++i) {
        Product p;
        p.bm = QStringLiteral("%1").arg(5001 + i);
        p.flb = QStringLiteral("%1").arg(i % productCats.size() + 1, 2, 10, QLatin1Char('0'));
        p.unit = i < 140 ? QStringLiteral("瓶") : QStringLiteral("支");
        // Indexes 0 to 139 are for sale and 140 to 199 are consumables. bill() draws from these
        // two ranges by number and never looks at the flag, so the borders have to stay the same
        // there.
        p.consumable = i >= 140;
        p.price = 100 * (30 + 5 * r.below(60));
        products.push_back(p);
        // Shelf lives of 12, 24 and 36 months.
        w.run(QStringLiteral("INSERT INTO BASE_CP (BM, NAME, FPY, FTM, FLB, FDW, FJG, BXH, FKC, FKCSX, FKCXX, FDZ, "
                             "FJF, FZT, FCGJG, FCBJG, FBZQ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 200, 10, 1, 1, 1, ?, ?, ?)"),
              {p.bm, QString(productCats[i % productCats.size()] + QString::number(i + 1)), QStringLiteral("CP%1").arg(i + 1),
               QStringLiteral("69%1").arg(10000000000LL + i), p.flb, p.unit, money(p.price),
               p.consumable ? 1 : 0, money(p.price / 2), money(p.price / 2), 12 * (1 + i % 3)});
    }
    // The four card kinds: two stored-value types, a count card, a discount
    // card and a points card.
    struct T { const char *name, *lb; int vm; double mz, fwzk, cpzk; double xfxx; };
    const T ts[] = {{"金卡", "1001", 0, 1000, 0.9, 0.95, 3000}, {"钻石卡", "1001", 24, 5000, 0.8, 0.9, 10000},
                    {"护理次卡", "1002", 12, 1200, 1, 1, 0},     {"折扣卡", "1003", 12, 0, 0.85, 0.9, 0},
                    {"积分卡", "1004", 0, 0, 1, 1, 0}};
    // The order of this table carries meaning: openMember(), bill() and commissionRules() address
    // types by index, with 0 and 1 as the stored-value cards and 2 as the count card.
    for (int i = 0; i < 5; ++i) {
        CardType t;
        t.bm = QString::number(1000 + i);
        t.lb = QLatin1String(ts[i].lb);
        t.validMonths = ts[i].vm;
        types.push_back(t);
        w.run(QStringLiteral("INSERT INTO BASE_CARD (ID, BM, NAME, LB, USEC, VM, MZ, FWZK, CPZK, FWJF, CPJF, ZSJF, "
                             "CKJF, QXFS, KCST, KKTC, KKTCFS, CKTC, CKTCFS, XFXX) "
                             "VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, 1, 1, 0, 1, 0, 0, 5, '1002', 3, '1002', ?)"),
              {1000 + i, t.bm, QString::fromUtf8(ts[i].name), t.lb, t.validMonths, ts[i].mz, ts[i].fwzk, ts[i].cpzk,
               ts[i].xfxx});
    }
    for (int k = 0; k < 3; ++k) {
        // Items 4, 16 and 28, all of the fifth category, with codes 1005, 1017 and 1029. Ten
        // counts of each make 30 granted when a count card is opened.
        const Item &it = items[size_t(k * 12 + 4)];
        typeCounts[types[2].bm].append(qMakePair(it.bm, 10));
        w.run(QStringLiteral("INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES (?, ?, 10, ?)"),
              {types[2].bm, it.bm, money(it.price)});
    }
    commissionRules(serviceCats);
    // Shifts, gifts, income and expense items, follow-up rules.
    w.run(QStringLiteral("INSERT INTO YG_KQ_SET (BS, NAME, STDATE, EDDATE, FKM) VALUES ('1002', '早班', "
                         "'1899-12-30 09:00:00', '1899-12-30 18:00:00', 10)"), {});
    w.run(QStringLiteral("INSERT INTO YG_KQ_SET (BS, NAME, STDATE, EDDATE, FKM) VALUES ('1003', '晚班', "
                         "'1899-12-30 13:00:00', '1899-12-30 22:00:00', 10)"), {});
    for (int i = 0; i < 6; ++i)
        w.run(QStringLiteral("INSERT INTO BASE_LP (NAME, JG, JF, COU) VALUES (?, ?, ?, 1000)"),
              {QStringLiteral("礼品%1").arg(i + 1), double(20 * (i + 1)), double(200 * (i + 1))});
    // Pairs of kind and name; the code is the pair's place, so i = 4 gives 003. Codes 002 to 004
    // are the three entries of kind 1002, and dayExtras() draws its expenses from just those
    // codes.
    const QStringList sz = {"1001", "房租收入", "1002", "水电费", "1002", "房租", "1002", "杂费", "1001", "废品回收"};
    for (int i = 0; i < sz.size(); i += 2)
        w.run(QStringLiteral("INSERT INTO BASE_SZ (BM, NAME, LB) VALUES (?, ?, ?)"),
              {QStringLiteral("%1").arg(i / 2 + 1, 3, 10, QLatin1Char('0')), sz[i + 1], sz[i]});
    w.run(QStringLiteral("INSERT INTO HF_SET (TXTYPE, BM, BMONEY, HFDAYS) VALUES (1, ?, 0, 7)"), {items[2].bm});
    w.run(QStringLiteral("INSERT INTO HF_SET (TXTYPE, BM, BMONEY, HFDAYS) VALUES (2, ?, 0, 30)"), {products[0].bm});
    w.run(QStringLiteral("INSERT INTO HF_SET (TXTYPE, BM, BMONEY, HFDAYS) VALUES (3, '', 500, 3)"), {});
    for (int i = 0; i < 4; ++i)
        w.run(QStringLiteral("INSERT INTO BASE_CWSP (LB, FJ, BM, NAME, ST) VALUES (1, '01', ?, ?, 0)"),
              {QString::number(i + 1), QStringLiteral("%1号床").arg(i + 1)});
}

// Writes one card journal row: seven columns taken from the member, then `rest`, whose values must
// follow the order of `columns`. The row shows the member as it is at the call, so callers write
// first and change the card's number, type or balance afterwards, or pass the earlier value
// themselves.
void Generator::journal(int kst, const Member &m, const QString &when, const QVariantList &rest,
                        const QString &columns)
{
    QVariantList values = {kst, m.bm, m.cardNo, m.name, types[m.type].bm, when, QStringLiteral("admin")};
    values += rest;
    QString marks;
    for (int i = 0; i < rest.size(); ++i) marks += QStringLiteral(", ?");
    w.run(QStringLiteral("INSERT INTO KHCARD_LOG (KST, BM, CARDNO, KHNAME, HYCARD, MDATE, OPT_MAN") +
              (columns.isEmpty() ? QString() : QStringLiteral(", ") + columns) +
              QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?") + marks + QLatin1Char(')'),
          values);
    ++counts.journal;
}

// Opens one card: draws the person and the card type, works out what is put on the card, paid and
// owed, then writes the opening journal row. The member's own row waits for finish().
void Generator::openMember(const QDate &d, int minute)
{
    Member m;
    // The ID follows from the place in `members`. As nobody is removed from it, IDs and the codes
    // made from them stay unique.
    m.id = 100 + qint64(members.size());
    m.bm = QStringLiteral("K%1").arg(m.id);
    m.cardNo = cardNumber();
    m.icNo = r.chance(0.3) ? QStringLiteral("IC%1").arg(m.id * 37 + 100000) : QString();
    m.name = personName(r);
    m.sex = r.chance(0.75) ? QStringLiteral("1002") : QStringLiteral("1001");
    // The remainder is taken before the sum, so the number always has eleven digits: ID 100 gives
    // 771700 and with it 13800771700.
    m.tel = QStringLiteral("1%1").arg(3800000000LL + m.id * 7717 % 999999999);
    m.bdType = r.chance(0.2) ? 1002 : 1001;
    // Days stop at 28 so that every month drawn gives a valid date.
    m.bday = dayStamp(QDate(1960 + r.below(45), 1 + r.below(12), 1 + r.below(28)));
    m.opened = stamp(d, minute);
    m.validFrom = m.opened;
    // Out of a hundred: 40 and 15 for the two stored-value types, 20 for the count card, 15 for
    // the discount card and 10 for the points card.
    const int roll = r.below(100);
    m.type = roll < 40 ? 0 : roll < 55 ? 1 : roll < 75 ? 2 : roll < 90 ? 3 : 4;
    if (!members.empty() && r.chance(0.2)) m.referrer = members[size_t(r.below(int(members.size())))].bm;
    // An affiliated card of a recent stored-value member.
    if (members.size() > 10 && r.chance(0.05)) {
        const int main = activeMember(1001);
        // An affiliated card cannot be a main card, which keeps the links one level deep. When no
        // fitting main card turns up, the person gets an ordinary card below.
        if (main >= 0 && !members[main].affiliated) {
            m.affiliated = true;
            m.main = main;
            m.type = members[main].type;
            m.referrer.clear();
            members.push_back(m);
            journal(1, m, m.opened, {0.0, 1}, QStringLiteral("KYE, KKC"));
            return;
        }
    }
    qint64 put = 0, paid = 0, debt = 0;
    int granted = 0;
    const QString lb = types[m.type].lb;
    // In cents: 5000 yuan on type 1, or 500, 1000, 1500 or 2000 yuan on type 0.
    if (lb == QStringLiteral("1001")) put = 100 * (m.type == 1 ? 5000 : 500 * (1 + r.below(4)));
    if (lb == QStringLiteral("1002")) {
        for (const auto &c : typeCounts.value(types[m.type].bm)) {
            m.counts[c.first] += c.second;
            granted += c.second;
        }
        paid = 120000;
    }
    if (lb == QStringLiteral("1003")) paid = 20000;
    if (lb == QStringLiteral("1001")) {
        paid = put;
        // One stored-value card in twenty is opened with a fifth unpaid. Of 1000 yuan, 800 are
        // paid and 200 owed, yet the whole 1000 goes on the card.
        if (r.chance(0.05)) debt = put / 5;
    }
    m.balance = put;
    const int seller = activeStaff(d);
    const bool cash = r.chance(0.6);
    members.push_back(m);
    journal(1, m, m.opened,
            {lb == QStringLiteral("1003") || lb == QStringLiteral("1004") ? QVariant() : money(put), granted, 0.0,
             money(cash ? paid - debt : 0), money(cash ? 0 : paid - debt), money(put), money(debt), staff[seller].bm,
             100},
            QStringLiteral("KYE, KYC, KJF, SCK, SXY, KCK, KQKM, SALE_MAN, TC1"));
    if (debt > 0) {
        // Must come straight after journal(): SQLite gives the row ID of the connection's latest
        // insert, and any other insert in between would tie the debt to the wrong row. dayExtras()
        // finds the journal row by this ID when the debt is repaid.
        const qint64 id = Db::Scalar(m_db, QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        debts.push_back({int(members.size() - 1), false, QString::number(id), debt});
    }
}

// The day's events on existing cards. Each writes its journal rows and changes the member to
// match. Where activeMember() finds nobody or an affiliated card, the event is dropped, not drawn
// again.
void Generator::cardOperations(const QDate &d)
{
    const int active = int(members.size());
    if (active < 5) return;
    // One time from 10:00 to 19:59 serves the day's events. The follow-up of a lost card below is
    // put at minute 1300, 21:40, so it always sorts after the loss itself.
    const QString when = stamp(d, 600 + r.below(600));
    // Deposits of money and of counts.
    const int deposits = events(active * 0.0015);
    for (int i = 0; i < deposits; ++i) {
        const int k = activeMember(r.chance(0.7) ? 1001 : 1002);
        if (k < 0 || members[k].affiliated) continue;
        Member &m = members[k];
        if (types[m.type].lb == QStringLiteral("1001")) {
            const qint64 amount = 100 * 500 * (1 + r.below(4));
            // Written before the balance changes, so KYE is the balance before the deposit and KCK
            // the amount added.
            journal(4, m, when,
                    {money(m.balance), money(amount), money(amount), 0.0, 0.0, m.points, 0,
                     staff[activeStaff(d)].bm, 100},
                    QStringLiteral("KYE, KCK, SCK, SXY, KQKM, KJF, KYC, SALE_MAN, TC1"));
            m.balance += amount;
        } else {
            const auto grants = typeCounts.value(types[m.type].bm);
            // The list is never empty here: the only card type of kind 1002 is the one catalogue()
            // gave counts to.
            const auto &g = grants.at(r.below(int(grants.size())));
            // A deposit of counts takes two rows: this one with the 600 yuan paid and no counts,
            // the next with the item and its five counts. Check() adds up only deposit rows that
            // name an item.
            journal(4, m, when, {money(m.balance), 0.0, money(60000), 0.0, 0.0, m.points, 0},
                    QStringLiteral("KYE, KCK, SCK, SXY, KQKM, KJF, KYC"));
            journal(4, m, when, {g.first, 5}, QStringLiteral("CCXM, KYC"));
            m.counts[g.first] += 5;
        }
    }
    // Losses come back after a few days; the rest happen now and then.
    if (rare(0.08)) {
        const int k = activeMember();
        if (k >= 0 && !members[k].affiliated) {
            Member &m = members[k];
            journal(6, m, when, {money(m.balance)}, QStringLiteral("KYE"));
            // A lost card is either found again or replaced on the same day, so the member stays
            // at state 1 and other events can go on drawing it.
            if (r.chance(0.5)) {
                journal(7, m, stamp(d, 1300), {money(m.balance)}, QStringLiteral("KYE"));
            } else {
                const QString old = m.cardNo;
                m.cardNo = cardNumber();
                // The journal row has to carry the old number with the new one in DF_CARDNO, while
                // the member already holds the new one. Hence a copy with the old number put back.
                Member shown = m;
                shown.cardNo = old;
                journal(2, shown, stamp(d, 1300), {m.cardNo, money(m.balance)}, QStringLiteral("DF_CARDNO, KYE"));
                // Only bills and journal rows with something still owed move to the new number;
                // those without an open debt keep the number they were made under.
                w.run(QStringLiteral("UPDATE XS_DAN SET CARDNO = ? WHERE CARDNO = ? AND DSTATUS = '1002' AND M_KQ > 0"),
                      {m.cardNo, old});
                w.run(QStringLiteral("UPDATE KHCARD_LOG SET CARDNO = ? WHERE CARDNO = ? AND KQKM > 0"),
                      {m.cardNo, old});
            }
        }
    }
    if (rare(0.05)) { // transfer between two stored-value cards
        const int a = activeMember(1001), b = activeMember(1001);
        if (a >= 0 && b >= 0 && a != b && members[a].balance > 10000 && !members[a].affiliated &&
            !members[b].affiliated) {
            // Rounded down to a whole cent, with the rest staying behind: of 15001 cents 7500 move
            // and 7501 stay, so the two balances together do not change.
            const qint64 amount = members[a].balance / 2;
            journal(9, members[a], when, {money(members[a].balance), money(amount), members[b].cardNo},
                    QStringLiteral("KYE, KCK, DF_CARDNO"));
            journal(8, members[b], when, {money(members[b].balance), money(amount), members[a].cardNo},
                    QStringLiteral("KYE, KCK, DF_CARDNO"));
            members[a].balance -= amount;
            members[b].balance += amount;
        }
    }
    if (rare(0.04)) { // type change between the stored-value types
        const int k = activeMember(1001);
        if (k >= 0 && !members[k].affiliated) {
            Member &m = members[k];
            // Swaps between types 0 and 1. The journal row is written while m.type is still the
            // old one, so it shows the old type in HYCARD and the new one in CHYCARD.
            const int to = m.type == 0 ? 1 : 0;
            journal(10, m, when, {types[to].bm, m.cardNo, money(m.balance)}, QStringLiteral("CHYCARD, DF_CARDNO, KYE"));
            m.type = to;
            // Affiliated cards follow the type of their main card, as they took it over when they
            // were opened.
            for (Member &a : members)
                if (a.affiliated && a.main == k) a.type = to;
        }
    }
    if (rare(0.05)) { // renewal
        const int k = activeMember();
        if (k >= 0 && !members[k].affiliated && types[members[k].type].validMonths > 0) {
            Member &m = members[k];
            journal(11, m, when, {money(m.balance), types[m.type].validMonths}, QStringLiteral("KYE, TC4"));
            m.validFrom = when;
        }
    }
    if (rare(0.03)) { // cancellation of a main card without debt or affiliated cards
        const int k = activeMember();
        if (k >= 0 && !members[k].affiliated) {
            // An open debt would be left without a debtor, and a live affiliated card without its
            // main card, whose number finish() writes into the affiliated member's row.
            bool blocked = false;
            for (const Debt &x : debts) blocked = blocked || (x.member == k && x.amount > 0);
            for (const Member &a : members) blocked = blocked || (a.affiliated && a.main == k && a.state != -1);
            if (!blocked) {
                Member &m = members[k];
                int left = 0;
                for (int c : m.counts) left += c;
                journal(3, m, when, {money(m.balance), left}, QStringLiteral("KYE, KYC"));
                m.state = -1;
            }
        }
    }
}

// Writes an audited stock document with its lines, moves the stock in memory and returns the
// document's number. Kind 1 brings goods in, 2 takes them out, 3 is a stocktaking. Each line is a
// product index and a quantity, which for a stocktaking is the difference found.
QString Generator::stockDocument(int kind, const QDate &d, int minute, const QString &type, const QString &forBill,
                                 const QList<QPair<int, qint64>> &lines, const QString &extraColumn,
                                 const QString &extraValue)
{
    static const char *const Prefixes[] = {"RK", "CK", "PD"};
    // IDs are shared by the three kinds, while the digits are the last ID of the same kind plus
    // one, or 0 for the first. A stock-in, a stock-out and another stock-in get IDs 0, 1, 2 and
    // digits 0, 0, 1. Check() tests the same rule.
    const qint64 digits = lastDocOfKind[kind] < 0 ? 0 : lastDocOfKind[kind] + 1;
    const QString no = QLatin1String(Prefixes[kind - 1]) + d.toString(QStringLiteral("yyyyMMdd")) +
                       QString::number(digits).rightJustified(8, QLatin1Char('0'));
    const qint64 id = nextDocId++;
    lastDocOfKind[kind] = id;
    w.run(QStringLiteral("INSERT INTO JXC_DAN (ID, RU_DNO, DLB, DSTATUS, RU_DATE, RU_DTYPE, RU_CK, RU_OPT, RU_SH, "
                         "RU_MAN, DY_DNO) VALUES (?, ?, ?, '1002', ?, ?, '1001', 'admin', 'admin', 'admin', ?)"),
          {id, no, kind, stamp(d, minute), type, forBill.isEmpty() ? QVariant() : QVariant(forBill)});
    ++counts.documents;
    for (const auto &l : lines) {
        Product &p = products[size_t(l.first)];
        // Stocktaking lines only record what was found and leave the stock alone. monthEnd()
        // corrects it with separate surplus and loss documents, so moving it here as well would
        // count the difference twice.
        if (kind == 3) {
            // A stocktaking line: counted, on the books, and the difference.
            w.run(QStringLiteral("INSERT INTO JXC_CPS (CP_DNO, BM, CP_LB, CP_DW, CP_COU, CP_JG, CP_HJ, CP_KCOU, "
                                 "CP_CYCOU) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {no, p.bm, p.flb, p.unit, p.stock + l.second, money(p.price), money(p.price * (p.stock + l.second)),
                   p.stock, l.second});
            continue;
        }
        // A stock-in batch was made one to six months before it came in.
        w.run(QStringLiteral("INSERT INTO JXC_CPS (CP_DNO, BM, CP_LB, CP_DW, CP_COU, CP_JG, CP_HJ, GHS_BM, SC_DATE) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, '', ?)"),
              {no, p.bm, p.flb, p.unit, l.second, money(p.price), money(p.price * l.second),
               kind == 1 ? QVariant(stamp(d.addMonths(-(1 + l.first % 6)), 0)) : QVariant()});
        p.stock += kind == 1 ? l.second : -l.second;
    }
    if (!extraColumn.isEmpty())
        w.run(QStringLiteral("UPDATE JXC_DAN SET ") + extraColumn + QStringLiteral(" = ? WHERE ID = ?"),
              {extraValue, id});
    return no;
}

// Writes one bill: first its lines, adding up the totals, then the payments, then the head, and
// for a settled bill with goods the stock-out. Held and cancelled bills get lines and totals, but
// no payments, no points and no lasting change in stock or counts.
void Generator::bill(const QDate &d, int minute)
{
    const qint64 id = nextBillId++;
    const QString dno = QStringLiteral("XS") + d.toString(QStringLiteral("yyyyMMdd")) +
                        QString::number(id).rightJustified(8, QLatin1Char('0'));
    const QString when = stamp(d, minute);
    const int roll = r.below(1000);
    // One bill in a hundred is held and another one in a hundred is cancelled.
    const bool held = roll < 10, cancelled = roll >= 10 && roll < 20;
    const int k = r.chance(0.5) ? activeMember() : -1;
    // A pointer into the vector is fine here because no member is added while a bill is written.
    // The index k is kept as well, since a debt stores the index.
    Member *m = k >= 0 ? &members[size_t(k)] : nullptr;
    const QString lb = m ? types[m->type].lb : QString();
    const double discount = lb == QStringLiteral("1003") ? 0.85 : m && m->type == 1 ? 0.8 : 1.0;

    qint64 services = 0, goods = 0;
    int countsUsed = 0;
    QList<QPair<int, qint64>> sold;
    const int nLines = 1 + r.below(5); // three on average
    for (int i = 0; i < nLines; ++i) {
        const bool product = r.chance(0.2);
        if (product) {
            const int p = r.below(140);
            // At most two units are sold on a line, so this test keeps the stock from falling
            // below zero. A line skipped here or as a repeat is not replaced, so a bill can end up
            // with fewer lines than drawn, or with none.
            if (products[size_t(p)].stock < 2) continue;
            const qint64 qty = 1 + r.below(2);
            bool again = false;
            for (const auto &s : sold) again = again || s.first == p;
            if (again) continue;
            products[size_t(p)].stock -= qty; // settled bills take it out through the stock-out below
            sold.append(qMakePair(p, qty));
            const Product &pr = products[size_t(p)];
            // Rounded to whole cents per line: 3500 at 0.85 is 2975. The bill's subtotal is the
            // sum of these rounded figures, as Check() expects.
            const qint64 total = std::llround(double(pr.price * qty) * discount);
            goods += total;
            const int a = activeStaff(d);
            w.run(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_DW, CP_JG, CP_COU, CP_YH, CP_HJ, JCXF, "
                                 "TC_MAN1, TC1, RU_DATE) VALUES (?, '1002', ?, ?, ?, ?, ?, ?, 0, ?, 100, ?)"),
                  {dno, pr.bm, pr.unit, money(pr.price), qty, discount, money(total), staff[size_t(a)].bm, when});
            staff[size_t(a)].productCommission += total / 20;
        } else {
            // A count-card member spends counts on a granted item.
            int it = r.below(int(items.size()));
            bool byCount = false;
            // Held and cancelled bills spend no counts, because Check() takes only the counts used
            // on settled bills off what was granted.
            if (m && lb == QStringLiteral("1002") && !held && !cancelled) {
                for (auto c = m->counts.begin(); c != m->counts.end(); ++c)
                    if (c.value() > 0) {
                        for (int j = 0; j < int(items.size()); ++j)
                            if (items[size_t(j)].bm == c.key()) it = j;
                        --c.value();
                        byCount = true;
                        ++countsUsed;
                        break;
                    }
            }
            const Item &item = items[size_t(it)];
            // A service paid by count shows its full price on the line but is left out of the
            // subtotal; JCXF = 1 marks it, and Check() skips such lines when it adds up services.
            const qint64 total = byCount ? item.price : std::llround(double(item.price) * discount);
            if (!byCount) services += total;
            const int nStaff = 1 + r.below(3);
            QVariantList v = {dno, item.bm, item.unit, money(item.price), byCount ? 1.0 : discount, money(total),
                              byCount ? 1 : 0, when};
            // The three staff slots are always bound, the spare ones with empty values, so one
            // prepared statement fits a line with one, two or three people.
            for (int s = 0; s < 3; ++s) {
                if (s < nStaff) {
                    const int e = activeStaff(d);
                    // A tenth of the line, shared equally and rounded down: 10000 cents among
                    // three is 333 each, and the last cent goes to no one.
                    const qint64 tc = total / 10 / nStaff;
                    staff[size_t(e)].serviceCommission += tc;
                    v << staff[size_t(e)].bm << (r.chance(0.2) ? 1 : 0) << money(tc) << QString::number(1001 + s)
                      << 100.0 << QStringLiteral("1002");
                } else {
                    v << QString() << 0 << QVariant() << QString() << QVariant() << QString();
                }
            }
            w.run(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_DW, CP_JG, CP_COU, CP_YH, CP_HJ, JCXF, "
                                 "RU_DATE, TC_MAN1, TC_KD1, TC1, ZW1, YJ1, PJ1, TC_MAN2, TC_KD2, TC2, ZW2, YJ2, PJ2, "
                                 "TC_MAN3, TC_KD3, TC3, ZW3, YJ3, PJ3) VALUES (?, '1001', ?, ?, ?, 1, ?, ?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  v);
            // Perms and dyes use up a consumable.
            if (r.chance(0.3)) {
                Product &c = products[size_t(140 + r.below(60))];
                if (c.stock > 0) {
                    w.run(QStringLiteral("INSERT INTO XS_XHS (DNO, XMBM, CP_BM, CP_DW, CP_JG, CP_COU, LY_BM) "
                                         "VALUES (?, ?, ?, ?, ?, 1, ?)"),
                          {dno, item.bm, c.bm, c.unit, money(c.price), staff[size_t(activeStaff(d))].bm});
                    // The consumable is recorded on every bill, but leaves the stock only on
                    // settled ones, the same bills Check() counts consumables on. It needs no
                    // stock document.
                    if (!held && !cancelled) --c.stock;
                }
            }
        }
        ++counts.lines;
    }
    if (held || cancelled) {
        // Open bills hold their goods back from no one: put them back.
        for (const auto &s : sold) products[size_t(s.first)].stock += s.second;
        // With the list empty no stock-out is written at the end.
        sold.clear();
    }
    const qint64 due0 = services + goods;
    // Ten yuan off one bill in ten, among those above 200 yuan. Smaller bills make no draw here,
    // because && stops at the first test.
    const qint64 reduction = due0 > 20000 && r.chance(0.1) ? 1000 : 0;
    const qint64 due = due0 - reduction;
    qint64 cash = 0, card = 0, bank = 0, voucher = 0, debt = 0, freeOf = 0, change = 0, pointsCash = 0;
    double pointsUsed = 0, earned = 0;
    if (!held && !cancelled) {
        if (m && r.chance(0.002)) {
            // The whole amount is waived: the payment fields stay 0, and Check() compares this
            // figure alone with the amount due.
            freeOf = due;
        } else if (m && lb == QStringLiteral("1001")) {
            Member &payer = m->affiliated ? members[size_t(m->main)] : *m;
            if (payer.balance >= due) card = due;
            else if (r.chance(0.3) && due > 0) {
                // The balance is used up and the rest is owed: with 3000 cents on the card and
                // 10000 due, the card pays 3000 and the debt is 7000.
                card = payer.balance;
                debt = due - card;
            } else {
                bank = due;
            }
            // An affiliated card spends its own balance; the journal keeps it
            // on the card that pays.
            if (m->affiliated) {
                // Undoes whatever was chosen above: a bill on an affiliated card is paid by bank
                // in full and never touches the main card's balance. Check() adds up card payments
                // by the bill's own member, so a payment from another card would not balance.
                card = 0;
                debt = 0;
                bank = due;
            } else {
                payer.balance -= card;
            }
        } else {
            if (m && m->points >= 1000 && r.chance(0.1)) {
                // At most 10 yuan, which takes the 1000 points tested for above, so the points
                // cannot go negative.
                pointsCash = std::min<qint64>(due, 1000);
                pointsUsed = double(pointsCash); // 100 points per yuan
                m->points -= pointsUsed;
            }
            const qint64 rest = due - pointsCash;
            if (r.chance(0.7)) {
                // Rounds up to the next 10 yuan: 12345 cents become 13000 and the change is 655.
                // An amount already round gives no change.
                cash = (rest + 999) / 1000 * 1000; // handed over in round notes
                change = cash - rest;
            } else if (r.chance(0.8)) {
                bank = rest;
            } else {
                // The voucher covers at most 50 yuan and the remainder is paid in exact cash.
                voucher = std::min<qint64>(rest, 5000);
                cash = rest - voucher;
            }
        }
        if (m) {
            // One point for each full yuan: 12345 cents earn 123.
            earned = double(due / 100);
            m->points += earned;
            m->spent += due;
            m->lastSale = when;
            // The bill's number lets dayExtras() find the head again when the debt is repaid.
            if (debt > 0) debts.push_back({k, true, dno, debt});
        }
    }
    const int kly = r.chance(0.05) ? 1 + r.below(2) : 0;
    // The head comes last because its totals and payments are known only now. The lines already
    // written refer to it by number, and the transaction opened in run() covers both.
    w.run(QStringLiteral("INSERT INTO XS_DAN (ID, DNO, KH_TYPE, KH_ID, CARDNO, KH_NAME, KH_SEX, KH_TEL, KH_QK, KLY, "
                         "C_MK, C_WK, DSTATUS, M_FWS, M_CPS, M_HJ, M_YH, M_YS, M_XJ, M_HY, M_XY, M_DJ, M_DX, M_JF, "
                         "M_KQ, M_MD, M_ZL, M_JC, X_JF, HYCARD, JS_TYPE, RU_DATE, RU_MAN) VALUES (?, ?, ?, ?, ?, ?, "
                         "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'admin')"),
          {id, dno, m ? QStringLiteral("1001") : QStringLiteral("1002"), m ? m->bm : QString(),
           m ? m->cardNo : QString(), m ? m->name : personName(r), m ? m->sex : QStringLiteral("1002"),
           m ? m->tel : QString(), m ? 1 : 0, kly, r.chance(0.3) ? 1 : 0, r.chance(0.7) ? 1 : 0,
           held || cancelled ? QStringLiteral("1001") : QStringLiteral("1002"), money(services), money(goods),
           money(due0), money(reduction), money(due), money(cash), money(card), money(bank), money(voucher),
           money(pointsCash), pointsUsed, money(debt), money(freeOf), money(change), countsUsed, earned,
           m && !held && !cancelled ? QVariant(types[m->type].bm) : QVariant(),
           m && !held && !cancelled ? QVariant(lb.toInt()) : QVariant(), when});
    ++counts.bills;
    // The stock was lowered while the lines were made, so that later lines saw what was left. It
    // is put back first because stockDocument() lowers it again: 20 on hand with 2 sold goes 18,
    // 20, 18.
    if (!sold.isEmpty()) {
        for (const auto &s : sold) products[size_t(s.first)].stock += s.second; // the document takes it out
        stockDocument(2, d, minute, QStringLiteral("1001"), dno, sold);
    }
}

void Generator::monthStart(const QDate &d)
{
    // Stock-in of what runs low.
    QList<QPair<int, qint64>> in;
    // Anything below 30 units is filled up to 80, so 12 left orders 68. On the very first day each
    // product is at 0 and gets 80. The document is timed 09:00, before the earliest bill at 09:30.
    for (int i = 0; i < int(products.size()); ++i)
        if (products[size_t(i)].stock < 30) in.append(qMakePair(i, 80 - products[size_t(i)].stock));
    if (!in.isEmpty()) stockDocument(1, d, 540, QStringLiteral("1001"), {}, in);
    // The month's schedule: two shifts, one rest day a week.
    const QString mon = d.toString(QStringLiteral("yyyy-MM"));
    for (size_t e = 0; e < staff.size(); ++e) {
        if (staff[e].left && staff[e].leftOn <= d) continue;
        QVariantList v = {staff[e].bm, mon};
        QString cols, marks;
        // Always 31 columns, with null past the end of a shorter month, so the text stays the same
        // and one prepared statement serves every month. The column names are bare numbers and
        // need the quotes.
        for (int day = 1; day <= 31; ++day) {
            cols += QStringLiteral(", \"%1\"").arg(day);
            marks += QStringLiteral(", ?");
            if (day > d.daysInMonth()) v << QVariant();
            else v << (int((day + int(e)) % 7) == 0 ? QStringLiteral("1001")
                                                    : (e % 2 ? QStringLiteral("1003") : QStringLiteral("1002")));
        }
        w.run(QStringLiteral("INSERT INTO YG_KQ_PB (YBM, MON") + cols + QStringLiteral(") VALUES (?, ?") + marks +
                  QLatin1Char(')'),
              v);
    }
}

void Generator::monthEnd(const QDate &d)
{
    // Stocktaking of ten products; differences go through the surplus and
    // loss documents.
    QList<QPair<int, qint64>> counted, gain, loss;
    for (int i = 0; i < 10; ++i) {
        const int p = r.below(int(products.size()));
        bool again = false;
        for (const auto &c : counted) again = again || c.first == p;
        // Differences go down to -2, so a product needs at least 3 units for its stock to stay
        // above zero. Up to ten products are counted, fewer when a draw repeats or finds too
        // little.
        if (again || products[size_t(p)].stock < 3) continue;
        const qint64 diff = r.chance(0.7) ? 0 : r.between(-2, 2);
        counted.append(qMakePair(p, diff));
        if (diff > 0) gain.append(qMakePair(p, diff));
        if (diff < 0) loss.append(qMakePair(p, -diff));
    }
    if (!counted.isEmpty()) {
        // The stocktaking comes first, so that its lines show the stock before correction. At
        // 21:30 it is later than any bill of the day, the last of which can start at 21:29.
        const QString pd = stockDocument(3, d, 1290, QString(), {}, counted);
        if (!gain.isEmpty()) {
            const QString rk = stockDocument(1, d, 1291, QStringLiteral("1002"), {}, gain);
            // Ties the correcting document to the stocktaking through its number.
            w.run(QStringLiteral("UPDATE JXC_DAN SET RK_DNO = ? WHERE RU_DNO = ?"), {rk, pd});
        }
        if (!loss.isEmpty()) {
            const QString ck = stockDocument(2, d, 1292, QStringLiteral("1002"), {}, loss);
            w.run(QStringLiteral("UPDATE JXC_DAN SET CK_DNO = ? WHERE RU_DNO = ?"), {ck, pd});
        }
    }
    // The wage bill of the month.
    for (Employee &e : staff) {
        // Leaves out only those gone by the first of the month. Someone who left later in it still
        // gets a wage row with the full base and the commissions earned.
        if (!(e.left && e.leftOn <= d.addDays(1 - d.day()))) {
            const qint64 base = 200000;
            w.run(QStringLiteral("INSERT INTO BASE_GZ (MDATE, BM, JB, JJ, FK, XMTC, CPTC, SKTC, YJTC, CKTC, HJ, OPT_MAN) "
                                 "VALUES (?, ?, ?, 0, 0, ?, ?, 0, 0, 0, ?, 'admin')"),
                  {stamp(d, 1320), e.bm, money(base), money(e.serviceCommission), money(e.productCommission),
                   money(base + e.serviceCommission + e.productCommission)});
        }
        // Reset for everyone, so that no commission is carried into the next month's wage.
        e.serviceCommission = e.productCommission = 0;
    }
}

void Generator::dayExtras(const QDate &d)
{
    // Punches on scheduled days (rest every seventh day) and now and then leave.
    for (size_t e = 0; e < staff.size(); ++e) {
        if (staff[e].left && staff[e].leftOn <= d) continue;
        // The same rest-day rule as in the schedule written by monthStart().
        if (int((d.day() + int(e)) % 7) == 0) continue;
        if (r.chance(0.02)) {
            w.run(QStringLiteral("INSERT INTO YG_KQ_REPORT_JQ (YBM, BC, STDATE, EDDATE, FKM) VALUES (?, ?, ?, ?, 0)"),
                  {staff[e].bm, 9005 + r.below(5), stamp(d, 540), stamp(d, 1080)});
            continue;
        }
        // Odd indexes work from 13:00 and even ones from 09:00, matching the schedule and the two
        // shifts made in catalogue().
        const int shift = e % 2 ? 1003 : 1002, start = e % 2 ? 780 : 540;
        const bool late = r.chance(0.05);
        // The arrival is five minutes before the start, or ten after it when late: 08:55 or 09:10
        // for the early shift, the latter with 10 minutes and a deduction of 10. The departure
        // below is nine hours and five minutes after the start, 18:05.
        w.run(QStringLiteral("INSERT INTO YG_KQ_REPORT (YBM, BC, SXB, WDATE, CDZT, QKTYPE, FTM, FKM) "
                             "VALUES (?, ?, 1, ?, ?, 1, ?, ?)"),
              {staff[e].bm, shift, stamp(d, start - 5 + (late ? 15 : 0)), late ? 1 : 0, late ? 10 : 0,
               late ? -10.0 : 0.0});
        w.run(QStringLiteral("INSERT INTO YG_KQ_REPORT (YBM, BC, SXB, WDATE, CDZT, QKTYPE, FTM, FKM) "
                             "VALUES (?, ?, 2, ?, 0, 1, 0, 0)"),
              {staff[e].bm, shift, stamp(d, start + 545)});
    }
    // Appointments.
    for (int i = r.below(scaled(8) + 1); i > 0; --i)
        w.run(QStringLiteral("INSERT INTO KH_YY (YG_BM, YYDATE, YYXM, KHNAME, KHSEX, KHTEL, YST) "
                             "VALUES (?, ?, ?, ?, '1002', ?, ?)"),
              {staff[size_t(activeStaff(d))].bm, stamp(d.addDays(1 + r.below(5)), 600 + 30 * r.below(20)),
               items[size_t(r.below(int(items.size())))].bm, personName(r), QStringLiteral("13700000000"),
               d < o.lastDay.addDays(-7) ? QStringLiteral("1002") : QStringLiteral("1001")});
    // Repayments of open debts.
    if (!debts.empty() && rare(1.0)) {
        Debt &x = debts[size_t(r.below(int(debts.size())))];
        // A debt already repaid can be drawn too; then nothing is written that day.
        if (x.amount > 0) {
            const Member &m = members[size_t(x.member)];
            const qint64 paid = r.chance(0.5) ? x.amount : x.amount / 2;
            // The row keeps the amount owed before this payment beside the amount paid.
            w.run(QStringLiteral("INSERT INTO KHHK_LOG (DNO, QK_TYPE, KQM, HKM, XYHKM, KH_BM, KH_NAME, CARDNO, KTYPE, "
                                 "OPT_MAN, STATUS, MDATE) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, 'admin', 0, ?)"),
                  {x.doc, x.bill ? QStringLiteral("1001") : QStringLiteral("1002"), money(x.amount), money(paid),
                   m.bm, m.name, m.cardNo, types[m.type].bm, stamp(d, 1000)});
            // The open amount is lowered where the debt was first recorded, on the bill or on the
            // journal row. For a bill with 70 yuan owed and 35 paid, M_KQ falls to 35 and the
            // repayment adds 35, so the sum Check() tests is unchanged. ROUND keeps the stored
            // fraction at whole cents.
            if (x.bill)
                w.run(QStringLiteral("UPDATE XS_DAN SET M_KQ = ROUND(M_KQ - ?, 2) WHERE DNO = ?"),
                      {money(paid), x.doc});
            else
                w.run(QStringLiteral("UPDATE KHCARD_LOG SET KQKM = ROUND(KQKM - ?, 2) WHERE ID = ?"),
                      {money(paid), x.doc.toLongLong()});
            x.amount -= paid;
        }
    }
    // Points exchanges and cash-backs.
    for (int n = events(double(members.size()) * 0.0002); n > 0; --n) {
        const int k = activeMember();
        // The dearest exchange costs 600 points, so nobody goes below zero.
        if (k >= 0 && members[size_t(k)].points >= 600) {
            Member &m = members[size_t(k)];
            const bool gift = r.chance(0.7);
            const double used = gift ? 200.0 * (1 + r.below(3)) : 500.0;
            // Taken off before the row is written, so KH_JF shows the points left afterwards.
            m.points -= used;
            w.run(QStringLiteral("INSERT INTO JF_LOG (LPID, LPNAME, LPCOU, DJF, FX, OPT_MAN, KH_ID, KH_NAME, "
                                 "KH_CARDNO, KH_JF, MDATE) VALUES (?, ?, ?, ?, ?, 'admin', ?, ?, ?, ?, ?)"),
                  {gift ? QVariant(1) : QVariant(), gift ? QVariant(QStringLiteral("礼品1")) : QVariant(),
                   gift ? 1 : 0, used, gift ? 0.0 : 5.0, m.bm, m.name, m.cardNo, m.points, stamp(d, 1100)});
        }
    }
    // Other income and expense.
    if (r.chance(0.25))
        w.run(QStringLiteral("INSERT INTO SZ_DAN (BM, LB, SZ_MONEY, OPT_MAN, SM, MDATE) VALUES (?, ?, ?, 'admin', '', ?)"),
              {QStringLiteral("%1").arg(2 + r.below(3), 3, 10, QLatin1Char('0')), QStringLiteral("1002"),
               double(50 + r.below(500)), stamp(d, 1200)});
}

// Writes the state the history ended in: members with their final card number, type, balance and
// points, the counts they have left, and the stock of each product. It has to run after the last
// day, since nothing updates these rows later.
void Generator::finish()
{
    for (const Member &m : members) {
        // Cancelled members get no row; only their journal and their bills remain.
        if (m.state == -1) continue;
        w.run(QStringLiteral("INSERT INTO BASE_KH (ID, BM, NAME, FPY, SEX, BDAY, BDTYPE, TEL, MDATE, JS_MBM, CARDNO, "
                             "ICNO, HYCARD, KST, KYE, KJF, KKDATE, XFSUM, LDATE, KZ, ZCARDNO) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {m.id, m.bm, m.name, QStringLiteral("HY%1").arg(m.id), m.sex, m.bday, m.bdType, m.tel, m.opened,
               m.referrer.isEmpty() ? QVariant() : QVariant(m.referrer), m.cardNo,
               m.icNo.isEmpty() ? QVariant() : QVariant(m.icNo), types[m.type].bm, m.state, money(m.balance),
               m.points, m.validFrom, money(m.spent), m.lastSale.isEmpty() ? QVariant() : QVariant(m.lastSale),
               m.affiliated ? 1 : 0, m.affiliated ? QVariant(members[size_t(m.main)].cardNo) : QVariant()});
        for (auto c = m.counts.begin(); c != m.counts.end(); ++c) {
            qint64 price = 0;
            for (const Item &it : items)
                if (it.bm == c.key()) price = it.price;
            w.run(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG) VALUES (?, ?, ?, ?)"),
                  {m.bm, c.key(), c.value(), money(price)});
        }
        ++counts.members;
    }
    for (const Product &p : products)
        w.run(QStringLiteral("UPDATE BASE_CP SET FKC = ? WHERE BM = ?"), {p.stock, p.bm});
}

// Writes the catalogue, spreads the bills and new members over the days by weight, then plays the
// days one by one. Within a day the order matters: goods come in before they are sold, and the
// stocktaking and wages come after the day's last bill.
void Generator::run()
{
    catalogue();
    const QDate first = o.lastDay.addYears(-5).addDays(1);
    const int days = int(first.daysTo(o.lastDay)) + 1;
    // Day weights: growth over the years, busy weekends and holidays.
    std::vector<double> weight(static_cast<size_t>(days));
    // The weights are added up beforehand so that each day's share is weight / sum and the shares
    // together give the totals asked for.
    double sum = 0;
    for (int i = 0; i < days; ++i) {
        const QDate d = first.addDays(i);
        // Grows evenly from 0.6 to nearly 1.4 across the five years. The factors below multiply,
        // so a weekend day in a holiday weighs 1.5 * 1.7 = 2.55 times as much.
        double f = 0.6 + 0.8 * i / days;
        if (d.dayOfWeek() >= 6) f *= 1.5;
        if ((d.month() == 10 && d.day() <= 7) || (d.month() == 5 && d.day() <= 3) || (d.month() == 1 && d.day() == 1) ||
            (d.month() == 2 && d.day() <= 10))
            f *= 1.7;
        weight[size_t(i)] = f;
        sum += f;
    }
    const double totalBills = 306000.0 * o.scale, totalMembers = 20000.0 * o.scale;
    // A tenth of the members is opened on the first day, 2000 of 20000 at full scale. The other
    // nine tenths follow the weights.
    double billCarry = 0, memberCarry = totalMembers * 0.1; // the clientele the shop started with
    // One transaction for the whole history, which spares SQLite a commit per statement. The
    // catalogue is written before it opens.
    Transaction t(m_db);
    for (int i = 0; i < days; ++i) {
        const QDate d = first.addDays(i);
        if (d.day() == 1 || i == 0) monthStart(d);
        memberCarry += totalMembers * 0.9 * weight[size_t(i)] / sum;
        // Only whole members are opened and the fraction waits: two days of 0.6 each open nobody
        // on the first and one on the second, with 0.2 left over. Bills are carried on the same
        // way.
        while (memberCarry >= 1) {
            openMember(d, 540 + r.below(720));
            memberCarry -= 1;
        }
        cardOperations(d);
        billCarry += totalBills * weight[size_t(i)] / sum;
        const int n = int(billCarry);
        billCarry -= n;
        std::vector<int> minutes(static_cast<size_t>(n));
        for (int &mnt : minutes) mnt = 570 + r.below(720); // 09:30 to 21:30
        // Sorted so that bill IDs, given out in order of writing, also rise with the time of day.
        std::sort(minutes.begin(), minutes.end());
        for (int mnt : minutes) bill(d, mnt);
        dayExtras(d);
        // Runs on the last day too, even in the middle of a month, so that the commissions earned
        // by then reach a wage row.
        if (d.addDays(1).day() == 1 || d == o.lastDay) monthEnd(d);
    }
    finish();
    t.commit();
}

} // namespace

// Creates the folders and an empty database, sets the shop's own records, then lets a Generator
// fill it. Returns false with the reason in *error; *counts is filled only when the whole run went
// through.
bool BenchShop::Generate(const Options &options, QString *error, Counts *counts)
{
    const QDir folder(options.folder);
    const QString file = folder.filePath(QStringLiteral("Data/Veve.db"));
    // Tested before anything is created, so a folder that already has a database is left as it is.
    if (QFileInfo::exists(file)) {
        if (error) *error = QStringLiteral("数据库已存在，不会覆盖：") + file;
        return false;
    }
    for (const char *sub : {"Data", "DataBK", "Rpt"})
        if (!folder.mkpath(QLatin1String(sub))) {
            if (error) *error = QStringLiteral("无法建立文件夹：") + folder.filePath(QLatin1String(sub));
            return false;
        }
    if (!Schema::CreateDatabase(file, error)) return false;
    const QString connection = QStringLiteral("benchshop");
    bool done = false;
    {
        // The surrounding block ends this handle, the generator and its prepared queries before
        // Close below. Qt wants no handle or query left on a connection when it is removed.
        QSqlDatabase db = Db::Open(file, connection, error);
        if (!db.isValid()) return false;
        try {
            // Spares waiting for the disk, at the price that a power cut could damage the
            // half-made file. It stands before the transactions because SQLite does not change
            // this setting inside one.
            Db::Exec(db, QStringLiteral("PRAGMA synchronous=OFF"));
            {
                // Closed by its block before the generator starts, which opens a transaction of
                // its own; SQLite does not nest them.
                Transaction t(db);
                Db::Exec(db, QStringLiteral("UPDATE BASE_REG SET NAME = ?, DTEL = ?, DADDR = ?"),
                         {QStringLiteral("基准测试美发店"), QStringLiteral("010-88886666"), QStringLiteral("测试路1号")});
                Db::Exec(db, QStringLiteral("UPDATE BASE_USER SET NAME = ?, PWD = ? WHERE ID = 1"),
                         {AdminName, UserDigests::Admin()});
                StoreDbPasswordDigest(db, ConfiguredDbPassword());
                t.commit();
            }
            Generator g(options, db);
            g.run();
            // Collects the statistics SQLite's planner chooses indexes by. It has to come after
            // the data, or it would describe empty tables.
            Db::Exec(db, QStringLiteral("ANALYZE"));
            if (counts) *counts = g.counts;
            done = true;
        } catch (const AppError &e) {
            if (error) *error = e.message();
        }
    }
    Db::Close(connection);
    return done;
}

namespace {
// Each row the statement gives is one failure, described by its columns.
void failures(const QSqlDatabase &db, const QString &what, const QString &sql, QStringList *out)
{
    QSqlQuery q = Db::Exec(db, sql);
    int shown = 0;
    while (q.next()) {
        // Five rows are listed and a sixth only adds the dots, so one broken rule cannot flood the
        // report.
        if (++shown > 5) {
            out->append(what + QStringLiteral(": ..."));
            break;
        }
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i) cols << q.value(i).toString();
        out->append(what + QStringLiteral(": ") + cols.join(QStringLiteral(", ")));
    }
}
} // namespace

// Runs each rule as a query that returns the rows breaking it and gathers what failures()
// describes. When the database cannot be opened, the list holds just that reason.
QStringList BenchShop::Check(const QString &databaseFile)
{
    QStringList out;
    const QString connection = QStringLiteral("benchshop-check");
    {
        QString error;
        QSqlDatabase db = Db::Open(databaseFile, connection, &error);
        if (!db.isValid()) return {error};
        try {
            const QString integrity = Db::Scalar(db, QStringLiteral("PRAGMA integrity_check")).toString();
            if (integrity != QStringLiteral("ok")) out << QStringLiteral("integrity_check: ") + integrity;
            // A settled bill's payments, with its valid repayments, add up to its amount due.
            failures(db, QStringLiteral("bill payments"),
                     QStringLiteral(
                         "SELECT d.DNO, d.M_YS FROM XS_DAN d WHERE d.DSTATUS = '1002' AND (CASE WHEN d.M_MD > 0 "
                         "THEN ROUND(d.M_MD * 100) <> ROUND(d.M_YS * 100) ELSE ROUND((d.M_XJ + d.M_HY + d.M_XY + "
                         "d.M_DJ - d.M_ZL + d.M_KQ + d.M_DX + IFNULL((SELECT SUM(h.HKM) FROM KHHK_LOG h WHERE "
                         "h.DNO = d.DNO AND h.QK_TYPE = '1001' AND h.STATUS = 0), 0)) * 100) <> ROUND(d.M_YS * 100) "
                         "END OR ROUND(d.M_YS * 100) <> ROUND((d.M_HJ - d.M_YH) * 100) OR ROUND(d.M_HJ * 100) <> "
                         "ROUND((d.M_FWS + d.M_CPS) * 100))"),
                     &out);
            // Both sides are rounded to whole cents, since sums of stored fractions may differ in
            // the last bits. Services paid by count (JCXF = 1) are left out, as bill() leaves them
            // out, and IFNULL covers bills without lines.
            failures(db, QStringLiteral("bill subtotals"),
                     QStringLiteral("SELECT d.DNO FROM XS_DAN d WHERE ROUND(d.M_FWS * 100) <> ROUND(IFNULL((SELECT "
                                    "SUM(CP_HJ) FROM XS_CPS c WHERE c.DNO = d.DNO AND c.CP_LB = '1001' AND c.JCXF = 0), "
                                    "0) * 100) OR ROUND(d.M_CPS * 100) <> ROUND(IFNULL((SELECT SUM(CP_HJ) FROM XS_CPS c "
                                    "WHERE c.DNO = d.DNO AND c.CP_LB = '1002'), 0) * 100)"),
                     &out);
            // A card's balance is what its journal and its card payments leave.
            failures(db, QStringLiteral("card balance"),
                     QStringLiteral(
                         "SELECT k.BM, k.KYE FROM BASE_KH k WHERE ROUND(IFNULL(k.KYE, 0) * 100) <> ROUND((IFNULL("
                         "(SELECT SUM(CASE WHEN l.KST = 9 THEN -l.KCK WHEN l.KST IN (1, 4, 8) THEN l.KCK ELSE 0 END) "
                         "FROM KHCARD_LOG l WHERE l.BM = k.BM), 0) - "
                         "IFNULL((SELECT SUM(d.M_HY) FROM XS_DAN d WHERE d.KH_ID = k.BM AND d.DSTATUS = '1002'), 0)) "
                         "* 100)"),
                     &out);
            // Opened with 30 counts, given 5 more and 2 spent on settled bills, a card must have
            // 33 left. The money row of a count deposit names no item and is passed over.
            failures(db, QStringLiteral("card counts"),
                     QStringLiteral(
                         "SELECT k.BM FROM BASE_KH k WHERE IFNULL((SELECT SUM(YC) FROM BASE_KH_JC j WHERE j.BM = "
                         "k.BM), 0) <> IFNULL((SELECT SUM(l.KYC) FROM KHCARD_LOG l WHERE l.BM = k.BM AND (l.KST = 1 "
                         "OR (l.KST = 4 AND l.CCXM IS NOT NULL))), 0) - IFNULL((SELECT SUM(c.CP_COU) FROM XS_CPS c "
                         "JOIN XS_DAN d ON d.DNO = c.DNO WHERE d.KH_ID = k.BM AND d.DSTATUS = '1002' AND c.JCXF = "
                         "1), 0)"),
                     &out);
            // Stock on hand is what the audited documents and the consumables used leave.
            failures(db, QStringLiteral("stock on hand"),
                     QStringLiteral(
                         "SELECT p.BM, p.FKC FROM BASE_CP p WHERE p.FKC <> IFNULL((SELECT SUM(CASE h.DLB WHEN 1 "
                         "THEN c.CP_COU WHEN 2 THEN -c.CP_COU ELSE 0 END) FROM JXC_CPS c JOIN JXC_DAN h ON h.RU_DNO = "
                         "c.CP_DNO WHERE c.BM = p.BM AND h.DSTATUS = '1002'), 0) - IFNULL((SELECT SUM(x.CP_COU) FROM "
                         "XS_XHS x JOIN XS_DAN d ON d.DNO = x.DNO WHERE x.CP_BM = p.BM AND d.DSTATUS = '1002'), 0)"),
                     &out);
            // Numbers are what the numbering services give: the digits of a bill
            // are its ID, of a document the highest earlier ID of its kind plus one.
            failures(db, QStringLiteral("bill number"),
                     QStringLiteral("SELECT DNO FROM XS_DAN WHERE CAST(substr(DNO, 11) AS INTEGER) <> ID OR "
                                    "substr(DNO, 3, 8) <> replace(substr(RU_DATE, 1, 10), '-', '')"),
                     &out);
            // LAG gives the previous ID among documents of the same kind and null for the first,
            // which must then have digits 0. The digits start at place 11, after two letters and
            // eight digits of date.
            failures(db, QStringLiteral("document number"),
                     QStringLiteral("SELECT RU_DNO FROM (SELECT RU_DNO, DLB, LAG(ID) OVER (PARTITION BY DLB "
                                    "ORDER BY ID) AS PREV FROM JXC_DAN) WHERE CAST(substr(RU_DNO, 11) AS INTEGER) <> "
                                    "IFNULL(PREV + 1, 0) OR substr(RU_DNO, 1, 2) <> CASE DLB WHEN 1 THEN 'RK' WHEN 2 "
                                    "THEN 'CK' ELSE 'PD' END"),
                     &out);
            failures(db, QStringLiteral("member code"),
                     QStringLiteral("SELECT BM FROM BASE_KH WHERE BM <> 'K' || ID"), &out);
            // Every line, journal row and document line belongs to a head.
            failures(db, QStringLiteral("bill line without a bill"),
                     QStringLiteral("SELECT c.ID FROM XS_CPS c WHERE NOT EXISTS (SELECT 1 FROM XS_DAN d WHERE "
                                    "d.DNO = c.DNO) UNION ALL SELECT x.ID FROM XS_XHS x WHERE NOT EXISTS (SELECT 1 "
                                    "FROM XS_DAN d WHERE d.DNO = x.DNO)"),
                     &out);
            failures(db, QStringLiteral("document line without a document"),
                     QStringLiteral("SELECT c.ID FROM JXC_CPS c WHERE NOT EXISTS (SELECT 1 FROM JXC_DAN h WHERE "
                                    "h.RU_DNO = c.CP_DNO)"),
                     &out);
            // Journal rows of cancelled members stay; every other one names a
            // member, under its own or an earlier card number.
            failures(db, QStringLiteral("journal row without a member"),
                     QStringLiteral("SELECT l.ID FROM KHCARD_LOG l WHERE NOT EXISTS (SELECT 1 FROM BASE_KH k WHERE "
                                    "k.BM = l.BM) AND NOT EXISTS (SELECT 1 FROM KHCARD_LOG c WHERE c.BM = l.BM AND "
                                    "c.KST = 3)"),
                     &out);
            // Lines hold services and products alike, so the code has to be missing from both
            // tables to count as unknown.
            failures(db, QStringLiteral("bill line of an unknown item"),
                     QStringLiteral("SELECT c.ID FROM XS_CPS c WHERE NOT EXISTS (SELECT 1 FROM BASE_FW f WHERE "
                                    "f.BM = c.BM) AND NOT EXISTS (SELECT 1 FROM BASE_CP p WHERE p.BM = c.BM)"),
                     &out);
            // Joined to settled bills only: a stock-out tied to a held or cancelled bill is
            // reported as well.
            failures(db, QStringLiteral("stock-out without its bill"),
                     QStringLiteral("SELECT h.RU_DNO FROM JXC_DAN h WHERE h.DY_DNO IS NOT NULL AND NOT EXISTS "
                                    "(SELECT 1 FROM XS_DAN d WHERE d.DNO = h.DY_DNO AND d.DSTATUS = '1002')"),
                     &out);
        } catch (const AppError &e) {
            // An exception ends the remaining checks, and its message joins the failures found so
            // far.
            out << e.message();
        }
    }
    Db::Close(connection);
    return out;
}
