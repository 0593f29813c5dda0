/*
 * Lists the open debts of members, takes repayments against them and keeps the journal from which
 * a repayment can be cancelled. A row goes from LoadDebts through DebtOfRow into a Debt, whose
 * kind decides whether a bill or a card-journal row is read and written. Repay re-reads the stored
 * amount inside its transaction before lowering it, and CancelRepayment adds the journalled amount
 * back to the same source. Repayments are added, compared and deducted in whole cents, so that
 * binary fractions can't make a full repayment miss zero. Input has to pass ReadAmount and
 * CheckAmounts before Repay.
 */
#include "care/Debts.h"

#include "core/BillStamp.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/JetFunctions.h"
#include "core/Rounding.h"

#include <cmath>
#include <optional>

using Rounding::FromCents;
using Rounding::ToCents;

namespace {
// The first half of the debt list, whose column names the whole union takes. The placeholder
// carries the kind's name and is bound before a card number appended at the end.
const QString BillSource = QStringLiteral(
    "SELECT DNO, KH_ID, CARDNO, RU_DATE, KH_NAME, M_YS, M_KQ, RU_MAN, ? AS QK_TYPE"
    " FROM XS_DAN WHERE DSTATUS = '1002' AND M_KQ > 0");
// Must keep the column order of BillSource, since a union matches by position: KHNAME lands under
// KH_NAME, KCK under M_YS, KQKM under M_KQ. ID is cast to text because it shares the DNO column
// with bill numbers. Both statements end inside their WHERE clause, which lets LoadDebts append a
// further AND.
const QString CardSource = QStringLiteral(
    "SELECT CAST(ID AS TEXT), BM, CARDNO, MDATE, KHNAME, KCK, KQKM, OPT_MAN, ?"
    " FROM KHCARD_LOG WHERE KQKM > 0");

// A null amount stays an empty cell instead of being shown as ￥0.00.
QVariant MoneyCell(const ListRow &row, const QString &field)
{
    const QVariant v = row.get(field);
    if (v.isNull()) return {};
    return Debts::YuanText(v.toDouble());
}

ListColumn YuanColumn(const QString &field, const QString &title)
{
    ListColumn c = ListColumn::Text(field, title, 105).ro();
    c.compute = [field](const ListRow &row) { return MoneyCell(row, field); };
    c.decimals = 2; // right-aligned; the computed text is shown as it is
    return c;
}

// The source amount of an open debt, or nothing when it is no longer open.
std::optional<double> OpenAmount(const QSqlDatabase &db, const Debts::Debt &debt)
{
    QVariant v;
    if (debt.kind == Debts::BillDebt) {
        v = Db::Scalar(db, QStringLiteral("SELECT M_KQ FROM XS_DAN WHERE DNO = ? AND M_KQ > 0"), {debt.dno});
    } else {
        // A card debt carries its row ID as text. Text that is no number counts as no longer open,
        // so Repay can convert the same text again without a check.
        bool ok = false;
        const qint64 id = debt.dno.toLongLong(&ok);
        if (!ok) return std::nullopt;
        v = Db::Scalar(db, QStringLiteral("SELECT KQKM FROM KHCARD_LOG WHERE ID = ? AND KQKM > 0"), {id});
    }
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toDouble();
}
} // namespace

std::shared_ptr<PickList> Debts::KindList()
{
    return PickList::Fixed({{BillDebt, BillDebtName}, {CardDebt, CardDebtName}});
}

// The comparison is exact, so it depends on LoadDebts binding these same name constants into the
// rows.
QString Debts::KindCode(const QString &name)
{
    if (name == BillDebtName) return BillDebt;
    if (name == CardDebtName) return CardDebt;
    return {};
}

QString Debts::YuanText(double amount)
{
    return QStringLiteral("￥") + Jet::Format(amount, QStringLiteral("#,##0.00")).toString();
}

// ---- the debt list -------------------------------------------------------------------------

void Debts::SetupDebtList(ListModel &model)
{
    model.keyField = QStringLiteral("DNO");
    model.setColumns({
        ListColumn::Text(QStringLiteral("KH_ID"), QStringLiteral("会员编码"), 80).ro(),
        ListColumn::Text(QStringLiteral("KH_NAME"), QStringLiteral("客户名称"), 90).ro(),
        ListColumn::Text(QStringLiteral("CARDNO"), QStringLiteral("会员卡号"), 100).ro(),
        ListColumn::Text(QStringLiteral("DNO"), QStringLiteral("流水单号码"), 175).ro(),
        ListColumn::Date(QStringLiteral("RU_DATE"), QStringLiteral("下单时间"), 90).ro(),
        ListColumn::Money(QStringLiteral("M_YS"), QStringLiteral("应收"), 80).ro(),
        ListColumn::Money(QStringLiteral("M_KQ"), QStringLiteral("欠款"), 80).ro(),
        ListColumn::Text(QStringLiteral("RU_MAN"), QStringLiteral("操作员"), 80).ro(),
        ListColumn::Text(QStringLiteral("QK_TYPE"), QStringLiteral("欠款类型"), 80).ro(),
    });
}

void Debts::LoadDebts(ListModel &model, const QString &cardNo)
{
    if (cardNo.isEmpty()) {
        model.setQuery(BillSource + QStringLiteral(" UNION ALL ") + CardSource, {BillDebtName, CardDebtName});
        return;
    }
    model.setQuery(BillSource + QStringLiteral(" AND CARDNO = ? UNION ALL ") + CardSource + QStringLiteral(" AND CARDNO = ?"),
                   {BillDebtName, cardNo, CardDebtName, cardNo});
}

Debts::Debt Debts::DebtOfRow(const ListModel &model, int row)
{
    const auto get = [&](const char *field) { return model.value(row, QString::fromLatin1(field)); };
    Debt debt;
    debt.kind = KindCode(get("QK_TYPE").toString());
    debt.dno = get("DNO").toString();
    debt.memberCode = get("KH_ID").toString();
    debt.name = get("KH_NAME").toString();
    debt.cardNo = get("CARDNO").toString();
    debt.amount = get("M_KQ").toDouble();
    return debt;
}

// ---- a repayment ---------------------------------------------------------------------------

QString Debts::CheckAmounts(double cash, double bank, double debt)
{
    // Each part is rounded first, as Repay does it. Cash 30 and bank 20 on a debt of 50 give 3000
    // + 2000 against 5000 and pass; one cent more is refused. The zero test comes first, so 5 and
    // -5 get the message asking for an amount, not the one about negatives.
    const qint64 c = ToCents(cash);
    const qint64 b = ToCents(bank);
    if (c + b == 0) return QStringLiteral("请录入还款金额");
    if (c < 0) return QStringLiteral("还款金额不能为负数。");
    if (b < 0) return QStringLiteral("还款金额不能为负数。");
    if (c + b > ToCents(debt)) return QStringLiteral("还款金额应该小于等于欠款金额");
    return {};
}

// Negative numbers pass here and are left to CheckAmounts. On false, `value` keeps what it held.
bool Debts::ReadAmount(const QString &text, double *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

Debts::Repayment Debts::CardLogStaff(const QSqlDatabase &db, const QString &logId)
{
    Repayment r;
    SqlQuery q(db, QStringLiteral("SELECT SALE_MAN, SALE_MAN2, SALE_MAN3, SALE_MAN4, TC1, TC2, TC3, TC4"
                                  " FROM KHCARD_LOG WHERE ID = ?"));
    q.add(logId.toLongLong()).exec();
    if (!q.next()) return r;
    for (int i = 0; i < 4; ++i) {
        r.staff[i] = q.value(i).toString();
        r.rates[i] = q.value(4 + i).toDouble();
    }
    return r;
}

Debts::RepayResult Debts::Repay(const QSqlDatabase &db, const Debt &debt, const Repayment &repayment,
                                const QString &operatorName)
{
    const qint64 repaid = ToCents(repayment.cash) + ToCents(repayment.bank);
    Transaction transaction(db);
    const std::optional<double> open = OpenAmount(db, debt);
    // Changed since the list was read (repaid or corrected elsewhere, or
    // gone): nothing is taken, so the journal's debt before is the stored one.
    if (!open || ToCents(*open) != ToCents(debt.amount) || ToCents(*open) < repaid) return RepayResult::NoLongerOpen;
    // With 100.00 open, 30.00 in cash and 20.50 by bank card, 10000 - 5050 leaves 4950 cents and
    // 49.5 is stored. The test above keeps the result from falling below zero.
    const double left = FromCents(ToCents(*open) - repaid);
    if (debt.kind == BillDebt)
        Db::Exec(db,
                 QStringLiteral("UPDATE XS_DAN SET M_KQ = ?, ") + BillStamp::Raise +
                     QStringLiteral(" WHERE DNO = ?"),
                 {left, debt.dno});
    else
        Db::Exec(db, QStringLiteral("UPDATE KHCARD_LOG SET KQKM = ? WHERE ID = ?"), {left, debt.dno.toLongLong()});

    const bool withStaff = debt.kind == CardDebt;
    SqlQuery insert(db, QStringLiteral("INSERT INTO KHHK_LOG (DNO, OPT_MAN, KQM, HKM, XYHKM, KH_BM, KH_NAME, CARDNO,"
                                       " STATUS, SALE_MAN1, SALE_MAN2, SALE_MAN3, SALE_MAN4, TC1, TC2, TC3, TC4,"
                                       " QK_TYPE, MDATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Values must follow the column list; STATUS is the literal 0 and takes none. Both amounts are
    // stored rounded to the cent, so that CancelRepayment gives back exactly what was deducted
    // here.
    insert.add(debt.dno)
        .add(operatorName)
        .add(debt.amount)
        .add(FromCents(ToCents(repayment.cash)))
        .add(FromCents(ToCents(repayment.bank)))
        .add(debt.memberCode)
        .add(debt.name)
        .add(debt.cardNo);
    // A bill debt still has to fill the employee and rate placeholders, so it gets empty codes and
    // zero rates.
    for (int i = 0; i < 4; ++i) insert.add(withStaff ? repayment.staff[i] : QStringLiteral(""));
    for (int i = 0; i < 4; ++i) insert.add(withStaff ? repayment.rates[i] : 0.0);
    insert.add(debt.kind).add(DateUtil::NowText()).exec();
    transaction.commit();
    return RepayResult::Done;
}

TicketJob Debts::Ticket(const Debt &debt, const Repayment &repayment, const QString &cashText, const QString &bankText)
{
    const qint64 total = ToCents(repayment.cash) + ToCents(repayment.bank);
    const QString yuan = QStringLiteral("￥");
    return TicketJob::Repayment(debt.cardNo, debt.name, yuan + Rounding::PlainText(FromCents(total)),
                                yuan + cashText, yuan + bankText);
}

// ---- the repayment journal -----------------------------------------------------------------

void Debts::SetupJournal(ListModel &model)
{
    model.keyField = QStringLiteral("ID");
    ListColumn paidOn = ListColumn::Date(QStringLiteral("MDATE"), QStringLiteral("还款日期"), 150).ro();
    paidOn.dateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    model.setColumns({
        ListColumn::Text(QStringLiteral("ID"), QStringLiteral("序号"), 50).ro(),
        ListColumn::Text(QStringLiteral("KH_NAME"), QStringLiteral("客户姓名"), 80).ro(),
        ListColumn::Text(QStringLiteral("KH_BM"), QStringLiteral("客户编码"), 80).ro(),
        ListColumn::Text(QStringLiteral("CARDNO"), QStringLiteral("会员卡号"), 100).ro(),
        ListColumn::Text(QStringLiteral("DNO"), QStringLiteral("消费/存款单号"), 175).ro(),
        ListColumn::Text(QStringLiteral("OPT_MAN"), QStringLiteral("操作员"), 70).ro(),
        YuanColumn(QStringLiteral("KQM"), QStringLiteral("欠款金额")),
        YuanColumn(QStringLiteral("HKM"), QStringLiteral("现金还款金额")),
        YuanColumn(QStringLiteral("XYHKM"), QStringLiteral("银行卡还款金额")),
        paidOn,
        ListColumn::Pick(QStringLiteral("QK_TYPE"), QStringLiteral("欠款类型"), KindList(), 80).ro(),
    });
}

void Debts::LoadJournal(ListModel &model, const JournalFilter &filter)
{
    QString sql = QStringLiteral("SELECT ID, KH_NAME, KH_BM, CARDNO, DNO, OPT_MAN, KQM, HKM, XYHKM, MDATE, QK_TYPE"
                                 " FROM KHHK_LOG WHERE STATUS = 0");
    QVariantList values;
    if (!filter.cardNo.isEmpty()) {
        sql += QStringLiteral(" AND CARDNO = ?");
        values << filter.cardNo;
    }
    if (filter.byDate) {
        // The upper bound is the end of the last day and is itself excluded, so a repayment late
        // on that day still counts.
        sql += QStringLiteral(" AND MDATE >= ? AND MDATE < ?");
        values << DateUtil::DayRange(filter.from).first << DateUtil::DayRange(filter.to).second;
    }
    sql += QStringLiteral(" ORDER BY ID");
    model.setQuery(sql, values);
}

bool Debts::CancelRepayment(const QSqlDatabase &db, qint64 id)
{
    Transaction transaction(db);
    // Asking for STATUS 0 makes a second cancel of the same row return false, so its amount is not
    // put back twice.
    SqlQuery row(db, QStringLiteral("SELECT QK_TYPE, DNO, HKM, XYHKM FROM KHHK_LOG WHERE ID = ? AND STATUS = 0"));
    row.add(id).exec();
    if (!row.next()) return false;
    const QString kind = row.value(0).toString();
    const QString dno = row.value(1).toString();
    const qint64 repaid = ToCents(row.value(2).toDouble()) + ToCents(row.value(3).toDouble());

    // Adds to the amount stored now instead of restoring KQM, which keeps other repayments in
    // force: a debt of 100 repaid by 30 and then 20 stands at 50, and cancelling the first gives
    // 80. Unlike in OpenAmount, the selects set no condition on the amount, because a debt repaid
    // in full stands at 0 and still has to be found.
    const auto addBack = [&](const QString &select, const QString &update, const QVariant &key) {
        const QVariant current = Db::Scalar(db, select, {key});
        if (!current.isValid()) return; // the source is gone
        Db::Exec(db, update, {FromCents(ToCents(current.toDouble()) + repaid), key});
    };
    if (kind == BillDebt) {
        addBack(QStringLiteral("SELECT M_KQ FROM XS_DAN WHERE DNO = ?"),
                QStringLiteral("UPDATE XS_DAN SET M_KQ = ?, ") + BillStamp::Raise +
                    QStringLiteral(" WHERE DNO = ?"),
                dno);
    } else if (kind == CardDebt) {
        bool ok = false;
        const qint64 logId = dno.toLongLong(&ok);
        if (ok)
            addBack(QStringLiteral("SELECT KQKM FROM KHCARD_LOG WHERE ID = ?"),
                    QStringLiteral("UPDATE KHCARD_LOG SET KQKM = ? WHERE ID = ?"), logId);
    }
    // Reached even when the source is gone; the row then leaves LoadJournal's list with nothing
    // put back.
    Db::Exec(db, QStringLiteral("UPDATE KHHK_LOG SET STATUS = -1 WHERE ID = ?"), {id});
    transaction.commit();
    return true;
}

// Takes a row of any status. To have the amount put back, CancelRepayment must run first, as it
// reads the amounts from this row.
void Debts::DeleteRepayment(const QSqlDatabase &db, qint64 id)
{
    Db::Exec(db, QStringLiteral("DELETE FROM KHHK_LOG WHERE ID = ?"), {id});
}
