/*
 * Turns a sales bill into a print job and words the spoken thanks. Job reads the bill head for the
 * amounts and the customer kind, the member row for balance, points and counts, and calls Lines
 * twice, once for each layout of the line table. Nothing here changes the bill or prints; the
 * finished TicketJob is handed back to the caller. The item names and the settings come from the
 * database and DM, the rest from the bill and member passed in.
 */
#include "cashier/Receipts.h"

#include "cashier/SalesBill.h"
#include "core/Database.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"

namespace {
const QString Yes = QStringLiteral("1");

QString Setting(const char *key, const char *defaultValue)
{
    return DM->GetSysParam(QString::fromLatin1(key), QString::fromLatin1(defaultValue));
}

QString Money(const BillRow &head, const char *column)
{
    return Rounding::Text2(head.number(column));
}

// A member's figure as stored; empty for a walk-in.
QString Figure(const QVariantMap &member, const char *column, bool money)
{
    const QVariant v = member.value(QLatin1String(column));
    if (!v.isValid()) return QString();
    return money ? Rounding::Text2(v.toDouble()) : Rounding::PlainText(v.toDouble());
}
} // namespace

namespace Receipts {

Ticket::DataSet Lines(const QSqlDatabase &db, const SalesBill &bill, bool staffCopy)
{
    Ticket::DataSet set;
    // Rows are filled by position, so the order of these names must agree with the values appended
    // below. The two layouts share the first four fields and then part: TM, TC1 for the staff
    // copy, TC1, CP_JG for the customer's.
    set.fields = staffCopy ? QStringList{QStringLiteral("FW"), QStringLiteral("CP_COU"), QStringLiteral("CP_YH"),
                                         QStringLiteral("CP_HJ"), QStringLiteral("TM"), QStringLiteral("TC1")}
                           : QStringList{QStringLiteral("FW"), QStringLiteral("CP_COU"), QStringLiteral("CP_YH"),
                                         QStringLiteral("CP_HJ"), QStringLiteral("TC1"), QStringLiteral("CP_JG")};
    for (SalesBill::LineKind kind : {SalesBill::Service, SalesBill::Product}) {
        const QString names = kind == SalesBill::Service ? QStringLiteral("SELECT NAME FROM BASE_FW WHERE BM = ?")
                                                         : QStringLiteral("SELECT NAME FROM BASE_CP WHERE BM = ?");
        for (const BillRow &line : bill.lines(kind)) {
            const QString code = line.text("BM");
            // The name is looked up by code for each line, and a line without a code skips the
            // query but still gets its row, so its amounts are printed.
            const QString item = code.isEmpty() ? QString() : Db::Scalar(db, names, {code}).toString();
            QVariantList row{item, line.value("CP_COU"), line.value("CP_YH"), line.value("CP_HJ")};
            // TC_MAN1 lands under the field name TM; the template sees the employee code by that
            // name.
            if (staffCopy) row << line.value("TC_MAN1") << line.value("TC1");
            else row << line.value("TC1") << line.value("CP_JG");
            set.rows << row;
        }
    }
    return set;
}

TicketJob Job(const QSqlDatabase &db, const SalesBill &bill, const QVariantMap &member, Pages pages,
              TicketJob::Output output)
{
    const BillRow &head = bill.head();
    // Decides both the template and whether a member code is passed on below; the member row
    // itself is not consulted for this.
    const bool isMember = head.text("KH_TYPE") == SalesBill::CustomerMember;
    TicketJob job;
    job.templateFile = TicketPrint::ReceiptTemplate(DM->ReceiptPaper, DM->ReceiptLayout, isMember);
    job.cardNo = head.text("CARDNO");
    job.customerName = head.text("KH_NAME");
    QHash<QString, QString> &v = job.variables;
    v.insert(QStringLiteral("D_DNO"), bill.billNo());
    v.insert(QStringLiteral("D_HJ"), Money(head, "M_HJ"));
    v.insert(QStringLiteral("D_XJ"), Money(head, "M_XJ"));
    v.insert(QStringLiteral("D_XY"), Money(head, "M_XY"));
    v.insert(QStringLiteral("D_HY"), Money(head, "M_HY"));
    v.insert(QStringLiteral("D_ZL"), Money(head, "M_ZL"));
    v.insert(QStringLiteral("D_DJ"), Money(head, "M_DJ"));
    v.insert(QStringLiteral("D_KYE"), Figure(member, "KYE", true));
    // Points and counts go in as plain numbers, the balance above them with two decimals. For a
    // walk-in the row has no such columns, so all three variables become empty text instead of 0.
    v.insert(QStringLiteral("D_KJF"), Figure(member, "KJF", false));
    v.insert(QStringLiteral("D_KYC"), Figure(member, "JCC", false));
    // Both data sets are filled whichever pages are kept, so the job's data does not depend on the
    // page choice below.
    job.dataSets.insert(QStringLiteral("frxDB_FWCPS"), Lines(db, bill, false));
    job.dataSets.insert(QStringLiteral("frxDB_FWCPS1"), Lines(db, bill, true));
    job.hasCountItems = true;
    job.memberCode = isMember ? head.text("KH_ID") : QString();
    // The staff copy on request overrides PT_SY and PT_YG. Otherwise the two settings act
    // independently, and each counts as on until it has been stored with a value other than "1".
    if (pages == Pages::StaffCopy) {
        job.keepPage1 = false;
        job.keepPage2 = true;
    } else {
        job.keepPage1 = Setting("PT_SY", "1") == Yes;
        job.keepPage2 = Setting("PT_YG", "1") == Yes;
    }
    job.output = output;
    job.copiesSetting = TicketJob::ReceiptCopies; // "收银小票打印份数", not the card tickets' count
    return job;
}

QString AmountSentence(const QString &amount)
{
    // The amount is inserted as given, so the caller has to round and format it first.
    return QStringLiteral("您好，您 本次 消费 ") + amount + QStringLiteral(" 元 ，欢迎 您 再次 光临");
}

QString CountSentence(qint64 counts)
{
    return QStringLiteral("您好，您 本次 消费 ") + QString::number(counts) + QStringLiteral(" 次 ，欢迎 您 再次 光临");
}

} // namespace Receipts
