#pragma once
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

// The data module: the one database connection, the logged-in user's state,
// the settings kept after login, and the services every subsystem calls
// (settings store, operation log, numbering, small lookups).
class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // ---- the connection ---------------------------------------------------------
    // Opens the shop's database (Data/Veve.db in the shop folder); the login
    // does this. A missing file is a failed connection, never a new file.
    // `admit` may refuse the file before anything is written to it.
    bool Connect(QString *error = nullptr, const std::function<QString(const QSqlDatabase &)> &admit = {});
    void Disconnect();
    bool Connected() const;
    QSqlDatabase db() const;
    static inline const QString ConnectionName = QStringLiteral("salon");

    // ---- the logged-in user's state (written by the login) ----------------------
    QString AppPath;
    QString CurUser;
    int CurUserID = 0;
    // SQX1..SQX8 as stored ("1" or "0"); entry n is UserSQX[n - 1].
    QStringList UserSQX = QStringList(8, QStringLiteral("0"));
    bool HasSpecialRight(int n) const { return n >= 1 && n <= 8 && UserSQX.value(n - 1) == QLatin1String("1"); }
    QString ShopName, ShopTel, ShopAddr;
    QString TradeVariant;
    QString WebPanelSuffix;
    QString WebPanelAddress; // enciphered

    // ---- settings kept by LoadSysParams -------------------------------------------
    int CanChangePrice = 1;
    std::array<int, 11> RemindSwitch{}; // TX1..TX11: RemindSwitch[n - 1]
    int BirthdayDaysAhead = 0;
    QString HideCashierFlow, PickStaffByPosition, AskCardPwdFirst;
    QString AutoBirthdaySMS, AutoDailySMS, AutoUpload;
    QString BirthdaySMSTime, DailySMSTime, UploadTime;
    QString BirthdaySMSText;
    QString ReceiptPrintMode = QStringLiteral("0");
    QString ReceiptAd1, ReceiptAd2, ReceiptAd3;
    QString ReceiptPaper = QStringLiteral("0");
    QString ReceiptLayout, PrintCountItems, AutoManualNo;

    // ---- services ------------------------------------------------------------------
    // The key's value; the default when the key is missing; "0" when its value
    // is empty; an empty text when the database fails. For switches and numbers.
    QString GetSysParam(const QString &key, const QString &defaultValue);
    // The same for free-text keys, except that an empty value reads as empty.
    QString GetTextParam(const QString &key, const QString &defaultValue = QString());
    // Writes the key, inserting it when missing. A database error is logged
    // and leaves the setting as it was.
    void SetSysParam(const QString &key, const QString &value);
    // Settings read one after another as one step (a window's options, say),
    // with no other work between them, are read as one reading of the table:
    // while a batch lives, the commits of other counters are looked for at
    // its first reading only.
    class SettingsBatch
    {
    public:
        explicit SettingsBatch(TDM &dm) : m_dm(dm) { ++m_dm.m_settings.batch; }
        ~SettingsBatch()
        {
            if (--m_dm.m_settings.batch == 0) m_dm.m_settings.batchChecked = false;
        }
        SettingsBatch(const SettingsBatch &) = delete;
        SettingsBatch &operator=(const SettingsBatch &) = delete;

    private:
        TDM &m_dm;
    };
    void LoadSysParams();
    // Appends an operation-log row for the current user; a database error is
    // raised to the caller.
    void WriteLog(const QString &text);
    // The next document number of a kind (1 stock-in "RK", 2 stock-out "CK",
    // 3 stocktaking "PD", 4 sales bill "XS"): prefix + today + the highest ID
    // of that kind plus one, at least eight digits. Empty for any other kind
    // or when the database fails.
    QString GetNewDanNo(int kind);
    // The ID to write into a new head of that kind (JXC_DAN for 1..3, XS_DAN
    // for 4) with the number GetNewDanNo gave: 0 while the table's counter has
    // never given an ID (a new shop, or after initialisation restarted it), so
    // the first number ends in 00000000 and the next in 00000001; otherwise
    // NULL, and the counter gives the next ID. Raises DbError.
    QVariant NewDanID(int kind);
    // The number a new document of that kind is stored under, decided inside
    // the write transaction that first stores it (which holds the database's
    // write lock, so no other counter can take the number meanwhile): the
    // provisional number shown since the document was opened, unless a
    // document already carries it (another counter stored one under it
    // meanwhile); then the next free number. Raises DbError.
    QString ClaimDanNo(int kind, const QString &provisional);
    // What the cashier or the stock window says when the provisional number
    // was taken by another counter and the document went under another.
    static QString RenumberedText(const QString &provisional, const QString &number);
    // "K" + the highest member ID plus one; "K100" for the first member; empty
    // when the database fails.
    QString GetNewKHNo();
    // The card number of the main card whose card number is the text, or
    // else whose IC number is, through the card windows' lookup
    // (FindMainCardNo, any state, active cards first); empty when none.
    QString GetCardNoByIC(const QString &text);
    // Whether a sales bill other than `billNo`, or any card operation, carries
    // the manual number. An empty bill number counts every bill. False on a
    // database error.
    bool IsManualDnoUsed(const QString &billNo, const QString &manualNo);
    void LoadShopInfo();
    // The schedule mark of a working shift "1002".."1008"; empty otherwise.
    static QString GetShiftMark(const QString &shiftCode);

private:
    void swallow(const class DbError &e);
    // The value of a key as stored now (nullopt when missing; null reads as
    // empty). Raises DbError.
    std::optional<QString> readSetting(const QString &key);

    // BASE_SET read whole and kept, so that the many readings of every
    // operation cost no read of the table: it is read again once this
    // connection wrote to the table (Db::WatchTable) or another connection
    // committed (Db::OutsideCommits). While a transaction of this connection
    // has written to it, keys are read from the table itself, since the
    // writes may yet be rolled back.
    struct SettingsCache
    {
        bool watched = false; // the connection counts its writes to BASE_SET
        bool loaded = false;
        quint64 writes = 0;
        qint64 outside = 0;
        int batch = 0;             // SettingsBatch objects alive
        bool batchChecked = false; // the batch's first reading looked
        qint64 batchOutside = 0;   // and found this
        QHash<QString, QString> values; // by the key with ASCII letters in lower case
    } m_settings;
};

// The data module of the run (created first at start-up; tests make their own).
extern TDM *DM;
