/*
 * Turns the rows of a member spreadsheet into BASE_KH records, and provides the template for such
 * a sheet. ReadSheet loads the file within the limits, then Run walks the data rows and ImportRow
 * checks and stores each one. A problem returned as text skips its row and the import goes on,
 * while an exception ends it. Password digests are computed by worker threads ahead of the row
 * loop, which waits only when a digest is not ready. FreeMemberCode carries its step from row to
 * row through the CodeSteps that Run owns.
 */
#include "members/MemberImport.h"

#include "core/Clock.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Passwords.h"
#include "core/Rounding.h"
#include "core/TextUtil.h"
#include "members/MemberRecord.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using MemberImportSheet::Cell;
using MemberImportSheet::Sheet;

namespace MemberImport {

namespace {

// The values are sheet columns counted from 1. ColumnTitles and ColumnWidths list the same columns
// in the same order, so a column added or moved here must be changed in both.
enum Column {
    TypeName = 1, CardNo, Balance, Name, Sex, Tel, Addr, IdCard, Points, Birthday, Calendar, CardPwd, OpenedAt
};

// A text column: NULL when the cell is empty.
QVariant TextValue(const Cell &cell)
{
    return cell.text.isEmpty() ? QVariant() : QVariant(cell.text);
}

// Money and points are kept to the cent, halves away from zero.
double Cents2(double value)
{
    return Rounding::Text2(value).toDouble();
}

std::optional<double> Number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A numeric cell is used directly and a text cell is parsed. Anything else throws, so an
// unreadable balance ends the import instead of being stored as zero.
double BalanceOf(const Cell &cell, int sheetRow, const QString &cardNo)
{
    if (cell.value.typeId() == QMetaType::Double)
        return Cents2(cell.value.toDouble());
    if (const auto v = Number(cell.text))
        return Cents2(*v);
    throw AppError(StoppedText(sheetRow, cardNo, QStringLiteral("余额“") + cell.text + QStringLiteral("”不是数值")));
}

QString OpenedAtOf(const Cell &cell, int sheetRow, const QString &cardNo)
{
    // A blank opening date means the card is opened now.
    if (cell.isBlank())
        return DateUtil::NowText();
    QDateTime when;
    // A plain number is taken as a spreadsheet date serial, so 45292 is read as 2024-01-01. Other
    // values go through DateUtil::Parse, text without its outer spaces.
    if (cell.value.typeId() == QMetaType::Double)
        when = MemberImportSheet::SerialToDateTime(cell.value.toDouble());
    else
        when = DateUtil::Parse(cell.value.typeId() == QMetaType::QString ? QVariant(cell.text.trimmed()) : cell.value);
    if (!when.isValid())
        throw AppError(
            StoppedText(sheetRow, cardNo, QStringLiteral("开卡日期“") + cell.text + QStringLiteral("”不是日期")));
    return DateUtil::ToDb(when);
}

} // namespace

int DataRowCount(const Sheet &sheet)
{
    // The two heading rows are taken off: a last used row of 10 gives 8 members. A sheet with
    // headings only, or nothing at all, gives 0 and not a negative count.
    return std::max(0, sheet.lastUsedRow() - (FirstDataRow - 1));
}

QString ProgressText(int k, int n)
{
    return QStringLiteral("导入：") + QString::number(k) + QStringLiteral(" 个，共:") + QString::number(n);
}

QString MemberCode(const QTime &now, int sheetRow)
{
    // Row 12 imported at 14:30:05 gives "L140512". The minute is not part of it, so imports in
    // different minutes of one hour can meet the same code.
    return QStringLiteral("L") + now.toString(QStringLiteral("HH")) + now.toString(QStringLiteral("ss"))
         + QString::number(sheetRow);
}

QString FreeMemberCode(const QSqlDatabase &db, const QTime &now, int sheetRow, CodeSteps *steps)
{
    CodeSteps local;
    CodeSteps &s = steps ? *steps : local;
    const QString stamp = now.toString(QStringLiteral("HHss"));
    // A new hour or second makes other codes, so the step found for the old stamp no longer
    // applies.
    if (stamp != s.stamp) {
        s.stamp = stamp;
        s.step = 0;
    }
    // Ends at the first free code or with a DbError. If numbers 3 to 5 are held, row 3 steps to 6,
    // and the step of 3 stays, so that row 4 tries 7 first.
    for (;;) {
        const QString code = MemberCode(now, sheetRow + s.step);
        if (!Db::Scalar(db, QStringLiteral("SELECT 1 FROM BASE_KH WHERE BM = ?"), {code}).isValid())
            return code;
        ++s.step;
    }
}

QString StoppedText(int sheetRow, const QString &cardNo, const QString &reason)
{
    return QStringLiteral("错误：第 ") + QString::number(sheetRow) + QStringLiteral(" 行 卡号：") + cardNo
         + QStringLiteral(" --- ") + reason + QStringLiteral("，导入已停止。");
}

QString UnreadableText(const QString &file, const QString &reason)
{
    QString text = QStringLiteral("文件无法读取：") + QDir::toNativeSeparators(file);
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    return text;
}

QString TooManyRowsText()
{
    return QStringLiteral("一次最多导入 ") + QString::number(MaxMembers)
         + QStringLiteral(" 个会员，请把文件分成几个再导入。");
}

QList<int> ColumnWidths()
{
    // As the member and card type windows take them; numbers, dates and the
    // short answers as a spreadsheet shows them.
    return {20, 20, 20, 10, 10, 20, 40, 20, 20, 20, 10, 6, 20};
}

Sheet ReadSheet(const QString &file)
{
    QString error;
    // The row limit counts the headings too: 2 + 200000 sheet rows. The widths apply from row 3
    // on, so a long heading does not refuse the file.
    auto sheet = MemberImportSheet::ReadFirstSheet(file, &error, int(ColumnTitles().size()),
                                                   FirstDataRow - 1 + MaxMembers, ColumnWidths(), FirstDataRow);
    if (sheet)
        return std::move(*sheet);
    // The log keeps the reader's own reason, which the messages below may replace.
    ErrorLog::write(QStringLiteral("member import: ") + QDir::toNativeSeparators(file) + QStringLiteral(": ")
                    + error);
    // The reader reports its kind of failure through fixed texts, so these comparisons depend on
    // it returning exactly those constants.
    if (error == MemberImportSheet::TooBigText)
        throw AppError(error);
    if (error == MemberImportSheet::TooManyRowsText)
        throw AppError(TooManyRowsText());
    throw AppError(UnreadableText(file, error == MemberImportSheet::NotASheetText ? QString() : error));
}

QDate BirthdayDate(const QString &text)
{
    // The pattern checks only the form. "2023-02-30" matches it, but QDate then comes out invalid,
    // which callers see just like a wrong form.
    static const QRegularExpression form(QStringLiteral(
        "^\\s*(\\d{4})\\s*(?:[-/.]|年)\\s*(\\d{1,2})\\s*(?:[-/.]|月)\\s*(\\d{1,2})\\s*日?(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2})?)?\\s*$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// ---- password digests on every core ---------------------------------------------------

struct PasswordDigests::State
{
    // Jobs are all added before the first thread starts and the vector does not grow afterwards,
    // so references to a job stay valid. The result fields are written and read under `lock`.
    struct Job
    {
        int sheetRow;
        QByteArray password; // UTF-8, wiped once hashed
        QString digest;
        bool failed = false;
        bool done = false;
    };
    std::vector<Job> jobs;
    // Filled by the constructor and only read afterwards, so digest() looks it up without the
    // lock.
    QHash<int, qsizetype> jobOfRow;
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<qsizetype> next{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;

    void work()
    {
        for (;;) {
            // The atomic step gives each job to one worker, in row order. An index past the end
            // tells the worker that nothing is left.
            const qsizetype i = next.fetch_add(1);
            if (stop || i >= qsizetype(jobs.size()))
                return;
            Job &job = jobs[size_t(i)];
            QString digest;
            bool failed = false;
            // An exception leaving a thread's function would end the whole program, so a failure
            // is noted in the job and raised later by digest() in the caller's thread.
            try {
                digest = Passwords::Digest(QString::fromUtf8(job.password));
            } catch (...) {
                failed = true;
            }
            // The slow hashing above runs without the lock, so workers do not hold each other up.
            // The result and `done` are set together under it, so a waiting caller does not see a
            // half-filled job.
            std::lock_guard<std::mutex> guard(lock);
            job.password.fill('\0');
            job.digest = digest;
            job.failed = failed;
            job.done = true;
            changed.notify_all();
        }
    }
};

// Copies each password out of the sheet before starting threads. The workers touch only these
// copies, never the sheet, whose reading methods may still sort its cells.
PasswordDigests::PasswordDigests(const Sheet &sheet) : m_state(std::make_shared<State>())
{
    const int n = DataRowCount(sheet);
    for (int k = 0; k < n; ++k) {
        const int row = FirstDataRow + k;
        const QString pwd = sheet.cell(row, CardPwd).text;
        if (pwd.isEmpty())
            continue;
        m_state->jobOfRow.insert(row, qsizetype(m_state->jobs.size()));
        m_state->jobs.push_back({row, pwd.toUtf8(), {}, false, false});
    }
    if (m_state->jobs.empty())
        return;
    // The thread count is the number of cores, held between 1 and the smaller of 64 and the number
    // of jobs: 3 passwords on 8 cores start 3 threads.
    const int threads = qBound(1, QThread::idealThreadCount(), int(qMin<size_t>(m_state->jobs.size(), 64)));
    for (int t = 0; t < threads; ++t)
        m_state->workers.emplace_back([state = m_state] { state->work(); });
}

PasswordDigests::~PasswordDigests()
{
    // Workers see the flag before they begin another job, but a digest under way is finished
    // first, so the join can wait for that long. The join is required, as destroying a running
    // std::thread ends the program.
    m_state->stop = true;
    for (std::thread &worker : m_state->workers)
        worker.join();
}

std::optional<QString> PasswordDigests::digest(int sheetRow, const std::function<void()> &idle)
{
    const auto found = m_state->jobOfRow.constFind(sheetRow);
    if (found == m_state->jobOfRow.constEnd())
        return std::nullopt;
    State::Job &job = m_state->jobs[size_t(*found)];
    std::unique_lock<std::mutex> guard(m_state->lock);
    // Each finished job wakes the waiter, so `done` of this job is tested again every time. The
    // lock is released around `idle`, otherwise the workers could not deliver while it runs.
    while (!job.done) {
        m_state->changed.wait_for(guard, std::chrono::milliseconds(50));
        if (!job.done && idle) {
            guard.unlock();
            idle();
            guard.lock();
        }
    }
    if (job.failed)
        throw AppError(QStringLiteral("out of memory while making a password digest"));
    return job.digest;
}

// ---- rows ------------------------------------------------------------------------------

QString ImportRow(const QSqlDatabase &db, const Sheet &sheet, int sheetRow, CodeSteps *steps, PasswordDigests *digests,
                  const std::function<void()> &idle)
{
    auto cell = [&](int column) { return sheet.cell(sheetRow, column); };
    // Spaces and single quotes are never part of a card number.
    const QString cardNo = MemberRecord::StripTyped(cell(CardNo).text);
    // The checks that return a message come first and those that throw come later. A row with an
    // unknown card type and a bad balance is therefore only skipped.
    if (cell(TypeName).isBlank() || cardNo.isEmpty() || cell(Balance).isBlank())
        return QStringLiteral("错误：必填项目为空");
    const QString prefix = QStringLiteral("错误：卡号：") + cardNo + QStringLiteral(" ---");

    // The table is asked for every row, so a card number that appears twice in one file is caught
    // as well: the first row is already stored.
    if (Db::Scalar(db, QStringLiteral("SELECT 1 FROM BASE_KH WHERE CARDNO = ? LIMIT 1"), {cardNo}).isValid())
        return prefix + QStringLiteral(" 卡号已经存在 。");
    // The sheet names the card type, but the member row stores its code. Among types of equal name
    // the lowest ID is taken.
    const QVariant typeCode =
        Db::Scalar(db, QStringLiteral("SELECT BM FROM BASE_CARD WHERE NAME = ? ORDER BY ID LIMIT 1"),
                   {cell(TypeName).text});
    if (!typeCode.isValid())
        return prefix + QStringLiteral(" 卡名称不存在 。");

    const QString birthdayText = cell(Birthday).text;
    QVariant bday, bdtype;
    if (!birthdayText.isEmpty()) {
        const QDate day = BirthdayDate(birthdayText);
        if (!day.isValid())
            return prefix + birthdayText + QStringLiteral(" 生日格式错误 。");
        bday = DateUtil::ToDb(day);
        // Anything other than "公历", an empty cell included, is stored as a lunar birthday.
        bdtype = cell(Calendar).text == QStringLiteral("公历") ? MemberRecord::SolarBirthday
                                                                : MemberRecord::LunarBirthday;
    }

    const double balance = BalanceOf(cell(Balance), sheetRow, cardNo);
    const QString openedAt = OpenedAtOf(cell(OpenedAt), sheetRow, cardNo);
    // Unlike the balance, points that are empty or unreadable become 0 and do not stop the import.
    const double points = Cents2(Number(cell(Points).text).value_or(0.0));
    const QString sexText = cell(Sex).text;
    // Any text other than the two answers is stored as NULL, without a message.
    const QVariant sex = sexText == QStringLiteral("男")   ? QVariant(MemberRecord::Male)
                       : sexText == QStringLiteral("女") ? QVariant(MemberRecord::Female)
                                                          : QVariant();
    const QString pwd = cell(CardPwd).text;

    // Values are bound by position, so columns, placeholders and list must change together. KST,
    // XFSUM and KZ are constants in the statement; KZ 0 makes the row a main card to ReadMainCard.
    // An empty password cell is stored as NULL and not as the digest of an empty text.
    Db::Exec(db,
             QStringLiteral(
                 "INSERT INTO BASE_KH (BM, HYCARD, CARDNO, KYE, NAME, FPY, SEX, TEL, ADDR, IDCARD, KST, "
                 "KKDATE, KJF, BDTYPE, BDAY, CARDPWD, XFSUM, KZ, MDATE) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, 0, 0, ?)"),
             // The short code, as the member window makes it, so that an
             // imported member is found by short-code search too.
             {FreeMemberCode(db, Clock::now().time(), sheetRow, steps), typeCode, cardNo, balance, TextValue(cell(Name)),
              GetPYCode(TextValue(cell(Name)).toString()), sex, TextValue(cell(Tel)), TextValue(cell(Addr)),
              TextValue(cell(IdCard)), openedAt, points, bdtype, bday,
              pwd.isEmpty() ? QVariant()
                            : QVariant(digests ? digests->digest(sheetRow, idle).value_or(QString())
                                               : Passwords::Digest(pwd)),
              DateUtil::NowText()});
    return QStringLiteral("成功：卡号：") + cardNo;
}

int Run(const QSqlDatabase &db, const Sheet &sheet, const std::function<void(const QString &)> &progress,
        const std::function<void(const QString &)> &message, const std::function<void()> &idle)
{
    const int n = DataRowCount(sheet);
    // Created before the loop so that hashing runs ahead of the rows. When Run returns or throws,
    // its destructor stops the workers.
    PasswordDigests digests(sheet);
    int stored = 0;
    CodeSteps steps;
    for (int k = 1; k <= n; ++k) {
        if (idle)
            idle();
        if (progress)
            progress(ProgressText(k, n));
        const int sheetRow = FirstDataRow + k - 1;
        QString text;
        // Only DbError is translated here, with the statement kept for the log. An AppError from
        // the row passes through unchanged.
        try {
            text = ImportRow(db, sheet, sheetRow, &steps, &digests, idle);
        } catch (const DbError &e) {
            ErrorLog::write(QStringLiteral("member import: ") + e.message() + QStringLiteral(" | ") + e.statement());
            throw AppError(StoppedText(sheetRow, MemberRecord::StripTyped(sheet.cell(sheetRow, CardNo).text),
                                       QStringLiteral("无法保存")));
        }
        // The returned text is the only sign of success, so this test depends on the wording in
        // ImportRow.
        if (text.startsWith(QStringLiteral("成功")))
            ++stored;
        if (message)
            message(text);
    }
    return stored;
}

} // namespace MemberImport

#include <QDir>
#include <QFile>
#include <xlsxwriter.h>

namespace MemberImport {

// ReadSheet takes its column count from the length of this list, so a title removed here also
// removes the column from the reading.
QStringList ColumnTitles()
{
    return {QStringLiteral("卡类型名称"), QStringLiteral("卡号"), QStringLiteral("余额"),
            QStringLiteral("姓名"),       QStringLiteral("性别(男/女)"), QStringLiteral("电话"),
            QStringLiteral("地址"),       QStringLiteral("身份证"), QStringLiteral("积分"),
            QStringLiteral("生日(yyyy-mm-dd)"), QStringLiteral("生日类型(公历/农历)"),
            QStringLiteral("卡密码"),     QStringLiteral("开卡日期")};
}

QString TemplateFile(const QString &rptDir)
{
    // An existing template is returned untouched, so changes the shop made to it survive. The .xls
    // is looked for first.
    const QDir dir(rptDir);
    const QString xls = dir.filePath(QStringLiteral("会员数据导入格式.xls"));
    if (QFile::exists(xls))
        return xls;
    const QString xlsx = dir.filePath(QStringLiteral("会员数据导入格式.xlsx"));
    if (QFile::exists(xlsx))
        return xlsx;
    if (!QDir().mkpath(rptDir))
        return QString();
    const QByteArray path = QFile::encodeName(xlsx);
    lxw_workbook *book = workbook_new(path.constData());
    if (!book)
        return QString();
    // Sheet and formats belong to the workbook, and workbook_close releases them as it writes the
    // file.
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *text = workbook_add_format(book);
    format_set_num_format(text, "@");
    worksheet_write_string(sheet, 0, 0, QStringLiteral("会员数据导入（第3行起每行一个会员；前三列必填）").toUtf8().constData(), bold);
    const QStringList titles = ColumnTitles();
    for (int c = 0; c < titles.size(); ++c) {
        // Rows and columns count from 0 here: the titles go to sheet row 2, which leaves row 3 as
        // FirstDataRow, and index 1 is the card number, column 2 of the enum.
        worksheet_write_string(sheet, 1, lxw_col_t(c), titles[c].toUtf8().constData(), bold);
        // Card numbers, phones, identity cards and passwords keep leading zeros.
        const bool asText = c == 1 || c == 5 || c == 7 || c == 11;
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 14, asText ? text : nullptr);
    }
    if (workbook_close(book) != LXW_NO_ERROR) {
        // A half-written file left behind would be found by the exists check next time and
        // returned as the template.
        QFile::remove(xlsx);
        return QString();
    }
    return xlsx;
}

} // namespace MemberImport
