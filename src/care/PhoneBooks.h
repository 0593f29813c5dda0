#pragma once
#include <QSqlDatabase>
#include <QStringList>

class ListModel;

// The shop's phone book, the receivers of the daily business figures (both
// rows of BASE_TEL, the receivers marked TP 100) and the quick SMS texts.
// Every list writes a row when it is posted and deletes at once.
namespace PhoneBooks {
inline const int ReceiverMark = 100;

enum class Book { Phones, Receivers };

// "联系人", "电话" over the rows of one book; a new receiver gets TP 100, a
// new phone-book row leaves TP at its default. Loads the rows (raises DbError).
void SetupBook(ListModel &model, Book book);
// The receivers as the figures window lists them: "名称", "电话号码",
// "短信发送情况", read-only. Loads the rows (raises DbError).
void SetupReceiverList(ListModel &model);
// The receivers' numbers, in list order. Raises DbError.
QStringList ReceiverPhones(const QSqlDatabase &db);

// "短信内容" over BASE_SMS_SET. Loads the rows (raises DbError).
void SetupQuickTexts(ListModel &model);
// The quick texts for the SMS window's drop-down. Raises DbError.
QStringList QuickTexts(const QSqlDatabase &db);
} // namespace PhoneBooks
