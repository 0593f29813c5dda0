// Opening and exporting a long grid: 20,000 rows of a members-like table.
// Run: build/bin/bench_grid
#include "core/Database.h"
#include "core/ListModel.h"
#include "core/Schema.h"
#include "core/XlsxExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// The direct fetch of a statement: every value of every row, in milliseconds.
qint64 DirectFetch(const QSqlDatabase &db, const QString &sql, qsizetype *rowCount)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    // Must be set before exec; it lets Qt drop each row once it is passed instead of caching the
    // whole result.
    q.setForwardOnly(true);
    q.exec(sql);
    QList<QVariantList> rows;
    const int n = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) row << q.value(i);
        // Keeps the rows, so the baseline includes the cost of holding the whole table in memory.
        rows << row;
    }
    *rowCount = rows.size();
    return t.elapsed();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    QString error;
    if (!Schema::CreateDatabase(file, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QSqlDatabase db = Db::Open(file, QStringLiteral("bench"), &error);
    Db::Exec(db, QStringLiteral("CREATE TABLE G (ID INTEGER PRIMARY KEY, BM TEXT, NAME TEXT, TEL TEXT, KYE REAL, "
                                "MDATE TEXT)"));
    {
        // One transaction for all the inserts; otherwise SQLite would commit each of the 20,000
        // rows separately, which is far slower. The block ends the statement and the transaction
        // before reading starts.
        Transaction t(db);
        SqlQuery q(db, QStringLiteral("INSERT INTO G (BM, NAME, TEL, KYE, MDATE) VALUES (?, ?, ?, ?, ?)"));
        for (int i = 0; i < 20000; ++i) {
            // Codes run from K100 to K20099 and sort as text, so K1000 comes before K101. BM has
            // no index, so ORDER BY BM makes SQLite sort the table.
            q.add(QStringLiteral("K%1").arg(i + 100)).add(QStringLiteral("会员%1").arg(i))
                .add(QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0'))).add(i * 1.25)
                .add(QStringLiteral("2024-03-01 10:00:00"));
            q.exec();
        }
        t.commit();
    }

    // Once to warm the page cache, then measured.
    const QString sql = QStringLiteral("SELECT * FROM G ORDER BY BM");
    qsizetype rows = 0;
    DirectFetch(db, sql, &rows);
    // The second result replaces the first and is the baseline for the ratio printed below.
    const qint64 direct = DirectFetch(db, sql, &rows);
    std::printf("direct fetch of %lld rows: %lld ms\n", qlonglong(rows), direct);

    ListModel model(db, QStringLiteral("G"));
    model.setColumns({ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码")),
                      ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("姓名")).count(),
                      ListColumn::Text(QStringLiteral("TEL"), QStringLiteral("电话")),
                      ListColumn::Money(QStringLiteral("KYE"), QStringLiteral("余额")).sum(),
                      ListColumn::Date(QStringLiteral("MDATE"), QStringLiteral("日期"))});
    QElapsedTimer t;
    t.start();
    model.setQuery(QStringLiteral("SELECT * FROM G ORDER BY BM"));
    // Footers go by column position from 0: 1 is the count on NAME, 3 the sum on KYE. With i *
    // 1.25 for i up to 19999, that sum comes to 249,987,500.
    const QString count = model.footerText(1), sum = model.footerText(3);
    std::printf("open 20000 rows (first %d shown, footers %s / %s): %lld ms\n", model.rowCount(), qPrintable(count),
                qPrintable(sum), t.elapsed());
    t.restart();
    model.fetchAll();
    // The timer isn't restarted between the two readings, so their difference is the time of the
    // snapshot alone. Readings of 120 and 200 ms mean 80 ms for the texts.
    const qint64 fetched = t.elapsed();
    const GridSnapshot s = model.snapshot();
    const qint64 together = t.elapsed();
    // Times are whole milliseconds, so a very quick direct fetch can read 0; the ratio is then
    // printed as 0.0 instead of dividing by zero.
    std::printf("fetch all: %lld ms, then the display texts: %lld ms (together %lld ms, %.1f times the direct fetch)\n",
                fetched, together - fetched, together, direct > 0 ? double(together) / double(direct) : 0.0);
    // The export works from the snapshot already taken, so its time includes neither the fetch nor
    // the making of the texts.
    t.restart();
    if (!XlsxExport::Write(dir.filePath(QStringLiteral("bench.xlsx")), s, {QStringLiteral("会员"), {}, {}, {}}, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    std::printf("export to xlsx: %lld ms\n", t.elapsed());
    return 0;
}
