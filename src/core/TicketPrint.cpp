/*
 * Builds everything a paper ticket needs before it reaches a printer; nothing is printed here. A
 * TicketJob names the template, title, variables and data sets; Prepare loads that template,
 * merges the job with the shop's data and settings, picks the pages and returns a TicketPlan with
 * the ticket run and an optional feed run. After delivery, Notice turns the outcome into text for
 * the user, remembering between calls which kinds of notice were already said. Without DM,
 * settings fall back to their defaults and the shop's own texts stay empty.
 */
#include "core/TicketPrint.h"

#include "core/Clock.h"
#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/ShopFolder.h"
#include "core/Unit_DM.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
QString S(const char *text) { return QString::fromUtf8(text); }

// Reads through DM when it exists; before that, or without it, the caller gets the default, so
// tickets can still be laid out.
QString setting(const char *key, const char *defaultValue)
{
    return DM ? DM->GetSysParam(QString::fromLatin1(key), QString::fromLatin1(defaultValue))
              : QString::fromLatin1(defaultValue);
}

// A millimetre setting; a text that is not a number keeps the default.
double millimetres(const char *key, const char *defaultValue)
{
    // Only the parse decides, not the range: "" or "56mm" gives the default, while "0" or a
    // negative number is taken as it stands. The point is "." whatever the system's locale.
    bool ok = false;
    const double v = setting(key, defaultValue).trimmed().toDouble(&ok);
    return ok ? v : QString::fromLatin1(defaultValue).toDouble();
}

// Reads a template; a missing file leaves the run empty, as does a file
// that cannot be read as a template (logged, so the shop can find out why).
void load(TicketRun &run, const QString &file)
{
    // The path is set before parsing, so the run still tells which file was wanted when loading
    // fails.
    run.templatePath = TicketPrint::TemplatePath(file);
    const Ticket::ParseResult parsed = Ticket::Load(run.templatePath);
    if (!parsed.ok()) {
        ErrorLog::write(S("票据模板无法读取 ") + run.templatePath + QStringLiteral(": ") + parsed.errors.join(QLatin1Char(' ')));
        return;
    }
    // A file that parses without errors but holds an empty template also counts as not loaded.
    run.loaded = !parsed.tmpl.isEmpty();
    run.document.tmpl = parsed.tmpl;
}
} // namespace

// The amounts travel as ready-made text under the template's variable names. The flags steer
// Prepare: hasCountItems adds the member's count items, cardTicket makes it read the paper height,
// and the keepPage flags filter the template's pages.
TicketJob TicketJob::AffiliatedCard(const QString &cardNo, const QString &customerName, const QString &inAmount,
                                    const QString &outAmount, const QString &memberCode)
{
    TicketJob job;
    job.templateFile = QStringLiteral("fs.fr3");
    job.title = S("会员附属卡开卡单");
    job.cardNo = cardNo;
    job.customerName = customerName;
    job.variables.insert(QStringLiteral("D_CM"), inAmount);
    job.variables.insert(QStringLiteral("D_ZC"), outAmount);
    job.hasCountItems = true;
    job.memberCode = memberCode;
    job.keepPage2 = false;
    // Only exactly "0" drops page 1; an empty or other value keeps it.
    job.keepPage1 = setting("PT_SY", "1") != QLatin1String("0");
    job.cardTicket = true;
    job.output = Output::Preview;
    return job;
}

// Goes straight to printing instead of the preview; page, count-item and card flags keep the
// defaults of TicketJob.
TicketJob TicketJob::Repayment(const QString &cardNo, const QString &customerName, const QString &total,
                               const QString &cash, const QString &bank)
{
    TicketJob job;
    job.templateFile = QStringLiteral("hk.fr3");
    job.title = S("会员卡还款单");
    job.cardNo = cardNo;
    job.customerName = customerName;
    job.variables.insert(QStringLiteral("D_KYE"), total);
    job.variables.insert(QStringLiteral("D_XJ"), cash);
    job.variables.insert(QStringLiteral("D_YH"), bank);
    job.output = Output::Print;
    return job;
}

namespace TicketPrint {

namespace {
// The kinds of notice said in this run.
bool saidNoPrinter = false;
bool saidOtherPrinter = false;

QString native(const QString &file)
{
    return QDir::toNativeSeparators(file);
}
} // namespace

// The cases exclude each other in this order: a failed save, tickets saved as files, another
// printer used. The status text is filled for each of them, the message only when the user should
// be interrupted: at each failure, but just once per run for the other two. With three tickets
// saved as files in a row, the first gives status and message, the next two only a status. A
// delivery with none of these gives an empty notice.
TicketNotice Notice(const TicketDelivery &delivery)
{
    TicketNotice n;
    if (!delivery.failedFile.isEmpty()) {
        n.status = S("本机没有打印机，票据也无法保存为文件：") + native(delivery.failedFile);
        n.message = n.status;
    } else if (!delivery.files.isEmpty()) {
        QStringList files;
        for (const QString &f : delivery.files) files << native(f);
        n.status = S("本机没有打印机，票据已保存为文件：") + files.join(S("、"));
        if (!saidNoPrinter)
            n.message = n.status + S("\n本次运行中以后的票据同样保存在该文件夹，不再逐张提示。");
        saidNoPrinter = true;
    } else if (!delivery.missingPrinter.isEmpty()) {
        // Without a known printer name the quotation marks are left out too, so the sentence reads
        // on without an empty pair.
        const QString used = delivery.usedPrinter.isEmpty() ? QString() : S("“") + delivery.usedPrinter + S("”");
        n.status = S("票据打印机“") + delivery.missingPrinter + S("”未安装，票据已由默认打印机") + used + S("打印。");
        if (!saidOtherPrinter)
            n.message = n.status + S("\n本次运行中以后的票据同样由默认打印机打印，不再逐张提示。");
        saidOtherPrinter = true;
    }
    return n;
}

// After this the next notice of either kind carries its message again.
void ForgetNotices()
{
    saidNoPrinter = saidOtherPrinter = false;
}

QString TemplateFolder()
{
    return ShopFolder::file(QStringLiteral("Rpt"));
}

QString TemplatePath(const QString &file)
{
    // Only a plain file name inside Rpt: a caller's text never leaves the folder.
    const QString name = QFileInfo(file).fileName();
    return QDir(TemplateFolder()).filePath(name);
}

Ticket::Data SampleData()
{
    Ticket::Data data;
    auto &v = data.variables;
    // The figures agree with the rows below: 68 + 96 + 4 = 168.00 in D_HJ, paid as 100.00 in D_XJ
    // and 68.00 in D_HY. Change them together.
    const char *pairs[][2] = {{"D_NAME", "本店名称"}, {"CARDNO", "88000123"}, {"D_KYE", "560.00"},
                              {"D_KJF", "1280"},     {"D_KNAME", "张小姐"},  {"D_SYMAN", "收银员"},
                              {"D_DNO", "XS2024030500000012"}, {"D_KYC", "8"}, {"D_HJ", "168.00"},
                              {"D_XJ", "100.00"},    {"D_XY", "0.00"},       {"D_HY", "68.00"},
                              {"D_ZL", "0.00"},      {"D_DJ", "0.00"},       {"AD1", "欢迎再次光临"},
                              {"AD2", "会员生日享八折"}, {"AD3", ""},          {"D_ADDR", "本店地址"},
                              {"D_TEL", "本店电话"}, {"D_TITLE", "票据标题"}, {"D_CM", "200.00"},
                              {"D_ZC", "200.00"},    {"D_YH", "0.00"}};
    for (const auto &p : pairs) v.insert(QString::fromLatin1(p[0]), QString::fromUtf8(p[1]));
    v.insert(QStringLiteral("D_DATE"), Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // Runs after the examples because insert replaces an existing key; an empty shop field leaves
    // the example in place.
    if (DM) {
        if (!DM->ShopName.isEmpty()) v.insert(QStringLiteral("D_NAME"), DM->ShopName);
        if (!DM->ShopAddr.isEmpty()) v.insert(QStringLiteral("D_ADDR"), DM->ShopAddr);
        if (!DM->ShopTel.isEmpty()) v.insert(QStringLiteral("D_TEL"), DM->ShopTel);
        if (!DM->CurUser.isEmpty()) v.insert(QStringLiteral("D_SYMAN"), DM->CurUser);
    }
    Ticket::DataSet lines;
    lines.fields = {QStringLiteral("FW"), QStringLiteral("CP_COU"), QStringLiteral("CP_JG"), QStringLiteral("CP_YH"),
                    QStringLiteral("CP_HJ"), QStringLiteral("TC1"), QStringLiteral("TM"), QStringLiteral("YNAME"),
                    QStringLiteral("YTC")};
    // Values are matched to the fields by position. In the second row CP_COU 1 × CP_JG 120 × CP_YH
    // 0.8 gives CP_HJ 96.
    lines.rows << QVariantList{S("精剪造型"), 1, 68.0, 1.0, 68.0, 10.0, S("阿杰"), S("阿杰"), 10.0}
               << QVariantList{S("深层护理"), 1, 120.0, 0.8, 96.0, 15.0, S("小美"), S("小美"), 15.0}
               << QVariantList{S("洗发水"), 1, 4.0, 1.0, 4.0, 0.0, S("小美"), S("小美"), 0.0};
    data.dataSets.insert(QStringLiteral("frxDB_FWCPS"), lines);
    data.dataSets.insert(QStringLiteral("frxDB_FWCPS1"), lines);
    Ticket::DataSet counts;
    counts.fields = {QStringLiteral("JCXM"), QStringLiteral("YC")};
    counts.rows << QVariantList{S("头部按摩"), 5} << QVariantList{S("洗发"), 12};
    data.dataSets.insert(QStringLiteral("frxDB_K_JC"), counts);
    v.insert(QStringLiteral("D_YNAME"), S("阿杰"));
    v.insert(QStringLiteral("D_PERIOD"), S("2024-03-01 - 2024-03-31"));
    Ticket::DataSet performance;
    performance.fields = {QStringLiteral("XMMC"), QStringLiteral("YJ")};
    performance.rows << QVariantList{S("服务业绩"), S("1280.00")} << QVariantList{S("外卖业绩"), S("96.00")}
                     << QVariantList{S("指定客客数"), S("12")};
    data.dataSets.insert(QStringLiteral("frxDB_YJ"), performance);
    return data;
}

// Accepts an optional sign and one to nine digits, with blanks around them; anything else gives 0.
// Nine digits always fit an int, so toInt cannot overflow: " 3 " gives 3, "2.5" and "1234567890"
// give 0. Negative numbers pass, so callers clamp the result themselves.
int WholeNumber(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?\\d{1,9}\\s*$"));
    if (!whole.match(text).hasMatch()) return 0;
    return text.trimmed().toInt();
}

// The field JCXM carries the service's name, not its code. The LEFT JOIN keeps a count item whose
// service is no longer found, with a null name.
Ticket::DataSet CountItems(const QSqlDatabase &db, const QString &memberCode)
{
    Ticket::DataSet set;
    set.fields = {QStringLiteral("JCXM"), QStringLiteral("YC")};
    SqlQuery q(db, QStringLiteral("SELECT F.NAME, J.YC FROM BASE_KH_JC J LEFT JOIN BASE_FW F ON F.BM = J.JCXM "
                                  "WHERE J.BM = ? ORDER BY J.ID"));
    q.add(memberCode).exec();
    while (q.next()) set.rows << QVariantList{q.value(0), q.value(1)};
    return set;
}

TicketPlan Prepare(const TicketJob &job)
{
    TicketPlan plan;
    TicketRun &t = plan.ticket;
    // Comes first because the page choice below walks the template's pages. If loading fails, the
    // rest is still filled in and the run stays marked as not loaded.
    load(t, job.templateFile);

    // The variables: the common ones, then the ticket's own, then the slogans.
    QHash<QString, QString> &v = t.document.data.variables;
    v.insert(QStringLiteral("D_NAME"), DM ? DM->ShopName : QString());
    v.insert(QStringLiteral("D_DATE"), Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    v.insert(QStringLiteral("D_KNAME"), job.customerName);
    v.insert(QStringLiteral("D_ADDR"), DM ? DM->ShopAddr : QString());
    v.insert(QStringLiteral("D_TEL"), DM ? DM->ShopTel : QString());
    v.insert(QStringLiteral("D_SYMAN"), DM ? DM->CurUser : QString());
    v.insert(QStringLiteral("D_TITLE"), job.title);
    v.insert(QStringLiteral("CARDNO"), job.cardNo);
    // Later inserts win: a job's variable replaces a common one of the same name, and the slogans
    // below replace a job's AD1 to AD3.
    for (auto it = job.variables.cbegin(); it != job.variables.cend(); ++it) v.insert(it.key(), it.value());
    v.insert(QStringLiteral("AD1"), DM ? DM->ReceiptAd1 : QString());
    v.insert(QStringLiteral("AD2"), DM ? DM->ReceiptAd2 : QString());
    v.insert(QStringLiteral("AD3"), DM ? DM->ReceiptAd3 : QString());

    // Replaces the whole set of data sets, so the count items must be inserted after it.
    t.document.data.dataSets = job.dataSets;
    if (job.hasCountItems) {
        // The fields are set even if no rows follow, so the data set exists with its columns when
        // the setting is off or the query fails. A failed query is logged and the ticket goes on
        // without these rows.
        Ticket::DataSet items;
        items.fields = {QStringLiteral("JCXM"), QStringLiteral("YC")};
        if (DM && DM->PrintCountItems == QLatin1String("1")) {
            try {
                items = CountItems(DM->db(), job.memberCode);
            } catch (const AppError &e) {
                ErrorLog::write(e.message());
            }
        }
        t.document.data.dataSets.insert(QStringLiteral("frxDB_K_JC"), items);
    }

    // Page 1 and the margins of every page.
    t.document.page1.widthMm = millimetres("PaperWidth", "56");
    // Other tickets keep the height page1 starts with.
    if (job.cardTicket) t.document.page1.heightMm = millimetres("PaperHeight", "140");
    t.document.marginsMm = QMarginsF(millimetres("LeftMargin", "0"), millimetres("TopMargin", "2"),
                                     millimetres("RightMargin", "0"), millimetres("BottomMargin", "2"));
    t.document.page1.marginsMm = t.document.marginsMm;

    for (const Ticket::Page &p : t.document.tmpl.pages) {
        if ((p.number == 1 && !job.keepPage1) || (p.number == 2 && !job.keepPage2)) continue;
        t.document.pages << p.number;
    }
    // With no page left there is nothing to print, so the run is treated like one without a
    // template: a template holding only pages 1 and 2 ends here when the job keeps neither.
    if (t.document.pages.isEmpty()) t.loaded = false;

    t.printerName = DM ? DM->GetTextParam(QStringLiteral("SPRINT")).trimmed() : QString();
    // At least one copy: "3" gives 3, while "0", "-2", "two" or an empty text gives 1.
    t.copies = std::max(WholeNumber(DM ? DM->GetSysParam(job.copiesSetting, QStringLiteral("1")) : QString()), 1);
    t.showDialog = setting("S_PSET", "0") != QLatin1String("0");
    t.preview = job.output == TicketJob::Output::Preview;

    // Zero, negative or unreadable values mean no feed. "3" prints clr.fr3 as one run of three
    // copies on the ticket's printer, without asking through a dialog again.
    plan.feedCount = std::max(WholeNumber(setting("P_ROWS", "0")), 0);
    if (plan.feedCount > 0) {
        load(plan.feed, QStringLiteral("clr.fr3"));
        plan.feed.printerName = t.printerName;
        plan.feed.copies = plan.feedCount;
        plan.feed.showDialog = false;
    }
    return plan;
}

// Layout "1" decides before membership, so members and walk-in customers share that template. The
// A4 stem already ends in "-a", hence its suffixes have no hyphen: paper "2" with layout "1" gives
// "sypt-aj.fr3", paper "1" for a non-member in another layout "sypt1-sk.fr3". Any paper other than
// "1" or "2" uses the "sypt" stem.
QString ReceiptTemplate(const QString &paper, const QString &layout, bool member)
{
    const QString stem = paper == QLatin1String("1")   ? QStringLiteral("sypt1")
                         : paper == QLatin1String("2") ? QStringLiteral("sypt-a")
                                                       : QStringLiteral("sypt");
    const bool a4 = paper == QLatin1String("2");
    if (layout == QLatin1String("1")) return stem + (a4 ? QStringLiteral("j.fr3") : QStringLiteral("-j.fr3"));
    if (member) return stem + QStringLiteral(".fr3");
    return stem + (a4 ? QStringLiteral("s.fr3") : QStringLiteral("-sk.fr3"));
}

// Only paper "2" has its own card template, which is why DesignerEntries lists ck.fr3 under two
// printers.
QString CardTemplate(const QString &paper)
{
    return paper == QLatin1String("2") ? QStringLiteral("ck-as.fr3") : QStringLiteral("ck.fr3");
}

// The file names must match those ReceiptTemplate and CardTemplate build, or the designer would
// edit a file that printing does not use. The list is built at the first call and lives on, so the
// reference stays valid.
const QList<DesignerEntry> &DesignerEntries()
{
    static const QList<DesignerEntry> entries{
        {S("（58打印机）收银单--散客（详细模式）"), QStringLiteral("sypt-sk.fr3")},
        {S("（58打印机）收银单--会员（详细模式）"), QStringLiteral("sypt.fr3")},
        {S("（58打印机）收银单（精简模式）"), QStringLiteral("sypt-j.fr3")},
        {S("（76打印机）收银单--散客（详细模式）"), QStringLiteral("sypt1-sk.fr3")},
        {S("（76打印机）收银单--会员（详细模式）"), QStringLiteral("sypt1.fr3")},
        {S("（76打印机）收银单（精简模式）"), QStringLiteral("sypt1-j.fr3")},
        {S("（A4打印机）收银单--散客（详细模式）"), QStringLiteral("sypt-as.fr3")},
        {S("（A4打印机）收银单--会员（详细模式）"), QStringLiteral("sypt-a.fr3")},
        {S("（A4打印机）收银单（精简模式）"), QStringLiteral("sypt-aj.fr3")},
        {S("（58打印机）办卡续款单"), QStringLiteral("ck.fr3")},
        {S("（76打印机）办卡续款单"), QStringLiteral("ck.fr3")},
        {S("（A4打印机）办卡续款单"), QStringLiteral("ck-as.fr3")},
        {S("员工业绩小票"), QStringLiteral("yj.fr3")}};
    return entries;
}
} // namespace TicketPrint
