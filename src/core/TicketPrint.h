#pragma once
#include "core/TicketRender.h"

#include <QSqlDatabase>

// The ticket-print sequence shared by the receipts, the card tickets and the
// repayment ticket: the template from the shop's Rpt folder, the common
// variables, the member's count items, the page, printer and copies of the
// settings, and the blank feed printed afterwards. This part decides what is
// printed; core/forms/TicketOutput.h sends it to the printer or the preview.
struct TicketJob
{
    enum class Output { Print, Preview };

    QString templateFile;  // a file name in Rpt, e.g. "hk.fr3"
    QString title;         // D_TITLE, plain text (no quotes)
    QString cardNo;        // CARDNO
    QString customerName;  // D_KNAME
    QHash<QString, QString> variables;         // the ticket's own variables
    QHash<QString, Ticket::DataSet> dataSets;  // the caller's data sets (receipt lines)
    // The ticket lists the member's count items (frxDB_K_JC), filled when
    // PrintCountItems is "1" and empty otherwise.
    bool hasCountItems = false;
    QString memberCode; // BASE_KH_JC.BM of the member
    bool keepPage1 = true;
    bool keepPage2 = true;
    bool cardTicket = false; // page 1 also takes the paper height PaperHeight
    Output output = Output::Print;
    // The setting that gives the number of copies: P_CKPAGES for the card
    // and repayment tickets, P_PAGES for the cashier's receipt.
    QString copiesSetting = CardCopies;

    static inline const QString CardCopies = QStringLiteral("P_CKPAGES");
    static inline const QString ReceiptCopies = QStringLiteral("P_PAGES");

    // The affiliated-card opening ticket "fs.fr3": page 2 dropped, page 1
    // dropped too when PT_SY is "0"; shown in the preview.
    static TicketJob AffiliatedCard(const QString &cardNo, const QString &customerName, const QString &inAmount,
                                    const QString &outAmount, const QString &memberCode);
    // The repayment ticket "hk.fr3": every page, printed at once. The amounts
    // are the texts the ticket shows (e.g. "￥60").
    static TicketJob Repayment(const QString &cardNo, const QString &customerName, const QString &total,
                               const QString &cash, const QString &bank);
};

// One output of the sequence.
struct TicketRun
{
    bool loaded = false;     // the template was found and read; otherwise nothing is printed
    QString templatePath;
    Ticket::Document document;
    QString printerName;     // empty: the default printer
    int copies = 1;
    bool showDialog = false; // the print dialog before printing
    bool preview = false;
};

struct TicketPlan
{
    TicketRun ticket;
    TicketRun feed; // Rpt/clr.fr3, printed `copies` times; none when copies is 0
    int feedCount = 0;
};

// Where a ticket went when it did not go to the printer the settings name.
struct TicketDelivery
{
    QStringList files;      // PDF files written in its place: the machine has no printer
    QString failedFile;     // the PDF file that could not be written
    QString missingPrinter; // the ticket printer (SPRINT) named but not installed
    QString usedPrinter;    // the printer it went to instead
};

// What the counter is told about a delivery. The first notice of each kind
// in a program run is a message; every notice is a line for the window's
// status line, which a window without one leaves.
struct TicketNotice
{
    QString message; // empty: nothing to show in a message
    QString status;  // empty: the ticket went where the settings say
};

namespace TicketPrint {
// The notice for a delivery (none when it went where the settings say). A
// ticket that could not be written is said every time.
TicketNotice Notice(const TicketDelivery &delivery);
// Forgets which kinds of notice were said, as at the start of a run.
void ForgetNotices();

// The folder of the templates: Rpt in the shop folder.
QString TemplateFolder();
QString TemplatePath(const QString &file);

// Works out the whole sequence from the job, the data module's shop, user
// and slogan fields, and the settings.
TicketPlan Prepare(const TicketJob &job);

// The count items of a member: JCXM the service's name, YC the remaining count.
Ticket::DataSet CountItems(const QSqlDatabase &db, const QString &memberCode);

// The receipt template for the paper kind (setting Print: "0" 58 mm, "1" 76 mm,
// "2" A4), the layout (SYPTYS: "1" compact, else detailed) and the customer.
QString ReceiptTemplate(const QString &paper, const QString &layout, bool member);

// The card opening and deposit ticket for the paper kind.
QString CardTemplate(const QString &paper);

// The entries of the template designer, in list order.
struct DesignerEntry
{
    QString caption;
    QString file;
};
const QList<DesignerEntry> &DesignerEntries();

// Example values for every variable and a few rows of every data set, for
// the designer's preview (shop, address, phone and user from the data module).
Ticket::Data SampleData();

// A whole number of copies or feeds from a setting: a text that is not a
// whole number counts as 0.
int WholeNumber(const QString &text);
} // namespace TicketPrint
