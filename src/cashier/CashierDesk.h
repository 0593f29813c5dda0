#pragma once
#include "cashier/BillQuery.h"
#include "cashier/HeldBills.h"
#include "cashier/Receipts.h"
#include "cashier/SalesBill.h"

#include "core/GridData.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class LinePricing;
class SaleCommission;
class ListModel;
class PaymentModel;

// What the member search hands back for the chosen row.
struct FoundMember
{
    QString cardNo, name, tel, sex;
};

// The dialogs the cashier desk opens in the middle of an operation. The
// cashier window fills it with the real dialogs; tests answer from a script.
// Later steps add theirs here (member, card, password, payment, authorisation).
class CashierPrompts
{
public:
    virtual ~CashierPrompts() = default;
    // "提单[挂单]": the held bill chosen, with the day it was saved; false when
    // the picker was cancelled or nothing was chosen.
    virtual bool PickHeldBill(QString *billNo, QDate *billDate) = 0;
    // A receipt: printed, or shown in the ticket preview, as the job says
    // (the window hands it to TicketOutput::Print). True when it was printed
    // or shown.
    virtual bool PrintTicket(const TicketJob &job) = 0;

    // ---- member identification (each answers "cancelled" unless filled) --------------
    // "查找会员信息" in FindMode `mode` (MemberSearch::Mode); for CallerQuery
    // the statement of its rows and the values bound to it. True with the
    // chosen row when closed with OK.
    virtual bool FindMember(int mode, const QString &sql, const QVariantList &values, FoundMember *found)
    {
        Q_UNUSED(mode) Q_UNUSED(sql) Q_UNUSED(values) Q_UNUSED(found) return false;
    }
    // "选择卡": *cardNo is the main card on the way in and the chosen card
    // on the way out. True when closed with OK.
    virtual bool ChooseCard(QString *cardNo)
    {
        Q_UNUSED(cardNo) return false;
    }
    // "请录入会员卡密码": true when the typed password opened the card
    // (`stored` is its CARDPWD as read).
    virtual bool AskCardPassword(const QString &cardNo, const QString &stored)
    {
        Q_UNUSED(cardNo) Q_UNUSED(stored) return false;
    }
    // The payment dialog over the shown payment: true when it closed with
    // "结算" (the payment confirmed), false when cancelled. A desk without
    // the dialog cancels.
    virtual bool TakePayment(PaymentModel &payment);
    // "增加服务": the service picker; a non-empty memberCode lists that
    // member's count items. The codes chosen, in order; false when cancelled.
    // A desk without the picker cancels.
    virtual bool PickServices(const QString &memberCode, QStringList *codes);
    // The product picker in a pick mode (0 products for sale, 900
    // consumables). Same answer as PickServices.
    virtual bool PickProducts(int pickMode, QStringList *codes);
    // "录入授权密码" with the right index (1: cancelling a settled bill): true
    // when the operation may go on. A desk without the prompt refuses.
    virtual bool Authorise(int rightIndex);
    // "合并收银单" over the main bill's amount due, its SDNOS and its manual
    // number: true with the bills collected, in the dialog's order, when it
    // closed with "结单". A desk without the dialog cancels.
    virtual bool CollectMergeBills(double mainAmount, const QString &mergedManualNos, const QString &mainManualNo,
                                   QList<BillMerge::Row> *rows);
};

// The front-desk cashier without its window: the bill list of a period, the
// current bill (a SalesBill draft), the current member's row of KKH_V, and
// the lifecycle of a bill: new → held ("1001", stored) → settled ("1002").
//
// The window shows what the desk holds and calls one operation per button
// or key; every rule that decides a row written, a message or which actions
// are open lives here. Messages go through Msg, dialogs through
// CashierPrompts. Operations of later steps (member identification,
// pricing, commissions, line entry, payment, settlement, receipts) are
// added to this class in their own sections below.
//
// Typical use:
//   CashierDesk desk(DM->db(), prompts);
//   desk.TodaysBills();                 // the list, the last bill current
//   desk.BtnNewClick();                 // a new walk-in bill, nothing stored
//   desk.bill()->addLine(SalesBill::Service).set("BM", code); ...
//   desk.Btn_GdClick();                 // held: stored in one transaction
class CashierDesk
{
public:
    // ---- messages ----------------------------------------------------------------
    static inline const QString EmptyBillText = QStringLiteral("消费明细为空");
    static inline const QString EmptyItemText = QStringLiteral("项目为空");
    static inline const QString SettledNoChangeText = QStringLiteral("单据已经结算不能修改");
    static inline const QString HeldText = QStringLiteral("挂单完成。");
    static inline const QString SettledNoDeleteText = QStringLiteral("此记录已经结算不能删除?");
    static inline const QString DeleteQuestion = QStringLiteral("您是否要删除此记录?");

    // What the bed and hand-tag board hands over when it opens the cashier.
    struct BoardHandOff
    {
        QString bedName; // FJCW
        QString bedId;   // CWID
        QString tagName; // SP
        QString tagId;   // SPID
        QString billNo;  // the occupied row's bill, to settle
    };

    // Which actions the current bill allows and whether its view is editable
    // (ApplyBillState). The window enables its buttons from this.
    struct Actions
    {
        bool newBill = true;   // "开单": not while a new bill is being made
        bool editable = false; // customer, head, totals, card entry and lines
        bool discard = false;  // "取消": a bill with unsaved changes
        bool hold = false;     // "挂单": an open bill with unsaved changes
        bool settle = false;   // "结算"
        bool merge = false;    // "合单"
        bool remove = false;   // "删除"
        bool undo = false;     // "撤单": a settled bill
        bool memberQuery = false; // "消费查询": a member's bill
        bool countQuery = false;  // "计次项目余次查询": a stored-value or count card
        bool reduction = false;   // "优惠金额" editable by the card kind (price rights aside)
        bool operator==(const Actions &) const = default;
    };

    CashierDesk(const QSqlDatabase &db, CashierPrompts &prompts);
    ~CashierDesk();
    CashierDesk(const CashierDesk &) = delete;
    CashierDesk &operator=(const CashierDesk &) = delete;

    // ---- the bill list -------------------------------------------------------------
    // The bills of the last query (columns of the cashier's list: open bills
    // red, bills with debt fuchsia). The window's grid shows this model.
    ListModel &bills() { return *m_bills; }
    // The list row of the current bill; -1 for none or a new bill.
    int currentRow() const { return m_row; }
    // "今日单据" (also when the window opens): the bills saved today, the last
    // one current.
    void TodaysBills();
    // "查 询": the bills saved on the days `from` to `to` (both included),
    // restricted by the criterion (DatesOnly: none), the last one current.
    // The value is taken without spaces and single quotes; a card number is
    // translated from the IC number with IC_ICTYPE "1". Returns false with
    // the message shown when the value is empty.
    bool BTN_SEL_TDClick(BillQuery::Criterion criterion, const QString &value, const QDate &from,
                         const QDate &to);
    // Clicking a row: it becomes the current bill (a new bill's unsaved
    // draft is dropped).
    void SelectBill(int row);
    // The last row of the list becomes current (none when empty).
    void SelectLastBill();

    // ---- the current bill -------------------------------------------------------------
    // The current bill, or null.
    SalesBill *bill() { return m_bill ? &*m_bill : nullptr; }
    const SalesBill *bill() const { return m_bill ? &*m_bill : nullptr; }
    // The current member's KKH_V row (empty for a walk-in or no bill).
    const QVariantMap &member() const { return m_member; }
    // Reloads the current bill from the database with its member (after a
    // deposit, or when another window changed it). Errors leave it as it was.
    void LoadBillLines();
    Actions ApplyBillState() const;

    // ---- the lifecycle -----------------------------------------------------------------
    // "开单[F2]": a new walk-in bill with the next number, the opening values
    // and, with AutoManualNo, the next manual number. Nothing is stored.
    // Does nothing while the current bill is a new one.
    void BtnNewClick();
    // "挂单[F7]": stores the open bill's changes (the save rules below) and
    // reads it again. False when refused or failed (the message shown, the
    // draft as it was).
    bool Btn_GdClick();
    // "取消": drops the unsaved changes; the last bill of the list becomes
    // current.
    void BtnUndoClick();
    // "删除": after the question, removes the stored open bill with its
    // lines and consumables, frees its bed and tag, writes the log, in one
    // transaction; a new bill is only dropped. False when refused, declined
    // or failed.
    bool BtnDeleteClick();
    // "提单[F3]": the held bill chosen in the picker becomes current. A bill
    // with typed work is left only when the cashier gives it up (MayLeaveBill).
    bool BtnUpOneLevelClick();
    // Before the current bill is left (another bill, a query, a pick-up,
    // closing the window): a bill with typed work that is not stored asks
    // "单据尚未保存，是否放弃？", Cancel being the default. True when the bill
    // may be left.
    bool MayLeaveBill() const;
    // The board opened the cashier: a bill number opens that bill (by its
    // number alone, whatever day it was saved); a bed or tag without a bill
    // opens a new bill carrying them; neither opens a new bill only with
    // SY_ZDKD "1".
    void OpenFromBoard(const BoardHandOff &handOff);
    // The walk-in action "散客消费": the bill becomes a walk-in bill, its
    // member closed and unsaved lines dropped.
    void MakeWalkIn();

    // Saving the head (every save: holding, settling, merging): the checks,
    // the totals, the stamps and the bed and tag, then the bill written with
    // them in one transaction. False with the message shown when refused,
    // or the error raised by the write (DbError; BillChanged when another
    // counter settled or changed the stored bill since it was read); either
    // way the draft and the database are as they were. A new bill is stored
    // under its number as decided inside the write (SalesBill::Claim).
    bool SaveHead();

    // The next manual number with AutoManualNo: the manual number of the bill
    // with the highest ID as a whole number (0 when it is not one) plus 1.
    static QString NextManualNo(const QSqlDatabase &db);

    // ---- member identification -------------------------------------------------------------
    static inline const QString EnterCardText = QStringLiteral("请录入卡号 。");
    static inline const QString NoSuchCardText = QStringLiteral("此会员卡不存在,请重新核对");
    static inline const QString ExpiredText = QStringLiteral("此会员卡已经过期");
    static inline const QString ReadCardFailedText = QStringLiteral("读取IC卡失败");
    // "此会员卡余额仅剩：" + the balance rounded to two places, as a plain
    // number ("30", "30.5") + "元".
    static QString BalanceLowText(double balance);

    // The card-entry edit "会员刷卡：" as the desk keeps it: blanks and
    // single quotes never stay in it.
    const QString &cardEntry() const { return m_cardEntry; }
    void setCardEntry(const QString &typed);
    // Enter in the card entry: the members whose phone (active cards only),
    // short code, card number or inner number is the text; one is identified,
    // several go to the member search (exactly those rows), none is refused.
    bool LookupCard();
    // "会员消费": the card in the card entry becomes the bill's member, after
    // the checks (active main card, expiry, minimum balance), the choice of an
    // affiliated card, the card password (AskCardPwdFirst) and the warnings;
    // its bound items are appended as service lines. False when refused or
    // stopped: the bill is then a walk-in bill. Errors stop it silently.
    bool IdentifyMember();
    // "查找会员": the member search; a chosen card is identified, a row without
    // one makes a walk-in bill with its name, phone and sex.
    bool BtnFindMemberClick();
    // "IC卡刷卡" (F4): reads the card on the reader (IC_ICTYPE "2" or "3") and
    // identifies it; "读取IC卡失败" when the reader gives no number.
    bool ReadICCard();
    // Settlement's debt check for a card: true when settlement must stop
    // (QK "1" with a debt, or the question declined). The debt is the card's
    // settled bills' M_KQ and its journal's KQKM (each above 0); below one
    // whole unit it asks nothing. A failing query lets settlement go on.
    bool CheckMemberDebt(const QString &cardNo);
    // The customer counts from the sex: "1001" one man, "1002" one woman;
    // another sex gives none, or, with `keepOthers`, leaves them.
    static void CustomersFromSex(BillRow &head, bool keepOthers);

    // ---- pricing and totals ------------------------------------------------------------
    static inline const QString ReductionRefusedText = QStringLiteral("录入的数据错误，请重新录入。");
    // The line pricing on the desk's connection (points for settlement).
    LinePricing &pricing();
    // The item code of a service line was set (BM): the line is priced for
    // the bill's customer and the head totals follow. False when no service
    // has the code (the line unchanged).
    bool PriceServiceLine(int index, const QString &code);
    // The same for a product line. A count-card member buys no product:
    // "计次卡不能购买产品。" and the line is dropped.
    bool PriceProductLine(int index, const QString &code);
    // After a member was identified on a bill with lines: every line priced
    // for the member (no promotion; counts whatever the card kind), then the
    // totals.
    void RepriceLinesForMember();
    // CP_JG, CP_COU or CP_YH of a line changed: its total by SY_SSWR, then
    // the head totals.
    void LineValuesChanged(SalesBill::LineKind kind, int index);
    // "优惠金额" typed: empty is 0; a value that is no number, below 0, above
    // 999999 or above the bill total M_HJ is refused with
    // ReductionRefusedText and set back to 0; any other is kept to the
    // cent. Then M_YS = M_HJ − M_YH.
    bool SetReduction(const QString &text);

    // ---- commissions at sale ---------------------------------------------------------
    // Slot `slot` (1..3) of the service line `index`: its position and
    // commission by the rules (the member's card type on a member's bill).
    void CalcServiceCommission(int index, int slot);
    // Slots 1, 2 and 3 of the service line; also after a consumable row of
    // the bill was saved (the window passes its current service line).
    void RecalcAllCommissions(int index);
    // TC_MANn or TC_KDn of a line changed: a service line recomputes slot n;
    // a product line, with SY_FXBL "1", splits the shares over its filled
    // slots.
    void StaffChanged(SalesBill::LineKind kind, int index, int slot);
    // CP_HJ of a line typed by hand: a service line's commissions follow,
    // then the head totals.
    void TotalEdited(SalesBill::LineKind kind, int index);

    // ---- receipts -----------------------------------------------------------------
    // "打印": the current bill's receipt, the pages PT_SY and PT_YG ask for.
    // "预览": the same receipt in the preview. "打印留底": its staff copy
    // (page 2) alone. False when there is no bill or nothing was printed.
    bool PrintReceipt();
    bool PreviewReceipt();
    bool PrintStaffCopy();
    // After a committed settlement, outside its transaction: the receipt of
    // the current bill as ReceiptPrintMode (SYPT) says: "0" asks, "1" prints
    // at once, any other value prints nothing. True when printed.
    bool ReceiptAfterSettlement();

    // ---- payment ------------------------------------------------------------------
    // The payment of the current bill for the settlement: the payment shown
    // over the bill and its member (PaymentModel::Show), handed to
    // CashierPrompts::TakePayment, then closed. True when the payment was
    // confirmed; on cancel the amounts entered stay in the bill, for the
    // settlement to hold it. False when there is no bill.
    bool TakePayment();

    // ---- line entry -------------------------------------------------------------------
    static inline const QString NoServiceLineText = QStringLiteral("服务项目消费为空。");
    // The number cells' refusal (price, quantity, discount, total,
    // commission, ratio, share, consumable quantity).
    static inline const QString BadCellText = ReductionRefusedText;
    // The bill is a member's whose card is a count card (KLB "1002"): it
    // buys no product.
    bool CountCardBill() const;
    // Appends a service line of the code, priced (the totals and the
    // commissions follow). The new line's index; -1 and nothing appended
    // when no in-use service has the code or the bill is settled.
    int AppendService(const QString &code);
    // The same for a product for sale. A count card's bill refuses with
    // "计次卡不能购买产品。" and appends nothing.
    int AppendProduct(const QString &code);
    // "增加服务[Ctrl+1]": the picker (a count card lists the member's count
    // items), each code appended. "增加产品[Ctrl+2]": a count card is
    // refused before the picker; otherwise each code appended. False when
    // nothing was appended.
    bool AddServicesClick();
    bool AddProductsClick();
    // "计次项目余次查询" chose a count item: a service line of it.
    int AddCountItem(const QString &code) { return AppendService(code); }
    // The quick entry's Enter: the product for sale whose bar code FTM
    // (byBarCode) or name (the short-code pop-up writes the name) equals the
    // text. A count card is refused; an unknown text appends nothing. The
    // caller clears the edit either way.
    bool QuickEntry(bool byBarCode, const QString &text);
    // "删除服务"/"删除产品"/F5 and the consumables' "删除".
    void DeleteLine(SalesBill::LineKind kind, int index);
    void DeleteConsumable(int index);
    // The consumables' "增加" for the service line `serviceIndex` (the
    // current one): "服务项目消费为空。" without service lines; otherwise
    // the picker in mode 900 and a row for each consumable chosen.
    bool AddConsumablesClick(int serviceIndex);
    // A consumable row of the code for that service line: XMBM its item,
    // the unit, FJG and quantity 1; the line's commissions follow. False
    // when no in-use consumable has the code.
    bool AppendConsumable(int serviceIndex, const QString &code);
    // The consumable codes the view shows for a service item: that item's
    // rows, every row for an empty item. The view only; the bill keeps all.
    QList<int> ConsumablesOfService(const QString &serviceCode) const;

    // Whether a line cell may be typed: the price, discount and total need
    // the price right (CanChangePrice 1), a service commission special right
    // 6; a settled bill nothing.
    bool CellEditable(SalesBill::LineKind kind, const QString &column) const;
    // A cell of a line typed or chosen: BM (the item, priced; a product on a
    // count card's bill refused and dropped), CP_JG, CP_COU, CP_YH (the total
    // follows), CP_HJ (rounded by SY_SSWR as a computed total; the commissions
    // follow), TC_MANn and TC_KDn (the slot's
    // commission or the shares follow), TCn, YJn, PJn. A number cell takes a
    // number text of at most 9 characters, else BadCellText is shown and the
    // cell becomes 0 (100 for a ratio). False when refused or not editable.
    bool SetLineCell(SalesBill::LineKind kind, int index, const QString &column, const QString &text);
    // A consumable cell (CP_COU as a number cell, CP_DW, LY_BM); the
    // commissions of the service line `serviceIndex` follow.
    bool SetConsumableCell(int index, const QString &column, const QString &text, int serviceIndex);
    // The staff picker's answer for a slot: the first code becomes TC_MANn
    // (LY_BM for a consumable: kind ignored, use SetConsumableCell). Slot 1 of
    // a service line picked empty also clears TC1 and TC_KD1 to 0.
    void SetSlotEmployee(SalesBill::LineKind kind, int index, int slot, const QString &code);

    // The staff lists of the line pages, entries shown as code + ":" + name,
    // of the employees in service. An empty service slot list makes that
    // slot read-only.
    struct EmployeeLists
    {
        QList<PickList::Item> all;             // product slots, ratings, "领用人员"
        QList<PickList::Item> serviceSlots[3]; // service slots 1..3
        bool slotReadOnly(int slot) const { return serviceSlots[slot - 1].isEmpty(); }
    };
    // By the bill's state: an open bill's service slot n lists only the
    // employees with a position of category S_YGn (all when "0"); a settled
    // bill's lists all. Raises DbError.
    EmployeeLists FillEmployeeLists() const;

    // The item lists of the line pages, code stored, text shown: services
    // and sale goods as code + ":" + name (bar code FTM + ":" + name when
    // SY_INTM is not "0"), services also by name (ratings, the consumables'
    // service list), consumables by name, units (dictionary kind 3) by name.
    struct LineLists
    {
        QList<PickList::Item> services, serviceNames, saleGoods, consumables, units;
    };
    // Raises DbError.
    LineLists FillLineLists() const;
    // ---- settlement ---------------------------------------------------------------
    // "结算[F6]": the checks in order (each failing one shown, nothing
    // written), the payment dialog or, for a count card, the confirmation and
    // password, then every write of the settlement in one transaction: the
    // bill settled with its stock-out, consumables, counts, member, referrer,
    // upgrade and freed bed, or, on any failure, nothing at all
    // ("结算错误，请确认单据。", the draft kept). Afterwards the queued
    // messages, the voice, the receipt and, with SY_ZDKD, a new bill. True
    // when the bill was settled.
    bool Btn_JSClick();
    // The member debt check of the settlement (check 6) for the bill's card.
    // True when the bill may go on.
    bool SettlementDebtCheck();

    // ---- cancellation and merge ---------------------------------------------------
    // "撤单": a settled bill ("单据未结算" for any other) after the
    // authorisation (right 1), read again and taken back to open in one
    // transaction: the member's balance, spend, points and counts as before
    // the settlement, its stock-outs and consumables returned, the walk-in
    // bills merged into it reopened likewise, the head saved open (its bed
    // and tag occupied again), the log written. On failure nothing changes
    // ("撤单错误，请确认单据。"). Either way "删除", "结算", "合单" and "挂单"
    // are on and "撤单" off until another bill is shown. True when done.
    bool CancelJSClick();
    // "合单" (while settling is open): a walk-in bill with lines and a manual
    // number settles the held walk-in bills collected in "合并收银单" with
    // itself, in one transaction: each one's stock-out (SY_CPBCK "0"),
    // consumables and bed and tag, then the current bill's; the collected
    // bills settled with HSDNO its manual number, the current one with their
    // numbers in SDNOS. No payment, member update or voice. On failure
    // nothing changes ("结算错误，请确认单据。"). True when merged.
    bool BtnHDClick();

private:
    enum class SettleResult { Settled, Refused, Failed };
    SettleResult settleMember(bool countCard);
    SettleResult settleWalkIn();
    // The count-paid lines still covered by the member's counts; a shortfall
    // or a read failure is shown.
    bool countItemsAvailable();
    bool countCardConfirmed();
    // After a settlement committed: the bill and list as stored (showSettled),
    // then the notes, the voice and the receipt.
    void afterSettlement(const QStringList &notes, const QString &sentence, const std::optional<QVariantMap> &member);
    // The settled bill current as the write left it, which is as stored
    // (SalesBill::Write): it is not read again; the list is, when one is
    // shown. The member's row is `member` when the settlement knew it, else
    // it is read.
    void showSettled(const std::optional<QVariantMap> &member);
    // Settlement's failure message unless another is given.
    void failedSettlement(const SalesBill &draft, const QString &message = {});
    void Btn_GdClickQuiet();
    // A service line's total changed: its commissions follow.
    void totalChanged(SalesBill::LineKind kind, int index, const QVariant &before);
    bool printReceipt(Receipts::Pages pages, TicketJob::Output output);
    // The KKH_V row of an ID, or of a card number (empty when none).
    // Raises DbError.
    QVariantMap readMember(bool byId, const QVariant &key) const;
    // A service line for an item, as entering it would add it.
    void appendService(const QString &code);
    void closeBill();
    void openStored(const QString &billNo);
    void loadMember();
    // After a write: the list read again, the stored bill current.
    void showStored(const QString &billNo);
    // The bill list read again; a failed read keeps the rows listed.
    void reloadList();
    void runList(const BillQuery::Statement &statement);
    // Marks the bill's bed and tag occupied by it; frees those it was stored
    // with when it moved to others. A bed or tag another bill holds is
    // dropped from the bill, with a note.
    void occupySpots(SalesBill &bill);
    // Claims the current bill inside the write's transaction (SalesBill::Claim);
    // a number taken meanwhile is noted.
    void claimBill(SalesBill &bill);
    // After a write stood: the notes of the save (a new number, a bed lost).
    void showSaveNotes();
    // A write refused because the stored bill changed: nothing was written;
    // the bill is read again as stored and the reason shown.
    void refusedAsChanged(const BillChanged &e, const QString &billNo);

    QSqlDatabase m_db;
    CashierPrompts &m_prompts;
    std::unique_ptr<ListModel> m_bills;
    int m_row = -1;
    bool m_listed = false; // a statement ran into the list
    std::optional<SalesBill> m_bill;
    QVariantMap m_member;
    QString m_cardEntry;
    // The bed and tag the current bill was last stored with.
    QString m_storedBed, m_storedTag;
    std::unique_ptr<LinePricing> m_pricing;
    std::unique_ptr<SaleCommission> m_commissions;
    // A cancellation was just made: its buttons stand until another bill is
    // shown.
    bool m_afterCancel = false;
    // What the last save has to tell once it stands.
    QStringList m_saveNotes;
};
