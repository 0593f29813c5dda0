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
    DbError(const QString &message, const QString &statement)
        : AppError(message), m_statement(statement)
    {
    }
    const QString &statement() const { return m_statement; }

private:
    QString m_statement;
};
