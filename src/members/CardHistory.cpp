/*
 * Lists KHCARD_LOG rows of one kind in a grid and writes corrections or deletions back. SetupList
 * gives the model its columns and batch write mode, Load sets its query, and edits then wait in
 * the model until Save compares each modified row with its original values. NumberEntry turns
 * typed text into the value a cell should hold. Save and Delete each work in one transaction and
 * reload the model after the commit. The functions share no state but the model that is passed in.
 */
#include "members/CardHistory.h"

#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"

#include <QLocale>

namespace CardHistory {

namespace {
#define S QStringLiteral

// The fields the window may change; only these are ever written.
const QStringList &EditableFields()
{
    static const QStringList fields{S("M_SDNO"),    S("SCK"),       S("SXY"), S("KQKM"), S("SALE_MAN"),
                                    S("SALE_MAN2"), S("SALE_MAN3"), S("SALE_MAN4"), S("TC1"), S("TC2"),
                                    S("TC3"),       S("TC4"),       S("MDATE"), S("SM")};
    return fields;
}

// Decides whether Save writes a field. Values are compared as text, so an integer 5 and a double
// 5.0, both "5", count as unchanged. NULL equals NULL but not an empty string, so clearing a cell
// to NULL is a change.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() != b.isNull()) return false;
    if (a.isNull()) return true;
    return a.toString() == b.toString();
}
} // namespace

const QList<std::pair<int, QString>> &Kinds()
{
    // A position in this list is not the code: 5 is absent and 11 stands before 10. Read the code
    // from the pair.
    static const QList<std::pair<int, QString>> kinds{
        {1, S("开卡")}, {2, S("补卡")}, {3, S("销卡")}, {4, S("存款")},  {6, S("挂失")},
        {7, S("激活")}, {8, S("转入")}, {9, S("转出")}, {11, S("续期")}, {10, S("更改类型")}};
    return kinds;
}

bool IsNumberField(const QString &field)
{
    // These are the money fields of IsMoneyField plus the four shares; a new number column must be
    // added here, and to EditableFields to be saved.
    static const QStringList fields{S("SCK"), S("SXY"), S("KQKM"), S("TC1"), S("TC2"), S("TC3"), S("TC4")};
    return fields.contains(field.toUpper());
}

bool IsMoneyField(const QString &field)
{
    static const QStringList fields{S("SCK"), S("SXY"), S("KQKM")};
    return fields.contains(field.toUpper());
}

bool IsStaffField(const QString &field)
{
    static const QStringList fields{S("SALE_MAN"), S("SALE_MAN2"), S("SALE_MAN3"), S("SALE_MAN4")};
    return fields.contains(field.toUpper());
}

void SetupList(ListModel &model, std::shared_ptr<PickList> staff)
{
    QList<ListColumn> columns{
        ListColumn::Text(S("CARDNO"), S("会员卡号"), 90).ro(),
        ListColumn::Text(S("KHNAME"), S("会员姓名"), 70).ro(),
        ListColumn::Text(S("DF_CARDNO"), S("转卡号"), 80).ro(),
        ListColumn::Text(S("TNAME"), S("卡类型"), 70).ro(),
        ListColumn::Money(S("KYE"), S("卡余额"), 70).ro(),
        ListColumn::Text(S("KYC"), S("卡余次"), 50).ro(),
        ListColumn::Text(S("KJF"), S("卡积分"), 60).ro(),
        ListColumn::Money(S("KCK"), S("卡存款"), 70).ro(),
        ListColumn::Text(S("OPT_MAN"), S("操作员"), 70).ro(),
        ListColumn::Text(S("M_SDNO"), S("手工单号"), 80),
        ListColumn::Money(S("SCK"), S("现金付款"), 70),
        ListColumn::Money(S("SXY"), S("银行卡付款"), 76),
        ListColumn::Money(S("KQKM"), S("欠款"), 64),
    };
    const QStringList sales{S("SALE_MAN"), S("SALE_MAN2"), S("SALE_MAN3"), S("SALE_MAN4")};
    for (int i = 0; i < 4; ++i) {
        // Pairs each employee with a share: SALE_MAN with TC1, SALE_MAN2 with TC2 and so on. The
        // first name has no digit, so the names come from a list while the share names are built.
        columns << ListColumn::Pick(sales[i], S("销售%1").arg(i + 1), staff, 64).ro()
                << ListColumn::Text(S("TC%1").arg(i + 1), S("分享%"), 48);
    }
    ListColumn date = ListColumn::Text(S("MDATE"), S("日期"), 140);
    columns << date << ListColumn::Text(S("SM"), S("备注"), 160);
    model.setColumns(columns);
    model.setWriteMode(ListModel::WriteMode::Batch);
}

bool Load(ListModel &model, const Filter &filter)
{
    if (filter.kind == 0) {
        // WHERE 0 matches no row but still yields the columns the grid expects, TNAME included.
        model.setQuery(S("SELECT L.*, NULL AS TNAME FROM KHCARD_LOG L WHERE 0"));
        ShowInfo(ChooseKindText);
        return false;
    }
    // The LEFT JOIN keeps journal rows whose card type no longer exists; their TNAME is NULL. The
    // upper date bound is exclusive, with DayEnd supplying the limit for the last day.
    QString sql = S("SELECT L.*, C.NAME AS TNAME FROM KHCARD_LOG L LEFT JOIN BASE_CARD C ON C.BM = L.HYCARD "
                    "WHERE L.KST = ? AND L.MDATE >= ? AND L.MDATE < ?");
    QVariantList values{filter.kind, DateUtil::ToDb(filter.from), DateUtil::DayEnd(filter.to)};
    if (!filter.name.isEmpty()) {
        // instr looks for plain text, so a % or _ in the name is no wildcard. Each added condition
        // must append its value in the same order as its placeholder.
        sql += S(" AND instr(L.KHNAME, ?) > 0");
        values << filter.name;
    }
    if (!filter.cardNo.isEmpty()) {
        sql += S(" AND L.CARDNO = ?");
        values << filter.cardNo;
    }
    if (!filter.manualNo.isEmpty()) {
        sql += S(" AND L.M_SDNO = ?");
        values << filter.manualNo;
    }
    sql += S(" ORDER BY L.MDATE, L.ID");
    model.setQuery(sql, values);
    return true;
}

// The C locale makes the dot the decimal sign whatever the system settings. The length test counts
// the untrimmed text, spaces included. Negative numbers pass.
QVariant NumberEntry(const QString &field, const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (text.trimmed().isEmpty() || text.size() > 9 || !ok) {
        ShowWarning(BadNumberText);
        return 0;
    }
    // A half cent moves away from zero: 2.125 is kept as 2.13.
    if (IsMoneyField(field))
        return Rounding::DecimalText(value, 2, Rounding::Tie::HalfAwayFromZero).toDouble();
    if (field.toUpper().startsWith(S("TC"))) return qlonglong(Rounding::JetRound(value));
    return value;
}

int Save(ListModel &model, TDM &dm)
{
    // When the model refuses to post, nothing is written and the result is 0, the same as when
    // nothing had changed.
    if (!model.post()) return 0;
    const QSqlDatabase db = dm.db();
    int written = 0;
    {
        Transaction t(db);
        for (int r = 0; r < model.rowCountLoaded(); ++r) {
            const ListRow &row = model.row(r);
            if (row.state() != ListRow::State::Modified) continue;
            QStringList sets;
            QVariantList values;
            for (const QString &field : EditableFields()) {
                // Just the changed columns enter the statement: a new SCK and SM give "SCK = ?, SM
                // = ?" with the two values followed by the row's ID. The names go straight into
                // the SQL text, so they must come from the fixed list.
                if (sameValue(row.get(field), row.original(field))) continue;
                sets << field + S(" = ?");
                values << row.get(field);
            }
            // A row edited and then set back is still marked Modified; it gets no update, no log
            // line and no place in the count.
            if (sets.isEmpty()) continue;
            values << row.original(S("ID"));
            Db::Exec(db, S("UPDATE KHCARD_LOG SET %1 WHERE ID = ?").arg(sets.join(S(", "))), values);
            dm.WriteLog(S("修改会员卡历史数据。卡号：") + row.get(S("CARDNO")).toString());
            // The validity of a card runs from its opening: a corrected
            // opening date moves it. Other kinds, and an opening row whose
            // date stayed, leave it (a renewal may have moved it since).
            const QVariant when = row.get(S("MDATE"));
            if (row.get(S("KST")).toInt() == 1 && !when.isNull() && !sameValue(when, row.original(S("MDATE"))))
                Db::Exec(db, S("UPDATE BASE_KH SET KKDATE = ? WHERE BM = ?"), {when, row.get(S("BM"))});
            ++written;
        }
        t.commit();
    }
    // Reached after the commit; an exception above skips it, so the pending edits are not reloaded
    // away.
    model.reload();
    return written;
}

QString DeleteLogText(int kind, const QString &cardNo, const QString &when)
{
    switch (kind) {
    case 1: return S("删除会员卡办卡历史数据。卡号：") + cardNo + S(" 消费时间：") + when;
    case 4: return S("删除会员卡存款历史数据。卡号：") + cardNo + S(" 消费时间：") + when;
    case 3: return S("删除会员卡销卡历史数据。卡号：") + cardNo + S(" 消费时间：") + when;
    default: return {};
    }
}

void Delete(ListModel &model, int row, TDM &dm)
{
    if (row < 0 || row >= model.rowCountLoaded()) return;
    const ListRow &r = model.row(row);
    // Original values are used, so the log line describes the stored row and not unsaved edits in
    // the grid.
    const QVariant id = r.original(S("ID"));
    const QString text = DeleteLogText(r.original(S("KST")).toInt(), r.original(S("CARDNO")).toString(),
                                       r.original(S("MDATE")).toString());
    {
        Transaction t(dm.db());
        // Kinds other than 1, 3 and 4 have an empty text and are deleted without a log line.
        if (!text.isEmpty()) dm.WriteLog(text);
        Db::Exec(dm.db(), S("DELETE FROM KHCARD_LOG WHERE ID = ?"), {id});
        t.commit();
    }
    model.reload();
}

#undef S
} // namespace CardHistory
