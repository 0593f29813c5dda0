// Backup copies, history clearing and database initialisation.
#include "core/Database.h"
#include "core/DbPassword.h"
#include "core/Errors.h"
#include "core/Maintenance.h"
#include "core/ShopFolder.h"
#include "support/TestShop.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {
// The one day the tests clear. Dates puts a row one second before it, one on its first instant,
// one inside it and one on the following midnight, so a range that drops the first instant or
// takes in the next midnight gives wrong counts.
const QDate Day(2024, 3, 1);
const char *const Dates[] = {"2024-02-29 23:59:59", "2024-03-01 00:00:00", "2024-03-01 18:30:00",
                             "2024-03-02 00:00:00"};
// Pairs each table with its date column, because the columns are not named alike: KH_YY has YYDATE
// and YG_KQ_REPORT has WDATE. The table name also serves as the probe name, so the names listed in
// clearPeriod_data must match it exactly.
const char *const DatedTables[][2] = {{"KHCARD_LOG", "MDATE"}, {"BASE_GZ", "MDATE"},     {"SZ_DAN", "MDATE"},
                                      {"KH_YY", "YYDATE"},     {"YG_JF", "MDATE"},       {"HF_LOG", "MDATE"},
                                      {"YG_KQ_REPORT", "WDATE"}, {"KHHK_LOG", "MDATE"}, {"JF_LOG", "MDATE"},
                                      {"JL_LOG", "MDATE"}};

// What a clearing can change, counted per kind of row.
const QList<std::pair<QString, QString>> &probes()
{
    // The lambda fills the list on the first call and later calls share it. Each pair holds a
    // probe name and the SQL that counts its rows.
    static QList<std::pair<QString, QString>> list = [] {
        QList<std::pair<QString, QString>> p;
        for (const auto &t : DatedTables)
            p.append({QLatin1String(t[0]), QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t[0])});
        // arg() replaces the marker %1 and leaves the percent sign behind it, so the pattern for
        // RK becomes LIKE 'RK%' and matches numbers that start with RK. The JXC_CPS rows get no
        // date from HistoryShop and are told apart by their document number alone.
        for (const char *prefix : {"RK", "CK", "PD"}) {
            p.append({QStringLiteral("JXC_DAN ") + QLatin1String(prefix),
                      QStringLiteral("SELECT COUNT(*) FROM JXC_DAN WHERE RU_DNO LIKE '%1%'").arg(QLatin1String(prefix))});
            p.append({QStringLiteral("JXC_CPS ") + QLatin1String(prefix),
                      QStringLiteral("SELECT COUNT(*) FROM JXC_CPS WHERE CP_DNO LIKE '%1%'").arg(QLatin1String(prefix))});
        }
        // Again the pattern becomes a prefix match, 'M%' or 'W%'. HistoryShop gives M to bills of
        // KH_TYPE 1001 and W to those of 1002, so the probes separate the two sorts of sale
        // without reading the type.
        for (const char *prefix : {"M", "W"})
            for (const char *table : {"XS_DAN", "XS_CPS", "XS_XHS"})
                p.append({QLatin1String(table) + QLatin1Char(' ') + QLatin1String(prefix),
                          QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DNO LIKE '%2%'")
                              .arg(QLatin1String(table), QLatin1String(prefix))});
        return p;
    }();
    return list;
}

// A shop with rows of every clearable kind on the day before, twice on the
// day, and on the day after.
struct HistoryShop : TestShop
{
    // n numbers the dates from 1 to 4 and goes into the document numbers, so the second date
    // yields RK2, CK2, PD2, M2 and W2. A header and its lines share that number, which is what
    // ties them together.
    HistoryShop()
    {
        // logRows counts entries signed admin, so the user must be set before anything is cleared.
        dm.CurUser = QStringLiteral("admin");
        Transaction t(db());
        int n = 0;
        for (const char *date : Dates) {
            ++n;
            for (const auto &table : DatedTables)
                exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(QLatin1String(table[0]), QLatin1String(table[1])),
                     {QLatin1String(date)});
            // Starts again for each date, so DLB is 1 for RK, 2 for CK and 3 for PD throughout.
            int dlb = 0;
            for (const char *prefix : {"RK", "CK", "PD"}) {
                const QString dno = QLatin1String(prefix) + QString::number(n);
                exec(QStringLiteral("INSERT INTO JXC_DAN (RU_DNO, DLB, RU_DATE) VALUES (?, ?, ?)"),
                     {dno, ++dlb, QLatin1String(date)});
                exec(QStringLiteral("INSERT INTO JXC_CPS (CP_DNO) VALUES (?)"), {dno});
            }
            for (const char *type : {"1001", "1002"}) {
                // The fourth character decides: "1001" ends in 1 and gives M, "1002" gives W.
                const QString dno = QLatin1String(type[3] == '1' ? "M" : "W") + QString::number(n);
                // The card alternates with the date: n % 2 gives C1 for dates 1 and 3 and C0 for
                // dates 2 and 4, so each card gets two M bills and two W bills.
                exec(QStringLiteral("INSERT INTO XS_DAN (DNO, KH_TYPE, CARDNO, RU_DATE) VALUES (?, ?, ?, ?)"),
                     {dno, QLatin1String(type), QStringLiteral("C%1").arg(n % 2), QLatin1String(date)});
                exec(QStringLiteral("INSERT INTO XS_CPS (DNO) VALUES (?)"), {dno});
                exec(QStringLiteral("INSERT INTO XS_XHS (DNO) VALUES (?)"), {dno});
            }
        }
        t.commit();
    }

    // Tests compare the whole map, not just the cleared entries, which also catches rows deleted
    // from a table that should have been left alone.
    QMap<QString, int> counts()
    {
        QMap<QString, int> c;
        for (const auto &[name, sql] : probes()) c.insert(name, scalar(sql).toInt());
        return c;
    }
    int logRows(const QString &text)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_LOG WHERE OPT_TXT = ? AND OPT_MAN = 'admin'"), {text}).toInt();
    }
    // Makes every deletion from the table fail.
    void blockDeletes(const char *table)
    {
        // SQLite fires the trigger for each row about to go, so a DELETE that matches no row still
        // succeeds; the table must hold a matching row for the block to work. RAISE(ABORT) undoes
        // the failing statement but leaves the transaction open, so earlier deletions come back
        // only when the code under test rolls back.
        exec(QStringLiteral("CREATE TRIGGER block_%1 BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'blocked'); END")
                 .arg(QLatin1String(table)));
    }
};

} // namespace

// Qt Test runs a slot that has a _data partner once for each row the partner defines. Each test
// that needs a shop builds its own, so no run depends on what another left behind. The clearing
// and initialisation tests compare row counts before and after, while the backup tests look at the
// files, the error text and the reopened copy.
class TestMaintenance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected name is the date, a dash, the hour, the digits 24, the minutes and the seconds:
    // 09:05:07 gives 09 24 05 07 and 23:59:00 gives 23 24 59 00. The two rows show that the 24
    // does not follow the time.
    void backupNames_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("name");
        QTest::newRow("morning") << QDateTime({2024, 3, 1}, {9, 5, 7}) << "重要数据备份20240301-09240507.SDB";
        QTest::newRow("evening") << QDateTime({2023, 12, 31}, {23, 59, 0}) << "重要数据备份20231231-23245900.SDB";
    }
    void backupNames()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, name);
        QCOMPARE(Backup::FileName(when), name);
    }

    void backupFolder_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("target");
        QTest::newRow("no trailing separator") << "/srv/bk" << "/srv/bk/x.SDB";
        QTest::newRow("trailing separator") << "/srv/bk/" << "/srv/bk/x.SDB";
        QTest::newRow("empty: the shop's DataBK") << "" << "<shop>/DataBK/x.SDB";
    }
    void backupFolder()
    {
        QFETCH(QString, setting);
        QFETCH(QString, target);
        TestShop shop;
        shop.dm.SetSysParam(QStringLiteral("BKPATH"), setting);
        // The shop's path is known only at run time, so the data rows carry <shop> and it is
        // filled in here.
        target.replace(QStringLiteral("<shop>"), shop.path());
        // The folder and the name must be joined by exactly one separator: /srv/bk and /srv/bk/
        // both lead to /srv/bk/x.SDB.
        QCOMPARE(Backup::TargetIn(Backup::Folder(shop.dm), QStringLiteral("x.SDB")), target);
    }

    void backupCopiesCommittedRowsAndReplaces()
    {
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO BASE_LOG (OPT_MAN, OPT_TXT) VALUES ('a', 'one'), ('a', 'two')"));
        // CopyDatabase refuses a missing folder instead of creating it, so the test makes bk
        // itself.
        QDir(shop.path()).mkdir(QStringLiteral("bk"));
        const QString target = shop.file(QStringLiteral("bk/重要数据备份.SDB"));
        {
            // The old file is not a database at all, so the copy has to replace it whole. Leaving
            // the block closes the file, which flushes the text before the backup starts.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older backup");
        }
        QString error;
        QVERIFY2(Backup::CopyDatabase(shop.db(), target, &error), qPrintable(error));
        // A single entry shows that the old name was reused and that no temporary file stayed
        // beside it.
        QCOMPARE(QDir(shop.file(QStringLiteral("bk"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("重要数据备份.SDB")});
        int rows = -1;
        {
            // The handle gets its own block because Qt wants the QSqlDatabase objects of a
            // connection gone before the connection is removed. The count is carried out in rows,
            // and Db::Close follows the block.
            const QSqlDatabase copy = Db::Open(target, QStringLiteral("copy"), &error);
            QVERIFY2(copy.isValid(), qPrintable(error));
            rows = Db::Scalar(copy, QStringLiteral("SELECT COUNT(*) FROM BASE_LOG")).toInt();
        }
        Db::Close(QStringLiteral("copy"));
        QCOMPARE(rows, 2);
    }

    // A damaged database is never copied: a good backup of the same name
    // stays as it was, and no half copy is left beside it. The newest good
    // backup is the one the damage message names.
    void backupOfADamagedDatabase_data()
    {
        QTest::addColumn<bool>("goodBackupThere");
        QTest::newRow("over a good backup") << true;
        QTest::newRow("into an empty folder") << false;
    }
    void backupOfADamagedDatabase()
    {
        QFETCH(bool, goodBackupThere);
        TestShop shop;
        const QString damaged = shop.file(QStringLiteral("damaged.db"));
        QVERIFY(TestSupport::GunzipFixture(QStringLiteral("shopdb-damaged-page10.db.gz"), damaged));
        QDir(shop.path()).mkdir(QStringLiteral("bk"));
        const QString target = shop.file(QStringLiteral("bk/重要数据备份.SDB"));
        QByteArray good;
        if (goodBackupThere) {
            // Written before the copy is made, so that the backup holds the digest too.
            StoreDbPasswordDigest(shop.db(), ConfiguredDbPassword());
            QString error;
            QVERIFY2(Backup::CopyDatabase(shop.db(), target, &error), qPrintable(error));
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Held for the byte-for-byte comparison after the refused copy; an unchanged size
            // would not prove the file untouched.
            good = f.readAll();
        }
        QString error;
        // Starts as true so that the later check fails unless CopyDatabase really returned false.
        bool copied = true;
        {
            const QSqlDatabase source = Db::OpenCopy(damaged, QStringLiteral("damaged"), &error);
            QVERIFY2(source.isValid(), qPrintable(error));
            // The damaged file opens without error and Damage still reports something, so the
            // refusal below comes from the check of the contents and not from a failed open.
            QVERIFY(!Backup::Damage(source).isEmpty());
            copied = Backup::CopyDatabase(source, target, &error);
        }
        Db::Close(QStringLiteral("damaged"));
        QVERIFY(!copied);
        QVERIFY2(error.startsWith(Backup::DamagedText), qPrintable(error));
        QCOMPARE(QDir(shop.file(QStringLiteral("bk"))).entryList(QDir::Files),
                 goodBackupThere ? QStringList{QStringLiteral("重要数据备份.SDB")} : QStringList());
        if (goodBackupThere) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), good);
        }
        // The identity comes from the undamaged shop, not from the damaged file. With a good
        // backup the message adds its path, then its shop name and date; without one it adds a
        // line saying that none was found. The expected date is today's because the copy was made
        // moments ago.
        QCOMPARE(Backup::DamagedMessageNaming(
                     Backup::NewestGood({shop.file(QStringLiteral("bk"))}, Backup::IdentityOf(shop.db()))),
                 Backup::DamagedText + QLatin1Char('\n')
                     + (goodBackupThere ? QStringLiteral("最新的完好备份：") + target
                                              + QStringLiteral("\n备份中的店名：（未填写），备份日期：")
                                              + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                        : QStringLiteral("没有找到本店完好的备份文件。")));
        // Of a shop nothing is known of, no backup is taken for its own.
        QCOMPARE(Backup::DamagedMessageNaming(Backup::NewestGood({shop.file(QStringLiteral("bk"))}, {})),
                 Backup::DamagedText
                     + QStringLiteral("\n损坏的数据库中读不到本店的标识和店名，本机也没有记录，无法确认哪个备份文件是本店的。"));
    }

    void backupFailureLeavesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("missing folder") << "nowhere/x.SDB" << "备份文件夹不存在：<shop>/nowhere";
        // Data exists as the folder of the database, so the folder check passes here and it is the
        // target itself that is refused.
        QTest::newRow("target is a folder") << "Data" << "备份文件不能是文件夹：<shop>/Data";
    }
    void backupFailureLeavesNothing()
    {
        QFETCH(QString, target);
        QFETCH(QString, refusal);
        TestShop shop;
        refusal.replace(QStringLiteral("<shop>"), shop.path());
        // Comparing this listing afterwards also shows that the missing folder was not created on
        // the way. It covers the top level of the shop and does not descend into subfolders.
        const QStringList before = QDir(shop.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QString error;
        QVERIFY(!Backup::CopyDatabase(shop.db(), shop.file(target), &error));
        QCOMPARE(error, refusal);
        // Refusal and CopyDatabase must give the same text for the same target.
        QCOMPARE(Backup::Refusal(shop.db(), shop.file(target)), refusal);
        QCOMPARE(QDir(shop.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // A backup onto the open database (or its journal) is refused before
    // anything is written, however the path reaches the file.
    void backupOntoTheDatabaseIsRefused_data()
    {
        QTest::addColumn<QString>("target"); // relative to the shop
        QTest::addColumn<QString>("link");   // "symbolic", "hard" or "": how target reaches the database
        QTest::newRow("the file itself") << "Data/Veve.db" << "";
        QTest::newRow("a roundabout path") << "Rpt/../Data/./Veve.db" << "";
        QTest::newRow("its write-ahead log") << "Data/Veve.db-wal" << "";
        QTest::newRow("a symbolic link") << "usb/Veve.SDB" << "symbolic";
        QTest::newRow("a hard link") << "usb/Veve.SDB" << "hard";
    }
    void backupOntoTheDatabaseIsRefused()
    {
        QFETCH(QString, target);
        QFETCH(QString, link);
        TestShop shop;
        // Rpt/../Data resolves only if Rpt exists, and usb is where the two links are placed.
        QDir(shop.path()).mkpath(QStringLiteral("Rpt"));
        QDir(shop.path()).mkpath(QStringLiteral("usb"));
        const QString database = ShopFolder::databaseFile();
        const QString path = shop.file(target);
        // QFile::link takes the existing file first and the name of the new link second.
        if (link == QLatin1String("symbolic")) QVERIFY(QFile::link(database, path));
        // A hard link is a second name for the same file, and resolving the path does not reveal
        // it, so the refusal has to recognise the file itself. usb lies inside the shop's folder,
        // on the database's own file system, which a hard link needs. link() returns 0 on success.
        if (link == QLatin1String("hard"))
            QCOMPARE(::link(QFile::encodeName(database).constData(), QFile::encodeName(path).constData()), 0);
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO) VALUES ('XS1'), ('XS2')"));
        // Listed after the insert, so that files SQLite creates when it writes, such as a
        // write-ahead log, are already counted.
        const QStringList files = QDir(shop.file(QStringLiteral("Data"))).entryList(QDir::Files);

        QString error;
        QVERIFY(!Backup::CopyDatabase(shop.db(), path, &error));
        QVERIFY2(error.startsWith(QStringLiteral("不能备份到正在使用的数据库文件：")), qPrintable(error));
        QCOMPARE(QDir(shop.file(QStringLiteral("Data"))).entryList(QDir::Files), files);
        // integrity_check answers with the single word ok when SQLite finds no damage; the row
        // count after it shows that the content survived as well.
        QCOMPARE(shop.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM XS_DAN")).toInt(), 2);
        // Another file in the same folder is a good target.
        QVERIFY2(Backup::CopyDatabase(shop.db(), shop.file(QStringLiteral("Data/copy.SDB")), &error), qPrintable(error));
    }

    void clearPeriod_data()
    {
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QStringList>("cleared");
        const QStringList &k = HistoryClear::Kinds();
        // The caption is both the name of the test row and the key looked up in Kinds(), so these
        // rows do not depend on the order of that list. A caption that is not in it would give the
        // index -1.
        auto row = [&](const char *caption, QStringList cleared) {
            QTest::newRow(caption) << QList<int>{int(k.indexOf(QString::fromUtf8(caption)))} << cleared;
        };
        row("清除会员卡历史", {"KHCARD_LOG"});
        // The three stock kinds share JXC_DAN and JXC_CPS, so each must remove its own headers and
        // lines and leave the other two prefixes alone.
        row("清除入库历史记录", {"JXC_DAN RK", "JXC_CPS RK"});
        row("清除工资历史记录", {"BASE_GZ"});
        row("清除出库历史记录", {"JXC_DAN CK", "JXC_CPS CK"});
        row("清除盘库历史记录", {"JXC_DAN PD", "JXC_CPS PD"});
        row("清除收支历史记录", {"SZ_DAN"});
        row("清除预约历史记录", {"KH_YY"});
        // Both sorts of sale sit in the same three tables, so each kind must lower three probes
        // and leave the three of the other sort as they were.
        row("清除会员收银历史记录", {"XS_DAN M", "XS_CPS M", "XS_XHS M"});
        row("清除散客收银历史记录", {"XS_DAN W", "XS_CPS W", "XS_XHS W"});
        row("清除奖罚历史记录", {"YG_JF"});
        row("清除顾客回访记录", {"HF_LOG"});
        row("清除员工考勤记录", {"YG_KQ_REPORT"});
        row("清除客户还款记录", {"KHHK_LOG"});
        row("清除积分兑换记录", {"JF_LOG"});
        row("清除积分奖励记录", {"JL_LOG"});
        // This row does use fixed positions: 0 must be the card history and 2 the wage records, so
        // reordering Kinds() breaks it.
        QTest::newRow("two kinds") << QList<int>{0, 2} << QStringList{"KHCARD_LOG", "BASE_GZ"};
        // Fifteen rows above cover one kind each, so a kind added to Kinds() without a row here
        // fails at this check.
        QCOMPARE(k.size(), 15);
    }
    void clearPeriod()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(QStringList, cleared);
        HistoryShop shop;
        QMap<QString, int> expected = shop.counts();
        // A misspelt probe name would add a new key with the value -2, and the comparison would
        // then fail instead of passing over it.
        for (const QString &name : cleared) expected[name] -= 2; // the day's two rows
        int steps = 0;
        // Day is both start and end, and the end day counts in full: dates 2 and 3 go, 18:30
        // included, while 1 and 4 stay. The callback keeps the last progress value, so a result
        // above 0 proves that it was called.
        QVERIFY(HistoryClear::ClearPeriod(shop.dm, kinds, Day, Day, [&](int done, int) { steps = done; }));
        QCOMPARE(shop.counts(), expected);
        QVERIFY(steps > 0);
        // The row with two kinds also expects one entry: the log records the run, not each kind.
        QCOMPARE(shop.logRows(QStringLiteral("清除历史数据完毕")), 1);
    }

    void clearPeriodNothingChosenOrEmptyPeriod()
    {
        HistoryShop shop;
        const QMap<QString, int> before = shop.counts();
        // Choosing nothing returns false and leaves no log entry, whereas the reversed period
        // further down returns true although it deletes nothing.
        QVERIFY(!HistoryClear::ClearPeriod(shop.dm, {}, Day, Day));
        QCOMPARE(shop.logRows(QStringLiteral("清除历史数据完毕")), 0);
        // An end before the start deletes nothing.
        QList<int> all;
        for (int i = 0; i < HistoryClear::Kinds().size(); ++i) all << i;
        QVERIFY(HistoryClear::ClearPeriod(shop.dm, all, Day, Day.addDays(-1)));
        QCOMPARE(shop.counts(), before);
    }

    void clearCard_data()
    {
        QTest::addColumn<bool>("cardLog");
        QTest::addColumn<bool>("sales");
        QTest::newRow("journal") << true << false;
        QTest::newRow("sales") << false << true;
        QTest::newRow("both") << true << true;
    }
    void clearCard()
    {
        QFETCH(bool, cardLog);
        QFETCH(bool, sales);
        HistoryShop shop;
        // HistoryShop leaves CARDNO out of the journal rows, so they get C0 or C1 here by even or
        // odd ID. C0 is the bystander whose counts must not move.
        shop.exec(QStringLiteral("UPDATE KHCARD_LOG SET CARDNO = 'C' || (ID % 2)"));
        const QString journal = QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE CARDNO = ?");
        const QString bills = QStringLiteral("SELECT COUNT(*) FROM XS_DAN WHERE CARDNO = ?");
        // Counts the lines whose bill still exists. When this equals the count of all lines, there
        // are no orphans.
        const QString lines = QStringLiteral("SELECT COUNT(*) FROM XS_CPS WHERE DNO IN (SELECT DNO FROM XS_DAN)");
        const int otherJournal = shop.scalar(journal, {QStringLiteral("C0")}).toInt();
        const int otherBills = shop.scalar(bills, {QStringLiteral("C0")}).toInt();
        const int journalBefore = shop.scalar(journal, {QStringLiteral("C1")}).toInt();
        const int billsBefore = shop.scalar(bills, {QStringLiteral("C1")}).toInt();
        // The card is given in lower case while the rows hold C1, so the match must ignore case.
        // No period is passed: the bills C1 has from 29 February go along with those from 1 March.
        HistoryClear::ClearCard(shop.dm, QStringLiteral("c1"), cardLog, sales);
        QCOMPARE(shop.scalar(journal, {QStringLiteral("C1")}).toInt(), cardLog ? 0 : journalBefore);
        QCOMPARE(shop.scalar(bills, {QStringLiteral("C1")}).toInt(), sales ? 0 : billsBefore);
        QCOMPARE(shop.scalar(journal, {QStringLiteral("C0")}).toInt(), otherJournal);
        QCOMPARE(shop.scalar(bills, {QStringLiteral("C0")}).toInt(), otherBills);
        // No line outlives its bill.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM XS_CPS")).toInt(), shop.scalar(lines).toInt());
        QCOMPARE(shop.logRows(QStringLiteral("清除会员历史数据完毕")), 1);
    }

    void failedClearingChangesNothing()
    {
        HistoryShop shop;
        shop.blockDeletes("JL_LOG"); // the last kind
        const QMap<QString, int> before = shop.counts();
        QList<int> all;
        for (int i = 0; i < HistoryClear::Kinds().size(); ++i) all << i;
        // JL_LOG has two rows on Day, so the trigger does fire. The other kinds are dealt with
        // before it, so unchanged counts mean that their deletions were rolled back too.
        QVERIFY_THROWS_EXCEPTION(DbError, HistoryClear::ClearPeriod(shop.dm, all, Day, Day));
        QCOMPARE(shop.counts(), before);
        QCOMPARE(shop.logRows(QStringLiteral("清除历史数据完毕")), 0);
    }

    void initialisation_data()
    {
        QTest::addColumn<bool>("keepBase");
        QTest::addColumn<bool>("keepCommissions");
        QTest::newRow("empty all") << false << false;
        QTest::newRow("keep both") << true << true;
        QTest::newRow("keep base data only") << true << false;
    }
    void initialisation()
    {
        QFETCH(bool, keepBase);
        QFETCH(bool, keepCommissions);
        // Fixes the date that the new document numbers at the end of the test contain.
        FixedClock clock(QStringLiteral("2024-03-01 09:00:00"));
        HistoryShop shop;
        TDM &dm = shop.dm;
        // The three lists hold the tables governed by keepBase, those governed by keepCommissions,
        // and those that must survive under either setting.
        const QStringList baseTables{"BASE_CJ", "BASE_FW",      "BASE_CP", "BASE_CARD",
                                     "BASE_CARD_ZK", "BASE_CARD_JC", "BASE_YG", "BASE_LB"};
        const QStringList commissionTables{"YG_TC_CARD_SET", "YG_TC_SET", "YG_TC_YJ_SET", "YG_TC_LJ_SET"};
        const QStringList keptTables{"BASE_DICT", "BASE_SET", "BASE_REG", "BASE_GZXM", "YG_KQ_SET", "TMP", "DB_KEY"};
        {
            // Every base and commission table gets a row, so that a count of 0 afterwards shows a
            // real deletion.
            Transaction t(shop.db());
            for (const char *sql :
                 {"INSERT INTO BASE_CJ (BM, NAME) VALUES ('100', 's')", "INSERT INTO BASE_FW (BM, NAME) VALUES ('100', 'f')",
                  "INSERT INTO BASE_CP (BM, NAME) VALUES ('100', 'p')", "INSERT INTO BASE_CARD (BM, NAME) VALUES ('S1', 'c')",
                  "INSERT INTO BASE_CARD_ZK (KBM) VALUES ('S1')", "INSERT INTO BASE_CARD_JC DEFAULT VALUES",
                  "INSERT INTO BASE_YG (BM, NAME) VALUES ('001', 'e')",
                  "INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L100', 'l', 1)",
                  "INSERT INTO YG_TC_CARD_SET DEFAULT VALUES", "INSERT INTO YG_TC_SET DEFAULT VALUES",
                  "INSERT INTO YG_TC_YJ_SET DEFAULT VALUES", "INSERT INTO YG_TC_LJ_SET DEFAULT VALUES",
                  "INSERT INTO BASE_KH (BM, CARDNO) VALUES ('K100', '8001')", "INSERT INTO BASE_KH_JC (BM) VALUES ('K100')",
                  "INSERT INTO BASE_TEL (NAME) VALUES ('t')", "INSERT INTO BASE_USER (NAME, QX) VALUES ('cashier', '')",
                  "INSERT INTO YG_BWL (BUSER, BTITLE) VALUES ('admin', '1000')",
                  "INSERT INTO BASE_SET (ITEMS, SVAL) VALUES ('SY_SSWR', '1')",
                  "INSERT INTO BASE_DICT (BM, NAME, DLB) VALUES ('1000', '会议', 300)"})
                shop.exec(QLatin1String(sql));
            t.commit();
        }
        // Counted after the inserts and before Run, so the expected values include whatever rows a
        // new shop already brings.
        QMap<QString, int> kept;
        for (const QString &t : baseTables + commissionTables + keptTables)
            kept.insert(t, shop.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t).toInt());
        const int logBefore = shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_LOG")).toInt();

        DatabaseInit::Run(dm, keepBase, keepCommissions);

        for (const QString &t : baseTables)
            QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t).toInt(), keepBase ? kept[t] : 0);
        for (const QString &t : commissionTables)
            QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t).toInt(), keepCommissions ? kept[t] : 0);
        for (const QString &t : keptTables)
            QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t).toInt(), kept[t]);
        // The history must be empty in all three cases, whatever the two flags say.
        for (const auto &[name, sql] : probes()) QCOMPARE(shop.scalar(sql).toInt(), 0);
        for (const char *t : {"BASE_KH", "BASE_KH_JC", "BASE_TEL", "YG_BWL"})
            QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)).toInt(), 0);
        // group_concat joins the IDs that are left, so "1" means that the cashier is gone and the
        // user with ID 1 is the sole one remaining.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(ID) FROM BASE_USER")).toString(), QStringLiteral("1"));
        // The log is not emptied: its earlier entries stay and the run adds one.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_LOG")).toInt(), logBefore + 1);
        QCOMPARE(shop.logRows(QStringLiteral("数据库初始化完毕")), 1);

        // The counters start again as in a new shop.
        QCOMPARE(dm.GetNewDanNo(4), QStringLiteral("XS2024030100000000"));
        QCOMPARE(dm.NewDanID(4), QVariant(0));
        QCOMPARE(dm.GetNewDanNo(1), QStringLiteral("RK2024030100000000"));
        QCOMPARE(dm.NewDanID(1), QVariant(0));
        QCOMPARE(dm.GetNewKHNo(), QStringLiteral("K100"));
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM) VALUES ('K100')"));
        // The insert names no ID, so the database assigns it, and 100 agrees with the K100
        // proposed just before.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT ID FROM BASE_KH")).toInt(), 100);
        // Tables that keep their rows cannot start again, so the restart is checked only after
        // they were emptied. The first row then gets ID 100 in BASE_FW and 1000 in BASE_CARD.
        if (!keepBase) {
            shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME) VALUES ('100', 'f')"));
            shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME) VALUES ('S1', 'c')"));
            QCOMPARE(shop.scalar(QStringLiteral("SELECT ID FROM BASE_FW")).toInt(), 100);
            QCOMPARE(shop.scalar(QStringLiteral("SELECT ID FROM BASE_CARD")).toInt(), 1000);
        }
        QCOMPARE(shop.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    void failedInitialisationChangesNothing()
    {
        HistoryShop shop;
        shop.exec(QStringLiteral("INSERT INTO BASE_USER (NAME, QX) VALUES ('cashier', '')"));
        shop.blockDeletes("JL_LOG"); // the last statement
        const QMap<QString, int> before = shop.counts();
        QVERIFY_THROWS_EXCEPTION(DbError, DatabaseInit::Run(shop.dm, false, false));
        QCOMPARE(shop.counts(), before);
        // Two users are the one the shop starts with and the cashier added above.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_USER")).toInt(), 2);
        QCOMPARE(shop.logRows(QStringLiteral("数据库初始化完毕")), 0);
        // The counters are as they were.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_sequence WHERE name IN ('XS_DAN', 'JXC_DAN')")).toInt(), 2);
    }
};

SALON_TEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
