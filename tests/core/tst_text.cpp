// The text, number and date helpers: pinyin codes, the number-cell check,
// half-up rounding, splitting and reading "yyyy-MM-dd".
#include "core/DateUtil.h"
#include "core/PinyinData.h"
#include "core/Rounding.h"
#include "core/TextUtil.h"
#include "support/TestSupport.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>
#include <limits>

// Runs the text, number and date helpers against tables of input and expected output. Qt Test
// calls a slot once for each row that its _data partner adds, and the slot fetches the row's
// columns by name, so column names and types must agree in both. The check of the pinyin index has
// no table and walks the index itself. Rows are independent of one another, but two slots touch
// state outside them: one fixes the clock that the date fallback reads, the other switches the
// process time zone and puts it back after its loop.
class TestText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pinyinCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("member card with letters and digits") << u"会员卡A1"_qs << u"HYKA1"_qs;
        QTest::newRow("ASCII punctuation dropped") << u"张-三"_qs << u"ZS"_qs;
        // Characters with several readings get one fixed reading whatever stands beside them: 长
        // gives Z, 乐 L, 行 H and 重 Z.
        QTest::newRow("fixed readings") << u"长乐行重"_qs << u"ZLHZ"_qs;
        QTest::newRow("ASCII upper-cased, blanks dropped") << u"Tony 老师 a1"_qs << u"TONYLSA1"_qs;
        QTest::newRow("character without reading") << u"王瓧"_qs << u"W?"_qs;
        // The marks 、 and 。 each leave a "?" where they stand, unlike the full-width comma and
        // exclamation mark of the next row, which vanish.
        QTest::newRow("Chinese punctuation is a character without reading") << u"张、三。"_qs << u"Z?S?"_qs;
        // Upper-casing applies to ASCII letters only: "Tony" becomes TONY above, while the
        // full-width ａ becomes a plain small a here.
        QTest::newRow("full-width punctuation dropped, letters keep case")
            << u"张，ａＢ１！"_qs << u"ZaB1"_qs;
        // Each sign is written out as its decimal number: 1, 2, 20, 10, 12 and 3, joined without a
        // gap to 122010123.
        QTest::newRow("circled and bracketed numbers") << u"①⑵⒛㈩Ⅻⅲ"_qs << u"122010123"_qs;
        QTest::newRow("small roman numerals") << u"ⅰⅹ"_qs << u"110"_qs;
        // A Greek letter may give more than one code letter: θ gives TH and ψ gives PS, so Α β θ ψ
        // Ω becomes A B TH PS O.
        QTest::newRow("Greek capitals and small letters") << u"ΑβΘψΩ"_qs << u"ABTHPSO"_qs;
        QTest::newRow("other symbols of the Greek row") << u"︵α"_qs << u"?A"_qs;
        // A character that GBK cannot hold leaves no trace in the code, whereas one that GBK holds
        // but that has no reading leaves a "?".
        QTest::newRow("not in GBK") << u"王😀"_qs << u"W"_qs;
        QTest::newRow("empty") << QString() << QString();
        // Each character reads as it is most commonly read, and names as a
        // salon reads them.
        QTest::newRow("靓发") << u"靓发"_qs << u"LF"_qs;
        QTest::newRow("头皮调理") << u"头皮调理"_qs << u"TPTL"_qs;
        QTest::newRow("surname 翟") << u"翟"_qs << u"Z"_qs;
        QTest::newRow("晟") << u"晟"_qs << u"S"_qs;
        QTest::newRow("豆豉") << u"豆豉"_qs << u"DC"_qs;
        QTest::newRow("surnames 曾沈俞殷贾") << u"曾沈俞殷贾"_qs << u"ZSYYJ"_qs;
        QTest::newRow("儿童 (not the erhua r)") << u"儿童"_qs << u"ET"_qs;
        QTest::newRow("呵护") << u"秀发呵护"_qs << u"XFHH"_qs;
    }
    void pinyinCode()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(GetPYCode(text), code);
    }

    void hzToPinyin_data()
    {
        // The flags are bits that combine, and 0 means initials only with other characters
        // dropped. The maximum counts letters of the result, not characters of the input; 255 is
        // long enough here to cut nothing.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("pinyin");
        using namespace PinyinFlag;
        QTest::newRow("whole syllables") << u"长乐"_qs << int(Whole) << 255 << u"ZHANGLE"_qs;
        // The cut may fall inside a syllable: ZHANGLE held to 3 letters is ZHA.
        QTest::newRow("cut to the maximum") << u"长乐"_qs << int(Whole) << 3 << u"ZHA"_qs;
        QTest::newRow("zero maximum") << u"长乐"_qs << int(Whole) << 0 << QString();
        // As a bit mask, -1 would have each flag set, Whole included, yet the result is empty: a
        // negative value turns the conversion off.
        QTest::newRow("negative flags") << u"长乐"_qs << -1 << 255 << QString();
        QTest::newRow("ü written v") << u"绿女略"_qs << int(Whole) << 255 << u"LVNVLVE"_qs;
        QTest::newRow("initials, others dropped") << u"张 三!"_qs << 0 << 255 << u"ZS"_qs;
        QTest::newRow("keep others") << u"张 三!"_qs << int(KeepOthers) << 255 << u"Z S!"_qs;
        QTest::newRow("keep others, whole, ASCII upper-cased")
            << u"张 三 ok"_qs << int(KeepOthers | Whole) << 255 << u"ZHANG SAN OK"_qs;
        QTest::newRow("full-width lower case stays lower") << u"ａｂ"_qs << 0 << 255 << u"ab"_qs;
        QTest::newRow("full-width punctuation kept as ASCII")
            << u"ａ！"_qs << int(KeepOthers) << 255 << u"a!"_qs;
        // Without MarkUnknown a character that has no reading disappears silently, even when whole
        // syllables are asked for.
        QTest::newRow("no reading, unmarked") << u"瓧"_qs << int(Whole) << 255 << QString();
        QTest::newRow("no reading, marked") << u"瓧"_qs << int(Whole | MarkUnknown) << 255 << u"?"_qs;
        // KeepOthers does not cover these marks: they count as characters without a reading, so
        // only MarkUnknown could make them show.
        QTest::newRow("Chinese punctuation is not kept") << u"、。"_qs << int(KeepOthers) << 255 << QString();
        QTest::newRow("Greek ignores the syllable flag") << u"θ"_qs << int(Whole) << 255 << u"TH"_qs;
        // The sign stands for 20. Leaving out Whole does not shorten it to a first digit; the
        // single "2" comes from the maximum of 1.
        QTest::newRow("numbers are not cut short by flags") << u"⒛"_qs << int(KeepOthers) << 1 << u"2"_qs;
        QTest::newRow("euro sign kept") << u"€5"_qs << int(KeepOthers) << 255 << u"€5"_qs;
        QTest::newRow("euro sign dropped") << u"€5"_qs << 0 << 255 << u"5"_qs;
        // The "?" appears here without MarkUnknown, because a character outside GBK is treated as
        // an other character and KeepOthers alone decides whether it shows.
        QTest::newRow("not in GBK, kept as ?") << u"😀"_qs << int(KeepOthers) << 255 << u"?"_qs;
    }
    void hzToPinyin()
    {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(int, maxLength);
        QFETCH(QString, pinyin);
        QCOMPARE(HzToPinyin(text, flags, maxLength), pinyin);
    }

    // Byte sequences that no Unicode text encodes to.
    void hzToPinyinBytes_data()
    {
        QTest::addColumn<QByteArray>("gbk");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("pinyin");
        using namespace PinyinFlag;
        // 0xB3 opens a two-byte character, but the array ends before its second byte. The half
        // character is dropped, without a mark even under MarkUnknown.
        QTest::newRow("lone lead byte at the end") << QByteArray("A\xB3") << int(MarkUnknown) << u"A"_qs;
        // The byte after 0xB3 is "1" (0x31), below the lowest trail byte 0x40, so only the lead
        // byte is dropped and the digit is read on its own. The literal is split in two because
        // "\xB31" would take the 1 as a further hex digit.
        QTest::newRow("lead byte before a low byte") << QByteArray("\xB3"
                                                                   "1")
                                                     << int(MarkUnknown) << u"1"_qs;
        // 0x50 is also the letter P, but after the lead 0xA2 it is used up as the trail byte: the
        // pair gives one "?" and no P.
        QTest::newRow("numbers row, low trail, marked")
            << QByteArray("\xA2\x50") << int(MarkUnknown) << u"?"_qs;
        QTest::newRow("numbers row, low trail, unmarked") << QByteArray("\xA2\x50") << 0 << QString();
        // A place in the numbers row that holds no number gives nothing, even with MarkUnknown,
        // unlike the low trail byte above.
        QTest::newRow("empty place of the numbers row")
            << QByteArray("\xA2\xAB") << int(MarkUnknown) << QString();
        QTest::newRow("lead 0xFF") << QByteArray("\xFF\x50") << int(MarkUnknown) << u"?"_qs;
    }
    void hzToPinyinBytes()
    {
        QFETCH(QByteArray, gbk);
        QFETCH(int, flags);
        QFETCH(QString, pinyin);
        QCOMPARE(HzToPinyinGbk(gbk, flags, 255), pinyin);
    }

    // The index was generated with another GBK converter than the program's:
    // every character it reads must sit at the same code in both.
    void pinyinIndexAgreesWithTheProgramsGbk()
    {
        // Stateless keeps one call from affecting the next, so a pair that decodes badly cannot
        // spoil the pairs after it.
        QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
        QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
        // A Qt build may come without a GBK converter. A failed check leaves the method, so the
        // loop never runs on an invalid one.
        QVERIFY(decoder.isValid() && encoder.isValid());
        QStringList wrong;
        for (int entry = 0; entry < PinyinData::CharIndexSize; ++entry) {
            const int number = PinyinData::CharIndex[entry];
            // Number 0 marks a code that has no reading, so there is nothing to compare for it.
            if (number == 0) continue;
            // Syllables are numbered from 1, so SyllableCount itself is a valid number. The range
            // is tested first, which keeps the lookup from reaching past the table; the lookup
            // then rejects an empty syllable.
            QVERIFY(number <= PinyinData::SyllableCount && *PinyinData::Syllables[number]);
            // The index is laid out row by row: the quotient picks the lead byte from 0x81 up, the
            // remainder the trail byte from 0x40 up. Entry 0 is the code 81 40, and entry
            // TrailCount is 82 40.
            const char code[2] = {char(0x81 + entry / PinyinData::TrailCount),
                                  char(0x40 + entry % PinyinData::TrailCount)};
            const QString ch = decoder.decode(QByteArray(code, 2));
            // Decoding and encoding again must return the same two bytes. More than 2 UTF-16 units
            // would mean more than one character, since a surrogate pair takes exactly 2. Misfits
            // are gathered so that one failure names them together.
            if (encoder.encode(ch) != QByteArray(code, 2) || ch.size() > 2) wrong << QString::number(entry);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u' ')));
    }

    void strToDateYMD_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("result");
        // The expected result for text that cannot be read. It must equal the time the test method
        // fixes the clock to, or the fallback rows fail.
        const QDateTime now(QDate(2024, 6, 1), QTime(14, 30, 5));
        // A date that is read starts at midnight; only the fallback carries a time of day,
        // 14:30:05.
        QTest::newRow("date") << u"2024-02-29"_qs << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
        QTest::newRow("one-digit month and day")
            << u"2024-2-5"_qs << QDateTime(QDate(2024, 2, 5), QTime(0, 0));
        QTest::newRow("blanks around") << u" 2024-02-05 "_qs << QDateTime(QDate(2024, 2, 5), QTime(0, 0));
        QTest::newRow("no such day") << u"2024-02-30"_qs << now;
        QTest::newRow("not a leap year") << u"2023-02-29"_qs << now;
        QTest::newRow("other separator") << u"2024/02/05"_qs << now;
        // The text must be a date and nothing else: a time after it is not cut off but sends the
        // whole text to the fallback.
        QTest::newRow("with a time") << u"2024-02-05 10:00:00"_qs << now;
        QTest::newRow("two-digit year") << u"24-02-05"_qs << now;
        QTest::newRow("empty") << QString() << now;
    }
    void strToDateYMD()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, result);
        // The clock has to be fixed before the call, because the fallback returns the current time
        // and would otherwise differ from run to run.
        FixedClock clock(u"2024-06-01 14:30:05"_qs);
        QCOMPARE(StrToDateYMD(text), result);
    }

    void splitStr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("partCount");
        QTest::addColumn<QStringList>("parts");
        // The surplus piece "c" is dropped; it is not joined to the last part.
        QTest::newRow("more pieces than parts") << u"a;b;c"_qs << 2 << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("fewer pieces: the rest cleared")
            << u"a;b"_qs << 4 << QStringList{u"a"_qs, u"b"_qs, QString(), QString()};
        QTest::newRow("ends in the separator") << u"a;b;"_qs << 3 << QStringList{u"a"_qs, u"b"_qs, QString()};
        QTest::newRow("empty piece inside")
            << u"张三;;李四"_qs << 3 << QStringList{u"张三"_qs, QString(), u"李四"_qs};
        QTest::newRow("empty text") << QString() << 2 << QStringList{QString(), QString()};
        QTest::newRow("separator only") << u";"_qs << 3 << QStringList{QString(), QString(), QString()};
    }
    void splitStr()
    {
        QFETCH(QString, text);
        QFETCH(int, partCount);
        QFETCH(QStringList, parts);
        // The parts start out as "old", so a part that SplitStr leaves untouched shows up as a
        // failure in the rows that expect it cleared.
        QList<QString> values(partCount, u"old"_qs);
        QList<QString *> refs;
        // The loop takes the address of each element, not of a copy, so SplitStr writes straight
        // into the list. The list must not be resized while these pointers are in use.
        for (QString &v : values)
            refs << &v;
        SplitStr(text, refs, u';');
        QCOMPARE(QStringList(values), parts);
    }

    void isNumText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("integer") << u"120"_qs << true;
        QTest::newRow("decimal") << u"12.50"_qs << true;
        QTest::newRow("one digit") << u"5"_qs << true;
        QTest::newRow("digit and point") << u"1."_qs << true;
        // The check looks at the first two characters after trimming: a digit, then a digit or a
        // point. "12abc" passes on its 1 and 2, while "1a" fails on the a.
        QTest::newRow("only two characters looked at") << u"12abc"_qs << true;
        QTest::newRow("blanks trimmed") << u"  7 "_qs << true;
        // Empty and blank cells pass the check, so passing does not mean that there is a number to
        // read.
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("all blank") << u"   "_qs << true;
        QTest::newRow("negative") << u"-5"_qs << false;
        QTest::newRow("leading point") << u".5"_qs << false;
        QTest::newRow("letter second") << u"1a"_qs << false;
        QTest::newRow("group separator") << u"1,000"_qs << false;
        // Full-width digits do not count as digits here, although the pinyin helpers turn them
        // into plain ones.
        QTest::newRow("full-width digits") << u"１２"_qs << false;
    }
    void isNumText()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QCOMPARE(IsNumText(text), numeric);
    }

    // What a passing cell is worth: texts that pass the check but are no
    // number read as the fallback, never as a part of themselves.
    void numTextValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal") << u"12.5"_qs << 12.5;
        QTest::newRow("trailing point") << u"1."_qs << 1.0;
        QTest::newRow("blanks") << u" 3 "_qs << 3.0;
        QTest::newRow("passes the check, not a number") << u"12abc"_qs << -1.0;
        // A general parser would read "12e5" as 1200000; here the exponent form counts as no
        // number and gives the fallback.
        QTest::newRow("exponent") << u"12e5"_qs << -1.0;
        QTest::newRow("two points") << u"1.2.3"_qs << -1.0;
        QTest::newRow("empty") << QString() << -1.0;
        // The sign is accepted here although IsNumText refuses "-5". The value differs from the
        // fallback of -1, so the row can tell a number read from a fallback.
        QTest::newRow("negative") << u"-2.5"_qs << -2.5;
    }
    void numTextValue()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(NumTextValue(text, -1), value);
    }

    void likePatterns_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("contains");
        QTest::addColumn<QString>("startsWith");
        QTest::newRow("plain") << "138" << "%138%" << "138%";
        // Each % and _ that was typed gets a backslash before it, so 5%_a is searched for as
        // 5\%\_a; the C++ literals double the backslashes once more.
        QTest::newRow("wildcards match themselves") << "5%_a" << "%5\\%\\_a%" << "5\\%\\_a%";
        // A typed backslash must be doubled too, or it would escape the character that follows it.
        QTest::newRow("escape char") << "a\\b" << "%a\\\\b%" << "a\\\\b%";
        QTest::newRow("empty") << "" << "%%" << "%";
    }
    void likePatterns()
    {
        QFETCH(QString, typed);
        QFETCH(QString, contains);
        QFETCH(QString, startsWith);
        QCOMPARE(LikeContains(typed), contains);
        QCOMPARE(LikeStartsWith(typed), startsWith);
    }

    void toCents_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("two decimals") << 12.34 << qint64(1234);
        QTest::newRow("sum read as decimal") << 0.1 + 0.2 << qint64(30);
        // The double nearest to 1.005 lies slightly below it, so plain binary arithmetic would
        // give 100 cents. The amount is rounded as the decimal it reads as, which gives 101.
        QTest::newRow("decimal half up") << 1.005 << qint64(101);
        // Cents round a half away from zero, to -268. RoundHalfUp differs: it takes -2.5 to -2.
        QTest::newRow("negative half away") << -2.675 << qint64(-268);
        QTest::newRow("nan") << std::nan("") << qint64(0);
    }
    void toCents()
    {
        QFETCH(double, amount);
        QFETCH(qint64, cents);
        QCOMPARE(Rounding::ToCents(amount), cents);
    }

    void typedCents_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("blanks around") << " 12.5 " << qint64(1250);
        QTest::newRow("negative") << "-3.1" << qint64(-310);
        QTest::newRow("empty") << "" << qint64(0);
        // The digits in front of the letters are not used. Text that is no number gives 0, so this
        // overload cannot tell a bad entry from a typed zero; TypedAmount can.
        QTest::newRow("no number") << "12abc" << qint64(0);
    }
    void typedCents()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, cents);
        QCOMPARE(Rounding::ToCents(typed), cents);
    }

    // A typed amount as stored: a finite number within the bounds, to the
    // cent; the bounds hold however far the value lies.
    void typedAmount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<double>("stored");
        QTest::newRow("cents") << "12.34" << true << 12.34;
        QTest::newRow("blanks around") << " 7 " << true << 7.0;
        QTest::newRow("eight decimals") << "1.23456789" << true << 1.23;
        QTest::newRow("half a cent away from zero") << "-2.675" << true << -2.68;
        QTest::newRow("the top") << "999999" << true << 999999.0;
        QTest::newRow("the bottom") << "-999999" << true << -999999.0;
        QTest::newRow("a cent above") << "999999.01" << false << 0.0;
        // The bounds apply to the value as typed, before rounding: 999999.001 would round to
        // 999999.00, which is within them, and is still refused.
        QTest::newRow("a fraction above") << "999999.001" << false << 0.0;
        // In cents this would be 1e19, past the 64-bit top of about 9.22e18, so the range has to
        // be judged before any conversion to whole cents.
        QTest::newRow("1e17") << "1e17" << false << 0.0;
        QTest::newRow("1e308") << "1e308" << false << 0.0;
        QTest::newRow("-1e308") << "-1e308" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        // NaN compares false with both bounds, so a plain test for too small or too large would
        // let it through.
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("letters") << "12abc" << false << 0.0;
    }
    void typedAmount()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(double, stored);
        const std::optional<double> amount = Rounding::TypedAmount(typed, -999999, 999999);
        QCOMPARE(amount.has_value(), taken);
        // A refused text holds no value, and the 0.0 in those rows is not compared.
        if (taken) QCOMPARE(*amount, stored);
    }

    // The end of a day range as stored text: the next day, except after the
    // last day the text form holds.
    // Dates in the stored form are read field by field; what comes out is
    // what the general parser gives, also in a zone whose clocks skip or
    // repeat an hour (2026-03-29 02:30 does not exist in Berlin, 2026-10-25
    // 02:30 comes twice; São Paulo skipped midnight on 2018-11-04).
    void storedDatesReadAsTheParserReadsThem_data()
    {
        QTest::addColumn<QByteArray>("zone");
        for (const char *zone : {"UTC", "Europe/Berlin", "America/Sao_Paulo", "Asia/Shanghai"})
            QTest::newRow(zone) << QByteArray(zone);
    }
    void storedDatesReadAsTheParserReadsThem()
    {
        QFETCH(QByteArray, zone);
        // A null result means that TZ was not set at all, which the end of the method tells apart
        // from a value that is empty.
        const QByteArray before = qgetenv("TZ");
        qputenv("TZ", zone);
        // tzset makes the C library take up the changed TZ before any local time is built.
        tzset();
        for (const char *t : {"2026-06-02 10:00:00", "2026-03-29 02:30:00", "2026-03-29 03:00:00",
                              "2026-10-25 02:30:00", "2018-11-04 00:30:00", "2018-11-04", "2026-03-29",
                              "1899-12-30 08:15:00", "9999-12-31 23:59:59", " 2026-06-02 10:00:00 "}) {
            const QString text = QString::fromLatin1(t);
            const QString trimmed = text.trimmed();
            // Ten characters mean a date without a time. It is read as the start of the day, not
            // as 00:00, because midnight can be missing: in São Paulo 2018-11-04 began at 01:00.
            const QDateTime expected = trimmed.size() == 10
                                           ? QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd")).startOfDay()
                                           : QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // Parse gets the text with its blanks, so it has to trim by itself; the trimmed copy
            // serves only the reference parser.
            const QDateTime got = DateUtil::Parse(text);
            QCOMPARE(got.isValid(), expected.isValid());
            if (expected.isValid()) {
                // The instant decides, not the clock reading: 02:30 on 2026-10-25 in Berlin is
                // 00:30 or 01:30 UTC, and both parsers must pick the same one.
                QCOMPARE(got.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
                QCOMPARE(got, expected);
            }
            QCOMPARE(DateUtil::StoredText(text), expected.isValid() ? DateUtil::ToDb(expected) : QString());
        }
        // An unset TZ has to be removed again rather than set to empty, since glibc takes an empty
        // TZ as UTC.
        if (before.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", before);
        tzset();
    }

    void dayEnd_data()
    {
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("end");
        QTest::newRow("a day") << QDate(2026, 3, 31) << "2026-04-01 00:00:00";
        QTest::newRow("the year's end") << QDate(2025, 12, 31) << "2026-01-01 00:00:00";
        QTest::newRow("the day before the last") << QDate(9999, 12, 30) << "9999-12-31 00:00:00";
        // The next day would be written "10000-01-01", which as text sorts before "2026-01-01".
        // Hour 24 keeps four year digits and still sorts after 23:59:59.
        QTest::newRow("the last day") << QDate(9999, 12, 31) << "9999-12-31 24:00:00";
        QTest::newRow("beyond the text form") << QDate(10000, 1, 1) << "9999-12-31 24:00:00";
        QTest::newRow("invalid") << QDate() << "";
    }
    void dayEnd()
    {
        QFETCH(QDate, last);
        QFETCH(QString, end);
        QCOMPARE(DateUtil::DayEnd(last), end);
        if (!end.isEmpty()) {
            // It sorts after every stored time of that day and before the next.
            QVERIFY(DateUtil::ToDb(QDateTime(std::min(last, DateUtil::LastDay), QTime(23, 59, 59))) < end);
            // The end after the last day must still sort above ordinary dates, which a five-digit
            // year would fail at its first character.
            QVERIFY(QStringLiteral("2026-01-01 00:00:00") < DateUtil::DayEnd(DateUtil::LastDay));
        }
        // The end of a month's range must equal DayEnd of its last day. For 2026-03-31 the first
        // of March plus one month less one day is 2026-03-31 again, giving "2026-04-01 00:00:00".
        // Years past 9999 are left out.
        if (last.isValid() && last.year() <= 9999)
            QCOMPARE(DateUtil::MonthRange(last.year(), last.month()).second,
                     DateUtil::DayEnd(QDate(last.year(), last.month(), 1).addMonths(1).addDays(-1)));
    }

    void roundHalfUp_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("rounded");
        QTest::newRow("half") << 2.5 << qint64(3);
        // The rows behave as if the value were first rounded to one decimal and then to a whole
        // number: 2.45 reads 2.5 and gives 3, while 2.449 reads 2.4 and gives 2.
        QTest::newRow("0.45 rounds up") << 2.45 << qint64(3);
        QTest::newRow("1.45, stored below the half") << 1.45 << qint64(2);
        QTest::newRow("0.45") << 0.45 << qint64(1);
        QTest::newRow("8.45, stored below the half") << 8.45 << qint64(9);
        QTest::newRow("123.45, stored below the half") << 123.45 << qint64(124);
        QTest::newRow("99999.45, stored below the half") << 99999.45 << qint64(100000);
        QTest::newRow("0.45 at 13 integer digits") << 9999999999999.45 << qint64(10'000'000'000'000);
        QTest::newRow("negative 0.45") << -8.45 << qint64(-8);
        QTest::newRow("reads 0.5 at one decimal") << 0.4999 << qint64(1);
        QTest::newRow("just below 0.45") << 2.449 << qint64(2);
        QTest::newRow("0.44") << 2.44 << qint64(2);
        QTest::newRow("0.4499999 at 15 digits") << 7.4499999 << qint64(7);
        QTest::newRow("above half") << 2.55 << qint64(3);
        QTest::newRow("whole") << 2.0 << qint64(2);
        QTest::newRow("zero") << 0.0 << qint64(0);
        QTest::newRow("negative fraction") << -0.6 << qint64(0);
        QTest::newRow("negative half") << -2.5 << qint64(-2);
        // Negative values act as if a half were added and the fraction cut off toward zero: -2.7
        // becomes -2.2 and then -2, not -3.
        QTest::newRow("negative above half") << -2.7 << qint64(-2);
        QTest::newRow("large with half") << 1e15 + 0.5 << qint64(1'000'000'000'000'001);
        // The result stops at the largest 64-bit value; converting such a double directly is
        // undefined in C++.
        QTest::newRow("beyond 64 bits") << 1e20 << std::numeric_limits<qint64>::max();
        QTest::newRow("NaN") << std::nan("") << qint64(0);
    }
    void roundHalfUp()
    {
        QFETCH(double, value);
        QFETCH(qint64, rounded);
        QCOMPARE(Rounding::RoundHalfUp(value), rounded);
    }

    // Every number shown as text goes through one routine: a format named for
    // the column first, else at most 15 significant digits, so the binary tail
    // of a stored double never shows and an amount never reads as an exponent.
    void shownText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        const QString none;
        QTest::newRow("line of 38 at 0.8") << QVariant(30.400000000000002) << none << "30.4";
        QTest::newRow("the line rounded by division")
            << QVariant(Rounding::RoundByDivision(38 * 0.8, 2)) << none << "30.4";
        QTest::newRow("bill of 158.4 + 61.2") << QVariant(219.60000000000002) << none << "219.6";
        QTest::newRow("the sum itself") << QVariant(158.4 + 61.2) << none << "219.6";
        QTest::newRow("0.1 + 0.2") << QVariant(0.1 + 0.2) << none << "0.3";
        QTest::newRow("negative amount") << QVariant(-12345678.9) << none << "-12345678.9";
        QTest::newRow("negative cents") << QVariant(-0.05) << none << "-0.05";
        // The usual short form with 15 digits would switch to "1e+15" here, so the plain digits
        // have to be written out.
        QTest::newRow("1e15, no exponent") << QVariant(1e15) << none << "1000000000000000";
        QTest::newRow("large with cents") << QVariant(123456789012.35) << none << "123456789012.35";
        QTest::newRow("sum of large and small") << QVariant(99999999.99 + 0.01) << none << "100000000";
        QTest::newRow("small, no exponent") << QVariant(1e-7) << none << "0.0000001";
        QTest::newRow("whole double") << QVariant(370.0) << none << "370";
        QTest::newRow("zero") << QVariant(0.0) << none << "0";
        // The sign of a negative zero must not show as "-0".
        QTest::newRow("negative zero") << QVariant(-0.0) << none << "0";
        QTest::newRow("whole int") << QVariant(-5) << none << "-5";
        // Whole numbers skip the limit of 15 digits. Passing this one through a double would
        // change its last digits, as a double is exact only up to about 9.0e15.
        QTest::newRow("whole beyond 15 digits")
            << QVariant(qlonglong(1234567890123456789)) << none << "1234567890123456789";
        // Widened to a double, 0.1f is 0.10000000149011612, whose tail still shows at 15 digits,
        // so a float needs fewer digits than a double.
        QTest::newRow("float") << QVariant(0.1f) << none << "0.1";
        QTest::newRow("text stands") << QVariant(QStringLiteral("0012")) << none << "0012";
        // A null of type double would convert to 0, so it must be recognised as null first to show
        // as empty; the last row asks the same under a format.
        QTest::newRow("null double") << QVariant(QMetaType::fromType<double>()) << none << "";
        QTest::newRow("invalid") << QVariant() << none << "";
        QTest::newRow("#0.00 on the bill") << QVariant(219.60000000000002) << "#0.00" << "219.60";
        QTest::newRow("#0.00 on 0.1 + 0.2") << QVariant(0.1 + 0.2) << "#0.00" << "0.30";
        // 2.675 is stored slightly below the tie, yet shows as 2.68, in line with how ToCents
        // rounds.
        QTest::newRow("#0.00 tie away from zero") << QVariant(2.675) << "#0.00" << "2.68";
        QTest::newRow("#0.00 negative") << QVariant(-12345678.9) << "#0.00" << "-12345678.90";
        QTest::newRow("#0.00 on an int") << QVariant(5) << "#0.00" << "5.00";
        QTest::newRow("#,##0.00") << QVariant(1234567.891) << "#,##0.00" << "1,234,567.89";
        QTest::newRow("0") << QVariant(30.400000000000002) << "0" << "30";
        QTest::newRow("format on null") << QVariant(QMetaType::fromType<double>()) << "#0.00" << "";
    }
    void shownText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(Rounding::ShownText(value, format), text);
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output must be included
// below, after the class, for the slots to be found and run.
SALON_TEST_MAIN(TestText)
#include "tst_text.moc"
