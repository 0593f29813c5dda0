#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class TDM;

// Writing card numbers onto blank IC cards through the card-reader library,
// one card at a time or for a generated list of numbers. Nothing here touches
// the database: a card made here is opened later like any other card.
namespace ICCardMaking {

// The reader settings, read at the moment of use.
struct ReaderSettings
{
    QString icType; // IC_ICTYPE
    int port = 1;   // from IC_COM
    int rate = 9600; // from IC_ICRATE
    QString key;    // IC_ICPWD: the key the card is given
};
ReaderSettings ReadReaderSettings(TDM &dm);
// Reads the number of the card on the reader with the shop's settings, as the
// member and deposit windows do: 0 and the number, or the library's error.
int ReadCardNumber(TDM &dm, QString &cardNo);

// The card password box: twelve hexadecimal digits for contactless cards
// (kind "3"), six for every other kind, with its preset.
int PasswordLength(const QString &icType);
QString PresetPassword(const QString &icType);
// Only hexadecimal digits stay in the card password box.
QString CleanPassword(const QString &typed);

// The list of card numbers: the leading zeros of the start code stay fixed
// in front of a running number that begins at the rest of the code; numbers
// whose digits hold a 4 or a 7 are skipped when asked and still use up the
// quantity. A start code that is empty, not all digits or only zeros gives
// no list. The quantity is taken within 0 to MaxQuantity.
inline constexpr int MaxQuantity = 50000;
inline constexpr int MaxPrefixLength = 5;
QStringList GenerateNumbers(const QString &prefix, const QString &startCode, int quantity, bool skip4,
                            bool skip7);

// One write: the library is given the typed card password as the card's
// current key and IC_ICPWD as its new key. 0 on success, else the library's code.
int WriteCard(const ReaderSettings &settings, const QString &cardNo, const QString &password);

inline const QString MissingCardNoText = QStringLiteral("请录入卡号");
inline const QString WrittenText = QStringLiteral("写卡完成。");
QString FailureText(int result);

enum class Outcome { MissingCardNo, Written, Failed };

// "单个制卡": refuses an empty number, writes the card and says how it went.
Outcome MakeSingle(const ReaderSettings &settings, const QString &cardNo, const QString &password);

// "批量制卡": writes each number as a single card. The message after each card
// holds the batch until the next blank card is on the reader. After a failed
// card the user chooses whether to go on. `onCard` is told which number is
// about to be written. The summary is shown at the end.
struct BatchResult
{
    int written = 0;
    int failed = 0;
    bool stopped = false; // the user ended it after a failure
};
inline const QString ContinueText = QStringLiteral("是否继续写下一张卡？");
QString SummaryText(const BatchResult &result);
BatchResult MakeBatch(const ReaderSettings &settings, const QStringList &numbers, const QString &password,
                      const std::function<void(qsizetype index)> &onCard = {});

} // namespace ICCardMaking
