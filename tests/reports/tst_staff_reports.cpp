// The staff reports over the report fixture's day and the staff pieces: wage
// bills by month and per employee, the service, product, card and
// repayment lists, the commission lines of every kind, the commission
// analysis, performance by customer source and the ratings; the checks of
// the employee panel; the footer and the wage-item columns in the window.
#include "core/forms/ListGrid.h"
#include "reports/ReportModel.h"
#include "reports/ReportService.h"
#include "reports/forms/Unit_PrintReport.h"
#include "support/ReportFixture.h"
#include "support/ReportTexts.h"
#include "support/StaffReportFixture.h"
#include "support/TestShop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>

using namespace Reports;

// Lets QTest carry Conditions in a data column and QFETCH read it back. The macro belongs at
// global scope, ahead of the first use.
Q_DECLARE_METATYPE(Reports::Conditions)

using ReportFixture::Texts;

namespace {
// The report fixture's bills with the staff pieces loaded on top. Each test builds its own, so no
// test sees another's data.
struct Shop
{
    TestShop shop;
    Shop()
    {
        ReportFixture::Load(shop);
        StaffReportFixture::Load(shop);
    }
};

// The fixture's day, for the employee of `employee` ("" for "全部").
Conditions Day(const QString &employee = QString())
{
    Conditions c;
    c.from = c.to = ReportFixture::Day;
    c.employee = employee;
    // An empty code means everyone. "Nobody chosen" is a different state, an empty code with
    // allEmployees false, which checksOfThePanels_data sets by hand.
    c.allEmployees = employee.isEmpty();
    c.allPositions = true;
    return c;
}
} // namespace

// Most tests go through RunReport; wageRanking and checksOfThePanels call Prepare themselves
// because they need its message, and the last test drives the report window.
class TestStaffReports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reportsOfTheDay_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<Conditions>("conditions");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QStringList>("rows"); // cells joined by "|"
        const QString d = QStringLiteral("2024-03-15 ");
        // Ordered by time of sale. 销售合计 shows the full price of a shared line, the 业绩 columns only
        // the employee's part: 44 of 88 for XS001, 107.2 of 268 for XS007. Cash sums to 88 + 107.2
        // = 195.2, card to 44 + 88 = 132.
        QTest::newRow("33 one employee's service lines")
            << 33 << Day(QStringLiteral("Y01"))
            << QStringLiteral("手工单号|员工姓名|员工编码|消费单据号码|服务项目|单价|数量|折扣|销售合计|现金业绩|划卡业绩|点客|提成|销售日期")
            << QStringList{QStringLiteral("~|张三|Y01|XS005|洗剪吹|88|1|1.00|88|88|0|0|8.8|") + d + QStringLiteral("00:10:00"),
                           QStringLiteral("~|张三|Y01|XS001|洗剪吹|88|1|1.00|88|0|44|1|10|") + d + QStringLiteral("10:00:00"),
                           QStringLiteral("~|张三|Y01|XS003|洗剪吹|88|1|1.00|88|0|88|0|5|") + d + QStringLiteral("16:00:00"),
                           QStringLiteral("~|张三|Y01|XS007|烫发|268|1|1.00|268|107.2|0|0|10|") + d + QStringLiteral("18:00:00"),
                           QStringLiteral("合计|~|~|~|~|~|~|~|532|195.2|132|1|33.8|~")};
        // Counts one line per employee, not per sale: 烫发 was sold twice but shows 4, three
        // employees on XS007 and one on XS002, so 销售合计 is 4 x 268 = 1072. The shares add up to the
        // real money, 536.
        QTest::newRow("133 all employees by item")
            << 133 << Day() << QStringLiteral("服务项目|数量|销售合计|现金业绩|划卡业绩|提成")
            << QStringList{QStringLiteral("洗剪吹|4|352|88|176|28.8"), QStringLiteral("烫发|4|1072|536|0|52.8"),
                           QStringLiteral("合计|8|1424|624|176|81.6")};
        Conditions item = Day();
        item.item = QStringLiteral("F02");
        // Here 销售合计 holds the employee's shares, not full prices as in 133: 李四 has 268 + 80.4 =
        // 348.4, and the three rows make 536.
        QTest::newRow("134 by item") << 134 << item << QStringLiteral("员工姓名|数量|销售合计|提成")
                                     << QStringList{QStringLiteral("张三|1|107.2|10"), QStringLiteral("李四|2|348.4|34.8"),
                                                    QStringLiteral("王五|1|80.4|8")};
        Conditions category = Day();
        category.byCategory = true;
        category.item = QStringLiteral("01");
        // With byCategory set, item holds a category code. 张三's 327.2 is the cash and card
        // performance of report 33, 195.2 + 132, with the same commission of 33.8.
        QTest::newRow("134 by category") << 134 << category << QStringLiteral("员工姓名|数量|销售合计|提成")
                                         << QStringList{QStringLiteral("张三|4|327.2|33.8"),
                                                        QStringLiteral("李四|3|392.4|39.8"),
                                                        QStringLiteral("王五|1|80.4|8")};
        // Reports 35 and 36 share their headings except for the money column, whose name fills %1.
        const QString cardTitles = QStringLiteral("员工姓名|员工编码|手工单号|卡号|卡面值|%1|分享比率|业绩|提成|操作员|卡销售日期");
        QTest::newRow("35 card openings") << 35 << Day() << cardTitles.arg(QStringLiteral("开卡存款"))
                                          << QStringList{QStringLiteral("张三|Y01|S100|8001|500|500|100|500|50|admin|") + d +
                                                             QStringLiteral("11:00:00"),
                                                         QStringLiteral("合计：|||||500||500|50||")};
        // One deposit of 300 shared by two gives two rows, each with the full 300. The total
        // therefore reads 600 deposited but 300 performance, 2 x 150.
        QTest::newRow("36 deposits, one share each")
            << 36 << Day() << cardTitles.arg(QStringLiteral("存款"))
            << QStringList{QStringLiteral("张三|Y01|S101|8001|500|300|50|150|2.5|admin|") + d + QStringLiteral("12:00:00"),
                           QStringLiteral("李四|Y02|S101|8001|500|300|50|150|2.5|admin|") + d + QStringLiteral("12:00:00"),
                           QStringLiteral("合计：|||||600||300|5||")};
        QTest::newRow("36 one employee") << 36 << Day(QStringLiteral("Y02")) << cardTitles.arg(QStringLiteral("存款"))
                                         << QStringList{QStringLiteral("李四|Y02|S101|8001|500|300|50|150|2.5|admin|") + d +
                                                            QStringLiteral("12:00:00"),
                                                        QStringLiteral("合计：|||||300||150|2.5||")};
        // Service amounts come as text with two decimals (44.00), the other kinds as plain numbers
        // (28), and the total must still add both: 44 + 28 + 150 + 100 + 268 + 80.4 = 670.4. The
        // last row names the employee.
        QTest::newRow("53 one employee: five kinds, service money as text")
            << 53 << Day(QStringLiteral("Y02")) << QStringLiteral("销售日期|手工单号|消费单据号码|销售项目|单价|数量|折扣|业绩|提成")
            << QStringList{QStringLiteral("2024-03-15|~|XS001|洗剪吹|88|1|1.00|44.00|5.00"),
                           QStringLiteral("2024-03-15|~|XS001|洗发水|35|2|1|28|2.8"),
                           QStringLiteral("2024-03-15|S101|~|存款|300|1|1|150|2.5"),
                           QStringLiteral("2024-03-15|~|~|还款|100|1|1|100|10"),
                           QStringLiteral("2024-03-15|~|XS002|烫发|268|1|1.00|268.00|26.80"),
                           QStringLiteral("2024-03-15|~|XS007|烫发|268|1|1.00|80.40|8.00"),
                           QStringLiteral("合计|~|~|~|~|7|~|670.4|55.1"), QStringLiteral("员工|李四|~|~|~|~|~|~|~")};
        // Service lines count at full price for every employee on them, product lines by share: 张三
        // has 3 x 88 + 42 = 306, and the 268 of XS007 appears in full for all three.
        QTest::newRow("203 by customer source") << 203 << Day() << QStringLiteral("员工编码|员工姓名|正常业绩|内创业绩|外创业绩")
                                                << QStringList{QStringLiteral("Y01|张三|306|268|0"),
                                                               QStringLiteral("Y02|李四|384|268|0"),
                                                               QStringLiteral("Y03|王五|0|268|35")};
        QTest::newRow("500 ratings") << 500 << Day() << QStringLiteral("员工编码|员工姓名|非常满意|满意|不满意|很差")
                                     << QStringList{QStringLiteral("Y01|张三|1|0|1|0"), QStringLiteral("Y02|李四|1|1|0|1"),
                                                    QStringLiteral("Y03|王五|1|0|0|0")};
        const QString analysis = QStringLiteral("员工姓名|划卡业绩|现金业绩|服务业绩|服务提成|点客业绩|点客提成|总客数|非点客数|"
                                                "点客数|外卖业绩|外卖提成|开卡业绩|开卡提成|存款业绩|存款提成|还款业绩|还款提成|客单价");
        // Requested work is kept out of 服务业绩: 88 + 88 + 107.2 = 283.2, with the requested 44 in
        // its own column. 客单价 divides by the customers who made no request, 283.2 / 3 = 94.4. The
        // card column includes products, 132 + 42 = 174.
        const QString y01 = QStringLiteral("张三|174|195.2|283.2|23.8|44|10|4|3|1|42|4.2|500|50|150|2.5|0|0|94.4");
        const QString y03 = QStringLiteral("王五|0|115.4|80.4|8|0|0|1|1|0|35|3.5|0|0|0|0|0|0|80.4");
        QTest::newRow("51 all positions: requested lines apart")
            << 51 << Day() << analysis
            << QStringList{y01, QStringLiteral("李四|72|348.4|312|31.8|80.4|8|3|2|1|28|2.8|0|0|150|2.5|100|10|156"), y03};
        Conditions position = Day();
        position.allPositions = false;
        position.position = QStringLiteral("01");
        // The position only selects employees; the rows of 张三 and 王五 keep the figures they have
        // under all positions.
        QTest::newRow("51 one position") << 51 << position << analysis << QStringList{y01, y03};
    }
    void reportsOfTheDay()
    {
        QFETCH(int, no);
        QFETCH(Conditions, conditions);
        QFETCH(QString, titles);
        QFETCH(QStringList, rows);
        Shop s;
        const Table t = RunReport(s.shop.dm, no, conditions);
        QCOMPARE(t.titles.join(QLatin1Char('|')), titles);
        QCOMPARE(ReportRowTexts(t), rows);
    }

    // "全部": every employee's lines, rounded, without the "员工" row.
    void commissionLinesOfEveryone()
    {
        Shop s;
        const Table t = RunReport(s.shop.dm, 53, Day());
        // 15 lines and the total: 8 service, 3 product, 2 deposit, 1 card opening and 1 repayment.
        // Their performance is 800 + 105 + 300 + 500 + 100 = 1805.
        QCOMPARE(t.rows.size(), 16);
        QCOMPARE(Texts(t.rows.last()).join(QLatin1Char('|')), QStringLiteral("合计|~|~|~|~|17|~|1805|157.1"));
        for (const QVariantList &row : t.rows) {
            QVERIFY(row.value(0).toString() != QStringLiteral("员工"));
            // For one employee the service amounts in this column are text; for everyone they must
            // stay numbers.
            QVERIFY(row.value(7).typeId() != QMetaType::QString);
        }
    }

    // 34 shows every column of the product lines; the total row has its sums
    // in the 15th to 17th columns.
    void productLines()
    {
        Shop s;
        const Table t = RunReport(s.shop.dm, 34, Day());
        QCOMPARE(t.titles.size(), 18);
        // Pins the positions the total row relies on: index 14 is the 15th column.
        QCOMPARE(t.titles.mid(14, 3), (QStringList{"现金业绩", "划卡业绩", "提成"}));
        QCOMPARE(t.rows.size(), 4);
        QCOMPARE(Texts(t.rows.last()).join(QLatin1Char('|')),
                 QStringLiteral("合计|~|~|~|~|~|~|~|~|~|~|~|~|~|35|70|10.5|~"));
        const Table one = RunReport(s.shop.dm, 34, Day(QStringLiteral("Y01")));
        QCOMPARE(one.rows.size(), 2);
        // 张三's share of the 70 for XS001; the other 28 is 李四's, as in report 53. The column is
        // found by title, so this check does not depend on its position.
        QCOMPARE(one.rows[0].value(t.titles.indexOf(QStringLiteral("划卡业绩"))).toDouble(), 42.0);
    }

    void repaymentLines()
    {
        Shop s;
        const Table t = RunReport(s.shop.dm, 96, Day(QStringLiteral("Y02")));
        QCOMPARE(t.rows.size(), 1);
        QVERIFY(t.titles.contains(QStringLiteral("现金还款")));
        QCOMPARE(t.rows[0].value(t.titles.indexOf(QStringLiteral("业绩"))).toDouble(), 100.0);
        QCOMPARE(t.rows[0].value(t.titles.indexOf(QStringLiteral("提成"))).toDouble(), 10.0);
        // Report 96 has no total row: one repayment gives one row, and an employee without any
        // gives an empty table.
        QVERIFY(RunReport(s.shop.dm, 96, Day(QStringLiteral("Y01"))).rows.isEmpty());
    }

    // 18: a month without wage bills has no row; an emptied wage item drops
    // its column and the next item still reads its own.
    void wageBillsByMonth()
    {
        Shop s;
        Conditions c;
        c.fromMonth = QDate(2024, 1, 1);
        c.toMonth = QDate(2024, 3, 1);
        const Table t = RunReport(s.shop.dm, 18, c);
        QCOMPARE(t.titles.join(QLatin1Char('|')),
                 QStringLiteral("月份|基本工资|奖金|罚款|项目提成|产品提成|售卡提成|充值提成|还款提成|项目累进提成|产品累进提成|"
                                "卡累进提成|营业额提成|交通补贴|餐补|合计"));
        // 合计 is not the sum of the columns listed: January's add up to 5949.62 while 合计 reads
        // 5969.62. Do not recompute it from the visible cells when changing this row.
        QCOMPARE(ReportRowTexts(t), (QStringList{QStringLiteral("2024年01月|5500|100|-70.5|300.12|30|30|7.5|0|0|0|0|0|10|42.5|5969.62"),
                                       QStringLiteral("2024年02月|3000|0|0|50|0|0|0|0|0|0|0|0|0|0|3050")}));
    }

    // Report 20 takes a single month, and any day in it will do, as the 20th shows. 业绩总额 is
    // 2001.25 + 200 + 300 + 100 = 2601.25 for 张三. The commission totals 300.12, 30, 30 and 7.5
    // match January in wageBillsByMonth.
    void wageRanking_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("January") << QDate(2024, 1, 20)
                                 << QStringList{QStringLiteral("Y01|张三|2001.25|200|300|100|2601.25|200.12|20|30|5|255.12"),
                                                QStringLiteral("Y02|李四|1000|100|0|50|1150|100|10|0|2.5|112.5"),
                                                QStringLiteral("合计|~|3001.25|300|300|150|3751.25|300.12|30|30|7.5|367.62")}
                                 << QString();
        QTest::newRow("March has no wage bill") << QDate(2024, 3, 1) << QStringList() << NoWageBillText;
    }
    void wageRanking()
    {
        QFETCH(QDate, month);
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        Shop s;
        Conditions c;
        c.month = month;
        // Prepare and RunTable are called apart because the message and hideGrid exist only in the
        // prepared result.
        const Prepared p = Prepare(s.shop.dm, 20, c);
        QCOMPARE(p.message, message);
        // The grid is hidden exactly when there is a message to show instead.
        QCOMPARE(p.hideGrid, !message.isEmpty());
        // For a month without wage bills the test ends here, as there is no statement to run; its
        // empty row list is never compared.
        if (!p.ok) return;
        const Table t = RunTable(s.shop.db(), p.statement);
        QCOMPARE(t.titles.join(QLatin1Char('|')), QStringLiteral("员工编码|姓名|服务业绩|外卖业绩|开卡业绩|存款业绩|业绩总额|项目提成|"
                                                                 "产品提成|售卡提成|充值提成|提成合计"));
        QCOMPARE(ReportRowTexts(t), rows);
    }

    void checksOfThePanels_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<Conditions>("conditions");
        QTest::addColumn<QString>("message");
        Conditions none = Day();
        none.allEmployees = false;
        // The same state must stop all seven reports that ask for an employee, with the same text.
        for (int no : {33, 34, 35, 36, 53, 96, 133})
            QTest::newRow(qPrintable(QStringLiteral("%1 without employee").arg(no))) << no << none << ChooseEmployeeText;
        // Day() chooses every employee but leaves the item empty, so only the item check can fail.
        QTest::newRow("134 without item") << 134 << Day() << ChooseItemText;
        Conditions noPosition = Day();
        noPosition.allPositions = false;
        QTest::newRow("51 without position") << 51 << noPosition << ChoosePositionText;
    }
    // Only Prepare is called: a missing choice has to be caught before a query is run.
    void checksOfThePanels()
    {
        QFETCH(int, no);
        QFETCH(Conditions, conditions);
        QFETCH(QString, message);
        Shop s;
        const Prepared p = Prepare(s.shop.dm, no, conditions);
        QVERIFY(!p.ok);
        QCOMPARE(p.message, message);
    }

    // In the window: 51's footer sums the listed columns under "合计"; 18
    // shows the wage items under their names and drops the emptied one.
    void windowFooterAndWageItemColumns()
    {
        Shop s;
        // Report 51 is queried below without setting its dates, so the clock is held on the
        // fixture's day.
        FixedClock clock(QStringLiteral("2024-03-15 20:00:00"));
        ScriptedMsg msg;
        s.shop.dm.PickStaffByPosition = QStringLiteral("0");
        TForm_Report w;
        w.ReportNo = 51;
        w.ReportTitle = QStringLiteral("员工提成分析表");
        w.show();
        // Ticks the boxes of the panel in place of choosing a position; with none chosen the query
        // would stop at ChoosePositionText, as in checksOfThePanels.
        for (QCheckBox *box : w.panelBox(Panel::G7)->findChildren<QCheckBox *>()) box->setChecked(true);
        w.runQuery();
        QVERIFY(msg.shown.isEmpty());
        ReportModel *m = w.model();
        // Three employees, three rows: the footer is not counted as a model row.
        QCOMPARE(m->rowCount(), 3);
        QVERIFY(m->hasFooter());
        QCOMPARE(m->footerText(0), QStringLiteral("合计"));
        // 174 + 72 + 0, the card column of the three rows expected for report 51.
        QCOMPARE(m->footerText(1), QStringLiteral("246.00"));  // 划卡业绩
        // 195.2 + 348.4 + 115.4.
        QCOMPARE(m->footerText(2), QStringLiteral("659.00"));  // 现金业绩
        QCOMPARE(m->footerText(5), QString());                 // 点客业绩 is not summed
        QCOMPARE(m->footerText(6), QStringLiteral("18.00"));   // 点客提成
        QCOMPARE(m->footerText(18), QString());                // 客单价
        // The position box offers the positions.
        QComboBox *positions = w.panelBox(Panel::G7)->findChild<QComboBox *>();
        // findData gives -1 for a missing code, and index 0 is refused too, so the position must
        // come after the first entry.
        QVERIFY(positions->findData(QStringLiteral("02")) > 0);

        TForm_Report wage;
        wage.ReportNo = 18;
        wage.ReportTitle = QStringLiteral("员工工资提成汇总报表");
        wage.show();
        // Moves only the start of the range back, so that January is the first row.
        wage.fromBox()->setDate(QDate(2024, 1, 1));
        wage.runQuery();
        ReportModel *g = wage.model();
        // The same 16 columns as the titles in wageBillsByMonth, without the emptied item.
        QCOMPARE(g->columnCount(), 16);
        QCOMPARE(g->headerData(13, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("交通补贴"));
        QCOMPARE(g->headerData(14, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("餐补"));
        // The value under 餐补 must be its own 42.5; if names and values were shifted by the dropped
        // item, this cell would show another item's amount.
        QCOMPARE(g->displayText(0, 14), QStringLiteral("42.5"));
        QVERIFY(!g->hasFooter());
    }
};

SALON_TEST_MAIN(TestStaffReports)
#include "tst_staff_reports.moc"
