// The list piece: batch and row-by-row writing, checks, deletion, pick lists,
// footers and fetching rows as they are shown.
#include "core/Errors.h"
#include "core/ListModel.h"
#include "core/ShopFolder.h"
#include "support/TestShop.h"

namespace {
// A small table of the usual shape.
struct ListFixture : TestShop
{
    ListModel model{db(), QStringLiteral("T")};
    ListFixture()
    {
        exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, BM TEXT UNIQUE, "
                            "NAME TEXT NOT NULL, AMT REAL, KIND TEXT, MDATE TEXT DEFAULT 'stamp')"));
        exec(QStringLiteral("INSERT INTO T (BM, NAME, AMT, KIND) VALUES ('1000', '洗发', 10.1, '1001'), "
                            "('1001', '剪发', 20.2, '1002'), ('1002', '烫发', 0.2, '1001')"));
        model.setColumns({ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码")).ro().foot(QStringLiteral("合计")),
                          ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称")).count(),
                          ListColumn::Money(QStringLiteral("AMT"), QStringLiteral("金额")).sum(),
                          ListColumn::Pick(QStringLiteral("KIND"), QStringLiteral("类型"),
                                           PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("奖励")},
                                                            {QStringLiteral("1002"), QStringLiteral("罚款")}}))});
        model.check = [this](const ListRow &row, int r) -> QString {
            if (row.get(QStringLiteral("NAME")).toString().isEmpty()) return QStringLiteral("名称为空,请录入名称。");
            if (model.valueTaken(QStringLiteral("NAME"), row.get(QStringLiteral("NAME")), r))
                return QStringLiteral("名称重复,请重新录入名称。");
            return {};
        };
        model.initNew = [](ListRow &row) { row.set(QStringLiteral("KIND"), QStringLiteral("1001")); };
        model.setQuery(QStringLiteral("SELECT * FROM T ORDER BY BM"));
    }
    QStringList names()
    {
        QStringList out;
        QSqlQuery q = Db::Exec(db(), QStringLiteral("SELECT NAME FROM T ORDER BY BM"));
        while (q.next()) out << q.value(0).toString();
        return out;
    }
};
} // namespace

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
        f.model.setValue(r, QStringLiteral("BM"), QStringLiteral("1003"));
        f.model.setValue(r, QStringLiteral("NAME"), QStringLiteral("染发"));
        QVERIFY(f.model.removeAsk(1)); // 剪发
        QCOMPARE(f.names(), QStringList({"洗发", "剪发", "烫发"})); // nothing written yet
        QVERIFY(f.model.save());
        QCOMPARE(f.names(), QStringList({"洗吹", "烫发", "染发"}));
        QCOMPARE(msg.texts(), QStringList({"您是否要删除此记录?"}));
        // The new row got its ID and the column defaults.
        const int newRow = f.model.rowCount() - 1;
        QVERIFY(f.model.value(newRow, QStringLiteral("ID")).toInt() > 0);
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
        QTest::newRow("database: duplicate code") << "染发" << "1000" << "保存失败：";
    }
    void refusedRowLeavesTableAsItWas()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, message);
        ListFixture f;
        ScriptedMsg msg;
        f.model.setValue(0, QStringLiteral("NAME"), QStringLiteral("洗吹"));
        QVERIFY(f.model.removeAsk(1));
        const int r = f.model.append();
        f.model.setValue(r, QStringLiteral("BM"), code);
        f.model.setValue(r, QStringLiteral("NAME"), name);
        QVERIFY(!f.model.save());
        QVERIFY(msg.last().startsWith(message));
        QCOMPARE(f.names(), QStringList({"洗发", "剪发", "烫发"}));
        QVERIFY(f.model.hasPendingChanges()); // the edits stay for the user to mend
        QCOMPARE(f.model.refusedRow(), r);
    }

    void cancelDropsEdits()
    {
        ListFixture f;
        ScriptedMsg msg;
        f.model.setValue(0, QStringLiteral("NAME"), QStringLiteral("洗吹"));
        f.model.append();
        QVERIFY(f.model.removeAsk(1));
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
        QCOMPARE(f.names(), QStringList({"洗吹", "剪发", "烫发"}));
        QVERIFY(!f.model.post());
        QCOMPARE(msg.last(), QStringLiteral("名称重复,请重新录入名称。"));
        f.model.cancel(); // drops the refused edit only
        QCOMPARE(f.model.value(1, QStringLiteral("NAME")).toString(), QStringLiteral("剪发"));
        // Deleting writes at once; declining the question keeps the row.
        msg.answer(false);
        QVERIFY(!f.model.removeAsk(2));
        QVERIFY(f.model.removeAsk(2));
        QCOMPARE(f.names(), QStringList({"洗吹", "剪发"}));
    }

    void deleteCheckRefuses()
    {
        ListFixture f;
        ScriptedMsg msg;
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
        QCOMPARE(f.model.footerText(2), QStringLiteral("30.31"));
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
        QTest::newRow("null text") << QVariant(QString()) << 3;
        QTest::newRow("a kind") << QVariant(QStringLiteral("1002")) << 1;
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
            Transaction t(f.db());
            for (int i = 0; i < 3000; ++i)
                f.exec(QStringLiteral("INSERT INTO T (BM, NAME, AMT) VALUES (?, ?, 0.1)"),
                       {QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("n%1").arg(i)});
            t.commit();
        }
        f.model.setQuery(QStringLiteral("SELECT * FROM T ORDER BY BM"));
        QVERIFY(f.model.rowCount() < 3003);
        QVERIFY(f.model.canFetchMore({}));
        // Footers cover every row, fetched or not.
        QCOMPARE(f.model.footerText(1), QStringLiteral("3003"));
        QCOMPARE(f.model.footerText(2), QStringLiteral("330.50"));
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
        QVERIFY_THROWS_EXCEPTION(DbError, f.model.setQuery(QStringLiteral("SELECT NOPE FROM T")));
        QCOMPARE(f.model.rowCount(), 3);
        QCOMPARE(f.model.value(0, QStringLiteral("NAME")).toString(), QStringLiteral("洗吹"));
        QVERIFY(f.model.hasPendingChanges());
        QVERIFY(f.model.save());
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
                const QVariant got = f.model.value(r, QString(QChar(u'A' + c)));
                const QString where = QStringLiteral("row %1 column %2").arg(r).arg(c);
                QVERIFY2(got.metaType() == want.metaType(), qPrintable(where));
                QVERIFY2(got.isNull() == want.isNull(), qPrintable(where));
                QVERIFY2(got == want, qPrintable(where));
            }
        }
        QCOMPARE(r, 3);
        QCOMPARE(f.model.rowCountLoaded(), 3);
    }

    // A statement that fails after its first row raises, and the list stays
    // as it was.
    void failureAfterTheFirstRowKeepsTheList()
    {
        ListFixture f;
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
        QVERIFY(f.model.rowCount() < 1003); // part shown, as a grid shows it

        QString why;
        QSqlDatabase other = Db::Open(ShopFolder::databaseFile(), QStringLiteral("other"), &why);
        QVERIFY2(other.isValid(), qPrintable(why));
        Db::Exec(other, QStringLiteral("UPDATE T SET AMT = 2 WHERE BM = '1000'"));

        try {
            Db::Exec(f.db(), QStringLiteral("UPDATE T SET AMT = 3 WHERE BM = '1001'"));
            Transaction t(f.db());
            Db::Exec(f.db(), QStringLiteral("UPDATE T SET AMT = 4 WHERE BM = '1002'"));
            t.commit();
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(Db::Scalar(other, QStringLiteral("SELECT TOTAL(AMT) FROM T WHERE BM IN ('1000','1001','1002')"))
                     .toDouble(),
                 9.0);
        // The list still hands out every row it read.
        f.model.fetchAll();
        QCOMPARE(f.model.rowCount(), 1003);
        other = QSqlDatabase();
        Db::Close(QStringLiteral("other"));
    }
};

SALON_TEST_MAIN(TestListModel)
#include "tst_list_model.moc"
