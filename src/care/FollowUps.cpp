/*
 * Finds the settled purchases that are due for a follow-up visit, lists them and records the
 * visits. The rules in HF_SET give a minimum amount and a number of days; LoadDue applies them to
 * bill lines or whole bills and merges the kinds into one list. PurchaseOf turns a row of it into
 * a kind and an ID, by which visits are loaded, filled in and checked before they are written.
 * That check also marks the purchase, so the next load counts it as followed up.
 */
#include "care/FollowUps.h"

#include "core/BillStamp.h"
#include "core/Database.h"
#include "core/Errors.h"

#include <QLocale>
#include <algorithm>

namespace {
// One selection per kind, each of its own first n rows (bound), newest first.
// The day d is bound too; the columns are those of the due list.
const QString ServiceSelection = QStringLiteral(
    "SELECT * FROM (SELECT 1 AS KIND, XS_CPS.ID AS ID, XS_DAN.KH_TEL AS KH_TEL, XS_DAN.DNO AS DNO,"
    " BASE_FW.NAME AS NAME, XS_CPS.CP_JG AS CP_JG, XS_CPS.CP_COU AS CP_COU, XS_CPS.CP_HJ AS CP_HJ,"
    " XS_DAN.KH_NAME AS KH_NAME, XS_CPS.TC_MAN1 AS TC_MAN1, XS_CPS.TC_MAN2 AS TC_MAN2, XS_CPS.TC_MAN3 AS TC_MAN3,"
    " XS_CPS.RU_DATE AS RU_DATE"
    " FROM XS_CPS INNER JOIN XS_DAN ON XS_DAN.DNO = XS_CPS.DNO"
    " INNER JOIN BASE_FW ON BASE_FW.BM = XS_CPS.BM INNER JOIN HF_SET ON HF_SET.BM = XS_CPS.BM"
    " WHERE XS_DAN.DSTATUS = '1002' AND HF_SET.TXTYPE = 1 AND XS_CPS.CP_LB = '1001'"
    " AND XS_CPS.CP_HJ > HF_SET.BMONEY AND DATEDIFF('d', XS_CPS.RU_DATE, ?) >= HF_SET.HFDAYS"
    " AND COALESCE(XS_CPS.HFTX1, 0) = ?"
    " ORDER BY XS_CPS.RU_DATE DESC, XS_CPS.ID DESC LIMIT ?)");
// Placeholders stand in the order day, mark, limit, as LoadDue binds them. The outer SELECT is
// needed because ORDER BY and LIMIT can't stand bare inside a UNION ALL. A null mark counts as 0,
// not yet followed up. With HFDAYS 7, a line of 1 March is due from 8 March on, when the day
// difference reaches 7.
const QString ProductSelection = QStringLiteral(
    "SELECT * FROM (SELECT 2 AS KIND, XS_CPS.ID AS ID, XS_DAN.KH_TEL AS KH_TEL, XS_DAN.DNO AS DNO,"
    " BASE_CP.NAME AS NAME, XS_CPS.CP_JG AS CP_JG, XS_CPS.CP_COU AS CP_COU, XS_CPS.CP_HJ AS CP_HJ,"
    " XS_DAN.KH_NAME AS KH_NAME, XS_CPS.TC_MAN1 AS TC_MAN1, XS_CPS.TC_MAN2 AS TC_MAN2, XS_CPS.TC_MAN3 AS TC_MAN3,"
    " XS_CPS.RU_DATE AS RU_DATE"
    " FROM XS_CPS INNER JOIN XS_DAN ON XS_DAN.DNO = XS_CPS.DNO"
    " INNER JOIN BASE_CP ON BASE_CP.BM = XS_CPS.BM INNER JOIN HF_SET ON HF_SET.BM = XS_CPS.BM"
    " WHERE XS_DAN.DSTATUS = '1002' AND HF_SET.TXTYPE = 2 AND XS_CPS.CP_LB = '1002'"
    " AND XS_CPS.CP_HJ > HF_SET.BMONEY AND DATEDIFF('d', XS_CPS.RU_DATE, ?) >= HF_SET.HFDAYS"
    " AND COALESCE(XS_CPS.HFTX1, 0) = ?"
    " ORDER BY XS_CPS.RU_DATE DESC, XS_CPS.ID DESC LIMIT ?)");
// A bill rule names no item, so HF_SET is joined without a BM condition. ID is that of the bill
// here, not of a line, and the NULL columns keep the shape the union needs. A bill of exactly
// BMONEY is listed, while a line has to exceed it.
const QString BillSelection = QStringLiteral(
    "SELECT * FROM (SELECT 3 AS KIND, XS_DAN.ID AS ID, XS_DAN.KH_TEL AS KH_TEL, XS_DAN.DNO AS DNO,"
    " '消费合计' AS NAME, NULL AS CP_JG, NULL AS CP_COU, XS_DAN.M_YS AS CP_HJ,"
    " XS_DAN.KH_NAME AS KH_NAME, NULL AS TC_MAN1, NULL AS TC_MAN2, NULL AS TC_MAN3, XS_DAN.RU_DATE AS RU_DATE"
    " FROM XS_DAN, HF_SET"
    " WHERE XS_DAN.DSTATUS = '1002' AND HF_SET.TXTYPE = 3 AND XS_DAN.M_YS >= HF_SET.BMONEY"
    " AND DATEDIFF('d', XS_DAN.RU_DATE, ?) >= HF_SET.HFDAYS AND COALESCE(XS_DAN.HFTX1, 0) = ?"
    " ORDER BY XS_DAN.RU_DATE DESC, XS_DAN.ID DESC LIMIT ?)");
// Gives no rows but the column names of the selections, so the list keeps its shape when emptied.
const QString EmptyList = QStringLiteral(
    "SELECT NULL AS KIND, NULL AS ID, NULL AS KH_TEL, NULL AS DNO, NULL AS NAME, NULL AS CP_JG, NULL AS CP_COU,"
    " NULL AS CP_HJ, NULL AS KH_NAME, NULL AS TC_MAN1, NULL AS TC_MAN2, NULL AS TC_MAN3, NULL AS RU_DATE WHERE 0");
} // namespace

QList<PickList::Item> FollowUps::RuleItems(const QSqlDatabase &db, int kind)
{
    // A kind other than ProductKind reads the service items, BillKind included.
    const QString sql = kind == ProductKind ? QStringLiteral("SELECT BM, NAME FROM BASE_CP ORDER BY NAME COLLATE PINYIN")
                                            : QStringLiteral("SELECT BM, NAME FROM BASE_FW ORDER BY NAME COLLATE PINYIN");
    QList<PickList::Item> items;
    QSqlQuery q = Db::Exec(db, sql);
    while (q.next()) items.append({q.value(0).toString(), q.value(1).toString()});
    return items;
}

void FollowUps::SetupRules(ListModel &model, int kind, std::shared_ptr<PickList> items)
{
    model.setWriteMode(ListModel::WriteMode::Batch);
    const ListColumn money = ListColumn::Money(QStringLiteral("BMONEY"), QStringLiteral("最低消费金额"), 120);
    QList<ListColumn> columns;
    if (kind != BillKind)
        columns << ListColumn::Pick(QStringLiteral("BM"), QStringLiteral("项目名称"), std::move(items), 180);
    columns << money << ListColumn::Text(QStringLiteral("HFDAYS"), QStringLiteral("消费后回访天数"), 120);
    model.setColumns(columns);
    model.deleteQuestion = QStringLiteral("您是否准备删除此记录。");
    // No column shows TXTYPE, so it has to be set here; without it LoadRules would not find the
    // saved row again.
    model.initNew = [kind](ListRow &row) { row.set(QStringLiteral("TXTYPE"), kind); };
}

void FollowUps::LoadRules(ListModel &model, int kind)
{
    model.setQuery(QStringLiteral("SELECT ID, TXTYPE, BM, BMONEY, HFDAYS FROM HF_SET WHERE TXTYPE = ? ORDER BY ID"), {kind});
}

int FollowUps::LimitOf(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    // "0" gives 0 and so no rows, while "-3" gives 10, as does a number too long for 64 bits. The
    // cap is applied before narrowing to int, so 5000000000 becomes 999999 and does not wrap.
    if (!ok || n < 0) return 10;
    return int(std::min<qlonglong>(n, MaxLimit));
}

void FollowUps::SetupDueList(ListModel &model, std::shared_ptr<PickList> staff)
{
    model.setColumns({ListColumn::Text(QStringLiteral("DNO"), QStringLiteral("消费单号"), 170).ro(),
                      ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("项目"), 110).ro(),
                      ListColumn::Money(QStringLiteral("CP_JG"), QStringLiteral("单价"), 70).ro(),
                      ListColumn::Text(QStringLiteral("CP_COU"), QStringLiteral("数量"), 50).ro(),
                      ListColumn::Money(QStringLiteral("CP_HJ"), QStringLiteral("合计"), 80).ro(),
                      ListColumn::Text(QStringLiteral("KH_NAME"), QStringLiteral("客户姓名")).ro(),
                      ListColumn::Text(QStringLiteral("KH_TEL"), QStringLiteral("联系电话"), 110).ro(),
                      ListColumn::Pick(QStringLiteral("TC_MAN1"), QStringLiteral("服务员工1"), staff, 80).ro(),
                      ListColumn::Pick(QStringLiteral("TC_MAN2"), QStringLiteral("服务员工2"), staff, 80).ro(),
                      ListColumn::Pick(QStringLiteral("TC_MAN3"), QStringLiteral("服务员工3"), staff, 80).ro(),
                      ListColumn::Date(QStringLiteral("RU_DATE"), QStringLiteral("消费日期"), 100).ro()});
}

void FollowUps::LoadDue(ListModel &model, const Filter &filter)
{
    QStringList parts;
    QVariantList values;
    const QString day = filter.day.toString(QStringLiteral("yyyy-MM-dd"));
    const int mark = filter.followedUp ? 1 : 0;
    // Statement and values grow together, which keeps the positional binding right: with services
    // and bills ticked, day, mark and limit are bound twice. The limit holds per kind, so 10 with
    // all three ticked gives at most 30 rows.
    const auto add = [&](bool ticked, const QString &selection) {
        if (!ticked) return;
        parts << selection;
        values << day << mark << filter.limit;
    };
    add(filter.services, ServiceSelection);
    add(filter.products, ProductSelection);
    add(filter.bills, BillSelection);
    if (parts.isEmpty()) {
        ClearDue(model);
        return;
    }
    // The order inside a selection only decides which rows survive its LIMIT; the merged list
    // needs its own, with KIND first to keep the kinds together.
    model.setQuery(QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL ")) +
                       QStringLiteral(") ORDER BY KIND, RU_DATE DESC, ID DESC"),
                   values);
}

void FollowUps::ClearDue(ListModel &model)
{
    model.setQuery(EmptyList);
}

FollowUps::Purchase FollowUps::PurchaseOf(const ListModel &due, int row)
{
    // A row outside the loaded ones, such as -1, gives a purchase of kind 0, which valid()
    // refuses.
    if (row < 0 || row >= due.rowCountLoaded()) return {};
    return {due.value(row, QStringLiteral("KIND")).toInt(), due.value(row, QStringLiteral("ID"))};
}

void FollowUps::MarkFollowedUp(const QSqlDatabase &db, const Purchase &purchase)
{
    if (!purchase.valid()) return;
    // A mark that changes raises the bill's change stamp with it; a purchase
    // already marked is left as it is.
    Transaction t(db);
    // A bill holds mark and stamp in one row, so one guarded UPDATE changes both or neither. A
    // line's stamp belongs to its bill, so it is raised separately, and only when the line's
    // update changed a row.
    if (purchase.kind == BillKind)
        Db::Exec(db,
                 QStringLiteral("UPDATE XS_DAN SET HFTX1 = 1, ") + BillStamp::Raise +
                     QStringLiteral(" WHERE ID = ? AND IFNULL(HFTX1, 0) <> 1"),
                 {purchase.id});
    else if (Db::Change(db,
                        QStringLiteral("UPDATE XS_CPS SET HFTX1 = 1 WHERE ID = ? AND IFNULL(HFTX1, 0) <> 1"),
                        {purchase.id}) > 0)
        BillStamp::RaiseForLine(db, purchase.id);
    t.commit();
}

void FollowUps::SetupVisits(ListModel &model, std::shared_ptr<PickList> staff, std::function<Purchase()> current,
                            std::function<QDate()> today)
{
    model.setWriteMode(ListModel::WriteMode::PerRow);
    model.setColumns({ListColumn::Date(QStringLiteral("FDATE"), QStringLiteral("回访日期"), 100),
                      ListColumn::Pick(QStringLiteral("HF_MAN"), QStringLiteral("回访人员"), std::move(staff), 90).ro(),
                      ListColumn::Text(QStringLiteral("HFSM"), QStringLiteral("回访说明"), 360)});
    model.deleteQuestion = QStringLiteral("您是否准备删除此记录。");
    // `current` is called for each new row and again in the check, not once at setup, so both
    // follow the purchase selected at that moment.
    model.initNew = [current, today](ListRow &row) {
        const Purchase p = current();
        row.set(QStringLiteral("HF_ID"), p.id.toString());
        row.set(QStringLiteral("HF_TYPE"), p.kind);
        row.set(QStringLiteral("FDATE"), today().toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    };
    // The last step before a record is written: tie it to its purchase and
    // mark that purchase. A record without a purchase is refused.
    const QSqlDatabase db = model.database();
    model.check = [db, current](const ListRow &row, int) -> QString {
        const Purchase p = current();
        if (!p.valid() || row.get(QStringLiteral("HF_ID")).toString() != p.id.toString() ||
            (!row.get(QStringLiteral("HF_TYPE")).isNull() && row.get(QStringLiteral("HF_TYPE")).toInt() != p.kind))
            return QStringLiteral("请先选择回访的消费记录。");
        try {
            MarkFollowedUp(db, p);
        } catch (const DbError &e) {
            return DbError::FailureText(e, QStringLiteral("保存失败：") + e.message());
        }
        return {};
    };
}

// The ID is bound as text, the form in which new visits store it.
void FollowUps::LoadVisits(ListModel &model, const Purchase &purchase)
{
    // A line and a bill may share an ID: the kind tells their visits apart
    // (rows from before the kind was kept show with either).
    model.setQuery(QStringLiteral("SELECT ID, HF_ID, HF_TYPE, FDATE, HF_MAN, HFSM FROM HF_LOG"
                                  " WHERE HF_ID = ? AND (HF_TYPE IS NULL OR HF_TYPE = ?) ORDER BY ID"),
                   {purchase.valid() ? purchase.id.toString() : QString(), purchase.kind});
}
