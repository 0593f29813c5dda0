/*
 * Takes a report number and the panel's conditions to a statement, and from there to rows, header
 * texts or a ticket. Prepare() is the centre: it finds the report, checks the conditions, fills a
 * BuildInput from the login, the clock and the settings, and lets the report's builder write the
 * SQL. A failed check comes back inside Prepared with its message and the box to focus, while
 * database errors leave as DbError. RunReport() chains Prepare() and RunTable() for callers
 * without a window.
 */
#include "reports/ReportService.h"

#include "core/Clock.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Errors.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/XlsxExport.h"
#include "members/CardDeposit.h"

#include <QSqlRecord>

namespace Reports {

QString DayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString MonthText(const QDate &month)
{
    return month.toString(QStringLiteral("yyyy-MM"));
}

// G1 and None put a carriage return between the two days; OneLine() turns it into two blanks for
// the printed and exported headers. G3 has no period, so its line is empty.
QString PeriodLine(Panel panel, const Conditions &c)
{
    switch (panel) {
    case Panel::G1:
    case Panel::None:
        return QStringLiteral("开始日期：") + DayText(c.from) + QLatin1Char('\r') + QStringLiteral("结束日期：") +
               DayText(c.to);
    case Panel::G2:
        return QStringLiteral("统计日期：从 ") + MonthText(c.fromMonth) + QStringLiteral(" 到：") + MonthText(c.toMonth);
    case Panel::G3:
        return {};
    case Panel::G4:
    case Panel::G10:
        return QStringLiteral("统计月份：") + MonthText(c.month);
    case Panel::G5:
    case Panel::G6:
    case Panel::G7:
        return QStringLiteral("统计日期：从 ") + DayText(c.from) + QStringLiteral(" 到：") + DayText(c.to);
    }
    return {};
}

bool ShowsEmployeeBox(const ReportDef &def)
{
    return def.panel == Panel::G5 && def.g5 == G5Mode::Employee;
}

bool ShowsCardBox(const ReportDef &def)
{
    return def.panel == Panel::G6 || (def.panel == Panel::G5 && def.g5 == G5Mode::CardAndItem);
}

bool ShowsItemBox(const ReportDef &def)
{
    return def.panel == Panel::G5 && def.g5 != G5Mode::Employee;
}

bool ShowsCashierList(const ReportDef &def, int userId)
{
    return def.no == 9900 && userId == 1;
}

bool ShowsBusy(const ReportDef &def)
{
    switch (def.panel) {
    case Panel::G2:
    case Panel::G3:
    case Panel::G4:
    case Panel::G5:
    case Panel::G7:
    case Panel::G10:
        return true;
    case Panel::G6:
        // The reports of panel G6 differ here, so they are told apart by number.
        return QList<int>{12, 13, 52, 62, 100}.contains(def.no);
    case Panel::G1:
    case Panel::None:
        return false;
    }
    return false;
}

Conditions InitialConditions(const ReportDef &def)
{
    Conditions c;
    const QDate today = Clock::today();
    // With startDaysBack 7 on the 20th the range runs from the 13th to the 20th. Reports without a
    // panel leave it at 0 and get today alone.
    c.from = today.addDays(-def.startDaysBack);
    c.to = today;
    c.fromMonth = c.toMonth = c.month = today;
    return c;
}

QString CardNoForRun(TDM &dm, const QString &typed)
{
    // An empty text returns before the setting is read, so a report without a card number looks up
    // no member.
    if (typed.isEmpty() || dm.GetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("0")) != QLatin1String("1"))
        return typed;
    const QString cardNo = dm.GetCardNoByIC(typed);
    return cardNo.isEmpty() ? typed : cardNo;
}

// Tests just the fields the panel uses, so an invalid month does not stop a report by days.
bool DatesValid(Panel panel, const Conditions &c)
{
    switch (panel) {
    case Panel::G2:
        return c.fromMonth.isValid() && c.toMonth.isValid();
    case Panel::G4:
    case Panel::G10:
        return c.month.isValid();
    case Panel::G3:
        return true;
    case Panel::G1:
    case Panel::G5:
    case Panel::G6:
    case Panel::G7:
    case Panel::None:
        return c.from.isValid() && c.to.isValid();
    }
    return true;
}

Prepared Prepare(TDM &dm, int no, const Conditions &conditions)
{
    Prepared p;
    const ReportDef &def = Find(no);
    p.def = &def;
    p.subTitle = PeriodLine(def.panel, conditions);
    // Returns a copy of `p` with `ok` still false; what was set before the refusal (`def`,
    // `subTitle`, `hideGrid`) goes along with it.
    auto refuse = [&p](const QString &message, Focus focus) {
        p.message = message;
        p.focus = focus;
        return p;
    };
    const Conditions &c = conditions;
    if (!DatesValid(def.panel, c)) return refuse(DateUtil::InvalidDateText, Focus::None);
    // Another cashier has no list to choose from, so he passes here and gets his own name put in
    // further down.
    if (ShowsCashierList(def, dm.CurUserID) && !c.allCashiers && c.cashier.isEmpty())
        return refuse(ChooseEmployeeText, Focus::Cashier);
    if (ShowsEmployeeBox(def) && !c.allEmployees && c.employee.isEmpty())
        return refuse(ChooseEmployeeText, Focus::Employee);
    if (def.panel == Panel::G5 && def.g5 == G5Mode::CategoryOrItem && c.item.isEmpty())
        return refuse(ChooseItemText, Focus::Item);
    if (def.panel == Panel::G5 && def.g5 == G5Mode::CardAndItem) {
        if (c.cardNo.isEmpty()) return refuse(EnterCardText, Focus::Card);
        if (c.item.isEmpty()) return refuse(ChooseItemText, Focus::Item);
    }
    // Tested by number and with its own text: no other check here asks panel G6 for a card number.
    if (no == 52 && c.cardNo.isEmpty()) return refuse(EnterCardText52, Focus::Card);
    if (def.panel == Panel::G7 && !c.allPositions && c.position.isEmpty())
        return refuse(ChoosePositionText, Focus::Position);

    BuildInput in;
    in.conditions = c;
    if (def.panel == Panel::G4) {
        // The builder keeps a reference to `in`, so the conditions must be set before this; the
        // month range needs nothing else of `in`.
        StatementBuilder wage(in);
        wage.sql(QStringLiteral("SELECT COUNT(*) FROM BASE_GZ WHERE ")).inMonth(QStringLiteral("MDATE"));
        const Statement st = wage.done();
        if (Db::Scalar(dm.db(), st.sql, st.values).toInt() == 0) {
            p.hideGrid = true;
            return refuse(NoWageBillText, Focus::None);
        }
    }
    // Comes after the checks, so a missing condition is reported first, and before the call below,
    // because calling an empty std::function throws.
    if (!def.build) return refuse(NotProvidedText, Focus::None);

    // A cashier other than the administrator sees his own takings only.
    if (def.no == 9900 && dm.CurUserID != 1) {
        // Overwrites whatever cashier the caller passed, in the copy held by `in`, so the
        // restriction also holds for RunReport() and not just for the panel.
        in.conditions.allCashiers = false;
        in.conditions.cashier = dm.CurUser;
    }
    // Builders find the mapped number in `in.cardNo`; `in.conditions.cardNo` keeps the text as
    // typed.
    in.cardNo = CardNoForRun(dm, c.cardNo);
    in.user = dm.CurUser;
    in.userId = dm.CurUserID;
    in.now = Clock::now();
    in.setting = [&dm](const QString &key, const QString &defaultValue) { return dm.GetSysParam(key, defaultValue); };
    in.db = dm.db();
    try {
        p.statement = def.build(in);
    } catch (const DbError &) {
        // This handler stands before the one for AppError, so a database failure leaves as DbError
        // and does not become a refusal with a message.
        throw;
    } catch (const AppError &e) {
        // A condition the statement cannot use, e.g. a threshold setting
        // that is not a number: the run fails with its reason.
        return refuse(QueryFailedText + e.message(), Focus::None);
    }
    p.ok = true;
    return p;
}

int ColumnWidth(const QString &title, int minimum)
{
    if (minimum == 0) minimum = 50;
    // A title of five Chinese characters has 10 bytes in GBK and gets 70 pixels; one of two
    // characters comes to 28 and is raised to 50.
    return std::max(minimum, 7 * XlsxExport::GbkBytes(title));
}

QString ColumnTitle(const Statement &statement, const QString &field)
{
    return statement.titles.value(field, field);
}

Table RunTable(const QSqlDatabase &db, const Statement &statement)
{
    QSqlQuery q = Db::Exec(db, statement.sql, statement.values);
    Table t;
    const QSqlRecord rec = q.record();
    // The positions of the kept columns: with the middle one of three dropped it holds 0 and 2, so
    // each row has as many values as there are titles.
    QList<int> shown;
    for (int i = 0; i < rec.count(); ++i) {
        const QString title = ColumnTitle(statement, rec.fieldName(i));
        if (title.isEmpty()) continue;
        t.titles << title;
        shown << i;
    }
    while (q.next()) {
        QVariantList row;
        row.reserve(shown.size());
        for (int i : std::as_const(shown)) row << q.value(i);
        t.rows << row;
    }
    return t;
}

Table RunReport(TDM &dm, int no, const Conditions &conditions)
{
    const Prepared p = Prepare(dm, no, conditions);
    if (!p.ok) throw AppError(p.message);
    return RunTable(dm.db(), p.statement);
}

int FindRow(ListModel &model, const QString &text, int after)
{
    if (text.isEmpty()) return -1;
    // The search wraps round the row count, so every row has to be loaded before it is taken.
    model.fetchAll();
    const int rows = model.rowCount();
    for (int k = 1; k <= rows; ++k) {
        // With 5 rows and `after` 3 the order is 4, 0, 1, 2, 3: the starting row comes last, so a
        // single match is found again. An `after` of -1 starts at row 0, and without rows the loop
        // never reaches the division.
        const int r = ((after < 0 ? -1 : after) + k) % rows;
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.displayText(r, c).contains(text, Qt::CaseInsensitive)) return r;
    }
    return -1;
}

QList<PickList::Item> ItemChoices(const QSqlDatabase &db, bool categories)
{
    QList<PickList::Item> items;
    QSqlQuery q = Db::Exec(db, categories ? QStringLiteral("SELECT BM, NAME FROM BASE_LB WHERE FTYPE = 1 ORDER BY BM")
                                          : QStringLiteral("SELECT BM, NAME FROM BASE_FW ORDER BY BM"));
    while (q.next()) items.append({q.value(0), q.value(1).toString()});
    return items;
}

QList<PickList::Item> CashierChoices(const QSqlDatabase &db)
{
    QList<PickList::Item> items;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT NAME FROM BASE_USER WHERE ID > 1 ORDER BY NAME"));
    while (q.next()) items.append({q.value(0), q.value(0).toString()});
    return items;
}

namespace {
// The period line on one line: the printed and exported headers have one
// line each.
QString OneLine(const QString &text)
{
    // replace() changes the string it is called on, so the const text is copied first.
    QString s = text;
    return s.replace(QLatin1Char('\r'), QStringLiteral("  "));
}
} // namespace

GridTexts PrintTexts(const QString &title, const QString &subTitle, const QString &user, const QString &employeeText,
                     bool employeeBoxShown)
{
    GridTexts t;
    t.title = title;
    // The period is the first header line here but the second in ExportTexts(), where the shop
    // comes first.
    t.head1 = OneLine(subTitle);
    t.head2 = GridStamps::PrintDateLine(Clock::today());
    t.foot1 = QStringLiteral("操作人员：") + user;
    if (employeeBoxShown) t.foot1 += QStringLiteral(" 员工:") + employeeText;
    return t;
}

GridTexts ExportTexts(const QString &title, const QString &subTitle, const QString &user, const QString &shopName)
{
    GridTexts t;
    t.title = title;
    t.head1 = GridStamps::ShopLine(shopName);
    t.head2 = OneLine(subTitle);
    t.foot1 = QStringLiteral("操作人员：") + user;
    return t;
}

std::optional<TicketJob> CardTicket(TDM &dm, int no, const QVariantMap &row)
{
    const QString cardNo = row.value(QStringLiteral("会员卡号码")).toString();
    if ((no != 12 && no != 13) || cardNo.isEmpty()) return std::nullopt;
    // The journal row the grid row shows: its operation, member, card and time.
    QString code = row.value(QStringLiteral("会员编码")).toString();
    // The mark is three characters long and is not part of the code the journal is searched by:
    // "[付]A01" becomes "A01".
    if (code.startsWith(QStringLiteral("[付]"))) code.remove(0, 3);
    const QVariant when = row.value(no == 12 ? QStringLiteral("会员卡存款时间") : QStringLiteral("会员卡办卡时间"));
    // The time may arrive as a date value or as text; both are bound as text down to the second
    // for the comparison with MDATE.
    const QString stamp = when.typeId() == QMetaType::QDateTime
                              ? when.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                              : when.toString();
    // The grid row carries no journal ID, so the journal row is found again by what the grid
    // shows. MAX takes the latest of several equal rows and gives null when there is none, which
    // the next check catches.
    const QVariant id = Db::Scalar(
        dm.db(),
        no == 12 ? QStringLiteral("SELECT MAX(ID) FROM KHCARD_LOG WHERE KST = 4 AND IFNULL(KYC, 0) = 0 AND BM = ? "
                                  "AND CARDNO = ? AND MDATE = ?")
                 : QStringLiteral("SELECT MAX(ID) FROM KHCARD_LOG WHERE KST = 1 AND BM = ? AND CARDNO = ? AND MDATE = ?"),
        {code, cardNo, stamp});
    if (id.isNull()) return std::nullopt;
    return CardDeposit::JournalTicket(dm.db(), id);
}

} // namespace Reports
