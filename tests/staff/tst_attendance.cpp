// Attendance settings: month arithmetic, the shift editor's checks and what
// it writes, the fine mode, and the schedule's adding, saving and copying.
#include "core/ListModel.h"
#include "staff/Attendance.h"
#include "support/TestShop.h"

namespace {
// Employees E1, E2 of department D1 and E3 of D2.
void addEmployees(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YBM, YST) VALUES ('E1', '张三', 'D1', '1001'), "
                             "('E2', '李四', 'D1', '1001'), ('E3', '王五', 'D2', '1001')"));
}

// Writes the same code into all 31 day columns, whatever the month's length. The column names are
// bare digits, so each one is quoted: SQLite would read an unquoted 1 as a number and refuse the
// column list. The SQL text, the placeholders and the values must grow together, and they end at 2
// + 31 = 33 of each.
void addScheduleRow(TestShop &shop, const QString &employee, const QString &month, const QString &cell)
{
    QString sql = QStringLiteral("INSERT INTO YG_KQ_PB (YBM, MON");
    QString marks = QStringLiteral("?, ?");
    QVariantList values{employee, month};
    for (int d = 1; d <= 31; ++d) {
        sql += QStringLiteral(", \"%1\"").arg(d);
        marks += QStringLiteral(", ?");
        values << cell;
    }
    shop.exec(sql + QStringLiteral(") VALUES (") + marks + QLatin1Char(')'), values);
}

// "employee:month:day1:day31" of every schedule row, ordered.
QString schedule(TestShop &shop)
{
    // The COALESCE calls matter: joining a NULL with || gives NULL, and GROUP_CONCAT skips NULLs,
    // so a row with an unset day 1 or 31 would vanish from the result instead of showing an empty
    // part. The inner query sorts the finished texts, so the result does not depend on insertion
    // order.
    return shop
        .scalar(QStringLiteral("SELECT GROUP_CONCAT(R, ' ') FROM (SELECT YBM || ':' || MON || ':' || "
                               "COALESCE(\"1\", '') || ':' || COALESCE(\"31\", '') AS R FROM YG_KQ_PB ORDER BY R)"))
        .toString();
}
} // namespace

// The tests that need a database each build their own TestShop, so no row carries over from one
// test or data row to the next. Where a result is stored, the expected value is read back with
// plain SQL rather than through the class under test.
class TestAttendance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected title carries the weekday of the 1st, not of the date passed in.
    void months_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("firstTitle");
        QTest::newRow("December") << QDate(2026, 12, 15) << 31 << "周二\n1";
        QTest::newRow("February") << QDate(2026, 2, 1) << 28 << "周日\n1";
        QTest::newRow("leap February") << QDate(2028, 2, 29) << 29 << "周二\n1";
        // 30 April 2026 is a Thursday and the 1st a Wednesday, so this row fails if the title
        // takes its weekday from the date given. In the other rows both dates fall on the same
        // weekday.
        QTest::newRow("April") << QDate(2026, 4, 30) << 30 << "周三\n1";
    }
    void months()
    {
        QFETCH(QDate, day);
        QFETCH(int, days);
        QFETCH(QString, firstTitle);
        QCOMPARE(Attendance::DaysInMonth(day), days);
        QCOMPARE(Attendance::DayTitle(day, 1), firstTitle);
    }

    void shiftChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("message");
        // The name is a single space, not an empty text: blanks alone do not count as a name.
        QTest::newRow("no name") << " " << "1003" << true << "名称不能为空";
        QTest::newRow("no mark") << "晚班" << "" << true << "请选择班次标识";
        QTest::newRow("mark taken") << "晚班" << "1002" << true << "标识重复,请重新选择标识。";
        QTest::newRow("free mark") << "晚班" << "1003" << true << "";
        // The same mark is refused in the "mark taken" row. With adding false, a shift may keep
        // the mark it already holds.
        QTest::newRow("editing keeps its mark") << "早班" << "1002" << false << "";
    }
    void shiftChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(bool, adding);
        QFETCH(QString, message);
        TestShop shop;
        // Mark 1002 has to be in use before the check runs, otherwise the "mark taken" row would
        // have nothing to collide with.
        Attendance::AddShift(shop.db(), {QStringLiteral("早班"), QTime(9, 0), QTime(18, 0), QString(), "1002"});
        QCOMPARE(Attendance::CheckShift(shop.db(), {name, QTime(9, 0), QTime(18, 0), QString(), code}, adding).message,
                 message);
    }

    void shiftList()
    {
        TestShop shop;
        Attendance::AddShift(shop.db(), {QStringLiteral("早班"), QTime(8, 30), QTime(17, 0), QString(), "1003"});
        // The shift was added with an empty amount text, which reads back as 0.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT FKM FROM YG_KQ_SET WHERE BS = '1003'")).toDouble(), 0.0);
        // The update finds its row by ID because the mark itself changes, here from 1003 to 1008.
        const QVariant id = shop.scalar(QStringLiteral("SELECT ID FROM YG_KQ_SET WHERE BS = '1003'"));
        Attendance::UpdateShift(shop.db(), id,
                                {QStringLiteral("白班"), QTime(9, 0), QTime(18, 30), QStringLiteral("1234.5"), "1008"});
        ListModel model(shop.db(), QStringLiteral("YG_KQ_SET"));
        Attendance::SetupShiftList(model);
        Attendance::LoadShiftList(model);
        // The seeded reasons and leave kinds are not shifts.
        QCOMPARE(model.rowCount(), 1);
        // Each cell is shown formatted: times as hours and minutes, the amount text 1234.5 with
        // currency sign, grouping and two decimals, and mark 1008 as its symbol.
        QCOMPARE((QStringList{model.displayText(0, 0), model.displayText(0, 1), model.displayText(0, 2),
                              model.displayText(0, 3), model.displayText(0, 4)}),
                 (QStringList{"白班", "09:00", "18:30", "￥1,234.50", "★"}));
        // The argument is the number of shifts already there, and an empty answer means yes: with
        // 6 a seventh may be added, with 7 no more.
        QCOMPARE(Attendance::CanAddShift(6), QString());
        QCOMPARE(Attendance::CanAddShift(7), QStringLiteral("超出7个班次限制"));
    }

    void fineMode_data()
    {
        QTest::addColumn<QString>("stored"); // "-" no key
        QTest::addColumn<QString>("mode");
        QTest::newRow("missing") << "-" << "1";
        QTest::newRow("per time") << "1" << "1";
        QTest::newRow("per minute") << "2" << "2";
        QTest::newRow("empty") << "" << "1";
    }
    void fineMode()
    {
        QFETCH(QString, stored);
        QFETCH(QString, mode);
        TestShop shop;
        // Removes the key first so that the "missing" row really has none, whatever a new shop
        // starts with.
        shop.exec(QStringLiteral("DELETE FROM BASE_SET WHERE ITEMS = 'KQ_FK'"));
        // An empty stored text is written like any other value; it is on reading that it falls
        // back to mode 1, the same as a missing key.
        if (stored != QLatin1String("-")) Attendance::SetFineMode(stored);
        QCOMPARE(Attendance::FineMode(), mode);
    }

    void addAndSave()
    {
        TestShop shop;
        addEmployees(shop);
        addScheduleRow(shop, "E1", "2026-04", "1001");
        Attendance::ScheduleModel model(shop.db());
        model.loadLookups();
        // The day within the month does not matter: 9 April selects the rows of 2026-04.
        // Department "0" stands for all departments.
        model.load(QDate(2026, 4, 9), QStringLiteral("0"));
        QCOMPARE(model.rowCount(), 1);
        // The return value counts the rows really added. E1 is passed over, so asking for two
        // gives 1 and the list grows from one row to two.
        QCOMPARE(model.addEmployees({"E1", "E2"}), 1); // E1 has a row already
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("李四"));
        // Column 0 holds the name and column d holds day d. Cells take the shift code but display
        // its symbol, so 1002 shows as a star and 1001 as a dash.
        model.setData(model.index(1, 1), QStringLiteral("1002"), Qt::EditRole);
        QCOMPARE(model.data(model.index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("☆"));
        QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("-"));
        QVERIFY(model.hasChanges());
        model.save();
        QVERIFY(!model.hasChanges());
        // E2's last part is empty because just day 1 was set; the days left alone are saved
        // without a code.
        QCOMPARE(schedule(shop), QStringLiteral("E1:2026-04:1001:1001 E2:2026-04:1002:"));
        // Removing a row deletes it from the table at once: the next check finds E1 gone although
        // save() is not called again.
        model.removeRow(0);
        QCOMPARE(schedule(shop), QStringLiteral("E2:2026-04:1002:"));
    }

    void copyPreviousMonth_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("after");
        // January: E1 and E3 scheduled. February: E2 and E3 have rows of their own.
        QTest::newRow("every department")
            << "0" << 2 << "E1:2026-01:1003:1003 E1:2026-02:1003:1003 E3:2026-01:1004:1004 E3:2026-02:1004:1004";
        // Only D1's rows are replaced; E3 (D2) keeps February's own row.
        QTest::newRow("one department")
            << "D1" << 1 << "E1:2026-01:1003:1003 E1:2026-02:1003:1003 E3:2026-01:1004:1004 E3:2026-02:1002:1002";
        // E2 belongs to D1, so its February row with 1005 stays, and E1's January row is not
        // copied. E3's 1002 gives way to January's 1004.
        QTest::newRow("other department")
            << "D2" << 1 << "E1:2026-01:1003:1003 E2:2026-02:1005:1005 E3:2026-01:1004:1004 E3:2026-02:1004:1004";
    }
    void copyPreviousMonth()
    {
        QFETCH(QString, department);
        QFETCH(int, listed);
        QFETCH(QString, after);
        TestShop shop;
        addEmployees(shop);
        // Each row gets a code of its own, so the result shows which month and employee a cell
        // came from. E2 has no January row: when its department is copied, its February row
        // disappears rather than being merged.
        addScheduleRow(shop, "E1", "2026-01", "1003");
        addScheduleRow(shop, "E3", "2026-01", "1004");
        addScheduleRow(shop, "E2", "2026-02", "1005");
        addScheduleRow(shop, "E3", "2026-02", "1002");
        Attendance::ScheduleModel model(shop.db());
        model.loadLookups();
        model.load(QDate(2026, 2, 1), department);
        // The copy writes to the table itself; no save() follows before the rows are checked. It
        // also refreshes the list, which then holds the copied rows of the chosen department.
        model.copyPreviousMonth();
        QCOMPARE(schedule(shop), after);
        QCOMPARE(model.rowCount(), listed);
        // February has 28 days: the copied cells of days 29 to 31 are kept but not counted.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KQ_V WHERE YBM = 'E3' AND MON = '2026-02'")).toInt(),
                 28);
    }
};

SALON_TEST_MAIN(TestAttendance)
#include "tst_attendance.moc"
