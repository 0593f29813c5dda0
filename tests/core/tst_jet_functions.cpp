// The SQL functions registered on every connection, against Jet's results.
#include "core/CardExpiry.h"
#include "core/JetFunctions.h"
#include "core/Rounding.h"
#include "support/TestShop.h"

#include <QRandomGenerator>
#include <cmath>
#include <cstring>

namespace {
// A printable marker for SQL NULL. An empty string is a legal result too, so expecting "" for NULL
// would let the two be mistaken for each other.
const QString Null = QStringLiteral("<null>");
}

// Two kinds of proof live here. sql() compares expressions with results written out by hand, while
// the tests named "Agree" send the same input through a SQL statement and through the C++ function
// behind the rule, and want one answer from both. A rule changed on one side only therefore fails
// here.
class TestJetFunctions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sql_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        // The expression goes through fromUtf8 because some rows hold Chinese text, which a
        // Latin-1 reading would turn into other characters and, for LEN, into another count.
        auto row = [](const char *name, const char *expr, const QString &expected) {
            QTest::newRow(name) << QString::fromUtf8(expr) << expected;
        };
        // FORMAT of dates, patterns in any case.
        row("format day", "FORMAT('2024-03-05 14:07:09','yyyy-mm-dd')", QStringLiteral("2024-03-05"));
        row("format day upper", "FORMAT('2024-03-05 14:07:09','YYYY-MM-DD')", QStringLiteral("2024-03-05"));
        row("format mixed case", "FORMAT('2024-03-05 14:07:09','yyyy-mm-DD')", QStringLiteral("2024-03-05"));
        row("format month", "FORMAT('2024-03-05','yyyy-mm')", QStringLiteral("2024-03"));
        row("format birthday", "FORMAT('1990-12-09 00:00:00','mm-dd')", QStringLiteral("12-09"));
        row("format year", "FORMAT('2024-03-05','yyyy')", QStringLiteral("2024"));
        row("format time", "FORMAT('2024-03-05 14:07:09','hh:nn:ss')", QStringLiteral("14:07:09"));
        // The same letters mean two things: after an hour, mm gives the minutes 07, while in a
        // pattern without an hour, as in "format month", they give the month 03.
        row("format m after hour is minutes", "FORMAT('2024-03-05 14:07:09','hh:mm')", QStringLiteral("14:07"));
        row("format stamp", "FORMAT('2024-03-05 04:07:09','yyyy-mm-dd hh:nn:ss')",
            QStringLiteral("2024-03-05 04:07:09"));
        row("format null", "FORMAT(NULL,'yyyy-mm-dd')", Null);
        // FORMAT of numbers: two decimals, ties away from zero.
        row("money", "FORMAT(1234.5,'#0.00')", QStringLiteral("1234.50"));
        // The double nearest to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67. Getting 2.68 needs the tie to be judged on the decimal digits.
        row("money tie", "FORMAT(2.675,'#0.00')", QStringLiteral("2.68"));
        row("money small negative", "FORMAT(-0.005,'#0.00')", QStringLiteral("-0.01"));
        row("money zero", "FORMAT(0,'#0.00')", QStringLiteral("0.00"));
        row("money from text", "FORMAT('12.3','#0.00')", QStringLiteral("12.30"));
        row("money thousands", "FORMAT(1234567.891,'#,##0.00')", QStringLiteral("1,234,567.89"));
        // The blank at the end of the pattern is literal text and comes out with the number. The #
        // places print nothing when there is no digit for them, so 0.9 gives one leading zero and
        // not three.
        row("money with a trailing blank", "FORMAT(0.9,'##0.00 ')", QStringLiteral("0.90 "));
        // DateDiff counts boundaries.
        row("days across midnight", "DATEDIFF('d','2024-01-31 23:59:59','2024-02-01 00:00:00')", QStringLiteral("1"));
        // 2024 is a leap year, so going back from 1 March to 28 February crosses two midnights.
        // The sign tells that the second date is the earlier one.
        row("days backwards", "DATEDIFF('d','2024-03-01','2024-02-28')", QStringLiteral("-2"));
        row("months across a month end", "DATEDIFF('m','2024-01-31','2024-02-01')", QStringLiteral("1"));
        row("years across new year", "DATEDIFF('yyyy','2023-12-31','2024-01-01')", QStringLiteral("1"));
        row("hours across the hour", "DATEDIFF('h','2024-01-01 10:59:59','2024-01-01 11:00:00')", QStringLiteral("1"));
        // 59 seconds pass but the minute stays 10:00, so the count is 0. The row above has a
        // single second between its times and counts 1, because the hour changes.
        row("minutes within one", "DATEDIFF('n','2024-01-01 10:00:00','2024-01-01 10:00:59')", QStringLiteral("0"));
        // 2 March 2024 is a Saturday, and weeks begin on Sunday, so one day's step counts as a
        // week. The next row covers six days from Sunday to Saturday and counts none.
        row("weeks saturday to sunday", "DATEDIFF('ww','2024-03-02','2024-03-03')", QStringLiteral("1"));
        row("weeks sunday to saturday", "DATEDIFF('ww','2024-03-03','2024-03-09')", QStringLiteral("0"));
        // This relies on the clock that sql() fixes at 2024-03-01 09:15:30. Less than ten full
        // days remain until midnight of the 11th, but ten midnights are crossed.
        row("days to now", "DATEDIFF('d',NOW(),'2024-03-11')", QStringLiteral("10"));
        row("datediff null", "DATEDIFF('d',NULL,NOW())", Null);
        // DateAdd clamps to the month's end.
        row("month end leap", "DATEADD('m',1,'2024-01-31')", QStringLiteral("2024-02-29 00:00:00"));
        row("month end common", "DATEADD('m',1,'2023-01-31')", QStringLiteral("2023-02-28 00:00:00"));
        row("leap day plus a year", "DATEADD('yyyy',1,'2024-02-29')", QStringLiteral("2025-02-28 00:00:00"));
        row("back a day", "DATEADD('d',-1,'2024-03-01 08:30:00')", QStringLiteral("2024-02-29 08:30:00"));
        // 2.5 becomes 2 months and gives 15 March. Rounding the half up would add 3 months and
        // give 15 April.
        row("count rounds to even", "DATEADD('m',2.5,'2024-01-15')", QStringLiteral("2024-03-15 00:00:00"));
        // The day number is kept where the target month has it: 28 February 2023 was a month's
        // end, yet a year later the result is the 28th and not the 29th.
        row("expiry expression", "FORMAT(DATEADD('m',12,'2023-02-28 10:00:00'),'YYYY-MM-DD')",
            QStringLiteral("2024-02-28"));
        // ROUND: ties to the even digit.
        row("round 2.5", "ROUND(2.5)", QStringLiteral("2"));
        row("round 3.5", "ROUND(3.5)", QStringLiteral("4"));
        row("round -2.5", "ROUND(-2.5)", QStringLiteral("-2"));
        // 0.125 is exact in binary, so this is a true tie, and the even digit 2 stays. In the next
        // row the digit before the 5 is 3, which is odd, so 0.135 goes up to 0.14.
        row("round 0.125", "ROUND(0.125,2)", QStringLiteral("0.12"));
        row("round 0.135", "ROUND(0.135,2)", QStringLiteral("0.14"));
        row("round not a tie", "ROUND(12.3456,2)", QStringLiteral("12.35"));
        // The 10.0 matters: SQLite divides two integers as integers, and 10/3 would hand 3 to
        // ROUND.
        row("round ratio", "ROUND(10.0/3,2)", QStringLiteral("3.33"));
        row("round null", "ROUND(NULL,2)", Null);
        // STR: the sign place.
        row("str positive", "STR(42)", QStringLiteral(" 42"));
        row("str negative", "STR(-3)", QStringLiteral("-3"));
        // STR leaves out the zero before the point, and the blank in front is the place of the
        // sign.
        row("str fraction", "STR(0.5)", QStringLiteral(" .5"));
        row("str trimmed", "TRIM(STR(99+1))", QStringLiteral("100"));
        // MAX over no rows is NULL, NULL + 1 is NULL, and both STR and TRIM must pass it on. A
        // caller can then tell "no number yet" from a real one.
        row("str of nothing", "TRIM(STR((SELECT MAX(ID)+1 FROM XS_DAN)))", Null);
        // The clock.
        row("now", "NOW()", QStringLiteral("2024-03-01 09:15:30"));
        row("date", "DATE()", QStringLiteral("2024-03-01 00:00:00"));
        // Others the statements use.
        row("iif", "IIF(1>0,'a','b')", QStringLiteral("a"));
        row("mid", "MID('abcdef',2,3)", QStringLiteral("bcd"));
        // LEN counts characters: the two here take six bytes in UTF-8.
        row("len chinese", "LEN('美发')", QStringLiteral("2"));
        // The arguments are pairs of condition and value, and the first pair whose condition holds
        // gives the result. When none holds the result is NULL, as the next row shows.
        row("switch", "SWITCH(0,'a',1,'b')", QStringLiteral("b"));
        row("switch none", "SWITCH(0,'a')", Null);
    }
    void sql()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        // The clock has to be fixed before the statement runs, since NOW() and DATE() are compared
        // with literal times.
        FixedClock clock(QStringLiteral("2024-03-01 09:15:30"));
        TestShop shop;
        const QVariant v = shop.scalar(QStringLiteral("SELECT ") + expression);
        // toString() of a NULL is an empty string, so NULL is turned into the marker before the
        // comparison.
        QCOMPARE(v.isNull() ? Null : v.toString(), expected);
    }

    // The functions read stored dates and plain numbers on a path of their
    // own; every argument must give what the general functions give.
    void storedFormsAgree_data()
    {
        // The column is a QVariant so that text, whole number, real and NULL keep their types up
        // to the binding; the function sees the type as well as the value.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("pattern");
        const QStringList patterns = {QStringLiteral("yyyy-mm-dd"), QStringLiteral("YYYY-MM"), QStringLiteral("yyyy"),
                                      QStringLiteral("mm-dd"),      QStringLiteral("hh:nn:ss"), QStringLiteral("yyyy-mm-dd hh:nn:ss"),
                                      QStringLiteral("yyyy年mm月"), QStringLiteral("ddd"), QStringLiteral("#0.00"),
                                      QStringLiteral("#,##0.00"),   QStringLiteral("##0.00 "), QStringLiteral("")};
        // Besides plain stamps there are near misses that a quick reader could wrongly take for
        // the stored form: a day that does not exist, hour 24, a leading blank, slashes, and a
        // year with a leading zero. Numbers meet date patterns and dates meet number patterns, 13
        // values by 12 patterns.
        const QVariantList values = {QStringLiteral("2024-03-05 14:07:09"), QStringLiteral("2024-03-05"),
                                     QStringLiteral("2024-02-30"),          QStringLiteral("2024-02-29 24:00:00"),
                                     QStringLiteral(" 2024-03-05"),         QStringLiteral("2024/03/05"),
                                     QStringLiteral("0999-01-01 00:00:00"), QStringLiteral("12.345"),
                                     qint64(42),                            2.675,
                                     -0.004,                                1e16,
                                     QVariant()};
        for (const QVariant &v : values)
            for (const QString &p : patterns)
                QTest::addRow("%s | %s", qPrintable(v.isNull() ? QStringLiteral("null") : v.toString()), qPrintable(p))
                    << v << p;
    }
    void storedFormsAgree()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, pattern);
        TestShop shop;
        const QVariant sql = shop.scalar(QStringLiteral("SELECT FORMAT(?, ?)"), {value, pattern});
        const QVariant general = Jet::Format(value, pattern);
        // Nullness is compared on its own, because a null and an empty result both read as "" in
        // the next comparison.
        QCOMPARE(sql.isNull(), general.isNull());
        QCOMPARE(sql.toString(), general.toString());
    }

    void storedDatesAgree_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // "D" and " d " check that letter case and surrounding blanks in the interval are treated
        // alike on both paths. The pairs include reversed dates, a day that does not exist and a
        // time without seconds.
        for (const char *interval : {"d", "D", "m", "yyyy", "ww", "h", "n", "s", " d "})
            for (const auto &[a, b] : {std::pair{"2024-01-31 23:59:59", "2024-03-01"},
                                       std::pair{"2024-03-01", "2023-12-31 00:00:01"},
                                       std::pair{"2024-02-30", "2024-03-01"},
                                       std::pair{"2024-03-01 10:00", "2024-03-02"}})
                QTest::addRow("%s %s %s", interval, a, b) << QString::fromLatin1(interval) << QString::fromLatin1(a)
                                                          << QString::fromLatin1(b);
    }
    void storedDatesAgree()
    {
        QFETCH(QString, interval);
        QFETCH(QString, first);
        QFETCH(QString, second);
        TestShop shop;
        const QVariant sql = shop.scalar(QStringLiteral("SELECT DATEDIFF(?, ?, ?)"), {interval, first, second});
        const QVariant general = Jet::DateDiff(interval, first, second);
        // Without this line a NULL would pass for a difference of 0, since toLongLong() gives 0
        // for both.
        QCOMPARE(sql.isNull(), general.isNull());
        QCOMPARE(sql.toLongLong(), general.toLongLong());
    }

    // The last valid day of a card: months as numbers or text, issue days
    // stored, typed or missing.
    void cardEndAgrees_data()
    {
        QTest::addColumn<QVariant>("months");
        QTest::addColumn<QVariant>("issued");
        // 1.5 and 2.5 are both ties: half to even makes 2 of each, while half up makes 2 and 3, so
        // the pair shows a path that rounds differently. Text, empty text and NULL take the place
        // of a number as well.
        const QVariantList months = {qint64(12), qint64(0), 1.5, 2.5, -1.0, QStringLiteral("12"), QStringLiteral(""),
                                     QVariant()};
        const QVariantList days = {QStringLiteral("2024-01-31 10:00:00"), QStringLiteral("2023-02-28"),
                                   QStringLiteral("2024/01/31"), QStringLiteral("2024-02-30"), QVariant()};
        for (const QVariant &m : months)
            for (const QVariant &d : days)
                QTest::addRow("%s | %s", qPrintable(m.isNull() ? QStringLiteral("null") : m.toString()),
                              qPrintable(d.isNull() ? QStringLiteral("null") : d.toString()))
                    << m << d;
    }
    void cardEndAgrees()
    {
        QFETCH(QVariant, months);
        QFETCH(QVariant, issued);
        TestShop shop;
        const QVariant sql = shop.scalar(QStringLiteral("SELECT CARDEND(?, ?)"), {months, issued});
        const QVariant general = CardExpiry::LastDay(months, issued);
        QCOMPARE(sql.isNull(), general.isNull());
        QCOMPARE(sql.toString(), general.toString());
    }

    // ROUND of whole numbers keeps them (beyond 15 digits they are read at
    // 15 significant digits, like every value); of others, Jet's rule.
    void roundAgrees_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("digits");
        // 1.000030517578125 is 1 + 2^-15 exactly and has 16 significant digits, one more than the
        // 15 that are read. The 19-digit integer is beyond what a double holds exactly.
        for (const QVariant &v : {QVariant(qint64(7)), QVariant(qint64(-123456789)), QVariant(qint64(1234567890123456789)),
                                  QVariant(2.5), QVariant(0.125), QVariant(1.000030517578125), QVariant(-2.675)})
            for (int digits : {0, 2, -1})
                QTest::addRow("%s, %d", qPrintable(v.toString()), digits) << v << digits;
    }
    void roundAgrees()
    {
        QFETCH(QVariant, value);
        QFETCH(int, digits);
        TestShop shop;
        const double sql = shop.scalar(QStringLiteral("SELECT ROUND(?, ?)"), {value, digits}).toDouble();
        QCOMPARE(sql, Rounding::JetRound(value.toDouble(), digits));
    }

    void pinyinOrder()
    {
        TestShop shop;
        shop.exec(QStringLiteral("CREATE TEMP TABLE N (NAME TEXT)"));
        for (const char *name : {"张三", "李四", "王五", "阿明", "Bob", "陈红"})
            shop.exec(QStringLiteral("INSERT INTO N VALUES (?)"), {QString::fromUtf8(name)});
        QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT NAME FROM N ORDER BY NAME COLLATE PINYIN"));
        QStringList names;
        while (q.next()) names << q.value(0).toString();
        // Latin letters come first, then the names by the sound of their first character: a, chen,
        // li, wang, zhang. The rows were inserted in another order, so insertion order cannot pass
        // for this one.
        QCOMPARE(names, QStringList({QStringLiteral("Bob"), QStringLiteral("阿明"), QStringLiteral("陈红"),
                                     QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("张三")}));
    }

    // Amounts to the cent, sums of them with their binary tails, and any
    // finite double: the plain text is the value at 15 significant digits,
    // trailing zeros dropped, never an exponent; ROUND keeps a value that
    // has no more decimals than asked and otherwise rounds its 15 digits.
    void manyValues()
    {
        // A second, slower way to the plain text, built from the exponent form with 14 decimals,
        // which is 15 significant digits. 0.00125 gives digits 125 and exponent -3, so "0." + "00"
        // + "125"; 1200 gives 12 and 3, so two zeros are added; 12.5 gives 125 and 1, so the point
        // goes after two digits.
        auto reference = [](double value) {
            // Negative zero equals 0 as well, so it leaves here without a minus sign.
            if (value == 0) return QStringLiteral("0");
            const QString sci = QString::number(std::fabs(value), 'e', 14);
            const qsizetype e = sci.indexOf(QLatin1Char('e'));
            QString digits = sci.left(e).remove(QLatin1Char('.'));
            const int exponent = sci.mid(e + 1).toInt();
            while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);
            QString out;
            if (exponent < 0) out = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
            else if (digits.size() <= exponent + 1) out = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
            else out = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
            return value < 0 ? QLatin1Char('-') + out : out;
        };
        // The fixed seed repeats the same values on each run, so a failure can be reproduced.
        QRandomGenerator random(11);
        for (int i = 0; i < 200000; ++i) {
            double v = 0;
            switch (i % 4) {
            case 0: v = double(qint64(random.bounded(2000000000)) - 1000000000) / 100; break;
            case 1: v = double(random.bounded(100000)) / 100 + double(random.bounded(100000)) / 10; break;
            // Thousandths up to about a million million: 999999999999.999 uses all 15 significant
            // digits.
            case 2: v = double(qint64(random.generate64() % 2000000000000000ULL) - 1000000000000000LL) / 1000; break;
            default: {
                const quint64 bits = random.generate64();
                std::memcpy(&v, &bits, sizeof v);
                // Random bits can form an infinity or a NaN, which have no plain text. They are
                // replaced by a small positive number, and the "| 1" keeps the divisor from being
                // zero.
                if (!std::isfinite(v)) v = 1.0 / double(bits | 1);
            }
            }
            QCOMPARE(Rounding::PlainText(v), reference(v));
            const int digits = int(random.bounded(5));
            // Rounding to a number and rounding to text must agree, here for 0 to 4 decimals.
            QCOMPARE(Rounding::JetRound(v, digits),
                     Rounding::DecimalText(v, digits, Rounding::Tie::HalfEven).toDouble());
        }
    }

    void decimalText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("even");
        QTest::addColumn<QString>("away");
        // The double for 1.45 is slightly less than 1.45. Rounding that binary value would give
        // 1.4 in both columns; the 1.5 shows that the decimal digits decide.
        QTest::newRow("stored below a half") << 1.45 << 1 << "1.4" << "1.5";
        // Both rules round up here, as the digit before the 5 is an odd 9, and the carry runs
        // through the point and makes the text one digit longer.
        QTest::newRow("carry through nines") << 9.995 << 2 << "10.00" << "10.00";
        QTest::newRow("negative tie") << -0.125 << 2 << "-0.12" << "-0.13";
        // A negative value that rounds to nothing loses its minus sign: "0.00" and not "-0.00".
        QTest::newRow("rounds to zero") << -0.004 << 2 << "0.00" << "0.00";
        QTest::newRow("tiny") << 0.000001 << 2 << "0.00" << "0.00";
        QTest::newRow("large") << 123456789.125 << 2 << "123456789.12" << "123456789.13";
        QTest::newRow("whole") << 0.5 << 0 << "0" << "1";
    }
    void decimalText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, even);
        QFETCH(QString, away);
        QCOMPARE(Rounding::DecimalText(value, decimals, Rounding::Tie::HalfEven), even);
        QCOMPARE(Rounding::DecimalText(value, decimals, Rounding::Tie::HalfAwayFromZero), away);
    }
};

SALON_TEST_MAIN(TestJetFunctions)
#include "tst_jet_functions.moc"
