#pragma once
#include <QString>
#include <stdexcept>

// The one error type the program raises for its own failures. The database
// helper raises DbError whenever a statement cannot be prepared or run.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

class DbError : public AppError
{
public:
    // `code`: SQLite's result code as the driver reports it, when known.
    DbError(const QString &message, const QString &statement, const QString &code = {})
        : AppError(message), m_statement(statement), m_code(code)
    {
    }
    const QString &statement() const { return m_statement; }
    // Another connection held the database longer than the busy timeout
    // (SQLITE_BUSY or SQLITE_LOCKED, plain or extended).
    bool busy() const
    {
        bool ok = false;
        const int primary = m_code.toInt(&ok) & 0xFF;
        return ok && (primary == 5 || primary == 6);
    }
    // The database file is damaged (SQLITE_CORRUPT, SQLITE_NOTADB), rather
    // than busy or the statement refused.
    bool damaged() const
    {
        bool ok = false;
        const int code = m_code.toInt(&ok);
        return (ok && IsDamageCode(code)) || IsDamageText(message());
    }
    // SQLite's result code (plain or extended) for a damaged file:
    // SQLITE_CORRUPT (11) or SQLITE_NOTADB (26).
    static bool IsDamageCode(int code)
    {
        const int primary = code & 0xFF;
        return primary == 11 || primary == 26;
    }
    // SQLite's words for a busy database (SQLITE_BUSY, SQLITE_LOCKED).
    static bool IsBusyText(const QString &text)
    {
        return text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive);
    }
    // SQLite's words for a damaged file.
    static bool IsDamageText(const QString &text)
    {
        return text.contains(QLatin1String("malformed")) || text.contains(QLatin1String("not a database"));
    }
    // The shop's words for a write that gave up on a busy database: another
    // program held it past the busy timeout, and nothing was written.
    static inline const QString BusyText = QStringLiteral("数据库正忙，操作未完成，请稍后再试。");
    // What the user is told when an operation failed on this error and its
    // transaction left the database unchanged.
    QString notDoneText() const
    {
        if (busy()) return BusyText;
        return QStringLiteral("操作未完成，数据没有改动：") + message();
    }
    // The one mapping of a failed write to its message: BusyText when
    // `error` is a busy database, else `otherwise` (the operation's own text).
    static QString FailureText(const std::exception &error, const QString &otherwise)
    {
        const auto *db = dynamic_cast<const DbError *>(&error);
        return db && db->busy() ? BusyText : otherwise;
    }

private:
    QString m_statement;
    QString m_code;
};
