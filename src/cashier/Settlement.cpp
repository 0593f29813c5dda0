/*
 * Applies what a settled bill does to the member's account, the count cards, the stock and the
 * bed, as steps the caller runs in one transaction. The member travels as a MemberRow: ReadMember
 * fills it, UpdateMemberAfterSale, RewardReferrer and AutoUpgradeCard change it in memory, and
 * WriteMember stores the result, so it has to come last. RewardReferrer and AutoUpgradeCard rely
 * on the spend, and the former also on the X_JF, that UpdateMemberAfterSale has set. Count, stock
 * and bed steps write straight to the database from the bill's rows. A thrown AppError leaves
 * undoing earlier steps to the caller's rollback.
 */
#include "cashier/Settlement.h"

#include "cashier/BedBoard.h"
#include "cashier/LinePricing.h"
#include "cashier/SalesBill.h"
#include "catalogue/StockDocuments.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "members/CardTypes.h"

#include <QSqlRecord>
#include <algorithm>

namespace {
const QString Yes = QStringLiteral("1");

QString Param(const char *key)
{
    return DM->GetSysParam(QString::fromLatin1(key), QStringLiteral("0"));
}

// A setting read as a number: one that is no number fails the settlement.
double NumberParam(const char *key)
{
    // Blanks around the figure are accepted, but an empty text does not convert and raises the
    // error too.
    bool ok = false;
    const double v = Param(key).trimmed().toDouble(&ok);
    if (!ok) throw AppError(QStringLiteral("设置 %1 不是数字。").arg(QString::fromLatin1(key)));
    return v;
}

bool CountPaid(const BillRow &line)
{
    // A null JCXF reads as 0, so such a line is not count-paid.
    return line.whole("JCXF") == 1;
}
} // namespace

namespace Settlement {

// Keeps the whole view row beside the working figures: the row stays the picture before the sale,
// which later steps compare with, while the cents, dates and card type are changed.
MemberRow ReadMember(const QSqlDatabase &db, const QVariant &id)
{
    const QSqlRecord rec = Db::KeptRow(db, QStringLiteral("SELECT * FROM KKH_V WHERE ID = ?"), {id});
    if (rec.isEmpty()) throw AppError(QStringLiteral("会员资料不存在。"));
    MemberRow m;
    for (int i = 0; i < rec.count(); ++i) m.row.insert(rec.fieldName(i), rec.value(i));
    // Amounts are held as whole cents so that adding and subtracting them stays exact; a null
    // column counts as 0.
    m.pointsCents = Rounding::ToCents(m.row.value(QStringLiteral("KJF")).toDouble());
    m.balanceCents = Rounding::ToCents(m.row.value(QStringLiteral("KYE")).toDouble());
    m.spentCents = Rounding::ToCents(m.row.value(QStringLiteral("XFSUM")).toDouble());
    m.lastSale = m.row.value(QStringLiteral("LDATE")).toString();
    m.validFrom = m.row.value(QStringLiteral("KKDATE")).toString();
    m.cardType = m.row.value(QStringLiteral("HYCARD")).toString();
    return m;
}

// Comparing whole cents keeps floating-point noise in the two readings from counting as a change.
// A column absent from `shown` reads as 0.
bool MemberChanged(const QVariantMap &shown, const MemberRow &m)
{
    return Rounding::ToCents(shown.value(QStringLiteral("KYE")).toDouble()) != m.balanceCents ||
           Rounding::ToCents(shown.value(QStringLiteral("KJF")).toDouble()) != m.pointsCents;
}

void WriteMember(const QSqlDatabase &db, const MemberRow &m)
{
    // Cents go through their two-decimal text and back, so the number bound is the one nearest to
    // the printed figure, such as 12.35 for 1235.
    auto text = [](qint64 cents) { return Rounding::Text2(Rounding::FromCents(cents)); };
    // These are absolute values, so any change made to the same columns after ReadMember is
    // overwritten. A row count other than 1 raises the error.
    const int n = Db::KeptChange(db,
                             QStringLiteral("UPDATE BASE_KH SET KJF = ?, KYE = ?, XFSUM = ?, LDATE = ?, KKDATE = ?, "
                                            "HYCARD = ? WHERE ID = ?"),
                             {text(m.pointsCents).toDouble(), text(m.balanceCents).toDouble(),
                              text(m.spentCents).toDouble(), m.lastSale.isEmpty() ? QVariant() : QVariant(m.lastSale),
                              m.validFrom.isEmpty() ? QVariant() : QVariant(m.validFrom), m.cardType,
                              m.row.value(QStringLiteral("ID"))});
    if (n != 1) throw AppError(QStringLiteral("会员资料不存在。"));
}

// Lets the caller show the member's new figures without querying the view again, but just when the
// figures and dates set below are all that changed.
std::optional<QVariantMap> RowAfterSale(const MemberRow &m, const SalesBill &bill, qint64 countsTaken)
{
    const QVariantMap &before = m.row;
    // For example, a first sale that moved validFrom in UpdateMemberAfterSale, or an upgrade by
    // AutoUpgradeCard, ends here with nothing.
    if (m.cardType != before.value(QStringLiteral("HYCARD")).toString() ||
        m.validFrom != before.value(QStringLiteral("KKDATE")).toString() || countsTaken != 0 ||
        bill.head().number("M_KQ") > 0)
        return std::nullopt;
    QVariantMap row = before;
    // As WriteMember binds them and the driver reads them back: the REAL
    // columns as the two-decimal figure, an empty date as NULL.
    auto real = [](qint64 cents) { return QVariant(Rounding::Text2(Rounding::FromCents(cents)).toDouble()); };
    auto date = [](const QString &text) {
        return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
    };
    row.insert(QStringLiteral("KJF"), real(m.pointsCents));
    row.insert(QStringLiteral("KYE"), real(m.balanceCents));
    row.insert(QStringLiteral("XFSUM"), real(m.spentCents));
    row.insert(QStringLiteral("LDATE"), date(m.lastSale));
    row.insert(QStringLiteral("KKDATE"), date(m.validFrom));
    return row;
}

bool CheckServiceStaff(const SalesBill &bill)
{
    // One employee on any service or product line is enough for the whole bill; a text of blanks
    // does not count. With STYG "1", a bill without such lines fails.
    if (Param("STYG") != Yes) return true;
    for (SalesBill::LineKind kind : {SalesBill::Service, SalesBill::Product})
        for (const BillRow &line : bill.lines(kind))
            for (const char *c : {"TC_MAN1", "TC_MAN2", "TC_MAN3"})
                if (!line.text(c).trimmed().isEmpty()) return true;
    return false;
}

namespace {
// One count row must cover the uses by itself: two rows with 2 left each do not satisfy a line of
// 3.
bool HasCounts(const QSqlDatabase &db, const QString &memberCode, const QString &item, qint64 uses)
{
    return !Db::KeptValues(db, QStringLiteral("SELECT 1 FROM BASE_KH_JC WHERE BM = ? AND JCXM = ? AND YC >= ? LIMIT 1"),
                        {memberCode, item, uses})
                .isEmpty();
}
} // namespace

// Looks without lowering anything, so it can run ahead of DeductCountItems, which tests again as
// it goes.
bool CheckCountItems(const QSqlDatabase &db, const SalesBill &bill, const QString &memberCode)
{
    for (const BillRow &line : bill.lines(SalesBill::Service))
        if (CountPaid(line) && !HasCounts(db, memberCode, line.text("BM"), line.whole("CP_COU"))) return false;
    return true;
}

qint64 DeductCountItems(const QSqlDatabase &db, const SalesBill &bill, const QString &memberCode)
{
    qint64 n = 0;
    for (const BillRow &line : bill.lines(SalesBill::Service)) {
        if (!CountPaid(line)) continue;
        const qint64 uses = line.whole("CP_COU");
        // Tested after the earlier lines have been lowered: with 3 uses left and two lines of 2
        // for the same item, the first leaves 1 and the second returns -1. The first update then
        // still stands in the transaction, so the caller has to roll back on -1.
        if (!HasCounts(db, memberCode, line.text("BM"), uses)) return -1;
        Db::KeptChange(db, QStringLiteral("UPDATE BASE_KH_JC SET YC = YC - ? WHERE BM = ? AND JCXM = ?"),
                 {uses, memberCode, line.text("BM")});
        n += uses;
    }
    return n;
}

void UpdateMemberAfterSale(LinePricing &pricing, SalesBill &bill, MemberRow &m, const QString &now)
{
    // Points are reckoned by the card type held on entry; run AutoUpgradeCard afterwards, or this
    // sale earns at the new card's rate.
    const QString type = m.cardType;
    double b = 0, d = 0;
    for (const BillRow &line : bill.lines(SalesBill::Product))
        b += pricing.CalcLinePoints(type, line.text("BM"), LinePricing::ProductItem,
                                    m.row.value(QStringLiteral("CPJF")).toDouble(), line.number("CP_HJ"));
    for (const BillRow &line : bill.lines(SalesBill::Service))
        d += pricing.CalcLinePoints(type, line.text("BM"), LinePricing::ServiceItem,
                                    m.row.value(QStringLiteral("FWJF")).toDouble(), line.number("CP_HJ"));
    const BillRow &head = bill.head();
    // Product and service points are added first and turned into cents once, not line by line.
    const qint64 earned = Rounding::ToCents(b + d);
    // Points spent on the bill leave and earned ones arrive: 120.00 held, 50 used and 8 earned
    // give 12000 - 5000 + 800 = 7800 cents.
    m.pointsCents = m.pointsCents - Rounding::ToCents(head.number("M_JF")) + earned;
    m.balanceCents -= Rounding::ToCents(head.number("M_HY"));
    // Spend grows by the whole amount due, whichever way it was paid.
    m.spentCents += Rounding::ToCents(head.number("M_YS"));
    // Validity counted from the first sale starts now, tested on the stored
    // last sale date.
    if (m.row.value(QStringLiteral("QXFS")).toInt() == 1 && m.lastSale.isEmpty()) m.validFrom = now;
    // Must follow the test above, which needs the previous sale's date to recognise a first sale.
    m.lastSale = now;
    // Changes the draft alone, so the bill has to be written after this for X_JF to be stored.
    bill.head().set("X_JF", Rounding::FromCents(earned));
}

void RewardReferrer(const QSqlDatabase &db, const SalesBill &bill, MemberRow &m, QStringList &notes)
{
    const QString referrer = m.row.value(QStringLiteral("JS_MBM")).toString();
    if (referrer.isEmpty() || m.row.value(QStringLiteral("JS_JL")).toString() == Yes) return;
    qint64 r = 0;
    const double threshold = NumberParam("JFXF_JSR_XF");
    // The spend, which already includes this bill, must exceed the threshold; reaching it exactly
    // earns nothing here.
    if (Rounding::RoundHalfUp(threshold) < Rounding::RoundHalfUp(Rounding::FromCents(m.spentCents)))
        r = Rounding::ToCents(NumberParam("JFJL_JSR_XF"));
    // With XFZSJF "1" the points this bill earned come on top: a reward of 20 and an X_JF of 8.5
    // make 2000 + 850 cents, or 28.5 points.
    if (Param("XFZSJF") == Yes) r += Rounding::ToCents(bill.head().number("X_JF"));
    const double reward = Rounding::FromCents(r);
    // An update in the database would be lost for a member who is their own referrer, because
    // WriteMember later stores pointsCents over it.
    if (referrer.compare(m.code(), Qt::CaseInsensitive) == 0) {
        m.pointsCents += r; // the row being written carries it
    } else {
        // Another member's row is raised relative to its stored points, so no earlier reading of
        // it is needed; null points start from 0.
        Db::KeptChange(db, QStringLiteral("UPDATE BASE_KH SET KJF = ROUND(COALESCE(KJF, 0) + ?, 2) WHERE BM = ?"),
                 {reward, referrer});
    }
    Db::KeptChange(db,
             QStringLiteral("INSERT INTO JL_LOG (KHNAME, CARDNO, JL_KHNAME, JL_KHBM, JL_JF, JLTYPE, MDATE) "
                            "VALUES (?, ?, ?, ?, ?, 2, NOW())"),
             {m.row.value(QStringLiteral("NAME")).toString(), m.row.value(QStringLiteral("CARDNO")).toString(),
              m.row.value(QStringLiteral("JS_MAN")).toString(), referrer, reward});
    notes << QStringLiteral("奖励给介绍人 ") + Rounding::PlainText(reward) + QStringLiteral(" 积分");
}

void AutoUpgradeCard(const QSqlDatabase &db, MemberRow &m, QStringList &notes)
{
    if (!CardTypes::AutoUpgradeOn()) return;
    // The first candidate wins, so the choice rests on the order CardTypes returns. The new type
    // stays in memory until WriteMember.
    const QList<CardTypes::UpgradeTarget> targets =
        CardTypes::UpgradeCandidates(db, m.cardType, Rounding::FromCents(m.spentCents));
    if (targets.isEmpty()) return;
    m.cardType = targets.first().code;
    notes << QStringLiteral("根据您的消费额度，您的卡升级为 ") + targets.first().name;
}

void PostStockOut(const QSqlDatabase &db, const SalesBill &bill, const QString &now)
{
    // Only lines with a quantity go out of stock; without one, no document.
    const QList<BillRow> &lines = bill.lines(SalesBill::Product);
    if (std::none_of(lines.begin(), lines.end(), [](const BillRow &line) { return line.whole("CP_COU") != 0; })) return;
    const QString number = DM->GetNewDanNo(StockDocuments::StockOut);
    if (number.isEmpty()) throw AppError(QStringLiteral("取不到出库单号。"));
    // DY_DNO ties the document to the sale, so the bill must already carry its final number;
    // SalesBill::Claim may still replace a provisional one.
    Db::KeptChange(db,
             QStringLiteral("INSERT INTO JXC_DAN (ID, RU_DNO, DSTATUS, DLB, RU_DTYPE, RU_CK, RU_DATE, RU_OPT, RU_SH, "
                            "RU_MAN, DY_DNO) VALUES (?, ?, ?, ?, '1001', ?, ?, ?, ?, ?, ?)"),
             {DM->NewDanID(StockDocuments::StockOut), number, StockDocuments::Audited, int(StockDocuments::StockOut),
              StockDocuments::SalesStore, now, DM->CurUser, DM->CurUser, DM->CurUser, bill.billNo()});
    for (const BillRow &line : bill.lines(SalesBill::Product)) {
        const qint64 count = line.whole("CP_COU");
        if (count == 0) continue;
        const QString code = line.text("BM");
        // BXH = 0 selects the product row of a code; MoveConsumableStock works on the rows with
        // BXH = 1.
        Db::KeptChange(db, QStringLiteral("UPDATE BASE_CP SET FKC = COALESCE(FKC, 0) - ?, SDATE = ? WHERE BM = ? AND BXH = 0"),
                 {count, now, code});
        const QVariantList product =
            Db::KeptValues(db, QStringLiteral("SELECT FLB FROM BASE_CP WHERE BM = ? AND BXH = 0"), {code});
        // A code without a product row still gets its document line, with a null category.
        const QVariant category = product.isEmpty() ? QVariant() : product.value(0);
        Db::KeptChange(db,
                 QStringLiteral("INSERT INTO JXC_CPS (CP_DNO, BM, CP_DW, CP_COU, CP_JG, CP_HJ, CP_LB, GHS_BM) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {number, code, line.value("CP_DW"), count, line.value("CP_JG"), line.value("CP_HJ"),
                  category.isValid() ? category : QVariant(), line.value("CP_GHS")});
    }
}

void MoveConsumableStock(const QSqlDatabase &db, const SalesBill &bill, int direction)
{
    for (const BillRow &row : bill.consumables()) {
        // Read as a floating number because consumables may be used in fractions: a count of 0.25
        // with direction -1 adds -0.25 to the stock.
        const double count = row.number("CP_COU");
        if (count == 0) continue;
        // Rounded to six places so that repeated fractions do not drift.
        Db::KeptChange(db,
                 QStringLiteral("UPDATE BASE_CP SET FKC = ROUND(COALESCE(FKC, 0) + ?, 6) WHERE BM = ? AND BXH = 1"),
                 {direction * count, row.text("CP_BM")});
    }
}

void DeductConsumables(const QSqlDatabase &db, const SalesBill &bill)
{
    MoveConsumableStock(db, bill, -1);
}

void FreeBedAndTag(const QSqlDatabase &db, const SalesBill &bill)
{
    FreeBedAndTagById(db, bill.head().value("CWID"), bill.head().value("SPID"), bill.billNo());
}

namespace {
SalesBill StoredBill(const QSqlDatabase &db, const QString &billNo)
{
    std::optional<SalesBill> bill = SalesBill::Load(db, billNo);
    if (!bill) throw AppError(QStringLiteral("单据 %1 不存在。").arg(billNo));
    return std::move(*bill);
}
} // namespace

// Works from the bill as stored, so changes still pending in a draft are not seen.
void PostStockOutForBill(const QSqlDatabase &db, const QString &billNo, const QString &now)
{
    PostStockOut(db, StoredBill(db, billNo), now);
}

void DeductConsumablesForBill(const QSqlDatabase &db, const QString &billNo)
{
    DeductConsumables(db, StoredBill(db, billNo));
}

void FreeBedAndTagById(const QSqlDatabase &db, const QVariant &bedId, const QVariant &tagId, const QString &billNo)
{
    // A bill without a bed or tag has a null or empty ID there, which is skipped; the bill number
    // is passed on so that another bill's hold stays.
    for (const QVariant &v : {bedId, tagId})
        if (!v.isNull() && !v.toString().isEmpty()) BedBoard::ReleaseFor(db, v.toLongLong(), billNo);
}

} // namespace Settlement
