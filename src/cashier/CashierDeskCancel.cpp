// The cashier desk's "撤单" and "合单": a settled bill taken back to open,
// and held walk-in bills settled together under the current bill.
#include "cashier/CashierDesk.h"

#include "cashier/Cancellation.h"
#include "cashier/Settlement.h"
#include "core/BillStamp.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Errors.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"

#include <vector>

bool CashierPrompts::Authorise(int)
{
    return false;
}

bool CashierPrompts::CollectMergeBills(double, const QString &, const QString &, QList<BillMerge::Row> *)
{
    return false;
}

bool CashierDesk::CancelJSClick()
{
    if (!m_bill) return false;
    if (m_bill->state() != SalesBill::State::Settled) {
        ShowWarning(Cancellation::NotSettledText);
        return false;
    }
    if (!m_prompts.Authorise(1)) return false;
    const SalesBill draft = *m_bill;
    const QString billNo = draft.billNo();
    try {
        Transaction t(m_db);
        // The bill as stored now: cancelled meanwhile at another counter, it
        // is shown as it stands.
        std::optional<SalesBill> stored = SalesBill::Load(m_db, billNo);
        if (!stored || stored->state() != SalesBill::State::Settled) {
            t.commit(); // nothing written
            showStored(billNo);
            ShowWarning(Cancellation::NotSettledText);
            return false;
        }
        m_bill = std::move(stored);
        const QString cardNo = m_bill->head().text("CARDNO");
        const QString due = Rounding::PlainText(m_bill->head().number("M_YS"));
        if (Cancellation::SettledAsMember(*m_bill)) {
            // The member row read again inside the write; a member whose row
            // is gone has nothing to give back.
            loadMember();
            if (!m_member.isEmpty()) {
                Settlement::MemberRow member = Settlement::ReadMember(m_db, m_member.value(QStringLiteral("ID")));
                Cancellation::ReverseMemberSale(*m_bill, member);
                Cancellation::ReturnCountItems(m_db, *m_bill, member.code());
                Settlement::WriteMember(m_db, member);
            }
        }
        Cancellation::ReturnStockOut(m_db, billNo);
        Cancellation::ReturnConsumables(m_db, *m_bill);
        // Its SDNOS stays: "合单" offers those bills again.
        for (const QString &merged : Cancellation::MergedBills(m_db, *m_bill))
            Cancellation::ReopenMergedBill(m_db, merged);
        // Saved open: its bed and tag are occupied by it again where no other
        // bill took them; the time and operator are the cancellation's.
        m_bill->head().set("DSTATUS", SalesBill::StateOpen);
        m_saveNotes.clear();
        if (!SaveHead()) throw AppError(Cancellation::FailedText);
        DM->WriteLog(QStringLiteral("撤销收银单据：") + billNo + QStringLiteral(" 会员卡号:") + cardNo +
                     QStringLiteral(" 金额:") + due);
        t.commit();
    } catch (const AppError &e) {
        // Nothing was written: the window stays as before the cancellation,
        // "撤单" on for another try.
        failedSettlement(draft, DbError::FailureText(e, Cancellation::FailedText));
        return false;
    }
    showStored(billNo);
    showSaveNotes();
    m_afterCancel = true;
    return true;
}

bool CashierDesk::BtnHDClick()
{
    if (!m_bill || !ApplyBillState().settle) return false;
    const BillRow &head = m_bill->head();
    if (m_bill->state() == SalesBill::State::Settled || head.text("DSTATUS") == SalesBill::StateSettled) {
        ShowWarning(Settlement::SettledText);
        return false;
    }
    if (m_bill->lines(SalesBill::Service).isEmpty() && m_bill->lines(SalesBill::Product).isEmpty()) {
        ShowWarning(EmptyBillText);
        return false;
    }
    if (head.text("M_SDNO").trimmed().isEmpty()) {
        ShowWarning(Cancellation::ManualNoEmptyText);
        return false;
    }
    if (head.text("KH_TYPE") == SalesBill::CustomerMember) {
        ShowWarning(Cancellation::MemberMergeText);
        return false;
    }
    m_bill->UpdateTotals();
    QList<BillMerge::Row> rows;
    if (!m_prompts.CollectMergeBills(head.number("M_YS"), head.text("SDNOS"), head.text("M_SDNO"), &rows) ||
        rows.isEmpty())
        return false;

    const SalesBill draft = *m_bill;
    const QString now = DateUtil::NowText();
    const bool fromStock = DM->GetSysParam(QStringLiteral("SY_CPBCK"), QStringLiteral("0")) == QLatin1String("0");
    m_saveNotes.clear();
    QString refusal; // said once the transaction is rolled back
    try {
        Transaction t(m_db);
        // The main bill as stored now: settled or changed at another counter
        // since it was read, nothing is merged.
        claimBill(*m_bill);
        // Each collected bill read again: it must still be another open
        // walk-in bill; its bed and tag are the ones it holds now.
        std::vector<SalesBill> merged;
        for (const BillMerge::Row &row : rows) {
            std::optional<SalesBill> bill;
            if (row.billNo != m_bill->billNo()) bill = SalesBill::Load(m_db, row.billNo);
            if (row.billNo == m_bill->billNo())
                refusal = BillMerge::MainNumberText;
            else if (!bill)
                refusal = BillMerge::NoSuchBillText;
            else if (bill->state() == SalesBill::State::Settled)
                refusal = BillMerge::SettledText;
            else if (bill->head().text("KH_TYPE") == SalesBill::CustomerMember)
                refusal = BillMerge::MemberText;
            if (!refusal.isEmpty()) break;
            merged.push_back(std::move(*bill));
        }
        if (!refusal.isEmpty()) throw BillChanged(refusal); // nothing written yet
        QStringList numbers;
        for (size_t i = 0; i < merged.size(); ++i) {
            const QString &billNo = rows[qsizetype(i)].billNo;
            numbers << rows[qsizetype(i)].manualNo;
            if (fromStock) Settlement::PostStockOutForBill(m_db, billNo, now);
            Settlement::DeductConsumablesForBill(m_db, billNo);
            Settlement::FreeBedAndTagById(m_db, merged[i].head().value("CWID"), merged[i].head().value("SPID"), billNo);
        }
        if (fromStock) Settlement::PostStockOut(m_db, *m_bill, now);
        Settlement::DeductConsumables(m_db, *m_bill);
        Settlement::FreeBedAndTag(m_db, *m_bill);
        // Exactly the bills collected, by their numbers.
        for (const SalesBill &bill : merged)
            Db::Exec(m_db,
                     QStringLiteral("UPDATE XS_DAN SET DSTATUS = ?, HSDNO = ?, ") + BillStamp::Raise +
                         QStringLiteral(" WHERE DNO = ?"),
                     {SalesBill::StateSettled, m_bill->head().text("M_SDNO"), bill.billNo()});
        m_bill->head().set("DSTATUS", SalesBill::StateSettled);
        m_bill->head().set("SDNOS", Cancellation::MergedNumbersText(numbers));
        if (!SaveHead()) throw AppError(Settlement::FailedText);
        t.commit();
    } catch (const BillChanged &e) {
        if (refusal.isEmpty()) {
            refusedAsChanged(e, draft.billNo());
        } else {
            // A collected bill that cannot be merged: the main bill as it was.
            *m_bill = draft;
            m_saveNotes.clear();
            ShowWarning(refusal);
        }
        return false;
    } catch (const AppError &e) {
        failedSettlement(draft, DbError::FailureText(e, Settlement::FailedText));
        return false;
    }
    showStored(m_bill->billNo());
    showSaveNotes();
    return true;
}
