/*
 * Builds the SQL for bill lists over XS_DAN, configures the list models that show them, and keeps
 * the rows collected for a merge. For both lists the order is the same: a setup function gives the
 * model its columns, a statement is built with bound values, and Load runs it and fetches every
 * row. Merging keeps its state in a BillMerge object, where each number passes one shared check
 * before it becomes a row. Date corrections stay pending in the model until Save, which runs the
 * hooks installed at setup: one tests the manual number, the other raises the bill's change stamp
 * or throws to abandon the save.
 */
#include "cashier/HeldBills.h"

#include "cashier/SalesBill.h"
#include "core/BillStamp.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/JetFunctions.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"

namespace {
const QString Red = QStringLiteral("#ff0000");

// Bills of the days from..to, as a half-open range on RU_DATE.
QVariantList Period(const QDate &from, const QDate &to)
{
    // The start of the first day and the end of the last, so passing the same day twice covers
    // exactly that day, as ByDay does.
    return {DateUtil::DayRange(from).first, DateUtil::DayRange(to).second};
}

// Shared by both lists. The codes belong to KH_TYPE: "1001" here is a member, while in DSTATUS the
// same "1001" is an open bill.
std::shared_ptr<PickList> CustomerKinds()
{
    return PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("会员")}, {QStringLiteral("1002"), QStringLiteral("散客")}});
}
} // namespace

// ---- held bills ---------------------------------------------------------------------------

BillQuery::Statement HeldBills::ListStatement(const QDate &from, const QDate &to, const QString &staffCode)
{
    BillQuery::Statement s;
    s.sql = QStringLiteral("SELECT ID, DNO, M_SDNO, DSTATUS, CARDNO, KH_NAME, KH_TYPE, M_HJ, RU_DATE FROM XS_DAN D "
                           "WHERE DSTATUS = '1001' AND RU_DATE >= ? AND RU_DATE < ?");
    // Values are bound by position, so the two period bounds must come before the employee code,
    // in the order of the question marks.
    s.values = Period(from, to);
    if (!staffCode.isEmpty()) {
        // EXISTS keeps one row per bill even when the employee served on several of its lines; a
        // join would repeat the bill and count its M_HJ more than once in the footer.
        s.sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM XS_CPS C WHERE C.DNO = D.DNO "
                                "AND ? IN (C.TC_MAN1, C.TC_MAN2, C.TC_MAN3, C.TC_MAN4))");
        s.values << staffCode;
    }
    // Appended last because the employee condition, when present, still belongs to the WHERE
    // clause.
    s.sql += QStringLiteral(" ORDER BY DNO");
    return s;
}

void HeldBills::SetupList(ListModel &model)
{
    auto states = PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("未结算")},
                                   {QStringLiteral("1002"), QStringLiteral("已结算")}});
    model.setColumns({ListColumn::Text(QStringLiteral("DNO"), QStringLiteral("流水单号码"), 150).ro().foot(QStringLiteral("合计")),
                      ListColumn::Text(QStringLiteral("M_SDNO"), QStringLiteral("手工单号"), 80).ro().count(),
                      ListColumn::Pick(QStringLiteral("DSTATUS"), QStringLiteral("状态"), states, 60).ro(),
                      ListColumn::Text(QStringLiteral("CARDNO"), QStringLiteral("会员卡号"), 90).ro(),
                      ListColumn::Text(QStringLiteral("KH_NAME"), QStringLiteral("姓名"), 80).ro(),
                      ListColumn::Pick(QStringLiteral("KH_TYPE"), QStringLiteral("类型"), CustomerKinds(), 50).ro(),
                      ListColumn::Money(QStringLiteral("M_HJ"), QStringLiteral("合计"), 90).ro().foot(QString()),
                      ListColumn::Text(QStringLiteral("RU_DATE"), QStringLiteral("下单时间"), 140).ro()});
    // Rows that are not open get an invalid QColor, meaning no colour of their own.
    model.rowColor = [](const ListRow &row) {
        return row.get(QStringLiteral("DSTATUS")).toString() == QLatin1String("1001") ? QColor(Red) : QColor();
    };
}

// Needs the columns of SetupList in place, since the sum is written into the footer of the M_HJ
// column.
void HeldBills::Load(ListModel &model, const BillQuery::Statement &statement)
{
    model.setQuery(statement.sql, statement.values);
    // The loop below sees loaded rows only, so without fetching everything first the footer could
    // show a partial sum.
    model.fetchAll();
    qint64 cents = 0;
    // Added in whole cents so that binary fractions don't build up over a long list; a null amount
    // counts as 0.
    for (int r = 0; r < model.rowCountLoaded(); ++r) cents += Rounding::ToCents(model.value(r, QStringLiteral("M_HJ")).toDouble());
    QList<ListColumn> columns = model.columns();
    for (ListColumn &c : columns)
        if (c.field == QLatin1String("M_HJ"))
            c.footerText = QStringLiteral("￥") +
                           Jet::Format(Rounding::FromCents(cents), QStringLiteral("#,##0.00")).toString();
    model.setColumns(columns);
}

// ---- merge ------------------------------------------------------------------------------------

BillMerge::BillMerge(double mainAmount, const QString &mainManualNo)
    : m_mainAmount(mainAmount), m_mainManualNo(mainManualNo)
{
}

// Cleaning strips the quotes from each part, and parts left empty are dropped: "'A','B'," gives A
// and B, with nothing for the trailing comma.
QStringList BillMerge::SplitNumbers(const QString &mergedManualNos)
{
    QStringList out;
    for (QString part : mergedManualNos.split(QLatin1Char(','))) {
        part = BillQuery::CleanValue(part);
        if (!part.isEmpty()) out << part;
    }
    return out;
}

// Returns the refusal text, or an empty string when the bill may be merged. It adds nothing
// itself: Add and LoadMerged append the row. The tests that need no database come first, and *row
// is filled only after all of them have passed.
QString BillMerge::check(const QSqlDatabase &db, const QString &number, Row *row) const
{
    // The emptiness test matters: every string contains the empty string, so a main bill without a
    // manual number would otherwise refuse every entry.
    if (!m_mainManualNo.isEmpty() && number.contains(m_mainManualNo, Qt::CaseInsensitive)) return MainNumberText;
    for (const Row &r : m_rows)
        if (r.manualNo.compare(number, Qt::CaseInsensitive) == 0) return RepeatedText;
    // A manual number can occur on several bills; the highest ID is taken, and only that bill's
    // state and type decide.
    SqlQuery q(db, QStringLiteral("SELECT DNO, DSTATUS, KH_TYPE, M_YS, CWID, SPID FROM XS_DAN WHERE M_SDNO = ? "
                                  "ORDER BY ID DESC LIMIT 1"));
    q.add(number).exec();
    if (!q.next()) return NoSuchBillText;
    if (q.value(1).toString() == QLatin1String("1002")) return SettledText;
    if (q.value(2).toString() == QLatin1String("1001")) return MemberText;
    row->manualNo = number;
    row->billNo = q.value(0).toString();
    bool ok = false;
    const double amount = q.value(3).toDouble(&ok);
    row->amount = ok ? amount : 0;
    // An empty id is turned into a null QVariant, so "none" has one form whether the column held
    // null or empty text.
    row->bedId = q.value(4).toString().isEmpty() ? QVariant() : q.value(4);
    row->tagId = q.value(5).toString().isEmpty() ? QVariant() : q.value(5);
    return {};
}

// Refusal texts are discarded here. Rows are appended as the loop goes, so a number named twice is
// caught by the repeat test in check and listed once.
void BillMerge::LoadMerged(const QSqlDatabase &db, const QString &mergedManualNos)
{
    for (const QString &number : SplitNumbers(mergedManualNos)) {
        Row row;
        if (check(db, number, &row).isEmpty()) m_rows.append(row);
    }
}

QString BillMerge::Add(const QSqlDatabase &db, const QString &typed)
{
    const QString number = BillQuery::CleanValue(typed);
    if (number.isEmpty()) return {};
    Row row;
    const QString message = check(db, number, &row);
    if (message.isEmpty()) m_rows.append(row);
    return message;
}

void BillMerge::Remove(int index)
{
    if (index >= 0 && index < m_rows.size()) m_rows.removeAt(index);
}

QStringList BillMerge::MergeNumbers() const
{
    QStringList out;
    for (const Row &r : m_rows) out << r.manualNo;
    return out;
}

// Summed in cents: a main bill of 19.90 with rows of 35.50 and 0 gives 1990 + 3550 + 0 = 5540,
// returned as 55.40.
double BillMerge::Total() const
{
    qint64 cents = Rounding::ToCents(m_mainAmount);
    for (const Row &r : m_rows) cents += Rounding::ToCents(r.amount);
    return Rounding::FromCents(cents);
}

// ---- date correction ----------------------------------------------------------------------

namespace {
// Ends in "WHERE " so that each caller appends its own condition and order. ID and VER have no
// grid column, but the save hook in SetupList reads them to find the bill and compare its stamp.
const QString CorrectionFields = QStringLiteral(
    "SELECT ID, DNO, RU_DATE, M_SDNO, DSTATUS, KH_TYPE, M_HJ, KH_NAME, M_YH, M_YS, M_XJ, M_HY, M_XY, M_DJ, M_JF, "
    "M_DX, M_MD, M_KQ, RU_MAN, VER FROM XS_DAN WHERE ");
}

BillQuery::Statement BillCorrection::ByManualNo(const QString &typed)
{
    const QString number = BillQuery::CleanValue(typed);
    // The refusal travels in the statement's last member with the SQL left empty, so a caller has
    // to look at it before passing the statement to Load.
    if (number.isEmpty()) return {{}, {}, EmptyNumberText};
    return {CorrectionFields + QStringLiteral("M_SDNO = ? ORDER BY DNO"), {number}, {}};
}

BillQuery::Statement BillCorrection::ByDay(const QDate &day)
{
    return {CorrectionFields + QStringLiteral("RU_DATE >= ? AND RU_DATE < ? ORDER BY DNO"), Period(day, day), {}};
}

QString BillCorrection::UsedNumberText(const QString &manualNo)
{
    return QStringLiteral("手工单号“") + manualNo + QStringLiteral("”已经被使用，不能保存。");
}

void BillCorrection::SetupList(ListModel &model)
{
    auto states = PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("未结")}, {QStringLiteral("1002"), QStringLiteral("已结")}});
    auto money = [](const char *field, const char *title) {
        return ListColumn::Money(QString::fromLatin1(field), QString::fromUtf8(title), 75).ro();
    };
    model.setColumns({ListColumn::Text(QStringLiteral("DNO"), QStringLiteral("流水单号码"), 150).ro(),
                      ListColumn::Text(QStringLiteral("RU_DATE"), QStringLiteral("下单时间"), 140).ro(),
                      ListColumn::Text(QStringLiteral("M_SDNO"), QStringLiteral("手工单"), 80).ro(),
                      ListColumn::Pick(QStringLiteral("DSTATUS"), QStringLiteral("状态"), states, 50).ro(),
                      ListColumn::Pick(QStringLiteral("KH_TYPE"), QStringLiteral("类型"), CustomerKinds(), 50).ro(),
                      money("M_HJ", "合计"), ListColumn::Text(QStringLiteral("KH_NAME"), QStringLiteral("姓名"), 80).ro(),
                      money("M_YH", "优惠"), money("M_YS", "应收"), money("M_XJ", "现金消费"), money("M_HY", "会员卡消费"),
                      money("M_XY", "银行卡消费"), money("M_DJ", "代金券消费"), money("M_JF", "积分消费"),
                      money("M_DX", "积分低现"), money("M_MD", "免单"), money("M_KQ", "欠款"),
                      ListColumn::Text(QStringLiteral("RU_MAN"), QStringLiteral("操作员"), 70).ro()});
    // Edits are held in the model until Save; the two hooks below then act on the changed rows.
    model.setWriteMode(ListModel::WriteMode::Batch);
    // A corrected bill is a changed bill: a counter that holds it refuses its
    // stale write (a held bill's manual number may have changed here). And
    // the other way round: a bill changed or removed elsewhere since it was
    // listed refuses this save, which would overwrite its columns.
    const QSqlDatabase db = model.database();
    // Uses the original values, as read from the database, because the stamp must be compared with
    // what the user saw when editing.
    model.updated = [db](const ListRow &row) {
        const QVariant id = row.original(QStringLiteral("ID"));
        if (BillStamp::RaiseIfUnchanged(db, id, row.original(QStringLiteral("VER")))) return;
        const QString billNo = row.original(QStringLiteral("DNO")).toString();
        // A failed raise doesn't tell a changed bill from a removed one; this lookup by ID picks
        // the message.
        const bool gone = !Db::Scalar(db, QStringLiteral("SELECT 1 FROM XS_DAN WHERE ID = ?"), {id}).isValid();
        throw BillChanged(gone ? GoneText(billNo) : ChangedText(billNo));
    };
    // The hook is stored in the very model it points to, so the pointer is used only while that
    // model exists.
    ListModel *list = &model;
    model.check = [list](const ListRow &row, int index) -> QString {
        const QString number = row.get(QStringLiteral("M_SDNO")).toString();
        // Clearing the number is allowed, and an unchanged one isn't tested, so a bill whose
        // number is already shared can still have its date corrected.
        if (number.isEmpty() || number == row.original(QStringLiteral("M_SDNO")).toString()) return {};
        if (DM->GetSysParam(QStringLiteral("SGDNO"), QStringLiteral("0")) != QLatin1String("1")) return {};
        // Both tests are needed: if two rows are changed to 88 before saving, the database holds
        // no 88 yet and only the list reveals the clash.
        if (DM->IsManualDnoUsed(row.get(QStringLiteral("DNO")).toString(), number) ||
            list->valueTaken(QStringLiteral("M_SDNO"), number, index))
            return UsedNumberText(number);
        return {};
    };
}

void BillCorrection::Load(ListModel &model, const BillQuery::Statement &statement)
{
    model.setQuery(statement.sql, statement.values);
    model.fetchAll();
}

// Gives an invalid date when the row is out of range or its RU_DATE can't be parsed.
QDate BillCorrection::DayOf(const ListModel &model, int row)
{
    if (row < 0 || row >= model.rowCountLoaded()) return {};
    return DateUtil::Parse(model.value(row, QStringLiteral("RU_DATE"))).date();
}

void BillCorrection::SetDay(ListModel &model, int row, const QDate &day)
{
    if (row < 0 || row >= model.rowCountLoaded() || !day.isValid()) return;
    const QDateTime was = DateUtil::Parse(model.value(row, QStringLiteral("RU_DATE")));
    // Choosing the day the bill already has must not mark the row as changed.
    if (was.isValid() && was.date() == day) return;
    // A bill saved on the 3rd at 21:40 and moved to the 5th becomes the 5th at 21:40; one without
    // a readable time gets midnight.
    const QTime time = was.isValid() ? was.time() : QTime(0, 0);
    model.setValue(row, QStringLiteral("RU_DATE"), DateUtil::ToDb(QDateTime(day, time)));
}

// Compared after cleaning, so adding only spaces or quotes leaves the row unchanged. Whether the
// number is free is tested at save, not here.
void BillCorrection::SetManualNo(ListModel &model, int row, const QString &typed)
{
    if (row < 0 || row >= model.rowCountLoaded()) return;
    const QString number = BillQuery::CleanValue(typed);
    if (number == model.value(row, QStringLiteral("M_SDNO")).toString()) return;
    model.setValue(row, QStringLiteral("M_SDNO"), number);
}

QString BillCorrection::ChangedText(const QString &billNo)
{
    return QStringLiteral("收银单“") + billNo + QStringLiteral("”已经被其他收银台修改，修改没有保存，已重新读取。");
}

QString BillCorrection::GoneText(const QString &billNo)
{
    return QStringLiteral("收银单“") + billNo + QStringLiteral("”已经不存在，修改没有保存，已重新读取。");
}

bool BillCorrection::Save(ListModel &model, int *showRow)
{
    if (showRow) *showRow = -1;
    QString refusal;
    QVariant refusedId;
    try {
        // This refusal returns before the reload below, which would drop the user's pending edits.
        if (!model.save()) {
            if (showRow) *showRow = model.refusedRow();
            return false;
        }
    } catch (const BillChanged &e) {
        // Nothing was written. Said once the write's transaction has ended.
        refusal = e.message();
        // The ID is kept rather than the row index, since the reload may move or remove rows.
        refusedId = model.value(model.refusedRow(), QStringLiteral("ID"));
    }
    // Also needed after a successful save: the stamps were raised by it, and a further edit
    // compared with the old VER would be refused as changed elsewhere.
    model.reload();
    model.fetchAll();
    if (refusal.isEmpty()) return true;
    // If the bill is gone no row matches, and *showRow keeps the -1 set at the start.
    for (int r = 0; showRow && r < model.rowCountLoaded(); ++r)
        if (model.value(r, QStringLiteral("ID")) == refusedId) *showRow = r;
    ShowWarning(refusal);
    return false;
}
