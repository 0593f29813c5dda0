/*
 * Turns stored setting texts into device paths, rates and byte sequences, and sends them to the
 * counter's hardware. A call to one of the free functions at the end goes to the current drawer,
 * display or reader, which is the built-in one until install() changes the pointer. Each built-in
 * one opens its device or library, does one job and lets go before it returns. The current
 * pointers are plain shared state without a lock, so install() must not run beside a device call.
 */
#include "core/Devices.h"

#include "core/ErrorLog.h"
#include "core/ShopFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QRegularExpression>
#include <QSerialPort>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------- helpers

QString Devices::CashBoxDevice()
{
    return ReadIni(CashBoxSection, CashBoxKey, DefaultCashBoxDevice);
}

QByteArray Devices::CashBoxCommand()
{
    // The length 5 must be given: the third byte is zero, and a length measured from the text
    // would stop after two bytes.
    return QByteArray("\x1B\x70\x00\x3C\xFF", 5);
}

QString Devices::SerialPortPath(const QString &portName)
{
    // The match is case-sensitive and covers the whole name. "COM3" becomes /dev/ttyS2, while
    // "com3", "COM0" and a number too large for int fall through and are returned unchanged.
    static const QRegularExpression com(QStringLiteral("^COM([0-9]+)$"));
    const QRegularExpressionMatch match = com.match(portName);
    if (match.hasMatch()) {
        bool ok = false;
        const int number = match.captured(1).toInt(&ok);
        if (ok && number >= 1) return QStringLiteral("/dev/ttyS") + QString::number(number - 1);
    }
    return portName;
}

int Devices::PoleDisplayBaudRate(const QString &rateText)
{
    bool ok = false;
    const int rate = rateText.toInt(&ok);
    return ok ? rate : 2400;
}

QList<QByteArray> Devices::PoleDisplayMessages(const QString &mode, const QString &value)
{
    // Clearing is a single message. Otherwise there are two: mode "2" with value "12.50" gives
    // nine bytes (ESC, QA, the five characters, CR) and then three (ESC, s, 2).
    if (mode == QLatin1String("6")) return {QByteArray("\x0C")};
    return {QByteArray("\x1BQA") + value.toLatin1() + '\r', QByteArray("\x1Bs") + mode.toLatin1()};
}

int Devices::CardReaderPort(const QString &icCom)
{
    bool ok = false;
    // The first three characters are dropped unread, so a text of three or fewer leaves nothing to
    // convert and gives port 1.
    const int port = icCom.mid(3).toInt(&ok);
    return ok ? port : 1;
}

int Devices::CardReaderBaudRate(const QString &icRate)
{
    bool ok = false;
    const int rate = icRate.toInt(&ok);
    return ok ? rate : 9600;
}

bool Devices::CardReaderUsesLibrary(const QString &icType)
{
    return icType == QLatin1String("2") || icType == QLatin1String("3");
}

QString Devices::CardLibraryPath(const QString &icType)
{
    if (!CardReaderUsesLibrary(icType)) return QString();
    // Type "3" gives librwck_3.so beside the executable. The application object must exist by now,
    // since it supplies the folder.
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("librwck_") + icType + QStringLiteral(".so"));
}

// ---------------------------------------------------------------- instances

namespace {
// The built-in devices last as long as the program, and install() falls back to them on null, so
// the current pointers are never null. An installed object is only pointed at: it must outlive its
// use, or be replaced first.
FileCashDrawer fileDrawer;
CashDrawer *currentDrawer = &fileDrawer;

SerialPoleDisplay serialDisplay;
PoleDisplay *currentDisplay = &serialDisplay;

LibraryCardReader libraryReader;
CardReader *currentReader = &libraryReader;
} // namespace

CashDrawer &CashDrawer::instance()
{
    return *currentDrawer;
}

void CashDrawer::install(CashDrawer *drawer)
{
    currentDrawer = drawer ? drawer : &fileDrawer;
}

PoleDisplay &PoleDisplay::instance()
{
    return *currentDisplay;
}

void PoleDisplay::install(PoleDisplay *display)
{
    currentDisplay = display ? display : &serialDisplay;
}

CardReader &CardReader::instance()
{
    return *currentReader;
}

void CardReader::install(CardReader *reader)
{
    currentReader = reader ? reader : &libraryReader;
}

// ---------------------------------------------------------------- cash drawer

bool FileCashDrawer::open()
{
    const QString path = Devices::CashBoxDevice();
    const QByteArray name = QFile::encodeName(path);
    // Lets each failure below be logged and returned in one step. The callers build the reason
    // text from errno before this body runs, so the logging cannot change the errno they report.
    auto fail = [&](const QString &why) {
        ErrorLog::write(QStringLiteral("钱箱 %1: %2").arg(path, why));
        return false;
    };
    // Never created, never truncated: no O_CREAT, no O_TRUNC. Non-blocking,
    // so a pipe without a reader fails at once instead of hanging the counter.
    const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Closes the descriptor on every return below, the failed ones included.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Only a device takes the command: a setting that names a regular file
    // (the database, a document) leaves it untouched.
    struct stat st{};
    // Asks about the open descriptor, not the path, so the object checked is the one that gets
    // written to.
    if (::fstat(fd, &st) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) return fail(QStringLiteral("not a device"));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const QByteArray command = Devices::CashBoxCommand();
    qsizetype done = 0;
    // One write may take only part of the command. If it takes 2 of the 5 bytes, the next round
    // starts at offset 2 and offers the other 3.
    while (done < command.size()) {
        const ssize_t n = ::write(fd, command.constData() + done, size_t(command.size() - done));
        // A signal interrupted the call before it wrote anything; done is unchanged, so the same
        // bytes are offered again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
        done += n;
    }
    return true;
}

// ---------------------------------------------------------------- pole display

namespace {
// QSerialPort::write only fills a buffer, so the loop waits until that is empty. Each wait lasts
// at most 1000 ms; a timeout or error ends the whole message with false.
bool sendAll(QSerialPort &port, const QByteArray &bytes)
{
    if (port.write(bytes) != bytes.size()) return false;
    while (port.bytesToWrite() > 0)
        if (!port.waitForBytesWritten(1000)) return false;
    return true;
}
} // namespace

bool SerialPoleDisplay::show(const QString &port, const QString &rate, const QString &mode,
                             const QString &value)
{
    QSerialPort serial;
    serial.setPortName(Devices::SerialPortPath(port));
    serial.setBaudRate(Devices::PoleDisplayBaudRate(rate));
    serial.setDataBits(QSerialPort::Data8);
    serial.setParity(QSerialPort::NoParity);
    serial.setStopBits(QSerialPort::OneStop);
    serial.setFlowControl(QSerialPort::SoftwareControl); // XON/XOFF, as the displays expect
    // open() applies the settings made above to the port.
    if (!serial.open(QIODevice::WriteOnly)) return false;
    QThread::msleep(10);

    const QList<QByteArray> messages = Devices::PoleDisplayMessages(mode, value);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        // The pause falls between messages and not before the first. Two messages therefore cost
        // 10 + 50 + 10 = 70 ms of sleep, and the single clearing message 20 ms.
        if (i > 0) QThread::msleep(50);
        // On this early return the destructor of serial closes the port.
        if (!sendAll(serial, messages.at(i))) return false;
    }
    QThread::msleep(10);
    serial.close();
    return true;
}

// ---------------------------------------------------------------- card reader

namespace {
// The exports, with the C calling convention.
using GetICCardNOFn = int (*)(int port, int rate, char *key, char **cardNo, int *, int *);
using MakeCardFn = int (*)(char *cardNo, int port, int rate, char *currentKey, char *newKey, char *mode);
} // namespace

int LibraryCardReader::readCardNo(const QString &libraryPath, int port, int rate, const QString &key,
                                  QString &cardNo)
{
    QLibrary library(libraryPath);
    if (!library.load()) return -1;
    // Stays -1 unless the library reports 0, so its other result codes are all folded into -1
    // here, unlike in makeCard.
    int result = -1;
    // The cast checks nothing: the alias must match the real export in arguments and calling
    // convention. A null address means the export is missing, and the -1 stands.
    if (auto getCardNo = reinterpret_cast<GetICCardNOFn>(library.resolve("GetICCardNO"))) {
        // The export takes a writable char pointer, so it gets a local copy that lives through the
        // call and not the caller's text.
        QByteArray keyText = key.toUtf8();
        char *number = nullptr;
        int unused1 = 0;
        int unused2 = 0;
        if (getCardNo(port, rate, keyText.data(), &number, &unused1, &unused2) == 0) {
            cardNo = QString::fromUtf8(number); // the library's memory: copy before unloading
            result = 0;
        }
    }
    // The destructor of QLibrary does not unload, so this call is what releases the library.
    library.unload();
    return result;
}

int LibraryCardReader::makeCard(const QString &libraryPath, const QString &cardNo, int port, int rate,
                                const QString &currentKey, const QString &newKey, const QString &mode)
{
    QLibrary library(libraryPath);
    if (!library.load()) return -1;
    int result = -1;
    // Inside this block the local makeCard hides the method of the same name, so the call below
    // goes to the library.
    if (auto makeCard = reinterpret_cast<MakeCardFn>(library.resolve("MakeCard"))) {
        QByteArray number = cardNo.toUtf8();
        QByteArray current = currentKey.toUtf8();
        QByteArray next = newKey.toUtf8();
        QByteArray modeText = mode.toUtf8();
        // The library's own code is passed on unchanged; a -1 from it looks the same as a missing
        // library or export.
        result = makeCard(number.data(), port, rate, current.data(), next.data(), modeText.data());
    }
    library.unload();
    return result;
}

// ---------------------------------------------------------------- the calls

bool OpenCashBox()
{
    try {
        return CashDrawer::instance().open();
    } catch (...) {
        // Catches every type of exception, so an installed drawer that throws looks to the caller
        // like one that reports failure.
        return false;
    }
}

bool ShowPoleDisplay(const QString &port, const QString &rate, const QString &mode, const QString &value)
{
    try {
        return PoleDisplay::instance().show(port, rate, mode, value);
    } catch (...) {
        return false;
    }
}

int ReadICCardNo(const QString &icType, int port, int rate, const QString &key, QString &cardNo)
{
    const QString path = Devices::CardLibraryPath(icType);
    // An empty path means the type has no library, so the reader is not called. There is no catch
    // here: what a reader throws reaches the caller.
    if (path.isEmpty()) return -1;
    return CardReader::instance().readCardNo(path, port, rate, key, cardNo);
}

int MakeICCard(const QString &icType, const QString &cardNo, int port, int rate, const QString &currentKey,
               const QString &newKey, const QString &mode)
{
    const QString path = Devices::CardLibraryPath(icType);
    if (path.isEmpty()) return -1;
    return CardReader::instance().makeCard(path, cardNo, port, rate, currentKey, newKey, mode);
}
