// The list piece: batch and row-by-row writing, checks, deletion, pick lists,
// footers and fetching rows as they are shown.
#include "core/Errors.h"
#include "core/ListModel.h"
#include "core/Rounding.h"
#include "core/ShopFolder.h"
#include "support/TestShop.h"

#include <QRandomGenerator>

namespace {
// A small table of the usual shape.
struct ListFixture : TestShop
{
    // The base class is built before this member, so db() is ready when the model takes it; on the
    // way out the model goes first, while the shop still exists.
    ListModel model{db(), QStringLiteral("T")};
    ListFixture()
    {
        // BM is unique in the database, while the uniqueness of NAME is kept only by the model's
        // check. The tests can so provoke a refusal from either side. The default of MDATE shows
        // whether an insert leaves unset columns to the database.
        exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, BM TEXT UNIQUE, "
                            "NAME TEXT NOT NULL, AMT REAL, KIND TEXT, MDATE TEXT DEFAULT 'stamp')"));
        exec(QStringLiteral("INSERT INTO T (BM, NAME, AMT, KIND) VALUES ('1000', '洗发', 10.1, '1001'), "
                            "('1001', '剪发', 20.2, '1002'), ('1002', '烫发', 0.2, '1001')"));
        // The tests address these columns by position: 0 is the code, 1 the name with a row count
        // in its footer, 2 the amount with a sum, 3 the pick list. ID is loaded by the query but
        // has no column here.
        model.setColumns({ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码")).ro().foot(QStringLiteral("合计")),
                          ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称")).count(),
                          ListColumn::Money(QStringLiteral("AMT"), QStringLiteral("金额")).sum(),
                          ListColumn::Pick(QStringLiteral("KIND"), QStringLiteral("类型"),
                                           PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("奖励")},
                                                            {QStringLiteral("1002"), QStringLiteral("罚款")}}))});
        // An empty text accepts the row and any other text refuses it and is shown to the user.
        // The row's own number is passed on to valueTaken, so that a row does not find its own
        // name taken.
        model.check = [this](const ListRow &row, int r) -> QString {
            if (row.get(QStringLiteral("NAME")).toString().isEmpty()) return QStringLiteral("名称为空,请录入名称。");
            if (model.valueTaken(QStringLiteral("NAME"), row.get(QStringLiteral("NAME")), r))
                return QStringLiteral("名称重复,请重新录入名称。");
            return {};
        };
        // Runs for a row made by append(), which is why the tests never set KIND on new rows and
        // still find 1001 stored.
        model.initNew = [](ListRow &row) { row.set(QStringLiteral("KIND"), QStringLiteral("1001")); };
        model.setQuery(QStringLiteral("SELECT * FROM T ORDER BY BM"));
    }
    // Reads the table and not the model, so a test can tell what has been written from what is
    // still pending.
    QStringList names()
    {
        QStringList out;
        QSqlQuery q = Db::Exec(db(), QStringLiteral("SELECT NAME FROM T ORDER BY BM"));
        while (q.next()) out << q.value(0).toString();
        return out;
    }
};
} // namespace

// The first tests follow edits from the model to the table, with their checks, refusals and
// cancelling. The later ones hold the model's own store of values against what Qt's driver returns
// for the same statement, and then cover sorting, failing statements, dates and a second
// connection writing to the same database.
class TestListModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void batchSaveWritesEverythingInOneGo()
    {
        ListFixture f;
        ScriptedMsg msg;
        f.model.setValue(0, QStringLiteral("NAME"), QStringLiteral("洗吹"));
        const int r = f.model.append();
        // setValue writes to the code column although it is marked read-only; that mark stops
        // setData, the way a grid edits, as displayAndFooters shows.
        f.model.setValue(r, QStringLiteral("BM"), QStringLiteral("1003"));
        f.model.setValue(r, QStringLiteral("NAME"), QStringLiteral("染发"));
        QVERIFY(f.model.removeAsk(1)); // 剪发
        QCOMPARE(f.names(), QStringList({"洗发", "剪发", "烫发"})); // nothing written yet
        QVERIFY(f.model.save());
        QCOMPARE(f.names(), QStringList({"洗吹", "烫发", "染发"}));
        // One question for the deletion and nothing more: a save that succeeds shows no message.
        QCOMPARE(msg.texts(), QStringList({"您是否要删除此记录?"}));
        // The new row got its ID and the column defaults.
        const int newRow = f.model.rowCount() - 1;
        // The key is given by the database during the insert and has to be read back into the
        // model, or a later change of this row would have no key to find it by.
        QVERIFY(f.model.value(newRow, QStringLiteral("ID")).toInt() > 0);
        // SQLite applies a default only when the INSERT leaves the column out. Writing an explicit
        // NULL for the untouched field would store NULL instead.
        QCOMPARE(f.scalar(QStringLiteral("SELECT MDATE FROM T WHERE BM = '1003'")).toString(), QStringLiteral("stamp"));
        QCOMPARE(f.scalar(QStringLiteral("SELECT KIND FROM T WHERE BM = '1003'")).toString(), QStringLiteral("1001"));
        QVERIFY(!f.model.hasPendingChanges());
    }

    void refusedRowLeavesTableAsItWas_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("check: empty name") << "" << "1003" << "名称为空,请录入名称。";
        QTest::newRow("check: duplicate name") << "烫发" << "1003" << "名称重复,请重新录入名称。";
        // The name is free, so the model's check lets the row pass, and the unique BM refuses it
        // during the write.
        QTest::newRow("database: duplicate code") << "染发" << "1000" << "保存失败：";
    }
    void refusedRowLeavesTableAsItWas()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, message);
        ListFixture f;
        ScriptedMsg msg;
        // A change and a deletion are pending besides the bad row. If save() wrote them and then
        // stopped at the refusal, the table would differ from the three names expected below.
        f.model.setValue(0, QStringLiteral("NAME"), QStringLiteral("洗吹"));
        QVERIFY(f.model.removeAsk(1));
        const int r = f.model.append();
        f.model.setValue(r, QStringLiteral("BM"), code);
        f.model.setValue(r, QStringLiteral("NAME"), name);
        QVERIFY(!f.model.save());
        // Only the beginning is compared, because the database's own wording may follow the
        // prefix.
        QVERIFY(msg.last().startsWith(message));
        QCOMPARE(f.names(), QStringList({"洗发", "剪发", "烫发"}));
        QVERIFY(f.model.hasPendingChanges()); // the edits stay for the user to mend
        // The number of the refused row is kept, so that a window can lead the user to it.
        QCOMPARE(f.model.refusedRow(), r);
    }

    void cancelDropsEdits()
    {
        ListFixture f;
        ScriptedMsg msg;
        f.model.setValue(0, QStringLiteral("NAME"), QStringLiteral("洗吹"));
        f.model.append();
        QVERIFY(f.model.removeAsk(1));
        // One call takes back all three kinds of pending work: the changed name, the appended row
        // and the deletion, whose row returns to its old place.
        f.model.cancel();
        QCOMPARE(f.model.rowCount(), 3);
        QCOMPARE(f.model.value(0, QStringLiteral("NAME")).toString(), QStringLiteral("洗发"));
        QCOMPARE(f.model.value(1, QStringLiteral("NAME")).toString(), QStringLiteral("剪发"));
        QVERIFY(!f.model.hasPendingChanges());
        QCOMPARE(f.names(), QStringList({"洗发", "剪发", "烫发"}));
    }

    void perRowWritesWhenPosted()
    {
        ListFixture f;
        ScriptedMsg msg;
        f.model.setWriteMode(ListModel::WriteMode::PerRow);
        f.model.setValue(0, QStringLiteral("NAME"), QStringLiteral("洗吹"));
        // Moving on to another row posts the row in edit, which writes it.
        f.model.setValue(1, QStringLiteral("NAME"), QStringLiteral("烫发")); // refused: duplicate
        // Row 0 was written by the move to row 1, without a call of save(). The duplicate name
        // stays in the model only.
        QCOMPARE(f.names(), QStringList({"洗吹", "剪发", "烫发"}));
        QVERIFY(!f.model.post());
        QCOMPARE(msg.last(), QStringLiteral("名称重复,请重新录入名称。"));
        f.model.cancel(); // drops the refused edit only
        QCOMPARE(f.model.value(1, QStringLiteral("NAME")).toString(), QStringLiteral("剪发"));
        // Deleting writes at once; declining the question keeps the row.
        msg.answer(false);
        // The answer set above serves one question. The second call finds none left and gets the
        // default, which is yes, and the row goes.
        QVERIFY(!f.model.removeAsk(2));
        QVERIFY(f.model.removeAsk(2));
        QCOMPARE(f.names(), QStringList({"洗吹", "剪发"}));
    }

    void deleteCheckRefuses()
    {
        ListFixture f;
        ScriptedMsg msg;
        // Returns the reason why a row may not be deleted; an empty text allows it.
        f.model.deleteCheck = [](const ListRow &row) {
            return row.get(QStringLiteral("BM")) == QStringLiteral("1000") ? QStringLiteral("项目已经使用不能删除。")
                                                                           : QString();
        };
        QVERIFY(!f.model.removeAsk(0));
        QCOMPARE(msg.last(), QStringLiteral("项目已经使用不能删除。"));
        QCOMPARE(f.model.rowCount(), 3);
    }

    void displayAndFooters()
    {
        ListFixture f;
        QCOMPARE(f.model.index(1, 3).data().toString(), QStringLiteral("罚款")); // name shown
        QCOMPARE(f.model.index(1, 3).data(Qt::EditRole).toString(), QStringLiteral("1002")); // code kept
        QCOMPARE(f.model.index(0, 2).data().toString(), QStringLiteral("10.10"));
        QCOMPARE(f.model.footerText(0), QStringLiteral("合计"));
        QCOMPARE(f.model.footerText(1), QStringLiteral("3"));
        QCOMPARE(f.model.footerText(2), QStringLiteral("30.50")); // 10.1 + 20.2 + 0.2, not 30.499999
        // Pending edits count in the footer.
        f.model.setValue(2, QStringLiteral("AMT"), 0.005);
        // The sum is 10.1 + 20.2 + 0.005 = 30.305, and the half cent goes away from zero to 30.31.
        // Half to even, as ROUND in SQL does it, would show 30.30.
        QCOMPARE(f.model.footerText(2), QStringLiteral("30.31"));
        // An edit through the item model hands in the code, not the name that the cell shows.
        QVERIFY(f.model.setData(f.model.index(0, 3), QStringLiteral("1002"), Qt::EditRole));
        QCOMPARE(f.model.value(0, QStringLiteral("KIND")).toString(), QStringLiteral("1002"));
        QVERIFY(!f.model.setData(f.model.index(0, 0), QStringLiteral("9"), Qt::EditRole)); // read-only
    }

    // An "empty means all" filter lists alike whether its text is null or
    // empty, in the list and in a plain statement; only an empty QVariant is NULL.
    void nullAndEmptyTextBindAlike_data()
    {
        QTest::addColumn<QVariant>("filter");
        QTest::addColumn<int>("rows");
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << 3;
        // A null QString inside a QVariant must be bound as empty text. Bound as NULL it would
        // give an empty list, as the last row of this table shows.
        QTest::newRow("null text") << QVariant(QString()) << 3;
        QTest::newRow("a kind") << QVariant(QStringLiteral("1002")) << 1;
        // Comparing anything with NULL gives NULL, so neither side of the OR holds and no row is
        // listed.
        QTest::newRow("no value: NULL") << QVariant() << 0;
    }
    void nullAndEmptyTextBindAlike()
    {
        QFETCH(QVariant, filter);
        QFETCH(int, rows);
        ListFixture f;
        const QString sql = QStringLiteral("SELECT * FROM T WHERE ? = '' OR KIND = ? ORDER BY BM");
        f.model.setQuery(sql, {filter, filter});
        QCOMPARE(f.model.rowCount(), rows);
        QCOMPARE(Db::Scalar(f.db(), QStringLiteral("SELECT COUNT(*) FROM (") + sql + QLatin1Char(')'), {filter, filter})
                     .toInt(),
                 rows);
    }

    void longListFetchesAsShown()
    {
        ListFixture f;
        {
            // One transaction around all inserts, since a commit for each of the 3000 rows would
            // make the test slow.
            Transaction t(f.db());
            for (int i = 0; i < 3000; ++i)
                f.exec(QStringLiteral("INSERT INTO T (BM, NAME, AMT) VALUES (?, ?, 0.1)"),
                       {QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("n%1").arg(i)});
            t.commit();
        }
        f.model.setQuery(QStringLiteral("SELECT * FROM T ORDER BY BM"));
        // Only part of the rows is counted at first. Code that walks over rowCount() sees just
        // that part until the rest has been fetched.
        QVERIFY(f.model.rowCount() < 3003);
        QVERIFY(f.model.canFetchMore({}));
        // Footers cover every row, fetched or not.
        QCOMPARE(f.model.footerText(1), QStringLiteral("3003"));
        // The three first rows give 30.50 and the 3000 new ones 0.1 each, so 330.50 in total.
        QCOMPARE(f.model.footerText(2), QStringLiteral("330.50"));
        // A snapshot needs the whole list, so taking it fetches what is missing; the model's own
        // row count has grown to 3003 afterwards.
        const GridSnapshot s = f.model.snapshot();
        QCOMPARE(s.rows.size(), 3003);
        QCOMPARE(f.model.rowCount(), 3003);
        QCOMPARE(s.footers.value(0).value(2), QStringLiteral("330.50"));
    }

    // A statement the database refuses raises and changes nothing: the rows,
    // a pending edit and the statement reload() runs stay.
    void refusedStatementKeepsTheList()
    {
        ListFixture f;
        f.model.setValue(0, QStringLiteral("NAME"), QStringLiteral("洗吹"));
        // The column does not exist, so the statement fails before it gives a row. The old rows
        // may therefore be dropped only after the new statement has succeeded.
        QVERIFY_THROWS_EXCEPTION(DbError, f.model.setQuery(QStringLiteral("SELECT NOPE FROM T")));
        QCOMPARE(f.model.rowCount(), 3);
        QCOMPARE(f.model.value(0, QStringLiteral("NAME")).toString(), QStringLiteral("洗吹"));
        QVERIFY(f.model.hasPendingChanges());
        QVERIFY(f.model.save());
        // reload() must run the last statement that worked and not the refused one.
        f.model.reload();
        QCOMPARE(f.model.rowCount(), 3);
        QCOMPARE(f.names().value(0), QStringLiteral("洗吹"));
    }

    // Every cell of every row is typed and valued as the driver gives it
    // (the first row comes through the driver, the rest straight from the
    // statement): whole numbers, reals, texts, blobs, empty blobs, NULLs.
    void cellsAsTheDriverGivesThem()
    {
        ListFixture f;
        // Columns without a declared type take values as they come, so a single column can hold a
        // number, a NULL and a blob in different rows.
        f.exec(QStringLiteral("CREATE TABLE V (A, B, C, D, E, F)"));
        f.exec(QStringLiteral("INSERT INTO V VALUES (1, 2.5, '洗发', x'01ff', x'', NULL), "
                              "(NULL, 9223372036854775807, '', 1e300, NULL, 'x'), "
                              "(-3, NULL, x'', '', 0.1, -0.0)"));
        const QString sql = QStringLiteral("SELECT A, B, C, D, E, F, A + 0.5 AS G FROM V ORDER BY rowid");
        f.model.setQuery(sql);
        QSqlQuery q(f.db());
        q.setForwardOnly(true);
        QVERIFY(q.exec(sql));
        int r = 0;
        for (; q.next(); ++r) {
            for (int c = 0; c < 7; ++c) {
                const QVariant want = q.value(c);
                // The columns are named by letters, so column 0 is A and column 6 is G, the
                // computed one.
                const QVariant got = f.model.value(r, QString(QChar(u'A' + c)));
                const QString where = QStringLiteral("row %1 column %2").arg(r).arg(c);
                // The type is checked by itself because QVariant's comparison converts between
                // number types: an integer 1 equals a real 1.0.
                QVERIFY2(got.metaType() == want.metaType(), qPrintable(where));
                QVERIFY2(got.isNull() == want.isNull(), qPrintable(where));
                QVERIFY2(got == want, qPrintable(where));
            }
        }
        // Guards the loop above, which would pass without a single comparison if the statement
        // gave no rows.
        QCOMPARE(r, 3);
        QCOMPARE(f.model.rowCountLoaded(), 3);
    }

    // Every kind of value, as the driver gives it, read back from the list's
    // store: from the driver's first row, from the rows stepped after it, and
    // handed in by setRows. A number read from a cell and its text are those
    // of the driver's QVariant.
    void everyKindAsTheDriverGivesIt_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("integer") << "42";
        QTest::newRow("negative integer") << "-7";
        QTest::newRow("largest integer") << "9223372036854775807";
        QTest::newRow("real") << "2.5";
        QTest::newRow("real with a binary tail") << "0.1 + 0.2";
        QTest::newRow("negative zero") << "-0.0";
        QTest::newRow("large real") << "1e300";
        QTest::newRow("text") << "'abc'";
        QTest::newRow("chinese text") << "'洗剪吹'";
        QTest::newRow("number as text") << "' 12.50 '";
        QTest::newRow("number with exponent as text") << "'1e3'";
        QTest::newRow("grouped number as text") << "'1,000'";
        QTest::newRow("full-width digits") << "'１２'";
        QTest::newRow("empty text") << "''";
        QTest::newRow("long text") << "printf('%.300000c', 'x')";
        // Texts stored in bytes that are not UTF-8, or that SQLite's
        // conversion to UTF-16 reads otherwise than a UTF-8 decoder.
        QTest::newRow("GBK bytes") << "CAST(x'C4E3BAC3' AS TEXT)";
        QTest::newRow("stray byte A0") << "CAST(x'31A032' AS TEXT)";
        // EF BB BF is the byte-order mark in UTF-8, here followed by "12". Dropping or keeping it
        // changes the text and also whether the text reads as a number.
        QTest::newRow("leading byte-order mark") << "CAST(x'EFBBBF3132' AS TEXT)";
        QTest::newRow("byte-order mark alone") << "CAST(x'EFBBBF' AS TEXT)";
        QTest::newRow("two byte-order marks and a broken byte") << "CAST(x'EFBBBFEFBBBF3132C0' AS TEXT)";
        QTest::newRow("U+FFFE and U+FFFF") << "CAST(x'EFBFBE20EFBFBF' AS TEXT)";
        QTest::newRow("overlong forms") << "CAST(x'E08280C080' AS TEXT)";
        QTest::newRow("beyond U+10FFFF") << "CAST(x'F4908080' AS TEXT)";
        // The letter A and then the first two bytes of a three-byte character, so that the text
        // ends inside a sequence.
        QTest::newRow("cut sequence at the end") << "CAST(x'41E4B8' AS TEXT)";
        QTest::newRow("zero byte inside") << "CAST(x'410042' AS TEXT)";
        // U+20000 lies outside the basic plane and becomes two UTF-16 units.
        QTest::newRow("four-byte character") << "CAST(x'F0A08080' AS TEXT)";
        QTest::newRow("long text with a stray byte") << "CAST(x'A0' AS TEXT) || printf('%.300000c', 'x')";
        QTest::newRow("blob") << "x'01ff'";
        QTest::newRow("text as blob") << "CAST('12' AS BLOB)";
        QTest::newRow("empty blob") << "x''";
        QTest::newRow("null") << "NULL";
    }
    void everyKindAsTheDriverGivesIt()
    {
        QFETCH(QString, expression);
        ListFixture f;
        // The value in the first row (through the driver) and the third
        // (stepped after it).
        const QString sql = QStringLiteral("SELECT %1 AS A, 1 AS K UNION ALL SELECT 'x', 2 UNION ALL SELECT %1, 3 "
                                           "ORDER BY K").arg(expression);
        // The column has a sum so that the footer must read each kind of value as a number too,
        // texts and blobs included.
        f.model.setColumns({ListColumn::Text(QStringLiteral("A"), QStringLiteral("值")).sum()});
        f.model.setQuery(sql);
        QSqlQuery q(f.db());
        q.setForwardOnly(true);
        QVERIFY(q.exec(sql));
        QList<QVariantList> driver;
        while (q.next()) driver << QVariantList{q.value(0), q.value(1)};
        QCOMPARE(driver.size(), 3);
        // This model never runs a query. It is given the driver's values directly, so both ways
        // into the store are compared with one reference.
        ListModel handed(f.db(), QStringLiteral("T"));
        handed.setColumns(f.model.columns());
        handed.setRows({QStringLiteral("A"), QStringLiteral("K")}, driver);
        double sum = 0;
        for (int r = 0; r < 3; ++r) {
            const QVariant want = driver[r][0];
            // A value that does not read as a number adds 0, as QVariant does it, and the footers
            // have to follow.
            sum += want.toDouble();
            for (ListModel *m : {&f.model, &handed}) {
                const QVariant got = m->value(r, QStringLiteral("A"));
                QCOMPARE(got.metaType(), want.metaType());
                QCOMPARE(got.isNull(), want.isNull());
                QCOMPARE(got, want);
                // A null and an empty QString compare as equal, so the comparison above cannot
                // tell them apart. The same holds for byte arrays in the next line.
                QCOMPARE(got.toString().isNull(), want.toString().isNull());
                QCOMPARE(got.toByteArray().isNull(), want.toByteArray().isNull());
                QCOMPARE(m->displayText(r, 0), Rounding::ShownText(want));
            }
        }
        QCOMPARE(f.model.footerText(0), Rounding::Text2(sum));
        QCOMPARE(handed.footerText(0), Rounding::Text2(sum));
    }

    // Texts of random bytes, well-formed UTF-8 or not, read as the driver
    // reads them, in the first row and in the rows after it.
    void randomBytesReadAsTheDriverReadsThem()
    {
        ListFixture f;
        // The column is a BLOB so that the bytes are stored untouched. The cast in the query below
        // then takes the same bytes as text without checking them.
        f.exec(QStringLiteral("CREATE TABLE R (K INTEGER PRIMARY KEY, A BLOB)"));
        // Pieces of well-formed and broken sequences, and single bytes.
        const QList<QByteArray> pieces = {
            "a", "1", " ", "\xE4\xB8\xAD", "\xEF\xBC\x8C", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF",
            "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xEF\xBF\xBD", "\xED\xA0\x80", "\xED\x9F\xBF", "\xE0\x9F\xBF",
            "\xE0\xA0\x80", "\xF0\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xC0\xAF",
            "\xC1\xBF", "\xC2\x80", "\xF8\x88\x80\x80\x80", "\xFE", "\xFF", "\xA0", "\x80", "\xC4\xE3",
            "\xE4\xB8", "\xF0\x9F\x98", QByteArray(1, '\0')};
        QRandomGenerator random(20240315);
        QList<QByteArray> stored;
        {
            Transaction t(f.db());
            for (int k = 0; k < 3000; ++k) {
                QByteArray bytes;
                // Up to seven pieces a row, and none at all gives an empty value. About three in
                // four come from the list and the rest are single random bytes, so whole, cut and
                // mixed sequences stand next to each other.
                for (int n = int(random.bounded(8)); n > 0; --n) {
                    bytes += random.bounded(4) ? pieces[random.bounded(int(pieces.size()))]
                                               : QByteArray(1, char(random.bounded(256)));
                }
                f.exec(QStringLiteral("INSERT INTO R VALUES (?, ?)"), {k, bytes});
                stored << bytes;
            }
            t.commit();
        }
        const QString sql = QStringLiteral("SELECT CAST(A AS TEXT) AS A, K FROM R ORDER BY K");
        f.model.setColumns({ListColumn::Text(QStringLiteral("A"), QStringLiteral("值")).sum()});
        f.model.setQuery(sql);
        QSqlQuery q(f.db());
        q.setForwardOnly(true);
        QVERIFY(q.exec(sql));
        int r = 0;
        double sum = 0;
        for (; q.next(); ++r) {
            // The driver's reading of each text as a number is added up and compared with the
            // footer, so the sum is checked on broken texts as well.
            sum += q.value(0).toDouble();
            const QString want = q.value(0).toString();
            const QString got = f.model.value(r, QStringLiteral("A")).toString();
            // The message shows the bytes in hex, since the decoded text would not reveal which
            // sequence was read differently.
            QVERIFY2(got == want, qPrintable(QStringLiteral("bytes %1").arg(QString::fromLatin1(stored[r].toHex()))));
        }
        QCOMPARE(r, 3000);
        QCOMPARE(f.model.footerText(0), Rounding::Text2(sum));
    }

    // Empty texts and blobs right after texts that fill the store's chunks to
    // their last byte (seven of a quarter of a chunk each fill chunks of a
    // quarter, a half and a whole one), the last values of the list.
    void emptyValuesAfterAFullChunk()
    {
        ListFixture f;
        // Each long text has 262144 bytes, a quarter of a chunk. One of them fills the first
        // chunk, two the second and four the third, which makes seven. The empty values that
        // follow find no byte left, and must still be told from a missing value.
        const QString sql = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 7) "
            "SELECT printf('%.262144c', 'x') AS A, i AS K FROM n UNION ALL SELECT '', 8 UNION ALL SELECT x'', 9 "
            "ORDER BY K");
        f.model.setColumns({ListColumn::Text(QStringLiteral("A"), QStringLiteral("值"))});
        f.model.setQuery(sql);
        QCOMPARE(f.model.rowCountLoaded(), 9);
        QCOMPARE(f.model.value(6, QStringLiteral("A")).toString().size(), 262144);
        const QVariant text = f.model.value(7, QStringLiteral("A"));
        QCOMPARE(text.metaType(), QMetaType::fromType<QString>());
        QCOMPARE(text.toString(), QStringLiteral(""));
        // An empty text comes back as a text that is empty but not null, while the empty blob
        // below comes back as a null byte array. These are the driver's own habits, and the store
        // has to keep both.
        QVERIFY(!text.toString().isNull());
        QCOMPARE(f.model.displayText(7, 0), QString());
        const QVariant blob = f.model.value(8, QStringLiteral("A"));
        QCOMPARE(blob.metaType(), QMetaType::fromType<QByteArray>());
        QVERIFY(blob.toByteArray().isNull());
    }

    // Values of other shapes handed in (computed results, a row's fields
    // set by a window) read back as they were given.
    void valuesHandedInReadBackAsGiven_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("no value") << QVariant();
        QTest::newRow("int") << QVariant(7);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("date") << QVariant(QDate(2024, 3, 15));
        // In Qt 6 a QVariant holding a null QString is not null itself, while the next row makes a
        // null QVariant of type QString. Both read as "", so only the null flags separate them.
        QTest::newRow("null text in a value") << QVariant(QString());
        QTest::newRow("null text as the driver's NULL") << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("null int") << QVariant(QMetaType::fromType<int>());
        QTest::newRow("empty bytes") << QVariant(QByteArray(""));
        QTest::newRow("no bytes") << QVariant(QByteArray());
        // Half of a surrogate pair has no valid UTF-8 form, so a store that keeps texts as UTF-8
        // has to keep this one in another way.
        QTest::newRow("lone surrogate") << QVariant(QString(QChar(0xd800)));
        QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("a")});
    }
    void valuesHandedInReadBackAsGiven()
    {
        QFETCH(QVariant, value);
        ListFixture f;
        // The value stands before and after an ordinary text, so a wrong length or position in the
        // store would show in the last row.
        f.model.setRows({QStringLiteral("A")}, {{value}, {QStringLiteral("x")}, {value}});
        for (int r : {0, 2}) {
            const QVariant got = f.model.value(r, QStringLiteral("A"));
            QCOMPARE(got.metaType(), value.metaType());
            QCOMPARE(got.isNull(), value.isNull());
            QCOMPARE(got, value);
            if (value.typeId() == QMetaType::QString) QCOMPARE(got.toString().isNull(), value.toString().isNull());
            if (value.typeId() == QMetaType::QByteArray)
                QCOMPARE(got.toByteArray().isNull(), value.toByteArray().isNull());
        }
        // A row set by a window keeps the value's shape too.
        f.model.setQuery(QStringLiteral("SELECT * FROM T ORDER BY BM"));
        // The same values now enter by an edit of a loaded row, which takes the place of a stored
        // real number.
        f.model.setValue(1, QStringLiteral("AMT"), value);
        const QVariant got = f.model.value(1, QStringLiteral("AMT"));
        QCOMPARE(got.metaType(), value.metaType());
        QCOMPARE(got, value);
    }

    // A changed row keeps its loaded values until it is written or dropped;
    // an unchanged row holds its values once.
    void loadedValuesOfChangedRows()
    {
        ListFixture f;
        ScriptedMsg msg;
        f.model.setValue(1, QStringLiteral("NAME"), QStringLiteral("修眉"));
        f.model.setValue(1, QStringLiteral("AMT"), 5.5);
        QCOMPARE(f.model.row(1).state(), ListRow::State::Modified);
        QCOMPARE(f.model.row(1).original(QStringLiteral("NAME")).toString(), QStringLiteral("剪发"));
        QCOMPARE(f.model.row(1).original(QStringLiteral("AMT")).toDouble(), 20.2);
        QCOMPARE(f.model.row(0).original(QStringLiteral("NAME")).toString(), QStringLiteral("洗发"));
        // The footer follows the edit: 10.1 + 5.5 + 0.2 = 15.80. Cancelling the row brings back
        // 20.2 and the old total.
        QCOMPARE(f.model.footerText(2), QStringLiteral("15.80"));
        f.model.cancelRow(1);
        QCOMPARE(f.model.row(1).state(), ListRow::State::Clean);
        QCOMPARE(f.model.value(1, QStringLiteral("NAME")).toString(), QStringLiteral("剪发"));
        QCOMPARE(f.model.value(1, QStringLiteral("AMT")).toDouble(), 20.2);
        QCOMPARE(f.model.footerText(2), QStringLiteral("30.50"));
        // Changed, saved and changed again: the loaded values are the saved ones.
        f.model.setValue(1, QStringLiteral("NAME"), QStringLiteral("修眉"));
        QVERIFY(f.model.save());
        f.model.setValue(1, QStringLiteral("NAME"), QStringLiteral("修甲"));
        // After a save the written values become the originals. Had the first loaded name stayed,
        // a later cancel would bring back a name that is no longer in the table.
        QCOMPARE(f.model.row(1).original(QStringLiteral("NAME")).toString(), QStringLiteral("修眉"));
        QVERIFY(f.model.save());
        QCOMPARE(f.names(), QStringList({"洗发", "修甲", "烫发"}));
        // A deleted row is deleted by its key as loaded; the highest number
        // counts it while the deletion is pending.
        QCOMPARE(f.model.maxNumber(QStringLiteral("BM")), std::optional<qint64>(1002));
        QVERIFY(f.model.remove(2));
        // The table still holds 1002 until the save, so the highest number must not fall back to
        // 1001, or the next code could meet the unique one still stored.
        QCOMPARE(f.model.maxNumber(QStringLiteral("BM")), std::optional<qint64>(1002));
        QVERIFY(f.model.valueTaken(QStringLiteral("NAME"), QStringLiteral("修甲"), 0));
        // A name is treated the other way round: that of a row waiting for deletion is free again
        // at once.
        QVERIFY(!f.model.valueTaken(QStringLiteral("NAME"), QStringLiteral("烫发"), 0));
        QVERIFY(f.model.save());
        QCOMPARE(f.names(), QStringList({"洗发", "修甲"}));
    }

    // Sorting orders numbers as numbers and everything else as text in the
    // locale's order, as two cells compare; the current record moves with it.
    void sortComparesCellsAsBefore_data()
    {
        QTest::addColumn<QString>("values");
        QTest::newRow("numbers") << "3|10|-1|2.5|10";
        // Texts that read as numbers sort by value, blanks around them ignored: 2.5, 3, 7, 10. As
        // plain text '10' would come first.
        QTest::newRow("numbers as text") << "'3'|'10'|'2.5'|' 7 '";
        QTest::newRow("texts") << "'洗发'|'b'|'A'|'剪发'|''|'a'";
        QTest::newRow("numbers and texts") << "3|'x'|10|NULL|'2'|''|1.5";
        QTest::newRow("nulls") << "NULL|1|NULL|0";
    }
    void sortComparesCellsAsBefore()
    {
        QFETCH(QString, values);
        ListFixture f;
        QStringList selects;
        const QStringList parts = values.split(QLatin1Char('|'));
        // Each value carries its place in the list as ID, so equal values can still be told apart
        // in the result.
        for (int i = 0; i < parts.size(); ++i) selects << QStringLiteral("SELECT %1 AS V, %2 AS ID").arg(parts[i]).arg(i);
        f.model.setColumns({ListColumn::Text(QStringLiteral("V"), QStringLiteral("值")),
                            ListColumn::Text(QStringLiteral("ID"), QStringLiteral("号"))});
        f.model.setQuery(selects.join(QStringLiteral(" UNION ALL ")));
        QSqlQuery q(f.db());
        QVERIFY(q.exec(selects.join(QStringLiteral(" UNION ALL "))));
        QList<std::pair<QVariant, int>> cells;
        while (q.next()) cells.append({q.value(0), q.value(1).toInt()});
        // Two cells compare as numbers when both are, else as texts.
        auto less = [](const QVariant &a, const QVariant &b) {
            bool okA = false, okB = false;
            const double x = a.toDouble(&okA), y = b.toDouble(&okB);
            // NULL is kept out of the number comparison, or it would count as 0. It compares as an
            // empty text instead.
            if (okA && !a.isNull() && okB && !b.isNull()) return x < y;
            return a.toString().localeAwareCompare(b.toString()) < 0;
        };
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            QList<std::pair<QVariant, int>> want = cells;
            std::stable_sort(want.begin(), want.end(), [&](const auto &a, const auto &b) {
                // Descending order swaps the two sides and does not reverse the ascending result,
                // so equal cells keep their loaded order both ways. In the first data row the two
                // 10s, IDs 1 and 4, stay in that order.
                return order == Qt::AscendingOrder ? less(a.first, b.first) : less(b.first, a.first);
            });
            // Puts the rows back in the statement's order, so that the ties of the second sort do
            // not start from the first one's result.
            f.model.reload();
            const QPersistentModelIndex current = f.model.index(1, 0);
            f.model.sort(0, order);
            QList<int> got, expected;
            for (int r = 0; r < f.model.rowCount(); ++r) got << f.model.value(r, QStringLiteral("ID")).toInt();
            for (const auto &c : want) expected << c.second;
            QCOMPARE(got, expected);
            // The persistent index was taken on the row with ID 1 and must point to that same
            // record wherever the sort has moved it.
            QCOMPARE(f.model.value(current.row(), QStringLiteral("ID")).toInt(), 1);
        }
    }

    // A statement that fails after its first row raises, and the list stays
    // as it was.
    void failureAfterTheFirstRowKeepsTheList()
    {
        ListFixture f;
        // The row with code 1000 comes out well, and the next one calls json() on broken text,
        // which raises an error while the rows are being read. A model that filled its list as it
        // went would be left with one row.
        QVERIFY_THROWS_EXCEPTION(
            DbError, f.model.setQuery(QStringLiteral("SELECT CASE WHEN BM > '1000' THEN json('{') ELSE BM END AS BM "
                                                     "FROM T ORDER BY BM")));
        QCOMPARE(f.model.rowCount(), 3);
        QCOMPARE(f.model.value(2, QStringLiteral("NAME")).toString(), QStringLiteral("烫发"));
        f.model.reload();
        QCOMPARE(f.model.rowCount(), 3);
    }

    void storedDatesShown_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::newRow("day of a stamp") << "2024-03-05 14:30:00" << "yyyy-MM-dd" << "2024-03-05";
        QTest::newRow("date alone") << "2024-03-05" << "yyyy-MM-dd" << "2024-03-05";
        QTest::newRow("time of a stamp") << "2024-03-05 14:30:09" << "HH:mm" << "14:30";
        QTest::newRow("other form") << "2024/3/5" << "yyyy-MM-dd" << "2024-03-05";
        // There is no month 13, so the stored text is shown unchanged and the user sees what is
        // there instead of an empty cell.
        QTest::newRow("no date") << "2024-13-45 00:00:00" << "yyyy-MM-dd" << "2024-13-45 00:00:00";
    }
    void storedDatesShown()
    {
        QFETCH(QString, stored);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        ListFixture f;
        f.exec(QStringLiteral("UPDATE T SET MDATE = ?"), {stored});
        ListColumn date = ListColumn::Date(QStringLiteral("MDATE"), QStringLiteral("日期"));
        date.dateFormat = format;
        f.model.setColumns({date});
        // The model has loaded its rows before the UPDATE, so it must read them again to see the
        // new dates.
        f.model.reload();
        QCOMPARE(f.model.displayText(0, 0), shown);
    }

    // Two counters on one database: a long list open on this machine must not
    // keep the other machine's commits from this machine's next write.
    void writeSucceedsAfterAnotherMachineCommitted()
    {
        ListFixture f;
        {
            Transaction t(f.db());
            for (int i = 0; i < 1000; ++i)
                f.exec(QStringLiteral("INSERT INTO T (BM, NAME, AMT) VALUES (?, ?, 1)"),
                       {QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("n%1").arg(i)});
            t.commit();
        }
        f.model.setQuery(QStringLiteral("SELECT * FROM T ORDER BY BM"));
        // The list must be only partly shown here, for that is the case in question: a read
        // statement left open for the remaining rows would hold this connection to its old view of
        // the database.
        QVERIFY(f.model.rowCount() < 1003); // part shown, as a grid shows it

        QString why;
        // A second connection under its own name plays the other machine. Its UPDATE below stands
        // outside a transaction, so it is committed at once.
        QSqlDatabase other = Db::Open(ShopFolder::databaseFile(), QStringLiteral("other"), &why);
        QVERIFY2(other.isValid(), qPrintable(why));
        Db::Exec(other, QStringLiteral("UPDATE T SET AMT = 2 WHERE BM = '1000'"));

        // Both ways of writing are tried, a single statement and one inside a transaction, because
        // each has to obtain the write lock after the other connection's commit.
        try {
            Db::Exec(f.db(), QStringLiteral("UPDATE T SET AMT = 3 WHERE BM = '1001'"));
            Transaction t(f.db());
            Db::Exec(f.db(), QStringLiteral("UPDATE T SET AMT = 4 WHERE BM = '1002'"));
            t.commit();
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        // Read through the other connection, which sees only what was committed: its own 2 and
        // this machine's 3 and 4 make 9.
        QCOMPARE(Db::Scalar(other, QStringLiteral("SELECT TOTAL(AMT) FROM T WHERE BM IN ('1000','1001','1002')"))
                     .toDouble(),
                 9.0);
        // The list still hands out every row it read.
        f.model.fetchAll();
        QCOMPARE(f.model.rowCount(), 1003);
        // Qt wants no QSqlDatabase handle in use when a named connection is removed, so the local
        // one is emptied before the close.
        other = QSqlDatabase();
        Db::Close(QStringLiteral("other"));
    }
};

SALON_TEST_MAIN(TestListModel)
#include "tst_list_model.moc"
