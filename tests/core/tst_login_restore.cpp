// A damaged shop at the login: the administrator, or a user holding the
// restore right, restores the newest good backup there; and the cause of a
// refused database is read with what its -wal holds.
#include "core/Database.h"
#include "core/DatabaseFile.h"
#include "core/DbPassword.h"
#include "core/ErrorLog.h"
#include "core/Login.h"
#include "core/Maintenance.h"
#include "core/Restore.h"
#include "core/Schema.h"
#include "core/ShopFolder.h"
#include "core/forms/Unit_Login.h"
#include "support/DamagedShop.h"
#include "support/TestShop.h"

#include <QComboBox>
#include <QtEndian>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {
// The bytes of a file as they are now.
QByteArray FileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets the time a file was last written, `days` from now.
void SetModified(const QString &file, int days)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite)
        || !f.setFileTime(QDateTime::currentDateTime().addDays(days), QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(file));
}

// Every file of a folder (hidden ones too) with its bytes.
QMap<QString, QByteArray> FolderBytes(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, FileBytes(QDir(folder).filePath(name)));
    return files;
}

// A damaged shop of the outside files as the shop's database: a gzipped file,
// or a tar archive of a database and its -wal.
void WriteOutsideShop(const QString &fixture, const QString &file)
{
    if (!fixture.endsWith(QLatin1String(".tar.gz"))) {
        if (!TestSupport::GunzipFixture(fixture, file)) qFatal("cannot unpack %s", qPrintable(fixture));
        return;
    }
    const QStringList files = TestSupport::UntarFixture(fixture, QFileInfo(file).path());
    if (files.isEmpty()) qFatal("cannot unpack %s", qPrintable(fixture));
    for (const QString &unpacked : files) {
        const QString suffix = unpacked.endsWith(QLatin1String("-wal")) ? QStringLiteral("-wal") : QString();
        if (!QFile::rename(unpacked, file + suffix)) qFatal("cannot place %s", qPrintable(unpacked));
    }
}

// The 32-byte header of a -wal with another version field (bytes 4..7),
// its checksum (bytes 24..31) made again so that SQLite reads the version.
QByteArray WalHeaderWithVersion(const QByteArray &wal, quint32 version)
{
    QByteArray header = wal.left(32);
    qToBigEndian(version, header.data() + 4);
    // The checksum runs over 32-bit words in the byte order the magic
    // number's lowest bit names (1: big-endian).
    const bool bigEndian = qFromBigEndian<quint32>(header.constData()) & 1;
    quint32 s1 = 0, s2 = 0;
    for (int i = 0; i < 24; i += 8) {
        const quint32 x0 = bigEndian ? qFromBigEndian<quint32>(header.constData() + i)
                                     : qFromLittleEndian<quint32>(header.constData() + i);
        const quint32 x1 = bigEndian ? qFromBigEndian<quint32>(header.constData() + i + 4)
                                     : qFromLittleEndian<quint32>(header.constData() + i + 4);
        s1 += x0 + s2;
        s2 += x1 + s1;
    }
    qToBigEndian(s1, header.data() + 24);
    qToBigEndian(s2, header.data() + 28);
    return header;
}

// A second shop made by the new-shop tool in a folder of its own, with the
// same (default) database password: its database file.
QString MakeOtherShop(const QTemporaryDir &folder, const QString &name)
{
    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/salon-newshop"), {folder.path()});
    if (!tool.waitForStarted()) qFatal("salon-newshop does not start");
    tool.write((name + QStringLiteral("\n010-1\n路1号\nboss\nboss9\n")).toUtf8());
    tool.closeWriteChannel();
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        qFatal("salon-newshop: %s", tool.readAllStandardError().constData());
    return folder.filePath(QStringLiteral("Data/Veve.db"));
}

template <typename T> T *child(QWidget &window, const char *name)
{
    T *w = window.findChild<T *>(QString::fromLatin1(name));
    if (!w) qFatal("no %s", name);
    return w;
}
} // namespace

class TestLoginRestore : public QObject
{
    Q_OBJECT

    // The login on the damaged shop of `shop` (Data/Veve.db, maybe with its
    // -wal) beside the good backup of the outside files: the administrator
    // ("admin") gets the restore, and it is done; the cashier is offered
    // nothing and no byte of the shop changes.
    void loginOnDamagedShop(TempShop &shop, bool administrator)
    {
        FixedClock clock(QStringLiteral("2024-03-01 09:05:07"));
        const QString backup = shop.file(QStringLiteral("DataBK/重要数据备份20240229-18240000.SDB"));
        QVERIFY(QDir().mkpath(QFileInfo(backup).path()));
        QVERIFY(TestSupport::GunzipFixture(QStringLiteral("shopdb-good-backup.db.gz"), backup));
        const QMap<QString, QByteArray> data = FolderBytes(shop.file(QStringLiteral("Data")));
        const QMap<QString, QByteArray> backups = FolderBytes(shop.file(QStringLiteral("DataBK")));
        // The shop as the last login before the damage saw it.
        WriteIni(QStringLiteral("DB"), QStringLiteral("ShopName"), TestShopName);

        ScriptedMsg msg;
        TDM dm;
        DM = &dm;
        bool loggedIn = false;
        {
            TForm_Login window;
            window.show();
            child<QComboBox>(window, "Cb_User")->setEditText(administrator ? QStringLiteral("admin")
                                                                           : QStringLiteral("cashier"));
            child<QLineEdit>(window, "Ed_Pwd")->setText(administrator ? QStringLiteral("admin") : QStringLiteral("c123"));
            window.PressLogin();
            loggedIn = window.LoggedIn();
        }
        DM = nullptr;
        QStringList asked;
        for (const auto &shown : msg.shown)
            if (shown.kind == QLatin1String("ask")) asked << shown.text;
        // The backup of an older version brought up by the migrations leaves
        // its checked copy from before the upgrade; nothing else is added.
        QMap<QString, QByteArray> backupsAfter = FolderBytes(shop.file(QStringLiteral("DataBK")));
        backupsAfter.remove(QStringLiteral("升级前备份V11-20240301-09240507.SDB"));
        QCOMPARE(backupsAfter, backups);
        if (!administrator) {
            QVERIFY(!loggedIn);
            QCOMPARE(asked, QStringList());
            QVERIFY(!dm.Connected());
            QCOMPARE(FolderBytes(shop.file(QStringLiteral("Data"))), data);
            return;
        }
        QVERIFY2(loggedIn, qPrintable(msg.texts().join(QLatin1Char('|'))));
        QCOMPARE(asked, QStringList{QStringLiteral("数据库文件已损坏，请从备份恢复。\n") + OfferedBackupText(backup)
                                    + QStringLiteral("\n是否从最新的完好备份恢复？")});
        // The damaged file and its -wal, kept as they were found.
        const QString keptName = QStringLiteral("Veve-损坏20240301-09240507.db");
        const QMap<QString, QByteArray> after = FolderBytes(shop.file(QStringLiteral("Data")));
        QCOMPARE(after.value(keptName), data.value(QStringLiteral("Veve.db")));
        QStringList expected{keptName};
        if (data.contains(QStringLiteral("Veve.db-wal"))) {
            QCOMPARE(after.value(keptName + QStringLiteral("-wal")), data.value(QStringLiteral("Veve.db-wal")));
            expected << keptName + QStringLiteral("-wal");
        }
        QStringList others = after.keys();
        for (const char *live : {"Veve.db", "Veve.db-wal", "Veve.db-shm"}) others.removeAll(QLatin1String(live));
        QCOMPARE(others, expected);
        // The shop works on the backup's data.
        QVERIFY(dm.Connected());
        QCOMPARE(dm.CurUser, QStringLiteral("admin"));
        QCOMPARE(Db::Scalar(dm.db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        {
            QString error;
            const QSqlDatabase good = Db::OpenCopy(backup, QStringLiteral("good"), &error);
            QVERIFY2(good.isValid(), qPrintable(error));
            for (const char *count : {"SELECT COUNT(*) FROM BASE_USER", "SELECT COUNT(*) FROM BASE_KH",
                                      "SELECT COUNT(*) FROM XS_DAN", "SELECT COUNT(*) FROM BASE_FW"})
                QCOMPARE(Db::Scalar(dm.db(), QLatin1String(count)).toInt(), Db::Scalar(good, QLatin1String(count)).toInt());
        }
        Db::Close(QStringLiteral("good"));
        dm.Disconnect();
    }

private Q_SLOTS:
    // The login on a damaged shop restores the newest good backup for the
    // administrator or a user holding the restore right: the damaged file is
    // kept byte for byte beside it under a new name, the backup copied in and
    // brought up by the migrations when older, the shop told, and the login
    // goes on on the restored database. The damage is found at the login (a
    // database of this version) or already at the connection (an older one,
    // whose upgrade refuses the damaged file).
    void loginRestoresTheNewestGoodBackup_data()
    {
        QTest::addColumn<bool>("damagedCurrent"); // the damaged database of this version
        QTest::addColumn<bool>("backupVersion1");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("administrator, damage found at the login") << true << false << "admin" << "admin1";
        QTest::newRow("administrator, damage found at the connection, older backup")
            << false << true << "admin" << "admin1";
        QTest::newRow("user with the restore right, older backup") << true << true << "keeper" << "s9";
        QTest::newRow("user with the restore right, damage found at the connection")
            << false << false << "keeper" << "s9";
    }
    void loginRestoresTheNewestGoodBackup()
    {
        QFETCH(bool, damagedCurrent);
        QFETCH(bool, backupVersion1);
        QFETCH(QString, user);
        QFETCH(QString, password);
        TempShop shop;
        FixedClock clock(QStringLiteral("2024-03-01 09:05:07"));
        const QString file = ShopFolder::databaseFile();
        WriteDamagedShop(file, damagedCurrent);
        // An older good backup and the newest one; a damaged copy newer still is passed over.
        const QString older = shop.file(QStringLiteral("DataBK/重要数据备份20240101-10240000.SDB"));
        WriteGoodBackup(older, false);
        SetModified(older, -3);
        const QString newest = shop.file(QStringLiteral("DataBK/重要数据备份20240229-18240000.SDB"));
        WriteGoodBackup(newest, backupVersion1);
        SetModified(newest, -1);
        QVERIFY(QFile::copy(file, shop.file(QStringLiteral("DataBK/重要数据备份20240301-08240000.SDB"))));
        const QByteArray damaged = FileBytes(file);

        ScriptedMsg msg;
        TDM dm;
        DM = &dm;
        bool loggedIn = false;
        {
            TForm_Login window;
            window.show();
            msg.clear(); // the damage found at the connection was said
            QCOMPARE(window.Connected(), damagedCurrent);
            QVERIFY(child<QPushButton>(window, "Btn_Login")->isEnabled());
            // The user box is read from the damaged file as well.
            QVERIFY(child<QComboBox>(window, "Cb_User")->findText(user) >= 0);
            child<QComboBox>(window, "Cb_User")->setEditText(user);
            child<QLineEdit>(window, "Ed_Pwd")->setText(password);
            window.PressLogin();
            loggedIn = window.LoggedIn();
            QCOMPARE(window.User().id, user == QLatin1String("admin") ? 1 : 3);
        }
        DM = nullptr;
        QVERIFY(loggedIn);
        QVERIFY(dm.Connected());
        QCOMPARE(dm.CurUser, user);

        // The damaged file, kept byte for byte under its new name.
        const QString kept = shop.file(QStringLiteral("Data/Veve-损坏20240301-09240507.db"));
        QCOMPARE(FileBytes(kept), damaged);
        // The shop works on the backup's data, of this program's version.
        QCOMPARE(Db::Scalar(dm.db(), QStringLiteral("SELECT NAME FROM BASE_KH WHERE CARDNO = '9900'")).toString(),
                 QStringLiteral("备份会员"));
        QCOMPARE(Schema::DatabaseVersion(dm.db()), Schema::Version());
        QCOMPARE(Db::Scalar(dm.db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        if (backupVersion1) {
            // Brought up by the migrations after its checked backup.
            QCOMPARE(Db::Scalar(dm.db(), QStringLiteral("SELECT COUNT(*) FROM XS_DAN WHERE VER = 0")).toInt(), 2);
            QVERIFY(QFile::exists(shop.file(QStringLiteral("DataBK/升级前备份V1-20240301-09240507.SDB"))));
        }
        const QStringList texts = msg.texts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], QStringLiteral("数据库文件已损坏，请从备份恢复。\n") + OfferedBackupText(newest)
                               + QStringLiteral("\n是否从最新的完好备份恢复？"));
        QVERIFY2(texts[1].startsWith(QStringLiteral("数据已从最新的完好备份 ") + newest + QStringLiteral(" 恢复：会员 ")),
                 qPrintable(texts[1]));
        QVERIFY2(texts[1].endsWith(QStringLiteral("。损坏的数据库文件已原样保存为 ") + kept + QStringLiteral("。")),
                 qPrintable(texts[1]));
        QFile log(ErrorLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        for (const QString &step : QStringList{QStringLiteral("login restore: the backup checks"),
                                    QStringLiteral("login restore: the damaged database is kept as ") + kept,
                                    QStringLiteral("login restore: the backup is copied in"),
                                    QStringLiteral("login restore: the shop opens on the restored database")})
            QVERIFY2(logged.contains(step), qPrintable(step));
    }

    // No restore is offered to a user without the restore right, nor
    // without a good backup, nor for a wrong password: the damage is said
    // (or the login fails) and nothing changes.
    void noRestoreOffered_data()
    {
        QTest::addColumn<bool>("damagedCurrent");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("goodBackup");
        QTest::addColumn<QString>("status");
        QTest::newRow("user without the right") << true << "cashier" << "c123" << true
                                                << "数据库文件已损坏，请从备份恢复。";
        QTest::newRow("user without the right, damage found at the connection")
            << false << "cashier" << "c123" << true << "数据库文件已损坏，请从备份恢复。";
        QTest::newRow("administrator without a good backup") << false << "admin" << "admin1" << false
                                                             << "数据库文件已损坏，请从备份恢复。";
        QTest::newRow("wrong password on the damaged file") << false << "admin" << "admin" << true << "登录失败。";
    }
    void noRestoreOffered()
    {
        QFETCH(bool, damagedCurrent);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, goodBackup);
        QFETCH(QString, status);
        TempShop shop;
        const QString file = ShopFolder::databaseFile();
        WriteDamagedShop(file, damagedCurrent);
        const QString backup = shop.file(QStringLiteral("DataBK/重要数据备份20240101-10240000.SDB"));
        if (goodBackup) WriteGoodBackup(backup, false);
        const QByteArray before = FileBytes(file);
        const QByteArray backupBefore = FileBytes(backup);

        ScriptedMsg msg;
        TDM dm;
        DM = &dm;
        {
            TForm_Login window;
            window.show();
            msg.clear();
            child<QComboBox>(window, "Cb_User")->setEditText(user);
            child<QLineEdit>(window, "Ed_Pwd")->setText(password);
            window.PressLogin();
            QCOMPARE(child<QLabel>(window, "Panel_st")->text(), status);
            QVERIFY(!window.LoggedIn());
            QVERIFY(child<QPushButton>(window, "Btn_Login")->isEnabled());
        }
        DM = nullptr;
        QVERIFY(!dm.Connected());
        for (const auto &shown : msg.shown) QVERIFY2(shown.kind != QLatin1String("ask"), qPrintable(shown.text));
        if (status == LoginAttempts::FailedText)
            QCOMPARE(msg.texts(), QStringList());
        else
            QCOMPARE(msg.texts(), QStringList{QStringLiteral("数据库文件已损坏，请从备份恢复。\n")
                                              + (goodBackup ? OfferedBackupText(backup) : NoShopBackupText)});
        QCOMPARE(FileBytes(file), before);
        QCOMPARE(FileBytes(backup), backupBefore);
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files), QStringList{QStringLiteral("Veve.db")});
    }

    // A backup of another shop, made by the new-shop tool with the same
    // database password, is never offered: not when it is the newest, not
    // when it bears this shop's name (the shops' identities differ), not
    // when it is the only backup there. The offer names the shop and the
    // day of the backup it offers.
    void anotherShopsBackupIsNeverOffered_data()
    {
        QTest::addColumn<QString>("otherName");
        QTest::addColumn<bool>("ownBackup");
        QTest::newRow("another shop's backup, the newest") << QStringLiteral("其他美发店") << true;
        QTest::newRow("another shop of the same name") << TestShopName << true;
        QTest::newRow("only another shop's backup") << QStringLiteral("其他美发店") << false;
    }
    void anotherShopsBackupIsNeverOffered()
    {
        QFETCH(QString, otherName);
        QFETCH(bool, ownBackup);
        TempShop shop;
        const QString file = ShopFolder::databaseFile();
        WriteDamagedShop(file, true);
        const QString own = shop.file(QStringLiteral("DataBK/重要数据备份20240227-18240000.SDB"));
        if (ownBackup) {
            WriteGoodBackup(own, false);
            SetModified(own, -2);
        }
        QTemporaryDir otherFolder;
        const QString other = shop.file(QStringLiteral("DataBK/重要数据备份20240301-08240000.SDB"));
        QDir().mkpath(QFileInfo(other).path());
        QVERIFY(QFile::copy(MakeOtherShop(otherFolder, otherName), other));
        QVERIFY(Backup::CheckFile(other, true).isEmpty());
        const QByteArray before = FileBytes(file);

        ScriptedMsg msg;
        msg.defaultAnswer = false;
        TDM dm;
        DM = &dm;
        {
            TForm_Login window;
            window.show();
            child<QComboBox>(window, "Cb_User")->setEditText(QStringLiteral("admin"));
            child<QLineEdit>(window, "Ed_Pwd")->setText(QStringLiteral("admin1"));
            window.PressLogin();
            QVERIFY(!window.LoggedIn());
        }
        DM = nullptr;
        const QString damaged = QStringLiteral("数据库文件已损坏，请从备份恢复。\n");
        const QString said = ownBackup ? QString(damaged + OfferedBackupText(own) + QStringLiteral("\n是否从最新的完好备份恢复？"))
                                       : QString(damaged + NoShopBackupText);
        QCOMPARE(msg.texts(), QStringList{said});
        if (ownBackup) QVERIFY(said.contains(QStringLiteral("备份中的店名：示范美发店，备份日期：")));
        QCOMPARE(FileBytes(file), before);
    }

    // The damaged shops from outside, each beside the good backup it was made
    // beside: the last page cut, BASE_USER's page damaged, the index of user
    // names damaged through the -wal, the main file damaged under a -wal,
    // one damaged page (an older version). The administrator is offered the
    // restore and it is done: the damaged file and its -wal kept byte for
    // byte, the shop open on the backup, DataBK as it was. The cashier, who
    // lacks the restore right, is offered nothing, and no byte of the shop
    // changes: no file is made, changed or removed (no -shm appears).
    void outsideDamagedShops_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("administrator");
        for (const char *fixture : {"shopdb-last-page-cut.db.gz", "shopdb-user-page-damaged.db.gz",
                                    "wal-index-user-name.tar.gz", "wal-main-flip-25.tar.gz",
                                    "shopdb-damaged-page10.db.gz"}) {
            QTest::addRow("%s, administrator", fixture) << QString::fromLatin1(fixture) << true;
            QTest::addRow("%s, cashier", fixture) << QString::fromLatin1(fixture) << false;
        }
    }
    void outsideDamagedShops()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, administrator);
        TempShop shop;
        WriteOutsideShop(fixture, ShopFolder::databaseFile());
        loginOnDamagedShop(shop, administrator);
    }

    // A file at the shop's database path that SQLite cannot open as a
    // database, beside the shop's good backup: a broken header (page size,
    // header text, schema format), a -wal whose header is broken beside a
    // sound file, a file cut short or emptied, a text file in its place.
    // The users cannot be read, the password is checked against the
    // backup's, and the file (with its -wal) is kept byte for byte and
    // replaced whole for the administrator; for the cashier nothing changes.
    void unreadableFilesAreDamage_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("administrator");
        for (const char *damage : {"page size 1024", "page size 512", "page size 8192", "no page size at all",
                                   "header text byte 14", "schema format 9", "-wal version", "cut in the middle",
                                   "cut to 100 bytes", "cut to 1 byte", "cut to 0 bytes", "empty file",
                                   "text file"}) {
            QTest::addRow("%s, administrator", damage) << QString::fromLatin1(damage) << true;
            QTest::addRow("%s, cashier", damage) << QString::fromLatin1(damage) << false;
        }
    }
    void unreadableFilesAreDamage()
    {
        QFETCH(QString, damage);
        QFETCH(bool, administrator);
        TempShop shop;
        const QString file = ShopFolder::databaseFile();
        QVERIFY(TestSupport::GunzipFixture(QStringLiteral("shopdb-good-backup.db.gz"), file));
        // Bytes written over the file at an offset.
        const auto patch = [](const QString &path, qint64 at, const QByteArray &bytes) {
            QFile f(path);
            return f.open(QIODevice::ReadWrite) && f.seek(at) && f.write(bytes) == bytes.size();
        };
        const auto cut = [&](qint64 size) {
            QFile f(file);
            return f.resize(size);
        };
        if (damage.startsWith(QLatin1String("page size")) || damage == QLatin1String("no page size at all")) {
            const QHash<QString, QByteArray> sizes{{QStringLiteral("page size 1024"), QByteArray("\x04\x00", 2)},
                                                   {QStringLiteral("page size 512"), QByteArray("\x02\x00", 2)},
                                                   {QStringLiteral("page size 8192"), QByteArray("\x20\x00", 2)},
                                                   {QStringLiteral("no page size at all"), QByteArray("\x10\x01", 2)}};
            QVERIFY(patch(file, 16, sizes.value(damage)));
        } else if (damage == QLatin1String("header text byte 14")) {
            QVERIFY(patch(file, 14, "4"));
        } else if (damage == QLatin1String("schema format 9")) {
            QVERIFY(patch(file, 44, QByteArray("\x00\x00\x00\x09", 4)));
        } else if (damage == QLatin1String("-wal version")) {
            // The shop's last work in its -wal, as a crash leaves it; then
            // the -wal header's version field changed.
            const QString live = shop.file(QStringLiteral("live.db"));
            QVERIFY(QFile::rename(file, live));
            {
                QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
                raw.setDatabaseName(live);
                QVERIFY(raw.open());
                QSqlQuery q(raw);
                for (const char *sql : {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0",
                                        "INSERT INTO BASE_LOG (OPT_MAN, OPT_TXT) VALUES ('admin', 'last work')"})
                    QVERIFY2(q.exec(QLatin1String(sql)), qPrintable(q.lastError().text()));
                q.finish();
                QVERIFY(QFile::copy(live, file));
                QVERIFY(QFile::copy(live + QStringLiteral("-wal"), file + QStringLiteral("-wal")));
                raw.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("raw"));
            QVERIFY(patch(file + QStringLiteral("-wal"), 0, WalHeaderWithVersion(FileBytes(file + QStringLiteral("-wal")), 3007001)));
        } else if (damage == QLatin1String("cut in the middle")) {
            QVERIFY(cut(4096 * 80 + 1000));
        } else if (damage.startsWith(QLatin1String("cut to"))) {
            QVERIFY(cut(damage.section(QLatin1Char(' '), 2, 2).toLongLong()));
        } else {
            QVERIFY(QFile::remove(file));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (damage == QLatin1String("text file")) f.write(QStringLiteral("店名：示范美发店\n会员：张三\n").toUtf8());
        }
        QCOMPARE(Login::FailureCause(file), Backup::DamagedText);
        loginOnDamagedShop(shop, administrator);
    }

    // The users of an unreadable shop are read from its newest good backup:
    // a user added after that backup is told that the database is damaged
    // and that the backup lacks the user, and the try is not counted (three
    // of them do not end the program); a wrong password of a user in the
    // backup is a failed login.
    void userMissingFromTheBackup()
    {
        TempShop shop;
        const QString file = ShopFolder::databaseFile();
        QDir().mkpath(QFileInfo(file).path());
        {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a database\n") > 0);
        }
        const QString backup = shop.file(QStringLiteral("DataBK/重要数据备份20240229-18240000.SDB"));
        WriteGoodBackup(backup, false);
        WriteIni(QStringLiteral("DB"), QStringLiteral("ShopId"), TestShopUid);
        const QByteArray before = FileBytes(file);

        ScriptedMsg msg;
        TDM dm;
        DM = &dm;
        QString status;
        QCOMPARE(Login::ConnectDatabase(dm, &status), Login::Connection::Failed);
        QCOMPARE(status, Backup::DamagedText);
        msg.clear();
        LoginAttempts attempts(dm);
        attempts.SetDamaged();
        for (int i = 0; i < LoginAttempts::MaxAttempts; ++i) {
            QCOMPARE(attempts.Press(QStringLiteral("newcomer"), QStringLiteral("right")), LoginAttempts::Result::Damaged);
            QCOMPARE(attempts.Status(), Backup::DamagedText);
        }
        QCOMPARE(attempts.Count(), 0);
        QCOMPARE(msg.texts().size(), LoginAttempts::MaxAttempts);
        QCOMPARE(msg.texts().first(), QStringLiteral("数据库文件已损坏，请从备份恢复。\n") + OfferedBackupText(backup)
                                          + QStringLiteral("\n用户“newcomer”不在这个备份中，无法核对密码；"
                                                           "请用管理员或有“数据恢复”权限的用户登录恢复数据。"));
        msg.clear();
        QCOMPARE(attempts.Press(QStringLiteral("cashier"), QStringLiteral("wrong")), LoginAttempts::Result::Failed);
        QCOMPARE(attempts.Count(), 1);
        QCOMPARE(msg.texts(), QStringList());
        DM = nullptr;
        QCOMPARE(FileBytes(file), before);
    }

    // A sound database of another installation is not damage: refused as
    // before, with no restore offered and nothing changed.
    void anotherInstallationStaysRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::newRow("another database password") << "password" << Login::WrongDbPasswordText;
        QTest::newRow("other tables") << "tables" << Login::NotAShopText;
    }
    void anotherInstallationStaysRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        TempShop shop;
        const QString file = ShopFolder::databaseFile();
        QVERIFY(TestSupport::GunzipFixture(QStringLiteral("shopdb-good-backup.db.gz"), file));
        const QString backup = shop.file(QStringLiteral("DataBK/重要数据备份20240229-18240000.SDB"));
        QVERIFY(QDir().mkpath(QFileInfo(backup).path()));
        QVERIFY(QFile::copy(file, backup));
        WriteIni(QStringLiteral("DB"), QStringLiteral("ShopName"), TestShopName);
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(file);
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            if (kind == QLatin1String("password")) {
                QVERIFY(q.exec(QStringLiteral("UPDATE DB_KEY SET DIGEST = 'another installation'")));
            } else {
                QVERIFY(q.exec(QStringLiteral("DROP TABLE BASE_USER")));
            }
            q.finish();
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        const QMap<QString, QByteArray> data = FolderBytes(shop.file(QStringLiteral("Data")));

        ScriptedMsg msg;
        TDM dm;
        DM = &dm;
        {
            TForm_Login window;
            window.show();
            QCOMPARE(child<QLabel>(window, "Panel_st")->text(), status);
            QVERIFY(!child<QPushButton>(window, "Btn_Login")->isEnabled());
        }
        DM = nullptr;
        QCOMPARE(msg.texts(), QStringList());
        QCOMPARE(FolderBytes(shop.file(QStringLiteral("Data"))), data);
    }

    // The cause of a refused database is read as SQLite opens it, with what
    // its -wal holds after a crash (here: a newer version), read-only:
    // nothing is made, changed or removed beside it.
    void causeIsReadWithTheWal_data()
    {
        QTest::addColumn<bool>("withShm");
        QTest::newRow("-wal and -shm left by a crash") << true;
        QTest::newRow("-wal alone") << false;
    }
    void causeIsReadWithTheWal()
    {
        QFETCH(bool, withShm);
        QTemporaryDir dir;
        const QString live = dir.filePath(QStringLiteral("live.db"));
        QVERIFY(QFile::copy(TestShop::templateFile(), live));
        QFile::setPermissions(live, QFile::ReadOwner | QFile::WriteOwner);
        const QString crashed = dir.filePath(QStringLiteral("Data/Veve.db"));
        QDir().mkpath(QFileInfo(crashed).path());
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(live);
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            for (const char *sql : {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0"}) QVERIFY(q.exec(QLatin1String(sql)));
            StoreDbPasswordDigest(raw, ConfiguredDbPassword());
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
            // The last commit stays in the -wal: the files as a crash leaves them.
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(Schema::Version() + 1)));
            q.finish();
            QVERIFY(QFile::copy(live, crashed));
            QVERIFY(QFile::copy(live + QStringLiteral("-wal"), crashed + QStringLiteral("-wal")));
            if (withShm) QVERIFY(QFile::copy(live + QStringLiteral("-shm"), crashed + QStringLiteral("-shm")));
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        const QStringList files = QDir(QFileInfo(crashed).path()).entryList(QDir::Files);
        const QByteArray bytes = FileBytes(crashed), wal = FileBytes(crashed + QStringLiteral("-wal")),
                         shm = FileBytes(crashed + QStringLiteral("-shm"));
        QVERIFY(QFileInfo(crashed + QStringLiteral("-wal")).size() > 0);

        QCOMPARE(Login::FailureCause(crashed), Login::NewerVersionText);
        QCOMPARE(QDir(QFileInfo(crashed).path()).entryList(QDir::Files), files);
        QCOMPARE(FileBytes(crashed), bytes);
        QCOMPARE(FileBytes(crashed + QStringLiteral("-wal")), wal);
        QCOMPARE(FileBytes(crashed + QStringLiteral("-shm")), shm);
    }

};

SALON_TEST_MAIN(TestLoginRestore)
#include "tst_login_restore.moc"
