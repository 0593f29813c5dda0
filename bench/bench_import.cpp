// The member import as the window runs it, on a generated sheet.
// Run: QT_QPA_PLATFORM=offscreen build/bin/bench_import 50000 [passwords]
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
#include <QListWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {
class YesMsg final : public Msg
{
public:
    void info(const QString &text) override { std::printf("info: %s\n", qPrintable(text)); }
    void warning(const QString &text) override { std::printf("warning: %s\n", qPrintable(text)); }
    bool ask(const QString &) override { return true; }
};

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const bool passwords = argc > 2;
    QTemporaryDir dir;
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
            const int row = r + 2;
            worksheet_write_string(ws, row, 0, "金卡", nullptr);
            worksheet_write_string(ws, row, 1, QString::number(100000 + r).toUtf8().constData(), nullptr);
            worksheet_write_number(ws, row, 2, 100 + r % 500, nullptr);
            worksheet_write_string(ws, row, 3, QStringLiteral("会员%1").arg(r).toUtf8().constData(), nullptr);
            worksheet_write_string(ws, row, 4, r % 2 ? "男" : "女", nullptr);
            worksheet_write_string(ws, row, 5, QStringLiteral("138%1").arg(r, 8, 10, QLatin1Char('0')).toUtf8().constData(),
                                   nullptr);
            worksheet_write_string(ws, row, 6, "幸福路8号", nullptr);
            worksheet_write_number(ws, row, 8, r % 1000, nullptr);
            worksheet_write_string(ws, row, 9, "1990-05-01", nullptr);
            worksheet_write_string(ws, row, 10, "公历", nullptr);
            if (passwords)
                worksheet_write_string(ws, row, 11, QString::number(r % 9000 + 1000).toUtf8().constData(), nullptr);
        }
        workbook_close(book);
    }
    TDM dm;
    DM = &dm;
    if (!dm.Connect(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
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
    const int members = Db::Scalar(dm.db(), QStringLiteral("SELECT COUNT(*) FROM BASE_KH")).toInt();
    std::printf("members stored: %d\n", members);

    // The logic alone on a fresh database, for comparison.
    Db::Exec(dm.db(), QStringLiteral("DELETE FROM BASE_KH"));
    t.restart();
    const auto sheet = MemberImportSheet::ReadFirstSheet(file, &error, 13);
    const int stored = MemberImport::Run(dm.db(), *sheet, {}, {});
    std::printf("logic import: %lld ms (%d stored), peak %ld KB\n", t.elapsed(), stored, peakKb());
    Msg::install(nullptr);
    DM = nullptr;
    return 0;
}
