// The benchmark shop at a very small scale: the generator keeps the shop's
// invariants, repeats itself from a seed, refuses an existing database, and
// the runner goes once over every entry on it.
#include "BenchRunner.h"
#include "BenchShop.h"
#include "core/Database.h"

#include <QTemporaryDir>
#include <QtTest>

// Generates one small shop in initTestCase and tests it from several sides. The later slots share
// that shop through m_folder, so they must leave it unchanged: faults are planted in copies, and
// the repeat run writes to a folder of its own. Database connections are opened under a name
// inside an inner block and closed by that name after it, so the local handle is gone first, as Qt
// expects when a connection is removed. Qt Test runs the slots in the order they are declared,
// after initTestCase.
class TestBenchShop : public QObject
{
    Q_OBJECT

private:
    // The directory and everything in it, the shop and its copies included, is deleted when the
    // test object goes.
    QTemporaryDir m_dir;
    QString m_folder;

    // BenchShop::Generate and BenchRunner::Run take the shop's folder, while BenchShop::Check and
    // Db::Open take this file inside it.
    static QString database(const QString &folder) { return folder + QStringLiteral("/Data/Veve.db"); }

    // Condenses a database into a list of strings that can be compared. Each table gives its row
    // count and the sum of its IDs: three rows with the IDs 0, 1 and 2 in XS_DAN give
    // "XS_DAN=3/3.0". The sum catches shifted IDs that a count alone would miss.
    static QStringList tableCounts(const QString &file)
    {
        QStringList out;
        QString error;
        {
            QSqlDatabase db = Db::Open(file, QStringLiteral("counts"), &error);
            for (const char *t : {"BASE_KH", "XS_DAN", "XS_CPS", "XS_XHS", "KHCARD_LOG", "JXC_DAN", "JXC_CPS",
                                  "BASE_GZ", "YG_KQ_REPORT", "KHHK_LOG", "JF_LOG", "SZ_DAN", "KH_YY"})
                out << QStringLiteral("%1=%2").arg(QLatin1String(t))
                           .arg(Db::Scalar(db, QStringLiteral("SELECT COUNT(*) || '/' || TOTAL(ID) FROM ") +
                                                   QLatin1String(t))
                                    .toString());
            // Two column sums from BASE_KH join the list, so a shop with equal rows but other
            // amounts there still differs, unless the totals happen to agree.
            out << Db::Scalar(db, QStringLiteral("SELECT TOTAL(KYE) || '/' || TOTAL(KJF) FROM BASE_KH")).toString();
        }
        Db::Close(QStringLiteral("counts"));
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("shop"));
        // sameSeedSameShop repeats these values except for the folder; a change here must be made
        // there too, or its comparison fails.
        BenchShop::Options o{m_folder, QDate(2026, 6, 30), 7, 0.004};
        QString error;
        BenchShop::Counts c;
        QVERIFY2(BenchShop::Generate(o, &error, &c), qPrintable(error));
        // These are lower bounds and not exact figures, so the generator may change its numbers a
        // little without breaking the test.
        QVERIFY(c.members >= 60);
        QVERIFY(c.bills >= 1000);
        // Holds only if the bills have more than one line on average.
        QVERIFY(c.lines > c.bills);
    }

    void invariantsHold()
    {
        // Check returns one text per fault; an empty list means the shop passed, and otherwise the
        // failure message prints them all.
        const QStringList faults = BenchShop::Check(database(m_folder));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Each check finds the fault it is there for (on a copy of the shop).
    void checksFindFaults_data()
    {
        // Each row pairs a statement that plants one fault with a piece of the text Check must
        // then report.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reported");
        // One hundredth is enough: the check has to notice the smallest step of an amount with two
        // decimals.
        QTest::newRow("payment") << "UPDATE XS_DAN SET M_XJ = M_XJ + 0.01 WHERE ID = (SELECT MAX(ID) FROM XS_DAN "
                                    "WHERE DSTATUS = '1002' AND M_MD = 0)"
                                 << "bill payments";
        QTest::newRow("balance") << "UPDATE BASE_KH SET KYE = KYE + 1 WHERE ID = (SELECT MIN(ID) FROM BASE_KH)"
                                 << "card balance";
        QTest::newRow("counts") << "UPDATE BASE_KH_JC SET YC = YC + 1 WHERE ID = (SELECT MIN(ID) FROM BASE_KH_JC)"
                                << "card counts";
        QTest::newRow("stock") << "UPDATE BASE_CP SET FKC = FKC - 1 WHERE ID = (SELECT MIN(ID) FROM BASE_CP)"
                               << "stock on hand";
        // Moves the highest ID up by 100000, so a last bill 1200 would become 101200 and leave a
        // gap behind it.
        QTest::newRow("bill number") << "UPDATE XS_DAN SET ID = ID + 100000 WHERE ID = (SELECT MAX(ID) FROM XS_DAN)"
                                     << "bill number";
        // The bill is picked through XS_CPS, so it surely has a line that stays behind when the
        // bill goes.
        QTest::newRow("orphan line") << "DELETE FROM XS_DAN WHERE DNO = (SELECT DNO FROM XS_CPS LIMIT 1)"
                                     << "bill line without a bill";
        // The inner query repeats DLB = 1 so that the lowest ID is sought among the same documents
        // the outer condition allows.
        QTest::newRow("orphan document line") << "DELETE FROM JXC_DAN WHERE DLB = 1 AND ID = (SELECT MIN(ID) FROM "
                                                 "JXC_DAN WHERE DLB = 1)"
                                              << "document line without a document";
    }
    void checksFindFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reported);
        // The row's tag makes the file name unique, as in "faulty-stock.db"; VACUUM INTO fails on
        // a target that already holds data.
        const QString copy = m_dir.filePath(QStringLiteral("faulty-%1.db").arg(QTest::currentDataTag()));
        QString error;
        {
            QSqlDatabase db = Db::Open(database(m_folder), QStringLiteral("copy"), &error);
            QVERIFY2(db.isValid(), qPrintable(error));
            // Writes a complete copy through SQLite itself, so the source needs no file copy and
            // stays as it was.
            Db::Exec(db, QStringLiteral("VACUUM INTO ?"), {copy});
        }
        Db::Close(QStringLiteral("copy"));
        {
            QSqlDatabase db = Db::Open(copy, QStringLiteral("faulty"), &error);
            QVERIFY2(db.isValid(), qPrintable(error));
            // A statement that changes no row would plant no fault, and the check would then be
            // tested on an intact shop.
            QVERIFY(Db::Change(db, fault) > 0);
        }
        Db::Close(QStringLiteral("faulty"));
        const QStringList faults = BenchShop::Check(copy);
        // One change may upset several checks, so it is enough that some reported fault contains
        // the expected text.
        QVERIFY2(!faults.filter(reported).isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The shop holds every kind of row the benchmark reads.
    void everyKindIsThere()
    {
        QString error;
        {
            QSqlDatabase db = Db::Open(database(m_folder), QStringLiteral("kinds"), &error);
            QVERIFY2(db.isValid(), qPrintable(error));
            // The inner query sorts before the values are joined. The comparison is exact: a
            // missing kind fails, and so does an additional one such as 5.
            const QVariant kinds = Db::Scalar(db, QStringLiteral("SELECT group_concat(KST) FROM (SELECT DISTINCT KST "
                                                                 "FROM KHCARD_LOG ORDER BY KST)"));
            QCOMPARE(kinds.toString(), QStringLiteral("1,2,3,4,6,7,8,9,10,11"));
            QVERIFY(Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM XS_DAN WHERE DSTATUS = '1001'")).toInt() > 0);
            QVERIFY(Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM XS_CPS WHERE JCXF = 1")).toInt() > 0);
            QVERIFY(Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE KZ = 1")).toInt() > 0);
            QVERIFY(Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE BDTYPE = 1002")).toInt() > 0);
            QVERIFY(Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM BASE_YG WHERE YST = '1002'")).toInt() > 0);
            QVERIFY(Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM JXC_DAN WHERE DLB = 3")).toInt() > 0);
            QVERIFY(Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM KHHK_LOG")).toInt() > 0);
            // Service commission rules by position and by card, in percent and
            // fixed, for the positions the lines' slots carry and for every one
            // (the runner's recalculation fails when it computes no amount).
            for (const char *rules : {"YG_TC_SET", "YG_TC_CARD_SET"})
                QCOMPARE(Db::Scalar(db, QStringLiteral("SELECT group_concat(FTCFS) FROM (SELECT DISTINCT FTCFS FROM ") +
                                            QLatin1String(rules) + QStringLiteral(" WHERE LB = 1 ORDER BY FTCFS)"))
                             .toString(),
                         QStringLiteral("1001,1002"));
            QCOMPARE(Db::Scalar(db, QStringLiteral("SELECT group_concat(YBM) FROM (SELECT DISTINCT YBM FROM YG_TC_SET "
                                                   "WHERE LB = 1 ORDER BY YBM)"))
                         .toString(),
                     QStringLiteral("0,1001,1002,1003"));
            // The first bill and the first document carry ID 0, as a new shop gives them.
            QCOMPARE(Db::Scalar(db, QStringLiteral("SELECT MIN(ID) FROM XS_DAN")).toInt(), 0);
            QCOMPARE(Db::Scalar(db, QStringLiteral("SELECT MIN(ID) FROM JXC_DAN")).toInt(), 0);
        }
        Db::Close(QStringLiteral("kinds"));
    }

    // Generates a second shop from the same options in another folder and compares the condensed
    // lists; on a difference QCOMPARE names the first entry that differs.
    void sameSeedSameShop()
    {
        const QString again = m_dir.filePath(QStringLiteral("again"));
        BenchShop::Options o{again, QDate(2026, 6, 30), 7, 0.004};
        QString error;
        QVERIFY2(BenchShop::Generate(o, &error), qPrintable(error));
        QCOMPARE(tableCounts(database(again)), tableCounts(database(m_folder)));
    }

    // The folder already holds the shop from initTestCase. Generate must return false with a
    // message that says so, and the shop must survive because runnerSmoke still reads it.
    void refusesAnExistingDatabase()
    {
        BenchShop::Options o{m_folder, QDate(2026, 6, 30), 1, 0.001};
        QString error;
        QVERIFY(!BenchShop::Generate(o, &error));
        QVERIFY(error.contains(QStringLiteral("已存在")));
    }

    // One pass of the runner: every entry runs on both sides and finds rows;
    // every report of the catalogue runs, and its floor gives the same rows
    // and totals.
    void runnerSmoke()
    {
        std::vector<BenchRunner::Result> results;
        QString error;
        // Twenty settlements stand for the thousand.
        QVERIFY2(BenchRunner::Run(m_folder, 1, QString(), &results, &error, 20), qPrintable(error));
        QVERIFY(results.size() >= size_t(10));
        int reports = 0;
        for (const BenchRunner::Result &r : results) {
            // An export result has to pass twice: its check must be ok here, and since its name
            // does not start with "report " it must also have rows in the else branch below.
            if (r.name.startsWith(QLatin1String("export: "))) {
                // The workbook's rows are the floor's.
                QVERIFY2(r.check == QLatin1String("ok"), qPrintable(r.name + QStringLiteral(": ") + r.check));
            }
            if (r.name.startsWith(QLatin1String("report "))) {
                ++reports;
                // A report is judged by its check alone, so one that finds no rows can still pass.
                QVERIFY2(r.check == QLatin1String("ok"), qPrintable(r.name + QStringLiteral(": ") + r.check));
            } else {
                QVERIFY2(r.rows > 0, qPrintable(r.name));
            }
        }
        // At least 180 results must be reports; the loop above would also pass if none had run.
        QVERIFY(reports >= 3 * 60);
        QVERIFY(BenchRunner::Table(results).contains(QStringLiteral("member list opening")));
        QVERIFY(BenchRunner::Table(results).contains(QStringLiteral("report 202")));
        QVERIFY(BenchRunner::Table(results).contains(QStringLiteral("re-priced for a member")));
        QVERIFY(BenchRunner::Table(results).contains(QStringLiteral("a month's bills")));
        QVERIFY(BenchRunner::Table(results).contains(BenchRunner::SettlementsEntry));
        QVERIFY(BenchRunner::Table(results).contains(QStringLiteral("performance per employee")));
        // The CSV has one heading line and one line per result, each ended by a line break: 200
        // results give 201 breaks.
        QCOMPARE(BenchRunner::Csv(results).count(QLatin1Char('\n')), qsizetype(results.size()) + 1);
    }
};

// Creates the application object and runs the slots. The moc include after it is needed because
// the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestBenchShop)
#include "tst_bench_shop.moc"
