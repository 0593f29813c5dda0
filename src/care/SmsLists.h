#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The recipient list of the SMS window: who the message goes to, drawn from
// members, walk-in bills, card operations and hair records, with the typed,
// imported and exported numbers; the length count of the message; and the
// sending service the windows hand a text and numbers to.
namespace Sms {

// ---- the message ---------------------------------------------------------------------------
inline const int MaxMessageBytes = 400; // GBK bytes of the message box

// The length count of a message: each GBK byte from 0x21 to 0x7E counts 1,
// the bytes above 0x7E count half (rounded down, over the whole text), blanks
// and control characters nothing.
int TextLength(const QString &text);
// "发送内容: 字数统计" + count + "个. "
QString LengthCaption(int count);
// The longest start of the text that fits in `maxBytes` GBK bytes, never
// cutting a character in two.
QString FitToBytes(const QString &text, int maxBytes = MaxMessageBytes);

// The trade variants that hide the dye and perm extractions.
bool HidesHairRecordButtons(const QString &tradeVariant);

// ---- the recipients -------------------------------------------------------------------------
struct Recipient
{
    QString name;
    QString sex; // shown text: "男", "女" or one blank
    QString birthday;
    QString phone;
    QString date;
    QString points;
    bool selected = false;
};

// "男" for "1001", "女" for "1002", one blank for anything else.
QString SexText(const QString &code);

class RecipientList
{
public:
    struct Filled
    {
        int found = 0;      // rows the extraction returned
        int duplicates = 0; // rows skipped because their phone was listed already
    };

    // Empties the list and takes the rows in order; a row whose phone is in
    // the list already is skipped and counted. Every row starts unselected.
    Filled fill(const QList<Recipient> &rows);
    // Adds a typed number that is not listed yet, with only the phone. False
    // for an empty or listed number.
    bool addPhone(const QString &phone);
    // Empties the list and adds every line as a recipient with only the phone,
    // unchanged and without a duplicate test.
    void importLines(const QStringList &lines);

    void toggle(int row);
    void setAllSelected(bool selected);
    // Removes every selected row.
    void removeSelected();

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const Recipient &at(int row) const { return m_rows[row]; }
    int selectedCount() const;
    bool contains(const QString &phone) const;
    QStringList phones() const; // every row, in order
    QStringList selectedPhones() const;

private:
    QList<Recipient> m_rows;
};

// The caption lines of the list.
QString FoundCaption(int found);         // "查询结果：N个记录", "查询结果：0 个记录 " when none
QString SelectedCaption(int selected);   // "选定：N 个记录 "
QString DuplicateCaption(int duplicates); // "重复电话：N 个记录 "

// Phone files: one number per line. Reading keeps every line, an empty last
// line included; writing puts one phone a line.
QStringList ReadPhoneFile(const QString &path, QString *error = nullptr);
bool WritePhoneFile(const QString &path, const QStringList &phones, QString *error = nullptr);

// ---- the extractions ------------------------------------------------------------------------
enum class Extraction {
    Members,        // "提取会员"
    BirthdayToday,  // "今日生日会员"
    WalkIns,        // "提取全部散客"
    AllCustomers,   // "提取全部顾客"
    NoVisit,        // "没有消费会员"
    CardIssued,     // "提取会员办卡"
    ItemBuyers,     // "项目消费顾客"
    DyeRecords,     // "染发资料顾客"
    PermRecords,    // "烫发资料顾客"
    LowBalance,     // "会员余额不足"
    LowCounts,      // "会员余次不足"
    Expiring,       // "会员即将到期"
    ByCardType,     // "提取分类会员"
};

struct Filter
{
    QStringList sexes;  // sex codes ("1001", "1002") where the extraction asks for them
    QDate from, to;     // both days included
    QString itemCode;   // service item of ItemBuyers
    QString cardType;   // card type of ByCardType; empty for every type
    QDate today;        // BirthdayToday; Expiring counts from the clock's now
};

// The whole months between two days, shown beside the dates of a filter
// (0 when `to` is not a month after `from`).
int WholeMonths(const QDate &from, const QDate &to);

// The rows of one extraction, in the order the list takes them. The
// thresholds TX_KYE, TX_KYC and TX_KDQ come from the settings store. Raises
// DbError, or AppError for a threshold that is not a number.
QList<Recipient> Extract(const QSqlDatabase &db, Extraction kind, const Filter &filter);

// ---- sending ----------------------------------------------------------------------------------
// The message-sending service. Nothing in this program transmits a message:
// the windows hand the text and the numbers to the service installed here.
class Sender
{
public:
    virtual ~Sender() = default;
    // Whether this machine can send at all.
    virtual bool available() const = 0;
    // Hands over one text for the numbers; false when nothing was sent.
    virtual bool send(const QString &text, const QStringList &phones) = 0;
    // Asks a running send to stop.
    virtual void stop() = 0;
};

// The stand-in of a machine without a gateway: records what would have been
// sent and sends nothing.
class RecordingSender final : public Sender
{
public:
    struct Message
    {
        QString text;
        QStringList phones;
    };
    bool available() const override { return false; }
    bool send(const QString &text, const QStringList &phones) override;
    void stop() override { ++stops; }
    QList<Message> messages;
    int stops = 0;
};

Sender &CurrentSender();
// Installs a sender (not owned); nullptr returns to the stand-in.
void InstallSender(Sender *sender);

// What the user is told after a hand-over the service could not send.
inline const QString NotAvailableText =
    QStringLiteral("本机没有可用的短信发送服务，短信未发送。");
inline const QString SendFailedText = QStringLiteral("短信发送失败。");
inline const QString NothingToSendText = QStringLiteral("没有要发送的号码。");

// Hands the text and the numbers to the current sender. Returns the message
// the user is shown afterwards: empty when it was sent.
QString HandOver(const QString &text, const QStringList &phones);

} // namespace Sms
