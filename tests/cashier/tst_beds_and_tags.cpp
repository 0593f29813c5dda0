// Rooms, beds and hand tags: numbering rules, the setup window and its prompt.
#include "cashier/BedsAndTags.h"
#include "cashier/forms/SpotList.h"
#include "cashier/forms/Unit_SP_BM.h"
#include "cashier/forms/Unit_SP_Set.h"
#include "catalogue/Categories.h"
#include "catalogue/forms/CategoryPane.h"
#include "core/Clock.h"
#include "support/TestShop.h"

#include <QAction>
#include <QLineEdit>
#include <QTreeWidget>

using namespace BedsAndTags;

// The numbering and state rules are checked by calling the functions directly; the last two tests
// go through the prompt and the setup window.
class TestBedsAndTags : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A bed's number has to be unique among the beds of its room, a tag's among the tags of the
    // whole shop, whatever room was selected. Beds and tags do not clash with each other: bed 7
    // goes into room A beside tag 7.
    void numbersUniquePerRoomOrAmongTags_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        // Present: bed "1" in room A, tag "7" added while room A was selected.
        QTest::newRow("bed of another room") << int(Bed) << "B" << "1" << "";
        QTest::newRow("bed of the same room") << int(Bed) << "A" << "1" << "号码重复";
        QTest::newRow("bed named like a tag") << int(Bed) << "A" << "7" << "";
        QTest::newRow("tag, other room selected") << int(Tag) << "B" << "7" << "号码重复";
        QTest::newRow("tag, no room selected") << int(Tag) << "" << "7" << "号码重复";
        QTest::newRow("tag named like a bed") << int(Tag) << "" << "1" << "";
    }
    void numbersUniquePerRoomOrAmongTags()
    {
        QFETCH(int, kind);
        QFETCH(QString, room);
        QFETCH(QString, number);
        QFETCH(QString, message);
        TestShop shop;
        // An empty text from AddBed or AddTag means that the row was added; otherwise the text is
        // the message to show.
        QCOMPARE(AddBed(shop.db(), QStringLiteral("A"), QStringLiteral("1")), QString());
        QCOMPARE(AddTag(shop.db(), QStringLiteral("A"), QStringLiteral("7")), QString());
        const QString got = kind == Bed ? AddBed(shop.db(), room, number) : AddTag(shop.db(), room, number);
        QCOMPARE(got, message);
        const int rows = shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CWSP")).toInt();
        QCOMPARE(rows, message.isEmpty() ? 3 : 2);
        if (message.isEmpty()) {
            const QVariant st = shop.scalar(QStringLiteral("SELECT ST FROM BASE_CWSP WHERE LB = ? AND FJ = ? AND BM = ? "
                                                           "AND NAME = ?"),
                                            {kind, room, number, number});
            QCOMPARE(st.toInt(), 0);
        }
    }

    void renameAndFreeKeepWhatTheyShould()
    {
        TestShop shop;
        FixedClock clock(QStringLiteral("2026-03-02 10:30:00"));
        AddBed(shop.db(), QStringLiteral("A"), QStringLiteral("1"));
        AddBed(shop.db(), QStringLiteral("A"), QStringLiteral("2"));
        shop.exec(QStringLiteral("UPDATE BASE_CWSP SET ST = 1, STDATE = '2026-03-02 09:00:00', DNO = 'X001' "
                                 "WHERE NAME = '2'"));
        QList<Spot> beds = LoadBeds(shop.db(), QStringLiteral("A"));
        QCOMPARE(beds.size(), 2);
        // From 09:00 to the fixed 10:30; without the fixed clock the figure would change with the
        // time of the run.
        QCOMPARE(MinutesInUse(beds[1].since, Clock::now()), 90);

        // A rename to a name the room already has is taken; the number stays.
        Rename(shop.db(), beds[1].id, QStringLiteral("1"));
        // Sets the state and leaves the bill and the start time in the row. Freeing on the bed
        // board clears both, so the one cannot replace the other.
        SetStateFree(shop.db(), beds[1].id);
        beds = LoadBeds(shop.db(), QStringLiteral("A"));
        // Rename does not refuse a duplicate the way AddBed does, so the room now has two beds
        // named 1, told apart by their numbers 1 and 2.
        QCOMPARE(beds[1].name, QStringLiteral("1"));
        QCOMPARE(beds[1].number, QStringLiteral("2"));
        QCOMPARE(beds[1].state, int(Free));
        QCOMPARE(beds[1].billNo, QStringLiteral("X001"));
        QCOMPARE(beds[1].since, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    }

    // Plain numbers, as the ST column stores them: a change to the enumerators that moved one of
    // them would change the meaning of rows already in a shop.
    void stateWords_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("free") << 0 << "空闲";
        QTest::newRow("occupied") << 1 << "占用";
        QTest::newRow("reserved") << 2 << "预约";
        QTest::newRow("disabled") << 3 << "停用";
    }
    void stateWords()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        QCOMPARE(StateText(state), text);
    }

    void deletingRoomTakesItsBedsOnly()
    {
        TestShop shop;
        const QString a = Categories::Add(shop.db(), Categories::Room, QStringLiteral("一号房"));
        const QString b = Categories::Add(shop.db(), Categories::Room, QStringLiteral("二号房"));
        AddBed(shop.db(), a, QStringLiteral("1"));
        AddBed(shop.db(), b, QStringLiteral("1"));
        // The tag carries the code of the room being deleted and still has to survive, so
        // RemoveRoom must go by kind as well as by room.
        AddTag(shop.db(), a, QStringLiteral("9"));
        const qint64 bedId = LoadBeds(shop.db(), a).value(0).id;
        // The bill keeps both the bed's name as text and its id. Neither may be cleared when the
        // room goes, so CWID can afterwards refer to a bed that is no longer there.
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, FJCW, CWID) VALUES ('S1', '一号房-1', ?)"), {bedId});

        RemoveRoom(shop.db(), a);
        QVERIFY(Categories::Load(shop.db(), Categories::Room).size() == 1);
        QVERIFY(LoadBeds(shop.db(), a).isEmpty());
        QCOMPARE(LoadBeds(shop.db(), b).size(), 1);
        QCOMPARE(LoadTags(shop.db()).size(), 1);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT FJCW || '/' || CWID FROM XS_DAN WHERE DNO = 'S1'")).toString(),
                 QStringLiteral("一号房-1/%1").arg(bedId));
    }

    void promptRefusesEmptyNumber()
    {
        TestShop shop;
        ScriptedMsg msg;
        TForm_SP_BM prompt;
        prompt.setTagMode(true);
        QCOMPARE(prompt.windowTitle(), QStringLiteral("手牌号码"));
        // open() shows the dialog and returns at once, where exec() would block before confirm
        // could be called.
        prompt.open();
        // Blanks count as empty, and the refusal leaves the dialog open so that the number can be
        // corrected.
        prompt.setNumber(QStringLiteral("  "));
        prompt.confirm();
        QCOMPARE(msg.last(), QStringLiteral("号码不能为空"));
        QVERIFY(prompt.isVisible());
        prompt.setNumber(QStringLiteral("12"));
        prompt.confirm();
        QCOMPARE(prompt.result(), int(QDialog::Accepted));
    }

    void setupWindowButtonsAndRoomDelete()
    {
        TestShop shop;
        ScriptedMsg msg;
        const QString a = Categories::Add(shop.db(), Categories::Room, QStringLiteral("一号房"));
        Categories::Add(shop.db(), Categories::Room, QStringLiteral("二号房"));
        AddBed(shop.db(), a, QStringLiteral("1"));
        TForm_SP_Set w;
        // The first room is chosen and its beds listed; nothing selected yet.
        QCOMPARE(w.rooms()->selectedCode(), a);
        QCOMPARE(w.beds()->spots().size(), 1);
        QVERIFY(!w.bedButton(QStringLiteral("删除"))->isEnabled());
        w.beds()->setCurrentIndex(0);
        QVERIFY(w.bedButton(QStringLiteral("删除"))->isEnabled());
        QVERIFY(w.bedButton(QStringLiteral("修改"))->isEnabled());

        // A duplicate number through the window shows the message and adds nothing.
        TForm_SP_Set::AskNumber = [](QWidget *, bool, QString &number) {
            // Stands in for the number prompt: returning true counts as confirmed, and the
            // selected room already has a bed 1.
            number = QStringLiteral("1");
            return true;
        };
        w.addBed();
        QCOMPARE(msg.last(), QStringLiteral("号码重复"));
        QCOMPARE(w.beds()->spots().size(), 1);
        // The hook is static; left set, it would go on answering for windows opened later.
        TForm_SP_Set::AskNumber = {};

        // Deleting through the room pane takes the room's beds too; the shop's single bed was in
        // it, hence no rows. The selection then moves to the remaining room.
        w.rooms()->deleteCategory();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CWSP")).toInt(), 0);
        QCOMPARE(w.rooms()->tree()->topLevelItemCount(), 1);
        QVERIFY(!w.rooms()->selectedCode().isEmpty());
    }
};

SALON_TEST_MAIN(TestBedsAndTags)
#include "tst_beds_and_tags.moc"
