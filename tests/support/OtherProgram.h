#pragma once
// Another program on the same shop, holding the database's write lock (BEGIN
// IMMEDIATE) for as long as it lives. The test's own connection should give
// up at once (PRAGMA busy_timeout = 0) rather than wait the program's 5 s.
#include "core/Database.h"
#include "core/ShopFolder.h"

#include <QSqlDatabase>
#include <QString>

class OtherProgram
{
public:
    OtherProgram()
    {
        QString why;
        m_db = Db::Open(ShopFolder::databaseFile(), Name, &why);
        if (!m_db.isValid()) qFatal("other connection: %s", qPrintable(why));
        Db::Exec(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~OtherProgram()
    {
        Db::Exec(m_db, QStringLiteral("ROLLBACK"));
        m_db = QSqlDatabase();
        Db::Close(Name);
    }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

private:
    static inline const QString Name = QStringLiteral("other program");
    QSqlDatabase m_db;
};
