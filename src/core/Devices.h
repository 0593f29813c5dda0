#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// The devices at the counter: the cash drawer, the customer pole display and
// the IC-card reader library. Each call acquires its device and releases it
// again; nothing stays open between calls. Whether a device is used at all is
// the callers' decision (QXSET, PXSET, IC_ICTYPE).
//
// Each device sits behind a small interface. The free functions at the end
// call the installed instance: the real one, or a double a test installed.
// The drawer and the display never raise: a device that fails gives false and
// the sale goes on.

// Argument helpers shared by the callers. They take the stored setting texts.
namespace Devices {

// Set.ini names this machine's cash-drawer device file: [DEVICE] CASHBOX,
// default /dev/usb/lp0 (a USB printer port; a parallel port is /dev/lp0).
inline const QString CashBoxSection = QStringLiteral("DEVICE");
inline const QString CashBoxKey = QStringLiteral("CASHBOX");
inline const QString DefaultCashBoxDevice = QStringLiteral("/dev/usb/lp0");
QString CashBoxDevice();

// ESC "p", drawer 0, on-time 60, off-time 255.
QByteArray CashBoxCommand();

// The device a stored port name opens: "COMn" is /dev/ttyS(n-1); any other
// text is a device path (/dev/ttyUSB0, a pseudo-terminal).
QString SerialPortPath(const QString &portName);

// The pole display's rate: the stored text as a number, 2400 when it is not one.
int PoleDisplayBaudRate(const QString &rateText);

// The pieces sent to the pole display, 50 ms apart. Mode "6" clears (0x0C);
// any other mode shows `value` (ESC "QA" value CR) and then lights the lamp
// named by `mode` (ESC "s" mode).
QList<QByteArray> PoleDisplayMessages(const QString &mode, const QString &value);

// The card reader's port number from IC_COM: the text after "COM" as a number,
// 1 when it is not one ("COM12" gives 12).
int CardReaderPort(const QString &icCom);

// The card reader's rate from IC_ICRATE: 9600 when the text is not a number.
int CardReaderBaudRate(const QString &icRate);

// The card key when IC_ICPWD is not stored.
inline const QString DefaultCardKey = QStringLiteral("3A7C91E4B25D");

// Only the contact ("2") and contactless ("3") readers work through a library.
bool CardReaderUsesLibrary(const QString &icType);

// librwck_<type>.so in the program's folder for types "2" and "3"; empty for
// any other type, so no other stored value can choose a library to load.
QString CardLibraryPath(const QString &icType);

} // namespace Devices

// Kicks the cash drawer.
class CashDrawer
{
public:
    virtual ~CashDrawer() = default;
    // True when the command was written.
    virtual bool open() = 0;

    static CashDrawer &instance();
    // Installs `drawer` (not owned); nullptr restores the device-file drawer.
    static void install(CashDrawer *drawer);
};

// Writes the command to the device file named in Set.ini. Only a character
// device or a FIFO takes it: a missing path is never created, and a path that
// names a regular file (or a folder) is refused and left untouched. Failures
// are logged.
class FileCashDrawer final : public CashDrawer
{
public:
    bool open() override;
};

// Shows a value on the customer pole display.
class PoleDisplay
{
public:
    virtual ~PoleDisplay() = default;
    // True when the message was sent.
    virtual bool show(const QString &port, const QString &rate, const QString &mode,
                      const QString &value) = 0;

    static PoleDisplay &instance();
    // Installs `display` (not owned); nullptr restores the serial-port display.
    static void install(PoleDisplay *display);
};

// Opens the serial port for each message (8 data bits, no parity, one stop
// bit, no flow control), waits 10 ms, sends, waits 10 ms and closes it. The
// value travels as Latin-1 bytes. Blocks the calling thread about 70 ms.
class SerialPoleDisplay final : public PoleDisplay
{
public:
    bool show(const QString &port, const QString &rate, const QString &mode, const QString &value) override;
};

// Reads and writes member IC cards through a reader library.
class CardReader
{
public:
    virtual ~CardReader() = default;
    // 0 with `cardNo` set when a card number was read; -1 otherwise.
    virtual int readCardNo(const QString &libraryPath, int port, int rate, const QString &key,
                           QString &cardNo) = 0;
    // The library's result (0 on success); -1 when the library or its export is missing.
    virtual int makeCard(const QString &libraryPath, const QString &cardNo, int port, int rate,
                         const QString &currentKey, const QString &newKey, const QString &mode) = 0;

    static CardReader &instance();
    // Installs `reader` (not owned); nullptr restores the library reader.
    static void install(CardReader *reader);
};

// Loads the library for each call and releases it afterwards. The library
// exports, with the C calling convention:
//   int GetICCardNO(int port, int rate, char *key, char **cardNo, int *, int *);
//   int MakeCard(char *cardNo, int port, int rate, char *currentKey, char *newKey, char *mode);
// Texts cross as zero-terminated UTF-8. The card number the library returns is
// its own memory and is copied before the library is released.
class LibraryCardReader final : public CardReader
{
public:
    int readCardNo(const QString &libraryPath, int port, int rate, const QString &key,
                   QString &cardNo) override;
    int makeCard(const QString &libraryPath, const QString &cardNo, int port, int rate,
                 const QString &currentKey, const QString &newKey, const QString &mode) override;
};

// The counter's calls. OpenCashBox and ShowPoleDisplay give false on any
// failure and never raise.
bool OpenCashBox();
bool ShowPoleDisplay(const QString &port, const QString &rate, const QString &mode, const QString &value);

// `icType` is the stored IC_ICTYPE: only types "2" and "3" load a library;
// any other type gives -1 and loads nothing. `cardNo` is left alone unless a
// card number was read.
int ReadICCardNo(const QString &icType, int port, int rate, const QString &key, QString &cardNo);
int MakeICCard(const QString &icType, const QString &cardNo, int port, int rate, const QString &currentKey,
               const QString &newKey, const QString &mode);
