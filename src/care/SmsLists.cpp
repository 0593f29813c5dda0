/*
 * Builds the list of phone numbers a text message goes to, measures the message and hands both to
 * a sender. Extract turns a filter into SQL for the chosen kind, and a shared reader maps the
 * result columns to recipients by position. RecipientList::fill then drops repeated phones, and
 * typed numbers, phone files and the selection work on that same list. HandOver is the last step:
 * it passes text and numbers to the installed sender, or to a recording one if none is installed,
 * and returns the message to show. The choice of sender is process-wide, while the recipients
 * belong to each RecipientList.
 */
#include "care/SmsLists.h"

#include "care/Birthdays.h"
#include "core/CardExpiry.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Errors.h"
#include "core/Reminders.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextStream>

namespace {
QByteArray toGbk(const QString &text)
{
    QStringEncoder gbk("GBK");
    return gbk.encode(text);
}

// The date part of a stored date, as the list shows it.
QString dayText(const QVariant &value)
{
    // Keeps the first ten characters, so "2024-05-01 13:20:00" becomes "2024-05-01"; a NULL gives
    // an empty text.
    return value.toString().left(10);
}

QString numberText(const QVariant &value)
{
    if (value.isNull()) return QString();
    return Rounding::PlainText(value.toDouble());
}

// "?, ?" for the sexes of a filter.
QString placeholders(int n)
{
    // For n = 0 the result is empty and the caller's list would read " IN ()", which is not valid
    // SQL. The extractions that filter by sex therefore return before running a statement when no
    // sex is chosen.
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

double threshold(const QString &key)
{
    // The setting is read with "0" as its default. With a threshold of 0 the balance extraction
    // lists only members whose K.KYE is negative.
    return Reminders::Threshold(key, DM->GetSysParam(key, QStringLiteral("0")));
}

// Rows of a statement whose columns are NAME, SEX, BDAY, TEL, DAY, KJF (any of
// them may be NULL in the statement).
QList<Sms::Recipient> rows(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    // Columns are read by position, not by name, so each SELECT passed in has to deliver six
    // columns in this order and put NULL where it has nothing. The values are bound to the
    // question marks in the order they stand in the list.
    QList<Sms::Recipient> out;
    QSqlQuery q = Db::Exec(db, sql, values);
    while (q.next()) {
        Sms::Recipient r;
        r.name = q.value(0).toString();
        r.sex = Sms::SexText(q.value(1).toString());
        r.birthday = dayText(q.value(2));
        r.phone = q.value(3).toString();
        r.date = dayText(q.value(4));
        r.points = numberText(q.value(5));
        out << r;
    }
    return out;
}

// The order must match the positions read in rows, and the statement using it has to name BASE_KH
// as K. K.MDATE lands in Recipient::date.
const QString MemberFields = QStringLiteral("K.NAME, K.SEX, K.BDAY, K.TEL, K.MDATE, K.KJF");
} // namespace

// ---- the message -------------------------------------------------------------------------------

int Sms::TextLength(const QString &text)
{
    // Bytes are counted, not characters. "Hi 你好" has 2 single bytes, a blank that is ignored and 4
    // high bytes, so it gives 2 + 4 / 2 = 4. The second byte of a GBK character may lie between
    // 0x40 and 0x7E and then counts as single: 丂 is 81 40 and gives 1 + 1 / 2 = 1, two of them 2 +
    // 2 / 2 = 3.
    int single = 0, high = 0;
    for (const char ch : toGbk(text)) {
        // Plain char may be signed; without the cast the bytes from 0x80 up would be negative and
        // fail both comparisons.
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x21 && b <= 0x7E) ++single;
        else if (b > 0x7E) ++high;
    }
    return single + high / 2;
}

QString Sms::LengthCaption(int count)
{
    return QStringLiteral("发送内容: 字数统计") + QString::number(count) + QStringLiteral("个. ");
}

QString Sms::FitToBytes(const QString &text, int maxBytes)
{
    if (toGbk(text).size() <= maxBytes) return text;
    QString out;
    int bytes = 0;
    for (int i = 0; i < text.size();) {
        // A character outside the basic plane takes two QChars. They are encoded together, since
        // half a surrogate pair is not a character and would be measured wrongly.
        const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString part = text.mid(i, len);
        const int n = int(toGbk(part).size());
        // Stops at the first character that does not fit instead of trying later, shorter ones, so
        // the result stays a start of the text. "你好" with maxBytes = 3 keeps 你 (2 bytes), as 好
        // would make 4.
        if (bytes + n > maxBytes) break;
        out += part;
        bytes += n;
        i += len;
    }
    return out;
}

bool Sms::HidesHairRecordButtons(const QString &tradeVariant)
{
    static const QStringList variants{QStringLiteral("718034.6"), QStringLiteral("QW715034.2"),
                                      QStringLiteral("PV6310427.1")};
    // The whole text has to match, case included; a longer variant that merely starts with one of
    // these is not hidden.
    return variants.contains(tradeVariant);
}

// ---- the recipients ----------------------------------------------------------------------------

QString Sms::SexText(const QString &code)
{
    if (code == QLatin1String("1001")) return QStringLiteral("男");
    if (code == QLatin1String("1002")) return QStringLiteral("女");
    return QStringLiteral(" ");
}

Sms::RecipientList::Filled Sms::RecipientList::fill(const QList<Recipient> &rows)
{
    m_rows.clear();
    Filled result;
    // Counted before duplicates are dropped, so found equals the rows kept plus duplicates. Phones
    // A, B, A give found 3, duplicates 1 and two rows in the list.
    result.found = int(rows.size());
    QSet<QString> seen;
    for (Recipient r : rows) {
        // The first row with a phone wins, which makes the order of the extraction matter: its
        // name, date and points are the ones shown. Phones are compared as exact text, so a blank
        // or a dash makes a different number.
        if (seen.contains(r.phone)) {
            ++result.duplicates;
            continue;
        }
        seen.insert(r.phone);
        r.selected = false;
        m_rows << r;
    }
    return result;
}

bool Sms::RecipientList::addPhone(const QString &phone)
{
    // The test for a listed number scans the whole list and compares exact text; nothing is
    // trimmed here.
    if (phone.isEmpty() || contains(phone)) return false;
    Recipient r;
    r.phone = phone;
    m_rows << r;
    return true;
}

void Sms::RecipientList::importLines(const QStringList &lines)
{
    m_rows.clear();
    for (const QString &line : lines) {
        Recipient r;
        r.phone = line;
        m_rows << r;
    }
}

void Sms::RecipientList::toggle(int row)
{
    // A row outside the list, such as -1, is ignored.
    if (row >= 0 && row < m_rows.size()) m_rows[row].selected = !m_rows[row].selected;
}

void Sms::RecipientList::setAllSelected(bool selected)
{
    for (Recipient &r : m_rows) r.selected = selected;
}

void Sms::RecipientList::removeSelected()
{
    // The remaining rows keep their order but move up, so row numbers held from before the call no
    // longer fit.
    m_rows.removeIf([](const Recipient &r) { return r.selected; });
}

int Sms::RecipientList::selectedCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Recipient &r) { return r.selected; }));
}

bool Sms::RecipientList::contains(const QString &phone) const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [&](const Recipient &r) { return r.phone == phone; });
}

QStringList Sms::RecipientList::phones() const
{
    // Numbers that came through importLines may repeat here, because that path makes no duplicate
    // test.
    QStringList out;
    for (const Recipient &r : m_rows) out << r.phone;
    return out;
}

QStringList Sms::RecipientList::selectedPhones() const
{
    QStringList out;
    for (const Recipient &r : m_rows)
        if (r.selected) out << r.phone;
    return out;
}

QString Sms::FoundCaption(int found)
{
    if (found == 0) return QStringLiteral("查询结果：0 个记录 ");
    return QStringLiteral("查询结果：") + QString::number(found) + QStringLiteral("个记录");
}

QString Sms::SelectedCaption(int selected)
{
    return QStringLiteral("选定：") + QString::number(selected) + QStringLiteral(" 个记录 ");
}

QString Sms::DuplicateCaption(int duplicates)
{
    return QStringLiteral("重复电话：") + QString::number(duplicates) + QStringLiteral(" 个记录 ");
}

QStringList Sms::ReadPhoneFile(const QString &path, QString *error)
{
    QFile file(path);
    // A failed open and an empty file both return an empty list. Only the failure writes to error,
    // so a caller telling them apart has to pass in an empty string.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    // Files written here are UTF-8; older ones may be GBK.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode returns a lazy result, and the conversion to QString is what runs it. With auto here,
    // hasError below would be asked before any byte had been decoded.
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = QStringDecoder("GBK").decode(bytes);
    // Splitting an empty text would give one empty line, and an empty file would then import one
    // blank recipient.
    if (text.isEmpty()) return {};
    // "138\r\n139\r\n" splits into "138\r", "139\r" and "", loses the carriage returns and then
    // the last entry, leaving two lines. "138\n\n" leaves "138" and one empty line. A carriage
    // return on its own does not separate lines.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // A final line break ends the last line; a line after it (even an empty
    // one) counts, as the file has it.
    if (text.endsWith(QLatin1Char('\n'))) lines.removeLast();
    return lines;
}

bool Sms::WritePhoneFile(const QString &path, const QStringList &phones, QString *error)
{
    QFile file(path);
    // Text mode writes "\r\n" on Windows; ReadPhoneFile opens without it and strips the carriage
    // return itself, so it reads either form. Truncate empties an existing file already at this
    // point.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (error) *error = file.errorString();
        return false;
    }
    QByteArray out;
    for (const QString &phone : phones) out += phone.toUtf8() + '\n';
    // write may only fill QFile's buffer. The flush brings out an error such as a full disk while
    // it can still be reported.
    if (file.write(out) != out.size() || !file.flush()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

// ---- the extractions ---------------------------------------------------------------------------

QList<Sms::Recipient> Sms::Extract(const QSqlDatabase &db, Extraction kind, const Filter &f)
{
    // Goes directly behind a column name, which arg then repeats: "D.RU_DATE" becomes "D.RU_DATE
    // >= ? AND D.RU_DATE < ?". The upper bound is exclusive, so the value DayEnd gives for f.to is
    // itself outside the range.
    const QString range = QStringLiteral(" >= ? AND %1 < ?");
    // Appends the two values for one use of range. It has to be called at the point where those
    // marks stand among the others of the statement.
    auto dayRange = [&](QVariantList &values) {
        values << DateUtil::ToDb(f.from) << DateUtil::DayEnd(f.to);
    };
    QVariantList sexes;
    for (const QString &s : f.sexes) sexes << s;
    const QString sexIn = QStringLiteral(" IN (") + placeholders(int(sexes.size())) + QStringLiteral(")");

    switch (kind) {
    case Extraction::Members:
        if (sexes.isEmpty()) return {};
        return rows(db,
                    QStringLiteral("SELECT ") + MemberFields +
                        QStringLiteral(" FROM BASE_KH K WHERE K.KZ = 0 AND LEN(K.TEL) > 0 AND K.SEX") + sexIn +
                        QStringLiteral(" ORDER BY K.ID"),
                    sexes);
    // Two pairs of marks, one per calendar: the month and day of BDAY are compared with today's
    // date for solar birthdays and with LunarKey for lunar ones. For 1 May the solar key is
    // "05-01". Qt needs "MM" for the month, as its "mm" means minutes.
    case Extraction::BirthdayToday:
        return rows(db,
                    QStringLiteral("SELECT ") + MemberFields +
                        QStringLiteral(" FROM BASE_KH K WHERE LEN(K.TEL) > 0 AND ("
                                       "(FORMAT(K.BDAY, 'mm-dd') = ? AND K.BDTYPE = ?)"
                                       " OR (FORMAT(K.BDAY, 'mm-dd') = ? AND K.BDTYPE = ?)) ORDER BY K.ID"),
                    {f.today.toString(QStringLiteral("MM-dd")), Birthdays::Solar, Birthdays::LunarKey(f.today),
                     Birthdays::Lunar});
    // Gives one row per bill, so a walk-in with three bills comes three times; fill keeps the one
    // with the lowest ID and counts two duplicates.
    case Extraction::WalkIns:
        if (sexes.isEmpty()) return {};
        return rows(db,
                    QStringLiteral("SELECT KH_NAME, KH_SEX, NULL, KH_TEL, NULL, NULL FROM XS_DAN"
                                   " WHERE KH_TYPE = '1002' AND LEN(KH_TEL) > 0 AND KH_SEX") +
                        sexIn + QStringLiteral(" ORDER BY ID"),
                    sexes);
    // The members are selected first, so that a phone found in both halves keeps the member's name
    // and points in fill. Each half sorts by its own table's ID within its subselect. The sex list
    // stands in both halves, hence sexes + sexes: two chosen sexes bind four values.
    case Extraction::AllCustomers: {
        if (sexes.isEmpty()) return {};
        return rows(db,
                    QStringLiteral("SELECT * FROM (SELECT K.NAME, K.SEX, NULL, K.TEL, NULL, K.KJF FROM BASE_KH K"
                                   " WHERE K.KZ = 0 AND LEN(K.TEL) > 0 AND K.SEX") +
                        sexIn +
                        QStringLiteral(" ORDER BY K.ID)"
                                       " UNION ALL SELECT * FROM (SELECT KH_NAME, KH_SEX, NULL, KH_TEL, NULL, 0 FROM XS_DAN"
                                       " WHERE KH_TYPE = '1002' AND LEN(KH_TEL) > 0 AND KH_SEX") +
                        sexIn + QStringLiteral(" ORDER BY ID)"),
                    sexes + sexes);
    }
    // Only a bill with DSTATUS '1002' within the range counts as a visit; a member whose bills
    // there all have another status is still listed.
    case Extraction::NoVisit: {
        // NOT EXISTS rather than NOT IN: a walk-in bill has no KH_ID, and one
        // NULL in a NOT IN list would leave every member out.
        QVariantList values;
        dayRange(values);
        return rows(db,
                    QStringLiteral("SELECT ") + MemberFields +
                        QStringLiteral(" FROM BASE_KH K WHERE K.KST = 1 AND K.KZ = 0 AND LEN(K.TEL) > 0"
                                       " AND NOT EXISTS (SELECT 1 FROM XS_DAN D WHERE D.KH_ID = K.BM"
                                       " AND D.DSTATUS = '1002' AND D.RU_DATE") +
                        range.arg(QStringLiteral("D.RU_DATE")) + QStringLiteral(") ORDER BY K.ID"),
                    values);
    }
    // The date shown is that of the log entry, not K.MDATE. A member with two matching entries
    // comes twice, and fill keeps the earlier ID.
    case Extraction::CardIssued: {
        QVariantList values;
        dayRange(values);
        return rows(db,
                    QStringLiteral("SELECT K.NAME, K.SEX, NULL, K.TEL, L.MDATE, K.KJF FROM KHCARD_LOG L"
                                   " INNER JOIN BASE_KH K ON K.BM = L.BM"
                                   " WHERE L.KST = 1 AND LEN(K.TEL) > 0 AND L.MDATE") +
                        range.arg(QStringLiteral("L.MDATE")) + QStringLiteral(" ORDER BY L.ID"),
                    values);
    }
    case Extraction::ItemBuyers: {
        if (f.itemCode.isEmpty()) return {};
        // EXISTS instead of a join keeps one row per bill, even when the item stands on several of
        // its lines.
        const QString line = QStringLiteral(" AND EXISTS (SELECT 1 FROM XS_CPS C WHERE C.DNO = D.DNO"
                                            " AND C.CP_LB = '1001' AND C.BM = ?)");
        // The marks run from, end, item for the members' half and again for the walk-ins' half,
        // six values in all. Swapping dayRange and itemCode would bind a date to C.BM.
        QVariantList values;
        dayRange(values);
        values << f.itemCode;
        dayRange(values);
        values << f.itemCode;
        return rows(db,
                    QStringLiteral("SELECT * FROM (SELECT K.NAME, K.SEX, NULL, K.TEL, D.RU_DATE, K.KJF FROM XS_DAN D"
                                   " INNER JOIN BASE_KH K ON D.KH_ID = K.BM"
                                   " WHERE D.KH_TYPE = '1001' AND D.DSTATUS = '1002' AND LEN(K.TEL) > 0 AND D.RU_DATE") +
                        range.arg(QStringLiteral("D.RU_DATE")) + line +
                        QStringLiteral(" ORDER BY D.ID) UNION ALL SELECT * FROM (SELECT NULL, NULL, NULL, D.KH_TEL,"
                                       " D.RU_DATE, NULL FROM XS_DAN D"
                                       " WHERE D.KH_TYPE = '1002' AND D.DSTATUS = '1002' AND LEN(D.KH_TEL) > 0"
                                       " AND D.RU_DATE") +
                        range.arg(QStringLiteral("D.RU_DATE")) + line + QStringLiteral(" ORDER BY D.ID)"),
                    values);
    }
    case Extraction::DyeRecords:
    case Extraction::PermRecords: {
        // A table name cannot be bound as a value, so it is chosen from two fixed literals. Both
        // tables are read through the same column names, TF_DATE included.
        const QString table =
            kind == Extraction::DyeRecords ? QStringLiteral("KH_RF_ZL") : QStringLiteral("KH_TF_ZL");
        return rows(db,
                    QStringLiteral("SELECT KH_NAME, KH_SEX, NULL, KH_TEL, TF_DATE, NULL FROM ") + table +
                        QStringLiteral(" WHERE LEN(KH_TEL) > 0 ORDER BY ID"),
                    {});
    }
    // The comparison is strict: with a threshold of 50, a balance of 49.99 is listed and 50 is
    // not. There is no test on K.TEL here, so members without a phone are among the rows.
    case Extraction::LowBalance:
        return rows(db,
                    QStringLiteral("SELECT ") + MemberFields +
                        QStringLiteral(" FROM BASE_KH K INNER JOIN BASE_CARD C ON C.BM = K.HYCARD"
                                       " WHERE K.KZ = 0 AND C.LB = '1001' AND K.KYE < ? ORDER BY K.ID"),
                    {threshold(QStringLiteral("TX_KYE"))});
    // The counts are summed over all of a member's BASE_KH_JC rows: with a threshold of 3, rows of
    // 1 and 1 are listed, 2 and 1 are not. Without any rows SUM is NULL, the comparison is not
    // true and the member is left out.
    case Extraction::LowCounts:
        return rows(db,
                    QStringLiteral("SELECT ") + MemberFields +
                        QStringLiteral(" FROM BASE_KH K INNER JOIN BASE_CARD C ON C.BM = K.HYCARD"
                                       " WHERE K.KZ = 0 AND C.LB = '1002'"
                                       " AND (SELECT SUM(J.YC) FROM BASE_KH_JC J WHERE J.BM = K.BM) < ? ORDER BY K.ID"),
                    {threshold(QStringLiteral("TX_KYC"))});
    case Extraction::Expiring: {
        const QVariant days = threshold(QStringLiteral("TX_KDQ"));
        // The same text is used twice, first for card class '1001' and then for '1002', so the
        // classes are bound separately. Each copy takes two values, class and days; the expression
        // from DaysLeftSql must not bring a question mark of its own.
        const QString part = QStringLiteral(
            "SELECT * FROM (SELECT K.NAME, K.SEX, K.BDAY, K.TEL, K.MDATE, K.KJF FROM BASE_KH K"
            " INNER JOIN BASE_CARD C ON C.BM = K.HYCARD WHERE K.KZ = 0 AND C.VM > 0 AND C.LB = ?"
            " AND ") + CardExpiry::DaysLeftSql(QStringLiteral("C.VM"), QStringLiteral("K.KKDATE")) +
                             QStringLiteral(" < ? ORDER BY K.ID)");
        return rows(db, part + QStringLiteral(" UNION ALL ") + part,
                    {QStringLiteral("1001"), days, QStringLiteral("1002"), days});
    }
    case Extraction::ByCardType: {
        if (sexes.isEmpty()) return {};
        QVariantList values = sexes;
        QString sql = QStringLiteral("SELECT ") + MemberFields +
                      QStringLiteral(" FROM BASE_KH K WHERE K.KZ = 0 AND LEN(K.TEL) > 0 AND K.SEX") + sexIn;
        // The card type's mark follows the sex list, so its value is appended after the sexes.
        // Without a card type the statement is the same as that of Members.
        if (!f.cardType.isEmpty()) {
            sql += QStringLiteral(" AND K.HYCARD = ?");
            values << f.cardType;
        }
        return rows(db, sql + QStringLiteral(" ORDER BY K.ID"), values);
    }
    }
    return {};
}

int Sms::WholeMonths(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid() || to < from) return 0;
    // Counts calendar months first, which may be one too many. 15 January to 14 March gives 2, but
    // 15 March is past the end, so 1 remains. 31 January to 29 February stays 1, because addMonths
    // stops at the last day of the shorter month.
    int months = (to.year() - from.year()) * 12 + to.month() - from.month();
    // A month is whole once `to` reaches the same day of the month, or the
    // last day of a shorter month.
    if (from.addMonths(months) > to) --months;
    return std::max(months, 0);
}

// ---- sending -----------------------------------------------------------------------------------

bool Sms::RecordingSender::send(const QString &text, const QStringList &phones)
{
    messages.append({text, phones});
    // false makes HandOver report the message as not sent, although it has been recorded.
    return false;
}

namespace {
// Not owned: whoever installs a sender has to keep it alive until another one or nullptr is
// installed.
Sms::Sender *installed = nullptr;
}

Sms::Sender &Sms::CurrentSender()
{
    // Created on the first call and kept until the program ends, so its recorded messages survive
    // a sender being installed and removed.
    static RecordingSender standIn;
    return installed ? *installed : standIn;
}

void Sms::InstallSender(Sender *sender)
{
    installed = sender;
}

QString Sms::HandOver(const QString &text, const QStringList &phones)
{
    if (phones.isEmpty()) return NothingToSendText;
    Sender &sender = CurrentSender();
    // send is tried without asking available first; that is what lets the recording sender note
    // the message. available only decides which failure text is returned.
    const bool sent = sender.send(text, phones);
    if (sent) return QString();
    return sender.available() ? SendFailedText : NotAvailableText;
}
