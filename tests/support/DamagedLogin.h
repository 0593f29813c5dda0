#pragma once
// The login on a damaged shop and the damaged shops it is tried on, shared
// by the tests of the login's restore.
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
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// Types the name and the password into the login window and presses "登录".
inline void TypeLogin(TForm_Login &window, const QString &name, const QString &password)
{
    ChildOf<QComboBox>(window, "Cb_User")->setEditText(name);
    ChildOf<QLineEdit>(window, "Ed_Pwd")->setText(password);
    window.PressLogin();
}

// A damaged shop of the outside files as the shop's database: a gzipped file,
// or a tar archive of a database and its -wal.
inline void WriteOutsideShop(const QString &fixture, const QString &file)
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
inline QByteArray WalHeaderWithVersion(const QByteArray &wal, quint32 version)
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
inline QString MakeOtherShop(const QTemporaryDir &folder, const QString &name)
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

// The login on the damaged shop of `shop` (Data/Veve.db, maybe with its
// -wal) beside the good backup of the outside files: the administrator
// ("admin") gets the restore, and it is done; the cashier is offered
// nothing and no byte of the shop changes.
inline void LoginOnDamagedShop(TempShop &shop, bool administrator)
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
        TypeLogin(window, administrator ? QStringLiteral("admin") : QStringLiteral("cashier"),
                  administrator ? QStringLiteral("admin") : QStringLiteral("c123"));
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
