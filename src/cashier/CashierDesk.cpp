/*
 * Runs the cashier's counter: one list of bills and, beside it, one current bill with the row of
 * its member. Picking, searching or creating a bill fills that state. Member identification and
 * line edits then change the draft in memory, reprice it and refresh commissions and totals.
 * Holding and settling both go through SaveHead, which claims the bill, writes a copy in a
 * transaction and replaces the draft once that has been committed. After a write the list is read
 * again and the current bill is found in it by number, so the view follows what is stored.
 * Questions and dialogs go through the prompts object, and refusals are shown as warnings.
 */
#include "cashier/CashierDesk.h"

#include "cashier/BedBoard.h"
#include "cashier/LinePricing.h"
#include "cashier/SaleCommission.h"
#include "cashier/PaymentModel.h"
#include "cashier/Settlement.h"
#include "core/Speech.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Devices.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/GridData.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/TicketPrint.h"
#include "core/Unit_DM.h"
#include "members/CardPassword.h"
#include "members/ICCardMaking.h"
#include "members/MainCard.h"
#include "members/MemberSearch.h"

#include <QColor>
#include <cmath>
#include <utility>
#include <QSqlRecord>

namespace {
// Why a hold was not stored: a database error as the user is told one, or
// the refusal itself.
QString NotHeldText(const AppError &e)
{
    // The pointer form of the cast gives null for an error of another kind instead of throwing, so
    // a plain refusal falls through to its own message.
    const auto *db = dynamic_cast<const DbError *>(&e);
    return db ? db->notDoneText() : e.message();
}

// Settings are compared as text, so a switch counts as on for exactly "1"; any other value,
// including an empty one, is off in these comparisons.
const QString Yes = QStringLiteral("1");

// Relies on NowText beginning with yyyy-MM-dd: the first ten characters are used as a date here
// and as sortable text in the expiry check of IdentifyMember.
QString Today() { return DateUtil::NowText().left(10); }
QDate TodayDate() { return QDate::fromString(Today(), QStringLiteral("yyyy-MM-dd")); }

// A head's bed or tag ID as text ("" when none).
QString IdText(const BillRow &head, const char *column)
{
    // Reads the draft's present value; StoredIdText below reads the value last stored. occupySpots
    // needs both to see that a bed or tag was changed.
    const QVariant v = head.value(QLatin1String(column));
    return v.isNull() ? QString() : v.toString();
}
QString StoredIdText(const BillRow &head, const char *column)
{
    // The stored side of the comparison: null becomes "", so a bill that never had a spot has
    // nothing to release.
    const QVariant v = head.storedValue(QLatin1String(column));
    return v.isNull() ? QString() : v.toString();
}

// Sets the columns and row colours once, at construction. Later searches load other rows into the
// same model, so these settings serve every list shown.
void SetupDeskList(ListModel &model)
{
    // The stored codes stay in the rows and the pick lists just supply their texts; rowColor
    // therefore still compares DSTATUS with a code, not with the word shown.
    auto states = PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("未结")},
                                   {QStringLiteral("1002"), QStringLiteral("已结")}});
    auto kinds = PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("会员")},
                                  {QStringLiteral("1002"), QStringLiteral("散客")}});
    // Shared form of the amount columns: read-only, 80 wide and summed. Titles pass through
    // fromUtf8 because they arrive as plain char literals holding Chinese text.
    auto money = [](const char *field, const char *title) {
        return ListColumn::Money(QString::fromLatin1(field), QString::fromUtf8(title), 80).ro().sum();
    };
    model.setColumns({ListColumn::Text(QStringLiteral("DNO"), QStringLiteral("流水单号码"), 150).ro().foot(QStringLiteral("合计")),
                      ListColumn::Text(QStringLiteral("M_SDNO"), QStringLiteral("手工单"), 70).ro().count(),
                      ListColumn::Pick(QStringLiteral("DSTATUS"), QStringLiteral("状态"), states, 50).ro(),
                      ListColumn::Pick(QStringLiteral("KH_TYPE"), QStringLiteral("类型"), kinds, 50).ro(),
                      money("M_HJ", "合计"),
                      ListColumn::Text(QStringLiteral("KH_NAME"), QStringLiteral("姓名"), 80).ro(),
                      money("M_YH", "优惠"), money("M_YS", "应收"), money("XJ", "现金消费"),
                      money("M_HY", "会员卡消费"), money("M_XY", "银行卡消费"), money("M_DJ", "代金券消费"),
                      money("M_JF", "积分消费"), money("M_DX", "积分低现"), money("M_MD", "免单"), money("M_KQ", "欠款"),
                      ListColumn::Text(QStringLiteral("RU_MAN"), QStringLiteral("操作员"), 70).ro(),
                      ListColumn::Text(QStringLiteral("RU_DATE"), QStringLiteral("下单时间"), 140).ro()});
    // Bills with debt in fuchsia (it wins), open bills in red.
    model.rowColor = [](const ListRow &row) {
        // Compared in cents, so a tiny floating-point remainder does not colour a row as owing.
        // This test comes first because the first match returns.
        if (Rounding::ToCents(row.get(QStringLiteral("M_KQ")).toDouble()) > 0) return QColor(Qt::magenta);
        if (row.get(QStringLiteral("DSTATUS")).toString() == SalesBill::StateOpen) return QColor(Qt::red);
        return QColor();
    };
}
} // namespace

CashierDesk::CashierDesk(const QSqlDatabase &db, CashierPrompts &prompts)
    : m_db(db), m_prompts(prompts), m_bills(std::make_unique<ListModel>(db, QStringLiteral("XS_DAN")))
{
    SetupDeskList(*m_bills);
}

// Defined here and not in the header because destroying a unique_ptr needs the complete type,
// which the includes above provide.
CashierDesk::~CashierDesk() = default;

// ---- the bill list -----------------------------------------------------------------

void CashierDesk::runList(const BillQuery::Statement &statement)
{
    // The current bill is closed before the rows change, since m_row would otherwise point into
    // the previous list. If loading throws, no bill is current and m_listed keeps its former
    // value.
    closeBill();
    BillQuery::LoadBills(*m_bills, statement);
    m_listed = true;
    SelectLastBill();
}

void CashierDesk::TodaysBills()
{
    // The date is taken once for both ends of the period, so a call around midnight cannot produce
    // a range of two different days.
    const QDate today = TodayDate();
    runList(BillQuery::BillStatement(BillQuery::Criterion::DatesOnly, {}, today, today));
}

bool CashierDesk::BTN_SEL_TDClick(BillQuery::Criterion criterion, const QString &value, const QDate &from,
                                 const QDate &to)
{
    const BillQuery::Statement s = BillQuery::SearchStatement(criterion, value, from, to);
    // A refused search returns before runList, so the list and the current bill stay as they were.
    if (!s.message.isEmpty()) {
        ShowWarning(s.message);
        return false;
    }
    runList(s);
    return true;
}

void CashierDesk::SelectBill(int row)
{
    // A row outside the loaded range is ignored and the current bill kept. Rows the model has not
    // fetched yet count as outside.
    if (row < 0 || row >= m_bills->rowCountLoaded()) return;
    m_row = row;
    openStored(m_bills->value(row, QStringLiteral("DNO")).toString());
}

void CashierDesk::SelectLastBill()
{
    // Closing first means that an empty list leaves no current bill, instead of one that is no
    // longer listed.
    closeBill();
    if (m_bills->rowCountLoaded() > 0) SelectBill(m_bills->rowCountLoaded() - 1);
}

// ---- the current bill ----------------------------------------------------------------

void CashierDesk::closeBill()
{
    // Forgets the bill together with everything derived from it, without asking or saving; callers
    // that must protect a draft call MayLeaveBill beforehand. A typed card entry is kept.
    m_afterCancel = false;
    m_bill.reset();
    m_member.clear();
    m_row = -1;
}

void CashierDesk::openStored(const QString &billNo)
{
    // Loading swallows errors and leaves the view as it was.
    try {
        // Loaded into a local first, so a bill that is missing or fails to load does not disturb
        // m_bill. If the member read is what fails, the new bill is already current and its member
        // map is empty.
        std::optional<SalesBill> loaded = SalesBill::Load(m_db, billNo);
        if (!loaded) return;
        m_afterCancel = false;
        m_bill = std::move(loaded);
        loadMember();
    } catch (const DbError &) {
    }
}

void CashierDesk::loadMember()
{
    // Cleared before anything can return or throw, so a walk-in bill or a failed read never keeps
    // the previous bill's member. In the query below the comparison yields 1 for the bill's own
    // card and 0 for others; sorted descending, with cards A and B and a bill on B, B comes first.
    m_member.clear();
    if (!m_bill) return;
    const QString code = m_bill->head().text("KH_ID");
    if (code.isEmpty()) return;
    // A member with several cards: the bill's card first.
    const QSqlRecord rec =
        Db::KeptRow(m_db, QStringLiteral("SELECT * FROM KKH_V WHERE HBM = ? ORDER BY (CARDNO = ?) DESC LIMIT 1"),
                    {code, m_bill->head().text("CARDNO")});
    // A record without fields adds nothing, and the empty map is how the rest of the class
    // recognises that no member row is there.
    for (int i = 0; i < rec.count(); ++i) m_member.insert(rec.fieldName(i), rec.value(i));
}

void CashierDesk::LoadBillLines()
{
    // A new bill has no stored rows to read back, so its draft is left alone. For a stored bill
    // the reload drops unsaved edits.
    if (!m_bill || m_bill->state() == SalesBill::State::New) return;
    openStored(m_bill->billNo());
}

CashierDesk::Actions CashierDesk::ApplyBillState() const
{
    Actions a;
    if (!m_bill) return a;
    // A settled bill allows nothing but its undo, so none of the member rules below are reached.
    if (m_bill->state() == SalesBill::State::Settled) {
        // Locked: no member or count queries either.
        a.undo = true;
        return a;
    }
    const bool pending = m_bill->hasPendingChanges();
    // Off while the current bill is itself new: one unsaved bill has to be held or dropped before
    // another number is drawn.
    a.newBill = m_bill->state() != SalesBill::State::New;
    a.editable = true;
    a.discard = pending;
    a.hold = pending || m_afterCancel; // both "挂单" on after a cancellation
    a.settle = a.merge = a.remove = true;
    a.memberQuery = m_bill->head().text("KH_TYPE") == SalesBill::CustomerMember && !m_member.isEmpty();
    // With no member the kind is an empty string, which switches the count query off and leaves
    // the reduction on. Kind 1002 is the reverse: counts can be queried, but no reduction can be
    // given.
    const QString kind = m_member.value(QStringLiteral("KLB")).toString();
    a.countQuery = kind == QLatin1String("1001") || kind == QLatin1String("1002");
    a.reduction = kind != QLatin1String("1002");
    return a;
}

// ---- the lifecycle -----------------------------------------------------------------

QString CashierDesk::NextManualNo(const QSqlDatabase &db)
{
    // Continues from the bill with the highest ID, not from the largest manual number. "0012"
    // gives "13", so leading zeros are lost; "A7" or an empty number gives "1". Uniqueness is not
    // tested here but in Btn_JSClick, when SGDNO is on.
    const QString last = Db::Scalar(db, QStringLiteral("SELECT M_SDNO FROM XS_DAN ORDER BY ID DESC LIMIT 1")).toString();
    bool whole = false;
    const qint64 n = last.trimmed().toLongLong(&whole);
    return QString::number((whole ? n : 0) + 1);
}

void CashierDesk::BtnNewClick()
{
    // The button state is tested again because holding, settling and the bed board also call this
    // method directly. MayLeaveBill then gives the cashier the chance to keep an unsaved draft.
    if (!ApplyBillState().newBill || !MayLeaveBill()) return;
    // The number is drawn before the current bill is closed, so failing to get one leaves that
    // bill on screen. It is provisional: claimBill may replace it when the bill is saved.
    const QString number = DM->GetNewDanNo(4);
    if (number.isEmpty()) {
        ShowWarning(QStringLiteral("取不到新的单据号码，请稍后再试。"));
        return;
    }
    closeBill();
    m_bill = SalesBill::Create(number);
    MakeWalkIn();
    if (DM->AutoManualNo == Yes) m_bill->head().set("M_SDNO", NextManualNo(m_db));
}

void CashierDesk::MakeWalkIn()
{
    // Turns the current bill into a walk-in bill. Stored lines stay and keep their prices; unsaved
    // ones go, because they may have been priced for the member being removed.
    if (!m_bill) return;
    m_member.clear();
    // Lines not yet stored are dropped.
    for (SalesBill::LineKind kind : {SalesBill::Service, SalesBill::Product})
        for (int i = int(m_bill->lines(kind).size()) - 1; i >= 0; --i)
            if (m_bill->lines(kind)[i].state() == BillRow::State::New) m_bill->removeLine(kind, i);
    // Runs from the end because removing an entry shifts the later ones down; counting upward
    // would skip the entry after each removed one.
    for (int i = int(m_bill->consumables().size()) - 1; i >= 0; --i)
        if (m_bill->consumables()[i].state() == BillRow::State::New) m_bill->removeConsumable(i);
    BillRow &head = m_bill->head();
    // SY_XB chooses the default sex: "0" gives 1001 and any other value gives 1002. The text
    // fields are set to QString(""), which is empty but not null.
    const bool women = DM->GetSysParam(QStringLiteral("SY_XB"), QStringLiteral("0")) != QLatin1String("0");
    head.set("KH_TYPE", SalesBill::CustomerWalkIn);
    head.set("KH_NAME", QString(""));
    head.set("KH_SEX", women ? QStringLiteral("1002") : QStringLiteral("1001"));
    head.set("KH_TEL", QString(""));
    head.set("CARDNO", QString(""));
    head.set("KH_ID", QString(""));
    head.set("KH_QK", 0);
    m_cardEntry.clear();
}

// Returns false, after a warning, when the draft itself is not fit to store; database errors and a
// bill changed elsewhere are thrown. Callers must treat the two differently. The settlements call
// this with their own Transaction already open, and commit theirs afterwards.
bool CashierDesk::SaveHead()
{
    if (!m_bill) return false;
    // A line without an item is dropped (a stored one gets its stored values
    // back) and the save abandoned.
    for (SalesBill::LineKind kind : {SalesBill::Service, SalesBill::Product}) {
        // Stops at the first blank line it meets, counting from the end, so a draft with two blank
        // lines needs two further attempts before it is stored.
        for (int i = int(m_bill->lines(kind).size()) - 1; i >= 0; --i) {
            BillRow &line = m_bill->line(kind, i);
            if (!line.text("BM").isEmpty()) continue;
            ShowWarning(EmptyItemText);
            if (line.state() == BillRow::State::New)
                m_bill->removeLine(kind, i);
            else
                line.revert();
            return false;
        }
    }
    // Consumables alone do not make a bill: at least one service or product line is required.
    if (m_bill->lines(SalesBill::Service).isEmpty() && m_bill->lines(SalesBill::Product).isEmpty()) {
        ShowWarning(EmptyBillText);
        return false;
    }
    // The write works on a copy: the draft changes only once it stands.
    SalesBill work = *m_bill;
    // Totals are worked out again on the copy, so the stored head agrees with the lines even if an
    // edit did not refresh them.
    work.UpdateTotals();
    BillRow &head = work.head();
    // Set on every save, so both fields tell when and by whom the bill was last stored, and not
    // who opened it.
    head.set("RU_DATE", DateUtil::NowText());
    head.set("RU_MAN", DM->CurUser);
    // Walk-in bills may reach this point with no customer counts; zero is stored instead of null,
    // while counts already entered are kept.
    if (head.isNull("C_MK")) head.set("C_MK", 0);
    if (head.isNull("C_WK")) head.set("C_WK", 0);
    Transaction t(m_db);
    // The claim comes before the first write, because it may change the number under which spots
    // are taken and lines are stored.
    claimBill(work);
    // A settlement has already set DSTATUS to settled and freed the spots before it calls
    // SaveHead. Without this test the bill would take its bed and tag again.
    if (head.text("DSTATUS") == SalesBill::StateOpen) occupySpots(work);
    work.Write(m_db);
    // Committed before the draft is replaced: if the commit throws, m_bill still holds the values
    // from before the save.
    t.commit();
    m_bill = std::move(work);
    return true;
}

void CashierDesk::claimBill(SalesBill &bill)
{
    // Copied before Claim, which may give the bill another number. If the draft was 0007 and the
    // claim makes it 0008, a note naming both is queued; an unchanged number queues nothing.
    const QString provisional = bill.billNo();
    bill.Claim(m_db);
    if (bill.billNo() != provisional) m_saveNotes << TDM::RenumberedText(provisional, bill.billNo());
}

void CashierDesk::showSaveNotes()
{
    // The queue is emptied before the first message appears, so no note is shown twice, even if a
    // message leads back here. Notes wait until the save stands, since a rollback makes them
    // untrue.
    for (const QString &note : std::exchange(m_saveNotes, {})) ShowInfo(note);
}

void CashierDesk::refusedAsChanged(const BillChanged &e, const QString &billNo)
{
    // The notes describe a write that was rolled back, so they are dropped. The stored bill
    // replaces the draft before the warning, and the cashier reads the message with the current
    // values in view.
    m_saveNotes.clear();
    showStored(billNo);
    ShowWarning(e.message());
}

void CashierDesk::occupySpots(SalesBill &bill)
{
    BillRow &head = bill.head();
    // Bed and tag follow the same steps; each pair couples the ID column with the column holding
    // the name shown. The caller passes its working copy inside a transaction, so a spot lost here
    // reaches the draft only if the save succeeds.
    for (const auto &[column, name] : {std::pair{"CWID", "FJCW"}, std::pair{"SPID", "SP"}}) {
        const QString now = IdText(head, column);
        const QString before = StoredIdText(head, column);
        // With stored bed 3 and draft bed 5, bed 3 is released first and bed 5 is then requested.
        // An unchanged bed is not released but is still requested below, which confirms that this
        // bill holds it.
        if (!before.isEmpty() && before != now) BedBoard::ReleaseFor(m_db, before.toLongLong(), bill.billNo());
        if (now.isEmpty() || BedBoard::Occupy(m_db, now.toLongLong(), bill.billNo())) continue;
        // Another bill holds it now: this bill goes on without it.
        head.set(column, QVariant());
        // The name is cleared with the ID, so the bill does not show a bed or tag that it does not
        // hold.
        head.set(name, QString(""));
        m_saveNotes << BedBoard::TakenByOtherText(QLatin1String(column) == QLatin1String("CWID"));
    }
}

// Holds the bill as open. With nothing to save it skips the write but still offers the receipt and
// opens the next bill, so it also serves to print a bill that is already held. False means that
// the bill was not held.
bool CashierDesk::Btn_GdClick()
{
    if (!m_bill) return false;
    if (m_bill->state() == SalesBill::State::Settled) {
        ShowWarning(SettledNoChangeText);
        return false;
    }
    if (m_bill->hasPendingChanges()) {
        // Remembered because DSTATUS has to be set before SaveHead reads it; a refused save puts
        // it back, so the draft does not keep a status it was never stored with.
        const QString previous = m_bill->head().text("DSTATUS");
        m_bill->head().set("DSTATUS", SalesBill::StateOpen);
        bool saved = false;
        m_saveNotes.clear();
        try {
            saved = SaveHead();
        } catch (const BillChanged &e) {
            // No status is restored here: the draft is discarded and the bill is shown as it is
            // stored now.
            refusedAsChanged(e, m_bill->billNo());
            return false;
        } catch (const AppError &e) {
            m_bill->head().set("DSTATUS", previous);
            ShowWarning(NotHeldText(e));
            return false;
        }
        if (!saved) {
            m_bill->head().set("DSTATUS", previous);
            return false;
        }
        // Reads the bill back before the messages and the receipt, so both refer to the stored
        // rows and the number the bill finally received.
        showStored(m_bill->billNo());
        showSaveNotes();
        ShowInfo(HeldText);
    }
    if (DM->GetSysParam(QStringLiteral("CK_PGD"), QStringLiteral("0")) == Yes && AskYes(Receipts::HeldBillQuestion))
        printReceipt(Receipts::Pages::BySettings, TicketJob::Output::Print);
    // Comes last because it replaces the current bill, which the receipt above still needs.
    if (DM->GetSysParam(QStringLiteral("SY_ZDKD"), QStringLiteral("0")) == Yes) BtnNewClick();
    return true;
}

// The bill list read again when one is shown; a failed read keeps the rows
// already listed.
void CashierDesk::reloadList()
{
    try {
        if (m_listed) {
            m_bills->reload();
            // Rows are looked up by bill number among the loaded ones, so the rest must be fetched
            // or a bill further down would not be found.
            m_bills->fetchAll();
        }
    } catch (const DbError &) {
    }
}

void CashierDesk::showStored(const QString &billNo)
{
    // The list is read again; the bill is current, also when the list's
    // period does not hold it.
    reloadList();
    // This also sets m_row to -1, which stays when no row matches: the bill is then current
    // without a selected row.
    closeBill();
    for (int r = 0; r < m_bills->rowCountLoaded(); ++r)
        if (m_bills->value(r, QStringLiteral("DNO")).toString() == billNo) m_row = r;
    openStored(billNo);
}

void CashierDesk::BtnUndoClick()
{
    // Drops the draft without a question. What becomes current is the last listed bill, read from
    // the database, which need not be the one that was being edited.
    SelectLastBill();
}

bool CashierDesk::BtnDeleteClick()
{
    // A bill that was never stored needs no database work: after the question it is dropped by
    // selecting another one. For a stored bill the spots, lines, log entry and head are handled in
    // one transaction.
    if (!m_bill) return false;
    if (m_bill->state() == SalesBill::State::Settled) {
        ShowWarning(SettledNoDeleteText);
        return false;
    }
    if (!AskYes(DeleteQuestion)) return false;
    // Copied because the number is still needed for the queries and for the refusal, which closes
    // the current bill.
    const QString billNo = m_bill->billNo();
    if (m_bill->state() != SalesBill::State::New) {
        try {
            Transaction t(m_db);
            // The stored head, read inside the write: settled or changed
            // meanwhile at another counter, it stays.
            m_bill->Claim(m_db);
            // Read after the claim and from the table, so the spots freed and the card and amount
            // logged are the stored ones, not unsaved edits. If the row is gone, nothing is
            // deleted and the list is simply read again.
            SqlQuery q(m_db, QStringLiteral("SELECT CWID, SPID, CARDNO, M_YS FROM XS_DAN WHERE DNO = ?"));
            q.add(billNo).exec();
            if (q.next()) {
                Settlement::FreeBedAndTagById(m_db, q.value(0), q.value(1), billNo);
                // Lines and consumables go before the head they refer to through DNO, so the head
                // is never missing while its rows remain.
                Db::Exec(m_db, QStringLiteral("DELETE FROM XS_CPS WHERE DNO = ?"), {billNo});
                Db::Exec(m_db, QStringLiteral("DELETE FROM XS_XHS WHERE DNO = ?"), {billNo});
                DM->WriteLog(QStringLiteral("删除收银单据：") + billNo + QStringLiteral(" 会员卡号:") +
                             q.value(2).toString() + QStringLiteral(" 金额:") +
                             Rounding::PlainText(q.value(3).toDouble()));
                Db::Exec(m_db, QStringLiteral("DELETE FROM XS_DAN WHERE DNO = ?"), {billNo});
            }
            t.commit();
        } catch (const BillChanged &e) {
            // For a bill settled meanwhile the general text is replaced by the one about deleting;
            // any other change keeps its own message.
            refusedAsChanged(e.message() == SalesBill::SettledMeanwhileText ? BillChanged(SettledNoDeleteText) : e,
                             billNo);
            return false;
        } catch (const DbError &e) {
            ShowWarning(e.notDoneText());
            return false;
        }
        // Needed for stored bills only, since a new bill has no row in the list. It must precede
        // SelectLastBill, which could otherwise pick the deleted row.
        reloadList();
    }
    SelectLastBill();
    return true;
}

bool CashierDesk::MayLeaveBill() const
{
    // True means that the bill may be left. A new bill with just a typed name leaves silently;
    // with one service line it asks; a held bill asks after any pending change, even to its head
    // alone.
    const SalesBill *bill = m_bill ? &*m_bill : nullptr;
    if (!bill || bill->state() == SalesBill::State::Settled || !bill->hasPendingChanges()) return true;
    // A new bill's head alone (the defaults, a typed name) is no work yet.
    const bool typed = !bill->lines(SalesBill::Service).isEmpty() || !bill->lines(SalesBill::Product).isEmpty() ||
                       !bill->removedRows().isEmpty() || bill->state() == SalesBill::State::Held;
    // AskDiscard returning true means that the cashier gives the draft up; nothing is saved or
    // dropped here, that is left to the caller.
    return !typed || AskDiscard(QStringLiteral("单据尚未保存，是否放弃？"));
}

bool CashierDesk::BtnUpOneLevelClick()
{
    // Asked before the picker opens, so nobody chooses a bill and is then stopped by the unsaved
    // one.
    if (!MayLeaveBill()) return false;
    QString billNo;
    QDate day;
    if (!m_prompts.PickHeldBill(&billNo, &day) || billNo.isEmpty()) return false;
    // The picked day serves as both ends of the period, and a refused search is reported through
    // the return value.
    return BTN_SEL_TDClick(BillQuery::Criterion::BillNo, billNo, day, day);
}

void CashierDesk::OpenFromBoard(const BoardHandOff &handOff)
{
    if (!handOff.billNo.isEmpty()) {
        // By its number alone: a bill held on another day is found too.
        runList(BillQuery::BillStatement(BillQuery::Criterion::BillNo, handOff.billNo, QDate(1900, 1, 1),
                                         QDate(9999, 12, 30)));
        return;
    }
    // Without a bed or tag there is nothing to put on a bill, so a new one is opened only if
    // SY_ZDKD asks for automatic bills.
    const bool spot = !handOff.bedId.isEmpty() || !handOff.tagId.isEmpty();
    if (!spot && DM->GetSysParam(QStringLiteral("SY_ZDKD"), QStringLiteral("0")) != Yes) return;
    BtnNewClick();
    if (!m_bill) return;
    BillRow &head = m_bill->head();
    // The spot is just noted on the draft here. It is taken in occupySpots when the bill is
    // stored, and may by then belong to another bill.
    head.set("FJCW", handOff.bedName);
    head.set("SP", handOff.tagName);
    // An absent spot is stored as null, not as "", because an ID column is turned into a number
    // whenever its text is not empty.
    head.set("CWID", handOff.bedId.isEmpty() ? QVariant() : QVariant(handOff.bedId));
    head.set("SPID", handOff.tagId.isEmpty() ? QVariant() : QVariant(handOff.tagId));
}

// ---- member identification --------------------------------------------------------------

void CashierDesk::setCardEntry(const QString &typed)
{
    m_cardEntry = CardPassword::CleanCardText(typed);
}

QVariantMap CashierDesk::readMember(bool byId, const QVariant &key) const
{
    // No matching row gives an empty map, which callers test with isEmpty. By card number the
    // lowest ID wins if several rows carry the same card.
    QVariantMap row;
    SqlQuery q(m_db, byId ? QStringLiteral("SELECT * FROM KKH_V WHERE ID = ?")
                          : QStringLiteral("SELECT * FROM KKH_V WHERE CARDNO = ? ORDER BY ID LIMIT 1"));
    q.add(key).exec();
    if (!q.next()) return row;
    const QSqlRecord rec = q.query().record();
    for (int i = 0; i < rec.count(); ++i) row.insert(rec.fieldName(i), q.value(i));
    return row;
}

void CashierDesk::CustomersFromSex(BillRow &head, bool keepOthers)
{
    // 1001 sets the counts C_MK and C_WK to 1 and 0, and 1002 sets them to 0 and 1. With any other
    // value keepOthers decides: true leaves the counts alone, false sets both to 0.
    const QString sex = head.text("KH_SEX");
    if (sex == QLatin1String("1001")) {
        head.set("C_MK", 1);
        head.set("C_WK", 0);
    } else if (sex == QLatin1String("1002")) {
        head.set("C_MK", 0);
        head.set("C_WK", 1);
    } else if (!keepOthers) {
        head.set("C_MK", 0);
        head.set("C_WK", 0);
    }
}

void CashierDesk::appendService(const QString &code)
{
    // The line must exist before it is priced, because pricing works on an index; the added line
    // is the last one, hence size minus one.
    m_bill->addLine(SalesBill::Service).set("BM", code);
    PriceServiceLine(int(m_bill->lines(SalesBill::Service).size()) - 1, code);
}

// Resolves what was typed to a single card number and hands that to IdentifyMember, which does the
// actual checks. The typed text may be a phone number, a short code, a card number or an inner
// number.
bool CashierDesk::LookupCard()
{
    if (!m_bill) return false;
    if (m_cardEntry.isEmpty()) {
        ShowWarning(EnterCardText);
        return false;
    }
    // The state binds the phone only: a lost card's member is still found
    // by short code, card or inner number, and identification refuses it.
    SqlQuery q(m_db, QStringLiteral("SELECT ID, CARDNO FROM BASE_KH "
                                    "WHERE (KST = 1 AND TEL = ?) OR FPY = ? OR CARDNO = ? OR ICNO = ? ORDER BY ID"));
    // The same text is bound four times, once for each placeholder, in the order in which they
    // stand in the query.
    q.add(m_cardEntry).add(m_cardEntry).add(m_cardEntry).add(m_cardEntry).exec();
    QVariantList ids;
    QString cardNo;
    while (q.next()) {
        ids << q.value(0);
        // Overwritten by each row, so the value is meaningful only when exactly one row matched;
        // with several, the picker below supplies the number.
        cardNo = q.value(1).toString();
    }
    if (ids.isEmpty()) {
        ShowWarning(NoSuchCardText);
        m_cardEntry.clear();
        return false;
    }
    if (ids.size() > 1) {
        // The picker is limited to the IDs found. Cancelling it keeps the typed text, whereas an
        // unknown card clears it.
        const auto [sql, values] = MemberSearch::RowsStatement(ids);
        FoundMember found;
        if (!m_prompts.FindMember(MemberSearch::CallerQuery, sql, values, &found) || found.cardNo.isEmpty())
            return false;
        cardNo = found.cardNo;
    }
    m_cardEntry = cardNo;
    return IdentifyMember();
}

// Identifies the member in steps: find the card, check expiry and least balance, let the cashier
// pick an affiliated card, ask for the password, and then fill in the head and prices. A refusal
// before the member is set leaves the bill marked as walk-in.
bool CashierDesk::IdentifyMember()
{
    if (!m_bill || m_bill->state() == SalesBill::State::Settled) return false;
    if (m_cardEntry.isEmpty()) {
        ShowWarning(EnterCardText);
        return false;
    }
    // The bill becomes a walk-in bill until the member stands.
    BillRow &head = m_bill->head();
    // Cleared before the lookup, so a failed attempt cannot leave the previous member's card, name
    // or phone on the bill.
    head.set("CARDNO", QString(""));
    head.set("KH_NAME", QString(""));
    head.set("KH_SEX", QString(""));
    head.set("KH_TYPE", SalesBill::CustomerWalkIn);
    head.set("KH_TEL", QString(""));
    m_member.clear();
    try {
        const bool byInner = DM->GetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("0")) == Yes;
        // Just active cards are accepted. This is where a card that LookupCard found in another
        // state is turned away, with the same message as an unknown one.
        const QVariant id = FindMainCardId(m_db, m_cardEntry, CardStates::Active, byInner);
        QVariantMap row = id.isValid() ? readMember(true, id) : QVariantMap();
        if (row.isEmpty()) {
            m_cardEntry.clear();
            ShowWarning(NoSuchCardText);
            return false;
        }
        // "0" means no expiry. Other values are compared as text, which orders yyyy-MM-dd dates
        // correctly: a card valid to 2024-05-01 still works on that day and is refused on
        // 2024-05-02. An empty value sorts before any date and so counts as expired.
        const QString validTo = row.value(QStringLiteral("VKK")).toString();
        if (validTo != QLatin1String("0") && validTo < Today()) {
            m_cardEntry.clear();
            ShowWarning(ExpiredText);
            return false;
        }
        const QString kind = row.value(QStringLiteral("KLB")).toString();
        // Applies to kinds 1001 and 1005 while SY_DKYE is on. The test is strict, so a balance
        // that rounds to exactly the limit passes.
        if (DM->GetSysParam(QStringLiteral("SY_DKYE"), QStringLiteral("0")) == Yes &&
            (kind == QLatin1String("1001") || kind == QLatin1String("1005"))) {
            const int least = TicketPrint::WholeNumber(DM->GetSysParam(QStringLiteral("DKYE"), QStringLiteral("0")));
            if (Rounding::RoundHalfUp(row.value(QStringLiteral("KYE")).toDouble()) < least) {
                ShowWarning(QStringLiteral("此会员卡卡余额低于：") + QString::number(least) + QStringLiteral("元不能消费"));
                m_cardEntry.clear();
                return false;
            }
        }
        // A main card with affiliated cards: the cashier picks the card; the
        // chosen one is taken as it is.
        if (Db::Scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE KZ = 1 AND ZCARDNO = ?"), {m_cardEntry})
                .toInt() > 0) {
            // Closing the picker, or choosing a card whose row cannot be read, keeps the main
            // card's row. The expiry and balance checks above are not repeated for the chosen
            // card.
            QString chosen = m_cardEntry;
            if (m_prompts.ChooseCard(&chosen)) {
                m_cardEntry = chosen;
                const QVariantMap other = readMember(false, chosen);
                if (!other.isEmpty()) row = other;
            }
        }
        const QString cardNo = row.value(QStringLiteral("CARDNO")).toString();
        const QString password = row.value(QStringLiteral("CARDPWD")).toString();
        // With the setting at "1" the password is asked here; at "0" countCardConfirmed asks for
        // it at settlement. A member without a password is not asked.
        if (DM->AskCardPwdFirst == Yes && !password.isEmpty() && !m_prompts.AskCardPassword(cardNo, password))
            return false;

        // The warnings by card kind do not stop identification.
        const QString cardKind = row.value(QStringLiteral("KLB")).toString();
        if (cardKind == QLatin1String("1001")) {
            // The two reminders treat equality differently: a balance that rounds to its threshold
            // stays silent, while a count equal to its threshold is announced. With TX_KYC at 3,
            // three remaining counts already bring the message.
            const double balance = row.value(QStringLiteral("KYE")).toDouble();
            if (Rounding::RoundHalfUp(balance) < TicketPrint::WholeNumber(DM->GetSysParam(QStringLiteral("TX_KYE"), QStringLiteral("0"))))
                ShowInfo(BalanceLowText(balance));
        } else if (cardKind == QLatin1String("1002")) {
            const qint64 counts = row.value(QStringLiteral("JCC")).toLongLong();
            if (TicketPrint::WholeNumber(DM->GetSysParam(QStringLiteral("TX_KYC"), QStringLiteral("0"))) >= counts)
                ShowInfo(QStringLiteral("此会员卡余次仅剩：") + QString::number(counts) + QStringLiteral("次"));
        }

        // From here on the member stands. The row and KH_TYPE must both be set before the lines
        // are priced, because PricingCard returns no card if either is missing.
        m_member = row;
        head.set("CARDNO", cardNo);
        head.set("KH_QK", 1);
        head.set("KH_ID", row.value(QStringLiteral("HBM")));
        head.set("KH_NAME", row.value(QStringLiteral("HNAME")).toString());
        head.set("KH_SEX", row.value(QStringLiteral("SEX")).toString());
        head.set("KH_TYPE", SalesBill::CustomerMember);
        head.set("KH_TEL", row.value(QStringLiteral("TEL")).toString());
        m_cardEntry.clear();
        CustomersFromSex(head, false);
        // Lines already on the bill are priced again for the member; the
        // member's usual items follow as new lines.
        if (!m_bill->lines(SalesBill::Service).isEmpty() || !m_bill->lines(SalesBill::Product).isEmpty())
            RepriceLinesForMember();
        // Each usual item becomes a line of its own, even if the bill already has that item. They
        // are added after the repricing, as appendService prices them for the member itself.
        for (const char *column : {"KCYXM1", "KCYXM2", "KCYXM3", "KCYXM4"}) {
            const QString item = row.value(QLatin1String(column)).toString();
            if (!item.isEmpty()) appendService(item);
        }
        return true;
    } catch (const DbError &e) {
        // Logged without a message to the cashier; the caller learns of it through the false
        // result alone.
        ErrorLog::write(e.message());
        return false;
    }
}

bool CashierDesk::BtnFindMemberClick()
{
    if (!m_bill || m_bill->state() == SalesBill::State::Settled) return false;
    FoundMember found;
    if (!m_prompts.FindMember(MemberSearch::AllMainCards, {}, {}, &found)) return false;
    // A result with a card goes through the full identification and its checks. One without a card
    // is a known person but not a paying member, so just the contact details are copied.
    if (!found.cardNo.isEmpty()) {
        m_cardEntry = found.cardNo;
        return IdentifyMember();
    }
    // Must run before the fields are filled, since it blanks phone and name. It also removes
    // unsaved lines.
    MakeWalkIn();
    BillRow &head = m_bill->head();
    head.set("KH_TEL", found.tel);
    head.set("KH_NAME", found.name);
    head.set("KH_SEX", found.sex);
    return true;
}

bool CashierDesk::ReadICCard()
{
    if (!m_bill || m_bill->state() == SalesBill::State::Settled) return false;
    // Returns without a message, because with a reader that does not use the library there is
    // nothing to read here.
    if (!Devices::CardReaderUsesLibrary(DM->GetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("0")))) return false;
    QString cardNo;
    // Success is 0, but an empty number is treated as a failed read too, so a blank entry never
    // reaches the lookup.
    if (ICCardMaking::ReadCardNumber(*DM, cardNo) != 0 || cardNo.isEmpty()) {
        ShowWarning(ReadCardFailedText);
        return false;
    }
    m_cardEntry = CardPassword::CleanCardText(cardNo);
    return IdentifyMember();
}

// True means that settlement must stop. SettlementDebtCheck returns the opposite sense.
bool CashierDesk::CheckMemberDebt(const QString &cardNo)
{
    double debt = 0;
    try {
        // Adds the debts of settled bills and those in the card log. UNION ALL matters: two debts
        // of 50 make 100, while a plain UNION would merge the equal rows and report 50. Without
        // any debt SUM gives null, which reads as 0.
        debt = Db::KeptValues(m_db,
                           QStringLiteral("SELECT SUM(D) FROM (SELECT COALESCE(M_KQ, 0) AS D FROM XS_DAN "
                                          "WHERE CARDNO = ? AND DSTATUS = '1002' AND M_KQ > 0 "
                                          "UNION ALL SELECT KQKM FROM KHCARD_LOG WHERE CARDNO = ? AND KQKM > 0)"),
                           {cardNo, cardNo})
                   .value(0)
                   .toDouble();
    } catch (const DbError &e) {
        // A failed read is logged and then treated as no debt, so the settlement goes on.
        ErrorLog::write(e.message());
        return false;
    }
    if (Rounding::RoundHalfUp(debt) <= 0) return false;
    const QString amount = QStringLiteral("此会员欠款 ") + Rounding::PlainText(debt);
    // With QK on, the debt blocks outright; otherwise the cashier decides, and the negation below
    // turns a yes into "do not stop".
    if (DM->GetSysParam(QStringLiteral("QK"), QStringLiteral("0")) == Yes) {
        ShowWarning(amount + QStringLiteral(" 元,不允许结算"));
        return true;
    }
    return !AskYes(amount + QStringLiteral(" 元,是否允许结算 ？"));
}

// ---- pricing and totals -----------------------------------------------------------

LinePricing &CashierDesk::pricing()
{
    // Created on first use and then kept, so pricing and settlement work with the same object.
    if (!m_pricing) m_pricing = std::make_unique<LinePricing>(m_db);
    return *m_pricing;
}

namespace {
// The card a line is priced for: the member's, or none for a walk-in bill
// (also a member's bill whose card row is gone).
std::optional<LinePricing::Card> PricingCard(const SalesBill &bill, const QVariantMap &member)
{
    // Both conditions are needed: a walk-in bill may follow a member in the same session, and a
    // member's bill may have lost its row.
    if (bill.head().text("KH_TYPE") != SalesBill::CustomerMember || member.isEmpty()) return std::nullopt;
    return LinePricing::Card::FromMember(member);
}
} // namespace

bool CashierDesk::PriceServiceLine(int index, const QString &code)
{
    if (!m_bill || index < 0 || index >= m_bill->lines(SalesBill::Service).size()) return false;
    const std::optional<LinePricing::Card> card = PricingCard(*m_bill, m_member);
    // Taken before pricing overwrites the line, so totalChanged can see whether the commissions
    // need recalculating. They are done before the bill's totals are refreshed.
    const QVariant before = m_bill->lines(SalesBill::Service)[index].value("CP_HJ");
    const bool priced = pricing().PriceServiceLine(*m_bill, index, code, card ? &*card : nullptr) ==
                        LinePricing::Result::Priced;
    totalChanged(SalesBill::Service, index, before);
    m_bill->UpdateTotals();
    return priced;
}

bool CashierDesk::PriceProductLine(int index, const QString &code)
{
    if (!m_bill || index < 0 || index >= m_bill->lines(SalesBill::Product).size()) return false;
    const std::optional<LinePricing::Card> card = PricingCard(*m_bill, m_member);
    const LinePricing::Result r = pricing().PriceProductLine(*m_bill, index, code, card ? &*card : nullptr);
    // A refused product is removed again after the warning, so the indices of later product lines
    // move down by one. The totals are refreshed either way.
    if (r == LinePricing::Result::Refused) {
        ShowWarning(LinePricing::CountCardNoProducts);
        m_bill->removeLine(SalesBill::Product, index);
    }
    m_bill->UpdateTotals();
    return r == LinePricing::Result::Priced;
}

void CashierDesk::RepriceLinesForMember()
{
    if (!m_bill) return;
    const std::optional<LinePricing::Card> card = PricingCard(*m_bill, m_member);
    if (!card) return;
    // All totals are noted first because the repricing changes the lines in place. Afterwards each
    // is compared by index, which relies on the repricing keeping the number and order of the
    // service lines.
    QVariantList before;
    for (const BillRow &line : m_bill->lines(SalesBill::Service)) before << line.value("CP_HJ");
    pricing().RepriceLinesForMember(*m_bill, *card);
    for (int i = 0; i < before.size(); ++i) totalChanged(SalesBill::Service, i, before[i]);
    m_bill->UpdateTotals();
}

void CashierDesk::LineValuesChanged(SalesBill::LineKind kind, int index)
{
    if (!m_bill || index < 0 || index >= m_bill->lines(kind).size()) return;
    // The total before the edit is kept, because UpdateLineTotal replaces it and the commissions
    // follow just a real change.
    const QVariant before = m_bill->lines(kind)[index].value("CP_HJ");
    LinePricing::UpdateLineTotal(*m_bill, kind, index);
    totalChanged(kind, index, before);
    m_bill->UpdateTotals();
}

QString CashierDesk::BalanceLowText(double balance)
{
    return QStringLiteral("此会员卡余额仅剩：") + Rounding::PlainText(Rounding::ToCent(balance)) + QStringLiteral("元");
}

bool CashierDesk::SetReduction(const QString &text)
{
    if (!m_bill) return false;
    BillRow &head = m_bill->head();
    // Empty text means no reduction. With a total of 80, "80" is accepted and "80.01" is refused,
    // as 8001 cents exceed 8000. A refused entry sets the reduction to 0 and does not bring back
    // the earlier one.
    const QString t = text.trimmed();
    const std::optional<double> value = t.isEmpty() ? std::optional<double>(0.0) : Rounding::TypedAmount(t, 0, 999999);
    // A reduction above the total would make the amount due negative.
    const bool refused = !value || Rounding::ToCents(*value) > Rounding::ToCents(head.number("M_HJ"));
    if (refused) ShowWarning(ReductionRefusedText);
    head.set("M_YH", refused ? 0.0 : *value);
    m_bill->UpdateTotals();
    return !refused;
}

// ---- commissions at sale ---------------------------------------------------------------

void CashierDesk::totalChanged(SalesBill::LineKind kind, int index, const QVariant &before)
{
    // Product lines are left out, and so is an edit that ends in the same total, for example twice
    // the quantity at half the price; existing commissions are then untouched.
    if (kind == SalesBill::Service && m_bill->lines(kind)[index].value("CP_HJ") != before) RecalcAllCommissions(index);
}

namespace {
// The card type the rules are looked up by: the member's on a member's bill;
// none on a walk-in bill, which never reads card rules.
std::optional<QString> CommissionCardType(const SalesBill &bill, const QVariantMap &member)
{
    // No value and an empty text differ: the first marks a walk-in bill, the second a member's
    // bill whose card type could not be read.
    if (bill.head().text("KH_TYPE") != SalesBill::CustomerMember) return std::nullopt;
    return member.value(QStringLiteral("KBM")).toString();
}
} // namespace

void CashierDesk::CalcServiceCommission(int index, int slot)
{
    if (!m_bill || index < 0 || index >= m_bill->lines(SalesBill::Service).size()) return;
    if (!m_commissions) m_commissions = std::make_unique<SaleCommission>(m_db);
    // The settings are loaded for each call, so a changed rule applies to the next calculation
    // without reopening the desk.
    m_commissions->CalcServiceCommission(*m_bill, index, slot, CommissionCardType(*m_bill, m_member),
                                         SaleCommission::Settings::Load());
}

void CashierDesk::RecalcAllCommissions(int index)
{
    if (!m_bill || index < 0 || index >= m_bill->lines(SalesBill::Service).size()) return;
    if (!m_commissions) m_commissions = std::make_unique<SaleCommission>(m_db);
    m_commissions->RecalcAllCommissions(*m_bill, index, CommissionCardType(*m_bill, m_member),
                                        SaleCommission::Settings::Load());
}

void CashierDesk::StaffChanged(SalesBill::LineKind kind, int index, int slot)
{
    if (!m_bill || index < 0 || index >= m_bill->lines(kind).size()) return;
    // A service recalculates just the slot whose staff changed. A product has no such rule lookup
    // here: its shares are divided anew, and only while SY_FXBL is on.
    if (kind == SalesBill::Service) {
        CalcServiceCommission(index, slot);
    } else if (DM->GetSysParam(QStringLiteral("SY_FXBL"), QStringLiteral("0")) == Yes) {
        SaleCommission::SplitProductShares(m_bill->line(kind, index));
    }
}

void CashierDesk::TotalEdited(SalesBill::LineKind kind, int index)
{
    if (!m_bill || index < 0 || index >= m_bill->lines(kind).size()) return;
    // The typed total is kept as it is, so the line's total is not worked out again as in
    // LineValuesChanged. The old value is no longer known at this point, hence the unconditional
    // recalculation.
    if (kind == SalesBill::Service) RecalcAllCommissions(index);
    m_bill->UpdateTotals();
}

// ---- receipts -----------------------------------------------------------------

bool CashierDesk::printReceipt(Receipts::Pages pages, TicketJob::Output output)
{
    // All receipt kinds end here. A read error is shown and nothing is printed; otherwise the
    // result is that of the print prompt.
    if (!m_bill) return false;
    TicketJob job;
    try {
        loadMember(); // the member's balance, points and counts as stored now
        job = Receipts::Job(m_db, *m_bill, m_member, pages, output);
    } catch (const DbError &e) {
        ShowWarning(e.notDoneText());
        return false;
    }
    return m_prompts.PrintTicket(job);
}

bool CashierDesk::PrintReceipt()
{
    return printReceipt(Receipts::Pages::BySettings, TicketJob::Output::Print);
}

bool CashierDesk::PreviewReceipt()
{
    return printReceipt(Receipts::Pages::BySettings, TicketJob::Output::Preview);
}

bool CashierDesk::PrintStaffCopy()
{
    return printReceipt(Receipts::Pages::StaffCopy, TicketJob::Output::Print);
}

bool CashierDesk::ReceiptAfterSettlement()
{
    if (!m_bill) return false;
    // "1" prints without asking, "0" asks first, and any other value prints nothing.
    const QString mode = DM->ReceiptPrintMode;
    if (mode == Yes || (mode == QLatin1String("0") && AskYes(Receipts::AfterSettlementQuestion))) return PrintReceipt();
    return false;
}

// ---- payment ----------------------------------------------------------------------------

bool CashierPrompts::TakePayment(PaymentModel &)
{
    // The default stands for a cancelled payment, so prompts that do not override it can never
    // settle a bill through the payment dialog.
    return false;
}

bool CashierDesk::TakePayment()
{
    if (!m_bill) return false;
    try {
        loadMember(); // the balance and points as stored now
    } catch (const DbError &e) {
        ShowWarning(e.notDoneText());
        return false;
    }
    // The model works on the current bill itself, so amounts entered in the dialog remain in the
    // draft even after a cancel. Show and Close enclose the prompt in both outcomes.
    PaymentModel payment(*m_bill, m_member, m_bill->head().text("KH_TYPE"));
    payment.Show();
    const bool confirmed = m_prompts.TakePayment(payment);
    payment.Close();
    return confirmed;
}

// ---- settlement ----------------------------------------------------------------------

bool CashierDesk::SettlementDebtCheck()
{
    return !m_bill || !CheckMemberDebt(m_bill->head().text("CARDNO"));
}

namespace {
bool HasItems(const SalesBill &bill)
{
    return !bill.lines(SalesBill::Service).isEmpty() || !bill.lines(SalesBill::Product).isEmpty();
}
} // namespace

// Checks run from cheap to costly, and nothing is written until they have passed. Count cards
// (kind 1002) skip the payment dialog; other members and walk-in bills go through it. True is
// returned only if the bill was settled.
bool CashierDesk::Btn_JSClick()
{
    if (!m_bill) return false;
    const BillRow &head = m_bill->head();
    // Both are tested: the state tells what was loaded, while DSTATUS may have been changed in the
    // draft.
    if (m_bill->state() == SalesBill::State::Settled || head.text("DSTATUS") == SalesBill::StateSettled) {
        ShowWarning(Settlement::SettledText);
        return false;
    }
    if (!HasItems(*m_bill)) {
        ShowWarning(EmptyBillText);
        return false;
    }
    const QString manualNo = head.text("M_SDNO").trimmed();
    if (DM->GetSysParam(QStringLiteral("SYDBT"), QStringLiteral("0")) == Yes && manualNo.isEmpty()) {
        ShowWarning(Settlement::ManualNoRequiredText);
        return false;
    }
    // An empty manual number is never tested for duplicates; whether it may be empty was decided
    // just above by SYDBT.
    if (!manualNo.isEmpty() && DM->GetSysParam(QStringLiteral("SGDNO"), QStringLiteral("0")) == Yes &&
        DM->IsManualDnoUsed(m_bill->billNo(), manualNo)) {
        ShowWarning(Settlement::ManualNoUsedText);
        return false;
    }
    if (!Settlement::CheckServiceStaff(*m_bill)) {
        ShowWarning(Settlement::NoStaffText);
        return false;
    }
    // A negative amount due would raise the member's balance.
    m_bill->UpdateTotals();
    if (Rounding::ToCents(m_bill->head().number("M_YS")) < 0) {
        ShowWarning(Settlement::NegativeDueText);
        return false;
    }
    const bool member = head.text("KH_TYPE") == SalesBill::CustomerMember;
    try {
        // Read again so that the checks below use the stored balance and counts, not those from
        // when the member was identified.
        loadMember();
    } catch (const DbError &e) {
        ShowWarning(e.notDoneText());
        return false;
    }
    // A member's bill cannot fall back to a walk-in settlement, since the card's balance, points
    // or counts would then not be booked.
    if (member && m_member.isEmpty()) {
        ShowWarning(Settlement::FailedText);
        return false;
    }
    if (member && !SettlementDebtCheck()) return false;
    const QString kind = m_member.value(QStringLiteral("KLB")).toString();
    const bool newBillAfter = DM->GetSysParam(QStringLiteral("SY_ZDKD"), QStringLiteral("0")) == Yes;
    if (member && kind == QLatin1String("1002")) {
        if (!countCardConfirmed()) return false;
        const SettleResult r = settleMember(true);
        // A new bill follows a settled and also a failed settlement; in the second case
        // BtnNewClick first asks about the unsaved draft. After a refusal the bill stays so that
        // it can be tried again.
        if (r != SettleResult::Refused && newBillAfter) BtnNewClick();
        return r == SettleResult::Settled;
    }
    if (member) {
        if (!countItemsAvailable()) return false;
        // Applies to kind 1001 with SY_KBXF on. In cents, 100.00 due against a balance of 99.99 is
        // 10000 against 9999 and is refused before the dialog opens.
        if (kind == QLatin1String("1001") &&
            DM->GetSysParam(QStringLiteral("SY_KBXF"), QStringLiteral("0")) == Yes &&
            Rounding::ToCents(m_bill->head().number("M_YS")) >
                Rounding::ToCents(m_member.value(QStringLiteral("KYE")).toDouble())) {
            ShowWarning(Settlement::BalanceShortText);
            return false;
        }
    }
    if (!TakePayment()) {
        // Cancelled: the bill is stored held with what the dialog filled in.
        Btn_GdClickQuiet();
        if (newBillAfter) BtnNewClick();
        return false;
    }
    const SettleResult r = member ? settleMember(false) : settleWalkIn();
    if (r != SettleResult::Refused && newBillAfter) BtnNewClick();
    return r == SettleResult::Settled;
}

bool CashierDesk::countItemsAvailable()
{
    bool ok = false;
    try {
        // This is an early answer for the cashier. DeductCountItems checks again inside the
        // transaction, as another counter may use the counts in between.
        ok = Settlement::CheckCountItems(m_db, *m_bill, m_member.value(QStringLiteral("HBM")).toString());
    } catch (const DbError &e) {
        ShowWarning(e.notDoneText());
        return false;
    }
    if (!ok) ShowWarning(Settlement::CountsShortText);
    return ok;
}

bool CashierDesk::countCardConfirmed()
{
    const BillRow &head = m_bill->head();
    // The count card path takes no payment, so any amount still due means that some line is not
    // covered by counts.
    if (Rounding::RoundHalfUp(head.number("M_YS")) > 0) {
        ShowWarning(Settlement::CountCardOtherItemsText);
        return false;
    }
    if (Rounding::RoundHalfUp(m_member.value(QStringLiteral("JCC")).toDouble()) < 1) {
        ShowWarning(Settlement::CountCardEmptyText);
        return false;
    }
    if (!countItemsAvailable()) return false;
    if (!AskYes(Settlement::CountConfirmQuestion)) return false;
    const QString password = m_member.value(QStringLiteral("CARDPWD")).toString();
    // Asks only with the setting at "0"; at "1" the password was already asked during
    // identification.
    if (DM->AskCardPwdFirst == QLatin1String("0") && !password.isEmpty() &&
        !m_prompts.AskCardPassword(m_member.value(QStringLiteral("CARDNO")).toString(), password))
        return false;
    return true;
}

CashierDesk::SettleResult CashierDesk::settleMember(bool countCard)
{
    // A copy from before the claim, because the steps below change m_bill directly. A refusal or
    // failure puts it back, including the provisional number.
    const SalesBill draft = *m_bill;
    const QString now = DateUtil::NowText();
    QStringList notes;
    qint64 counts = 0;
    m_saveNotes.clear();
    QString refusal; // said once the transaction is rolled back
    std::optional<QVariantMap> memberAfter;
    try {
        Transaction t(m_db);
        // The bill and the member as stored now, inside the write.
        claimBill(*m_bill);
        // Read by ID inside the transaction. UpdateMemberAfterSale, the referrer's reward and the
        // upgrade work on this row, not on the older m_member.
        Settlement::MemberRow member = Settlement::ReadMember(m_db, m_member.value(QStringLiteral("ID")));
        // This test stands before DeductCountItems because that call already writes. Both refusals
        // leave the block without a commit, which rolls back whatever was done. A count card skips
        // the test, as no payment relied on its balance.
        if (!countCard && Settlement::MemberChanged(m_member, member)) {
            // The balance or points changed after the payment read them.
            refusal = Settlement::MemberChangedText;
        } else if ((counts = Settlement::DeductCountItems(m_db, *m_bill, member.code())) < 0) {
            refusal = Settlement::CountsGoneText;
        } else {
            Settlement::UpdateMemberAfterSale(pricing(), *m_bill, member, now);
            BillRow &head = m_bill->head();
            if (countCard) {
                // JS_TYPE records how the bill was settled: 1002 for a count card, otherwise the
                // member's own card kind.
                head.set("JS_TYPE", 1002);
            } else {
                Settlement::RewardReferrer(m_db, *m_bill, member, notes);
                head.set("JS_TYPE", member.row.value(QStringLiteral("KLB")).toLongLong());
            }
            // The type the member had when the bill was made.
            head.set("HYCARD", member.row.value(QStringLiteral("KBM")).toString());
            if (!countCard) {
                // Runs after HYCARD was set, since an upgrade may change the card type and the
                // bill is to keep the earlier one.
                Settlement::AutoUpgradeCard(m_db, member, notes);
                if (!m_bill->lines(SalesBill::Product).isEmpty() &&
                    DM->GetSysParam(QStringLiteral("SY_CPBCK"), QStringLiteral("0")) == QLatin1String("0"))
                    Settlement::PostStockOut(m_db, *m_bill, now);
            }
            Settlement::DeductConsumables(m_db, *m_bill);
            // Done before SaveHead, which leaves beds and tags alone for a bill whose status is no
            // longer open.
            Settlement::FreeBedAndTag(m_db, *m_bill);
            head.set("DSTATUS", SalesBill::StateSettled);
            // False means that the draft was refused, not that the database failed. Throwing makes
            // it roll back the stock and count changes already made.
            if (!SaveHead()) throw AppError(Settlement::FailedText);
            // The member row is written once, after sale, reward and upgrade have changed it, and
            // within the same commit as the bill.
            Settlement::WriteMember(m_db, member);
            t.commit();
            // Built from the values just written, so the view and the receipt need no further read
            // to have the new balance.
            memberAfter = Settlement::RowAfterSale(member, *m_bill, counts);
        }
    } catch (const BillChanged &e) {
        // Uses the draft's number, because the claim may have given m_bill another one that no
        // longer exists after the rollback.
        refusedAsChanged(e, draft.billNo());
        return SettleResult::Refused;
    } catch (const AppError &e) {
        failedSettlement(draft, DbError::FailureText(e, Settlement::FailedText));
        return SettleResult::Failed;
    }
    if (!refusal.isEmpty()) {
        // Rolled back, nothing written: the draft stays, its member read again.
        *m_bill = draft;
        m_saveNotes.clear();
        try {
            loadMember();
        } catch (const DbError &) {
        }
        ShowWarning(refusal);
        return SettleResult::Refused;
    }
    // Spoken is the amount if there is one, otherwise the counts used. A count card always names
    // its counts. With an amount of "0" and no counts the sentence stays empty and nothing is
    // spoken.
    const QString amount = Rounding::PlainText(m_bill->head().number("M_YS"));
    QString sentence;
    if (countCard)
        sentence = Receipts::CountSentence(counts);
    else if (amount != QLatin1String("0"))
        sentence = Receipts::AmountSentence(amount);
    else if (counts > 0)
        sentence = Receipts::CountSentence(counts);
    afterSettlement(notes, sentence, memberAfter);
    return SettleResult::Settled;
}

CashierDesk::SettleResult CashierDesk::settleWalkIn()
{
    // Kept for the same reason as in settleMember. No member row is involved, so there is no
    // refusal beyond a bill changed elsewhere.
    const SalesBill draft = *m_bill;
    const QString now = DateUtil::NowText();
    m_saveNotes.clear();
    try {
        Transaction t(m_db);
        claimBill(*m_bill); // the bill as stored now, inside the write
        if (!m_bill->lines(SalesBill::Product).isEmpty() &&
            DM->GetSysParam(QStringLiteral("SY_CPBCK"), QStringLiteral("0")) == QLatin1String("0"))
            Settlement::PostStockOut(m_db, *m_bill, now);
        Settlement::DeductConsumables(m_db, *m_bill);
        // Must be set before SaveHead, which would otherwise treat the bill as open and take the
        // bed and tag freed on the next line.
        m_bill->head().set("DSTATUS", SalesBill::StateSettled);
        Settlement::FreeBedAndTag(m_db, *m_bill);
        if (!SaveHead()) throw AppError(Settlement::FailedText);
        t.commit();
    } catch (const BillChanged &e) {
        refusedAsChanged(e, draft.billNo());
        return SettleResult::Refused;
    } catch (const AppError &e) {
        failedSettlement(draft, DbError::FailureText(e, Settlement::FailedText));
        return SettleResult::Failed;
    }
    // A walk-in bill names no member: none is read.
    afterSettlement({}, Receipts::AmountSentence(Rounding::PlainText(m_bill->head().number("M_YS"))),
                    m_bill->head().text("KH_ID").isEmpty() ? std::optional<QVariantMap>(QVariantMap())
                                                           : std::nullopt);
    return SettleResult::Settled;
}

void CashierDesk::failedSettlement(const SalesBill &draft, const QString &message)
{
    // Everything was rolled back: the list is read again and the draft stays
    // current as it was, its member read again.
    m_saveNotes.clear();
    // The list is read before the row is searched, so m_row fits the rows as they are now; a bill
    // that was never stored ends with -1.
    reloadList();
    m_bill = draft;
    m_row = -1;
    for (int r = 0; r < m_bills->rowCountLoaded(); ++r)
        if (m_bills->value(r, QStringLiteral("DNO")).toString() == draft.billNo()) m_row = r;
    try {
        loadMember();
    } catch (const DbError &) {
    }
    // An empty message falls back to the general text, so a failure never passes unnoticed.
    ShowWarning(message.isEmpty() ? Settlement::FailedText : message);
}

void CashierDesk::showSettled(const std::optional<QVariantMap> &member)
{
    // Unlike showStored, this keeps m_bill, which already equals what was written, and just finds
    // its row again.
    reloadList();
    m_afterCancel = false;
    m_row = -1;
    const QString billNo = m_bill->billNo();
    for (int r = 0; r < m_bills->rowCountLoaded(); ++r)
        if (m_bills->value(r, QStringLiteral("DNO")).toString() == billNo) m_row = r;
    // A given map is taken as it is, even when empty, as for a walk-in bill. No value at all means
    // that the member has to be read.
    if (member) {
        m_member = *member;
        return;
    }
    try {
        loadMember();
    } catch (const DbError &) {
    }
}

void CashierDesk::afterSettlement(const QStringList &notes, const QString &sentence,
                                  const std::optional<QVariantMap> &member)
{
    // The view is updated before any message appears. The save notes come first, then those on
    // reward and upgrade, then speech, and last the receipt, which may ask a question.
    showSettled(member);
    showSaveNotes();
    for (const QString &note : notes) ShowInfo(note);
    if (DM->GetSysParam(QStringLiteral("SYSPEAK"), QStringLiteral("0")) == Yes && !sentence.isEmpty())
        SpeakText(sentence);
    ReceiptAfterSettlement();
}

void CashierDesk::Btn_GdClickQuiet()
{
    // The bill held with its current values, without the holding message.
    if (!m_bill || !m_bill->hasPendingChanges()) return;
    // Used after a cancelled payment. Success and a bill changed elsewhere return early; a refused
    // or failed save falls through to the end, where this status is put back.
    const QString previous = m_bill->head().text("DSTATUS");
    m_bill->head().set("DSTATUS", SalesBill::StateOpen);
    m_saveNotes.clear();
    try {
        if (SaveHead()) {
            showStored(m_bill->billNo());
            showSaveNotes();
            return;
        }
    } catch (const BillChanged &e) {
        refusedAsChanged(e, m_bill->billNo());
        return;
    } catch (const AppError &e) {
        ShowWarning(NotHeldText(e));
    }
    // Reached only when nothing was stored; the draft stays current with the amounts from the
    // dialog.
    if (m_bill) m_bill->head().set("DSTATUS", previous);
}
