// Printing from the print preview without a printer: the pages are painted a
// slice at a time with the progress window counting them, the event loop
// runs between slices (a timer keeps ticking), "取消" stops the print and no
// file stays under the name it would have taken; the PDF takes its name only
// when it is whole. The preview opens at the screen's available size.
#include "core/GridPrint.h"
#include "core/forms/Unit_PrintPreview.h"
#include "core/ShopFolder.h"
#include "support/PdfText.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {
// A list long enough that painting every page takes seconds.
GridSnapshot longList(int rows)
{
    GridSnapshot grid;
    grid.titles = {QStringLiteral("单据号"), QStringLiteral("会员"), QStringLiteral("项目"), QStringLiteral("金额"),
                   QStringLiteral("日期")};
    grid.hidden = {false, false, false, false, false};
    grid.numeric = {false, false, false, true, false};
    grid.widths = {90, 90, 160, 70, 130};
    for (int i = 0; i < rows; ++i)
        grid.rows << QStringList{QStringLiteral("XS%1").arg(100000 + i), QStringLiteral("会员%1").arg(i % 97),
                                 QStringLiteral("洗剪吹 烫发 护理套餐第%1项").arg(i % 13),
                                 QString::number(10 + i % 500) + QStringLiteral(".00"),
                                 QStringLiteral("2024-03-15 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))};
    return grid;
}

QAction *action(QWidget *w, const QString &text)
{
    for (QAction *a : w->findChildren<QAction *>())
        if (a->text() == text) return a;
    return nullptr;
}

// Every file under the folder (hidden ones too) that holds any byte.
QStringList filesWithContent(const QString &dir)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (QFileInfo(f).size() > 0) found << f;
    }
    return found;
}

// What a timer ticking every few milliseconds saw while a print ran: the
// longest gap between two ticks, and the progress window's texts.
struct Watch
{
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longestGap = 0;
    QStringList texts;
    int shownValue = -1;
    std::function<void(QProgressDialog *)> onProgress;

    explicit Watch(QWidget *preview)
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, preview] {
            const qint64 now = clock.elapsed();
            if (last >= 0) longestGap = std::max(longestGap, now - last);
            last = now;
            auto *progress = preview->findChild<QProgressDialog *>(QStringLiteral("printProgress"));
            if (!progress || !progress->isVisible()) return;
            if (auto *label = progress->findChild<QLabel *>(); label && !texts.contains(label->text()))
                texts << label->text();
            shownValue = progress->value();
            if (onProgress) onProgress(progress);
        });
    }
    void start()
    {
        clock.start();
        last = 0;
        timer.start();
    }
    // The gap from the last tick to the end counts too.
    void stop()
    {
        timer.stop();
        longestGap = std::max(longestGap, clock.elapsed() - last);
    }
};

// With SALON_SHOTS set, a picture of the whole screen in that folder (under
// a real display: xvfb-run with QT_QPA_PLATFORM=xcb).
void Shot(const char *name)
{
    if (qEnvironmentVariableIsEmpty("SALON_SHOTS")) return;
    QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("SALON_SHOTS") + QLatin1Char('/')
                                                         + QLatin1String(name) + QStringLiteral(".png"));
}

QPushButton *cancelButton(QProgressDialog *progress)
{
    for (QPushButton *b : progress->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("取消")) return b;
    return nullptr;
}
} // namespace

class TestPrintRun : public QObject
{
    Q_OBJECT

    struct Preview
    {
        TempShop shop;
        FixedClock clock{QStringLiteral("2024-03-15 20:00:00")};
        ScriptedMsg msg;
        TForm_PrintPreview preview;
        explicit Preview(int rows)
        {
            preview.ReportTitle = QStringLiteral("消费明细");
            preview.setPrintGrid(longList(rows));
            preview.show();
        }
        QString finalName() const { return shop.file(QStringLiteral("Prints/20240315-200000-消费明细.pdf")); }
    };

private Q_SLOTS:
    void init()
    {
        if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("this machine has a printer");
    }

    // "打印" of many pages: the progress window counts the pages printed
    // against the total, a timer keeps ticking meanwhile (the longest stop
    // of the event loop is a moment, where painting every page at once stops
    // it for seconds), and the finished PDF holds every page.
    void printingShowsProgressAndKeepsTheLoopRunning()
    {
        Preview p(8000);
        QTRY_VERIFY(p.preview.pageCount() > 100);
        const int pages = p.preview.pageCount();
        Watch watch(&p.preview);
        watch.onProgress = [&, shot = false](QProgressDialog *progress) mutable {
            if (shot || progress->value() < pages / 2) return;
            shot = true;
            Shot("print_progress");
        };
        watch.start();
        QElapsedTimer took;
        took.start();
        action(&p.preview, QStringLiteral("打印"))->trigger();
        watch.stop();
        const qint64 total = took.elapsed();

        QCOMPARE(p.msg.texts(), QStringList{QStringLiteral("本机没有打印机，报表已保存为文件：") + p.finalName()});
        QCOMPARE(PdfText::PageCount(p.finalName()), pages);
        QVERIFY2(watch.longestGap < 400, qPrintable(QStringLiteral("longest stop %1 ms of %2 ms").arg(watch.longestGap).arg(total)));
        // The pages counted as they were printed.
        QVERIFY2(std::any_of(watch.texts.begin(), watch.texts.end(),
                             [&](const QString &t) {
                                 for (int n = 1; n < pages; ++n)
                                     if (t == TForm_PrintPreview::ProgressText(n, pages)) return true;
                                 return false;
                             }),
                 qPrintable(watch.texts.join(QLatin1Char('\n'))));
        // The progress window is gone with the print, and nothing else is
        // left beside the file.
        QVERIFY(!p.preview.findChild<QProgressDialog *>());
        QCOMPARE(filesWithContent(p.shop.file(QStringLiteral("Prints"))), QStringList{p.finalName()});
    }

    // "取消" in the progress window stops the print: no message, no file
    // under the name the PDF would have taken, no working file left; the
    // next print writes its file as usual.
    void cancelLeavesNoFile_data()
    {
        QTest::addColumn<int>("cancelAfter");
        QTest::newRow("at once") << 0;
        QTest::newRow("after some pages") << 5;
    }
    void cancelLeavesNoFile()
    {
        QFETCH(int, cancelAfter);
        Preview p(4000);
        QTRY_VERIFY(p.preview.pageCount() > 50);
        Watch watch(&p.preview);
        int cancelledAt = -1;
        watch.onProgress = [&](QProgressDialog *progress) {
            if (cancelledAt >= 0 || progress->value() < cancelAfter) return;
            cancelledAt = progress->value();
            QPushButton *cancel = cancelButton(progress);
            QVERIFY(cancel);
            cancel->click();
        };
        watch.start();
        QCOMPARE(p.preview.printWithoutPrinter(), QString());
        watch.stop();

        QVERIFY(cancelledAt >= cancelAfter && cancelledAt < p.preview.pageCount());
        QCOMPARE(p.msg.texts(), QStringList());
        QVERIFY(!QFileInfo::exists(p.finalName()));
        QCOMPARE(filesWithContent(p.shop.file(QStringLiteral("Prints"))), QStringList());

        watch.onProgress = nullptr;
        QCOMPARE(p.preview.printWithoutPrinter(), p.finalName());
        QCOMPARE(PdfText::PageCount(p.finalName()), p.preview.pageCount());
    }

    // A program killed while it prints leaves no file in Prints/ that a
    // person could take for theirs: the cut PDF is in the program's own
    // working folder, and the next print removes it.
    void killedPrintLeavesNoFile()
    {
        Preview p(10);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SALON_PRINT_CHILD"), p.shop.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("printUntilKilled")});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains("printing\n") && child.waitForReadyRead(30000)) out += child.readAllStandardOutput();
        QVERIFY2(out.contains("printing\n"), out.constData());
        child.kill();
        QVERIFY(child.waitForFinished());

        const QString prints = p.shop.file(QStringLiteral("Prints"));
        const QStringList left = filesWithContent(prints);
        QCOMPARE(left.size(), 1);
        QVERIFY2(left[0].startsWith(prints + QStringLiteral("/.salon-work/")), qPrintable(left[0]));
        QCOMPARE(QDir(prints).entryList(QDir::Files), QStringList());

        QCOMPARE(p.preview.printWithoutPrinter(), p.finalName());
        QCOMPARE(filesWithContent(prints), QStringList{p.finalName()});
    }
    // The child of killedPrintLeavesNoFile: prints many pages to the shop
    // folder it is given, and says when it is under way.
    void printUntilKilled()
    {
        const QString shop = qEnvironmentVariable("SALON_PRINT_CHILD");
        if (shop.isEmpty()) QSKIP("run by killedPrintLeavesNoFile");
        ShopFolder::setPath(shop);
        ScriptedMsg msg;
        TForm_PrintPreview preview;
        preview.ReportTitle = QStringLiteral("消费明细");
        preview.setPrintGrid(longList(8000));
        preview.show();
        Watch watch(&preview);
        watch.onProgress = [said = false](QProgressDialog *progress) mutable {
            if (said || progress->value() < 3) return;
            said = true;
            std::fputs("printing\n", stdout);
            std::fflush(stdout);
        };
        watch.start();
        preview.printWithoutPrinter();
        QFAIL("the print ended before it was killed");
    }

    // The working file takes its name only when it is a whole PDF, and
    // never over a file there; a file that does not take its name is
    // removed, and the file there stays as it was.
    void pdfTakesItsNameOnlyWhole_data()
    {
        QTest::addColumn<QString>("cut");
        QTest::addColumn<bool>("nameTaken");
        QTest::addColumn<bool>("placed");
        QTest::newRow("whole") << "" << false << true;
        QTest::newRow("cut before its end") << "end" << false << false;
        QTest::newRow("empty") << "all" << false << false;
        QTest::newRow("name taken meanwhile") << "" << true << false;
    }
    void pdfTakesItsNameOnlyWhole()
    {
        QFETCH(QString, cut);
        QFETCH(bool, nameTaken);
        QFETCH(bool, placed);
        TempShop shop;
        QDir().mkpath(shop.file(QStringLiteral("Prints")));
        const QString name = shop.file(QStringLiteral("Prints/报表.pdf"));
        QString work;
        {
            PdfPrintFile out(name);
            work = out.workPath();
            QVERIFY(!work.isEmpty());
            QVERIFY(!work.startsWith(shop.file(QStringLiteral("Prints/报表"))));
            {
                QPdfWriter pdf(work);
                GridPrintLayout layout(longList(200), {QStringLiteral("消费明细"), {}, {}, {}, {}}, {});
                layout.paginate(&pdf);
                QVERIFY(layout.print(&pdf));
            }
            QFile f(work);
            if (cut == QStringLiteral("end")) QVERIFY(f.resize(f.size() * 2 / 3));
            if (cut == QStringLiteral("all")) QVERIFY(f.resize(0));
            if (nameTaken) {
                QFile theirs(name);
                QVERIFY(theirs.open(QIODevice::WriteOnly));
                theirs.write("theirs");
            }
            QString error;
            QCOMPARE(out.place(&error), placed);
            QCOMPARE(error.isEmpty(), placed);
        }
        QVERIFY(!QFileInfo::exists(work));
        if (placed) {
            QVERIFY(PdfText::Read(name).contains(QStringLiteral("XS100199")));
        } else if (nameTaken) {
            QFile theirs(name);
            QVERIFY(theirs.open(QIODevice::ReadOnly));
            QCOMPARE(theirs.readAll(), QByteArray("theirs"));
        } else {
            QVERIFY(!QFileInfo::exists(name));
        }
    }

    // The preview takes the screen's available room itself: maximised or
    // left as it is by a window manager that does not maximise dialogs.
    void previewTakesTheScreen()
    {
        TempShop shop;
        TForm_PrintPreview preview;
        preview.setPrintGrid(longList(10));
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        Shot("print_preview");
        const QRect room = preview.screen()->availableGeometry();
        QCOMPARE(preview.frameGeometry(), room);
        // Where nothing maximises it, it is as large.
        preview.setWindowState(Qt::WindowNoState);
        QTRY_COMPARE(preview.size(), room.size());
        QCOMPARE(preview.frameGeometry().topLeft(), room.topLeft());
    }
};

SALON_TEST_MAIN(TestPrintRun)
#include "tst_print_run.moc"
