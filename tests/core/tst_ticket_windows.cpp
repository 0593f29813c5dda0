// The template chooser, the template designer, the ticket preview and the
// printer side of the print sequence.
#include "core/TicketPrint.h"
#include "core/forms/TicketOutput.h"
#include "core/forms/Unit_TicketDesigner.h"
#include "core/forms/Unit_TicketPreview.h"
#include "core/forms/Unit_vqpt.h"
#include "support/TestShop.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPrinterInfo>
#include <QPushButton>

namespace {
// Page 2 is there so that page counts tell what was kept: the affiliated-card ticket previews one
// page, while the repayment ticket prints both.
const QString Ticket2 = QStringLiteral("SALON-TICKET 1\npage 1\ntext | [D_TITLE] [CARDNO]\npage 2\ntext | staff\n");

// Construct the test shop first, because the template folder lies under the current shop's
// directory. QVERIFY returns from this helper alone, so after a failure here the calling test
// still goes on.
void writeTemplate(const QString &name, const QString &text)
{
    QDir().mkpath(TicketPrint::TemplateFolder());
    QFile f(TicketPrint::TemplatePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

QString readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives a null string, so a caller that must tell it from an
    // empty file checks QFile::exists as well.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

// Qt Test runs the slots in the order they are declared, in one process, and feeds a slot the rows
// of the slot with the same name plus _data. Static hooks and the memory of notices already given
// therefore outlive a test, which is why tests clear them.
class TestTicketWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chooserOpensTheEntrysFile_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("file");
        QTest::newRow("first") << 0 << "sypt-sk.fr3";
        QTest::newRow("76 card ticket") << 10 << "ck.fr3";
        QTest::newRow("A4 card ticket") << 11 << "ck-as.fr3";
    }
    void chooserOpensTheEntrysFile()
    {
        QFETCH(int, entry);
        QFETCH(QString, file);
        TempShop shop;
        TForm_mkrpt window;
        QCOMPARE(window.windowTitle(), QStringLiteral("报表设计"));
        auto *list = window.findChild<QComboBox *>(QStringLiteral("ReportList"));
        QCOMPARE(list->count(), 13);
        QCOMPARE(list->currentIndex(), 0); // preselected
        QStringList opened;
        TForm_mkrpt::OpenDesigner = [&](const QString &path, QWidget *) { opened << path; };
        // For the first row this changes nothing, so the button must work from the preselected
        // entry too.
        list->setCurrentIndex(entry);
        window.findChild<QPushButton *>(QStringLiteral("Btn_Design"))->click();
        // Clear the hook before the checks: a failing QCOMPARE returns at once and would leave a
        // lambda that refers to the dead list.
        TForm_mkrpt::OpenDesigner = nullptr;
        QCOMPARE(opened, QStringList{QDir(shop.path()).filePath(QStringLiteral("Rpt/") + file)});
        QVERIFY(QDir(shop.path()).exists(QStringLiteral("Rpt")));
    }

    void designerOpensAMissingFileAsANewReport()
    {
        TempShop shop;
        TForm_TicketDesigner designer(shop.file(QStringLiteral("Rpt/sypt.fr3")));
        QCOMPARE(designer.text(), Ticket::NewTemplateText());
        // first() needs a page, so the built-in text has to define one; its height is checked
        // after parsing, not by looking at the text.
        QVERIFY(Ticket::Parse(designer.text()).tmpl.pages.first().heightMm == 297);
        QCOMPARE(designer.messageText(), QStringLiteral("模板正确。"));
        // Filling in the starting text must not count as an edit by the user.
        QVERIFY(!designer.modified());
    }

    // What "保存" writes: nothing for a template with errors, nothing when the
    // user declines unknown names, the text otherwise.
    void designerSave_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("message");
        QTest::newRow("good") << Ticket2 << true << true << QStringLiteral("模板已保存。");
        // The bad line is the fourth, counting the SALON-TICKET line as 1: the pair has one text
        // instead of two. The answer is true here, so agreement from the user cannot get a faulty
        // template written.
        QTest::newRow("error") << QStringLiteral("SALON-TICKET 1\npage 1\ntext |\npair | a\n") << true << false
                               << QStringLiteral("模板有错误，没有保存：\n第 4 行：pair 语句应为");
        QTest::newRow("unknown name kept") << Ticket2 + QStringLiteral("text | [D_FOO]\n") << true << true
                                           << QStringLiteral("模板已保存。");
        // Same text as the row above; the different answer alone decides whether the file is
        // written.
        QTest::newRow("unknown name declined") << Ticket2 + QStringLiteral("text | [D_FOO]\n") << false << false
                                               << QStringLiteral("模板用到程序不提供的名称（打印时为空）：变量 D_FOO");
    }
    void designerSave()
    {
        QFETCH(QString, text);
        QFETCH(bool, answer);
        QFETCH(bool, written);
        QFETCH(QString, message);
        TempShop shop;
        ScriptedMsg msg;
        // save() may ask about unknown names, so the reply has to be set before it is called.
        msg.answer(answer);
        const QString file = shop.file(QStringLiteral("ck.fr3"));
        TForm_TicketDesigner designer(file);
        designer.setText(text);
        QCOMPARE(designer.save(), written);
        // The file did not exist before, so its presence shows whether save() wrote, independently
        // of the value returned.
        QCOMPARE(QFile::exists(file), written);
        if (written) QCOMPARE(readFile(file), text);
        QVERIFY2(msg.texts().join(QLatin1Char('|')).contains(message), qPrintable(msg.texts().join(QLatin1Char('|'))));
    }

    void designerShowsErrorsAndInsertsNames()
    {
        TempShop shop;
        TForm_TicketDesigner designer(shop.file(QStringLiteral("x.fr3")));
        // No newline at the end, so the cursor moved to the end stands right behind the colon and
        // the name joins that line.
        designer.setText(QStringLiteral("SALON-TICKET 1\npage 1\ntext | 合计："));
        designer.findChild<QPlainTextEdit *>()->moveCursor(QTextCursor::End);
        designer.insertName(QStringLiteral("[D_HJ]"));
        QVERIFY(designer.modified());
        // After insertName the test asks for the check explicitly; after setText below, the
        // message is read without such a call.
        designer.refreshPreview();
        QCOMPARE(designer.messageText(), QStringLiteral("模板正确。"));
        QVERIFY(designer.text().endsWith(QStringLiteral("合计：[D_HJ]")));
        designer.setText(QStringLiteral("SALON-TICKET 1\nbarcode\n"));
        QCOMPARE(designer.messageText(), QStringLiteral("第 2 行：无法识别的语句：barcode"));
    }

    void previewShowsTheTicket()
    {
        TestShop shop;
        writeTemplate(QStringLiteral("fs.fr3"), Ticket2);
        const TicketPlan plan =
            TicketPrint::Prepare(TicketJob::AffiliatedCard(QStringLiteral("F01"), {}, {}, {}, QStringLiteral("K1")));
        TForm_TicketPreview preview(plan.ticket);
        // Ticket2 has two pages, but Prepare keeps page 1 alone for this kind of ticket.
        QCOMPARE(preview.pageCount(), 1);
    }

    // The affiliated-card ticket goes to the preview, then the feed follows.
    void sequenceShowsThePreview()
    {
        TestShop shop;
        writeTemplate(QStringLiteral("fs.fr3"), Ticket2);
        QList<TicketRun> shown;
        TicketOutput::ShowPreview = [&](const TicketRun &run, QWidget *) { shown << run; };
        const TicketOutput::Result result =
            TicketOutput::Print(TicketJob::AffiliatedCard(QStringLiteral("F01"), {}, {}, {}, QStringLiteral("K1")));
        // Reset before the checks for the same reason as OpenDesigner: the lambda refers to a
        // local of this test.
        TicketOutput::ShowPreview = nullptr;
        QVERIFY(result.ticketPrinted);
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().templatePath.endsWith(QStringLiteral("Rpt/fs.fr3")));
    }

    // With no printer installed the ticket becomes a PDF file of its own.
    void noPrinterWritesAFile()
    {
        if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("this machine has a printer");
        TestShop shop;
        writeTemplate(QStringLiteral("hk.fr3"), Ticket2);
        // The feed template and P_ROWS 3 are both in place, so the zero feeds expected below come
        // from the lack of a printer and not from the settings.
        writeTemplate(QStringLiteral("clr.fr3"), QStringLiteral("SALON-TICKET 1\npage 1\nspace 20\n"));
        shop.dm.SetSysParam(QStringLiteral("P_CKPAGES"), QStringLiteral("2"));
        shop.dm.SetSysParam(QStringLiteral("P_ROWS"), QStringLiteral("3"));
        const TicketOutput::Result result =
            TicketOutput::Print(TicketJob::Repayment(QStringLiteral("K1"), QStringLiteral("王"), QStringLiteral("￥1"),
                                                     QStringLiteral("￥1"), QStringLiteral("￥0")));
        QVERIFY(result.ticketPrinted);
        QCOMPARE(result.files.size(), 1);
        QVERIFY(result.files.first().startsWith(TicketOutput::PdfFolder()));
        QCOMPARE(result.feedsPrinted, 0);
        QFile pdf(result.files.first());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QString body = QString::fromLatin1(pdf.readAll());
        // Latin-1 turns each byte into one character, so binary streams do not upset the search.
        // The [^s] keeps the /Pages tree node out of the count.
        QCOMPARE(body.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 4); // two pages, two copies
    }

    // Every window that prints a ticket through the sequence (card tickets,
    // repayments, receipts) tells where it went: a message naming the file
    // the first time in the run, then only the notice for a status line.
    void noPrinterSaidOnce()
    {
        if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("this machine has a printer");
        TestShop shop;
        ScriptedMsg msg;
        // Earlier tests in this process may already have used up the one message for this kind.
        TicketPrint::ForgetNotices();
        writeTemplate(QStringLiteral("hk.fr3"), Ticket2);
        const TicketJob job = TicketJob::Repayment(QStringLiteral("K1"), QStringLiteral("王"), QStringLiteral("￥1"),
                                                   QStringLiteral("￥1"), QStringLiteral("￥0"));
        const QString prefix = QStringLiteral("本机没有打印机，票据已保存为文件：");
        const TicketOutput::Result first = TicketOutput::Print(job);
        QCOMPARE(first.files.size(), 1);
        QCOMPARE(msg.shown.size(), 1);
        QVERIFY2(msg.last().startsWith(prefix + QDir::toNativeSeparators(first.files.first())), qPrintable(msg.last()));
        QCOMPARE(first.notice.status, prefix + QDir::toNativeSeparators(first.files.first()));

        QLabel status;
        const TicketOutput::Result second = TicketOutput::Print(job, nullptr, &status);
        QCOMPARE(msg.shown.size(), 1);
        QCOMPARE(second.files.size(), 1);
        QCOMPARE(status.text(), prefix + QDir::toNativeSeparators(second.files.first()));
    }

    // "打印" in the ticket preview (the affiliated-card ticket) says it the
    // same way, on the preview's status line.
    void previewPrintWithoutPrinter()
    {
        if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("this machine has a printer");
        TestShop shop;
        ScriptedMsg msg;
        TicketPrint::ForgetNotices();
        writeTemplate(QStringLiteral("fs.fr3"), Ticket2);
        const TicketPlan plan =
            TicketPrint::Prepare(TicketJob::AffiliatedCard(QStringLiteral("F01"), {}, {}, {}, QStringLiteral("K1")));
        TForm_TicketPreview preview(plan.ticket);
        preview.print();
        preview.print();
        QCOMPARE(msg.shown.size(), 1);
        const QString prefix = QStringLiteral("本机没有打印机，票据已保存为文件：");
        QVERIFY2(msg.last().startsWith(prefix), qPrintable(msg.last()));
        bool shown = false;
        // The status label is found by its text, as its object name is not relied on here.
        for (QLabel *label : preview.findChildren<QLabel *>()) {
            if (!label->text().startsWith(prefix)) continue;
            shown = true;
            // Whatever follows the prefix has to be the bare path, with nothing behind it.
            QVERIFY(QFileInfo::exists(label->text().mid(prefix.size())));
            QVERIFY(label->text() != msg.last().section(QLatin1Char('\n'), 0, 0)); // the second file
        }
        // Without this the loop would pass when no label carries the notice.
        QVERIFY(shown);
    }
};

SALON_TEST_MAIN(TestTicketWindows)
#include "tst_ticket_windows.moc"
