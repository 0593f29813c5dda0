// The cashier desk without its window: numbers, holding, deleting, the bill
// list and its criteria, the enabled actions and the board's hand-offs.
#include "cashier/CashierDesk.h"
#include "core/ListModel.h"
#include "support/CashierRows.h"
#include "support/TestShop.h"

namespace {
// The day in this constant turns up again in the expected bill numbers (XS20260602...) and in the
// date ranges of the list tests, so it can't be moved alone.
const QString Today = QStringLiteral("2026-06-02 10:00:00");

// Answers the desk's dialogs from fields instead of windows. The desk asks this object long after
// its construction (todayAndPickUp sets heldNo on a working desk), so it must outlive the desk and
// is declared before it.
class ScriptedPrompts final : public CashierPrompts
{
public:
    QString heldNo;
    QDate heldDate;
    bool PickHeldBill(QString *billNo, QDate *billDate) override
    {
        *billNo = heldNo;
        *billDate = heldDate;
        // An empty number plays the cancelled dialog. Both outputs are written even then, so the
        // caller has to go by the result and not by the values.
        return !heldNo.isEmpty();
    }
    bool PrintTicket(const TicketJob &) override { return true; }
};

// Adds a service line worth 100 x 1 x 1 = 100, the amount the hold test later finds in M_HJ and in
// the log. The bill must already be open, because desk.bill() is used unchecked.
void AddCut(CashierDesk &desk)
{
    BillRow &line = desk.bill()->addLine(SalesBill::Service);
    line.set("BM", CashierRows::Cut);
    line.set("CP_JG", 100);
    line.set("CP_COU", 1);
    line.set("CP_YH", 1);
    // The fields were set raw, so the line total has to be worked out by an explicit call. The new
    // line is the last one: with one line its index is 1 - 1 = 0.
    desk.bill()->UpdateLineTotal(SalesBill::Service, int(desk.bill()->lines(SalesBill::Service).size()) - 1, "0");
}

// Gives the bill numbers in the order of the list, so the comparisons in the tests check the order
// as well as the content. Only the rows loaded so far are read.
QStringList ListedBills(CashierDesk &desk)
{
    QStringList out;
    for (int r = 0; r < desk.bills().rowCountLoaded(); ++r) out << desk.bills().value(r, "DNO").toString();
    return out;
}

// Two beds/tags of the board: IDs 1 (bed) and 2 (tag), 3 another bed.
void AddSpots(TestShop &shop)
{
    // A free spot has ST 0 and no DNO. Bed 1 and the tag share BM '1', so the tests address the
    // rows by ID.
    shop.exec("INSERT INTO BASE_CWSP (ID, LB, FJ, BM, NAME, ST) VALUES (1, 1, '101', '1', '1床', 0), "
              "(2, 2, '', '1', '手牌1', 0), (3, 1, '101', '2', '2床', 0)");
}
} // namespace

// Each test builds its own shop, clock, prompts and desk, so no rows carry over. The desk is
// declared after the objects it works with and is therefore destroyed before them.
class TestCashierDesk : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    // The number is XS, the date and an eight-digit counter. The counter is 0 while XS_DAN is
    // empty and otherwise the highest ID plus one: with ID 41 stored, the next number ends in
    // 00000042.
    void newBillNumberAndDefaults()
    {
        TestShop shop;
        FixedClock clock(Today);
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        desk.BtnNewClick();
        QVERIFY(desk.bill());
        QCOMPARE(desk.bill()->billNo(), QStringLiteral("XS2026060200000000"));
        QCOMPARE(desk.bill()->state(), SalesBill::State::New);
        QCOMPARE(desk.bill()->head().text("KH_TYPE"), SalesBill::CustomerWalkIn);
        QCOMPARE(desk.bill()->head().whole("C_MK"), qint64(1));
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_DAN").toInt(), 0); // nothing stored

        // "开单" does nothing while a new bill is being made.
        shop.exec("INSERT INTO XS_DAN (ID, DNO, DSTATUS) VALUES (41, 'XS2026060100000041', '1002')");
        desk.BtnNewClick();
        QCOMPARE(desk.bill()->billNo(), QStringLiteral("XS2026060200000000"));
        // The unsaved bill has to be dropped first, since "开单" keeps the number of a bill still
        // being made. Only then does the next click see the stored ID 41.
        desk.BtnUndoClick();
        desk.BtnNewClick();
        QCOMPARE(desk.bill()->billNo(), QStringLiteral("XS2026060200000042"));
    }

    // An invalid QVariant means that no bill exists at all, while "" is a stored bill without a
    // manual number. Both start at 1, as does a last number that isn't whole; only "17" counts on,
    // to "18".
    void autoManualNo_data()
    {
        QTest::addColumn<QVariant>("last");
        QTest::addColumn<QString>("next");
        QTest::newRow("no bill") << QVariant() << "1";
        QTest::newRow("whole") << QVariant("17") << "18";
        QTest::newRow("not whole") << QVariant("A17") << "1";
        QTest::newRow("decimal") << QVariant("17.5") << "1";
        QTest::newRow("empty") << QVariant("") << "1";
    }
    void autoManualNo()
    {
        QFETCH(QVariant, last);
        QFETCH(QString, next);
        TestShop shop;
        FixedClock clock(Today);
        if (last.isValid()) {
            // The highest ID decides, not the highest number.
            shop.exec("INSERT INTO XS_DAN (ID, DNO, M_SDNO, DSTATUS) VALUES (5, 'XS1', '99', '1002')");
            shop.exec("INSERT INTO XS_DAN (ID, DNO, M_SDNO, DSTATUS) VALUES (6, 'XS2', ?, '1002')", {last});
        }
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        // Set after the desk was built and switched off again below on the same desk: the setting
        // is read at each new bill, not once at construction.
        DM->AutoManualNo = "1";
        desk.BtnNewClick();
        QCOMPARE(desk.bill()->head().text("M_SDNO"), next);
        // With the setting off the field stays empty, although a last number to count on from may
        // be stored.
        DM->AutoManualNo = "0";
        desk.BtnUndoClick();
        desk.BtnNewClick();
        QCOMPARE(desk.bill()->head().text("M_SDNO"), QString());
    }

    // Runs through the refusals in the order a bill meets them: no line at all, a line without an
    // item, then a settled bill. After each the bill's state or the tables are checked, so that a
    // refusal with side effects shows up.
    void holdRefusals()
    {
        TestShop shop;
        CashierRows::Fill(shop);
        FixedClock clock(Today);
        ScriptedMsg msg;
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);

        desk.BtnNewClick();
        QVERIFY(!desk.Btn_GdClick());
        QCOMPARE(msg.last(), CashierDesk::EmptyBillText);

        // A line without an item: refused and dropped, nothing stored.
        desk.bill()->addLine(SalesBill::Service).set("CP_JG", 10);
        QVERIFY(!desk.Btn_GdClick());
        QCOMPARE(msg.last(), CashierDesk::EmptyItemText);
        QCOMPARE(desk.bill()->lines(SalesBill::Service).size(), qsizetype(0));
        QCOMPARE(desk.bill()->state(), SalesBill::State::New);
        // Head and line tables are both counted, since a hold that stored one of them before
        // refusing would leave half a bill.
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_DAN").toInt(), 0);
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_CPS").toInt(), 0);

        // A settled bill refuses hold and delete.
        AddCut(desk);
        // The bill is settled by hand, through its status field and SaveHead, so no payment is
        // needed here. SaveHead also writes the one XS_DAN row that must still be there at the
        // end.
        desk.bill()->head().set("DSTATUS", SalesBill::StateSettled);
        QVERIFY(desk.SaveHead());
        QCOMPARE(desk.bill()->state(), SalesBill::State::Settled);
        // Cleared so that the whole list of texts can be compared: exactly one message, and for
        // the delete no question before the refusal.
        msg.clear();
        QVERIFY(!desk.Btn_GdClick());
        QCOMPARE(msg.texts(), QStringList{CashierDesk::SettledNoChangeText});
        msg.clear();
        QVERIFY(!desk.BtnDeleteClick());
        QCOMPARE(msg.texts(), QStringList{CashierDesk::SettledNoDeleteText});
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_DAN").toInt(), 1);
    }

    // Follows one bill from the board through two holds to its deletion and checks at each step
    // that the bed and the tag agree with it. A spot taken by a bill has ST 1, the bill's DNO and
    // the time of the hold in STDATE.
    void holdMarksSpotsAndDeleteFreesThem()
    {
        TestShop shop;
        CashierRows::Fill(shop);
        AddSpots(shop);
        DM->CurUser = "cashier";
        // Held in an optional so that the time can be changed halfway through the test, while the
        // same desk goes on working.
        std::optional<FixedClock> clock(std::in_place, Today);
        ScriptedMsg msg;
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        desk.TodaysBills();
        // The order of the hand-off is bed text, bed ID, tag text, tag ID, bill number. An empty
        // bill number together with a free spot leads to a new bill.
        desk.OpenFromBoard({"101-1床", "1", "手牌1", "2", {}});
        QVERIFY(desk.bill());
        AddCut(desk);
        // Gives the bill a row in XS_XHS, so that the delete below has something to clear there.
        // It adds nothing to the total, which stays 100.
        desk.bill()->addConsumable().set("BM", CashierRows::Dye);
        QVERIFY(desk.Btn_GdClick());
        QCOMPARE(msg.last(), CashierDesk::HeldText);
        const QString no = desk.bill()->billNo();
        QCOMPARE(desk.bill()->state(), SalesBill::State::Held);
        QCOMPARE(ListedBills(desk), QStringList{no});
        QCOMPARE(desk.currentRow(), 0);
        QCOMPARE(shop.scalar("SELECT M_HJ FROM XS_DAN WHERE DNO = ?", {no}).toDouble(), 100.0);
        QCOMPARE(shop.scalar("SELECT RU_MAN FROM XS_DAN WHERE DNO = ?", {no}).toString(), QStringLiteral("cashier"));
        for (int id : {1, 2}) {
            QCOMPARE(shop.scalar("SELECT ST FROM BASE_CWSP WHERE ID = ?", {id}).toInt(), 1);
            QCOMPARE(shop.scalar("SELECT DNO FROM BASE_CWSP WHERE ID = ?", {id}).toString(), no);
            QCOMPARE(shop.scalar("SELECT STDATE FROM BASE_CWSP WHERE ID = ?", {id}).toString(), Today);
        }

        // A later hold renews the start time; moving to another bed frees the old one.
        clock.reset();
        clock.emplace("2026-06-02 11:30:00");
        // The ID and the shown text of the bed are separate head fields and are changed together.
        // Bed 1 is no longer named by the bill after this, so the hold has to know the former bed
        // to free it.
        desk.bill()->head().set("CWID", 3);
        desk.bill()->head().set("FJCW", "101-2床");
        // The changed head makes "挂单" available again; after the hold it is off once more. The
        // action follows unsaved changes and not only the bill's state.
        QCOMPARE(desk.ApplyBillState().hold, true);
        QVERIFY(desk.Btn_GdClick());
        QCOMPARE(shop.scalar("SELECT ST FROM BASE_CWSP WHERE ID = 1").toInt(), 0);
        // Freed means NULL, not an empty text; the count after the delete relies on the same with
        // DNO IS NOT NULL.
        QVERIFY(shop.scalar("SELECT DNO FROM BASE_CWSP WHERE ID = 1").isNull());
        QCOMPARE(shop.scalar("SELECT DNO FROM BASE_CWSP WHERE ID = 3").toString(), no);
        // Only the bed was changed, yet the tag kept by the bill gets the new time too, 11:30
        // instead of 10:00.
        QCOMPARE(shop.scalar("SELECT STDATE FROM BASE_CWSP WHERE ID = 2").toString(), QStringLiteral("2026-06-02 11:30:00"));
        QCOMPARE(desk.ApplyBillState().hold, false);

        // Declined: nothing happens.
        msg.answer(false);
        QVERIFY(!desk.BtnDeleteClick());
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_DAN").toInt(), 1);

        QVERIFY(desk.BtnDeleteClick());
        QCOMPARE(msg.shown.last().kind, QStringLiteral("ask"));
        QCOMPARE(msg.last(), CashierDesk::DeleteQuestion);
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_DAN").toInt(), 0);
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_CPS").toInt(), 0);
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_XHS").toInt(), 0);
        // One count covers both kinds of leftover: a spot still marked as taken and a free spot
        // still carrying a bill number.
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM BASE_CWSP WHERE ST <> 0 OR DNO IS NOT NULL").toInt(), 0);
        // The newest log row is the one with the highest ID. The card number is blank because this
        // bill names no card, and the amount is the 100 of the cut.
        QCOMPARE(shop.scalar("SELECT OPT_TXT FROM BASE_LOG ORDER BY ID DESC LIMIT 1").toString(),
                 QStringLiteral("删除收银单据：") + no + QStringLiteral(" 会员卡号: 金额:100"));
        // It was the only bill in the list, so none is left to become current.
        QVERIFY(!desk.bill());
        QCOMPARE(desk.ApplyBillState(), CashierDesk::Actions{});
    }

    // A hold must be all or nothing. The head insert is made to fail; then neither lines nor bed
    // may be stored, and the bill in memory must stay complete enough to be held again.
    void holdFailureKeepsEverything()
    {
        TestShop shop;
        CashierRows::Fill(shop);
        AddSpots(shop);
        FixedClock clock(Today);
        ScriptedMsg msg;
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        desk.OpenFromBoard({"101-1床", "1", {}, {}, {}});
        AddCut(desk);
        // RAISE(ABORT) makes SQLite fail the insert with this text, which must reach the cashier's
        // message.
        shop.exec("CREATE TRIGGER refuse BEFORE INSERT ON XS_DAN BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY(!desk.Btn_GdClick());
        QVERIFY(msg.last().contains("refused"));
        QCOMPARE(desk.bill()->state(), SalesBill::State::New);
        QCOMPARE(desk.bill()->lines(SalesBill::Service).size(), qsizetype(1));
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_CPS").toInt(), 0);
        QCOMPARE(shop.scalar("SELECT ST FROM BASE_CWSP WHERE ID = 1").toInt(), 0); // the bed stays free
        shop.exec("DROP TRIGGER refuse");
        // The same bill is held again without being touched, which shows that the failed attempt
        // neither lost its line nor changed its state.
        QVERIFY(desk.Btn_GdClick());
        QCOMPARE(shop.scalar("SELECT ST FROM BASE_CWSP WHERE ID = 1").toInt(), 1);
    }

    // The expected sets build on one another: held is the set of the new bill with its
    // differences, while settled starts from the default set. A changed action for a new bill
    // therefore has to be looked at in the held set too.
    void actions()
    {
        TestShop shop;
        CashierRows::Fill(shop);
        FixedClock clock(Today);
        ScriptedMsg msg;
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        CashierDesk::Actions none;
        QCOMPARE(desk.ApplyBillState(), none);

        desk.BtnNewClick();
        CashierDesk::Actions open;
        // "挂单" is offered even though the bill has no line yet; holdRefusals shows that the click
        // itself then refuses.
        open.editable = open.discard = open.hold = open.settle = open.merge = open.remove = open.reduction = true;
        open.newBill = false;
        QCOMPARE(desk.ApplyBillState(), open);

        AddCut(desk);
        desk.bill()->head().set("KH_TYPE", SalesBill::CustomerMember);
        desk.bill()->head().set("KH_ID", CashierRows::CountMember);
        desk.bill()->head().set("CARDNO", CashierRows::CountCard);
        QVERIFY(desk.Btn_GdClick());
        CashierDesk::Actions held = open;
        held.discard = held.hold = false;
        held.newBill = true;
        held.memberQuery = held.countQuery = true;
        held.reduction = false; // a count card
        // The head was given only the code and card number. By the end of the hold the desk has
        // the member's own row as well.
        QCOMPARE(desk.member().value("CARDNO").toString(), CashierRows::CountCard);
        QCOMPARE(desk.ApplyBillState(), held);

        desk.bill()->head().set("DSTATUS", SalesBill::StateSettled);
        QVERIFY(desk.SaveHead());
        CashierDesk::Actions settled;
        settled.undo = true;
        QCOMPARE(desk.ApplyBillState(), settled);

        // "取消" drops a new bill and returns to the last of the list.
        desk.TodaysBills();
        const QString stored = desk.bill()->billNo();
        desk.BtnNewClick();
        QVERIFY(desk.bill()->billNo() != stored);
        desk.BtnUndoClick();
        QCOMPARE(desk.bill()->billNo(), stored);
    }

    // All rows share the bills inserted in criteria() and the range 1 to 2 June. The expected
    // order is that of storing and not of the dates: XS4 and XS5 come last though they are a day
    // older.
    void criteria_data()
    {
        QTest::addColumn<int>("criterion");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("bills");
        using C = BillQuery::Criterion;
        QTest::newRow("dates only") << int(C::DatesOnly) << "" << QStringList{"XS1", "XS2", "XS3", "XS4", "XS5"};
        QTest::newRow("bill number") << int(C::BillNo) << "XS3" << QStringList{"XS3"};
        // XS5 was made with card C1009, whose member has C1001 as ZCARDNO. This criterion must not
        // follow that link.
        QTest::newRow("card number, not affiliated") << int(C::OneCardNo) << "C1001" << QStringList{"XS1"};
        // K100, K101 and K10 contain the text. XS4 has K10 as the customer's name only, so it
        // stays out.
        QTest::newRow("member code contains") << int(C::MemberCode) << "K10" << QStringList{"XS1", "XS2", "XS3"};
        // The blank goes as well as the quote: "K'10 0" becomes K100.
        QTest::newRow("quote dropped") << int(C::MemberCode) << "K'10 0" << QStringList{"XS1"};
        // As a wildcard the percent sign would match the other bills too; taken literally it is
        // found only in X%1.
        QTest::newRow("percent literal") << int(C::MemberCode) << "%" << QStringList{"XS5"};
        // As a wildcard K_ would match K10 and its like. No code holds a real underscore, so the
        // list is empty.
        QTest::newRow("underscore literal") << int(C::MemberCode) << "K_" << QStringList{};
        QTest::newRow("phone") << int(C::Phone) << "13900000000" << QStringList{"XS2"};
        QTest::newRow("walk-in") << int(C::WalkIn) << "ignored" << QStringList{"XS4"};
        // Typed in small letters, stored as M7: case makes no difference.
        QTest::newRow("manual number") << int(C::ManualNo) << "m7" << QStringList{"XS3"};
        // E02 stands in slot 2 of a line of XS2 and in slot 4 of a line of XS4, which has another
        // CP_LB. Neither slot nor kind of line may limit the search.
        QTest::newRow("employee any slot") << int(C::StaffCode) << "E02" << QStringList{"XS2", "XS4"};
    }
    void criteria()
    {
        QFETCH(int, criterion);
        QFETCH(QString, value);
        QFETCH(QStringList, bills);
        TestShop shop;
        FixedClock clock(Today);
        shop.exec("INSERT INTO BASE_KH (BM, NAME, CARDNO, ZCARDNO) VALUES ('K100', 'A', 'C1001', ''), "
                  "('K109', 'B', 'C1009', 'C1001')");
        // XS3 and XS6 lie one second apart around the end of the range: 23:59:59 on the last day
        // is in, midnight after it is out. XS6 would otherwise match several criteria, so a wrong
        // upper bound shows in several rows.
        shop.exec(
            "INSERT INTO XS_DAN (DNO, KH_ID, KH_NAME, CARDNO, KH_TYPE, KH_TEL, M_SDNO, DSTATUS, RU_DATE) VALUES "
            "('XS1', 'K100', '甲', 'C1001', '1001', '', '', '1001', '2026-06-02 08:00:00'), "
            "('XS2', 'K101', '乙', 'C1002', '1001', '13900000000', '', '1002', '2026-06-02 09:00:00'), "
            "('XS3', 'K10', '丙', 'C1003', '1001', '', 'M7', '1001', '2026-06-02 23:59:59'), "
            "('XS4', '', 'K10', '', '1002', '', '', '1001', '2026-06-01 10:00:00'), "
            "('XS5', 'X%1', '丁', 'C1009', '1001', '', '', '1001', '2026-06-01 11:00:00'), "
            "('XS6', 'K100', '甲', 'C1001', '1001', '', '', '1001', '2026-06-03 00:00:00')");
        shop.exec("INSERT INTO XS_CPS (DNO, CP_LB, BM, TC_MAN1, TC_MAN2, TC_MAN3, TC_MAN4) VALUES "
                  "('XS2', '1001', 'F01', 'E01', 'E02', '', ''), ('XS4', '1002', 'P01', '', '', '', 'E02'), "
                  "('XS6', '1001', 'F01', 'E02', '', '', '')");
        ScriptedMsg msg;
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        // True is expected for the empty list too: finding nothing isn't a refused query.
        QVERIFY(desk.BTN_SEL_TDClick(BillQuery::Criterion(criterion), value, QDate(2026, 6, 1), QDate(2026, 6, 2)));
        QCOMPARE(ListedBills(desk), bills);
        // The last row is current.
        QCOMPARE(desk.bill() ? desk.bill()->billNo() : QString(), bills.value(bills.size() - 1));
        // With five bills the row is 4; with none it is 0 - 1 = -1, and there is no current bill.
        QCOMPARE(desk.currentRow(), int(bills.size()) - 1);
    }

    void emptyValueAndIcNumber()
    {
        TestShop shop;
        FixedClock clock(Today);
        shop.exec("INSERT INTO BASE_CARD (BM, NAME, LB) VALUES ('S1', '金卡', '1001')");
        shop.exec("INSERT INTO BASE_KH (BM, NAME, CARDNO, ICNO, HYCARD, KST) VALUES ('K100', 'A', 'C1001', 'IC77', 'S1', 1)");
        shop.exec("INSERT INTO XS_DAN (DNO, CARDNO, DSTATUS, RU_DATE) VALUES ('XS1', 'C1001', '1001', ?)", {Today});
        ScriptedMsg msg;
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        const QDate day(2026, 6, 2);
        // The value isn't empty as typed. It becomes so once the quote and the blanks are dropped,
        // so the check has to come after the cleaning.
        QVERIFY(!desk.BTN_SEL_TDClick(BillQuery::Criterion::OneCardNo, " ' ", day, day));
        QCOMPARE(msg.last(), QStringLiteral("查询条件为空"));
        DM->SetSysParam("IC_ICTYPE", "1");
        // The bill stores only C1001. With the parameter set, IC77 is first looked up as the
        // member's ICNO and the search then goes by that member's card number.
        QVERIFY(desk.BTN_SEL_TDClick(BillQuery::Criterion::OneCardNo, "IC77", day, day));
        QCOMPARE(ListedBills(desk), QStringList{"XS1"});
    }

    // The day runs from 00:00:00 inclusive to the next midnight exclusive, so XS2 is in and XS1
    // and XS4 just miss it. The status doesn't matter: one listed bill is settled, the other held.
    void todayAndPickUp()
    {
        TestShop shop;
        FixedClock clock(Today);
        shop.exec("INSERT INTO XS_DAN (DNO, DSTATUS, KH_TYPE, RU_DATE) VALUES "
                  "('XS1', '1001', '1002', '2026-06-01 23:59:59'), ('XS2', '1002', '1002', '2026-06-02 00:00:00'), "
                  "('XS3', '1001', '1002', '2026-06-02 12:00:00'), ('XS4', '1001', '1002', '2026-06-03 00:00:00')");
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        desk.TodaysBills();
        QCOMPARE(ListedBills(desk), (QStringList{"XS2", "XS3"}));
        QCOMPARE(desk.bill()->billNo(), QStringLiteral("XS3"));
        desk.SelectBill(0);
        QCOMPARE(desk.bill()->billNo(), QStringLiteral("XS2"));

        QVERIFY(!desk.BtnUpOneLevelClick()); // cancelled: the list stays
        QCOMPARE(ListedBills(desk), (QStringList{"XS2", "XS3"}));
        // The held bill is from the day before. Picking it up replaces today's list by that one
        // bill instead of adding to it.
        prompts.heldNo = "XS1";
        prompts.heldDate = QDate(2026, 6, 1);
        QVERIFY(desk.BtnUpOneLevelClick());
        QCOMPARE(ListedBills(desk), QStringList{"XS1"});
        QCOMPARE(desk.bill()->billNo(), QStringLiteral("XS1"));
        QCOMPARE(desk.bill()->state(), SalesBill::State::Held);
    }

    // One desk receives the hand-offs one after another, so each also has to replace what the
    // former left open.
    void boardHandOffs()
    {
        TestShop shop;
        AddSpots(shop);
        FixedClock clock(Today);
        // Dated days before the fixed clock, so a search among today's bills would miss it.
        shop.exec("INSERT INTO XS_DAN (DNO, DSTATUS, CWID, RU_DATE) VALUES ('XS0', '1001', 1, '2026-05-30 18:00:00')");
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);

        // The occupied bed's bill, held on another day, is found by its number.
        desk.OpenFromBoard({"101-1床", "1", {}, {}, "XS0"});
        QVERIFY(desk.bill());
        QCOMPARE(desk.bill()->billNo(), QStringLiteral("XS0"));

        // A free tag without a bill opens a new bill carrying it, whatever SY_ZDKD says.
        desk.OpenFromBoard({{}, {}, "手牌1", "2", {}});
        QVERIFY(desk.bill());
        QCOMPARE(desk.bill()->state(), SalesBill::State::New);
        QCOMPARE(desk.bill()->head().text("SP"), QStringLiteral("手牌1"));
        QCOMPARE(desk.bill()->head().whole("SPID"), qint64(2));
        // The bed field is NULL, neither 0 nor a leftover of XS0's bed.
        QVERIFY(desk.bill()->head().isNull("CWID"));

        // Nothing handed over: a new bill only with SY_ZDKD "1".
        desk.TodaysBills();
        desk.OpenFromBoard({});
        QVERIFY(!desk.bill());
        DM->SetSysParam("SY_ZDKD", "1");
        desk.OpenFromBoard({});
        QVERIFY(desk.bill());
        QCOMPARE(desk.bill()->state(), SalesBill::State::New);
    }
};

SALON_TEST_MAIN(TestCashierDesk)
#include "tst_cashier_desk.moc"
