#include "core/Database.h"
#include "core/DatabaseFile.h"

#include "core/CardExpiry.h"
#include "core/Clock.h"
#include "core/DateUtil.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/JetFunctions.h"
#include "core/Rounding.h"
#include "core/Schema.h"
#include "core/StoredForms.h"
#include "core/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QSqlError>
#include <QSqlField>
#include <QStorageInfo>
#include <QStringEncoder>
#include <QUrl>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// ---- values between SQLite and Qt -------------------------------------------------

QVariant argValue(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        return {};
    }
}

void setResult(sqlite3_context *ctx, const QVariant &r)
{
    if (r.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (r.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        sqlite3_result_int64(ctx, r.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_result_double(ctx, r.toDouble());
        return;
    default: {
        const QByteArray text = r.toString().toUtf8();
        sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

QString argText(sqlite3_value *v)
{
    return argValue(v).toString();
}

// ---- the functions -----------------------------------------------------------------

// ---- fast paths ----------------------------------------------------------------------
// Stored dates ("yyyy-MM-dd HH:mm:ss", date-only values at 00:00:00) and plain
// numbers are by far the most common arguments: they are read here straight
// from SQLite's bytes, without a QVariant, the general date parser or the
// local time zone. Any other argument takes the general path of JetFunctions,
// so the results are the same either way.

bool storedArg(sqlite3_value *v, QDate *day, QTime *time)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    const char *s = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return StoredForms::ReadDate(s, sqlite3_value_bytes(v), day, time);
}

bool isNumeric(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// The pattern (a constant of the statement) equals `lower` ignoring case.
bool patternIs(const char *p, int n, const char *lower)
{
    const int m = int(qstrlen(lower));
    if (n != m) return false;
    for (int i = 0; i < n; ++i) {
        char c = p[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

// A number pattern ('#0.00', '0', '#,##0.00'), blanks around it allowed.
bool numberPattern(const char *p, int n)
{
    int from = 0, to = n;
    while (from < to && p[from] == ' ') ++from;
    while (to > from && p[to - 1] == ' ') --to;
    if (from == to) return false;
    for (int i = from; i < to; ++i)
        if (p[i] != '#' && p[i] != '0' && p[i] != '.' && p[i] != ',') return false;
    return true;
}

void resultText(sqlite3_context *ctx, const char *text, int size)
{
    sqlite3_result_text(ctx, text, size, SQLITE_TRANSIENT);
}

// FORMAT of a stored date under the usual patterns: the part of the stored
// text the pattern asks for (a valid stored text already holds the zero-padded
// fields). False when the pattern is another one.
bool formatStoredPart(sqlite3_context *ctx, const char *s, int size, const char *p, int n)
{
    if (patternIs(p, n, "yyyy-mm-dd")) resultText(ctx, s, 10);
    else if (patternIs(p, n, "yyyy-mm")) resultText(ctx, s, 7);
    else if (patternIs(p, n, "yyyy")) resultText(ctx, s, 4);
    else if (patternIs(p, n, "mm-dd")) resultText(ctx, s + 5, 5);
    else if (patternIs(p, n, "hh:nn:ss")) resultText(ctx, size == 19 ? s + 11 : "00:00:00", 8);
    else if (patternIs(p, n, "yyyy-mm-dd hh:nn:ss")) {
        char full[19];
        std::memcpy(full, s, 10);
        std::memcpy(full + 10, size == 19 ? s + 10 : " 00:00:00", 9);
        resultText(ctx, full, 19);
    } else {
        return false;
    }
    return true;
}

void fnFormat(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        const char *p = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
        const int n = sqlite3_value_bytes(argv[1]);
        QDate day;
        QTime time;
        if (storedArg(argv[0], &day, &time)) {
            const char *s = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
            if (formatStoredPart(ctx, s, sqlite3_value_bytes(argv[0]), p, n)) return;
            // A date pattern on a stored date; a number pattern reads the text as a number.
            if (!numberPattern(p, n)) {
                setResult(ctx, Jet::FormatDate(day, time, QString::fromUtf8(p, n)));
                return;
            }
        } else if (isNumeric(argv[0]) && patternIs(p, n, "#0.00")) {
            const double x = sqlite3_value_double(argv[0]);
            if (std::isfinite(x)) {
                char out[420];
                resultText(ctx, out, StoredForms::DecimalChars(x, 2, Rounding::Tie::HalfAwayFromZero, out));
                return;
            }
        }
    }
    setResult(ctx, Jet::Format(argValue(argv[0]), argText(argv[1])));
}

void fnDateDiff(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QDate d1, d2;
    QTime t1, t2;
    if (storedArg(argv[1], &d1, &t1) && storedArg(argv[2], &d2, &t2)) {
        const char *p = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && patternIs(p, sqlite3_value_bytes(argv[0]), "d")) {
            sqlite3_result_int64(ctx, d1.daysTo(d2));
            return;
        }
        setResult(ctx, Jet::DateDiff(argText(argv[0]), d1, t1, d2, t2));
        return;
    }
    setResult(ctx, Jet::DateDiff(argText(argv[0]), argValue(argv[1]), argValue(argv[2])));
}

void fnDateAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    setResult(ctx, Jet::DateAdd(argText(argv[0]), argValue(argv[1]), argValue(argv[2])));
}

void fnCardEnd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // A number of months and a stored issue day: the issue day plus the
    // months (rounded as DateAdd rounds them), clamped to the month's end,
    // as "yyyy-MM-dd"; "0" for no validity. The same as CardExpiry::LastDay.
    QDate issued;
    QTime time;
    const int monthsType = sqlite3_value_type(argv[0]);
    if (monthsType == SQLITE_NULL) {
        resultText(ctx, "0", 1);
        return;
    }
    if (isNumeric(argv[0]) && storedArg(argv[1], &issued, &time)) {
        const double months = sqlite3_value_double(argv[0]);
        if (months == 0) {
            resultText(ctx, "0", 1);
            return;
        }
        if (std::fabs(months) < 100000) {
            const QDate end = issued.addMonths(int(Rounding::JetRound(months, 0)));
            if (end.isValid() && end.year() >= 1 && end.year() <= 9999) {
                char text[10];
                const int y = end.year(), m = end.month(), d = end.day();
                text[0] = char('0' + y / 1000);
                text[1] = char('0' + y / 100 % 10);
                text[2] = char('0' + y / 10 % 10);
                text[3] = char('0' + y % 10);
                text[4] = '-';
                text[5] = char('0' + m / 10);
                text[6] = char('0' + m % 10);
                text[7] = '-';
                text[8] = char('0' + d / 10);
                text[9] = char('0' + d % 10);
                resultText(ctx, text, 10);
                return;
            }
        }
    }
    setResult(ctx, CardExpiry::LastDay(argValue(argv[0]), argValue(argv[1])));
}

void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int digits = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && digits >= 0 &&
        std::llabs(sqlite3_value_int64(argv[0])) < 1000000000000000LL) {
        // A whole number stays as it is (as a double, like every result).
        sqlite3_result_double(ctx, double(sqlite3_value_int64(argv[0])));
        return;
    }
    sqlite3_result_double(ctx, Rounding::JetRound(sqlite3_value_double(argv[0]), digits));
}

void fnStr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    setResult(ctx, Jet::Str(argValue(argv[0])));
}

void fnMid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const QVariant v = argValue(argv[0]);
    if (v.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = v.toString();
    const int start = qMax(1, sqlite3_value_int(argv[1]));
    const qsizetype len = argc > 2 ? qMax(0, sqlite3_value_int(argv[2])) : s.size();
    setResult(ctx, s.mid(start - 1, len));
}

void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QVariant v = argValue(argv[0]);
    if (v.isNull()) sqlite3_result_null(ctx);
    else sqlite3_result_int64(ctx, v.toString().size());
}

void fnSwitch(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i + 1 < argc; i += 2) {
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL && sqlite3_value_double(argv[i]) != 0) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    sqlite3_result_null(ctx);
}

void fnNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Asked for on every row: the text of the same second is made once.
    thread_local QString last;
    thread_local QByteArray bytes;
    const QString now = DateUtil::NowText();
    if (now != last) {
        last = now;
        bytes = now.toUtf8();
    }
    resultText(ctx, bytes.constData(), int(bytes.size()));
}

void fnDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    setResult(ctx, DateUtil::ToDb(Clock::today()));
}

// ---- pinyin order ------------------------------------------------------------------

// GBK places its first-level Chinese characters in pinyin order, so comparing
// the GBK bytes orders names by pinyin; letters and digits keep their order.
int pinyinCompare(void *, int len1, const void *s1, int len2, const void *s2)
{
    thread_local QStringEncoder gbk("GBK");
    const QStringView a(static_cast<const char16_t *>(s1), len1 / 2);
    const QStringView b(static_cast<const char16_t *>(s2), len2 / 2);
    const QByteArray ga = gbk.encode(a);
    const QByteArray gb = gbk.encode(b);
    const int n = int(qMin(ga.size(), gb.size()));
    const int c = memcmp(ga.constData(), gb.constData(), size_t(n));
    if (c != 0) return c;
    return int(ga.size()) - int(gb.size());
}

// Every statement kept on the connection finalized (before it closes).
void forgetStatements(const QString &name);

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

QString fileUri(const QString &file, const char *mode)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=") + QLatin1String(mode));
    return url.toString(QUrl::FullyEncoded);
}

// What a connection is opened for.
enum class Opening {
    // Work on the shop: a file that is not a shop database of a version
    // this program opens is refused before anything is written to it
    // (switching to WAL changes the file); an older shop database is
    // upgraded once `admit` has admitted it.
    Work,
    New,       // a new database: only the pragmas
    ToReplace, // nothing is read
};

QSqlDatabase openUri(const QString &file, const QString &name, const char *mode, Opening opening, QString *error,
                     const Db::Admission &admit = {})
{
    Db::Close(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    db.setDatabaseName(fileUri(file, mode));
    auto fail = [&](const QString &why) {
        if (error) *error = why;
        forgetStatements(name);
        // A refused database is left as it was: its -wal is not folded in.
        if (db.isOpen()) Db::KeepWalOnClose(db);
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return QSqlDatabase();
    };
    if (!db.open()) return fail(db.lastError().text());
    if (!Db::RegisterFunctions(db)) return fail(QStringLiteral("cannot register the SQL functions"));
    if (opening == Opening::ToReplace) return db;
    if (opening == Opening::Work) {
        if (const QString versionError = Schema::CheckOpenable(db); !versionError.isEmpty()) return fail(versionError);
        if (const QString foreign = Schema::CheckShopTables(db); !foreign.isEmpty()) return fail(foreign);
    }
    if (admit) {
        const QString refused = admit(db);
        if (!refused.isEmpty()) return fail(refused);
    }
    if (opening == Opening::Work)
        if (const QString upgrade = Schema::Upgrade(db, file); !upgrade.isEmpty()) return fail(upgrade);
    QSqlQuery q(db);
    for (const QString &pragma : Db::ConnectionPragmas())
        if (!q.exec(pragma)) return fail(q.lastError().text());
    return db;
}

// Savepoint depth per connection.
QHash<QString, int> &levels()
{
    static QHash<QString, int> depth;
    return depth;
}
} // namespace

QStringList Db::ConnectionPragmas()
{
    return {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL"),
            QStringLiteral("PRAGMA foreign_keys=ON")};
}

namespace {
Db::Recorder &recorder()
{
    static Db::Recorder r;
    return r;
}
} // namespace

void Db::SetRecorder(Recorder r)
{
    recorder() = std::move(r);
}

void Db::Record(const QString &sql, const QVariantList &values)
{
    if (recorder()) recorder()(sql, values);
}

bool Db::RegisterFunctions(QSqlDatabase &db)
{
    return RegisterFunctions(handleOf(db));
}

bool Db::RegisterFunctions(sqlite3 *h)
{
    if (!h) return false;
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    const int volatileFn = SQLITE_UTF8;
    struct Fn
    {
        const char *name;
        int args;
        int flags;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    const Fn fns[] = {
        {"FORMAT", 2, det, fnFormat}, {"DATEDIFF", 3, det, fnDateDiff}, {"DATEADD", 3, det, fnDateAdd},
        {"ROUND", 1, det, fnRound},   {"ROUND", 2, det, fnRound},       {"STR", 1, det, fnStr},
        {"MID", 2, det, fnMid},       {"MID", 3, det, fnMid},           {"LEN", 1, det, fnLen},
        {"SWITCH", -1, det, fnSwitch}, {"NOW", 0, volatileFn, fnNow},    {"DATE", 0, volatileFn, fnDate},
        {"CARDEND", 2, det, fnCardEnd},
    };
    for (const Fn &f : fns) {
        if (sqlite3_create_function_v2(h, f.name, f.args, f.flags, nullptr, f.fn, nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            return false;
    }
    return sqlite3_create_collation_v2(h, "PINYIN", SQLITE_UTF16_ALIGNED, nullptr, pinyinCompare, nullptr) ==
           SQLITE_OK;
}

namespace {
// A shop database is opened only when it exists on a local disk.
bool existsOnALocalDisk(const QString &file, QString *error)
{
    if (!QFileInfo(file).isFile()) {
        if (error) *error = QStringLiteral("数据库文件不存在：") + file;
        return false;
    }
    if (const QString network = Db::NetworkFileSystem(file); !network.isEmpty()) {
        if (error) *error = Db::NetworkFileSystemText(network);
        return false;
    }
    return true;
}
} // namespace

QSqlDatabase Db::Open(const QString &file, const QString &name, QString *error, const Admission &admit)
{
    if (!existsOnALocalDisk(file, error)) return {};
    return openUri(file, name, "rw", Opening::Work, error, admit);
}

QSqlDatabase Db::Create(const QString &file, const QString &name, QString *error)
{
    if (QFileInfo::exists(file)) {
        if (error) *error = QStringLiteral("数据库文件已存在：") + file;
        return {};
    }
    if (const QString network = NetworkFileSystem(file); !network.isEmpty()) {
        if (error) *error = NetworkFileSystemText(network);
        return {};
    }
    return openUri(file, name, "rwc", Opening::New, error);
}

QSqlDatabase Db::OpenToReplace(const QString &file, const QString &name, QString *error)
{
    if (!existsOnALocalDisk(file, error)) return {};
    return openUri(file, name, "rw", Opening::ToReplace, error);
}

QSqlDatabase Db::OpenCopy(const QString &file, const QString &name, QString *error)
{
    Close(name);
    if (!QFileInfo(file).isFile()) {
        if (error) *error = QStringLiteral("文件不存在：") + file;
        return {};
    }
    // immutable: read as a plain file, without locks and without the
    // shared-memory file a WAL database would otherwise make beside it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=ro&immutable=1"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    if (!db.open()) {
        if (error) *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return {};
    }
    return db;
}

bool Db::WalHoldsPages(const QString &file)
{
    const QFileInfo wal(file + QStringLiteral("-wal"));
    return wal.isFile() && wal.size() > 0;
}

namespace {
// SQLite's locks (its unix VFS), which every connection takes through fcntl:
// in the database file the pending byte at 1 GiB, the reserved byte after it
// and the 510 bytes of the shared range; in the -shm the eight WAL locks
// from byte 120 and, at 128, the byte every connection that has the WAL
// index mapped holds a read lock on for as long as it stays open.
constexpr off_t DbLockFirst = 0x40000000;
constexpr off_t DbLockBytes = 2 + 510;
constexpr off_t ShmLockFirst = 120;
constexpr off_t ShmLockBytes = 8 + 1;

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Files opened by this process's own SQLite connections outside Qt SQL
// (another thread's read), by their paths.
QMutex &rawOpenMutex()
{
    static QMutex m;
    return m;
}
QStringList &rawOpen()
{
    static QStringList files;
    return files;
}

// Whether a connection of this process has the file `id` open as its
// database, with locks (an immutable reader takes none). Closing any
// descriptor of a file drops every POSIX lock this process holds on it,
// SQLite's included: such a file is never opened here to look at its locks.
bool openHere(const struct stat &id)
{
    const auto same = [&](const QByteArray &path) {
        struct stat st{};
        return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && sameInode(st, id);
    };
    {
        const QMutexLocker lock(&rawOpenMutex());
        for (const QString &file : std::as_const(rawOpen()))
            if (same(QFile::encodeName(file))) return true;
    }
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen() || db.databaseName().contains(QLatin1String("immutable=1"))) continue;
        sqlite3 *h = handleOf(db);
        const char *path = h ? sqlite3_db_filename(h, "main") : nullptr;
        if (path && same(QByteArray(path))) return true;
    }
    return false;
}

// A descriptor of a file that no connection of this process has open, for
// asking the kernel about the locks on it; closed when it goes.
class LockProbe
{
    static struct flock writeLock(off_t first, off_t bytes)
    {
        struct flock range{};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        range.l_start = first;
        range.l_len = bytes;
        return range;
    }

public:
    LockProbe(const QString &file, int flags) : m_fd(::open(QFile::encodeName(file).constData(), flags | O_CLOEXEC | O_NOCTTY)) {}
    ~LockProbe()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    LockProbe(const LockProbe &) = delete;
    LockProbe &operator=(const LockProbe &) = delete;
    bool isOpen() const { return m_fd >= 0; }
    // Whether any lock of any process lies on the bytes (POSIX locks of
    // every process and open-file locks alike; the kernel answers across
    // PID namespaces and on every local file system). True when it cannot
    // be asked.
    bool locked(off_t first, off_t bytes, short type = F_WRLCK) const
    {
        struct flock query = writeLock(first, bytes);
        query.l_type = type;
        if (::fcntl(m_fd, F_OFD_GETLK, &query) != 0) return true;
        return query.l_type != F_UNLCK;
    }
    // Takes an open-file write lock on the bytes, without waiting: no other
    // connection can then take a lock there. False when one is held.
    bool lock(off_t first, off_t bytes) const
    {
        struct flock take = writeLock(first, bytes);
        return ::fcntl(m_fd, F_OFD_SETLK, &take) == 0;
    }

private:
    int m_fd;
};
} // namespace

bool Db::InUse(const QString &file)
{
    struct stat id{};
    if (::stat(QFile::encodeName(file).constData(), &id) != 0) return false;
    if (openHere(id)) return true;
    const LockProbe database(file, O_RDONLY);
    if (!database.isOpen() || database.locked(DbLockFirst, DbLockBytes)) return true;
    const QString shm = file + QStringLiteral("-shm");
    if (!QFileInfo::exists(shm)) return false;
    const LockProbe index(shm, O_RDONLY);
    return !index.isOpen() || index.locked(ShmLockFirst, ShmLockBytes);
}

bool Db::HeldAlone(const QString &file)
{
    struct stat id{};
    if (::stat(QFile::encodeName(file).constData(), &id) != 0 || openHere(id)) return false;
    // A read lock conflicts only with a write lock: SQLite's exclusive lock
    // on the shared range.
    const LockProbe database(file, O_RDONLY);
    return database.isOpen() && database.locked(DbLockFirst + 2, DbLockBytes - 2, F_RDLCK);
}

struct Db::ExclusiveUse::Probes
{
    std::unique_ptr<LockProbe> database, index;
};

Db::ExclusiveUse::ExclusiveUse(const QString &file) : m_probes(std::make_unique<Probes>())
{
    struct stat id{};
    if (::stat(QFile::encodeName(file).constData(), &id) != 0 || openHere(id)) return;
    m_probes->database = std::make_unique<LockProbe>(file, O_RDWR);
    if (!m_probes->database->isOpen() || !m_probes->database->lock(DbLockFirst, DbLockBytes)) return;
    const QString shm = file + QStringLiteral("-shm");
    if (QFileInfo::exists(shm)) {
        m_probes->index = std::make_unique<LockProbe>(shm, O_RDWR);
        if (!m_probes->index->isOpen() || !m_probes->index->lock(ShmLockFirst, ShmLockBytes)) return;
    }
    m_held = true;
}

Db::ExclusiveUse::~ExclusiveUse() = default;

Db::RawOpen::RawOpen(const QString &file) : m_file(QFileInfo(file).absoluteFilePath())
{
    const QMutexLocker lock(&rawOpenMutex());
    rawOpen().append(m_file);
}

Db::RawOpen::~RawOpen()
{
    const QMutexLocker lock(&rawOpenMutex());
    rawOpen().removeOne(m_file);
}

bool Db::LeftUnclosed(const QString &file)
{
    return WalHoldsPages(file) && !InUse(file);
}

void Db::KeepWalOnClose(const QSqlDatabase &db)
{
    sqlite3 *h = db.isOpen() ? handleOf(db) : nullptr;
    if (!h) return;
    const char *name = sqlite3_db_filename(h, "main");
    if (name && *name && WalHoldsPages(QFile::decodeName(name)))
        sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

namespace {
// Copies the file `from` to the new file `to` on the same disk: sharing its
// blocks (a reflink) where the file system can, so that nothing is written,
// when `clone`; else as bytes. errno says why when false (a part written is
// removed).
bool copyOnDisk(const QString &from, const QString &to, bool clone)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (in < 0) return false;
    const QByteArray target = QFile::encodeName(to);
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int saved = errno;
        ::close(in);
        errno = saved;
        return false;
    }
    bool done = false;
    if (clone) {
        done = ::ioctl(out, FICLONE, in) == 0;
    } else {
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                done = got == 0;
                break;
            }
            ssize_t written = 0;
            while (written < got) {
                const ssize_t n = ::write(out, buffer.constData() + written, size_t(got - written));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                written += n;
            }
            if (written < got) {
                if (errno == 0) errno = ENOSPC;
                break;
            }
        }
    }
    const int saved = errno;
    ::close(in);
    if (::close(out) != 0 && done) done = false;
    if (!done) {
        ::unlink(target.constData());
        errno = saved;
    }
    return done;
}

double megabytes(qint64 bytes)
{
    return std::ceil(double(bytes) / (1024.0 * 1024.0) * 10.0) / 10.0;
}
} // namespace

QString Db::NoMemoryToLookText()
{
    return QStringLiteral("内存不足，无法检查数据库。请关闭其他程序后重新登录。");
}

Db::AsOpened::AsOpened(const QString &file, const QString &connectionName) : m_name(connectionName)
{
    Close(m_name);
    const QFileInfo info(file);
    if (!info.isFile()) {
        m_error = QStringLiteral("文件不存在：") + file;
        return;
    }
    if (!WalHoldsPages(file)) {
        // The file is the whole database.
        m_db = OpenCopy(file, m_name, &m_error);
        return;
    }
    const QString absolute = info.absoluteFilePath();
    if (InUse(file)) {
        // Read in place, as the program that has it open shares it.
        open(absolute, QStringLiteral("mode=ro"));
        return;
    }
    // The first reader would make the -shm beside the database, or write it
    // afresh. A -shm that is there is read without writing it (SQLite then
    // reads the -wal into memory of its own): nothing is copied.
    if (QFileInfo::exists(file + QStringLiteral("-shm"))) {
        const int code = open(absolute, QStringLiteral("mode=ro&readonly_shm=1"));
        if (code == SQLITE_OK || DbError::IsDamageCode(code) || !m_notLooked.isEmpty()) return;
        // It cannot be read so (the -shm not readable): read a copy instead.
        ErrorLog::write(QStringLiteral("the database left unclosed cannot be read in place (") + m_error
                        + QStringLiteral("); a copy of it is read"));
        m_error.clear();
    }
    // Otherwise the file and its -wal are copied into this program's own
    // working folder beside the database (same disk), read there and
    // removed afterwards (or by the next start, after a kill).
    const QString folder = QDir::toNativeSeparators(info.absolutePath());
    QString why;
    const QString copy = WorkFolder::NewPath(info.absolutePath(), QStringLiteral("look"), &why);
    if (copy.isEmpty()) {
        m_notLooked = QStringLiteral("数据库所在的文件夹 %1 不能写入，无法检查数据库（%2）。请检查该文件夹的权限后重新登录。")
                          .arg(folder, why);
        m_error = why;
        return;
    }
    const QString wal = file + QStringLiteral("-wal"), copyWal = copy + QStringLiteral("-wal");
    m_copies = QStringList{copy, copyWal, copy + QStringLiteral("-shm")};
    bool copied = copyOnDisk(absolute, copy, true) && copyOnDisk(wal, copyWal, true);
    if (!copied) {
        QFile::remove(copy);
        QFile::remove(copyWal);
        // No shared blocks here: the bytes are copied, when there is room.
        const qint64 needed = info.size() + QFileInfo(wal).size() + (qint64(1) << 20);
        const QStorageInfo disk(info.absolutePath());
        if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < needed) {
            m_notLooked = QStringLiteral("数据库所在磁盘空间不足，无法检查数据库：检查上次未正常关闭的数据库要在 %1 中复制一份"
                                         "（约 %2 MB），磁盘 %3 只剩 %4 MB。请腾出磁盘空间后重新登录。")
                              .arg(folder)
                              .arg(megabytes(needed))
                              .arg(QDir::toNativeSeparators(disk.rootPath()))
                              .arg(megabytes(disk.bytesAvailable()));
            m_error = QStringLiteral("no room to copy the database to read it");
            return;
        }
        copied = copyOnDisk(absolute, copy, false) && copyOnDisk(wal, copyWal, false);
        if (!copied) {
            const int saved = errno;
            QFile::remove(copy);
            m_error = QString::fromLocal8Bit(std::strerror(saved));
            m_notLooked = saved == ENOSPC || saved == EDQUOT
                            ? QStringLiteral("数据库所在磁盘空间不足，无法检查数据库：检查上次未正常关闭的数据库要在 %1 中复制一份，"
                                             "磁盘已满。请腾出磁盘空间后重新登录。")
                                  .arg(folder)
                          : saved == ENOMEM
                            ? NoMemoryToLookText()
                            : QStringLiteral("复制数据库到 %1 时出错，无法检查数据库（%2）。").arg(folder, m_error);
            return;
        }
    }
    open(copy, QStringLiteral("mode=ro"));
}

int Db::AsOpened::open(const QString &file, const QString &query)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    QUrl url = QUrl::fromLocalFile(file);
    url.setQuery(query);
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    int code = SQLITE_CANTOPEN;
    if (db.open()) {
        // The first read opens the -wal and the -shm: whether the file can
        // be read at all shows here.
        sqlite3 *h = handleOf(db);
        code = h ? sqlite3_exec(h, "PRAGMA schema_version", nullptr, nullptr, nullptr) : SQLITE_MISUSE;
        if (code == SQLITE_OK || DbError::IsDamageCode(code)) {
            m_db = db;
            return code;
        }
        m_error = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("no SQLite handle");
    } else {
        m_error = db.lastError().text();
        bool known = false;
        const int native = db.lastError().nativeErrorCode().toInt(&known);
        if (known) code = native;
    }
    if ((code & 0xFF) == SQLITE_NOMEM) m_notLooked = NoMemoryToLookText();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    return code;
}

Db::AsOpened::~AsOpened()
{
    m_db = QSqlDatabase();
    Close(m_name);
    for (const QString &copy : std::as_const(m_copies)) QFile::remove(copy);
}

namespace {
std::atomic<quint64> &watchedWrites()
{
    static std::atomic<quint64> count{0};
    return count;
}

void fnWatch(sqlite3_context *ctx, int, sqlite3_value **)
{
    ++watchedWrites();
    sqlite3_result_null(ctx);
}
} // namespace

bool Db::WatchTable(const QSqlDatabase &db, const QString &table)
{
    sqlite3 *h = db.isOpen() ? handleOf(db) : nullptr;
    if (!h || sqlite3_create_function_v2(h, "SALON_WATCH", 0, SQLITE_UTF8, nullptr, fnWatch, nullptr, nullptr,
                                         nullptr) != SQLITE_OK)
        return false;
    try {
        for (const char *event : {"INSERT", "UPDATE", "DELETE"})
            Exec(db, QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS SALON_WATCH_%1_%2 AFTER %2 ON main.%1 "
                                    "BEGIN SELECT SALON_WATCH(); END")
                         .arg(table, QLatin1String(event)));
    } catch (const DbError &) {
        return false;
    }
    return true;
}

quint64 Db::WatchedWrites()
{
    return watchedWrites();
}

bool Db::InTransaction(const QSqlDatabase &db)
{
    sqlite3 *h = db.isOpen() ? handleOf(db) : nullptr;
    return h && !sqlite3_get_autocommit(h);
}

bool Db::CopyInto(const QSqlDatabase &source, const QSqlDatabase &target, QString *error)
{
    // Every table of the target is replaced, whatever the copy brings.
    ++watchedWrites();
    sqlite3 *from = handleOf(source);
    sqlite3 *to = handleOf(target);
    if (!from || !to) {
        if (error) *error = QStringLiteral("数据库未连接。");
        return false;
    }
    sqlite3_backup *copy = sqlite3_backup_init(to, "main", from, "main");
    if (!copy) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(to));
        return false;
    }
    const int stepped = sqlite3_backup_step(copy, -1);
    const int finished = sqlite3_backup_finish(copy);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        if (error) *error = QString::fromUtf8(sqlite3_errstr(stepped != SQLITE_DONE ? stepped : finished));
        return false;
    }
    return true;
}

namespace {
std::function<QByteArray(const QString &)> &fileSystemProbe()
{
    static std::function<QByteArray(const QString &)> probe;
    return probe;
}
} // namespace

void Db::SetFileSystemProbe(std::function<QByteArray(const QString &file)> probe)
{
    fileSystemProbe() = std::move(probe);
}

QString Db::NetworkFileSystem(const QString &file)
{
    // The folder decides: the file itself may not exist yet.
    const QString folder = QFileInfo(file).absolutePath();
    const QByteArray type = fileSystemProbe() ? fileSystemProbe()(folder)
                                              : QStorageInfo(folder).fileSystemType().toLower();
    static const QByteArrayList network = {"nfs",   "nfs4",    "cifs", "smb3",     "smbfs", "smb2",
                                           "9p",    "afs",     "ncpfs", "coda",    "ceph",  "glusterfs",
                                           "lustre", "gfs2",   "ocfs2", "davfs",   "webdav", "beegfs",
                                           "fuse.sshfs", "fuse.glusterfs", "fuse.cephfs", "fuse.s3fs",
                                           "fuse.rclone", "fuse.davfs2", "fuse.smbnetfs"};
    return network.contains(type) ? QString::fromLatin1(type) : QString();
}

QString Db::NetworkFileSystemText(const QString &type)
{
    return QStringLiteral("数据库位于网络文件夹（%1）中，不能打开：多台电脑通过网络文件夹共用一个数据库会损坏数据。"
                          "请在存放数据库的电脑上运行本程序。")
        .arg(type);
}

namespace {
// The statements kept prepared, per connection name; Close drops them before
// the connection goes.
QHash<QString, QHash<QString, std::shared_ptr<QSqlQuery>>> &kept()
{
    static QHash<QString, QHash<QString, std::shared_ptr<QSqlQuery>>> k;
    return k;
}

// ---- kept statements on SQLite's own interface -------------------------------------
// KeptRow, KeptValues, KeptChange and KeptInsert run their statements through
// sqlite3_stmt directly: Qt SQL's per-run work (the result cache, the column
// descriptions it builds again on every run) costs more than SQLite itself
// on the short statements of the hot paths. Values are bound and read exactly
// as Qt's SQLite driver binds and reads them, and errors carry the driver's
// texts, so callers cannot tell the two apart; a value of a type the driver
// binds in some other way sends the statement through Qt SQL instead.

struct RawStatement
{
    sqlite3_stmt *stmt = nullptr;
    bool inUse = false;
    QSqlRecord columns; // names of the columns, made at the first read of a row
    bool described = false;
};

struct RawConnection
{
    sqlite3 *handle = nullptr;
    QHash<QString, RawStatement *> statements;
};

QHash<QString, RawConnection> &rawKept()
{
    static QHash<QString, RawConnection> k;
    return k;
}

void forgetStatements(const QString &name)
{
    kept().remove(name);
    const auto it = rawKept().find(name);
    if (it == rawKept().end()) return;
    for (RawStatement *s : std::as_const(it->statements)) {
        sqlite3_finalize(s->stmt);
        delete s;
    }
    rawKept().erase(it);
}

QString sqliteText(const void *utf16)
{
    return utf16 ? QString(reinterpret_cast<const QChar *>(utf16)) : QString();
}

// The driver's error: SQLite's message, then the driver's words.
DbError driverError(sqlite3 *h, const char *words, int code, const QString &sql)
{
    QString text = sqliteText(sqlite3_errmsg16(h));
    if (!text.isEmpty()) text += QLatin1Char(' ');
    text += QLatin1String(words);
    return DbError(text, sql, QString::number(code));
}

// Whether every value binds here as the driver binds it.
bool rawBindable(const QVariantList &values)
{
    for (const QVariant &v : values) {
        if (!v.isValid() || v.isNull()) continue;
        switch (v.typeId()) {
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::Int:
        case QMetaType::Bool:
        case QMetaType::Double:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            break;
        default:
            return false;
        }
    }
    return true;
}

// A statement of the driver's kind: the result of a prepare.
sqlite3_stmt *prepareRaw(sqlite3 *h, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const void *tail = nullptr;
    const int rc = sqlite3_prepare16_v2(h, sql.constData(), int((sql.size() + 1) * sizeof(QChar)), &stmt, &tail);
    if (rc != SQLITE_OK) {
        const DbError error = driverError(h, "Unable to execute statement", rc, sql);
        sqlite3_finalize(stmt);
        throw error;
    }
    if (tail && !sqliteText(tail).trimmed().isEmpty()) {
        const DbError error = driverError(h, "Unable to execute multiple statements at a time", SQLITE_MISUSE, sql);
        sqlite3_finalize(stmt);
        throw error;
    }
    return stmt;
}


// One run of a kept statement: bound, stepped once (the first row, if any,
// is current until the run ends) and reset when the run ends, so that it
// holds no read open.
class RawRun
{
public:
    RawRun(const QSqlDatabase &db, const QString &sql) : m_sql(sql)
    {
        if (!db.isOpen()) throw DbError(QStringLiteral("数据库未连接。"), sql);
        m_handle = handleOf(db);
        if (!m_handle) return;
        m_connection = db.connectionName();
        RawConnection &c = rawKept()[m_connection];
        if (c.handle != m_handle) {
            // Another connection under the name (the last one was closed
            // elsewhere, or could not close while they lived): its
            // statements are let go.
            for (RawStatement *s : std::as_const(c.statements)) {
                sqlite3_finalize(s->stmt);
                delete s;
            }
            c.statements.clear();
            c.handle = m_handle;
        }
        RawStatement *&slot = c.statements[sql];
        if (!slot) {
            auto *s = new RawStatement;
            try {
                s->stmt = prepareRaw(m_handle, sql);
            } catch (...) {
                delete s;
                c.statements.remove(sql);
                throw;
            }
            slot = s;
        }
        if (slot->inUse) {
            // In use by a run still going: this run has a statement of its own.
            m_own = std::make_unique<RawStatement>();
            m_own->stmt = prepareRaw(m_handle, sql);
            m_statement = m_own.get();
        } else {
            m_statement = slot;
        }
        m_statement->inUse = true;
    }
    ~RawRun()
    {
        if (!m_statement) return;
        sqlite3_reset(m_statement->stmt);
        m_statement->inUse = false;
        if (m_own) {
            sqlite3_finalize(m_own->stmt);
        } else if (m_failed) {
            // Prepared afresh next time.
            sqlite3_finalize(m_statement->stmt);
            rawKept()[m_connection].statements.remove(m_sql);
            delete m_statement;
        }
    }
    RawRun(const RawRun &) = delete;
    RawRun &operator=(const RawRun &) = delete;

    // False when the statement must go through Qt SQL (no SQLite handle, or a
    // value the driver binds in its own way).
    bool usable(const QVariantList &values) const { return m_statement && rawBindable(values); }

    // Binds the values (already as Db::BoundValue gives them), records the
    // statement and runs it to its first row. True when there is a row.
    bool run(const QVariantList &values, bool recorded = true)
    {
        if (recorded) Db::Record(m_sql, values);
        sqlite3_stmt *stmt = m_statement->stmt;
        sqlite3_reset(stmt);
        if (sqlite3_bind_parameter_count(stmt) != values.size())
            throw DbError(QStringLiteral("Parameter count mismatch"), m_sql);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values.at(i);
            int rc = SQLITE_OK;
            if (!v.isValid() || v.isNull()) {
                rc = sqlite3_bind_null(stmt, i + 1);
            } else {
                switch (v.typeId()) {
                case QMetaType::QByteArray: {
                    const auto *bytes = static_cast<const QByteArray *>(v.constData());
                    rc = bytes->isNull() ? sqlite3_bind_null(stmt, i + 1)
                                         : sqlite3_bind_blob(stmt, i + 1, bytes->constData(), int(bytes->size()),
                                                             SQLITE_STATIC);
                    break;
                }
                case QMetaType::Int:
                case QMetaType::Bool:
                    rc = sqlite3_bind_int(stmt, i + 1, v.toInt());
                    break;
                case QMetaType::Double:
                    rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
                    break;
                case QMetaType::UInt:
                case QMetaType::LongLong:
                    rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
                    break;
                default: { // QString: the value outlives the run
                    const auto *text = static_cast<const QString *>(v.constData());
                    rc = sqlite3_bind_text16(stmt, i + 1, text->unicode(), int(text->size() * sizeof(QChar)),
                                             SQLITE_STATIC);
                    break;
                }
                }
            }
            if (rc != SQLITE_OK) throw failed("Unable to bind parameters", rc);
        }
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        if (rc == SQLITE_ERROR || rc == SQLITE_CONSTRAINT) rc = sqlite3_reset(stmt); // the specific error
        throw failed("Unable to fetch row", rc);
    }

    // The next row after the first: false at the end. Raises DbError.
    bool next()
    {
        int rc = sqlite3_step(m_statement->stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        if (rc == SQLITE_ERROR || rc == SQLITE_CONSTRAINT) rc = sqlite3_reset(m_statement->stmt);
        throw failed("Unable to fetch row", rc);
    }

    QVariantList values() const
    {
        sqlite3_stmt *stmt = m_statement->stmt;
        QVariantList row;
        const int n = sqlite3_column_count(stmt);
        row.reserve(n);
        for (int i = 0; i < n; ++i) row << Db::ColumnValue(stmt, i);
        return row;
    }

    QSqlRecord record() const
    {
        sqlite3_stmt *stmt = m_statement->stmt;
        if (!m_statement->described) {
            const int n = sqlite3_column_count(stmt);
            for (int i = 0; i < n; ++i)
                m_statement->columns.append(QSqlField(sqliteText(sqlite3_column_name16(stmt, i)).remove(u'"'),
                                                      QMetaType(), sqliteText(sqlite3_column_table_name16(stmt, i)).remove(u'"')));
            m_statement->described = true;
        }
        QSqlRecord rec = m_statement->columns;
        for (int i = 0; i < rec.count(); ++i) rec.setValue(i, Db::ColumnValue(stmt, i));
        return rec;
    }

    sqlite3 *handle() const { return m_handle; }
    sqlite3_stmt *statement() const { return m_statement->stmt; }

private:
    // A failed run: the error as the driver words it.
    DbError failed(const char *words, int rc)
    {
        const DbError error = driverError(m_handle, words, rc, m_sql);
        sqlite3_reset(m_statement->stmt);
        m_failed = true;
        return error;
    }

    QString m_sql, m_connection;
    bool m_failed = false;
    sqlite3 *m_handle = nullptr;
    RawStatement *m_statement = nullptr;
    std::unique_ptr<RawStatement> m_own;
};

QVariantList boundValues(const QVariantList &values)
{
    QVariantList out;
    out.reserve(values.size());
    for (const QVariant &v : values) out << Db::BoundValue(v);
    return out;
}

} // namespace

QSqlRecord Db::KeptRow(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    const QVariantList bound = boundValues(values);
    {
        RawRun run(db, sql);
        if (run.usable(bound)) return run.run(bound) ? run.record() : QSqlRecord();
    }
    SqlQuery q(db, sql, SqlQuery::Keep);
    for (const QVariant &v : values) q.add(v);
    q.exec();
    return q.next() ? q.query().record() : QSqlRecord();
}

QVariantList Db::KeptValues(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    const QVariantList bound = boundValues(values);
    {
        RawRun run(db, sql);
        if (run.usable(bound)) return run.run(bound) ? run.values() : QVariantList();
    }
    SqlQuery q(db, sql, SqlQuery::Keep);
    for (const QVariant &v : values) q.add(v);
    q.exec();
    QVariantList row;
    if (q.next())
        for (int i = 0, n = q.query().record().count(); i < n; ++i) row << q.value(i);
    return row;
}

int Db::KeptChange(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    const QVariantList bound = boundValues(values);
    {
        RawRun run(db, sql);
        if (run.usable(bound)) {
            run.run(bound);
            return sqlite3_changes(run.handle());
        }
    }
    SqlQuery q(db, sql, SqlQuery::Keep);
    for (const QVariant &v : values) q.add(v);
    return q.exec().query().numRowsAffected();
}

QVariant Db::KeptInsert(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    const QVariantList bound = boundValues(values);
    {
        RawRun run(db, sql);
        if (run.usable(bound)) {
            run.run(bound);
            const qint64 id = sqlite3_last_insert_rowid(run.handle());
            return id ? QVariant(id) : QVariant();
        }
    }
    SqlQuery q(db, sql, SqlQuery::Keep);
    for (const QVariant &v : values) q.add(v);
    return q.exec().query().lastInsertId();
}

namespace {
class StatementRow final : public Db::RowValues
{
public:
    explicit StatementRow(sqlite3_stmt *stmt) : m_stmt(stmt), m_count(sqlite3_column_count(stmt)) {}
    int count() const override { return m_count; }
    QVariant value(int column) const override
    {
        return column >= 0 && column < m_count ? Db::ColumnValue(m_stmt, column) : QVariant();
    }

private:
    sqlite3_stmt *m_stmt;
    int m_count;
};

class QueryRow final : public Db::RowValues
{
public:
    explicit QueryRow(SqlQuery &q) : m_q(q), m_count(q.query().record().count()) {}
    int count() const override { return m_count; }
    QVariant value(int column) const override { return m_q.value(column); }

private:
    SqlQuery &m_q;
    int m_count;
};
} // namespace

void Db::KeptRows(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                  const std::function<void(const RowValues &row)> &each)
{
    const QVariantList bound = boundValues(values);
    {
        RawRun run(db, sql);
        if (run.usable(bound)) {
            if (!run.run(bound)) return;
            const StatementRow row(run.statement());
            do {
                each(row);
            } while (run.next());
            return;
        }
    }
    SqlQuery q(db, sql, SqlQuery::Keep);
    for (const QVariant &v : values) q.add(v);
    q.exec();
    while (q.next()) each(QueryRow(q));
}

qint64 Db::OutsideCommits(const QSqlDatabase &db)
{
    // A check of what is kept, not work of the program: not recorded.
    const QString sql = QStringLiteral("PRAGMA data_version");
    RawRun run(db, sql);
    if (!run.usable({}) || !run.run({}, false)) throw DbError(QStringLiteral("数据库未连接。"), sql);
    return sqlite3_column_int64(run.statement(), 0);
}

void Db::Close(const QString &name)
{
    forgetStatements(name);
    if (!QSqlDatabase::contains(name)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    levels().remove(name);
}

QSqlQuery Db::Exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    SqlQuery q(db, sql);
    for (const QVariant &v : values) q.add(v);
    q.exec();
    return std::move(q.query());
}

QVariant Db::Scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = Exec(db, sql, values);
    return q.next() ? q.value(0) : QVariant();
}

int Db::Change(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    return Exec(db, sql, values).numRowsAffected();
}

SqlQuery::SqlQuery(const QSqlDatabase &db, const QString &sql, Keeping keeping) : m_sql(sql)
{
    if (!db.isOpen()) throw DbError(QStringLiteral("数据库未连接。"), sql);
    if (keeping == Keep) {
        std::shared_ptr<QSqlQuery> &slot = kept()[db.connectionName()][sql];
        if (slot && slot.use_count() == 1) {
            m_query = slot; // prepared before and free
            m_connection = db.connectionName();
            return;
        }
        if (!slot) {
            m_query = std::make_shared<QSqlQuery>(db);
            if (!m_query->prepare(sql))
                throw DbError(m_query->lastError().text(), sql, m_query->lastError().nativeErrorCode());
            slot = m_query;
            m_connection = db.connectionName();
            return;
        }
        // In use by another: this one is prepared for itself.
    }
    m_query = std::make_shared<QSqlQuery>(db);
    if (!m_query->prepare(sql)) throw DbError(m_query->lastError().text(), sql, m_query->lastError().nativeErrorCode());
}

SqlQuery::~SqlQuery()
{
    if (m_query && !m_connection.isEmpty()) m_query->finish();
}

// A QString is always text, also when it is null (QString()); only an empty
// QVariant binds SQL NULL. Otherwise an unset text field would silently
// compare as NULL and match nothing.
QVariant Db::BoundValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull()) return QStringLiteral("");
    return value;
}

QVariant Db::ColumnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(stmt, i)),
                       sqlite3_column_bytes16(stmt, i) / qsizetype(sizeof(QChar)));
    }
}

SqlQuery &SqlQuery::bind(const QString &placeholder, const QVariant &value)
{
    m_query->bindValue(placeholder, Db::BoundValue(value));
    return *this;
}

SqlQuery &SqlQuery::add(const QVariant &value)
{
    m_query->bindValue(m_next++, Db::BoundValue(value));
    return *this;
}

SqlQuery &SqlQuery::exec()
{
    m_next = 0;
    if (recorder()) recorder()(m_sql, m_query->boundValues());
    if (!m_query->exec()) {
        const DbError error(m_query->lastError().text(), m_sql, m_query->lastError().nativeErrorCode());
        if (!m_connection.isEmpty()) {
            // Prepared afresh next time.
            auto &byText = kept()[m_connection];
            if (byText.value(m_sql) == m_query) byText.remove(m_sql);
        }
        throw error;
    }
    return *this;
}

Transaction::Transaction(const QSqlDatabase &db) : m_db(db), m_level(levels()[db.connectionName()]++)
{
    try {
        Db::KeptChange(m_db, m_level == 0 ? QStringLiteral("BEGIN IMMEDIATE")
                                          : QStringLiteral("SAVEPOINT sp%1").arg(m_level));
    } catch (...) {
        --levels()[m_db.connectionName()];
        throw;
    }
}

void Transaction::commit()
{
    if (m_done) return;
    Db::KeptChange(m_db, m_level == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE sp%1").arg(m_level));
    m_done = true;
    --levels()[m_db.connectionName()];
}

Transaction::~Transaction()
{
    if (m_done) return;
    --levels()[m_db.connectionName()];
    QSqlQuery q(m_db);
    if (m_level == 0) {
        if (!q.exec(QStringLiteral("ROLLBACK"))) ErrorLog::write(QStringLiteral("ROLLBACK: ") + q.lastError().text());
    } else if (!q.exec(QStringLiteral("ROLLBACK TO sp%1").arg(m_level)) ||
               !q.exec(QStringLiteral("RELEASE sp%1").arg(m_level))) {
        ErrorLog::write(QStringLiteral("ROLLBACK TO: ") + q.lastError().text());
    }
}
