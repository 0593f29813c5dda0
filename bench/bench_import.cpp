// The member import as the window runs it, on a generated sheet.
// Run: QT_QPA_PLATFORM=offscreen build/bin/bench_import 50000 [passwords]
//      build/bin/bench_import largest [file]: the largest sheet the import accepts
//      (200,000 members, every column filled to its width) read by the import's
//      reader in a process of its own; its time and peak memory.
#include "core/Database.h"
#include "core/DbPassword.h"
#include "core/Msg.h"
#include "core/Schema.h"
#include "core/ShopFolder.h"
#include "core/Unit_DM.h"
#include "members/MemberImport.h"
#include "members/forms/Unit_INPUT_HY.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include "core/Errors.h"
#include <QListWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {
// Measures time and peak memory of the member import, in one of three modes that main picks from
// the first argument. The default mode builds a shop in a temporary folder, writes a sheet,
// imports it through the real window, then empties the member table and runs the import logic
// alone. With "largest", Largest writes a full-size sheet and starts this same program again with
// "--read", where ReadOnly times the reader. YesMsg stands in for the message boxes, printing
// texts and agreeing to questions, so that no run waits for a user.
class YesMsg final : public Msg
{
public:
    void info(const QString &text) override { std::printf("info: %s\n", qPrintable(text)); }
    void warning(const QString &text) override { std::printf("warning: %s\n", qPrintable(text)); }
    bool ask(const QString &) override { return true; }
};

// The high-water mark of the whole process, in kilobytes on Linux. It never falls, so each figure
// also covers everything the process did before it.
long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

// Writes the largest sheet the import accepts and reads it in a child.
int Largest(const QString &self, QString file)
{
    QTemporaryDir dir;
    // Without a given file the sheet goes into dir and is removed on return; a named one stays on
    // disk.
    if (file.isEmpty())
        file = dir.filePath(QStringLiteral("largest.xlsx"));
    lxw_workbook_options options{};
    // Each row is flushed once the next begins, so memory stays flat, but cells must be written
    // row by row, as the loops below do.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(file.toUtf8().constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
    const QStringList titles = MemberImport::ColumnTitles();
    const QList<int> widths = MemberImport::ColumnWidths();
    worksheet_write_string(ws, 0, 0, "会员", nullptr);
    for (int c = 0; c < titles.size(); ++c)
        worksheet_write_string(ws, 1, lxw_col_t(c), titles[c].toUtf8().constData(), nullptr);
    for (int r = 0; r < MemberImport::MaxMembers; ++r) {
        for (int c = 0; c < titles.size(); ++c) {
            // Unique texts as long as the column takes: the worst case.
            QString text = QString::number(r) + QLatin1Char('-');
            // In row 12, column 3, the text starts as "12-" and the first character added is 会
            // plus (3 + 3) % 50 = 6. A row number already longer than the column is cut by left()
            // below.
            while (text.size() < widths[c])
                text += QChar(char16_t(u'会' + (c + int(text.size())) % 50));
            worksheet_write_string(ws, lxw_row_t(r + 2), lxw_col_t(c), text.left(widths[c]).toUtf8().constData(),
                                   nullptr);
        }
    }
    workbook_close(book);
    std::printf("largest sheet written: %lld bytes\n", QFileInfo(file).size());
    // The child writes to the same output; text still buffered here could otherwise appear after
    // its lines.
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(self, {QStringLiteral("--read"), file});
    // -1 waits without limit; the default gives up after 30 seconds.
    child.waitForFinished(-1);
    return child.exitCode();
}

int ReadOnly(const QString &file)
{
    QElapsedTimer t;
    t.start();
    try {
        const MemberImportSheet::Sheet sheet = MemberImport::ReadSheet(file);
        std::printf("read: %lld ms, %d data rows, %lld cells, peak %ld KB\n", t.elapsed(),
                    MemberImport::DataRowCount(sheet), qint64(sheet.cellCount()), peakKb());
    } catch (const AppError &e) {
        std::printf("refused after %lld ms: %s, peak %ld KB\n", t.elapsed(), qPrintable(e.message()), peakKb());
    }
    // A refusal is a result to report, so it also ends with 0.
    return 0;
}

int main(int argc, char *argv[])
{
    if (argc > 2 && QByteArray(argv[1]) == "--read") {
        QCoreApplication app(argc, argv);
        return ReadOnly(QString::fromLocal8Bit(argv[2]));
    }
    if (argc > 1 && QByteArray(argv[1]) == "largest") {
        QCoreApplication app(argc, argv);
        return Largest(QCoreApplication::applicationFilePath(), argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    }
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    // Any second argument switches the passwords on; its text is not compared.
    const bool passwords = argc > 2;
    QTemporaryDir dir;
    // Must come before databaseFile() is asked for below.
    ShopFolder::setPath(dir.path());
    QString error;
    if (!Schema::CreateDatabase(ShopFolder::databaseFile(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString file = dir.filePath(QStringLiteral("members.xlsx"));
    {
        lxw_workbook *book = workbook_new(file.toUtf8().constData());
        lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
        worksheet_write_string(ws, 0, 0, "会员", nullptr);
        for (int r = 0; r < rows; ++r) {
            // Data starts at row index 2, as in Largest.
            const int row = r + 2;
            worksheet_write_string(ws, row, 0, "金卡", nullptr);
            worksheet_write_string(ws, row, 1, QString::number(100000 + r).toUtf8().constData(), nullptr);
            worksheet_write_number(ws, row, 2, 100 + r % 500, nullptr);
            worksheet_write_string(ws, row, 3, QStringLiteral("会员%1").arg(r).toUtf8().constData(), nullptr);
            worksheet_write_string(ws, row, 4, r % 2 ? "男" : "女", nullptr);
            // Padded to eight digits: r = 42 gives 13800000042, so numbers differ between rows.
            worksheet_write_string(ws, row, 5, QStringLiteral("138%1").arg(r, 8, 10, QLatin1Char('0')).toUtf8().constData(),
                                   nullptr);
            worksheet_write_string(ws, row, 6, "幸福路8号", nullptr);
            worksheet_write_number(ws, row, 8, r % 1000, nullptr);
            worksheet_write_string(ws, row, 9, "1990-05-01", nullptr);
            worksheet_write_string(ws, row, 10, "公历", nullptr);
            // Four digits, 1000 to 9999, repeating every 9000 rows.
            if (passwords)
                worksheet_write_string(ws, row, 11, QString::number(r % 9000 + 1000).toUtf8().constData(), nullptr);
        }
        // Closing writes the file out, so it must precede the import.
        workbook_close(book);
    }
    TDM dm;
    DM = &dm;
    if (!dm.Connect(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The name equals the card type in column 0 of each row.
    Db::Exec(dm.db(), QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB) VALUES ('S1', '金卡', '1001')"));
    YesMsg msg;
    Msg::install(&msg);
    std::printf("sheet of %d rows%s written; peak %ld KB\n", rows, passwords ? " with card passwords" : "", peakKb());

    TForm_INPUT_HY::ChooseFile = [&](QWidget *) { return file; };
    TForm_INPUT_HY window;
    window.show();
    QElapsedTimer t;
    t.start();
    window.importFile();
    std::printf("window import: %lld ms, %d messages, peak %ld KB\n", t.elapsed(), window.messageList()->count(),
                peakKb());
    window.hide();
    // Counted in the database, independently of the window's messages.
    const int members = Db::Scalar(dm.db(), QStringLiteral("SELECT COUNT(*) FROM BASE_KH")).toInt();
    std::printf("members stored: %d\n", members);

    // The logic alone on a fresh database, for comparison.
    Db::Exec(dm.db(), QStringLiteral("DELETE FROM BASE_KH"));
    // Restarted after the delete, which is therefore not timed.
    t.restart();
    const auto sheet = MemberImportSheet::ReadFirstSheet(file, &error, 13);
    const int stored = MemberImport::Run(dm.db(), *sheet, {}, {});
    // This peak includes the window import above, so it cannot be lower than that one.
    std::printf("logic import: %lld ms (%d stored), peak %ld KB\n", t.elapsed(), stored, peakKb());
    Msg::install(nullptr);
    // Cleared while dm still exists, so the global never points to a destroyed object.
    DM = nullptr;
    return 0;
}
