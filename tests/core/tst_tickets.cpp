// Ticket templates: the format, the layout of a filled ticket, the shipped
// templates, and the print sequence's plan from the settings.
#include "core/Clock.h"
#include "core/TicketPrint.h"
#include "core/TicketRender.h"
#include "support/TestShop.h"

#include <QDir>
#include <QPdfWriter>
#include <QTemporaryFile>

using namespace Ticket;

namespace {
// The folder is found through one file that has to exist in it, clr.fr3, so moving or renaming
// that file breaks the tests of the shipped templates.
QString templatesDir()
{
    return QFileInfo(QFINDTESTDATA("../../templates/clr.fr3")).absolutePath();
}

// QVERIFY cannot be used in a function that returns a value, so a faulty text gives a warning and
// the template as Parse left it. When a later check finds elements missing, look for that warning
// first.
Template parsed(const QString &text)
{
    const ParseResult r = Parse(text);
    if (!r.ok()) qWarning() << r.errors;
    return r.tmpl;
}

// A ticket laid out for a 300 dpi PDF page.
struct Laid
{
    // Members are initialised in the order they are declared, and layout takes the address of
    // writer, so writer must stay declared before layout.
    explicit Laid(const Document &doc) : writer(file()), layout(doc, &writer) {}
    // QTemporaryFile has a name only once it is open and removes its file when destroyed, so it is
    // static. Laid objects share the one file, which suits tests that read the layout and not the
    // PDF.
    static QString file()
    {
        static QTemporaryFile f;
        f.open();
        return f.fileName();
    }
    QPdfWriter writer;
    Layout layout;
};

void writeTemplate(const QString &name, const QString &text)
{
    QDir().mkpath(TicketPrint::TemplateFolder());
    QFile f(TicketPrint::TemplatePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// The colon joins the two values, so one printed text shows whether both were filled in:
// planVariablesAndPage expects title, colon and F01 in a single string. Page 2 shows whether a
// plan dropped it.
const QString TwoPages = QStringLiteral("SALON-TICKET 1\npage 1\ntext | [D_TITLE]:[CARDNO]\npage 2\ntext | staff\n");
} // namespace

// The tests of the format work on template text and need no shop. Those on plans build a TestShop,
// write templates and settings into it and then call Prepare, since the plan takes in both at that
// moment.
class TestTickets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parseRefusesFaults_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("error"); // empty: accepted
        const QString head = QStringLiteral("SALON-TICKET 1\npage 1\n");
        // A comment and a blank line may stand before the SALON-TICKET line, and a template
        // without pages still parses.
        QTest::newRow("minimal") << QStringLiteral("# c\n\nSALON-TICKET 1\n") << QString();
        QTest::newRow("every statement")
            << head + QStringLiteral("font 9 Noto Sans\ntext center bold size=12 | a\npair | b | c\nrule solid\n"
                                     "space 3\ntable frxDB_K_JC noheader\ncolumn JCXM w=2 right money | x\nend\n")
            << QString();
        QTest::newRow("no magic") << QStringLiteral("page 1\n") << QStringLiteral("不是票据模板文件");
        QTest::newRow("newer version") << QStringLiteral("SALON-TICKET 2\n") << QStringLiteral("比本程序支持的版本 1 新");
        QTest::newRow("content before page") << QStringLiteral("SALON-TICKET 1\ntext | a\n")
                                             << QStringLiteral("第 2 行：内容之前缺少 page 语句");
        QTest::newRow("unknown statement") << head + QStringLiteral("barcode | 1\n") << QStringLiteral("第 3 行：无法识别的语句");
        QTest::newRow("bad option") << head + QStringLiteral("text middle | a\n") << QStringLiteral("无法识别的选项：middle");
        QTest::newRow("pair needs two texts") << head + QStringLiteral("pair | a\n") << QStringLiteral("pair 语句应为");
        QTest::newRow("column outside a table") << head + QStringLiteral("column FW | a\n")
                                                << QStringLiteral("column 语句只能写在 table 与 end 之间");
        QTest::newRow("table not closed") << head + QStringLiteral("table frxDB_K_JC\ncolumn YC\ntext | a\n")
                                          << QStringLiteral("第 3 行：表格没有以 end 结束");
        QTest::newRow("table without columns") << head + QStringLiteral("table frxDB_K_JC\nend\n")
                                               << QStringLiteral("表格没有列");
        QTest::newRow("page twice") << head + QStringLiteral("page 1\n") << QStringLiteral("第 1 页重复定义");
        QTest::newRow("zero width") << QStringLiteral("SALON-TICKET 1\npage 1 width=0\n")
                                    << QStringLiteral("无法识别的页面选项");
    }
    // Sizes from a file a ticket printer or an A4 page cannot take, and
    // numbers that are no numbers, are refused with their line before any
    // picture is made from them.
    void sizesBeyondThePaper_data()
    {
        QTest::addColumn<QString>("source"); // a fixture file, or the text itself
        QTest::addColumn<QString>("error");
        QTest::newRow("4000 mm page") << QStringLiteral("ticket-page-4000mm.fr3")
                                      << QStringLiteral("第 2 行：无法识别的页面选项：width=4000");
        QTest::newRow("100000 mm page") << QStringLiteral("ticket-huge-page.fr3")
                                        << QStringLiteral("第 2 行：无法识别的页面选项：width=100000");
        // Qt's number conversion accepts nan and inf as doubles, and an ordered comparison with
        // nan is false, so a check written as too small or too large would let nan pass.
        QTest::newRow("nan height, inf font") << QStringLiteral("ticket-nan-inf.fr3")
                                              << QStringLiteral("第 2 行：无法识别的页面选项：height=nan");
        QTest::newRow("space 1e300") << QStringLiteral("ticket-space-1e300.fr3")
                                     << QStringLiteral("第 3 行：space 语句应为");
        const QString head = QStringLiteral("SALON-TICKET 1\npage 1\n");
        QTest::newRow("inf font size") << head + QStringLiteral("text size=inf | x\n") << QStringLiteral("第 3 行：字号无效");
        QTest::newRow("font 1e300") << head + QStringLiteral("font 1e300\n") << QStringLiteral("第 3 行：font 语句应为");
        QTest::newRow("nan column weight")
            << head + QStringLiteral("table frxDB_K_JC\ncolumn YC w=nan | a\nend\n") << QStringLiteral("第 4 行：无法识别的选项：w=nan");
        QTest::newRow("negative space") << head + QStringLiteral("space -5\n") << QStringLiteral("第 3 行：space 语句应为");
        // The accepting side of the limits: a 297 by 210 mm page, a space of 1000 and a font size
        // of 72 must remain valid.
        QTest::newRow("A4 landscape is taken")
            << QStringLiteral("SALON-TICKET 1\npage 1 width=297 height=210\nspace 1000\ntext size=72 | x\n") << QString();
    }
    void sizesBeyondThePaper()
    {
        QFETCH(QString, source);
        QFETCH(QString, error);
        // A source ending in .fr3 is the name of a fixture and goes through Load; anything else is
        // parsed as it stands, so a literal template must not end in that suffix.
        const ParseResult r = source.endsWith(QLatin1String(".fr3")) ? Load(TestSupport::OutsideFile(source)) : Parse(source);
        if (error.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.errors.join(QLatin1Char('\n'))));
            return;
        }
        QVERIFY(!r.ok());
        // Stricter than parseRefusesFaults: the expected text has to begin the first error, so a
        // wrong line number or an earlier complaint fails the row.
        QVERIFY2(r.errors.first().startsWith(error), qPrintable(r.errors.join(QLatin1Char('\n'))));
    }

    void parseRefusesFaults()
    {
        QFETCH(QString, source);
        QFETCH(QString, error);
        const ParseResult r = Parse(source);
        if (error.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.errors.join(QLatin1Char('\n'))));
        } else {
            QVERIFY(!r.ok());
            QVERIFY2(r.errors.join(QLatin1Char('\n')).contains(error), qPrintable(r.errors.join(QLatin1Char('\n'))));
        }
    }

    // Values are inserted as data: quotes, brackets and bars print as typed
    // and a value is never read as template text.
    void substitute_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("店：[D_NAME]。") << QStringLiteral("丽人") << QStringLiteral("店：丽人。");
        QTest::newRow("single quote") << QStringLiteral("[D_NAME]") << QStringLiteral("O'Neil's 'salon'")
                                      << QStringLiteral("O'Neil's 'salon'");
        // D_TEL is set to T in the test, so a second pass over the inserted value would show up as
        // T in place of [D_TEL].
        QTest::newRow("reference in a value") << QStringLiteral("[D_NAME]") << QStringLiteral("[D_TEL] | \\")
                                              << QStringLiteral("[D_TEL] | \\");
        QTest::newRow("unknown name is empty") << QStringLiteral("a[NOPE]b") << QString() << QStringLiteral("ab");
        QTest::newRow("escapes") << QStringLiteral("\\[D_NAME\\] \\| \\\\") << QStringLiteral("x")
                                 << QStringLiteral("[D_NAME] | \\");
        // Brackets around something that is not a name, and a bracket that is not closed, stay in
        // the text; nothing is dropped as it is for an unknown name.
        QTest::newRow("not a name") << QStringLiteral("[1 2] [") << QStringLiteral("x") << QStringLiteral("[1 2] [");
    }
    void substitute()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const QHash<QString, QString> vars{{QStringLiteral("D_NAME"), value}, {QStringLiteral("D_TEL"), QStringLiteral("T")}};
        QCOMPARE(Substitute(text, vars), expected);
    }

    // A receipt line's cells: money to two decimals, other numbers as the
    // shop reads them (no binary tail, no exponent), texts as they stand.
    void cellText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("money");
        QTest::addColumn<QString>("text");
        // 38 times 0.8 gives 30.400000000000002 in binary floating point; the last digits must not
        // reach the paper.
        QTest::newRow("count of 38 at 0.8") << QVariant(30.400000000000002) << false << "30.4";
        QTest::newRow("0.1 + 0.2") << QVariant(0.1 + 0.2) << false << "0.3";
        QTest::newRow("large, no exponent") << QVariant(1e15) << false << "1000000000000000";
        QTest::newRow("whole") << QVariant(qlonglong(2)) << false << "2";
        QTest::newRow("text") << QVariant(QStringLiteral("洗发")) << false << "洗发";
        // A null double converts to 0, so null has to be tested before the conversion, or an empty
        // cell would print as a number.
        QTest::newRow("null") << QVariant(QMetaType::fromType<double>()) << false << "";
        QTest::newRow("money") << QVariant(158.4 + 61.2) << true << "219.60";
        // The double nearest to 2.675 lies slightly below it, so formatting straight to two
        // decimals gives 2.67. Getting 2.68 takes rounding on the decimal value.
        QTest::newRow("money, half a cent") << QVariant(2.675) << true << "2.68";
        QTest::newRow("money stored as text") << QVariant(QStringLiteral(" 12.5")) << true << "12.50";
        QTest::newRow("money cell that is no number") << QVariant(QStringLiteral("赠送")) << true << "赠送";
        QTest::newRow("money, null") << QVariant(QMetaType::fromType<double>()) << true << "";
    }
    void cellText()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, money);
        QFETCH(QString, text);
        QCOMPARE(Ticket::CellText(value, money), text);
    }

    void barsInsideTextsAreEscaped()
    {
        const Template t = parsed(QStringLiteral("SALON-TICKET 1\npage 1\npair | a\\|b | [D_HJ]\n"));
        // The escaped bar does not split the pair. The backslash is still there after parsing and
        // goes away in Substitute, so code that prints an element's text without Substitute would
        // show it. The blank before the dividing bar is kept, the one after the first bar is not.
        QCOMPARE(t.pages.first().elements.first().text, QStringLiteral("a\\|b "));
        QCOMPARE(Substitute(t.pages.first().elements.first().text, {}), QStringLiteral("a|b "));
    }

    void shippedTemplatesReadAndUseKnownNames()
    {
        const QStringList files = QDir(templatesDir()).entryList({QStringLiteral("*.fr3")});
        QVERIFY(files.size() >= 14);
        // These three are required whether or not the chooser offers them. A name that comes in
        // twice, such as ck.fr3, is merely checked twice.
        QStringList needed{QStringLiteral("clr.fr3"), QStringLiteral("fs.fr3"), QStringLiteral("hk.fr3")};
        for (const auto &e : TicketPrint::DesignerEntries()) needed << e.file;
        for (const QString &n : needed) QVERIFY2(files.contains(n), qPrintable(n));
        for (const QString &name : files) {
            const ParseResult r = Load(QDir(templatesDir()).filePath(name));
            QVERIFY2(r.ok(), qPrintable(name + QLatin1Char(' ') + r.errors.join(QLatin1Char(' '))));
            QVERIFY2(!r.tmpl.isEmpty(), qPrintable(name));
            QVERIFY2(UnknownNames(r.tmpl).isEmpty(), qPrintable(name + UnknownNames(r.tmpl).join(QLatin1Char(' '))));
        }
    }

    void receiptTemplate_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("file");
        // The first value picks the paper (0 for 58 mm, 1 for 76 mm, 2 for A4), the second the
        // compact form when it is 1. The member flag chooses between files in the detailed form;
        // the compact names have no walk-in variant in these rows.
        QTest::newRow("58 walk-in") << "0" << "0" << false << "sypt-sk.fr3";
        QTest::newRow("58 member") << "0" << "0" << true << "sypt.fr3";
        QTest::newRow("58 compact") << "0" << "1" << true << "sypt-j.fr3";
        QTest::newRow("76 walk-in") << "1" << "0" << false << "sypt1-sk.fr3";
        QTest::newRow("76 member") << "1" << "0" << true << "sypt1.fr3";
        QTest::newRow("76 compact") << "1" << "1" << false << "sypt1-j.fr3";
        QTest::newRow("A4 walk-in") << "2" << "0" << false << "sypt-as.fr3";
        QTest::newRow("A4 member") << "2" << "0" << true << "sypt-a.fr3";
        QTest::newRow("A4 compact") << "2" << "1" << true << "sypt-aj.fr3";
    }
    void receiptTemplate()
    {
        QFETCH(QString, paper);
        QFETCH(QString, layout);
        QFETCH(bool, member);
        QFETCH(QString, file);
        QCOMPARE(TicketPrint::ReceiptTemplate(paper, layout, member), file);
    }

    void designerEntries()
    {
        const auto &entries = TicketPrint::DesignerEntries();
        // Positions matter: the chooser window's test also expects 13 entries, with ck.fr3 at
        // index 10 and ck-as.fr3 at 11, so an entry inserted before them shifts what both tests
        // check.
        QCOMPARE(entries.size(), 13);
        QCOMPARE(entries.at(0).caption, QStringLiteral("（58打印机）收银单--散客（详细模式）"));
        // The 58 mm and 76 mm card tickets are the same file.
        QCOMPARE(entries.at(9).file, QStringLiteral("ck.fr3"));
        QCOMPARE(entries.at(10).file, QStringLiteral("ck.fr3"));
        // Ties the A4 entry to the file the card ticket uses for paper 2, so that editing the
        // entry changes the ticket that is printed.
        QCOMPARE(entries.at(11).file, TicketPrint::CardTemplate(QStringLiteral("2")));
    }

    void templatePathStaysInRpt()
    {
        TempShop shop;
        // The directory part of the name is dropped and the last component kept, so the result
        // lies in Rpt although the name asks for another folder.
        QCOMPARE(TicketPrint::TemplatePath(QStringLiteral("../Data/Veve.db")),
                 QDir(shop.path()).filePath(QStringLiteral("Rpt/Veve.db")));
    }

    // A roll page grows with its rows; a fixed page continues on a new sheet.
    void layoutOfPages()
    {
        Document doc;
        // Page 2 states a height but no width, so it takes the 75 mm set for page 1 below. Its
        // noheader table lets the test see that the heading 项目 stays on page 1.
        doc.tmpl = parsed(QStringLiteral("SALON-TICKET 1\nfont 9\npage 1\ntext center | [D_NAME]\n"
                                         "table frxDB_FWCPS\ncolumn FW w=3 | 项目\ncolumn CP_HJ money right | 金额\nend\n"
                                         "page 2 height=40\ntable frxDB_FWCPS noheader\ncolumn FW\nend\n"));
        doc.data.variables.insert(QStringLiteral("D_NAME"), QStringLiteral("丽人"));
        DataSet lines;
        lines.fields = {QStringLiteral("FW"), QStringLiteral("CP_HJ")};
        // Row 0 is 剪发0 with 12.5, which the money column prints as 12.50 in the check of the first
        // texts. Thirty rows are more than a 40 mm sheet holds.
        for (int i = 0; i < 30; ++i) lines.rows << QVariantList{QStringLiteral("剪发%1").arg(i), 12.5 + i};
        doc.data.dataSets.insert(QStringLiteral("frxDB_FWCPS"), lines);
        doc.page1.widthMm = 75;
        doc.marginsMm = QMarginsF(0, 2, 0, 2);

        Laid few(doc);
        const int sheets = few.layout.pageCount();
        QVERIFY(sheets >= 3); // page 1 on one roll sheet, page 2 over several 40 mm sheets
        QCOMPARE(few.layout.pageSizeMm(0).width(), 75.0);
        QCOMPARE(few.layout.pageSizeMm(1), QSizeF(75, 40)); // page 2 on the roll of page 1
        const QStringList first = few.layout.texts(0);
        QCOMPARE(first.mid(0, 5), (QStringList{QStringLiteral("丽人"), QStringLiteral("项目"), QStringLiteral("金额"),
                                               QStringLiteral("剪发0"), QStringLiteral("12.50")}));
        QVERIFY(!few.layout.texts(1).contains(QStringLiteral("项目")));

        lines.rows = lines.rows.mid(0, 3);
        doc.data.dataSets.insert(QStringLiteral("frxDB_FWCPS"), lines);
        doc.pages = {1};
        Laid short3(doc);
        QCOMPARE(short3.layout.pageCount(), 1);
        // few was laid out from the 30 rows and has to keep that result although doc has changed
        // since.
        QVERIFY(short3.layout.pageSizeMm(0).height() < few.layout.pageSizeMm(0).height());
        QVERIFY(short3.layout.pageSizeMm(0).height() >= 10);
    }

    void printsOnAPdfDevice()
    {
        Document doc;
        doc.tmpl = parsed(TwoPages);
        doc.page1.widthMm = 58;
        QTemporaryFile pdf;
        QVERIFY(pdf.open());
        QPdfWriter writer(pdf.fileName());
        const Layout layout(doc, &writer);
        QVERIFY(layout.print(&writer, 2));
        QVERIFY(QFileInfo(pdf.fileName()).size() > 500);
    }

    // ---- the print sequence's plan -------------------------------------------
    void planFromSettings_data()
    {
        QTest::addColumn<QString>("pRows");
        QTest::addColumn<int>("feeds");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("copies");
        QTest::addColumn<int>("expectedCopies");
        QTest::newRow("defaults") << "0" << 0 << "0" << "" << "1" << 1;
        QTest::newRow("empty feed") << "" << 0 << "0" << "" << "2" << 2;
        // Text that is no number counts as 0 feeds but as 1 copy: a ticket is printed at least
        // once, while the feed may be left out.
        QTest::newRow("not a number") << "abc" << 0 << "0" << "" << "x" << 1;
        QTest::newRow("three feeds, dialog") << "3" << 3 << "1" << "POS-58" << "1" << 1;
        // 1.5 is not cut down to 1 but gives no feed, in line with WholeNumber, which gives 0 for
        // 2.0. A dialog setting of 2 counts as on, and 0 copies are raised to 1.
        QTest::newRow("fraction") << "1.5" << 0 << "2" << "POS-58" << "0" << 1;
    }
    void planFromSettings()
    {
        QFETCH(QString, pRows);
        QFETCH(int, feeds);
        QFETCH(QString, dialog);
        QFETCH(QString, printer);
        QFETCH(QString, copies);
        QFETCH(int, expectedCopies);
        TestShop shop;
        writeTemplate(QStringLiteral("hk.fr3"), TwoPages);
        // Written for every row, so a feed that is not loaded comes from the count and not from a
        // missing file.
        writeTemplate(QStringLiteral("clr.fr3"), QStringLiteral("SALON-TICKET 1\npage 1\nspace 20\n"));
        shop.dm.SetSysParam(QStringLiteral("P_ROWS"), pRows);
        shop.dm.SetSysParam(QStringLiteral("S_PSET"), dialog);
        shop.dm.SetSysParam(QStringLiteral("SPRINT"), printer);
        shop.dm.SetSysParam(QStringLiteral("P_CKPAGES"), copies);

        const TicketPlan plan = TicketPrint::Prepare(TicketJob::Repayment(QStringLiteral("K1"), QStringLiteral("王"),
                                                                          QStringLiteral("￥100"), QStringLiteral("￥60"),
                                                                          QStringLiteral("￥40")));
        QVERIFY(plan.ticket.loaded);
        QCOMPARE(plan.ticket.printerName, printer);
        QCOMPARE(plan.ticket.copies, expectedCopies);
        QCOMPARE(plan.ticket.showDialog, dialog != QLatin1String("0"));
        QVERIFY(!plan.ticket.preview);
        QCOMPARE(plan.ticket.document.pages, (QList<int>{1, 2})); // the repayment ticket keeps all pages
        QCOMPARE(plan.feedCount, feeds);
        QCOMPARE(plan.feed.loaded, feeds > 0);
        if (feeds > 0) {
            QCOMPARE(plan.feed.copies, feeds);
            QVERIFY(!plan.feed.showDialog); // never for the feed
            QCOMPARE(plan.feed.printerName, printer);
            QVERIFY(plan.feed.templatePath.endsWith(QStringLiteral("Rpt/clr.fr3")));
        }
    }

    void planVariablesAndPage()
    {
        TestShop shop;
        // Holds the program's time for the life of this object, so D_DATE can be compared to the
        // second.
        FixedClock clock(QStringLiteral("2024-03-05 09:07:08"));
        writeTemplate(QStringLiteral("fs.fr3"), TwoPages);
        shop.dm.ShopName = QStringLiteral("丽人");
        shop.dm.ShopAddr = QStringLiteral("长安街1号");
        shop.dm.ShopTel = QStringLiteral("010-1");
        shop.dm.CurUser = QStringLiteral("Boss");
        shop.dm.ReceiptAd1 = QStringLiteral("欢迎'光临'");
        shop.dm.ReceiptAd2 = QStringLiteral("谢谢");
        shop.dm.SetSysParam(QStringLiteral("PaperWidth"), QStringLiteral("75.5"));
        shop.dm.SetSysParam(QStringLiteral("LeftMargin"), QStringLiteral("1.5"));

        // The last argument, K100, is the card the count items are looked up by (see countItems)
        // and appears in none of the variables; CARDNO takes the first, F01.
        const TicketPlan plan = TicketPrint::Prepare(TicketJob::AffiliatedCard(
            QStringLiteral("F01"), QStringLiteral("王'芳"), QStringLiteral("200"), QStringLiteral("210"), QStringLiteral("K100")));
        const Document &doc = plan.ticket.document;
        // The whole hash is compared, so a variable added to this ticket has to be added here too.
        // AD3 has no text set in this test, yet must be present with an empty value.
        const QHash<QString, QString> expected{
            {QStringLiteral("D_NAME"), QStringLiteral("丽人")},     {QStringLiteral("D_DATE"), QStringLiteral("2024-03-05 09:07:08")},
            {QStringLiteral("D_KNAME"), QStringLiteral("王'芳")},   {QStringLiteral("D_ADDR"), QStringLiteral("长安街1号")},
            {QStringLiteral("D_TEL"), QStringLiteral("010-1")},     {QStringLiteral("D_SYMAN"), QStringLiteral("Boss")},
            {QStringLiteral("D_TITLE"), QStringLiteral("会员附属卡开卡单")}, {QStringLiteral("CARDNO"), QStringLiteral("F01")},
            {QStringLiteral("D_CM"), QStringLiteral("200")},        {QStringLiteral("D_ZC"), QStringLiteral("210")},
            {QStringLiteral("AD1"), QStringLiteral("欢迎'光临'")},  {QStringLiteral("AD2"), QStringLiteral("谢谢")},
            {QStringLiteral("AD3"), QString()}};
        QCOMPARE(doc.data.variables, expected);
        QCOMPARE(doc.page1.widthMm, 75.5);
        QCOMPARE(doc.page1.heightMm, 140.0); // a card ticket's default height
        // QMarginsF takes left, top, right, bottom: the left margin is the setting's 1.5, the
        // right one 0, and 2 mm remain above and below.
        QCOMPARE(doc.marginsMm, QMarginsF(1.5, 2, 0, 2));
        QVERIFY(plan.ticket.preview);
        QCOMPARE(doc.pages, QList<int>{1}); // page 2 dropped

        Laid laid(doc);
        QCOMPARE(laid.layout.texts(0), QStringList{QStringLiteral("会员附属卡开卡单:F01")});
    }

    void affiliatedCardCustomerPage_data()
    {
        QTest::addColumn<QString>("ptSy");
        QTest::addColumn<bool>("printed");
        QTest::newRow("customer page on") << "1" << true;
        // The template exists in both rows, so an unloaded ticket is the result of PT_SY. Page 1
        // is the page this kind of ticket keeps, hence nothing is left to print once it is
        // switched off.
        QTest::newRow("customer page off") << "0" << false;
    }
    void affiliatedCardCustomerPage()
    {
        QFETCH(QString, ptSy);
        QFETCH(bool, printed);
        TestShop shop;
        writeTemplate(QStringLiteral("fs.fr3"), TwoPages);
        shop.dm.SetSysParam(QStringLiteral("PT_SY"), ptSy);
        const TicketPlan plan =
            TicketPrint::Prepare(TicketJob::AffiliatedCard(QStringLiteral("F01"), {}, {}, {}, QStringLiteral("K100")));
        QCOMPARE(plan.ticket.loaded, printed);
    }

    void missingTemplatePrintsNothing()
    {
        TestShop shop;
        shop.dm.SetSysParam(QStringLiteral("P_ROWS"), QStringLiteral("2"));
        const TicketPlan plan = TicketPrint::Prepare(TicketJob::Repayment({}, {}, {}, {}, {}));
        QVERIFY(!plan.ticket.loaded);
        // The count still follows P_ROWS although clr.fr3 is missing, so code that prints has to
        // look at loaded and not at feedCount alone.
        QCOMPARE(plan.feedCount, 2);
        QVERIFY(!plan.feed.loaded);
    }

    void countItems_data()
    {
        QTest::addColumn<QString>("printCountItems");
        QTest::addColumn<int>("rows");
        QTest::newRow("listed") << "1" << 2;
        QTest::newRow("switched off: empty list") << "0" << 0;
    }
    void countItems()
    {
        QFETCH(QString, printCountItems);
        QFETCH(int, rows);
        TestShop shop;
        writeTemplate(QStringLiteral("fs.fr3"), TwoPages);
        shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME) VALUES ('F1', '洗发'), ('F2', '护理')"));
        // F2 is inserted before F1 and expected in that order, and the K101 line must stay out,
        // which leaves two rows for K100.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC) VALUES ('K100', 'F2', 3), ('K100', 'F1', 5), "
                                 "('K101', 'F1', 9)"));
        shop.dm.PrintCountItems = printCountItems;
        const TicketPlan plan =
            TicketPrint::Prepare(TicketJob::AffiliatedCard(QStringLiteral("F01"), {}, {}, {}, QStringLiteral("K100")));
        const DataSet items = plan.ticket.document.data.dataSets.value(QStringLiteral("frxDB_K_JC"));
        // The field names are there even when the list is switched off, so the template's table
        // finds its columns and simply has no rows.
        QCOMPARE(items.fields, (QStringList{QStringLiteral("JCXM"), QStringLiteral("YC")}));
        QCOMPARE(items.rows.size(), rows);
        if (rows) {
            QCOMPARE(items.value(0, QStringLiteral("JCXM")).toString(), QStringLiteral("护理"));
            QCOMPARE(items.value(1, QStringLiteral("YC")).toInt(), 5);
        }
    }

    void wholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("3") << "3" << 3;
        QTest::newRow("blanks") << " 2 " << 2;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("abc") << "abc" << 0;
        // Text that is not written as an integer gives 0, even when its value is whole. Negative
        // integers pass through, so a caller that needs a count has to handle them.
        QTest::newRow("decimal") << "2.0" << 0;
        QTest::newRow("negative") << "-1" << -1;
    }
    void wholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(TicketPrint::WholeNumber(text), value);
    }

    // Where a ticket went, as the counter is told: a message the first time
    // a kind comes up in the run, the status line every time; nothing when
    // it went to the printer of the settings; a file that could not be
    // written is said every time.
    void notice_data()
    {
        // The first four columns are the members of TicketDelivery in order. messageAgain tells
        // whether the same delivery brings the message up a second time.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("failedFile");
        QTest::addColumn<QString>("missingPrinter");
        QTest::addColumn<QString>("usedPrinter");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("messageAgain");
        QTest::newRow("printed as set") << QStringList() << "" << "" << "" << "" << false;
        QTest::newRow("no printer: a file")
            << QStringList{"/shop/Tickets/20260602-100000-sypt.pdf"} << "" << "" << ""
            << "本机没有打印机，票据已保存为文件：/shop/Tickets/20260602-100000-sypt.pdf" << false;
        QTest::newRow("ticket printer not installed")
            << QStringList() << "" << "XP-58" << "HP LaserJet"
            << "票据打印机“XP-58”未安装，票据已由默认打印机“HP LaserJet”打印。" << false;
        QTest::newRow("the file could not be written")
            << QStringList() << "/shop/Tickets/x.pdf" << "" << ""
            << "本机没有打印机，票据也无法保存为文件：/shop/Tickets/x.pdf" << true;
    }
    void notice()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, failedFile);
        QFETCH(QString, missingPrinter);
        QFETCH(QString, usedPrinter);
        QFETCH(QString, status);
        QFETCH(bool, messageAgain);
        // Forgotten before each row, because the kinds already said are remembered across rows and
        // tests.
        TicketPrint::ForgetNotices();
        const TicketDelivery delivery{files, failedFile, missingPrinter, usedPrinter};
        const TicketNotice first = TicketPrint::Notice(delivery);
        // Paths in the rows use forward slashes; the conversion makes the expected text match on
        // Windows as well.
        QCOMPARE(first.status, QDir::toNativeSeparators(status));
        QCOMPARE(first.message.isEmpty(), status.isEmpty());
        QVERIFY2(first.message.startsWith(first.status), qPrintable(first.message));
        const TicketNotice again = TicketPrint::Notice(delivery);
        QCOMPARE(again.status, first.status);
        QCOMPARE(again.message.isEmpty(), !messageAgain);
    }

    // Each kind is said once: a ticket printer missing after a ticket
    // written to a file is still said.
    void noticeKindsApart()
    {
        TicketPrint::ForgetNotices();
        QVERIFY(!TicketPrint::Notice({{QStringLiteral("/a.pdf")}, {}, {}, {}}).message.isEmpty());
        // Another file but the same kind, so the message stays away: the memory is kept by kind,
        // not by path.
        QVERIFY(TicketPrint::Notice({{QStringLiteral("/b.pdf")}, {}, {}, {}}).message.isEmpty());
        QVERIFY(!TicketPrint::Notice({{}, {}, QStringLiteral("XP-58"), {}}).message.isEmpty());
        // The printer's message was just said, yet the status still comes. With no used printer
        // given, the sentence leaves the name out instead of showing empty quotes.
        QCOMPARE(TicketPrint::Notice({{}, {}, QStringLiteral("XP-58"), {}}).status,
                 QStringLiteral("票据打印机“XP-58”未安装，票据已由默认打印机打印。"));
    }
};

SALON_TEST_MAIN(TestTickets)
#include "tst_tickets.moc"
