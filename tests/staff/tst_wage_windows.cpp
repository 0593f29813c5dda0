// The wage-bill windows: the monthly bill's question, pending edits and
// failure, the range bill's unwritten edits, the ranking, and the print
// window's employee check.
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "staff/WageBill.h"
#include "staff/forms/Unit_GZ_BILL.h"
#include "staff/forms/Unit_GZ_BILL_PT.h"
#include "staff/forms/Unit_GZ_MD_BILL.h"
#include "staff/forms/WageWaitPanel.h"
#include "support/TestShop.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

namespace {
// Seeds two employees on base pay 3000 and 2000 with nothing else, so the net pay the tests expect
// is simple arithmetic on those figures. Renaming wage item 1 gives monthlyBill a title to look
// for over the TEMP1 column.
void staff(TestShop &shop)
{
    shop.dm.CurUser = QStringLiteral("manager");
    shop.dm.PickStaffByPosition = QStringLiteral("0");
    shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YZW, YJBGZ, YST) VALUES "
                             "('E1', '小美', '1001', 3000, '1001'), ('E2', '小丽', '1001', 2000, '1001')"));
    shop.exec(QStringLiteral("UPDATE BASE_GZXM SET NAME = '餐补' WHERE BM = 1"));
}

// Returns -1 for a field the model lacks, and the tests use that to prove a column is absent.
// Callers that index columns() or build a model index with the result need a field that exists.
int column(const ListModel *model, const QString &field)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->columns()[c].field == field) return c;
    return -1;
}
} // namespace

// Each slot builds its own TestShop and staff, so no slot relies on rows left by another and they
// can be run singly.
class TestWageWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void monthlyBill()
    {
        TestShop shop;
        staff(shop);
        // The clock is fixed before the window is built, because the month box takes its starting
        // date from it.
        FixedClock clock(QStringLiteral("2026-03-15 10:00:00"));
        ScriptedMsg msg;
        // The month must be generated before the window opens: the opening check needs its two
        // rows, and the regenerate question is only expected when the month already has a table.
        QVERIFY(WageBill::GenerateMonth(shop.db(), QDate(2026, 3, 1), QStringLiteral("manager")));

        TForm_GZ_BILL window;
        window.setProperty("ReportTitle", QStringLiteral("工资核算(按月)"));
        QCOMPARE(window.windowTitle(), QStringLiteral("工资核算(按月)"));
        QCOMPARE(window.monthBox()->date(), QDate(2026, 3, 15));
        WageBill::BillModel *model = window.model();
        model->fetchAll();
        QCOMPARE(model->rowCount(), 2); // the month's rows at opening
        QCOMPARE(model->columns()[column(model, QStringLiteral("TEMP1"))].title, QStringLiteral("餐补"));

        // A wage item typed, then Cancel to the question: still pending.
        QVERIFY(model->setData(model->index(0, column(model, QStringLiteral("TEMP1"))), -100, Qt::EditRole));
        msg.answer(false);
        window.generate();
        QCOMPARE(msg.last(), QStringLiteral("2026年03月 工资表已经存在，是否重新生成 ？"));
        QVERIFY(model->hasPendingChanges());
        // Still NULL in the table, so the typed -100 lives in the model alone after Cancel.
        QVERIFY(shop.scalar(QStringLiteral("SELECT TEMP1 FROM BASE_GZ WHERE BM = 'E1'")).isNull());

        // OK: the edit is written and counted in the regenerated net pay.
        msg.answer(true);
        window.generate();
        QVERIFY(!model->hasPendingChanges());
        QVERIFY(window.waitPanel()->isHidden());
        // 3000 base pay minus the typed 100 gives 2900. A regeneration that ran without writing
        // the pending edit first would give 3000.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT HJ FROM BASE_GZ WHERE BM = 'E1'")).toDouble(), 2900.0);
        model->fetchAll();
        QCOMPARE(model->rowCount(), 2);

        // A failure writes nothing, hides the panel and says so.
        shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YZW, YJBGZ, YST) VALUES ('E3', '小红', '1001', 1, '1001')"));
        // A temporary trigger belongs to one connection, so it can only make generation fail
        // because the window works on the same connection as shop.
        shop.exec(QStringLiteral("CREATE TEMP TRIGGER fail BEFORE INSERT ON BASE_GZ "
                                 "BEGIN SELECT RAISE(ABORT, 'forced'); END"));
        // Clearing first lets the size check below count this run alone: the regenerate question
        // and then the failure message.
        msg.clear();
        msg.answer(true);
        window.generate();
        QVERIFY(window.waitPanel()->isHidden());
        QCOMPARE(msg.shown.size(), 2);
        QVERIFY(msg.last().startsWith(QStringLiteral("工资单生成失败")));
        // E3 was added just before, so a completed run would leave three rows, and one that
        // deleted the old rows without rolling back would leave fewer than two.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_GZ")).toInt(), 2);
        // Left in place, the trigger would abort any later insert into BASE_GZ on this connection.
        shop.exec(QStringLiteral("DROP TRIGGER temp.fail"));

        // Closing with an edit pending asks; OK writes it.
        model->fetchAll();
        // Row 1 is E2, as the total read back at the end shows.
        QVERIFY(model->setData(model->index(1, column(model, QStringLiteral("TEMP1"))), 25, Qt::EditRole));
        msg.answer(true);
        window.reject();
        QCOMPARE(msg.last(), TForm_GZ_BILL::UnsavedQuestion);
        // 2000 plus 25, without another generate() call, so saving the edit on close also brings
        // the stored total up to date.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT HJ FROM BASE_GZ WHERE BM = 'E2'")).toDouble(), 2025.0);
    }

    void rangeBillEditsAreNotWritten()
    {
        TestShop shop;
        staff(shop);
        FixedClock clock(QStringLiteral("2026-03-15 10:00:00"));
        TForm_GZ_MD_BILL window;
        // Both ends of the range start on the clock's day, so the generate() below covers a single
        // day and still yields a row for each employee.
        QCOMPARE(window.fromBox()->date(), QDate(2026, 3, 15));
        QCOMPARE(window.toBox()->date(), QDate(2026, 3, 15));
        WageBill::BillModel *model = window.model();
        QCOMPARE(model->rowCount(), 0); // opening does not load the last run
        QCOMPARE(column(model, QStringLiteral("MDATE")), -1);
        window.generate();
        model->fetchAll();
        QCOMPARE(model->rowCount(), 2);
        QVERIFY(model->setData(model->index(0, column(model, QStringLiteral("TEMP1"))), 50, Qt::EditRole));
        // The model recalculates the total as soon as the cell changes: 3000 plus 50.
        QCOMPARE(model->value(0, QStringLiteral("HJ")).toDouble(), 3050.0);
        window.reject();
        // Closing leaves the stored total at 3000, unlike the monthly bill, where the edit would
        // be saved.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT HJ FROM BASE_GZD WHERE BM = 'E1'")).toDouble(), 3000.0);

        // A range running backwards is refused.
        ScriptedMsg msg;
        // Only the start moves, to one day after the end still set to the 15th, the smallest range
        // that must be refused.
        window.fromBox()->setDate(QDate(2026, 3, 16));
        window.generate();
        QCOMPARE(msg.last(), QStringLiteral("开始日期不能大于结束日期。"));
    }

    void rankingWindow()
    {
        TestShop shop;
        staff(shop);
        FixedClock clock(QStringLiteral("2026-03-15 10:00:00"));
        // The sale falls on the clock's day and credits only E2, in the first of the three
        // employee fields.
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, DSTATUS, RU_DATE) VALUES ('XS1', '1002', '2026-03-15 09:00:00')"));
        shop.exec(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_HJ, TC_MAN1, YJ1, TC1, TC_MAN2, TC_MAN3) "
                                 "VALUES ('XS1', '1001', 'S1', 100, 'E2', 100, 12.5, '', '')"));
        TForm_GZ_MD_RP window;
        window.generate();
        ListModel *model = window.model();
        model->fetchAll();
        // E1 has no sale but is listed too, and the empty second and third employee fields add no
        // rows.
        QCOMPARE(model->rowCount(), 2);
        // E2 comes before E1, so the order follows the sales and not the employee code.
        QCOMPARE(model->value(0, QStringLiteral("BM")).toString(), QStringLiteral("E2"));
        QCOMPARE(model->displayText(0, 1), QStringLiteral("小丽"));
        QVERIFY(!(model->flags(model->index(0, 2)) & Qt::ItemIsEditable));
        QCOMPARE(model->footerText(0), QStringLiteral("合计"));
    }

    void printWindow()
    {
        TestShop shop;
        staff(shop);
        FixedClock clock(QStringLiteral("2026-03-15 10:00:00"));
        ScriptedMsg msg;
        TForm_GZ_BILL_PT window;
        QVERIFY(window.pickButton()->isHidden());
        // No employee is chosen yet, so the query must stop with a message.
        window.query();
        QCOMPARE(msg.last(), QStringLiteral("请选择员工。"));

        // The entry is found by its data, the bare code, since the visible text joins code and
        // name.
        window.employeeBox()->setCurrentIndex(window.employeeBox()->findData(QStringLiteral("E1")));
        QCOMPARE(window.employeeBox()->currentText(), QStringLiteral("E1-小美"));
        window.query();
        QCOMPARE(window.model()->rowCount(), 0); // a month never generated

        QVERIFY(WageBill::GenerateMonth(shop.db(), QDate(2026, 3, 1), QStringLiteral("manager")));
        // The query has to be run again to pick up the month generated since the last one.
        window.query();
        window.model()->fetchAll();
        // The month holds bills for both employees, so a single row proves the filter on E1.
        QCOMPARE(window.model()->rowCount(), 1);
        QCOMPARE(window.model()->value(0, QStringLiteral("BM")).toString(), QStringLiteral("E1"));
        QCOMPARE(column(window.model(), QStringLiteral("XSFW")), -1); // no performance columns here
        for (int c = 0; c < window.model()->columnCount(); ++c)
            QVERIFY(!(window.model()->flags(window.model()->index(0, c)) & Qt::ItemIsEditable));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included below for the
// test to link.
SALON_TEST_MAIN(TestWageWindows)
#include "tst_wage_windows.moc"
