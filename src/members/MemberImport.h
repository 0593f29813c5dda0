#pragma once
#include "members/MemberImportSheet.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Members with their opened cards appended to BASE_KH from a spreadsheet:
// the first worksheet, two heading rows, one member per row from row 3.
// Columns: 1 card type name, 2 card number, 3 balance (these three required),
// 4 name, 5 sex, 6 phone, 7 address, 8 identity card, 9 points, 10 birthday,
// 11 its calendar, 12 card password, 13 opening date.
namespace MemberImport {

inline const int FirstDataRow = 3;

// The number of data rows of a sheet.
int DataRowCount(const MemberImportSheet::Sheet &sheet);

// "导入：k 个，共:n".
QString ProgressText(int k, int n);

// The member code of an imported row: "L" + hour + second (two digits each)
// + the sheet row number.
QString MemberCode(const QTime &now, int sheetRow);

// How far an import had to step past codes already held: later rows of the
// same hour and second start from there, so a second import in the same
// hour finds its free codes without trying each held one again.
struct CodeSteps
{
    QString stamp; // hour and second the step belongs to
    int step = 0;
};
// The code of MemberCode, or, when a member holds it already (an earlier
// import at the same hour and second), the first free one with a higher
// row number. Raises DbError.
QString FreeMemberCode(const QSqlDatabase &db, const QTime &now, int sheetRow, CodeSteps *steps = nullptr);

// The message of a row that ends the import: "错误：第 n 行 卡号：x --- " +
// reason + "，导入已停止。".
QString StoppedText(int sheetRow, const QString &cardNo, const QString &reason);
// "文件无法读取：" + the file, for a file that is no readable spreadsheet;
// the reason (a damaged part, a row or cell that cannot be read) follows on
// the next line when there is one.
QString UnreadableText(const QString &file, const QString &reason = QString());

// The most members one file imports, and the refusal of a file with more
// rows than that.
inline constexpr int MaxMembers = 200000;
QString TooManyRowsText();

// The most characters a cell of each column may hold (the member window's
// limits): a longer text refuses the file.
QList<int> ColumnWidths();

// Reads the first worksheet of a member file: the thirteen columns, each
// within its width, the heading rows and at most MaxMembers data rows. Raises AppError with the
// message for the user when the file is refused.
MemberImportSheet::Sheet ReadSheet(const QString &file);

// A birthday cell's text as a date: "yyyy-M-d", "yyyy/M/d", "yyyy.M.d",
// "yyyy年M月d日", each with an optional time after it. Invalid otherwise.
QDate BirthdayDate(const QString &text);

// The card password digests of a sheet's data rows, made on every core while
// the rows are imported (a digest takes about a tenth of a second). Hashing
// starts at construction, in row order; the destructor stops it.
class PasswordDigests
{
public:
    explicit PasswordDigests(const MemberImportSheet::Sheet &sheet);
    ~PasswordDigests();
    PasswordDigests(const PasswordDigests &) = delete;
    PasswordDigests &operator=(const PasswordDigests &) = delete;

    // The digest of the row's password cell (nothing for an empty cell).
    // Waits until it is made, calling `idle` about every 50 ms meanwhile.
    // Raises AppError when the digest could not be made.
    std::optional<QString> digest(int sheetRow, const std::function<void()> &idle = {});

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Imports one sheet row under a free member code: the message for the list
// ("成功：..." or "错误：..."). Raises AppError with StoppedText when the
// balance or the opening date cannot be read as a number or date, and
// DbError when the row cannot be stored. The card password's digest is taken
// from `digests` when given.
QString ImportRow(const QSqlDatabase &db, const MemberImportSheet::Sheet &sheet, int sheetRow,
                  CodeSteps *steps = nullptr, PasswordDigests *digests = nullptr,
                  const std::function<void()> &idle = {});

// Imports every data row in order, reporting the progress line before each
// row and each row's message. Returns the number of members stored. An error
// ends it, raised as AppError with its StoppedText (naming the row;
// "无法保存" for a database error, which is logged); the rows stored before
// it stay. `idle` is called between rows and while a password digest is
// awaited.
int Run(const QSqlDatabase &db, const MemberImportSheet::Sheet &sheet,
        const std::function<void(const QString &)> &progress,
        const std::function<void(const QString &)> &message, const std::function<void()> &idle = {});

} // namespace MemberImport

namespace MemberImport {
// The column titles of the template, one per sheet column.
QStringList ColumnTitles();
// The template in the folder `rptDir`: "会员数据导入格式.xls" when the shop
// has one, else "会员数据导入格式.xlsx", written there when missing (title
// row, column titles). Empty when neither exists nor can be written.
QString TemplateFile(const QString &rptDir);
} // namespace MemberImport
