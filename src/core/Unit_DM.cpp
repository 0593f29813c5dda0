/*
 * Holds the program's named database connection and runs the settings, numbering and lookup
 * queries over it. Connect must succeed first; it also starts the counting of writes that lets
 * settings be served from memory. Setting reads pass through readSetting, which decides between
 * the kept copy and the table, while SetSysParam writes to the table directly and leaves the copy
 * to be refreshed at a later read. Many services log a database error and return a fallback, but
 * the log entry, the claiming of numbers and the loading of shop details let it reach the caller.
 */
#include "core/Unit_DM.h"

#include "core/CardLookup.h"
#include "core/Clock.h"
#include "core/DamageWatch.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/ShopFolder.h"

#include <utility>

TDM *DM = nullptr;

TDM::TDM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    AppPath = ShopFolder::path();
}

TDM::~TDM()
{
    Disconnect();
}

bool TDM::Connect(QString *error, const std::function<QString(const QSqlDatabase &)> &admit)
{
    // Any earlier connection goes first, so a failed attempt leaves the module disconnected and
    // not on the old database.
    Disconnect();
    QString why;
    const QSqlDatabase db = Db::Open(ShopFolder::databaseFile(), ConnectionName, &why, admit);
    if (!db.isValid()) {
        ErrorLog::write(QStringLiteral("connect: ") + why);
        if (error) *error = why;
        return false;
    }
    // Disconnect reset this flag, so it is set anew for each connection. While it is false, every
    // setting is read straight from the table.
    m_settings.watched = Db::WatchTable(db, QStringLiteral("BASE_SET"));
    return true;
}

void TDM::Disconnect()
{
    // The kept values and their counters describe the connection being closed and must not answer
    // for the next one.
    m_settings = SettingsCache();
    // The daily full check reads the database on a connection of its own
    // and keeps its -wal while it runs: it is stopped first, so that
    // closing the shop's connection folds the -wal into the file as usual
    // (at the program's end, a shift change, a login).
    DamageWatch::Stop();
    // Asked before closing, since afterwards the answer would be no. The first Connect also comes
    // through here with nothing open, and then no closing is reported.
    const bool wasOpen = Connected();
    Db::Close(ConnectionName);
    if (wasOpen) DamageWatch::FileClosed(ShopFolder::databaseFile());
}

bool TDM::Connected() const
{
    return QSqlDatabase::contains(ConnectionName) && db().isOpen();
}

QSqlDatabase TDM::db() const
{
    // The second argument keeps Qt from opening a closed connection, so Connected can ask without
    // side effects.
    return QSqlDatabase::database(ConnectionName, false);
}

void TDM::swallow(const DbError &e)
{
    ErrorLog::write(e.message() + QStringLiteral(" [") + e.statement() + QLatin1Char(']'));
}

namespace {
// The row of a key: nullopt when missing, else its value (null reads as empty).
std::optional<QString> readKey(const QSqlDatabase &db, const QString &key)
{
    const QVariantList row = Db::KeptValues(db, QStringLiteral("SELECT SVAL FROM BASE_SET WHERE ITEMS = ?"), {key});
    if (row.isEmpty()) return std::nullopt;
    return row.value(0).toString();
}

int toInt(const QString &text)
{
    // Text that is not a whole number, or is too large for an int, counts as 0: " 7 " gives 7,
    // "2.5" gives 0.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Keys compare as BASE_SET's NOCASE compares them: ASCII letters without case.
QString foldedKey(const QString &key)
{
    QString k = key;
    // Only A to Z are folded, so "Print" and "PRINT" meet under "print". A full Unicode lowering
    // would merge keys that the table keeps apart.
    for (QChar &c : k)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    return k;
}
} // namespace

// Answers from the kept copy while two stamps, this connection's writes and the commits from
// outside, equal those taken at loading. Otherwise it reloads the whole table, or reads the single
// key when a transaction is open.
std::optional<QString> TDM::readSetting(const QString &key)
{
    const QSqlDatabase d = db();
    if (m_settings.watched) {
        SettingsCache &c = m_settings;
        // What tells a change is read before the table, so that a commit in
        // between is seen at the next reading.
        const qint64 outside = c.batchChecked ? c.batchOutside : Db::OutsideCommits(d);
        if (c.batch > 0) {
            c.batchChecked = true;
            c.batchOutside = outside;
        }
        const quint64 writes = Db::WatchedWrites();
        if (!c.loaded || c.writes != writes || c.outside != outside) {
            // Inside a transaction the table may hold rows that are later rolled back, so nothing
            // read there is kept. A copy that is out of date is then passed over, and the key is
            // read at the end of the method.
            if (!Db::InTransaction(d)) {
                // Cleared before the query, so that if it raises, the half-filled copy is not used
                // and the next reading tries again.
                c.loaded = false;
                c.values.clear();
                QSqlQuery q = Db::Exec(d, QStringLiteral("SELECT ITEMS, SVAL FROM BASE_SET"));
                while (q.next()) c.values.insert(foldedKey(q.value(0).toString()), q.value(1).toString());
                // These stamps were taken before the SELECT. A write that slips in between leaves
                // them too old, which costs one more reload but never hides a change.
                c.writes = writes;
                c.outside = outside;
                c.loaded = true;
            }
        }
        // Also true inside a transaction that has not written to the table, as both stamps still
        // match. A key absent from the copy is then reported missing without a query.
        if (c.loaded && c.writes == writes && c.outside == outside) {
            const auto it = c.values.constFind(foldedKey(key));
            if (it == c.values.constEnd()) return std::nullopt;
            return *it;
        }
    }
    return readKey(d, key);
}

QString TDM::GetSysParam(const QString &key, const QString &defaultValue)
{
    try {
        const auto value = readSetting(key);
        if (!value) return defaultValue;
        // The default stands in for a missing row only: with a default of "5", a stored empty
        // value still gives "0".
        return value->isEmpty() ? QStringLiteral("0") : *value;
    } catch (const DbError &e) {
        swallow(e);
        return {};
    }
}

QString TDM::GetTextParam(const QString &key, const QString &defaultValue)
{
    try {
        return readSetting(key).value_or(defaultValue);
    } catch (const DbError &e) {
        swallow(e);
        return {};
    }
}

void TDM::SetSysParam(const QString &key, const QString &value)
{
    try {
        // Asks the table and not the kept copy, so the choice between UPDATE and INSERT rests on
        // the row as it is now.
        if (readKey(db(), key))
            Db::Exec(db(), QStringLiteral("UPDATE BASE_SET SET SVAL = ? WHERE ITEMS = ?"), {value, key});
        else
            Db::Exec(db(), QStringLiteral("INSERT INTO BASE_SET (ITEMS, SVAL) VALUES (?, ?)"), {key, value});
    } catch (const DbError &e) {
        swallow(e);
    }
}

void TDM::LoadSysParams()
{
    // Lives to the end of the method, so the long run of readings below looks only once for
    // commits from other connections.
    const SettingsBatch batch(*this);
    for (int i = 0; i < 11; ++i)
        RemindSwitch[i] = toInt(GetSysParam(QStringLiteral("TX%1").arg(i + 1), QStringLiteral("0")));
    BirthdayDaysAhead = toInt(GetSysParam(QStringLiteral("TX_DAY"), QStringLiteral("0")));
    HideCashierFlow = GetSysParam(QStringLiteral("SL"), QStringLiteral("0"));
    PickStaffByPosition = GetSysParam(QStringLiteral("S_YG"), QStringLiteral("0"));
    AskCardPwdFirst = GetSysParam(QStringLiteral("LKM"), QStringLiteral("0"));
    AutoBirthdaySMS = GetSysParam(QStringLiteral("AUTO_BDSMS"), QStringLiteral("0"));
    AutoDailySMS = GetSysParam(QStringLiteral("AUTO_YYSMS"), QStringLiteral("0"));
    // The setting holds only the hour: "9" becomes "9:00:00", and a missing or empty value
    // "0:00:00".
    BirthdaySMSTime = GetSysParam(QStringLiteral("BDSDSMS"), QStringLiteral("0")) + QStringLiteral(":00:00");
    DailySMSTime = GetSysParam(QStringLiteral("YYSDSMS"), QStringLiteral("0")) + QStringLiteral(":00:00");
    UploadTime = GetSysParam(QStringLiteral("UPTIME"), QStringLiteral("0")) + QStringLiteral(":00:00");
    // Free text is read with GetTextParam, because GetSysParam would turn an empty message into
    // "0".
    BirthdaySMSText = GetTextParam(QStringLiteral("BDSMS"));
    // Taken from the user's rights, not from the settings table, so UserSQX must be filled before
    // this method runs.
    CanChangePrice = HasSpecialRight(4) ? 1 : 0;
    ReceiptPrintMode = GetSysParam(QStringLiteral("SYPT"), QStringLiteral("0"));
    ReceiptAd1 = GetTextParam(QStringLiteral("AD1"));
    ReceiptAd2 = GetTextParam(QStringLiteral("AD2"));
    ReceiptPaper = GetSysParam(QStringLiteral("Print"), QStringLiteral("0"));
    ReceiptLayout = GetSysParam(QStringLiteral("SYPTYS"), QStringLiteral("0"));
    PrintCountItems = GetSysParam(QStringLiteral("PT_JCXM"), QStringLiteral("0"));
    AutoManualNo = GetSysParam(QStringLiteral("SY_SCSNO"), QStringLiteral("0"));
    AutoUpload = GetSysParam(QStringLiteral("UP_CK"), QStringLiteral("0"));
}

void TDM::WriteLog(const QString &text)
{
    Db::Exec(db(), QStringLiteral("INSERT INTO BASE_LOG (OPT_MAN, OPT_TXT, MDATE) VALUES (?, ?, ?)"),
             {CurUser, text, DateUtil::NowText()});
}

namespace {
// The counter of a document kind: the highest ID of its rows plus one, 0 for none.
qint64 NextDanCounter(const QSqlDatabase &db, int kind)
{
    // MAX over no rows is NULL, and NULL plus one stays NULL, which becomes 0 below. Kinds 1 to 3
    // share a table, so each looks only at its own rows: with 7 as the highest ID of kind 1 and 9
    // of kind 2, kind 1 gets 8.
    const QVariant next =
        kind == 4 ? Db::KeptValues(db, QStringLiteral("SELECT MAX(ID) + 1 FROM XS_DAN")).value(0)
                  : Db::KeptValues(db, QStringLiteral("SELECT MAX(ID) + 1 FROM JXC_DAN WHERE DLB = ?"), {kind}).value(0);
    return next.isNull() ? 0 : next.toLongLong();
}

QString DanNo(int kind, qint64 counter)
{
    static const char *const Prefixes[] = {"RK", "CK", "PD", "XS"};
    // The kind indexes the prefixes directly, so callers must first check that it is 1 to 4. Kind
    // 4 with counter 42 gives "XS", today's eight digits and "00000042"; a counter longer than
    // eight digits is not cut.
    return QLatin1String(Prefixes[kind - 1]) + Clock::today().toString(QStringLiteral("yyyyMMdd")) +
           QString::number(counter).rightJustified(8, QLatin1Char('0'));
}

bool DanNoTaken(const QSqlDatabase &db, int kind, const QString &number)
{
    return !Db::KeptValues(db, kind == 4 ? QStringLiteral("SELECT 1 FROM XS_DAN WHERE DNO = ?")
                                      : QStringLiteral("SELECT 1 FROM JXC_DAN WHERE RU_DNO = ?"),
                        {number})
                .isEmpty();
}
} // namespace

QString TDM::GetNewDanNo(int kind)
{
    if (kind < 1 || kind > 4) return {};
    try {
        return DanNo(kind, NextDanCounter(db(), kind));
    } catch (const DbError &e) {
        swallow(e);
        return {};
    }
}

QString TDM::ClaimDanNo(int kind, const QString &provisional)
{
    if (kind < 1 || kind > 4) return provisional;
    // An empty provisional number is never kept, so such a document goes straight to the search
    // below.
    if (!provisional.isEmpty() && !DanNoTaken(db(), kind, provisional)) return provisional;
    // The rule's number can be taken too (numbers kept from before a
    // database initialisation, say): the counter steps on to a free one.
    for (qint64 counter = NextDanCounter(db(), kind);; ++counter) {
        const QString number = DanNo(kind, counter);
        if (!DanNoTaken(db(), kind, number)) return number;
    }
}

QString TDM::RenumberedText(const QString &provisional, const QString &number)
{
    return QStringLiteral("单号 %1 已被其他收银台使用，本单号改为 %2。").arg(provisional, number);
}

QVariant TDM::NewDanID(int kind)
{
    if (kind < 1 || kind > 4) return {};
    const QString table = kind == 4 ? QStringLiteral("XS_DAN") : QStringLiteral("JXC_DAN");
    // SQLite lists an AUTOINCREMENT table in sqlite_sequence once it has given an ID. The second
    // query covers a table that has rows but no such entry. A table name cannot be bound as a
    // parameter, so it is joined in, from the two fixed names above.
    const bool counting =
        !Db::KeptValues(db(), QStringLiteral("SELECT 1 FROM sqlite_sequence WHERE name = ?"), {table}).isEmpty() ||
        !Db::KeptValues(db(), QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" LIMIT 1")).isEmpty();
    return counting ? QVariant() : QVariant(0);
}

QString TDM::GetNewKHNo()
{
    try {
        const QVariant next = Db::Scalar(db(), QStringLiteral("SELECT MAX(ID) + 1 FROM BASE_KH"));
        // With 136 as the highest ID the first try is K137, then K138 if that is held. The code is
        // not reserved, so two calls with no member saved in between give the same one.
        qint64 number = next.isNull() ? 100 : next.toLongLong();
        // The rule can give a code already held (an older database whose IDs
        // ran below 100): step up to the next free one, or the new member
        // could never be saved.
        while (Db::Scalar(db(), QStringLiteral("SELECT 1 FROM BASE_KH WHERE BM = ?"),
                          {QString(QStringLiteral("K") + QString::number(number))})
                   .isValid())
            ++number;
        return QStringLiteral("K") + QString::number(number);
    } catch (const DbError &e) {
        swallow(e);
        return {};
    }
}

QString TDM::GetCardNoByIC(const QString &text)
{
    try {
        // The card windows' own lookup, over cards of any state: a card
        // number before another card's inner number, an active card first.
        return FindMainCardNo(db(), text, CardStates::Any, true);
    } catch (const DbError &e) {
        swallow(e);
        return {};
    }
}

bool TDM::IsManualDnoUsed(const QString &billNo, const QString &manualNo)
{
    try {
        if (Db::Scalar(db(), QStringLiteral("SELECT 1 FROM XS_DAN WHERE DNO <> ? AND M_SDNO = ? LIMIT 1"),
                       {billNo, manualNo})
                .isValid())
            return true;
        // Runs only when no other sales bill has the number. Card operations have no bill to leave
        // out, so any match counts.
        return Db::Scalar(db(), QStringLiteral("SELECT 1 FROM KHCARD_LOG WHERE M_SDNO = ? LIMIT 1"), {manualNo})
            .isValid();
    } catch (const DbError &e) {
        swallow(e);
        return false;
    }
}

void TDM::LoadShopInfo()
{
    QSqlQuery q = Db::Exec(db(), QStringLiteral("SELECT NAME, DTEL, DADDR FROM BASE_REG ORDER BY ID LIMIT 1"));
    // Without a row the three fields keep their earlier values. A database error is not caught
    // here.
    if (!q.next()) return;
    ShopName = q.value(0).toString();
    ShopTel = q.value(1).toString();
    ShopAddr = q.value(2).toString();
}

QString TDM::GetShiftMark(const QString &shiftCode)
{
    // The codes are compared as stored texts: "01002" or " 1002" is no shift.
    static const std::pair<const char *, const char16_t *> Marks[] = {
        {"1002", u"☆"}, {"1003", u"★"}, {"1004", u"△"}, {"1005", u"▽"},
        {"1006", u"◇"}, {"1007", u"◆"}, {"1008", u"⊿"},
    };
    for (const auto &[code, mark] : Marks)
        if (shiftCode == QLatin1String(code)) return QString::fromUtf16(mark);
    return {};
}
