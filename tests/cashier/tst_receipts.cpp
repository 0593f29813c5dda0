// The cashier's receipt: template, pages, data sets and variables of a bill,
// the held-bill question and the receipt after a settlement, printed through
// the print sequence (a PDF file on a machine without a printer).
#include "cashier/CashierDesk.h"
#include "cashier/Receipts.h"
#include "core/TicketRender.h"
#include "core/forms/TicketOutput.h"
#include "members/CardDeposit.h"
#include "support/CashierRows.h"
#include "support/TestShop.h"
#include "support/TicketPrinterDouble.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace {
// Checks what the cashier's desk hands over for printing, by holding a known bill on it and then
// looking at the recorded jobs. Counter bundles a shop filled with the shared rows, a fixed clock,
// scripted answers and the recording prompts; HoldBill puts the bill on the desk. Settings are put
// in place before the call that depends on them, since holding a bill may already print. A job is
// checked as recorded, as the plan that TicketPrint::Prepare makes of it, or by the PDF files or
// printer runs that TicketOutput::Print leaves behind.
const QString Today = QStringLiteral("2026-06-02 10:00:00");

// Page 1 the customer's, page 2 the staff copy, each naming its lines.
const QString TwoPages = QStringLiteral("SALON-TICKET 1\n"
                                        "page 1\ntext | 顾客联 [D_KNAME]\ntable frxDB_FWCPS\n  column FW | 项目\nend\n"
                                        "page 2\ntext | 员工联\ntable frxDB_FWCPS1\n  column FW | 项目\n  column TM | 员工\nend\n");

// Overwrites the template of that name, so a text left by an earlier row cannot leak into this
// one. QVERIFY in a helper returns only from the helper: the test is marked as failed, but its
// next statements still run.
void WriteTemplate(const QString &name, const QString &text = TwoPages)
{
    QDir().mkpath(TicketPrint::TemplateFolder());
    QFile f(TicketPrint::TemplatePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Counts the page objects in the raw bytes. The class [^s] after /Page skips the /Pages node of
// the page tree, which would otherwise add to the count. Latin-1 maps each byte to one character,
// so binary parts do not upset the search. A file that cannot be opened gives -1, which no
// expected count equals.
int PdfPages(const QString &file)
{
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadOnly)) return -1;
    return int(QString::fromLatin1(pdf.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// Records every receipt; with `toPaper` sends it through the print sequence.
class RecordingPrompts final : public CashierPrompts
{
public:
    // While false, PrintTicket reports success without any output, so PrintReceipt() can also be
    // checked on a machine with a real printer.
    bool toPaper = false;
    QList<TicketJob> jobs;
    QStringList files;
    bool PickHeldBill(QString *, QDate *) override { return false; }
    bool PrintTicket(const TicketJob &job) override
    {
        jobs << job;
        if (!toPaper) return true;
        const TicketOutput::Result result = TicketOutput::Print(job);
        files << result.files;
        return result.ticketPrinted;
    }
};

// Adds a line with an employee in slot 1 only. The total is worked out last, from the values set
// before it: the cut gives 100 × 1 × 0.9 = 90. The index is that of the line just added.
void AddLine(SalesBill &bill, SalesBill::LineKind kind, const QString &code, double price, int count, double factor,
             const QString &staff, double commission)
{
    BillRow &line = bill.addLine(kind);
    line.set("BM", code);
    line.set("CP_JG", price);
    line.set("CP_COU", count);
    line.set("CP_YH", factor);
    line.set("TC_MAN1", staff);
    line.set("TC1", commission);
    bill.UpdateLineTotal(kind, int(bill.lines(kind).size()) - 1, QStringLiteral("0"));
}

// A held bill of two services and a product; a member's (K100, stored-value
// card C1001) or a walk-in's.
void HoldBill(CashierDesk &desk, bool member)
{
    // Must come first: without a new bill there is nothing for desk.bill() to point to.
    desk.BtnNewClick();
    SalesBill &bill = *desk.bill();
    BillRow &head = bill.head();
    if (member) {
        head.set("KH_TYPE", SalesBill::CustomerMember);
        head.set("KH_ID", CashierRows::StoredValueMember);
        head.set("CARDNO", CashierRows::StoredValueCard);
        head.set("KH_NAME", QStringLiteral("储值会员"));
    }
    AddLine(bill, SalesBill::Service, CashierRows::Cut, 100, 1, 0.9, CashierRows::StylistA, 9);
    AddLine(bill, SalesBill::Service, CashierRows::Perm, 300, 1, 1, CashierRows::AssistantB, 30);
    AddLine(bill, SalesBill::Product, CashierRows::Shampoo, 58, 2, 1, CashierRows::StylistA, 0);
    // The five amounts all differ, so a receipt variable filled from the wrong field shows up:
    // M_XJ 400 must come back as D_XJ 400.00, M_ZL 63.5 as D_ZL 63.50.
    head.set("M_XJ", 400);
    head.set("M_HY", 100);
    head.set("M_XY", 50);
    head.set("M_DJ", 20);
    head.set("M_ZL", 63.5);
    // The hold itself may ask for the receipt and print it, so CK_PGD and the scripted answer have
    // to be set before HoldBill is called.
    QVERIFY(desk.Btn_GdClick());
}

// The order of the members matters: the desk is built from shop and prompts, so both are declared
// before it and destroyed after it. The shared rows go in last, in the constructor body, when the
// desk already exists.
struct Counter
{
    TestShop shop;
    FixedClock clock{Today};
    ScriptedMsg msg;
    RecordingPrompts prompts;
    CashierDesk desk{shop.db(), prompts};
    Counter() { CashierRows::Fill(shop); }
};
} // namespace

class TestReceipts : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    // The paper kind, the layout and the bill's customer choose the file;
    // the printed PDF is named after it.
    void templateOfTheBill_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("file");
        // Paper "1" puts a 1 into the name, paper "2" an a, the compact layout a j; the walk-in
        // rows on paper "0" and "1" add -sk.
        QTest::newRow("58 member") << "0" << "0" << true << "sypt.fr3";
        QTest::newRow("58 walk-in") << "0" << "0" << false << "sypt-sk.fr3";
        QTest::newRow("76 walk-in") << "1" << "0" << false << "sypt1-sk.fr3";
        QTest::newRow("58 compact member") << "0" << "1" << true << "sypt-j.fr3";
        QTest::newRow("A4 member") << "2" << "0" << true << "sypt-a.fr3";
        // A walk-in again, but the expected name has no -sk, unlike the two walk-in rows above.
        QTest::newRow("A4 compact walk-in") << "2" << "1" << false << "sypt-aj.fr3";
    }
    void templateOfTheBill()
    {
        QFETCH(QString, paper);
        QFETCH(QString, layout);
        QFETCH(bool, member);
        QFETCH(QString, file);
        Counter c;
        c.shop.dm.ReceiptPaper = paper;
        c.shop.dm.ReceiptLayout = layout;
        WriteTemplate(file);
        HoldBill(c.desk, member);
        // With a real printer installed the job is only recorded: no paper is used, and the checks
        // on PDF files below are skipped.
        c.prompts.toPaper = QPrinterInfo::availablePrinters().isEmpty();
        QVERIFY(c.desk.PrintReceipt());
        QCOMPARE(c.prompts.jobs.size(), 1);
        QCOMPARE(c.prompts.jobs.first().templateFile, file);
        QCOMPARE(c.prompts.jobs.first().output, TicketJob::Output::Print);
        if (c.prompts.toPaper) {
            QCOMPARE(c.prompts.files.size(), 1);
            // sypt-sk.fr3 must give a file name with sypt-sk.pdf in it. The .pdf is part of the
            // search, so sypt-sk.pdf does not pass for sypt.fr3.
            QVERIFY(QFileInfo(c.prompts.files.first()).fileName().contains(QFileInfo(file).completeBaseName() + ".pdf"));
            QCOMPARE(PdfPages(c.prompts.files.first()), 2);
        }
    }

    // "打印" and "预览" take the pages of PT_SY and PT_YG; "打印留底" the staff
    // copy alone, whatever PT_YG says.
    void pagesPrinted_data()
    {
        QTest::addColumn<QString>("ptSy");
        QTest::addColumn<QString>("ptYg");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("both") << "1" << "1" << "print" << QList<int>{1, 2};
        QTest::newRow("customer only") << "1" << "0" << "print" << QList<int>{1};
        QTest::newRow("staff only") << "0" << "1" << "print" << QList<int>{2};
        QTest::newRow("neither") << "0" << "0" << "print" << QList<int>{};
        QTest::newRow("preview") << "0" << "1" << "preview" << QList<int>{2};
        QTest::newRow("staff copy") << "1" << "0" << "staff" << QList<int>{2};
    }
    void pagesPrinted()
    {
        QFETCH(QString, ptSy);
        QFETCH(QString, ptYg);
        QFETCH(QString, action);
        QFETCH(QList<int>, pages);
        Counter c;
        c.shop.dm.SetSysParam(QStringLiteral("PT_SY"), ptSy);
        c.shop.dm.SetSysParam(QStringLiteral("PT_YG"), ptYg);
        WriteTemplate(QStringLiteral("sypt-sk.fr3"));
        HoldBill(c.desk, false);
        c.prompts.toPaper = QPrinterInfo::availablePrinters().isEmpty();
        QList<TicketRun> previewed;
        // Catches the preview in place of a window. The lambda holds references to locals, so it
        // may not outlive this function.
        TicketOutput::ShowPreview = [&](const TicketRun &run, QWidget *) { previewed << run; };
        const bool printed = action == "preview" ? c.desk.PreviewReceipt()
                             : action == "staff" ? c.desk.PrintStaffCopy()
                                                 : c.desk.PrintReceipt();
        // Taken out before the first check: a failing QCOMPARE returns at once and would leave the
        // hook pointing at a dead list for the next row.
        TicketOutput::ShowPreview = nullptr;
        QCOMPARE(c.prompts.jobs.size(), 1);
        // Preparing the recorded job gives the chosen pages without any output, so this check also
        // runs where a printer is installed.
        const TicketPlan plan = TicketPrint::Prepare(c.prompts.jobs.first());
        QCOMPARE(plan.ticket.document.pages, pages);
        if (!c.prompts.toPaper) return;
        // A preview counts as printed: its row has page 2 and expects true. Only the row without
        // pages expects false.
        QCOMPARE(printed, !pages.isEmpty());
        if (action == "preview") {
            QCOMPARE(previewed.size(), 1);
            QVERIFY(c.prompts.files.isEmpty());
        } else {
            QCOMPARE(c.prompts.files.size(), pages.isEmpty() ? 0 : 1);
            if (!pages.isEmpty()) QCOMPARE(PdfPages(c.prompts.files.first()), int(pages.size()));
        }
    }

    // The lines of both data sets: services, then products, each in the
    // bill's order, with the item names; the variables carry the bill and
    // the member's figures as stored.
    void linesAndVariablesOfAMemberBill()
    {
        Counter c;
        c.shop.exec("UPDATE BASE_KH SET KYE = 412.5, KJF = 120 WHERE BM = 'K100'");
        HoldBill(c.desk, true);
        // An unsaved line without an item still prints, with no name.
        c.desk.bill()->addLine(SalesBill::Service).set("CP_COU", 1);
        QVERIFY(c.desk.PrintReceipt());
        const TicketJob &job = c.prompts.jobs.first();

        const Ticket::DataSet lines = job.dataSets.value("frxDB_FWCPS");
        QCOMPARE(lines.fields, (QStringList{"FW", "CP_COU", "CP_YH", "CP_HJ", "TC1", "CP_JG"}));
        QCOMPARE(lines.rows.size(), 4);
        // The values follow the field list: 100 × 1 × 0.9 = 90 in CP_HJ, then the commission 9 and
        // the undiscounted price 100.
        QCOMPARE(lines.rows[0], (QVariantList{"洗剪吹", 1, 0.9, 90.0, 9.0, 100.0}));
        QCOMPARE(lines.rows[1], (QVariantList{"烫发", 1, 1.0, 300.0, 30.0, 300.0}));
        // The line without an item, added after the hold, comes third as the last of the services.
        QCOMPARE(lines.rows[2].first().toString(), QString());
        // The shampoo was on the bill before that empty line, but products follow the services, so
        // it moves to index 3. Its total is 58 × 2 = 116.
        QCOMPARE(lines.rows[3], (QVariantList{"洗发水", 2, 1.0, 116.0, 0.0, 58.0}));

        const Ticket::DataSet staff = job.dataSets.value("frxDB_FWCPS1");
        // The staff copy has the employee's code in TM, taken from TC_MAN1, and leaves out the
        // unit price CP_JG.
        QCOMPARE(staff.fields, (QStringList{"FW", "CP_COU", "CP_YH", "CP_HJ", "TM", "TC1"}));
        QCOMPARE(staff.rows.size(), 4);
        QCOMPARE(staff.rows[0], (QVariantList{"洗剪吹", 1, 0.9, 90.0, "E01", 9.0}));
        QCOMPARE(staff.rows[1], (QVariantList{"烫发", 1, 1.0, 300.0, "E02", 30.0}));
        QCOMPARE(staff.rows[3], (QVariantList{"洗发水", 2, 1.0, 116.0, "E01", 0.0}));

        QCOMPARE(job.cardNo, CashierRows::StoredValueCard);
        QCOMPARE(job.customerName, QStringLiteral("储值会员"));
        QVERIFY(job.hasCountItems);
        QCOMPARE(job.memberCode, CashierRows::StoredValueMember);
        // D_HJ is 90 + 300 + 116 = 506; the empty line adds nothing. The whole map is compared, so
        // a missing or an extra variable fails as well.
        const QHash<QString, QString> expected{
            {"D_DNO", c.desk.bill()->billNo()}, {"D_HJ", "506.00"}, {"D_XJ", "400.00"}, {"D_XY", "50.00"},
            {"D_HY", "100.00"}, {"D_ZL", "63.50"}, {"D_DJ", "20.00"}, {"D_KYE", "412.50"}, {"D_KJF", "120"},
            {"D_KYC", "3"}};
        QCOMPARE(job.variables, expected);
    }

    // The member's count items only with PT_JCXM "1"; a walk-in has none.
    void countItems_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("member");
        QTest::addColumn<int>("rows");
        QTest::newRow("member, off") << "0" << true << 0;
        QTest::newRow("member, on") << "1" << true << 1;
        QTest::newRow("walk-in, on") << "1" << false << 0;
    }
    void countItems()
    {
        QFETCH(QString, setting);
        QFETCH(bool, member);
        QFETCH(int, rows);
        Counter c;
        c.shop.dm.PrintCountItems = setting;
        HoldBill(c.desk, member);
        QVERIFY(c.desk.PrintReceipt());
        const TicketPlan plan = TicketPrint::Prepare(c.prompts.jobs.first());
        // The count items are looked up in the prepared plan. An unknown name would give an empty
        // data set, so comparing the fields proves that frxDB_K_JC is present with its columns
        // even when it has no rows.
        const Ticket::DataSet items = plan.ticket.document.data.dataSets.value("frxDB_K_JC");
        QCOMPARE(items.fields, (QStringList{"JCXM", "YC"}));
        QCOMPARE(items.rows.size(), rows);
        if (rows) QCOMPARE(items.rows.first(), (QVariantList{"洗剪吹", 3}));
    }

    // A quote in a name is printed as typed.
    void quoteInANamePrintsAsTyped()
    {
        Counter c;
        // The doubled quote is SQL's escape: the stored name is D'Arcy烫.
        c.shop.exec("UPDATE BASE_FW SET NAME = 'D''Arcy烫' WHERE BM = 'F02'");
        WriteTemplate(QStringLiteral("sypt-sk.fr3"));
        HoldBill(c.desk, false);
        c.desk.bill()->head().set("KH_NAME", QStringLiteral("O'Neil"));
        QVERIFY(c.desk.PrintReceipt());
        const TicketPlan plan = TicketPrint::Prepare(c.prompts.jobs.first());
        QTemporaryFile file;
        QVERIFY(file.open());
        QPdfWriter writer(file.fileName());
        const Ticket::Layout layout(plan.ticket.document, &writer);
        const QStringList texts = layout.texts(0);
        QVERIFY2(texts.contains(QStringLiteral("顾客联 O'Neil")), qPrintable(texts.join('|')));
        QVERIFY2(texts.contains(QStringLiteral("D'Arcy烫")), qPrintable(texts.join('|')));
    }

    // Holding asks for the receipt only with CK_PGD "1", after "挂单完成。".
    void holdOffersTheReceipt_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("printed");
        const QString held = CashierDesk::HeldText, question = Receipts::HeldBillQuestion;
        // The answer is yes here, so a receipt that came out would show that CK_PGD had been
        // ignored.
        QTest::newRow("off") << "0" << true << QStringList{held} << 0;
        QTest::newRow("on, OK") << "1" << true << QStringList{held, question} << 1;
        QTest::newRow("on, cancel") << "1" << false << QStringList{held, question} << 0;
    }
    void holdOffersTheReceipt()
    {
        QFETCH(QString, setting);
        QFETCH(bool, answer);
        QFETCH(QStringList, shown);
        QFETCH(int, printed);
        Counter c;
        c.shop.dm.SetSysParam(QStringLiteral("CK_PGD"), setting);
        c.msg.defaultAnswer = answer;
        HoldBill(c.desk, false);
        QCOMPARE(c.msg.texts(), shown);
        QCOMPARE(c.prompts.jobs.size(), printed);
        if (printed) {
            QCOMPARE(c.prompts.jobs.first().variables.value("D_DNO"), c.desk.bill()->billNo());
            QCOMPARE(c.prompts.jobs.first().output, TicketJob::Output::Print);
        }
    }

    // After a settlement SYPT decides: "0" asks, "1" prints, "2" prints nothing.
    void receiptAfterSettlement_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("printed");
        QTest::newRow("ask, OK") << "0" << true << true << true;
        QTest::newRow("ask, cancel") << "0" << false << true << false;
        // In this row and the next the scripted answer is the opposite of the result, so the mode
        // alone must decide.
        QTest::newRow("print") << "1" << false << false << true;
        QTest::newRow("never") << "2" << true << false << false;
    }
    void receiptAfterSettlement()
    {
        QFETCH(QString, mode);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, printed);
        Counter c;
        HoldBill(c.desk, true);
        // Settles the bill directly in its table; the desk sees the new state only after
        // LoadBillLines has read it again.
        c.shop.exec("UPDATE XS_DAN SET DSTATUS = '1002' WHERE DNO = ?", {c.desk.bill()->billNo()});
        c.desk.LoadBillLines();
        QCOMPARE(c.desk.bill()->state(), SalesBill::State::Settled);
        c.shop.dm.ReceiptPrintMode = mode;
        // The hold has already shown its message, which would spoil the comparison of the texts.
        // The answer is set after the clearing, so it holds whatever clear() resets.
        c.msg.clear();
        c.msg.defaultAnswer = answer;
        QCOMPARE(c.desk.ReceiptAfterSettlement(), printed);
        QCOMPARE(c.msg.texts(), asked ? QStringList{Receipts::AfterSettlementQuestion} : QStringList{});
        QCOMPARE(c.prompts.jobs.size(), printed ? 1 : 0);
        if (printed) QCOMPARE(c.prompts.jobs.first().templateFile, QStringLiteral("sypt.fr3"));
    }

    // The copies on the ticket printer: the cashier's receipts P_PAGES, a
    // card deposit ticket P_CKPAGES.
    void copiesOfEachTicket_data()
    {
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("receiptCopies");
        QTest::addColumn<QString>("cardCopies");
        QTest::addColumn<int>("copies");
        // The two settings differ in each row, so a ticket that took the wrong one gives a wrong
        // number: 2 instead of 3 here.
        QTest::newRow("receipt after settlement") << "settled" << "3" << "2" << 3;
        QTest::newRow("receipt, 打印") << "print" << "3" << "2" << 3;
        QTest::newRow("receipt, 打印留底") << "staff" << "3" << "2" << 3;
        QTest::newRow("receipt of a held bill") << "held" << "3" << "2" << 3;
        QTest::newRow("receipt, one copy") << "print" << "1" << "4" << 1;
        QTest::newRow("deposit ticket") << "deposit" << "3" << "2" << 2;
        QTest::newRow("deposit ticket, one copy") << "deposit" << "4" << "1" << 1;
    }
    void copiesOfEachTicket()
    {
        QFETCH(QString, ticket);
        QFETCH(QString, receiptCopies);
        QFETCH(QString, cardCopies);
        QFETCH(int, copies);
        Counter c;
        c.shop.dm.SetSysParam(QStringLiteral("P_PAGES"), receiptCopies);
        c.shop.dm.SetSysParam(QStringLiteral("P_CKPAGES"), cardCopies);
        WriteTemplate(QStringLiteral("sypt.fr3"));
        WriteTemplate(QStringLiteral("ck.fr3"));
        RecordingTicketPrinter printer;
        c.prompts.toPaper = true;
        QString file = QStringLiteral("sypt.fr3");
        if (ticket == "deposit") {
            CardDeposit::Card card;
            card.cardNo = CashierRows::StoredValueCard;
            card.code = CashierRows::StoredValueMember;
            card.name = QStringLiteral("储值会员");
            MemberRecord::Payment payment;
            payment.cash = QStringLiteral("100");
            CardDeposit::Result result;
            result.balanceAfter = 60000;
            QVERIFY(TicketOutput::Print(CardDeposit::DepositTicket(c.shop.db(), card, payment, result)).ticketPrinted);
            file = QStringLiteral("ck.fr3");
        } else if (ticket == "held") {
            c.shop.dm.SetSysParam(QStringLiteral("CK_PGD"), QStringLiteral("1"));
            c.msg.defaultAnswer = true;
            HoldBill(c.desk, true);
        } else {
            // CK_PGD is not set on this path, so the hold is expected to print nothing and the
            // list of copies gets its one entry from the call below.
            HoldBill(c.desk, true);
            if (ticket == "settled") {
                c.shop.exec("UPDATE XS_DAN SET DSTATUS = '1002' WHERE DNO = ?", {c.desk.bill()->billNo()});
                c.desk.LoadBillLines();
                c.shop.dm.ReceiptPrintMode = QStringLiteral("1");
                QVERIFY(c.desk.ReceiptAfterSettlement());
            } else {
                QVERIFY(ticket == "staff" ? c.desk.PrintStaffCopy() : c.desk.PrintReceipt());
            }
        }
        // One run carrying the number of copies, not several runs of one copy each.
        QCOMPARE(printer.copies(), QList<int>{copies});
        QVERIFY(printer.runs.first().templatePath.endsWith(QStringLiteral("Rpt/") + file));
        QVERIFY(c.prompts.files.isEmpty()); // the printer took it: no PDF file instead
    }

    // No bill: nothing is asked or printed.
    void noBillPrintsNothing()
    {
        Counter c;
        // Mode "0" would ask if there were a bill, so an empty message list shows that the missing
        // bill is noticed before the question.
        c.shop.dm.ReceiptPrintMode = QStringLiteral("0");
        QVERIFY(!c.desk.PrintReceipt());
        QVERIFY(!c.desk.PrintStaffCopy());
        QVERIFY(!c.desk.ReceiptAfterSettlement());
        QVERIFY(c.prompts.jobs.isEmpty());
        QVERIFY(c.msg.shown.isEmpty());
    }
};

SALON_TEST_MAIN(TestReceipts)
#include "tst_receipts.moc"
