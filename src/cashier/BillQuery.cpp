/*
 * Builds and runs the read-only queries behind the bill lists. Typed text passes from
 * SearchStatement through CleanValue and, for cards, CardNoFor into BillStatement, which returns
 * the SQL together with its bound values; LoadBills then runs that pair into a list whose columns
 * SetupBillList has laid out. The lines of one bill follow the same pattern with SetupLineList and
 * LoadLines. Columns are tied to queries by field name, so a renamed field or alias must change in
 * both places.
 */
#include "cashier/BillQuery.h"

#include "core/DateUtil.h"
#include "core/GridData.h"
#include "core/ListModel.h"
#include "core/TextUtil.h"
#include "core/Unit_DM.h"

namespace {
// The zeros are literal characters in the date format, so a day turns into the text of its
// midnight, such as "2024-05-01 00:00:00", which is compared with RU_DATE.
const QString DayStart = QStringLiteral("yyyy-MM-dd 00:00:00");
} // namespace

QString BillQuery::CriterionCaption(Criterion c)
{
    switch (c) {
    case Criterion::CardNo: return QStringLiteral("顾客会员卡号");
    case Criterion::Name: return QStringLiteral("顾客姓名");
    case Criterion::Phone: return QStringLiteral("顾客手机号码");
    case Criterion::WalkIn: return QStringLiteral("散客");
    case Criterion::ManualNo: return QStringLiteral("手工单号");
    case Criterion::BillNo: return QStringLiteral("消费单据号码");
    case Criterion::OneCardNo: return QStringLiteral("会员卡号");
    case Criterion::MemberCode: return QStringLiteral("顾客姓名");
    case Criterion::StaffCode: return QStringLiteral("员工工号");
    case Criterion::DatesOnly: return {};
    }
    return {};
}

// Spaces inside the text go as well as those around it: "K 1'0" becomes "K10". Other white space,
// such as a tab, stays.
QString BillQuery::CleanValue(const QString &typed)
{
    QString text = typed;
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\''));
    return text;
}

BillQuery::Statement BillQuery::BillStatement(Criterion c, const QString &value, const QDate &from, const QDate &to)
{
    Statement s;
    // The text stops after "AND ", so each criterion has to append a condition, even DatesOnly
    // with its 1 = 1. XJ is M_XJ less M_ZL, 100 and 20 giving 80, and the bill list finds it under
    // that alias.
    s.sql = QStringLiteral("SELECT ID, DNO, M_SDNO, DSTATUS, KH_TYPE, KH_NAME, M_HJ, M_YH, M_YS, M_XJ - M_ZL AS XJ, "
                           "M_HY, M_XY, M_DJ, M_JF, M_DX, M_MD, M_KQ, RU_MAN, RU_DATE, RU_MEMO FROM XS_DAN "
                           "WHERE RU_DATE >= ? AND RU_DATE < ? AND ");
    // The two date bounds fill the first two placeholders. Each case below must add exactly as
    // many values as it adds question marks, in the same order.
    s.values = {from.toString(DayStart), DateUtil::DayEnd(to)};
    switch (c) {
    case Criterion::CardNo:
        // The card and the cards affiliated to it. An empty number names no
        // card (it would match every main card's empty ZCARDNO).
        s.sql += QStringLiteral("CARDNO IN (SELECT CARDNO FROM BASE_KH WHERE ? <> '' AND (CARDNO = ? OR ZCARDNO = ?))");
        // Bound three times: for the test against the empty text, for the card itself and for the
        // cards whose ZCARDNO names it.
        s.values << value << value << value;
        break;
    case Criterion::Name:
        s.sql += QStringLiteral("KH_NAME LIKE ? ESCAPE '\\'");
        s.values << LikeContains(value);
        break;
    case Criterion::Phone:
        s.sql += QStringLiteral("KH_TEL = ?");
        s.values << value;
        break;
    case Criterion::WalkIn:
        s.sql += QStringLiteral("KH_TYPE = '1002'");
        break;
    case Criterion::ManualNo:
        s.sql += QStringLiteral("M_SDNO = ?");
        s.values << value;
        break;
    case Criterion::BillNo:
        s.sql += QStringLiteral("DNO = ?");
        s.values << value;
        break;
    case Criterion::OneCardNo:
        s.sql += QStringLiteral("CARDNO = ?");
        s.values << value;
        break;
    case Criterion::MemberCode:
        // The member code, not the name: K10 finds K10, K100, K101.
        s.sql += QStringLiteral("KH_ID LIKE ? ESCAPE '\\'");
        // The wildcards are put on after escaping, so they keep their meaning while the typed text
        // is escaped: K10 is bound as "%K10%".
        s.values << QString(QLatin1Char('%') + LikeEscaped(value) + QLatin1Char('%'));
        break;
    case Criterion::StaffCode:
        // EXISTS instead of a join keeps a bill to one row even when the employee stands on
        // several of its lines.
        s.sql += QStringLiteral("EXISTS (SELECT 1 FROM XS_CPS C WHERE C.DNO = XS_DAN.DNO AND "
                                "(C.TC_MAN1 = ? OR C.TC_MAN2 = ? OR C.TC_MAN3 = ? OR C.TC_MAN4 = ?))");
        s.values << value << value << value << value;
        break;
    case Criterion::DatesOnly:
        s.sql += QStringLiteral("1 = 1");
        break;
    }
    s.sql += QStringLiteral(" ORDER BY DNO");
    return s;
}

BillQuery::Statement BillQuery::SearchStatement(Criterion c, const QString &typed, const QDate &from,
                                                const QDate &to)
{
    const QString value = CleanValue(typed);
    // Walk-ins and the dates alone need no value, and any text typed for them is ignored. For the
    // others the check comes after cleaning, so a box holding only spaces or quotes is refused
    // too.
    if (c != Criterion::WalkIn && c != Criterion::DatesOnly && value.isEmpty()) {
        // A refused statement carries a message and no SQL; the caller has to look at the message
        // before passing it to LoadBills.
        Statement refused;
        refused.message = QStringLiteral("查询条件为空");
        return refused;
    }
    const bool card = c == Criterion::CardNo || c == Criterion::OneCardNo;
    // The translation runs after the check for empty text. Should it yield an empty number,
    // BillStatement still gets it, and its CardNo condition then matches nothing.
    return BillStatement(c, card ? CardNoFor(value) : value, from, to);
}

QString BillQuery::CardNoFor(const QString &typed)
{
    // A missing setting counts as "0", which leaves the typed text as the card number.
    if (DM->GetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("0")) == QLatin1String("1"))
        return DM->GetCardNoByIC(typed);
    return typed;
}

void BillQuery::SetupBillList(ListModel &model)
{
    // The stored codes stay in the rows and the pick lists only supply their words. Code 1002 of
    // KH_TYPE is the one the WalkIn criterion filters on.
    auto states = PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("未结算")},
                                   {QStringLiteral("1002"), QStringLiteral("已结算")}});
    auto kinds = PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("会员")},
                                  {QStringLiteral("1002"), QStringLiteral("散客")}});
    // Shared by the amount columns so that they are alike read-only, 80 wide and summed. The
    // titles arrive as plain char literals and need fromUtf8 for their Chinese text.
    auto money = [](const char *field, const char *title) {
        return ListColumn::Money(QString::fromLatin1(field), QString::fromUtf8(title), 80).ro().sum();
    };
    model.setColumns({ListColumn::Text(QStringLiteral("DNO"), QStringLiteral("流水单号码"), 150).ro().foot(QStringLiteral("合计")),
                      ListColumn::Text(QStringLiteral("M_SDNO"), QStringLiteral("手工单号"), 80).ro(),
                      ListColumn::Pick(QStringLiteral("DSTATUS"), QStringLiteral("状态"), states, 60).ro().count(),
                      ListColumn::Pick(QStringLiteral("KH_TYPE"), QStringLiteral("客户类型"), kinds, 60).ro(),
                      ListColumn::Text(QStringLiteral("KH_NAME"), QStringLiteral("客户名称"), 90).ro(),
                      money("M_HJ", "合计"), money("M_YH", "优惠"), money("M_YS", "应收"), money("XJ", "现金消费"),
                      money("M_HY", "会员卡消费"), money("M_XY", "银行卡消费"), money("M_DJ", "代金卷消费"),
                      money("M_JF", "积分消费"), money("M_DX", "积分低现"), money("M_MD", "免单"), money("M_KQ", "欠款"),
                      ListColumn::Text(QStringLiteral("RU_MAN"), QStringLiteral("操作员"), 70).ro(),
                      ListColumn::Text(QStringLiteral("RU_DATE"), QStringLiteral("下单时间"), 140).ro(),
                      ListColumn::Text(QStringLiteral("RU_MEMO"), QStringLiteral("备注"), 120).ro()});
}

void BillQuery::LoadBills(ListModel &model, const Statement &statement)
{
    // Only the SQL and its values are used here; the statement's message is not examined.
    model.setQuery(statement.sql, statement.values);
    model.fetchAll();
}

void BillQuery::SetupLineList(ListModel &model, const QString &itemTitle)
{
    // The three employee columns share one title and show MAN1 to MAN3. TC_MAN4 has no column,
    // although the StaffCode criterion searches it.
    model.setColumns({ListColumn::Text(QStringLiteral("ITEMNAME"), itemTitle, 140).ro(),
                      ListColumn::Text(QStringLiteral("UNITNAME"), QStringLiteral("单位"), 50).ro(),
                      ListColumn::Money(QStringLiteral("CP_JG"), QStringLiteral("单价(元)"), 70).ro(),
                      ListColumn::Text(QStringLiteral("CP_COU"), QStringLiteral("数量"), 50).ro(),
                      ListColumn::Text(QStringLiteral("CP_YH"), QStringLiteral("折扣"), 50).ro(),
                      ListColumn::Money(QStringLiteral("CP_HJ"), QStringLiteral("合计(元)"), 70).ro(),
                      ListColumn::Text(QStringLiteral("MAN1"), QStringLiteral("提成"), 70).ro(),
                      ListColumn::Text(QStringLiteral("MAN2"), QStringLiteral("提成"), 70).ro(),
                      ListColumn::Text(QStringLiteral("MAN3"), QStringLiteral("提成"), 70).ro()});
}

// The kind does two jobs: it selects the lines through CP_LB and decides which table their codes
// are looked up in. Any kind other than ServiceLines is looked up among the products.
void BillQuery::LoadLines(ListModel &model, const QString &billNo, const QString &kind)
{
    // Items by the name of the service or product the line's kind names;
    // employees by name, those who have left included.
    const QString items = kind == ServiceLines ? QStringLiteral("BASE_FW") : QStringLiteral("BASE_CP");
    // A table name cannot be bound, so it is joined into the text, and it comes from the two
    // literals above. LEFT JOIN keeps a line whose item, unit or employee is not found, with that
    // name empty. The joins count on one row per code: two BASE_YG rows with the same BM would
    // show the line twice.
    model.setQuery(QStringLiteral("SELECT C.ID, I.NAME AS ITEMNAME, U.NAME AS UNITNAME, C.CP_JG, C.CP_COU, C.CP_YH, "
                                  "C.CP_HJ, Y1.NAME AS MAN1, Y2.NAME AS MAN2, Y3.NAME AS MAN3 FROM XS_CPS C "
                                  "LEFT JOIN ") + items + QStringLiteral(" I ON I.BM = C.BM "
                                  "LEFT JOIN BASE_DICT U ON U.DLB = 3 AND U.BM = C.CP_DW "
                                  "LEFT JOIN BASE_YG Y1 ON Y1.BM = C.TC_MAN1 "
                                  "LEFT JOIN BASE_YG Y2 ON Y2.BM = C.TC_MAN2 "
                                  "LEFT JOIN BASE_YG Y3 ON Y3.BM = C.TC_MAN3 "
                                  "WHERE C.DNO = ? AND C.CP_LB = ? ORDER BY C.ID"),
                   {billNo, kind});
    model.fetchAll();
}
