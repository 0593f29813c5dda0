// The promotion: factor checks, settings, the item lists and the window.
#include "cashier/Promotion.h"
#include "cashier/forms/Unit_CX_DLG.h"
#include "core/Unit_DM.h"
#include "support/TestShop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>

// Checks the promotion at three levels: the parsing of a typed factor, the stored settings, and
// the item lists with the window around them. Apart from the factor checks, the tests run on their
// own TestShop, and those that need services fill it before a list or window is made. An edit
// stays in the list's current row until that row is posted, so results are read from the database
// with SQL. The window's confirm() posts the row and stores the settings, while reject() drops
// both. Where dates matter, the clock is fixed first, because today is the fallback.
class TestPromotion : public QObject
{
    Q_OBJECT

    // Services: two of category L100, one of L101, one not in use.
    static void fill(TestShop &shop)
    {
        shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L100', '洗护', 1), ('L101', '烫染', 1)"));
        // 104 has FZT -1 and is left out of the loaded lists: three rows come back without a
        // category, two for L100. 102 starts with no factor, so a value found there later must
        // have been written by the test.
        shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FLB, FJG, FZT, FJZK, FCXDX) VALUES "
                                 "('101', '洗发', 'L100', 100, 1, 0.8, '1'), "
                                 "('102', '吹发', 'L100', 50, 1, NULL, '0'), "
                                 "('103', '烫发', 'L101', 300, 1, 0.9, '2'), "
                                 "('104', '停用', 'L100', 20, -1, NULL, NULL)"));
    }

private Q_SLOTS:
    void factorCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("message");
        const QString notNumber = QStringLiteral("录入的数据错误，请重新录入。");
        const QString tooBig = QStringLiteral("数据错误，请重新录入。");
        QTest::newRow("0.8") << "0.8" << 0.8 << "";
        QTest::newRow("0.5") << "0.5" << 0.5 << "";
        // Both ends of the range, 0 and 1, are accepted.
        QTest::newRow("1") << "1" << 1.0 << "";
        QTest::newRow("0") << "0" << 0.0 << "";
        // A leading digit is required, although Qt's own number parsing would take this text.
        // Whatever the reason for a refusal, the value comes back as 1.
        QTest::newRow(".5") << ".5" << 1.0 << notNumber;
        QTest::newRow("letters") << "abc" << 1.0 << notNumber;
        QTest::newRow("empty") << "" << 1.0 << notNumber;
        QTest::newRow("1.2") << "1.2" << 1.0 << tooBig;
        // A negative number is well formed, so it gets the range message rather than the one for
        // bad input.
        QTest::newRow("negative") << "-0.5" << 1.0 << tooBig;
    }
    void factorCheck()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QString, message);
        const Promotion::Factor f = Promotion::CheckFactor(text);
        QCOMPARE(f.value, value);
        QCOMPARE(f.message, message);
    }

    void settingsFallBackToTodayAndRoundTrip()
    {
        TestShop shop;
        FixedClock clock(QStringLiteral("2026-05-06 12:00:00"));
        // The end date holds text that is no date, while the start date is left as the shop has
        // it; both must come back as the clock's day.
        shop.dm.SetSysParam(QStringLiteral("CX_ED"), QStringLiteral("not a date"));
        Promotion::Settings s = Promotion::Load();
        QVERIFY(!s.on);
        QCOMPARE(s.start, QDate(2026, 5, 6));
        QCOMPARE(s.end, QDate(2026, 5, 6));
        Promotion::Save({true, QDate(2026, 5, 1), QDate(2026, 5, 31)});
        // The inner query sorts by ITEMS, giving CX_ED, CX_FA, CX_ST, so the expected text reads
        // end, switch, start.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(SVAL, '|') FROM (SELECT SVAL FROM BASE_SET WHERE "
                                            "ITEMS IN ('CX_FA', 'CX_ST', 'CX_ED') ORDER BY ITEMS)")).toString(),
                 QStringLiteral("2026-05-31|1|2026-05-01"));
        s = Promotion::Load();
        QVERIFY(s.on);
        QCOMPARE(s.end, QDate(2026, 5, 31));
    }

    void typedFactorWrittenWhenPosted()
    {
        TestShop shop;
        ScriptedMsg msg;
        fill(shop);
        Promotion::ItemList list(shop.db(), Promotion::Kind::Service, std::make_shared<PickList>(),
                                 std::make_shared<PickList>());
        list.load({});
        QCOMPARE(list.rowCountLoaded(), 3);
        // The column is looked up by field name, so the test does not depend on the order of the
        // columns.
        int factor = -1;
        for (int c = 0; c < list.columnCount(); ++c)
            if (list.columns()[c].field == QLatin1String("FJZK")) factor = c;
        // Only the promotion columns and flags of a service are editable.
        QVERIFY(!(list.flags(list.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(list.flags(list.index(0, factor)) & Qt::ItemIsEditable);

        // A refused factor still counts as handled: setData returns true, the message is shown and
        // the cell becomes 1 instead of going back to its former blank.
        QVERIFY(list.setData(list.index(1, factor), QStringLiteral("1.2"), Qt::EditRole));
        QCOMPARE(msg.last(), QStringLiteral("数据错误，请重新录入。"));
        QCOMPARE(list.value(1, QStringLiteral("FJZK")).toDouble(), 1.0);
        list.setData(list.index(1, factor), QStringLiteral("0.5"), Qt::EditRole);
        // Row 1 is service 102; its 0.5 is looked for in the table only after this post.
        QVERIFY(list.post());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT FJZK FROM BASE_FW WHERE BM = '102'")).toDouble(), 0.5);
    }

    void batchSetWithinCategory()
    {
        TestShop shop;
        ScriptedMsg msg;
        fill(shop);
        TForm_CX w;
        // Choosing the category reloads the list, leaving 101 and 102 as the only rows the batch
        // can touch.
        w.serviceCategories()->setCurrentIndex(w.serviceCategories()->findData(QStringLiteral("L100")));
        QCOMPARE(w.services()->rowCountLoaded(), 2);
        w.batchSet(w.services());
        QCOMPARE(msg.last(), QStringLiteral("您是否要批量设定折扣，全部项目折扣一致 ?"));
        // The last row is written when it is posted ("确定").
        w.confirm();
        // IFNULL is needed because joining with NULL gives NULL, which GROUP_CONCAT skips, and 104
        // would vanish from the text. 102 ends with the same 0.8 and 1 as 101, while 103 in the
        // other category keeps its own values.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(BM || ':' || IFNULL(FJZK, '') || ':' || "
                                            "IFNULL(FCXDX, ''), ' ') FROM (SELECT * FROM BASE_FW ORDER BY BM)"))
                     .toString(),
                 QStringLiteral("101:0.8:1 102:0.8:1 103:0.9:2 104::"));
    }

    void confirmStoresSettingsExitDropsRowInEdit_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("确定") << true;
        QTest::newRow("退出") << false;
    }
    void confirmStoresSettingsExitDropsRowInEdit()
    {
        QFETCH(bool, confirm);
        TestShop shop;
        ScriptedMsg msg;
        FixedClock clock(QStringLiteral("2026-05-06 12:00:00"));
        fill(shop);
        TForm_CX w;
        QCOMPARE(w.startDate()->date(), QDate(2026, 5, 6));
        QVERIFY(!w.switchBox()->isChecked());
        w.switchBox()->setChecked(true);
        w.endDate()->setDate(QDate(2026, 5, 20));
        // Leaves row 0 in edit and unposted, so the way the window is closed decides whether 0.7
        // reaches the table.
        w.services()->setValue(0, QStringLiteral("FJZK"), 0.7);
        if (confirm)
            w.confirm();
        else
            w.reject();
        // Leaving by reject() keeps the 0.8 that fill() wrote.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT FJZK FROM BASE_FW WHERE BM = '101'")).toDouble(), confirm ? 0.7 : 0.8);
        QCOMPARE(shop.dm.GetSysParam(QStringLiteral("CX_FA"), QStringLiteral("0")),
                 confirm ? QStringLiteral("1") : QStringLiteral("0"));
        // After reject() the end date reads as empty: the date set in the window was not stored.
        QCOMPARE(shop.dm.GetTextParam(QStringLiteral("CX_ED")), confirm ? QStringLiteral("2026-05-20") : QString());
    }
};

SALON_TEST_MAIN(TestPromotion)
#include "tst_promotion.moc"
