// Birthday lists: which customers and employees a day lists, the day the
// windows open on, and the send button.
#include "care/Birthdays.h"
#include "care/forms/Unit_Birthday_TX.h"
#include "core/Lunar.h"
#include "support/TestShop.h"

#include <QAction>
#include <QDateEdit>

namespace {
// The solar day of a lunar month and day in a year, optionally in the leap month.
QDate solarOf(int year, int month, int day, bool leap)
{
    // Converts each solar day of the year until one matches, so no lunar-to-solar conversion is
    // needed. The leap flag must match too, since a leap month repeats the number of the month
    // before it.
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
        LunarDate l;
        if (SolarToLunar(d.year(), d.month(), d.day(), l) && l.month == month && l.day == day && l.leap == leap) return d;
    }
    // An invalid date means the year has no such lunar day, for example a leap month it does not
    // contain; customers() checks for this before using the day.
    return {};
}

QStringList names(ListModel &model)
{
    // Fetches all rows before counting, so the names cover the whole list. They come in the
    // model's order, which the comparisons also check.
    model.fetchAll();
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.value(r, QStringLiteral("NAME")).toString();
    return out;
}
} // namespace

// Both lists follow the same path: a Setup call prepares the model, a Load call fills it for one
// day, and names() reads the result. The window test then checks that the form does this by itself
// when it opens.
class TestBirthdays : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void customers_data()
    {
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("listed");
        const QVariant solar(Birthdays::Solar), lunar(Birthdays::Lunar);
        QTest::newRow("solar on the day") << "1990-06-12 00:00:00" << solar << QDate(2024, 6, 12) << true;
        QTest::newRow("solar a day later") << "1990-06-13 00:00:00" << solar << QDate(2024, 6, 12) << false;
        QTest::newRow("29 February, leap year") << "1992-02-29 00:00:00" << solar << QDate(2024, 2, 29) << true;
        // In a year without 29 February the birthday is not moved to the day before or after:
        // neither 28 February nor 1 March 2023 lists it.
        QTest::newRow("29 February, 28th") << "1992-02-29 00:00:00" << solar << QDate(2023, 2, 28) << false;
        QTest::newRow("29 February, 1 March") << "1992-02-29 00:00:00" << solar << QDate(2023, 3, 1) << false;
        // For a lunar birthday the stored 08-15 is a lunar month and day, so the solar day it
        // falls on has to be looked up for the year in question.
        QTest::newRow("lunar 08-15") << "1990-08-15 00:00:00" << lunar << solarOf(2024, 8, 15, false) << true;
        // 1995 has a leap eighth month. The birthday is listed on the 15th of that month as well,
        // although the stored text cannot say which of the two months was meant.
        QTest::newRow("lunar 08-15, leap 8th month") << "1990-08-15 00:00:00" << lunar << solarOf(1995, 8, 15, true) << true;
        QTest::newRow("lunar text on its solar day") << "1990-08-15 00:00:00" << lunar << QDate(2024, 8, 15) << false;
        QTest::newRow("solar text on the lunar day") << "1990-08-15 00:00:00" << solar << solarOf(2024, 8, 15, false)
                                                     << false;
        // A missing type is not taken as solar, even though month and day match.
        QTest::newRow("no type") << "1990-06-12 00:00:00" << QVariant() << QDate(2024, 6, 12) << false;
        QTest::newRow("other type") << "1990-06-12 00:00:00" << QVariant(1003) << QDate(2024, 6, 12) << false;
    }
    void customers()
    {
        QFETCH(QString, birthday);
        QFETCH(QVariant, type);
        QFETCH(QDate, day);
        QFETCH(bool, listed);
        // Without this, a failed lookup in solarOf would pass an invalid day on, and the rows that
        // expect an empty list could pass for the wrong reason.
        QVERIFY(day.isValid());
        TestShop shop;
        // A main card, an affiliated card and a member without a card share the birthday.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, BDAY, BDTYPE, CARDNO, KZ) VALUES "
                                 "('K100', '甲', ?, ?, 'C1', 0), ('K101', '乙', ?, ?, 'C2', 1), ('K102', '丙', ?, ?, NULL, 0)"),
                  {birthday, type, birthday, type, birthday, type});
        ListModel model(shop.db(), QStringLiteral("BASE_KH"));
        Birthdays::SetupCustomers(model, std::make_shared<PickList>());
        Birthdays::LoadCustomers(model, day);
        // All three or none: neither the card number nor KZ may influence who is listed.
        QCOMPARE(names(model), listed ? (QStringList{"甲", "乙", "丙"}) : QStringList());
    }

    void employeesLeaversIncluded()
    {
        TestShop shop;
        // Y2 has state 1002 and is still expected; Y3 is one day later and must be missing. The
        // birth years differ because only month and day count.
        shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YDATE, YST) VALUES ('Y1', '张三', '1988-03-18 00:00:00', '1001'),"
                                 " ('Y2', '李四', '1990-03-18 00:00:00', '1002'), ('Y3', '王五', '1990-03-19 00:00:00', '1001')"));
        ListModel model(shop.db(), QStringLiteral("BASE_YG"));
        Birthdays::SetupStaff(model, Employees::Lookups{});
        Birthdays::LoadStaff(model, QDate(2024, 3, 18));
        QCOMPARE(names(model), (QStringList{"张三", "李四"}));
    }

    // The window opens on the day ahead; "立即发送" is off while texts go automatically.
    void customerWindow_data()
    {
        QTest::addColumn<int>("daysAhead");
        QTest::addColumn<QString>("autoSms");
        QTest::addColumn<bool>("sendEnabled");
        QTest::newRow("three days ahead") << 3 << "0" << true;
        QTest::newRow("today, automatic texts") << 0 << "1" << false;
    }
    void customerWindow()
    {
        QFETCH(int, daysAhead);
        QFETCH(QString, autoSms);
        QFETCH(bool, sendEnabled);
        TestShop shop;
        // The clock and both settings have to be in place before the window is built, because it
        // takes its opening day and button state from them.
        FixedClock clock(QStringLiteral("2024-03-15 10:00:00"));
        shop.dm.BirthdayDaysAhead = daysAhead;
        shop.dm.AutoBirthdaySMS = autoSms;
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, BDAY, BDTYPE) VALUES ('K100', '甲', '1990-03-18', 1001)"));
        TForm_BIR_TX window;
        QCOMPARE(window.dateBox()->date(), QDate(2024, 3, 15).addDays(daysAhead));
        // 15 March plus 3 days is 18 March, K100's birthday, so one row shows. With 0 days the
        // window opens on 15 March and stays empty.
        QCOMPARE(window.model()->rowCount(), daysAhead == 3 ? 1 : 0);
        QCOMPARE(window.button(QStringLiteral("立即发送"))->isEnabled(), sendEnabled);
    }
};

SALON_TEST_MAIN(TestBirthdays)
#include "tst_birthdays.moc"
