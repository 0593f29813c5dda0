// Follow-ups: which purchases the due list gives for a day and a filter, the
// limit per kind, the reminder count against the list, and what posting and
// deleting a visit record write.
#include "care/FollowUps.h"
#include "care/forms/Unit_HFSet.h"
#include "care/forms/Unit_KHHF_TX.h"
#include "core/Reminders.h"
#include "core/forms/ListGrid.h"
#include "support/TestShop.h"

#include <QAction>
#include <QTabBar>

namespace {
// One customer bill B1 of 2024-05-01, settled, with a phone; a service item
// F1 and a product P1.
void addBase(TestShop &shop, const QString &state = QStringLiteral("1002"))
{
    // The lines below store only the codes F1 and P1. The names that the due list shows come from
    // these two tables.
    shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME) VALUES ('F1', '剪发')"));
    shop.exec(QStringLiteral("INSERT INTO BASE_CP (BM, NAME) VALUES ('P1', '洗发水')"));
    shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, DSTATUS, KH_TEL, KH_NAME, M_YS, RU_DATE) "
                             "VALUES ('B1', ?, '139', '王', 200, '2024-05-01 10:00:00')"),
              {state});
}

// Builds the INSERT for one line of bill B1. The kind is '1001' for a service and '1002' for a
// product; followed = 1 stores the line as already followed up.
QString line(const QString &kind, const QString &item, double total, const QString &when = QStringLiteral("2024-05-01 10:00:00"),
             int followed = 0)
{
    // %3 stands twice, so one arg(total) fills both the price and the line sum, which agree
    // because the quantity is 1.
    return QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_JG, CP_COU, CP_HJ, RU_DATE, HFTX1) "
                          "VALUES ('B1', '%1', '%2', %3, 1, %3, '%4', %5)")
        .arg(kind, item)
        .arg(total)
        .arg(when)
        .arg(followed);
}

// Builds the INSERT for a follow-up rule: kind 1 for services, 2 for products, 3 for the bill
// total, where the item is blank. A purchase becomes due the given number of days after its date,
// so 7 days on a bill of 1 May means 8 May.
QString rule(int kind, const QString &item, int minimum, int days)
{
    return QStringLiteral("INSERT INTO HF_SET (TXTYPE, BM, BMONEY, HFDAYS) VALUES (%1, '%2', %3, %4)")
        .arg(kind)
        .arg(item)
        .arg(minimum)
        .arg(days);
}

// Gives the list as 'bill/name' texts in list order. Callers compare the order as well as the
// content.
QStringList listed(ListModel &model)
{
    model.fetchAll();
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.value(r, QStringLiteral("DNO")).toString() + QLatin1Char('/') +
                   model.value(r, QStringLiteral("NAME")).toString();
    return out;
}
} // namespace

// The tests insert rules and purchases as plain SQL, then read them through the same setup and
// load functions that each model needs in that order. Each test that needs data has its own shop.
class TestFollowUps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dueList_data()
    {
        // SQL statements that are run on top of addBase(), rules and bill lines mixed.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("followedUp");
        QTest::addColumn<QStringList>("expected");
        // Seven days after the bill of 2024-05-01, the first day on which a 7-day rule applies.
        const QDate due(2024, 5, 8);
        const QStringList none;
        // For a single line the minimum itself is not enough: 200 against 200 is not due, while
        // 201 in the next row is.
        QTest::newRow("line at the minimum") << QStringList{rule(1, "F1", 200, 7), line("1001", "F1", 200)} << due << false << none;
        QTest::newRow("line above the minimum")
            << QStringList{rule(1, "F1", 200, 7), line("1001", "F1", 201)} << due << false << QStringList{"B1/剪发"};
        // For the bill total the minimum is included, unlike for a line: the bill of 200 meets a
        // rule of 200.
        QTest::newRow("bill at the minimum") << QStringList{rule(3, "", 200, 7)} << due << false << QStringList{"B1/消费合计"};
        QTest::newRow("bill below the minimum") << QStringList{rule(3, "", 201, 7)} << due << false << none;
        QTest::newRow("one day early") << QStringList{rule(1, "F1", 0, 7), line("1001", "F1", 50)} << due.addDays(-1) << false
                                       << none;
        // A purchase does not expire. It stays in the list until it has been followed up.
        QTest::newRow("later days") << QStringList{rule(1, "F1", 0, 7), line("1001", "F1", 50)} << due.addDays(30) << false
                                    << QStringList{"B1/剪发"};
        // There is no merging: the line meets both rules and is listed once for each.
        QTest::newRow("two rules for one product")
            << QStringList{rule(2, "P1", 0, 1), rule(2, "P1", 10, 1), line("1002", "P1", 50)} << due << false
            << QStringList{"B1/洗发水", "B1/洗发水"};
        // The kind of the rule must suit the kind of the line. A product rule does not pick up a
        // service line, even with the same code.
        QTest::newRow("product rule, service line") << QStringList{rule(2, "F1", 0, 1), line("1001", "F1", 50)} << due << false
                                                    << none;
        // The line of 50 is below 500. The bill of 200 must not appear either, as no bill-total
        // rule has been filled in.
        QTest::newRow("no bill rule") << QStringList{rule(1, "F1", 500, 1), line("1001", "F1", 50)} << due << false << none;
        QTest::newRow("followed up, open list")
            << QStringList{rule(1, "F1", 0, 1), line("1001", "F1", 50, "2024-05-01 10:00:00", 1)} << due << false << none;
        QTest::newRow("followed up, done list")
            << QStringList{rule(1, "F1", 0, 1), line("1001", "F1", 50, "2024-05-01 10:00:00", 1)} << due << true
            << QStringList{"B1/剪发"};
        // Rules and lines are inserted in reverse, so the order of services, products and bill
        // total has to come from the list itself.
        QTest::newRow("kinds in order")
            << QStringList{rule(3, "", 0, 1), rule(2, "P1", 0, 1), rule(1, "F1", 0, 1), line("1002", "P1", 5),
                           line("1001", "F1", 5)}
            << due << false << QStringList{"B1/剪发", "B1/洗发水", "B1/消费合计"};
    }
    void dueList()
    {
        QFETCH(QStringList, rows);
        QFETCH(QDate, day);
        QFETCH(bool, followedUp);
        QFETCH(QStringList, expected);
        TestShop shop;
        addBase(shop);
        for (const QString &sql : rows) shop.exec(sql);
        ListModel due(shop.db(), QStringLiteral("XS_CPS"));
        FollowUps::SetupDueList(due, std::make_shared<PickList>());
        // Only the day and the open or done choice are set. The limit and the kinds keep their
        // defaults, which let all three kinds through.
        FollowUps::Filter filter;
        filter.day = day;
        filter.followedUp = followedUp;
        FollowUps::LoadDue(due, filter);
        QCOMPARE(listed(due), expected);

        // The reminder counts the open list of the same moment.
        if (!followedUp) {
            // Reminders::Count() is given no day, so the clock is set to noon of the day under
            // test to make it count the same moment as the list.
            FixedClock clock(QDateTime(day, QTime(12, 0)));
            // Index 5 is the follow-up reminder. It has to use the same conditions as LoadDue(),
            // or the number shown would differ from the list that opens.
            QCOMPARE(Reminders::Count(shop.db(), 5, {}), int(expected.size()));
        }
    }

    void unsettledBillNeverDue()
    {
        TestShop shop;
        addBase(shop, QStringLiteral("1001"));
        // With a minimum of 0 and 0 days, amount and date cannot hold anything back a month later.
        // What keeps the bill and its line out is the state 1001.
        shop.exec(rule(3, "", 0, 0));
        shop.exec(rule(1, "F1", 0, 0));
        shop.exec(line("1001", "F1", 50));
        ListModel due(shop.db(), QStringLiteral("XS_CPS"));
        FollowUps::SetupDueList(due, std::make_shared<PickList>());
        FollowUps::LoadDue(due, {QDate(2024, 6, 1)});
        QVERIFY(listed(due).isEmpty());
    }

    // Each kind gives its own first n, newest first; no kind ticked, nothing.
    void limitPerKind_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QStringList>("expected");
        // Three lines and three bills are due. The limit cuts each kind separately, so the oldest
        // line and the oldest bill, B1, fall away and four rows remain.
        QTest::newRow("two of each") << 2 << true << QStringList{"B1/剪发", "B1/剪发", "B3/消费合计", "B2/消费合计"};
        QTest::newRow("one of each") << 1 << true << QStringList{"B1/剪发", "B3/消费合计"};
        // The limit of 10 would leave room for every row, so the empty result comes from the kinds
        // alone.
        QTest::newRow("nothing ticked") << 10 << false << QStringList{};
    }
    void limitPerKind()
    {
        QFETCH(int, limit);
        QFETCH(bool, ticked);
        QFETCH(QStringList, expected);
        TestShop shop;
        addBase(shop);
        // Two later bills without a phone or a customer name. They are due like any other.
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, DSTATUS, M_YS, RU_DATE) VALUES "
                                 "('B2', '1002', 10, '2024-05-02 10:00:00'), ('B3', '1002', 10, '2024-05-03 10:00:00')"));
        shop.exec(rule(1, "F1", 0, 1));
        shop.exec(rule(3, "", 0, 1));
        // The times 9, 11 and 10 o'clock are inserted out of order and the amounts 10, 20 and 30
        // do not follow them. Neither insertion order nor amount can therefore pass for 'newest
        // first'.
        shop.exec(line("1001", "F1", 10, "2024-05-01 09:00:00"));
        shop.exec(line("1001", "F1", 20, "2024-05-01 11:00:00"));
        shop.exec(line("1001", "F1", 30, "2024-05-01 10:00:00"));
        ListModel due(shop.db(), QStringLiteral("XS_CPS"));
        FollowUps::SetupDueList(due, std::make_shared<PickList>());
        // The three ticks switch services, products and bill total on or off together; the last
        // value asks for the open list.
        FollowUps::Filter filter{QDate(2024, 5, 20), limit, ticked, ticked, ticked, false};
        FollowUps::LoadDue(due, filter);
        QCOMPARE(listed(due), expected);
        if (limit == 2) QCOMPARE(due.value(0, QStringLiteral("CP_HJ")).toDouble(), 20.0); // newest line first
    }

    // Text that gives no number falls back to 10, spaces around a number are ignored, and large
    // numbers are cut to 999999.
    void limitText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::newRow("empty") << "" << 10;
        QTest::newRow("not a number") << "ab" << 10;
        QTest::newRow("typed") << " 25 " << 25;
        QTest::newRow("above the most") << "5000000" << 999999;
    }
    void limitText()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QCOMPARE(FollowUps::LimitOf(text), limit);
    }

    // A posted visit is tied to its purchase and marks it; deleting the
    // visit keeps the mark.
    void visitMarksPurchase_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("service line") << int(FollowUps::ServiceKind);
        QTest::newRow("bill total") << int(FollowUps::BillKind);
    }
    void visitMarksPurchase()
    {
        QFETCH(int, kind);
        TestShop shop;
        ScriptedMsg msg;
        addBase(shop);
        shop.exec(line("1001", "F1", 50));
        const QVariant lineId = shop.scalar(QStringLiteral("SELECT ID FROM XS_CPS"));
        const QVariant billId = shop.scalar(QStringLiteral("SELECT ID FROM XS_DAN"));
        // A purchase is known by its kind and its ID together, because a line and a bill may carry
        // the same ID.
        const FollowUps::Purchase purchase{kind, kind == FollowUps::BillKind ? billId : lineId};

        ListModel visits(shop.db(), QStringLiteral("HF_LOG"));
        // The visits model gets functions instead of values, so that it can ask for the current
        // purchase and day when it needs them. The first one refers to the local purchase, which
        // therefore has to outlive the model.
        FollowUps::SetupVisits(visits, std::make_shared<PickList>(), [&] { return purchase; },
                               [] { return QDate(2024, 5, 9); });
        FollowUps::LoadVisits(visits, purchase);
        const int r = visits.append();
        // The test fills in just the employee and the remark. Purchase ID, kind and date, checked
        // below, are supplied by the model.
        visits.setValue(r, QStringLiteral("HF_MAN"), QStringLiteral("Y1"));
        visits.setValue(r, QStringLiteral("HFSM"), QStringLiteral("满意"));
        QVERIFY(visits.post());

        // The day is stored as a full timestamp at midnight, the form in which FDATE is compared
        // here.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT HF_ID || '|' || HF_TYPE || '|' || FDATE || '|' || HF_MAN FROM HF_LOG"))
                     .toString(),
                 purchase.id.toString() + QStringLiteral("|%1|2024-05-09 00:00:00|Y1").arg(kind));
        // A purchase not followed up may have NULL as its mark, which COALESCE reads as 0. Line
        // and bill are both read, so a mark set in the wrong table is noticed.
        const QString lineMark = shop.scalar(QStringLiteral("SELECT COALESCE(HFTX1, 0) FROM XS_CPS")).toString();
        const QString billMark = shop.scalar(QStringLiteral("SELECT COALESCE(HFTX1, 0) FROM XS_DAN")).toString();
        QCOMPARE(lineMark, kind == FollowUps::BillKind ? "0" : "1");
        QCOMPARE(billMark, kind == FollowUps::BillKind ? "1" : "0");

        // No answer was scripted, so the question is met with the default of ScriptedMsg, which
        // lets the deletion go ahead.
        QVERIFY(visits.removeAsk(0));
        QCOMPARE(msg.texts(), QStringList{QStringLiteral("您是否准备删除此记录。")});
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM HF_LOG")).toInt(), 0);
        // The bill's mark is the same as before the deletion: 1 if the visit was for the bill, 0
        // if it was for the line.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COALESCE(HFTX1, 0) + 0 FROM XS_DAN")).toString(), billMark);
    }

    // A visit typed for one purchase is written for that purchase when the
    // cashier moves on to another.
    void windowPostsVisitForItsPurchase()
    {
        TestShop shop;
        ScriptedMsg msg;
        // The window is given no day, so it goes by the clock. On 20 May both lines of 1 May are
        // due under the 1-day rule.
        FixedClock clock(QStringLiteral("2024-05-20 10:00:00"));
        addBase(shop);
        shop.exec(rule(1, "F1", 0, 1));
        shop.exec(line("1001", "F1", 10, "2024-05-01 09:00:00"));
        shop.exec(line("1001", "F1", 20, "2024-05-01 11:00:00"));
        TForm_HF_TX window;
        QCOMPARE(window.dueModel()->rowCount(), 2);
        // Row 0 is the line of 11 o'clock, the newer one. Its ID is remembered before the
        // selection moves away from it.
        const QString first = window.dueModel()->value(0, QStringLiteral("ID")).toString();
        window.addVisit();
        window.visitModel()->setValue(0, QStringLiteral("HFSM"), QStringLiteral("已回访"));
        // Nothing is saved by hand. Moving to the next purchase has to post the open visit, and to
        // do so before the window's current purchase changes, or HF_ID would name the wrong line.
        window.grid()->setCurrentRow(1, 0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT HF_ID FROM HF_LOG")).toString(), first);
        // If the second line had been marked as well, GROUP_CONCAT would return two IDs and the
        // comparison would fail.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(ID) FROM XS_CPS WHERE HFTX1 = 1")).toString(), first);
        // The visits shown now belong to the second purchase, which has none.
        QCOMPARE(window.visitModel()->rowCount(), 0);
        QVERIFY(msg.shown.isEmpty());
    }

    // A bill and a line with the same ID (bills count from 0, lines from 1)
    // each show their own visits; a visit kept without a kind shows with both.
    void lineAndBillKeepVisitsApart_data()
    {
        QTest::addColumn<int>("visitKind"); // 0: a row without a kind
        QTest::addColumn<bool>("onLine");
        QTest::addColumn<bool>("onBill");
        QTest::newRow("visit of the bill") << int(FollowUps::BillKind) << false << true;
        QTest::newRow("visit of the service line") << int(FollowUps::ServiceKind) << true << false;
        QTest::newRow("visit kept without a kind") << 0 << true << true;
    }
    void lineAndBillKeepVisitsApart()
    {
        QFETCH(int, visitKind);
        QFETCH(bool, onLine);
        QFETCH(bool, onBill);
        TestShop shop;
        ScriptedMsg msg;
        addBase(shop);
        // Bill and line are both forced to the ID 5, so that only the kind can tell their visits
        // apart.
        shop.exec(QStringLiteral("UPDATE XS_DAN SET ID = 5"));
        shop.exec(line("1001", "F1", 50));
        shop.exec(QStringLiteral("UPDATE XS_CPS SET ID = 5"));
        const FollowUps::Purchase lineP{FollowUps::ServiceKind, 5};
        const FollowUps::Purchase billP{FollowUps::BillKind, 5};
        if (visitKind == 0) {
            // Written directly in SQL because a visit posted through the model always gets its
            // kind here. With HF_TYPE left out, the row can be matched by its ID alone.
            shop.exec(QStringLiteral("INSERT INTO HF_LOG (HF_ID, FDATE, HF_MAN, HFSM) VALUES ('5', '2024-05-09 00:00:00', 'Y1', '旧')"));
        } else {
            const FollowUps::Purchase p = visitKind == FollowUps::BillKind ? billP : lineP;
            ListModel visits(shop.db(), QStringLiteral("HF_LOG"));
            FollowUps::SetupVisits(visits, std::make_shared<PickList>(), [&] { return p; },
                                   [] { return QDate(2024, 5, 9); });
            FollowUps::LoadVisits(visits, p);
            const int r = visits.append();
            visits.setValue(r, QStringLiteral("HFSM"), QStringLiteral("满意"));
            QVERIFY(visits.post());
        }
        // Counts the visits listed for a purchase. It builds a new model on each call, so the
        // number comes from the table and not from the model that posted the visit.
        const auto shown = [&](const FollowUps::Purchase &p) {
            ListModel visits(shop.db(), QStringLiteral("HF_LOG"));
            FollowUps::SetupVisits(visits, std::make_shared<PickList>(), [&] { return p; },
                                   [] { return QDate(2024, 5, 9); });
            FollowUps::LoadVisits(visits, p);
            visits.fetchAll();
            return visits.rowCount();
        };
        QCOMPARE(shown(lineP), onLine ? 1 : 0);
        QCOMPARE(shown(billP), onBill ? 1 : 0);
    }

    // Each page adds rules of its own kind; the bill-total page edits its
    // one rule, which a new shop has.
    void rulePages_data()
    {
        // The pages count from 0 and the rule kinds from 1, so page 0 edits TXTYPE 1, and so on.
        // The checks below use page + 1 for this.
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("adds");
        QTest::newRow("services") << 0 << true;
        QTest::newRow("products") << 1 << true;
        // The bill total has a single rule that is already there, so on this page adding and
        // deleting are both disabled.
        QTest::newRow("bill total") << 2 << false;
    }
    void rulePages()
    {
        QFETCH(int, page);
        QFETCH(bool, adds);
        TestShop shop;
        ScriptedMsg msg;
        addBase(shop);
        TForm_HFSET window;
        // The page is chosen first, because the buttons and the rules shown depend on it.
        window.pages()->setCurrentIndex(page);
        QCOMPARE(window.button(QStringLiteral("添加"))->isEnabled(), adds);
        QCOMPARE(window.button(QStringLiteral("删除"))->isEnabled(), adds);
        QCOMPARE(window.model()->rowCount(), adds ? 0 : 1);
        window.addRule();
        // One row on every page: on the first two the rule was just added, on the bill-total page
        // addRule() must not add a second one beside the existing rule.
        QCOMPARE(window.model()->rowCount(), 1);
        if (adds)
            window.model()->setValue(0, QStringLiteral("BM"), page == 0 ? QStringLiteral("F1") : QStringLiteral("P1"));
        window.model()->setValue(0, QStringLiteral("BMONEY"), 200);
        window.model()->setValue(0, QStringLiteral("HFDAYS"), 7);
        window.saveAll();
        // A further rule of this kind would add a second entry to the joined text, so this also
        // checks that exactly one was stored.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(TXTYPE || ':' || BMONEY || ':' || HFDAYS) FROM HF_SET "
                                            "WHERE TXTYPE = ?"),
                             {page + 1})
                     .toString(),
                 QStringLiteral("%1:200:7").arg(page + 1));
        // Another page does not list it.
        window.pages()->setCurrentIndex(page == 0 ? 1 : 0);
        // The first two pages have no rules of their own, so a rule of another kind would show up
        // here at once.
        QCOMPARE(window.model()->rowCount(), 0);
        if (adds) return;
        // The bill of 200 is now due a week on.
        FollowUps::Filter filter;
        // 1 May plus the 7 days just saved. The minimum of 200 is met exactly, which is enough for
        // a bill total.
        filter.day = QDate(2024, 5, 8);
        ListModel due(shop.db(), QStringLiteral("XS_DAN"));
        FollowUps::SetupDueList(due, std::make_shared<PickList>());
        FollowUps::LoadDue(due, filter);
        QCOMPARE(listed(due), QStringList{QStringLiteral("B1/消费合计")});
    }

    // The seeded bill-total rule lists no bill until it is filled in; once
    // initialisation has emptied the rules, the page adds the rule once.
    void billTotalRuleAfterInitialisation()
    {
        TestShop shop;
        ScriptedMsg msg;
        addBase(shop);
        FollowUps::Filter filter;
        // Years after the bill, so the waiting time cannot be the reason why it is not listed.
        filter.day = QDate(2030, 1, 1);
        ListModel due(shop.db(), QStringLiteral("XS_DAN"));
        FollowUps::SetupDueList(due, std::make_shared<PickList>());
        FollowUps::LoadDue(due, filter);
        QVERIFY(listed(due).isEmpty());

        // The window is opened after this, so its bill-total page starts without the rule it
        // normally finds.
        shop.exec(QStringLiteral("DELETE FROM HF_SET"));
        TForm_HFSET window;
        window.pages()->setCurrentIndex(2);
        QVERIFY(window.button(QStringLiteral("添加"))->isEnabled());
        // Deleting stays disabled on the bill-total page even when its rule is missing.
        QVERIFY(!window.button(QStringLiteral("删除"))->isEnabled());
        window.addRule();
        QVERIFY(!window.button(QStringLiteral("添加"))->isEnabled());
        // A second attempt right after the first must change nothing, although the new rule has
        // not been saved yet.
        window.addRule();
        QCOMPARE(window.model()->rowCount(), 1);
        // Dropping the unsaved rule brings back the state without one, so adding has to be
        // possible again.
        window.cancelAll();
        QVERIFY(window.button(QStringLiteral("添加"))->isEnabled());
    }
};

SALON_TEST_MAIN(TestFollowUps)
#include "tst_follow_ups.moc"
