// The cashier's money rules: rounding by division, the line total under each
// rounding setting, the change, and the texts written for the same values.
#include "cashier/SalesBill.h"
#include "core/Rounding.h"
#include "support/TestSupport.h"

#include <optional>

// Table-driven tests of the money arithmetic. Each slot ending in _data builds a table of named
// rows, and Qt Test runs the slot of the same name once per row with those values. Doubles go into
// Rounding and SalesBill, and the results are mostly compared as text through shown(), so a
// last-bit difference in a double does not fail a row. The rows share no state, so one can be
// added or removed without touching the others. The expected values fix how ties are settled,
// which differs between the calculated amounts and the printed texts.
class TestMoneyRules : public QObject
{
    Q_OBJECT

    // A result as the cents it stands for and at 15 significant digits, so a
    // result one unit in the last place away from the literal still matches.
    static QString shown(double v) { return Rounding::PlainText(v); }

private Q_SLOTS:
    void roundByDivision_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("rounded");
        // 0.125, 0.375 and 0.875 are exact in binary, so they sit on a true half cent, and the
        // division rule takes them down: 0.125 becomes 0.12.
        QTest::newRow("0.125: binary half goes down") << 0.125 << 2 << "0.12";
        QTest::newRow("0.375: binary half goes down") << 0.375 << 2 << "0.37";
        QTest::newRow("0.875: binary half goes down") << 0.875 << 2 << "0.87";
        QTest::newRow("0.135: stored above the half") << 0.135 << 2 << "0.14";
        // 0.005 and 0.01 / 2 are the same double, because halving changes just the exponent. The
        // value is therefore a tie for this rule and goes down to 0, not up to 0.01.
        QTest::newRow("0.005: exactly half of the factor") << 0.005 << 2 << "0";
        QTest::newRow("12.25 to one decimal") << 12.25 << 1 << "12.2";
        QTest::newRow("12.75 to one decimal") << 12.75 << 1 << "12.7";
        QTest::newRow("12.35 to one decimal, stored below") << 12.35 << 1 << "12.3";
        QTest::newRow("plain cents stay") << 88.8 << 2 << "88.8";
        QTest::newRow("third of a cent") << 89.991 << 2 << "89.99";
        // The sign does not change the size of the result: 0.135 gives 0.14 and -0.135 gives
        // -0.14.
        QTest::newRow("negative") << -0.135 << 2 << "-0.14";
        QTest::newRow("large") << 1234567.891 << 2 << "1234567.89";
        // 0.1 + 0.2 is stored slightly above 0.3. Rounding to cents removes that excess.
        QTest::newRow("sum of tenths") << 0.1 + 0.2 << 2 << "0.3";
    }
    void roundByDivision()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, rounded);
        const double r = Rounding::RoundByDivision(value, decimals);
        QCOMPARE(shown(r), rounded);
        // Compared once more as whole cents, so the number itself is checked and not just its
        // text. For the one-decimal rows this still holds: 12.2 is 1220 cents on both sides.
        QCOMPARE(Rounding::ToCents(r), Rounding::ToCents(rounded.toDouble()));
    }

    // SY_SSWR: "0" two decimals, "1" RoundHalfUp, "2" one decimal, "3" whole
    // number as text (halves away from zero), anything else leaves the total.
    void lineTotal_data()
    {
        // Counts are written as qint64(1) in the rows because Qt Test checks the type of each
        // value against its column, and a plain 1 would be an int.
        QTest::addColumn<qint64>("count");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("total"); // empty: not set

        QTest::newRow("12.5 under 1") << qint64(1) << 12.5 << 1.0 << "1" << "13";
        QTest::newRow("12.5 under 3") << qint64(1) << 12.5 << 1.0 << "3" << "13";
        QTest::newRow("12.6 under 3 is not cut") << qint64(1) << 12.6 << 1.0 << "3" << "13";
        QTest::newRow("12.4 under 3") << qint64(1) << 12.4 << 1.0 << "3" << "12";
        QTest::newRow("12.4 under 1") << qint64(1) << 12.4 << 1.0 << "1" << "12";
        // 12.45 separates the two whole-number settings: "1" gives 13 and "3" gives 12. They agree
        // on 12.4, 12.5 and, for "3", on the usual rounding of 12.6, so this pair of rows is what
        // stops one being swapped for the other.
        QTest::newRow("12.45 under 1 rounds up") << qint64(1) << 12.45 << 1.0 << "1" << "13";
        QTest::newRow("12.45 under 3") << qint64(1) << 12.45 << 1.0 << "3" << "12";
        QTest::newRow("12.25 under 2") << qint64(1) << 12.25 << 1.0 << "2" << "12.2";
        QTest::newRow("12.75 under 2") << qint64(1) << 12.75 << 1.0 << "2" << "12.7";
        QTest::newRow("12.35 under 2") << qint64(1) << 12.35 << 1.0 << "2" << "12.3";
        QTest::newRow("0.125 under 0") << qint64(1) << 0.125 << 1.0 << "0" << "0.12";
        QTest::newRow("0.375 under 0") << qint64(1) << 0.375 << 1.0 << "0" << "0.37";
        QTest::newRow("0.135 under 0") << qint64(1) << 0.135 << 1.0 << "0" << "0.14";
        QTest::newRow("0.005 under 0") << qint64(1) << 0.005 << 1.0 << "0" << "0";
        // 3 x 33.33 x 0.9 = 89.991, which two decimals bring to 89.99.
        QTest::newRow("discounted count") << qint64(3) << 33.33 << 0.9 << "0" << "89.99";
        QTest::newRow("discount 0.88") << qint64(1) << 100.0 << 0.88 << "0" << "88";
        // A count of 0 still sets a total, namely 0. That is a different result from an unknown
        // setting, which gives no value.
        QTest::newRow("no count") << qint64(0) << 100.0 << 1.0 << "0" << "0";
        QTest::newRow("unknown setting") << qint64(1) << 12.5 << 1.0 << "4" << "";
        QTest::newRow("empty setting") << qint64(1) << 12.5 << 1.0 << "" << "";
    }
    void lineTotal()
    {
        QFETCH(qint64, count);
        QFETCH(double, price);
        QFETCH(double, factor);
        QFETCH(QString, mode);
        QFETCH(QString, total);
        const std::optional<double> t = SalesBill::LineTotal(count, price, factor, mode);
        // An empty expected text stands for an empty optional, so "no total" cannot be mistaken
        // for a total of 0.
        if (total.isEmpty()) {
            QVERIFY(!t);
        } else {
            // QVERIFY leaves the slot when it fails, so the optional is not dereferenced while
            // empty.
            QVERIFY(t);
            QCOMPARE(shown(*t), total);
        }
    }

    // The texts on the same values: Text2 rounds the decimal digits (halves
    // away from zero, unlike printf), the whole-number text of "3", and the
    // plain text of messages.
    void texts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text2");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("plain");
        // The printed text and the calculated amount part here: Text2 writes 0.13 for 0.125, while
        // RoundByDivision gives 0.12. Text2 of an unrounded value can thus show a cent more than
        // the stored total.
        QTest::newRow("0.125") << 0.125 << "0.13" << "0" << "0.125";
        QTest::newRow("0.375") << 0.375 << "0.38" << "0" << "0.375";
        QTest::newRow("0.135") << 0.135 << "0.14" << "0" << "0.135";
        QTest::newRow("0.005") << 0.005 << "0.01" << "0" << "0.005";
        QTest::newRow("12.25") << 12.25 << "12.25" << "12" << "12.25";
        QTest::newRow("12.35") << 12.35 << "12.35" << "12" << "12.35";
        QTest::newRow("12.5") << 12.5 << "12.50" << "13" << "12.5";
        QTest::newRow("12.6") << 12.6 << "12.60" << "13" << "12.6";
        QTest::newRow("12.4") << 12.4 << "12.40" << "12" << "12.4";
        QTest::newRow("370") << 370.0 << "370.00" << "370" << "370";
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.30" << "0" << "0.3";
        // Away from zero means downwards for a negative value: -12.5 becomes -13, not -12.
        QTest::newRow("-12.5") << -12.5 << "-12.50" << "-13" << "-12.5";
        QTest::newRow("small, no exponent") << 0.0000012 << "0.00" << "0" << "0.0000012";
        QTest::newRow("large, no exponent") << 1e15 << "1000000000000000.00" << "1000000000000000"
                                            << "1000000000000000";
        // The value has 16 digits and is read at 15, so the last 6 rounds the digit before it up
        // and a 0 takes its place: ...3456 becomes ...3460 in all three texts.
        QTest::newRow("16 digits read at 15") << 1234567890123456.0 << "1234567890123460.00"
                                              << "1234567890123460" << "1234567890123460";
        QTest::newRow("zero") << 0.0 << "0.00" << "0" << "0";
    }
    void texts()
    {
        QFETCH(double, value);
        QFETCH(QString, text2);
        QFETCH(QString, whole);
        QFETCH(QString, plain);
        QCOMPARE(Rounding::Text2(value), text2);
        QCOMPARE(Rounding::DecimalText(value, 0, Rounding::Tie::HalfAwayFromZero), whole);
        QCOMPARE(Rounding::PlainText(value), plain);
    }

    // M_ZL = cash + member card + bank card + vouchers - (due - debt - points
    // as cash), to two decimals by division.
    void change_data()
    {
        // The order of the four amounts matters, as change() passes them on by index. A row needs
        // all four, with 0 for a means of payment not used.
        QTest::addColumn<QList<double>>("paid"); // cash, member card, bank card, vouchers
        QTest::addColumn<double>("due");
        QTest::addColumn<double>("debt");
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("change");
        QTest::newRow("cash") << QList<double>{100, 0, 0, 0} << 88.5 << 0.0 << 0.0 << "11.5";
        QTest::newRow("split exactly") << QList<double>{50, 30, 20, 0} << 100.0 << 0.0 << 0.0 << "0";
        QTest::newRow("vouchers") << QList<double>{0, 0, 0, 120} << 100.0 << 0.0 << 0.0 << "20";
        QTest::newRow("debt") << QList<double>{70, 0, 0, 0} << 100.0 << 30.0 << 0.0 << "0";
        QTest::newRow("points as cash") << QList<double>{80, 0, 0, 0} << 100.0 << 0.0 << 20.0 << "0";
        // 200 - (150 - 30 - 20) = 100: debt and points both lower what has to be paid.
        QTest::newRow("debt and points") << QList<double>{200, 0, 0, 0} << 150.0 << 30.0 << 20.0 << "100";
        // A payment that falls short gives a negative change, 50 - 100 = -50. It is not cut off at
        // 0.
        QTest::newRow("short") << QList<double>{50, 0, 0, 0} << 100.0 << 0.0 << 0.0 << "-50";
        QTest::newRow("binary tenths") << QList<double>{0.3, 0, 0, 0} << 0.1 << 0.0 << 0.0 << "0.2";
        // 100 - 33.333 = 66.667, so the fraction of a cent in the due amount is rounded in the
        // change: 66.67.
        QTest::newRow("sub-cent due") << QList<double>{100, 0, 0, 0} << 33.333 << 0.0 << 0.0 << "66.67";
    }
    void change()
    {
        QFETCH(QList<double>, paid);
        QFETCH(double, due);
        QFETCH(double, debt);
        QFETCH(double, points);
        QFETCH(QString, change);
        QCOMPARE(shown(SalesBill::Change(paid[0], paid[1], paid[2], paid[3], due, debt, points)), change);
    }
};

// The .moc include below is needed because a class with Q_OBJECT is declared in a .cpp file, so
// its generated code has to be compiled along with it.
SALON_TEST_MAIN(TestMoneyRules)
#include "tst_money_rules.moc"
