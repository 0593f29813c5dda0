/*
 * Points list models at BASE_TEL and BASE_SMS_SET, and reads one column of those tables as plain
 * strings. TP divides BASE_TEL in two: rows equal to ReceiverMark are receivers, other values
 * belong to the phone book. The setup functions set the columns before the query.
 */
#include "care/PhoneBooks.h"

#include "core/Database.h"
#include "core/ListModel.h"

void PhoneBooks::SetupBook(ListModel &model, Book book)
{
    model.setWriteMode(ListModel::WriteMode::PerRow);
    model.setColumns({ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("联系人"), 140),
                      ListColumn::Text(QStringLiteral("TEL"), QStringLiteral("电话"), 160)});
    if (book == Book::Receivers) {
        // TP has no column on screen, so a new receiver must get it here; without it the row would
        // not match the query below.
        model.initNew = [](ListRow &row) { row.set(QStringLiteral("TP"), ReceiverMark); };
        model.setQuery(QStringLiteral("SELECT ID, NAME, TEL, TP FROM BASE_TEL WHERE TP = ? ORDER BY ID"),
                       {ReceiverMark});
    } else {
        // In SQL a NULL TP fails this test too, so such a row shows in neither book.
        model.setQuery(QStringLiteral("SELECT ID, NAME, TEL, TP FROM BASE_TEL WHERE TP <> ? ORDER BY ID"),
                       {ReceiverMark});
    }
}

void PhoneBooks::SetupReceiverList(ListModel &model)
{
    model.setColumns({ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称"), 70).ro(),
                      ListColumn::Text(QStringLiteral("TEL"), QStringLiteral("电话号码"), 110).ro(),
                      ListColumn::Text(QStringLiteral("FS"), QStringLiteral("短信发送情况"), 90).ro()});
    model.setQuery(QStringLiteral("SELECT ID, NAME, TEL, FS FROM BASE_TEL WHERE TP = ? ORDER BY ID"), {ReceiverMark});
}

QStringList PhoneBooks::ReceiverPhones(const QSqlDatabase &db)
{
    QStringList phones;
    // Same filter and order as SetupReceiverList, so numbers and rows line up while the table is
    // unchanged.
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT TEL FROM BASE_TEL WHERE TP = ? ORDER BY ID"), {ReceiverMark});
    while (q.next()) phones << q.value(0).toString();
    return phones;
}

void PhoneBooks::SetupQuickTexts(ListModel &model)
{
    model.setWriteMode(ListModel::WriteMode::PerRow);
    model.setColumns({ListColumn::Text(QStringLiteral("SMS"), QStringLiteral("短信内容"), 520)});
    model.setQuery(QStringLiteral("SELECT ID, SMS FROM BASE_SMS_SET ORDER BY ID"));
}

QStringList PhoneBooks::QuickTexts(const QSqlDatabase &db)
{
    QStringList texts;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT SMS FROM BASE_SMS_SET ORDER BY ID"));
    while (q.next()) texts << q.value(0).toString();
    return texts;
}
