// The counter devices: the cash drawer's command on its device file, the pole
// display's bytes on a pseudo-terminal, and the card-reader library calls.
#include "core/Devices.h"
#include "core/ErrorLog.h"
#include "core/ShopFolder.h"
#include "support/DeviceDoubles.h"
#include "support/TestShop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// A pseudo-terminal standing in for the pole display's serial line. The test
// keeps the terminal side open too, so closing the port does not hang up the
// pair before the bytes are read.
class Pty
{
public:
    // Opens the master side, unlocks its terminal, and then opens that terminal by path. Any
    // failure on the way leaves a descriptor at -1, which isOpen() reports, since a constructor
    // has no result to return.
    Pty()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
        m_path = QString::fromLocal8Bit(ptsname(m_master));
        termios raw{};
        tcgetattr(m_master, &raw);
        // Raw mode stops the terminal from editing or translating, so a carriage return arrives as
        // the byte that was sent. It also clears IXON, so displayRate can only see that flag if
        // the port set it.
        cfmakeraw(&raw);
        cfsetspeed(&raw, B19200); // neither rate under test
        tcsetattr(m_master, TCSANOW, &raw);
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        m_terminal = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    }
    ~Pty()
    {
        if (m_terminal >= 0) ::close(m_terminal);
        if (m_master >= 0) ::close(m_master);
    }
    bool isOpen() const { return m_master >= 0 && m_terminal >= 0; }
    QString path() const { return m_path; }
    int master() const { return m_master; }

    // Everything that arrived, read until the line stays quiet for 100 ms.
    QByteArray received() const
    {
        // The 100 ms wait starts again after each chunk, so bytes sent with short pauses are still
        // gathered into one result. A timeout, a hang-up without data or a failed read ends the
        // loop with whatever has arrived so far.
        QByteArray bytes;
        pollfd p{m_master, POLLIN, 0};
        while (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
            char buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, n);
        }
        return bytes;
    }

private:
    int m_master = -1;
    int m_terminal = -1;
    QString m_path;
};

// Implements both device interfaces, so one object can be installed as the drawer and as the
// display, and raises from each call.
class ThrowingDevices final : public CashDrawer, public PoleDisplay
{
public:
    bool open() override { throw std::runtime_error("drawer"); }
    bool show(const QString &, const QString &, const QString &, const QString &) override
    {
        throw std::runtime_error("display");
    }
};

// Builds a path beside the test program without checking that anything is there, so it also serves
// for libraries meant to be absent.
QString programFile(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// An unreadable file and an empty one both give an empty array, so a test comparing two reads must
// first make sure there was content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDevices : public QObject
{
    Q_OBJECT

    QTemporaryDir m_scratch;
    QString cardLog() const { return m_scratch.filePath(QStringLiteral("rwck.log")); }
    // Gives one entry per library call in call order, each the function's name and its arguments
    // joined by "|". An empty list means that nothing was logged.
    QStringList cardCalls() const
    {
        return QString::fromUtf8(readFile(cardLog())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    // QtTest runs this before each test function and again before each data row, so neither a
    // logged call nor a scripted card or result can leak from one row into the next.
    void init()
    {
        QFile::remove(cardLog());
        qputenv("RWCK_TEST_LOG", cardLog().toLocal8Bit());
        qunsetenv("RWCK_TEST_CARD");
        qunsetenv("RWCK_TEST_MAKE_RESULT");
    }

    // ------------------------------------------------------------ cash drawer

    void drawerDevice_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("device");
        // Nothing is written to the settings for this row, so the expected path is the built-in
        // default.
        QTest::newRow("no Set.ini entry") << false << QStringLiteral("/dev/usb/lp0");
        QTest::newRow("set for this machine") << true << QStringLiteral("/dev/lp0");
    }
    void drawerDevice()
    {
        QFETCH(bool, stored);
        QFETCH(QString, device);
        TempShop shop;
        if (stored) WriteIni(QStringLiteral("DEVICE"), QStringLiteral("CASHBOX"), device);
        QCOMPARE(Devices::CashBoxDevice(), device);
    }

    void drawerWritesTheCommand()
    {
        TempShop shop;
        const QString device = shop.file(QStringLiteral("lp0"));
        // A named pipe is a path that can be opened and written like a device and is not a regular
        // file, which drawerRefusesARegularFile shows would be refused.
        QCOMPARE(::mkfifo(QFile::encodeName(device).constData(), 0600), 0);
        // The printer's end of the pipe.
        const int reader = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NONBLOCK);
        // Opening the read end with O_NONBLOCK succeeds at once though nobody is writing yet.
        // Without the flag the test would wait here for a writer that only comes later.
        QVERIFY(reader >= 0);
        WriteIni(QStringLiteral("DEVICE"), QStringLiteral("CASHBOX"), device);

        QVERIFY(OpenCashBox());
        // The buffer is larger than the five bytes expected, so anything sent in excess shows up
        // in the comparison.
        char bytes[16] = {};
        const ssize_t n = ::read(reader, bytes, sizeof bytes);
        ::close(reader);
        // qMax turns a failed read of -1 into length 0, because QByteArray takes a negative length
        // to mean text ending at a zero byte.
        QCOMPARE(QByteArray(bytes, int(qMax<ssize_t>(n, 0))), QByteArray::fromHex("1b70003cff"));

        // Nobody reading: refused at once, no hang.
        QVERIFY(!OpenCashBox());
    }

    void drawerFailureGivesFalse_data()
    {
        QTest::addColumn<QString>("device"); // relative to the shop folder
        QTest::newRow("printer unplugged") << QStringLiteral("lp0");
        QTest::newRow("a folder") << QStringLiteral("Data");
        QTest::newRow("no folder for the device") << QStringLiteral("usb/lp0");
    }
    // Besides returning false, a failed opening must not create a regular file where the device
    // should be, as an ordinary open for writing with creation would, and the log must name the
    // path that failed.
    void drawerFailureGivesFalse()
    {
        QFETCH(QString, device);
        TempShop shop;
        WriteIni(QStringLiteral("DEVICE"), QStringLiteral("CASHBOX"), shop.file(device));

        QVERIFY(!OpenCashBox());
        QVERIFY(!QFileInfo(shop.file(device)).isFile());
        QVERIFY(readFile(ErrorLog::filePath()).contains(shop.file(device).toUtf8()));
    }

    // A setting naming a regular file (here the database itself) is refused
    // and the file keeps every byte.
    void drawerRefusesARegularFile()
    {
        TestShop shop;
        const QString file = ShopFolder::databaseFile();
        WriteIni(QStringLiteral("DEVICE"), QStringLiteral("CASHBOX"), file);
        const QByteArray before = readFile(file);
        // Guards the comparison below: readFile gives an empty array for a file it cannot open,
        // and two empty arrays would match.
        QVERIFY(before.size() > 1000);

        QVERIFY(!OpenCashBox());
        QCOMPARE(readFile(file), before);
        QVERIFY(readFile(ErrorLog::filePath()).contains("not a device"));
        // The shop's connection stayed open throughout, so this also shows that the database still
        // answers after the refusal.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_USER")).toInt(), 1);
    }

    void failingDevicesNeverRaise()
    {
        ThrowingDevices failing;
        CashDrawer::install(&failing);
        PoleDisplay::install(&failing);
        // The results are stored and checked only at the end. A failing QVERIFY returns from the
        // function at once, which would leave a pointer to the destroyed local object installed
        // for the tests that follow.
        const bool drawer = OpenCashBox();
        const bool display = ShowPoleDisplay(QStringLiteral("COM1"), QStringLiteral("2400"),
                                             QStringLiteral("1"), QStringLiteral("12.00"));
        CashDrawer::install(nullptr);
        PoleDisplay::install(nullptr);
        QVERIFY(!drawer);
        QVERIFY(!display);
    }

    // ------------------------------------------------------------ pole display

    void displayPortPath_data()
    {
        // Windows port names count from 1 and the ttyS devices from 0, so COM12 becomes
        // /dev/ttyS11. Other texts pass through unchanged, and so does COM0, which would otherwise
        // give a device number of -1.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("device");
        QTest::newRow("COM1") << QStringLiteral("COM1") << QStringLiteral("/dev/ttyS0");
        QTest::newRow("COM12") << QStringLiteral("COM12") << QStringLiteral("/dev/ttyS11");
        QTest::newRow("USB adapter") << QStringLiteral("/dev/ttyUSB0") << QStringLiteral("/dev/ttyUSB0");
        QTest::newRow("pseudo-terminal") << QStringLiteral("/dev/pts/7") << QStringLiteral("/dev/pts/7");
        QTest::newRow("COM0 is no port number") << QStringLiteral("COM0") << QStringLiteral("COM0");
    }
    void displayPortPath()
    {
        QFETCH(QString, stored);
        QFETCH(QString, device);
        QCOMPARE(Devices::SerialPortPath(stored), device);
    }

    void displayBytes_data()
    {
        // Modes 1, 2 and 4 send the value between a fixed lead and a carriage return, followed by
        // a lamp code that ends in the mode digit. Mode 6 sends a single byte and none of its
        // value, so "200" must not appear.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("atLeastMs");
        // A hex escape in a C++ string runs on through every hex digit after it. These literals
        // work because Q and s are not hex digits, while a letter from A to F straight after \x1B
        // would be swallowed.
        QTest::newRow("1 line price, settings test") << QStringLiteral("1") << QStringLiteral("01234567")
                                                     << QByteArray("\x1BQA01234567\r\x1Bs1") << 70;
        QTest::newRow("2 bill total")
            << QStringLiteral("2") << QStringLiteral("168.50") << QByteArray("\x1BQA168.50\r\x1Bs2") << 70;
        QTest::newRow("4 change") << QStringLiteral("4") << QStringLiteral("31.5")
                                  << QByteArray("\x1BQA31.5\r\x1Bs4") << 70;
        QTest::newRow("6 clear") << QStringLiteral("6") << QStringLiteral("200") << QByteArray("\x0C") << 20;
    }
    void displayBytes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, value);
        QFETCH(QByteArray, bytes);
        QFETCH(int, atLeastMs);
        Pty pty;
        QVERIFY(pty.isOpen());

        QElapsedTimer timer;
        timer.start();
        QVERIFY(ShowPoleDisplay(pty.path(), QStringLiteral("2400"), mode, value));
        // Only a lower bound is checked: the call must include its waits, and a slow machine
        // cannot make the test fail.
        QVERIFY(timer.elapsed() >= atLeastMs);
        QCOMPARE(pty.received(), bytes);
    }

    void displayRate_data()
    {
        // The line speed has a column of its own because termios names speeds by constants such as
        // B2400, whose values need not equal the rate. Text that is no number, or no text, falls
        // back to 2400.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("lineSpeed");
        QTest::newRow("2400") << QStringLiteral("2400") << 2400 << int(B2400);
        QTest::newRow("9600") << QStringLiteral("9600") << 9600 << int(B9600);
        QTest::newRow("not a number") << QStringLiteral("快速") << 2400 << int(B2400);
        QTest::newRow("empty") << QString() << 2400 << int(B2400);
    }
    void displayRate()
    {
        QFETCH(QString, stored);
        QFETCH(int, rate);
        QFETCH(int, lineSpeed);
        QCOMPARE(Devices::PoleDisplayBaudRate(stored), rate);

        // The line settings are read while the port is open: right after the
        // value arrives, during the wait before the lamp code. The line runs
        // with XON/XOFF flow control both ways.
        Pty pty;
        QVERIFY(pty.isOpen());
        // The starting value matches no expected speed, so a watcher that times out or cannot read
        // the settings fails the comparison below.
        int seen = -1;
        tcflag_t inputFlags = 0;
        // ShowPoleDisplay returns only when it is done, so the settings have to be read from a
        // second thread. It waits up to 3 seconds for the first bytes and leaves them unread.
        std::thread watcher([&] {
            pollfd p{pty.master(), POLLIN, 0};
            if (poll(&p, 1, 3000) <= 0) return;
            termios t{};
            if (tcgetattr(pty.master(), &t) != 0) return;
            seen = int(cfgetospeed(&t));
            inputFlags = t.c_iflag;
        });
        const bool sent = ShowPoleDisplay(pty.path(), stored, QStringLiteral("1"), QStringLiteral("8"));
        // Joining comes before any check for two reasons: seen and inputFlags are written by the
        // thread, and a QVERIFY that returned early would destroy a running std::thread, which
        // ends the whole program.
        watcher.join();
        QVERIFY(sent);
        QCOMPARE(seen, lineSpeed);
        QCOMPARE(inputFlags & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    }

    void displayFailureGivesFalse_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("port");
        QTest::newRow("no such device") << false << QStringLiteral("/dev/pole-display-absent");
        QTest::newRow("no such COM port") << false << QStringLiteral("COM250");
        // The path of a pseudo-terminal is known only once it has been opened, so this row leaves
        // the port empty and the test fills it in.
        QTest::newRow("port in use") << true << QString();
    }
    void displayFailureGivesFalse()
    {
        QFETCH(bool, busy);
        QFETCH(QString, port);
        Pty pty;
        QSerialPort holder;
        if (busy) {
            QVERIFY(pty.isOpen());
            port = pty.path();
            holder.setPortName(port);
            // QSerialPort opens a port for exclusive use, so while holder has it the display's own
            // attempt must fail.
            QVERIFY(holder.open(QIODevice::ReadWrite));
        }
        QVERIFY(!ShowPoleDisplay(port, QStringLiteral("2400"), QStringLiteral("1"), QStringLiteral("12.00")));
        if (busy) {
            holder.close();
            // The refused call must not have slipped any bytes onto the line that another user was
            // holding.
            QCOMPARE(pty.received(), QByteArray());
        }
    }

    // ------------------------------------------------------------ card reader

    void cardArguments_data()
    {
        // The port is the number after COM, so COM12 gives 12 with no shift to a count from 0 as
        // displayPortPath has. Text that is no number, or no text, gives port 1 and 9600.
        QTest::addColumn<QString>("icCom");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("icRate");
        QTest::addColumn<int>("rate");
        QTest::newRow("COM3 at 9600") << QStringLiteral("COM3") << 3 << QStringLiteral("9600") << 9600;
        QTest::newRow("COM12 at 19200") << QStringLiteral("COM12") << 12 << QStringLiteral("19200") << 19200;
        QTest::newRow("texts that are no numbers")
            << QStringLiteral("COMA") << 1 << QStringLiteral("高速") << 9600;
        QTest::newRow("nothing stored") << QString() << 1 << QString() << 9600;
    }
    void cardArguments()
    {
        QFETCH(QString, icCom);
        QFETCH(int, port);
        QFETCH(QString, icRate);
        QFETCH(int, rate);
        QCOMPARE(Devices::CardReaderPort(icCom), port);
        QCOMPARE(Devices::CardReaderBaudRate(icRate), rate);
    }

    void cardLibraryOnlyForReaderTypes_data()
    {
        // Only the exact texts "2" and "3" lead to a library. "2 " is not trimmed, a longer text
        // starting with 2 is not cut short, and "bare" is refused although librwck_bare.so is a
        // name another test here loads.
        QTest::addColumn<QString>("icType");
        QTest::addColumn<QString>("library"); // empty: nothing is loaded
        QTest::newRow("2 contact IC") << QStringLiteral("2") << programFile(QStringLiteral("librwck_2.so"));
        QTest::newRow("3 contactless") << QStringLiteral("3") << programFile(QStringLiteral("librwck_3.so"));
        QTest::newRow("0 magnetic stripe") << QStringLiteral("0") << QString();
        QTest::newRow("1 ID card") << QStringLiteral("1") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("another library") << QStringLiteral("bare") << QString();
        QTest::newRow("a path") << QStringLiteral("2/../../../tmp/x") << QString();
        QTest::newRow("2 with a blank") << QStringLiteral("2 ") << QString();
    }
    void cardLibraryOnlyForReaderTypes()
    {
        QFETCH(QString, icType);
        QFETCH(QString, library);
        QCOMPARE(Devices::CardLibraryPath(icType), library);

        // The scripted reader notes which library each call asks for, so the choice of path can be
        // checked without loading anything.
        ScriptedReader reader;
        reader.readResult = 0;
        QString cardNo = QStringLiteral("kept");
        const int read = ReadICCardNo(icType, 1, 9600, Devices::DefaultCardKey, cardNo);
        const int made = MakeICCard(icType, QStringLiteral("8800"), 1, 9600, QStringLiteral("B8E2D7"),
                                    Devices::DefaultCardKey, QStringLiteral("1"));
        if (library.isEmpty()) {
            // With nothing in reader.loaded, the -1 comes from the card type alone, before the
            // reader was asked, and cardNo keeps its old text.
            QCOMPARE(read, -1);
            QCOMPARE(made, -1);
            QCOMPARE(cardNo, QStringLiteral("kept"));
            QCOMPARE(reader.loaded, QStringList());
        } else {
            // One entry comes from the read and one from the write, so both functions must choose
            // the same file for a type.
            QCOMPARE(reader.loaded, QStringList({library, library}));
        }
    }

    void readsCardNumber_data()
    {
        QTest::addColumn<QByteArray>("card"); // what the library answers; null: no card
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("cardNo");
        QTest::newRow("card on the reader") << QByteArray("880012345") << 0 << QStringLiteral("880012345");
        QTest::newRow("no card") << QByteArray() << -1 << QStringLiteral("kept");
    }
    void readsCardNumber()
    {
        QFETCH(QByteArray, card);
        QFETCH(int, result);
        QFETCH(QString, cardNo);
        // A null array leaves the variable unset, which is how the test library is told that there
        // is no card.
        if (!card.isNull()) qputenv("RWCK_TEST_CARD", card);

        QString read = QStringLiteral("kept");
        QCOMPARE(ReadICCardNo(QStringLiteral("2"), 12, 19200, Devices::DefaultCardKey, read), result);
        QCOMPARE(read, cardNo);
        // The log holds exactly one line, so the library was called once, with port, rate and key
        // in that order, whether or not a card was there.
        QCOMPARE(cardCalls(), QStringList(QStringLiteral("GetICCardNO|12|19200|3A7C91E4B25D")));
    }

    void makesCard_data()
    {
        // The library's own code is handed on unchanged, so 17 comes back as 17 and is not folded
        // into the -1 used when no library can be called.
        QTest::addColumn<QByteArray>("libraryResult");
        QTest::addColumn<int>("result");
        QTest::newRow("written") << QByteArray("0") << 0;
        QTest::newRow("library error code") << QByteArray("17") << 17;
    }
    void makesCard()
    {
        QFETCH(QByteArray, libraryResult);
        QFETCH(int, result);
        qputenv("RWCK_TEST_MAKE_RESULT", libraryResult);

        QCOMPARE(MakeICCard(QStringLiteral("2"), QStringLiteral("880012345"), 3, 9600,
                            QStringLiteral("B8E2D7"), QStringLiteral("A1B2C3"), QStringLiteral("1")),
                 result);
        // Card number, port, rate and the two keys all differ, so arguments passed in the wrong
        // order would show in the logged line.
        QCOMPARE(cardCalls(), QStringList(QStringLiteral("MakeCard|880012345|3|9600|B8E2D7|A1B2C3|1")));
    }

    void missingLibraryOrExport_data()
    {
        // The two rows fail at different steps: the first file cannot be loaded at all, while the
        // second loads but lacks the functions looked up in it.
        QTest::addColumn<QString>("library");
        QTest::newRow("no library") << programFile(QStringLiteral("librwck_absent.so"));
        QTest::newRow("library without the exports") << programFile(QStringLiteral("librwck_bare.so"));
    }
    void missingLibraryOrExport()
    {
        QFETCH(QString, library);
        // A card is made available so that the -1 cannot be mistaken for the answer to an empty
        // reader.
        qputenv("RWCK_TEST_CARD", "880012345");
        // Any Qt warning fails the test, so a missing library has to be handled quietly and
        // reported by the result alone.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));

        // The real reader is called directly with a path, because ReadICCardNo and MakeICCard take
        // a card type and could never be led to these files.
        LibraryCardReader reader;
        QString cardNo = QStringLiteral("kept");
        QCOMPARE(reader.readCardNo(library, 1, 9600, Devices::DefaultCardKey, cardNo), -1);
        QCOMPARE(reader.makeCard(library, QStringLiteral("8800"), 1, 9600, QStringLiteral("B8E2D7"),
                                 Devices::DefaultCardKey, QStringLiteral("1")),
                 -1);
        QCOMPARE(cardNo, QStringLiteral("kept"));
    }

    void missingReaderLibraryOfItsType()
    {
        // States what the test depends on: type 3 is a valid reader type whose library is not
        // beside the test program. The call therefore passes the type check and fails only when
        // the library is loaded.
        QVERIFY(!QFile::exists(programFile(QStringLiteral("librwck_3.so"))));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QString cardNo = QStringLiteral("kept");
        QCOMPARE(ReadICCardNo(QStringLiteral("3"), 1, 9600, Devices::DefaultCardKey, cardNo), -1);
        QCOMPARE(MakeICCard(QStringLiteral("3"), QStringLiteral("8800"), 1, 9600, Devices::DefaultCardKey,
                            Devices::DefaultCardKey, QStringLiteral("1")),
                 -1);
        QCOMPARE(cardNo, QStringLiteral("kept"));
    }
};

SALON_TEST_MAIN(TestDevices)
#include "tst_devices.moc"
