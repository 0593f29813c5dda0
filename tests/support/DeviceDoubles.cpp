/*
 * Replaces the counter devices with doubles that register themselves in their constructors and
 * answer the program's calls from public fields the test sets or reads. Each destructor installs
 * null instead of what was there before, so keep one double of a kind alive at a time.
 */
#include "support/DeviceDoubles.h"

#include <QFileInfo>

RecordingDevices::RecordingDevices()
{
    CashDrawer::install(this);
    PoleDisplay::install(this);
}

RecordingDevices::~RecordingDevices()
{
    CashDrawer::install(nullptr);
    PoleDisplay::install(nullptr);
}

bool RecordingDevices::open()
{
    ++kicks;
    return true;
}

bool RecordingDevices::show(const QString &port, const QString &rate, const QString &mode, const QString &value)
{
    shown << QStringList{port, rate, mode, value};
    return true;
}

ScriptedReader::ScriptedReader()
{
    CardReader::install(this);
}

ScriptedReader::~ScriptedReader()
{
    CardReader::install(nullptr);
}

int ScriptedReader::readCardNo(const QString &libraryPath, int, int, const QString &, QString &cardNo)
{
    loaded.append(libraryPath);
    // On any other result the caller's `cardNo` stays as it was.
    if (readResult == 0) cardNo = readNumber;
    return readResult;
}

int ScriptedReader::makeCard(const QString &libraryPath, const QString &cardNo, int port, int rate,
                             const QString &currentKey, const QString &newKey, const QString &mode)
{
    loaded.append(libraryPath);
    calls.append(QStringList{QFileInfo(libraryPath).fileName(), cardNo, QString::number(port), QString::number(rate),
                             currentKey, newKey, mode});
    // Each write uses up the first entry: with {5, 0} the first write returns 5, later ones 0.
    return results.isEmpty() ? 0 : results.takeFirst();
}

QStringList ScriptedReader::cardNos() const
{
    QStringList out;
    // Entry 1 is the card number in the list makeCard stores.
    for (const QStringList &c : calls) out.append(c.at(1));
    return out;
}
