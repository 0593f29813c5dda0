// Card journal correction: the query, typed numbers, writing the edits with
// their log lines and the card's validity start, and deleting rows.
#include "core/Errors.h"
#include "core/ListModel.h"
#include "core/Pickers.h"
#include "core/forms/Unit_Input_PWD.h"
#include "members/CardHistory.h"
#include "members/forms/Unit_HYK_MOD.h"

#include <QComboBox>
#include <QDateEdit>
#include "support/TestShop.h"

using namespace CardHistory;

namespace {
// Card 001 (K100, opened 2024-03-01) has an opening row (ID 1), a deposit
// (ID 2, 2024-03-05) and a loss (ID 3, 2024-03-05); card 002 (K101) an
// opening row on 2024-03-06 (ID 4) with manual number M9.
struct Shop : TestShop
{
    ScriptedMsg msg;
    // The model can use dm here because the base class TestShop is constructed before this
    // struct's own members.
    ListModel model{dm.db(), QStringLiteral("KHCARD_LOG")};
    Shop()
    {
        dm.CurUser = QStringLiteral("店长");
        exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('S1', '金卡', '1001', 12)"));
        exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YST) VALUES ('Y1', '小王', '1001')"));
        // Each KKDATE equals the time of that card's opening row in the journal below. The save
        // tests check when the two move together.
        exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO, HYCARD, KST, KYE, KJF, KKDATE) VALUES "
                            "('K100', '张三', '001', 'S1', 1, 80, 5, '2024-03-01 09:00:00'), "
                            "('K101', '张小三', '002', 'S1', 1, 10, 0, '2024-03-06 10:00:00')"));
        // KST is the kind of entry: 1 opening, 4 deposit, 6 loss. Manual number M9 is only on row
        // 4, so a search for it has one possible hit.
        exec(QStringLiteral(
            "INSERT INTO KHCARD_LOG (ID, KST, BM, CARDNO, KHNAME, HYCARD, MDATE, KYE, SCK, SXY, KQKM, M_SDNO) VALUES "
            "(1, 1, 'K100', '001', '张三', 'S1', '2024-03-01 09:00:00', 50, 50, 0, 0, NULL), "
            "(2, 4, 'K100', '001', '张三', 'S1', '2024-03-05 18:00:00', 50, 30, 0, 0, NULL), "
            "(3, 6, 'K100', '001', '张三', 'S1', '2024-03-05 19:00:00', 80, NULL, NULL, NULL, NULL), "
            "(4, 1, 'K101', '002', '张小三', 'S1', '2024-03-06 10:00:00', 10, 10, 0, 0, 'M9')"));
        SetupList(model, std::make_shared<PickList>(Pickers::EmployeeItems(db(), false)));
    }
    // Gives the IDs in the model's order. fetchAll() comes first because the loop runs over loaded
    // rows only.
    QStringList ids()
    {
        model.fetchAll();
        QStringList out;
        for (int r = 0; r < model.rowCountLoaded(); ++r) out << model.value(r, QStringLiteral("ID")).toString();
        return out;
    }
    // Returns -1 when the ID is not in the list, which remove() uses to check that a row has gone.
    int rowOf(int id)
    {
        return int(ids().indexOf(QString::number(id)));
    }
    // Loads one kind for the whole of March 2024, which covers all four rows. A failing QVERIFY
    // here marks the test as failed but returns only from this helper, so the caller runs on.
    void loadAll(int kind)
    {
        Filter f;
        f.kind = kind;
        f.from = QDate(2024, 3, 1);
        f.to = QDate(2024, 3, 31);
        QVERIFY(Load(model, f));
    }
    // Ordered by ID, so the lines come in the order they were written.
    QStringList logLines()
    {
        QStringList out;
        QSqlQuery q = Db::Exec(db(), QStringLiteral("SELECT OPT_TXT FROM BASE_LOG ORDER BY ID"));
        while (q.next()) out << q.value(0).toString();
        return out;
    }
};
} // namespace

// The tests work on two levels: most call the CardHistory functions on the fixture's model, while
// saveButtonAsksAdministrator goes through the window, which has a model of its own.
class TestCardHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void query_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("manual");
        QTest::addColumn<QStringList>("ids");
        const QDate d1(2024, 3, 1), d5(2024, 3, 5), d6(2024, 3, 6);
        QTest::newRow("openings of the month") << 1 << d1 << QDate(2024, 3, 31) << "" << "" << "" << QStringList{"1", "4"};
        // Row 4 is from 10:00 on the end date, so that day must count in full; comparing with its
        // midnight would lose the row.
        QTest::newRow("both ends included") << 1 << d1 << d6 << "" << "" << "" << QStringList{"1", "4"};
        QTest::newRow("day before the last row") << 1 << d1 << d5 << "" << "" << "" << QStringList{"1"};
        // Rows 1 and 3 of the same card are in range too, but have other kinds.
        QTest::newRow("one kind only") << 4 << d1 << d6 << "" << "" << "" << QStringList{"2"};
        QTest::newRow("name contained") << 1 << d1 << d6 << "小三" << "" << "" << QStringList{"4"};
        // Taken as a LIKE wildcard, "%" would match both opening rows; as plain text it is in
        // neither name.
        QTest::newRow("name with a wildcard is plain text") << 1 << d1 << d6 << "%" << "" << "" << QStringList{};
        QTest::newRow("exact card") << 1 << d1 << d6 << "" << "001" << "" << QStringList{"1"};
        // "00" begins both card numbers, so a prefix search would return two rows.
        QTest::newRow("card prefix is not enough") << 1 << d1 << d6 << "" << "00" << "" << QStringList{};
        QTest::newRow("exact manual number") << 1 << d1 << d6 << "" << "" << "M9" << QStringList{"4"};
    }
    void query()
    {
        QFETCH(int, kind);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, name);
        QFETCH(QString, card);
        QFETCH(QString, manual);
        QFETCH(QStringList, ids);
        Shop shop;
        // The filter's order is manual, card, name, the reverse of the data columns. All three are
        // strings, so the compiler would not notice a swap.
        Filter f{kind, from, to, manual, card, name};
        QVERIFY(Load(shop.model, f));
        QCOMPARE(shop.ids(), ids);
        // An empty result is not an error, so no message appears for it either.
        QVERIFY(shop.msg.shown.isEmpty());
    }

    void queryWithoutKind()
    {
        Shop shop;
        // Fills the list with two rows first; otherwise the final check, that the refused query
        // empties it, would prove nothing.
        shop.loadAll(1);
        Filter f;
        f.from = f.to = QDate(2024, 3, 1);
        QVERIFY(!Load(shop.model, f));
        QCOMPARE(shop.msg.texts(), QStringList{ChooseKindText});
        QVERIFY(shop.ids().isEmpty());
    }

    void numberEntry_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("refused");
        // Shares are whole numbers, so 33.3 becomes 33, while amounts keep two decimals.
        QTest::newRow("share 33.3") << "TC1" << "33.3" << QVariant(33) << false;
        QTest::newRow("share 50") << "TC4" << "50" << QVariant(50) << false;
        QTest::newRow("cash to the cent") << "SCK" << "12.345" << QVariant(12.35) << false;
        QTest::newRow("nine characters") << "KQKM" << "123456.78" << QVariant(123456.78) << false;
        // The limit is on characters typed, point included: "123456.78" has nine and passes, this
        // has ten and is refused.
        QTest::newRow("ten characters") << "SXY" << "1234567.89" << QVariant(0) << true;
        QTest::newRow("empty") << "SCK" << "" << QVariant(0) << true;
        QTest::newRow("letters") << "SCK" << "abc" << QVariant(0) << true;
        // The whole entry is refused; the leading 12 is not used.
        QTest::newRow("digits then letters") << "TC2" << "12abc" << QVariant(0) << true;
    }
    void numberEntry()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QVariant, value);
        QFETCH(bool, refused);
        ScriptedMsg msg;
        const QVariant got = NumberEntry(field, typed);
        // Compared as doubles because shares are expected as integers and amounts as doubles. A
        // refused entry yields 0 along with the message. That a share is really stored as an
        // integer is checked in save().
        QCOMPARE(got.toDouble(), value.toDouble());
        QCOMPARE(msg.texts(), refused ? QStringList{BadNumberText} : QStringList{});
    }

    // The card's validity start follows the entry's date only for an opening row. An empty newDate
    // means the date is left unedited.
    void save_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("newDate");
        QTest::addColumn<QString>("kkdate");
        QTest::newRow("opening row moved") << 1 << "2024-02-20 08:00:00" << "2024-02-20 08:00:00";
        QTest::newRow("opening row, date kept") << 1 << "" << "2024-03-01 09:00:00";
        // The deposit is moved to before the card was opened, and KKDATE still stays as it was.
        QTest::newRow("deposit row moved") << 2 << "2024-02-20 08:00:00" << "2024-03-01 09:00:00";
    }
    void save()
    {
        QFETCH(int, id);
        QFETCH(QString, newDate);
        QFETCH(QString, kkdate);
        Shop shop;
        // The model holds one kind at a time, so row 1 needs the openings loaded and row 2 the
        // deposits.
        shop.loadAll(id == 1 ? 1 : 4);
        const int r = shop.rowOf(id);
        shop.model.setValue(r, QStringLiteral("SCK"), NumberEntry(QStringLiteral("SCK"), QStringLiteral("40.5")));
        shop.model.setValue(r, QStringLiteral("KQKM"), 9.5);
        shop.model.setValue(r, QStringLiteral("SALE_MAN"), QStringLiteral("Y1"));
        shop.model.setValue(r, QStringLiteral("TC1"), NumberEntry(QStringLiteral("TC1"), QStringLiteral("33.3")));
        shop.model.setValue(r, QStringLiteral("SM"), QStringLiteral("改"));
        if (!newDate.isEmpty()) shop.model.setValue(r, QStringLiteral("MDATE"), newDate);
        // The result counts rows, not fields: five or six edits to one row give 1, and one log
        // line.
        QCOMPARE(Save(shop.model, shop.dm), 1);

        // typeof shows that the share went in as the integer 33. The journal's own balance stays
        // at 50 although the deposit was changed to 40.5; nothing is recalculated.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT SCK || '|' || KQKM || '|' || SALE_MAN || '|' || TC1 || '|' || "
                                            "typeof(TC1) || '|' || SM || '|' || KYE FROM KHCARD_LOG WHERE ID = ?"),
                             {id})
                     .toString(),
                 QStringLiteral("40.5|9.5|Y1|33|integer|改|50.0"));
        QCOMPARE(shop.logLines(), QStringList{QStringLiteral("修改会员卡历史数据。卡号：001")});
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KKDATE FROM BASE_KH WHERE BM = 'K100'")).toString(), kkdate);
        // The card itself keeps its balance and points.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KYE || '|' || KJF FROM BASE_KH WHERE BM = 'K100'")).toString(),
                 QStringLiteral("80.0|5.0"));
        QVERIFY(!shop.model.hasPendingChanges());
    }

    void saveWritesOnlyChangedRows()
    {
        Shop shop;
        shop.loadAll(1);
        // Both opening rows are loaded but only row 4 is edited, so card 001 must get neither a
        // write nor a log line.
        shop.model.setValue(shop.rowOf(4), QStringLiteral("M_SDNO"), QStringLiteral("M10"));
        QCOMPARE(Save(shop.model, shop.dm), 1);
        QCOMPARE(shop.logLines(), QStringList{QStringLiteral("修改会员卡历史数据。卡号：002")});
        QCOMPARE(shop.scalar(QStringLiteral("SELECT M_SDNO FROM KHCARD_LOG WHERE ID = 4")).toString(), QStringLiteral("M10"));
        // The first save cleared the pending edits, so a second one finds nothing to write.
        QCOMPARE(Save(shop.model, shop.dm), 0);
    }

    void saveFailureWritesNothing()
    {
        Shop shop;
        shop.loadAll(1);
        // Two rows are edited so that the save fails halfway, after the first row and its log line
        // have gone through.
        shop.model.setValue(shop.rowOf(1), QStringLiteral("SM"), QStringLiteral("甲"));
        shop.model.setValue(shop.rowOf(4), QStringLiteral("SM"), QStringLiteral("乙"));
        // The log table gone: the second row's log line fails.
        shop.exec(QStringLiteral("CREATE TRIGGER NO_SECOND BEFORE INSERT ON BASE_LOG WHEN "
                                 "(SELECT COUNT(*) FROM BASE_LOG) > 0 BEGIN SELECT RAISE(ABORT, 'x'); END"));
        // The trigger lets the first log line in, as BASE_LOG is empty then, and aborts the
        // second. Save must undo the first row and its log line as well, hence the zero counts
        // below.
        QVERIFY_THROWS_EXCEPTION(DbError, Save(shop.model, shop.dm));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE SM IS NOT NULL")).toInt(), 0);
        QVERIFY(shop.logLines().isEmpty());
        // The edits stay in the model, so they are not lost with the failed save.
        QVERIFY(shop.model.hasPendingChanges());
    }

    void remove_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("opening") << 1 << 1
                                 << QStringList{"删除会员卡办卡历史数据。卡号：001 消费时间：2024-03-01 09:00:00"};
        QTest::newRow("deposit") << 2 << 4
                                 << QStringList{"删除会员卡存款历史数据。卡号：001 消费时间：2024-03-05 18:00:00"};
        // Deleting a loss entry leaves no trace in the log, unlike openings and deposits.
        QTest::newRow("loss, no log line") << 3 << 6 << QStringList{};
    }
    void remove()
    {
        QFETCH(int, id);
        QFETCH(int, kind);
        QFETCH(QStringList, log);
        Shop shop;
        shop.loadAll(kind);
        Delete(shop.model, shop.rowOf(id), shop.dm);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE ID = ?"), {id}).toInt(), 0);
        // The fixture has four rows, so three left means that just the chosen one was deleted.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG")).toInt(), 3);
        QCOMPARE(shop.logLines(), log);
        // The row must leave the loaded list too, not only the table.
        QVERIFY(shop.rowOf(id) < 0);
        // The card's balance is not reduced, even when the 30 deposit is deleted.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE BM = 'K100'")).toDouble(), 80.0);
    }

    // The window's "保存" writes only behind the administrator's password;
    // refused, the edits stay pending.
    void saveButtonAsksAdministrator()
    {
        Shop shop;
        QList<int> asked;
        bool allow = false;
        // The hook captures asked and allow by reference, so setting allow to true later changes
        // its answer without installing it again.
        SetAuthorisationHook([&](int right) {
            asked << right;
            return allow;
        });
        TForm_HYK_MOD w;
        w.fromBox()->setDate(QDate(2024, 3, 1));
        w.toBox()->setDate(QDate(2024, 3, 31));
        w.kindBox()->setCurrentIndex(1); // 开卡
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 2);
        // Row 0 is the entry with ID 1, as the last query confirms.
        w.model()->setValue(0, QStringLiteral("SM"), QStringLiteral("改"));
        w.saveEdits();
        QVERIFY(w.model()->hasPendingChanges());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE SM IS NOT NULL")).toInt(), 0);
        allow = true;
        w.saveEdits();
        // Each save asked once, with right 0 both times; the earlier refusal was not remembered.
        QCOMPARE(asked, (QList<int>{0, 0}));
        QVERIFY(!w.model()->hasPendingChanges());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT SM FROM KHCARD_LOG WHERE ID = 1")).toString(), QStringLiteral("改"));
        // The hook refers to local variables, so it must be removed before they go out of scope.
        SetAuthorisationHook({});
    }

    // The fixture has no cancellation entry, so the text for kind 3 is checked directly, without a
    // database.
    void cancellationLogLine()
    {
        QCOMPARE(DeleteLogText(3, QStringLiteral("007"), QStringLiteral("2024-01-02 03:04:05")),
                 QStringLiteral("删除会员卡销卡历史数据。卡号：007 消费时间：2024-01-02 03:04:05"));
    }
};

SALON_TEST_MAIN(TestCardHistory)
#include "tst_card_history.moc"
