#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Categories of BASE_LB: service categories, product categories, rooms and
// employee groups, each kind with its own codes.
namespace Categories {
enum Kind { Service = 1, Product = 2, Room = 3, StaffGroup = 4 };

struct Category
{
    QString code;
    QString name;
};

// The code a new category of the kind gets: "L" + one more than the highest
// ID of the kind, "L100" for the first; employee groups put "FZ" before it
// ("FZL" + number, "FZ100" for the first group).
// When that code is already held by a row of the kind (an old database), the
// number steps up to the first free code. Raises DbError.
QString NextCode(const QSqlDatabase &db, int kind);

// The categories of a kind ordered by code as text.
QList<Category> Load(const QSqlDatabase &db, int kind);

// Adds a category with the next code; returns the code. Raises DbError.
QString Add(const QSqlDatabase &db, int kind, const QString &name);
// Renames the category of the kind with the code (the code stays).
void Rename(const QSqlDatabase &db, int kind, const QString &code, const QString &name);
// Deletes the category; the items that name it keep their code.
void Remove(const QSqlDatabase &db, int kind, const QString &code);

// The dialog's check: the message for a name it refuses, else empty.
QString CheckName(const QString &name);
} // namespace Categories
