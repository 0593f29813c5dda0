// The connection factory, the schema loader and the transaction guard.
#include "core/Errors.h"
#include "core/Schema.h"
#include "support/TestShop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlResult>

// Exercises the database layer on a shop built afresh in each slot: opening and refusing files,
// creating a database, raising on failed statements, reusing kept statements, and nesting
// transactions. TempShop serves the cases that must start without a database file, while TestShop
// supplies a connected one through its dm and db(). Most checks read the result back with a
// separate query or from the bytes on disk, not from the return value alone. A slot ending in
// _data fills the table for the slot of the same name, which QtTest then runs once per row.
class TestDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // SQLite by default creates a missing file when it is opened, so a plain open would leave an
    // empty database behind and hide that the shop's data is gone. Both ways in, Db::Open and TDM,
    // have to fail without doing that.
    void missingFileIsNotCreated()
    {
        TempShop shop;
        const QString file = shop.file(QStringLiteral("Data/Veve.db"));
        QString error;
        const QSqlDatabase db = Db::Open(file, QStringLiteral("t"), &error);
        QVERIFY(!db.isValid());
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(file));
        // Listing the folder also catches stray side files such as a journal, which the check on
        // the one path would miss.
        QCOMPARE(QDir(shop.file(QStringLiteral("Data"))).entryList(QDir::Files), QStringList());

        // TDM is given no path, so this covers the shop's own database location as well.
        TDM dm;
        QVERIFY(!dm.Connect());
        QVERIFY(!QFile::exists(file));
    }

    void otherVersionIsRefused()
    {
        // A newer program's database (older ones are migrated).
        const int newer = Schema::Version() + 1;
        TestShop shop;
        shop.exec(QStringLiteral("PRAGMA user_version = %1").arg(newer));
        // The version is changed through the live connection, so that connection has to go before
        // Connect can meet the file as a newly opened one.
        shop.dm.Disconnect();
        QString error;
        QVERIFY(!shop.dm.Connect(&error));
        // The file's version comes first and the program's second: if Schema::Version() were 5,
        // the text would name 6 and then 5.
        QCOMPARE(error,
                 QStringLiteral("数据库版本(%1)与本软件所需的版本(%2)不符，无法打开。").arg(newer).arg(Schema::Version()));
    }

    void refusedFileIsLeftAsItWas()
    {
        // A file of another version in rollback-journal mode is not switched
        // to WAL by the refused open (header bytes 18 and 19 say which).
        TempShop shop;
        const QString file = shop.file(QStringLiteral("Data/Other.db"));
        QDir().mkpath(QFileInfo(file).path());
        {
            // The file is made with Qt's driver directly, not through Db::Open, so it keeps
            // SQLite's default rollback journal.
            QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
            plain.setDatabaseName(file);
            QVERIFY(plain.open());
            QSqlQuery q(plain);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE T (A)")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(Schema::Version() + 1)));
            plain.close();
        }
        // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed, which is
        // why plain and q live in the block above.
        QSqlDatabase::removeDatabase(QStringLiteral("plain"));
        auto header = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.read(20).mid(18, 2);
        };
        const QByteArray before = header();
        // The value 1 in both bytes means a rollback journal and 2 would mean WAL. Checking the
        // starting state first gives the comparison after the refused open its meaning.
        QCOMPARE(before, QByteArray("\x01\x01", 2));
        QString error;
        QVERIFY(!Db::Open(file, QStringLiteral("other"), &error).isValid());
        // Finding the file's own version in the message shows that the open got as far as reading
        // it and was refused for that reason, not for some other failure.
        QVERIFY(error.contains(QStringLiteral("(%1)").arg(Schema::Version() + 1)));
        QCOMPARE(header(), before);
    }

    // WAL mode and user_version are stored in the file, but synchronous belongs to the connection,
    // so it has to hold on each new connection. All three are read back through the shop's own
    // one.
    void connectionSettings()
    {
        TestShop shop;
        QCOMPARE(shop.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(shop.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
        QCOMPARE(shop.scalar(QStringLiteral("PRAGMA user_version")).toInt(), Schema::Version());
    }

    void newDatabaseRefusesExistingFile()
    {
        TempShop shop;
        const QString file = shop.file(QStringLiteral("Data/Veve.db"));
        QString error;
        QVERIFY(Schema::CreateDatabase(file, &error));
        // The lambda closes its QFile on return, so the test holds no handle on the database
        // during the second CreateDatabase.
        const QByteArray before = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QVERIFY(!Schema::CreateDatabase(file, &error));
        QVERIFY(!error.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // The two statements fail at different moments: the unknown table when SQLite compiles the
    // text, the null DNO only when the insert runs. Both have to surface as DbError.
    void failedStatementRaises()
    {
        TestShop shop;
        QVERIFY_THROWS_EXCEPTION(DbError, Db::Exec(shop.db(), QStringLiteral("SELECT * FROM NO_SUCH_TABLE")));
        QVERIFY_THROWS_EXCEPTION(DbError, Db::Exec(shop.db(), QStringLiteral("INSERT INTO XS_DAN (DNO) VALUES (NULL)")));
    }

    // A kept statement is prepared once and serves again with new values;
    // the same text asked while it is in use gets a statement of its own; a
    // run stopped before it ran or a failed run does not spoil the next use.
    void keptStatements()
    {
        TestShop shop;
        const QString insert = QStringLiteral("INSERT INTO BASE_LOG (OPT_TXT) VALUES (?)");
        const QString read = QStringLiteral("SELECT OPT_TXT FROM BASE_LOG WHERE OPT_TXT >= ? ORDER BY OPT_TXT");
        // Returns the address of the compiled statement behind a kept query. The SqlQuery ends
        // with the call, which frees the statement for the next use, so equal addresses from two
        // calls mean the same statement served twice.
        auto handle = [&](const QString &sql) {
            SqlQuery q(shop.db(), sql, SqlQuery::Keep);
            // The sqlite3_stmt of the statement.
            const QVariant h = q.query().result()->handle();
            // The driver's handle is a QVariant holding a sqlite3_stmt pointer, so constData()
            // points at that pointer and needs one more dereference.
            return h.isValid() ? *static_cast<void *const *>(h.constData()) : nullptr;
        };
        // Without this check the next comparison would also pass with two null handles.
        QVERIFY(handle(read) != nullptr);
        QCOMPARE(handle(read), handle(read));
        QCOMPARE(Db::KeptChange(shop.db(), insert, {QStringLiteral("a")}), 1);
        QCOMPARE(Db::KeptChange(shop.db(), insert, {QStringLiteral("b")}), 1);
        {
            // The loop is still stepping through this text when KeptRow asks for it again with
            // another value. Sharing one statement would rebind or reset the outer one. Here outer
            // yields "a" and "b" while the inner query yields "b" on both passes.
            SqlQuery outer(shop.db(), read, SqlQuery::Keep);
            outer.add(QStringLiteral("a")).exec();
            QStringList seen;
            while (outer.next()) {
                QCOMPARE(Db::KeptRow(shop.db(), read, {QStringLiteral("b")}).value(0).toString(), QStringLiteral("b"));
                seen << outer.value(0).toString();
            }
            QCOMPARE(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        }
        // The recorder throws while "c" is being run, so that row is never written. It is cleared
        // straight after, since it would stop the later statements too.
        Db::SetRecorder([](const QString &sql, const QVariantList &) { throw DbError(QStringLiteral("stopped"), sql); });
        QVERIFY_THROWS_EXCEPTION(DbError, Db::KeptChange(shop.db(), insert, {QStringLiteral("c")}));
        Db::SetRecorder({});
        QCOMPARE(Db::KeptChange(shop.db(), insert, {QStringLiteral("d")}), 1);
        const QString bill = QStringLiteral("INSERT INTO XS_DAN (DNO) VALUES (?)");
        QCOMPARE(Db::KeptChange(shop.db(), bill, {QStringLiteral("XS1")}), 1);
        // The repeated DNO fails while the statement runs, and the same kept statement must then
        // still accept XS2.
        QVERIFY_THROWS_EXCEPTION(DbError, Db::KeptChange(shop.db(), bill, {QStringLiteral("XS1")}));
        QCOMPARE(Db::KeptChange(shop.db(), bill, {QStringLiteral("XS2")}), 1);
        // "c" is absent because its run was stopped, and "d" shows that the statement worked again
        // afterwards.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(OPT_TXT) FROM BASE_LOG")).toString(),
                 QStringLiteral("a,b,d"));
        QVERIFY(Db::KeptRow(shop.db(), read, {QStringLiteral("z")}).isEmpty());
    }

    // Kept statements read and bind values as a prepared query does: the
    // same types and values for every kind of column, the same rows written
    // for every kind of value, and the same error for a failed run.
    void keptStatementsMatchPreparedQueries_data()
    {
        // The rows sit where a hand-written binding could differ from Qt's: untyped against typed
        // null, empty against null, integers beyond 32 bits (1 << 40) or beyond a signed int
        // (4000000000), a double needing all its digits, and bytes with a zero inside.
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null") << QVariant();
        QTest::newRow("typed null text") << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("text") << QVariant(QStringLiteral("单据 12.50"));
        QTest::newRow("numeric text") << QVariant(QStringLiteral("12.50"));
        QTest::newRow("int") << QVariant(7);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("long long") << QVariant(qint64(1) << 40);
        QTest::newRow("unsigned") << QVariant(4000000000u);
        QTest::newRow("double") << QVariant(0.1 + 0.2);
        QTest::newRow("whole double") << QVariant(12.0);
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\x00\x02", 3));
        QTest::newRow("empty bytes") << QVariant(QByteArray(""));
        QTest::newRow("null bytes") << QVariant(QByteArray());
        QTest::newRow("date (through Qt)") << QVariant(QDate(2026, 3, 1));
    }
    void keptStatementsMatchPreparedQueries()
    {
        // The same value is written twice, as row 1 by the kept insert and as row 2 by a Qt query.
        // Both rows are then read back, each by its own route, and must agree in type, nullness
        // and value.
        QFETCH(QVariant, value);
        TestShop shop;
        // Each declared type makes SQLite convert differently: the text "12.50" becomes a number
        // in N but stays text in X. U has no type and keeps what was bound, so typeof(U) reveals
        // the storage class the binding chose.
        shop.exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, N NUMERIC, R REAL, I INTEGER, X TEXT, B BLOB, "
                                 "U)"));
        const QString insert = QStringLiteral("INSERT INTO T (N, R, I, X, B, U) VALUES (?, ?, ?, ?, ?, ?)");
        const QVariantList values(6, value);
        const QVariant first = Db::KeptInsert(shop.db(), insert, values);
        QSqlQuery direct = Db::Exec(shop.db(), insert, values);
        QCOMPARE(first.toLongLong(), 1);
        QCOMPARE(direct.lastInsertId().toLongLong(), 2);
        const QString read = QStringLiteral("SELECT N, R, I, X, B, U, typeof(U) FROM T WHERE ID = ?");
        const QSqlRecord kept = Db::KeptRow(shop.db(), read, {1});
        const QVariantList keptValues = Db::KeptValues(shop.db(), read, {1});
        QSqlQuery q = Db::Exec(shop.db(), read, {2});
        QVERIFY(q.next());
        QCOMPARE(kept.count(), 7);
        QCOMPARE(keptValues.size(), 7);
        for (int i = 0; i < 7; ++i) {
            const QVariant expected = q.value(i);
            for (const QVariant &got : {kept.value(i), keptValues.at(i)}) {
                // The type is compared separately because QVariant equality converts between
                // numeric types, so an integer 12 would pass for a double 12.0.
                QCOMPARE(got.metaType(), expected.metaType());
                QCOMPARE(got.isNull(), expected.isNull());
                QCOMPARE(got, expected);
            }
            QCOMPARE(kept.fieldName(i), q.record().fieldName(i));
        }
        // Every row, read as the query reads it.
        QList<QVariantList> rows;
        Db::KeptRows(shop.db(), QStringLiteral("SELECT N, R, I, X, B, U FROM T WHERE ID >= ? ORDER BY ID"), {1},
                     [&rows](const Db::RowValues &row) {
                         QVariantList values;
                         for (int i = 0; i < row.count(); ++i) values << row.value(i);
                         rows << values;
                     });
        // Both rows match ID >= 1. The query q still stands on row 2, so its first six columns
        // serve as the expected values for each of them.
        QCOMPARE(rows.size(), 2);
        for (const QVariantList &row : rows) {
            QCOMPARE(row.size(), 6);
            for (int i = 0; i < 6; ++i) {
                QCOMPARE(row.at(i).metaType(), q.value(i).metaType());
                QCOMPARE(row.at(i), q.value(i));
            }
        }
        QVERIFY(Db::KeptRow(shop.db(), read, {3}).isEmpty());
        QVERIFY(Db::KeptValues(shop.db(), read, {3}).isEmpty());
        QCOMPARE(Db::KeptChange(shop.db(), QStringLiteral("UPDATE T SET I = 1 WHERE ID >= ?"), {1}), 2);
    }
    void keptStatementErrorsMatchPreparedQueries()
    {
        TestShop shop;
        // Flattens a DbError into "message|statement|busy" so one comparison covers all three
        // parts. A run that does not throw gives an empty string.
        auto error = [](const std::function<void()> &run) -> QString {
            try {
                run();
            } catch (const DbError &e) {
                return e.message() + QLatin1Char('|') + e.statement() + QLatin1Char('|') +
                       QString::number(e.busy());
            }
            return QString();
        };
        const QString bill = QStringLiteral("INSERT INTO XS_DAN (DNO) VALUES (?)");
        shop.exec(bill, {QStringLiteral("XS1")});
        const QString viaQt = error([&] { Db::Exec(shop.db(), bill, {QStringLiteral("XS1")}); });
        // Two runs that both succeeded would also compare equal, so the reference error must first
        // be shown to exist.
        QVERIFY(!viaQt.isEmpty());
        QCOMPARE(error([&] { Db::KeptChange(shop.db(), bill, {QStringLiteral("XS1")}); }), viaQt);
        QCOMPARE(error([&] { Db::KeptInsert(shop.db(), bill, {QStringLiteral("XS1")}); }), viaQt);
        const QString bad = QStringLiteral("SELECT * FROM NO_SUCH_TABLE");
        QCOMPARE(error([&] { Db::KeptRow(shop.db(), bad); }), error([&] { Db::Exec(shop.db(), bad); }));
        const QString two = QStringLiteral("SELECT 1 FROM XS_DAN WHERE DNO = ?");
        // Two values are given for a single placeholder, so this compares the errors for a wrong
        // number of values.
        QCOMPARE(error([&] { Db::KeptRow(shop.db(), two, {1, 2}); }), error([&] { Db::Exec(shop.db(), two, {1, 2}); }));
        // A failed run does not spoil the next.
        QCOMPARE(Db::KeptChange(shop.db(), bill, {QStringLiteral("XS2")}), 1);
    }

    void transactions()
    {
        TestShop shop;
        auto count = [&] { return shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_LOG")).toInt(); };
        auto add = [&](const char *text) {
            shop.exec(QStringLiteral("INSERT INTO BASE_LOG (OPT_TXT) VALUES (?)"), {QString::fromUtf8(text)});
        };

        // Nested scopes that commit.
        {
            Transaction outer(shop.db());
            add("a");
            {
                Transaction inner(shop.db());
                add("b");
                // An inner commit only hands its work to the outer scope, which still decides
                // whether "a" and "b" stay.
                inner.commit();
            }
            outer.commit();
        }
        QCOMPARE(count(), 2);

        // An error in the inner scope undoes only the inner work.
        {
            Transaction outer(shop.db());
            add("c");
            try {
                Transaction inner(shop.db());
                add("d");
                Db::Exec(shop.db(), QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
                inner.commit();
            } catch (const DbError &) {
            }
            // The caught error left inner without a commit, so "d" is gone, but outer can go on
            // and keep "c": 2 rows become 3.
            outer.commit();
        }
        QCOMPARE(count(), 3);

        // An error that leaves the outer scope undoes everything.
        try {
            Transaction outer(shop.db());
            add("e");
            Transaction inner(shop.db());
            add("f");
            inner.commit();
            // Unwinding destroys inner first, then outer. Since outer never committed, "f" is lost
            // together with "e" although its own scope had committed.
            throw DbError(QStringLiteral("settlement failed"), QString());
        } catch (const DbError &) {
        }
        QCOMPARE(count(), 3);

        // An early return without commit rolls back too; the guard is usable again.
        [&] {
            Transaction t(shop.db());
            add("g");
        }();
        QCOMPARE(count(), 3);
        {
            // A rollback that left a transaction open would show here, as "h" has to be committed
            // on its own and bring the count from 3 to 4.
            Transaction t(shop.db());
            add("h");
            t.commit();
        }
        QCOMPARE(count(), 4);
    }

    void committedWorkSurvivesReopening()
    {
        TestShop shop;
        {
            Transaction t(shop.db());
            shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, DSTATUS) VALUES ('XS1', '1002')"));
            t.commit();
        }
        // Reconnecting makes the row come from the file and not from the state of the connection
        // that wrote it.
        shop.dm.Disconnect();
        QVERIFY(shop.dm.Connect());
        // The row was stored as XS1 and is looked up as xs1, so this also relies on DNO comparing
        // without regard to case.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT DSTATUS FROM XS_DAN WHERE DNO = 'xs1'")).toString(),
                 QStringLiteral("1002"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header.
SALON_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
