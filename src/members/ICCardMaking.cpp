/*
 * Writes card numbers to IC cards through the reader library, singly or from a generated list.
 * ReadReaderSettings takes one snapshot of the reader setup, which the caller hands to MakeSingle
 * or MakeBatch; GenerateNumbers can supply the batch's list. Each write ends in WriteCard, whose
 * code, 0 for success, decides the message and the Outcome. MakeBatch calls MakeSingle for every
 * card, so the messages of a single write also pace a batch. Nothing is remembered between calls.
 */
#include "members/ICCardMaking.h"

#include "core/Devices.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"

#include <algorithm>

namespace ICCardMaking {

namespace {
const QString ContactlessType = QStringLiteral("3");
const QString MakeMode = QStringLiteral("1");

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

bool allDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Adds one to a decimal number held as text, so a start code of any length
// counts on without overflow.
void increment(QString &digits)
{
    // From the last digit leftwards, a 9 becomes 0 and carries on, while another digit takes the
    // one and ends the walk: "1299" becomes "1300".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
        digits[i] = QLatin1Char('0');
    }
    // Reached only when all digits were 9: "999" is "000" by now and becomes "1000".
    digits.prepend(QLatin1Char('1'));
}
} // namespace

ReaderSettings ReadReaderSettings(TDM &dm)
{
    ReaderSettings s;
    s.icType = dm.GetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("0"));
    s.port = Devices::CardReaderPort(dm.GetTextParam(QStringLiteral("IC_COM"), QStringLiteral("COM1")));
    s.rate = Devices::CardReaderBaudRate(dm.GetSysParam(QStringLiteral("IC_ICRATE"), QStringLiteral("9600")));
    s.key = dm.GetTextParam(QStringLiteral("IC_ICPWD"), Devices::DefaultCardKey);
    // The defaults above may not cover a setting stored as empty text, so an empty key falls back
    // here too.
    if (s.key.isEmpty()) s.key = Devices::DefaultCardKey;
    return s;
}

int ReadCardNumber(TDM &dm, QString &cardNo)
{
    const ReaderSettings s = ReadReaderSettings(dm);
    return ReadICCardNo(s.icType, s.port, s.rate, s.key, cardNo);
}

int PasswordLength(const QString &icType)
{
    return icType == ContactlessType ? 12 : 6;
}

QString PresetPassword(const QString &icType)
{
    return icType == ContactlessType ? Devices::DefaultCardKey : QStringLiteral("B8E2D7");
}

QString CleanPassword(const QString &typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed)
        if (isHexDigit(c)) out.append(c);
    return out;
}

QStringList GenerateNumbers(const QString &prefix, const QString &startCode, int quantity, bool skip4, bool skip7)
{
    QStringList numbers;
    if (startCode.isEmpty() || !allDigits(startCode)) return numbers;
    // The zeros are a fixed text, not padding: "0098" splits into "00" and "98", and two steps
    // later gives "00100", one digit longer.
    qsizetype first = 0;
    while (first < startCode.size() && startCode[first] == QLatin1Char('0')) ++first;
    if (first == startCode.size()) return numbers; // only zeros: no number part
    const QString zeros = startCode.left(first);
    QString n = startCode.mid(first);

    quantity = std::clamp(quantity, 0, MaxQuantity);
    // Counting on in the loop header keeps `continue` from repeating a number: start 3, quantity 3
    // and skip4 give 3 and 5.
    for (int i = 0; i < quantity; ++i, increment(n)) {
        if (skip4 && n.contains(QLatin1Char('4'))) continue;
        if (skip7 && n.contains(QLatin1Char('7'))) continue;
        numbers.append(prefix + zeros + n);
    }
    return numbers;
}

int WriteCard(const ReaderSettings &settings, const QString &cardNo, const QString &password)
{
    // Password and key are both plain text, so the compiler would not notice if their places were
    // exchanged.
    return MakeICCard(settings.icType, cardNo, settings.port, settings.rate, password, settings.key, MakeMode);
}

QString FailureText(int result)
{
    return QStringLiteral("写卡失败 :") + QStringLiteral("操作失败:") + QString::number(result);
}

Outcome MakeSingle(const ReaderSettings &settings, const QString &cardNo, const QString &password)
{
    if (cardNo.isEmpty()) {
        ShowInfo(MissingCardNoText);
        return Outcome::MissingCardNo;
    }
    const int result = WriteCard(settings, cardNo, password);
    if (result != 0) {
        ShowInfo(FailureText(result));
        return Outcome::Failed;
    }
    ShowInfo(WrittenText);
    return Outcome::Written;
}

QString SummaryText(const BatchResult &result)
{
    return QStringLiteral("批量制卡结束：成功 %1 张，失败 %2 张。").arg(result.written).arg(result.failed);
}

BatchResult MakeBatch(const ReaderSettings &settings, const QStringList &numbers, const QString &password,
                      const std::function<void(qsizetype index)> &onCard)
{
    BatchResult done;
    // Returns before the summary, so an empty list shows no message.
    if (numbers.isEmpty()) return done;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        if (onCard) onCard(i);
        // An empty number in the list is not written and counts as failed.
        if (MakeSingle(settings, numbers.at(i), password) == Outcome::Written) {
            ++done.written;
            continue;
        }
        ++done.failed;
        // The question needs a further number: a failure on the last card goes straight to the
        // summary and leaves `stopped` false.
        if (i + 1 < numbers.size() && !AskYes(ContinueText)) {
            done.stopped = true;
            break;
        }
    }
    ShowInfo(SummaryText(done));
    return done;
}

} // namespace ICCardMaking
