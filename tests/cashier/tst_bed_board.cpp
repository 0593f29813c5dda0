// The bed and hand-tag board: button rules, the hand-over to the cashier,
// freeing by hand and the pick modes.
#include "cashier/BedBoard.h"
#include "cashier/forms/SpotList.h"
#include "cashier/forms/Unit_CWSP_SY.h"
#include "catalogue/Categories.h"
#include "core/Clock.h"
#include "core/ShopFolder.h"
#include "support/TestShop.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>

using namespace BedsAndTags;

namespace {
// Builds a row in memory, without a shop: the id is fixed at 42, a bed gets a room name and a tag
// does not, and the bill S0001 is filled in just for an occupied row. The expected values of the
// two table tests below rest on these, such as "一号房-3" for a bed with the default name.
Spot spot(int kind, int state, const QString &name = QStringLiteral("3"))
{
    Spot s;
    s.id = 42;
    s.kind = kind;
    s.state = state;
    s.name = name;
    s.roomName = kind == Bed ? QStringLiteral("一号房") : QString();
    s.billNo = state == Occupied ? QStringLiteral("S0001") : QString();
    return s;
}
} // namespace

// The first two tests check the static rules of BedBoard on rows from spot(); the others drive the
// real window on a TestShop of their own.
class TestBedBoard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Settle depends on the row alone: on when occupied, off otherwise. The other two also depend
    // on what was there before: an occupied row turns free on and leaves open as it was, while a
    // free, reserved or disabled row turns open on and leaves free as it was. With nothing
    // selected the three go off.
    void buttonsFollowTheRow_data()
    {
        QTest::addColumn<int>("state"); // -1: nothing selected
        QTest::addColumn<bool>("openBefore");
        QTest::addColumn<bool>("freeBefore");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("settle");
        QTest::addColumn<bool>("free");
        QTest::newRow("nothing selected") << -1 << true << true << false << false << false;
        QTest::newRow("occupied keeps 开单 off") << int(Occupied) << false << false << false << true << true;
        QTest::newRow("occupied keeps 开单 on") << int(Occupied) << true << false << true << true << true;
        QTest::newRow("free keeps 置为空闲 on") << int(Free) << false << true << true << false << true;
        QTest::newRow("free keeps 置为空闲 off") << int(Free) << false << false << true << false << false;
        QTest::newRow("reserved like free") << int(Reserved) << false << false << true << false << false;
        QTest::newRow("disabled like free") << int(Disabled) << false << true << true << false << true;
    }
    void buttonsFollowTheRow()
    {
        QFETCH(int, state);
        QFETCH(bool, openBefore);
        QFETCH(bool, freeBefore);
        const Spot s = spot(Bed, state < 0 ? Free : state);
        // Settle goes in as true each time, so a result of false shows that the rule switched it
        // off and did not just leave it.
        const BedBoard::Buttons b = BedBoard::ButtonsFor(state < 0 ? nullptr : &s, {openBefore, true, freeBefore});
        QTEST(b.open, "open");
        QTEST(b.settle, "settle");
        QTEST(b.free, "free");
    }

    // The settle flag decides whether the bill number is handed over: the same occupied bed gives
    // "" without it and S0001 with it. The refusal is the same in both rows, since RefusalToOpen
    // is not given the flag. Reserved and disabled rows have an empty tip.
    void choosingARow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("settle");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("bedName");
        QTest::addColumn<QString>("tagName");
        QTest::addColumn<QString>("billNo");
        QTest::addColumn<QString>("tip");
        QTest::newRow("free bed") << int(Bed) << int(Free) << false << "" << "一号房-3" << "" << ""
                                  << "床位 [3] 状态为: 空闲";
        QTest::newRow("occupied bed") << int(Bed) << int(Occupied) << false << "床位已经被占用." << "一号房-3" << ""
                                      << "" << "床位 [3] 状态为: 占用";
        QTest::newRow("settle bed") << int(Bed) << int(Occupied) << true << "床位已经被占用." << "一号房-3" << ""
                                    << "S0001" << "床位 [3] 状态为: 占用";
        QTest::newRow("reserved bed") << int(Bed) << int(Reserved) << false << "" << "一号房-3" << "" << "" << "";
        QTest::newRow("disabled tag") << int(Tag) << int(Disabled) << false << "" << "" << "3" << "" << "";
        QTest::newRow("free tag") << int(Tag) << int(Free) << false << "" << "" << "3" << ""
                                  << "手牌 [3] 状态为: 空闲";
        QTest::newRow("occupied tag") << int(Tag) << int(Occupied) << true << "手牌已经被占用." << "" << "3"
                                      << "S0001" << "手牌 [3] 状态为: 占用";
    }
    void choosingARow()
    {
        QFETCH(int, kind);
        QFETCH(int, state);
        QFETCH(bool, settle);
        const Spot s = spot(kind, state);
        QTEST(BedBoard::RefusalToOpen(s), "refusal");
        QTEST(BedBoard::Tip(s), "tip");
        const BedBoard::Choice c = BedBoard::ChoiceFor(s, settle);
        QTEST(c.bedName, "bedName");
        QTEST(c.tagName, "tagName");
        QTEST(c.billNo, "billNo");
        QCOMPARE(c.bedId, kind == Bed ? QStringLiteral("42") : QString());
        QCOMPARE(c.tagId, kind == Tag ? QStringLiteral("42") : QString());
    }

    // Both rooms have a bed numbered 1 on the same bill, so freeing by number or by bill would hit
    // two rows; the checks by room show that one was touched.
    void freeingABedLeavesTheSameNumberInAnotherRoom()
    {
        TestShop shop;
        FixedClock clock(QStringLiteral("2026-03-02 10:30:00"));
        ScriptedMsg msg;
        const QString a = Categories::Add(shop.db(), Categories::Room, QStringLiteral("一号房"));
        const QString b = Categories::Add(shop.db(), Categories::Room, QStringLiteral("二号房"));
        AddBed(shop.db(), a, QStringLiteral("1"));
        AddBed(shop.db(), b, QStringLiteral("1"));
        shop.exec(QStringLiteral("UPDATE BASE_CWSP SET ST = 1, STDATE = '2026-03-02 09:00:00', DNO = 'S0001'"));

        TForm_CWSP_SY w;
        QCOMPARE(w.beds()->spots().size(), 1);
        w.beds()->setCurrentIndex(0);
        QVERIFY(w.bedButton(QStringLiteral("置为空闲"))->isEnabled());
        // The refusal is used up by the first setFree; the second question is answered yes without
        // being scripted.
        msg.answer(false);
        w.setFree(Bed);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CWSP WHERE ST = 1")).toInt(), 2);
        w.setFree(Bed);
        QCOMPARE(msg.last(), QStringLiteral("您是否要把此床位置为空闲?"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CWSP WHERE FJ = ? AND ST = 0 AND STDATE IS NULL "
                                            "AND DNO IS NULL"),
                             {a})
                     .toInt(),
                 1);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT DNO FROM BASE_CWSP WHERE FJ = ? AND ST = 1"), {b}).toString(),
                 QStringLiteral("S0001"));
        QCOMPARE(w.beds()->spots().first().state, int(Free));
    }

    // "置为空闲" frees the row only as the board showed it: when another
    // counter took, freed or set it meanwhile, the row stays as stored, the
    // board lists it again and says why nothing was freed.
    void freeingChecksTheRowAsShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("meanwhile"); // the row's state and bill after the board showed it
        QTest::addColumn<bool>("freed");
        for (const int kind : {int(Bed), int(Tag)}) {
            const char *k = kind == Bed ? "bed" : "tag";
            QTest::addRow("%s unchanged", k) << kind << "1|S0001" << true;
            // The state is still 1 here and just the bill differs, so comparing the state alone
            // would free a row that another bill now holds.
            QTest::addRow("%s taken by another bill", k) << kind << "1|S0002" << false;
            QTest::addRow("%s reserved", k) << kind << "2|" << false;
            QTest::addRow("%s freed", k) << kind << "0|" << false;
            QTest::addRow("%s disabled", k) << kind << "3|" << false;
        }
    }
    void freeingChecksTheRowAsShown()
    {
        QFETCH(int, kind);
        QFETCH(QString, meanwhile);
        QFETCH(bool, freed);
        TestShop shop;
        FixedClock clock(QStringLiteral("2026-03-02 10:30:00"));
        ScriptedMsg msg;
        const QString room = Categories::Add(shop.db(), Categories::Room, QStringLiteral("一号房"));
        kind == Bed ? AddBed(shop.db(), room, QStringLiteral("1")) : AddTag(shop.db(), QString(), QStringLiteral("1"));
        shop.exec(QStringLiteral("UPDATE BASE_CWSP SET ST = 1, STDATE = '2026-03-02 09:00:00', DNO = 'S0001'"));

        TForm_CWSP_SY w;
        SpotList *list = kind == Bed ? w.beds() : w.tags();
        QCOMPARE(list->spots().size(), 1);
        list->setCurrentIndex(0);
        // The board must hold the old state before the other connection writes; otherwise the
        // click would be checked against a fresh row and the test would prove nothing.
        QCOMPARE(list->current()->state, int(Occupied));

        // The other counter, on its own connection, changes the row.
        const QString state = meanwhile.section(QLatin1Char('|'), 0, 0);
        const QString bill = meanwhile.section(QLatin1Char('|'), 1);
        {
            // The block ends the life of the handle before the connection is closed by name,
            // because Qt wants no QSqlDatabase copy left when a connection is removed.
            QString why;
            const QSqlDatabase other = Db::Open(ShopFolder::databaseFile(), QStringLiteral("other counter"), &why);
            QVERIFY2(other.isValid(), qPrintable(why));
            // The table holds one row, so no WHERE is needed. An empty bill is written as NULL,
            // and the start time with it. In the unchanged case the start time still moves from
            // 09:00 to 10:00 and the row is expected to be freed, so the check on the shown row
            // must not depend on it.
            Db::Exec(other, QStringLiteral("UPDATE BASE_CWSP SET ST = ?, DNO = ?, STDATE = ?"),
                     {state.toInt(), bill.isEmpty() ? QVariant() : QVariant(bill),
                      bill.isEmpty() ? QVariant() : QVariant(QStringLiteral("2026-03-02 10:00:00"))});
        }
        Db::Close(QStringLiteral("other counter"));

        kind == Bed ? w.setFree(Bed) : w.setFree(Tag);
        const QString question = BedBoard::FreeQuestion(BedsAndTags::Kind(kind));
        // IFNULL matters because in SQLite joining NULL with || makes the whole text NULL. A freed
        // row reads "0||"; a reserved one reads "2||", whose first two parts give "2|" and so
        // equal the table's value.
        const QString stored =
            shop.scalar(QStringLiteral("SELECT IFNULL(ST, 0) || '|' || IFNULL(DNO, '') || '|' || IFNULL(STDATE, '') "
                                       "FROM BASE_CWSP"))
                .toString();
        if (freed) {
            QCOMPARE(msg.texts(), QStringList{question});
            QCOMPARE(stored, QStringLiteral("0||"));
        } else {
            // The extra parentheses keep the preprocessor from splitting the macro arguments at
            // the comma inside the braces.
            QCOMPARE(msg.texts(), (QStringList{question, BedBoard::ChangedText(BedsAndTags::Kind(kind))}));
            QCOMPARE(stored.section(QLatin1Char('|'), 0, 1), meanwhile);
        }
        // The board shows the row as stored.
        QCOMPARE(list->spots().size(), 1);
        QCOMPARE(list->spots().first().state, freed ? int(Free) : state.toInt());
        QCOMPARE(list->spots().first().billNo, freed ? QString() : bill);
    }

    void shopWithoutRoomsStillServesTags()
    {
        TestShop shop;
        AddTag(shop.db(), QString(), QStringLiteral("8"));
        BedBoard::Choice handed;
        int opened = 0;
        // OpenCashier is static and this lambda refers to local variables, so it has to be cleared
        // before the test returns, or a later window would call into dead locals.
        TForm_CWSP_SY::OpenCashier = [&](QWidget *, const BedBoard::Choice &c) {
            handed = c;
            ++opened;
        };
        {
            // The inner block is there for its end: the choice is just noted while the window
            // lives, and the window's destruction makes the call. The hook is therefore cleared
            // after the block, and opened goes from 0 to 1 between the two checks.
            TForm_CWSP_SY w;
            QVERIFY(w.beds()->spots().isEmpty());
            for (const QString &text : {QStringLiteral("开单"), QStringLiteral("结算"), QStringLiteral("置为空闲")})
                QVERIFY2(!w.bedButton(text)->isEnabled(), qPrintable(text));
            QCOMPARE(w.tags()->spots().size(), 1);
            w.tags()->setCurrentIndex(0);
            QVERIFY(w.tagButton(QStringLiteral("开单"))->isEnabled());
            Q_EMIT w.tags()->activated(); // double click
            QVERIFY(w.choiceMade());
            QCOMPARE(opened, 0); // the cashier opens as the board goes
        }
        TForm_CWSP_SY::OpenCashier = {};
        QCOMPARE(opened, 1);
        QCOMPARE(handed.tagName, QStringLiteral("8"));
        QVERIFY(!handed.tagId.isEmpty());
        QVERIFY(handed.billNo.isEmpty());
        QVERIFY(handed.bedName.isEmpty());
    }

    // In this mode the board answers its caller instead of opening the cashier: the mode goes in
    // and the chosen bed comes out through properties, and the hook must stay uncalled even after
    // the window is gone.
    void pickingABedRefusesAnOccupiedOne()
    {
        TestShop shop;
        ScriptedMsg msg;
        const QString a = Categories::Add(shop.db(), Categories::Room, QStringLiteral("一号房"));
        AddBed(shop.db(), a, QStringLiteral("1"));
        AddBed(shop.db(), a, QStringLiteral("2"));
        shop.exec(QStringLiteral("UPDATE BASE_CWSP SET ST = 1, DNO = 'S0001' WHERE NAME = '1'"));
        int opened = 0;
        TForm_CWSP_SY::OpenCashier = [&](QWidget *, const BedBoard::Choice &) { ++opened; };
        {
            TForm_CWSP_SY w;
            w.setProperty("BoardMode", int(BedBoard::PickBed));
            QVERIFY(!w.tabs()->isTabVisible(1));
            QVERIFY(!w.bedButton(QStringLiteral("开单"))->isVisible());
            // The window is not shown in this test, and a child of such a window reports isVisible
            // as false in any case; isHidden looks at the button's own flag.
            QVERIFY(!w.pickButton()->isHidden());

            w.beds()->setCurrentIndex(0);
            w.pickButton()->click();
            QCOMPARE(msg.last(), QStringLiteral("床位已经被占用."));
            // Rejected is 0, also the result of a dialog that has not been closed, so this just
            // says that the occupied bed was not accepted.
            QCOMPARE(w.result(), int(QDialog::Rejected));

            w.beds()->setCurrentIndex(1);
            Q_EMIT w.beds()->activated();
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QCOMPARE(w.property("BoardBedName").toString(), QStringLiteral("一号房-2"));
            QVERIFY(!w.property("BoardBedId").toString().isEmpty());
        }
        TForm_CWSP_SY::OpenCashier = {};
        QCOMPARE(opened, 0);
    }
};

SALON_TEST_MAIN(TestBedBoard)
#include "tst_bed_board.moc"
