#pragma once
// Stand-ins for the counter devices. Each installs itself for its life and
// records what the program asked of it.
#include "core/Devices.h"

#include <QList>
#include <QStringList>

// The cash drawer and the pole display: counts the kicks and keeps every
// message shown (port, rate, mode, value).
class RecordingDevices final : public CashDrawer, public PoleDisplay
{
public:
    RecordingDevices();
    ~RecordingDevices() override;
    bool open() override;
    bool show(const QString &port, const QString &rate, const QString &mode, const QString &value) override;

    int kicks = 0;
    QList<QStringList> shown;
};

// The card reader: keeps the library of every call and the arguments of each
// card written, and answers the writes from a script (0 when it runs out).
// A read gives `readResult` and, on 0, `readNumber`.
class ScriptedReader final : public CardReader
{
public:
    ScriptedReader();
    ~ScriptedReader() override;
    int readCardNo(const QString &libraryPath, int port, int rate, const QString &key, QString &cardNo) override;
    int makeCard(const QString &libraryPath, const QString &cardNo, int port, int rate, const QString &currentKey,
                 const QString &newKey, const QString &mode) override;
    // The card numbers written, in order.
    QStringList cardNos() const;

    int readResult = -1;
    QString readNumber;
    QList<int> results;
    QStringList loaded;       // the library path of every call
    QList<QStringList> calls; // writes: library file name, card number, port, rate, keys, mode
};
