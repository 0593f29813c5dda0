/*
 * Loads, checks and writes member records and their cards, and builds the ticket of a card sale.
 * An opening runs from the type's rules through the panel presets to CheckMember and CheckOpening,
 * then OpenCard writes it in one transaction and OpeningTicket describes it. Amounts stay texts in
 * Payment and become integer cents through CentsOf when they are added or stored. CheckOpening
 * fills blank shares and OpenCard may replace the member code, so later steps must go on with the
 * same Payment and Member objects. Editing takes the shorter path of LoadMember, CheckMember and
 * SaveMember.
 */
#include "members/MemberRecord.h"

#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Errors.h"
#include "core/Msg.h"
#include "core/Passwords.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "members/CardTypes.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {
// Turns an empty text into a null QVariant, so an empty box is stored as NULL and not as an empty
// string.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Builds the marks of a VALUES list: 3 gives "?, ?, ?", and 0 gives an empty text. The number
// passed must match the values bound.
QString Placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// A second name for the header's text, so a refused count, price or birthday shows the same
// message as a refused amount.
const QString &DataError = MemberRecord::BadAmountText;
} // namespace

namespace MemberRecord {

// ---- lookups ------------------------------------------------------------------------------

QList<PickList::Item> OpenableTypes(const QSqlDatabase &db)
{
    QList<PickList::Item> items;
    // The NULL test is needed because in SQL "NULL <> -1" is not true, and types without a KCST
    // would drop out of the list. Rows come in ID order.
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, NAME FROM BASE_CARD WHERE KCST IS NULL OR KCST <> -1 "
                                              "ORDER BY ID"));
    while (q.next()) items.append({q.value(0).toString(), q.value(1).toString()});
    return items;
}

std::optional<CardType> LoadType(const QSqlDatabase &db, const QString &code)
{
    // The values are read by position below, so a column added in the middle of this SELECT shifts
    // each index after it.
    QSqlQuery q = Db::Exec(db,
                           QStringLiteral("SELECT BM, NAME, LB, VM, MZ, FWZK, CPZK, FWJF, CPJF, ZSJF, CKJF, KKTC, KKTCFS "
                                          "FROM BASE_CARD WHERE BM = ?"),
                           {code});
    if (!q.next()) return std::nullopt;
    CardType t;
    t.BM = q.value(0).toString();
    t.NAME = q.value(1).toString();
    t.LB = q.value(2).toString();
    t.VM = q.value(3).toInt();
    t.MZ = q.value(4).toDouble();
    t.FWZK = q.value(5).toDouble();
    t.CPZK = q.value(6).toDouble();
    t.FWJF = q.value(7).toDouble();
    t.CPJF = q.value(8).toDouble();
    t.ZSJF = q.value(9).toDouble();
    t.CKJF = q.value(10).toDouble();
    t.KKTC = q.value(11).toDouble();
    t.KKTCFS = q.value(12).toString();
    return t;
}

QList<CountRow> PresetCounts(const QSqlDatabase &db, const QString &typeCode)
{
    QList<CountRow> rows;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT JCXM, YC, JG FROM BASE_CARD_JC WHERE BM = ? ORDER BY ID"),
                           {typeCode});
    // The price goes through cents so that it has the form AmountText gives typed prices: 12.5
    // becomes "12.50". A NULL count reads as "0".
    while (q.next())
        rows.append({q.value(0).toString(), QString::number(q.value(1).toInt()), AmountText(Rounding::ToCents(q.value(2).toString()))});
    return rows;
}

QList<PickList::Item> ServiceItems(const QSqlDatabase &db)
{
    QList<PickList::Item> items;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, NAME FROM BASE_FW ORDER BY BM"));
    while (q.next()) items.append({q.value(0).toString(), q.value(1).toString()});
    return items;
}

// ---- the record -----------------------------------------------------------------------------

Member NewMember(const QSqlDatabase &)
{
    Member m;
    // The code is only a proposal, since no row is written here. OpenCard tests it again and
    // replaces it when another member has it by then.
    m.BM = DM->GetNewKHNo();
    m.MDATE = DateUtil::NowText();
    // Only the exact text "0", also the default when the setting is absent, gives male.
    m.SEX = DM->GetSysParam(QStringLiteral("SY_XB"), QStringLiteral("0")) != QLatin1String("0") ? Female : Male;
    return m;
}

std::optional<Member> LoadMember(const QSqlDatabase &db, const QString &code)
{
    // Columns are read by position, KCYXM1 to KCYXM4 as 17 to 20 and PIC as 21, so the SELECT and
    // the indexes must change together. The card password is not read, and `password` stays empty
    // in a loaded member.
    QSqlQuery q = Db::Exec(db,
                           QStringLiteral("SELECT BM, NAME, FPY, SEX, BDAY, BDTYPE, QQ, TEL, ADDR, IDCARD, POSTCODE, MAIL, SM, "
                                          "ZY, MDATE, JS_MAN, JS_MBM, KCYXM1, KCYXM2, KCYXM3, KCYXM4, PIC, CARDNO, ICNO, "
                                          "HYCARD, KST FROM BASE_KH WHERE BM = ?"),
                           {code});
    if (!q.next()) return std::nullopt;
    Member m;
    m.BM = q.value(0).toString();
    m.NAME = q.value(1).toString();
    m.FPY = q.value(2).toString();
    m.SEX = q.value(3).toString();
    const QDateTime birthday = DateUtil::Parse(q.value(4));
    // A missing or unreadable birthday leaves BDAY invalid, which personalValues writes back as
    // NULL.
    if (birthday.isValid()) m.BDAY = birthday.date();
    // Anything but the lunar code, NULL included, reads as solar, so BDTYPE holds one of the two
    // known values.
    m.BDTYPE = q.value(5).toInt() == LunarBirthday ? LunarBirthday : SolarBirthday;
    m.QQ = q.value(6).toString();
    m.TEL = q.value(7).toString();
    m.ADDR = q.value(8).toString();
    m.IDCARD = q.value(9).toString();
    m.POSTCODE = q.value(10).toString();
    m.MAIL = q.value(11).toString();
    m.SM = q.value(12).toString();
    m.ZY = q.value(13).toString();
    m.MDATE = q.value(14).toString();
    m.JS_MAN = q.value(15).toString();
    m.JS_MBM = q.value(16).toString();
    for (int i = 0; i < 4; ++i) m.KCYXM[i] = q.value(17 + i).toString();
    m.PIC = q.value(21).toByteArray();
    m.CARDNO = q.value(22).toString();
    m.ICNO = q.value(23).toString();
    m.HYCARD = q.value(24).toString();
    m.KST = q.value(25).toInt();
    return m;
}

QList<CountRow> LoadCounts(const QSqlDatabase &db, const QString &code)
{
    QList<CountRow> rows;
    // Same columns and conversions as PresetCounts, so a member's stored rows and a type's preset
    // rows fill the grid alike.
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT JCXM, YC, JG FROM BASE_KH_JC WHERE BM = ? ORDER BY ID"), {code});
    while (q.next())
        rows.append({q.value(0).toString(), QString::number(q.value(1).toInt()), AmountText(Rounding::ToCents(q.value(2).toString()))});
    return rows;
}

// Removes the plain space and the straight quote wherever they stand, not just at the ends: "A
// 'b'" becomes "Ab". Other blanks, such as the full-width space, stay.
QString StripTyped(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char(' ')).remove(QLatin1Char('\''));
    return out;
}

// ---- the payment panel ----------------------------------------------------------------------

Panel PanelForKind(const QString &kind)
{
    // Starts with everything offered, and the branches only take away. A stored-value card, or a
    // kind not named here, keeps the full panel.
    Panel p;
    if (kind == CardTypes::CountCard) {
        p.accountShown = false;
    } else if (kind == CardTypes::DiscountCard || kind == CardTypes::PointsCard) {
        // Here the account box stays visible but locked, whereas a count card hides it and keeps
        // its count grid.
        p.accountEnabled = false;
        p.depositPointsShown = false;
        p.countsEnabled = false;
    }
    return p;
}

// Overwrites whatever the four boxes held, so it belongs to the moment a type is chosen. A face
// value of 100 gives cash "100", and account "100" for a stored-value card but "0" for other
// kinds. Remark, manual number, staff and shares are left alone.
void PresetAmounts(const CardType &type, Payment &payment)
{
    const QString zero = QStringLiteral("0");
    payment.cash = payment.bank = payment.account = payment.debt = zero;
    const qint64 face = Rounding::ToCents(type.MZ);
    if (face > 0) {
        payment.cash = AmountText(face);
        if (type.LB == CardTypes::StoredValue) payment.account = AmountText(face);
    }
}

QString AccountAmount(const QString &kind, const QString &cash, const QString &bank)
{
    if (kind == CardTypes::CountCard || kind == CardTypes::DiscountCard || kind == CardTypes::PointsCard)
        return QStringLiteral("0");
    // A temporary payment lets CentsOf and paid() do the sum in cents, by the same reading the
    // opening uses later: "100" and "50.5" give "150.50".
    Payment typed;
    typed.cash = cash;
    typed.bank = bank;
    return AmountText(CentsOf(typed).paid());
}

QString AmountText(qint64 cents)
{
    // The sign is taken off first, because -5 / 100 is 0 in integer division and the minus would
    // be lost. With it set aside, -5 becomes "0" plus ".05" and then "-0.05".
    const qint64 a = cents < 0 ? -cents : cents;
    QString t = QString::number(a / 100);
    // The cents are padded to two digits, so 1205 gives "12.05" and not "12.5". Whole amounts get
    // no decimals: 10000 gives "100".
    if (a % 100) t += QLatin1Char('.') + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    return cents < 0 ? QLatin1Char('-') + t : t;
}

std::optional<qint64> TypedCents(const QString &text, const AmountRange &range)
{
    const QString t = text.trimmed();
    // A blank box is 0 without being held against the range. A box that must be filled needs its
    // own test, as CheckOpening has for cash.
    if (t.isEmpty()) return 0;
    const std::optional<double> amount = Rounding::TypedAmount(t, range.min, range.max);
    if (!amount) return std::nullopt;
    return Rounding::ToCents(*amount);
}

Refusal CheckAmounts(const Payment &payment, const PaymentRanges &ranges)
{
    // Holds references and copies nothing, which is sound because payment and ranges outlive the
    // loop.
    struct Box
    {
        const QString &text;
        const AmountRange &range;
        const char *field;
    };
    // The order decides which box gets the cursor when several are wrong. With OpeningRanges a
    // cash of "-5" passes, while a debt of "-5" is refused at KQKM.
    for (const Box &box : {Box{payment.cash, ranges.cash, "SCK"}, Box{payment.bank, ranges.bank, "SXY"},
                           Box{payment.account, ranges.account, "KCK"}, Box{payment.debt, ranges.debt, "KQKM"}})
        if (!TypedCents(box.text, box.range)) return {BadAmountText, QString::fromLatin1(box.field)};
    return {};
}

// Applies no range of its own, so CheckAmounts has to accept the texts before these cents are
// stored.
PaymentCents CentsOf(const Payment &payment)
{
    return {Rounding::ToCents(payment.cash), Rounding::ToCents(payment.bank), Rounding::ToCents(payment.account),
            Rounding::ToCents(payment.debt)};
}

Refusal CheckManualNoGiven(const Payment &payment)
{
    // Only asks whether a number is there, and spaces alone count as none. Whether it is already
    // used is left to CheckSellers.
    if (DM->GetSysParam(QStringLiteral("SYDBT"), QStringLiteral("0")) == QLatin1String("1") && payment.manualNo.trimmed().isEmpty())
        return {QStringLiteral("手工单号必须添加。"), QStringLiteral("M_SDNO")};
    return {};
}

Refusal CheckSellers(Payment &payment)
{
    const QString manualNo = payment.manualNo.trimmed();
    // The conditions run from cheap to costly: the lookup for a used number happens only when a
    // number was typed and the setting asks for it.
    if (!manualNo.isEmpty() && DM->GetSysParam(QStringLiteral("SGDNO"), QStringLiteral("0")) == QLatin1String("1") &&
        DM->IsManualDnoUsed(QString(), manualNo))
        return {QStringLiteral("手工单号重复不能结算。"), QStringLiteral("M_SDNO")};
    // One chosen employee in any of the four places is enough.
    if (DM->GetSysParam(QStringLiteral("STYG"), QStringLiteral("0")) == QLatin1String("1") &&
        std::all_of(payment.staff.begin(), payment.staff.end(), [](const QString &s) { return s.isEmpty(); }))
        return {QStringLiteral("您没有选择服务的员工。"), QStringLiteral("SALE_MAN")};
    // Reached only when both checks pass, so a refusal leaves the shares as typed. This is why the
    // payment is taken by non-const reference.
    for (QString &share : payment.shares)
        if (share.trimmed().isEmpty()) share = QStringLiteral("0");
    return {};
}

// Counts the filled places, then gives each of them the same text. Places keep their index so that
// shares line up with staff: filled, empty, filled, empty gives "50", "0", "50", "0". With none
// filled, all four are "0".
std::array<QString, 4> SplitShares(const std::array<bool, 4> &filled)
{
    int n = 0;
    for (bool f : filled) n += f ? 1 : 0;
    QString share = QStringLiteral("0");
    if (n == 1) share = QStringLiteral("100");
    else if (n == 2) share = QStringLiteral("50");
    else if (n == 3) share = QStringLiteral("33.3");
    else if (n == 4) share = QStringLiteral("25");
    std::array<QString, 4> out;
    for (int i = 0; i < 4; ++i) out[i] = filled[i] ? share : QStringLiteral("0");
    return out;
}

int StoredShare(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return 0;
    return int(Rounding::JetRound(v, 0));
}

// An accepted count comes back rewritten from its number with an empty message. A refused one
// comes back as "0" together with the message, so the cell always gets a usable text.
CellCheck CheckCount(const QString &text)
{
    if (const std::optional<int> n = CardTypes::CountOf(text)) return {QString::number(*n), {}};
    return {QStringLiteral("0"), DataError};
}

// Works like CheckCount, but rewrites through cents: an accepted 12.5 is kept as "12.50".
CellCheck CheckPrice(const QString &text)
{
    if (const std::optional<double> v = CardTypes::AmountOf(text)) return {AmountText(Rounding::ToCents(*v)), {}};
    return {QStringLiteral("0"), DataError};
}

QString BirthdayRefusal(const QString &typed, const QString &format)
{
    // A blank box means no birthday and passes. Any other text must match the format completely
    // and name a day that exists.
    if (typed.trimmed().isEmpty() || QDate::fromString(typed.trimmed(), format).isValid()) return {};
    return DataError;
}

// ---- "确定" ------------------------------------------------------------------------------------

Refusal CheckMember(const Member &member)
{
    // A name of spaces alone counts as empty, in line with personalValues, which stores the name
    // trimmed.
    if (member.NAME.trimmed().isEmpty()) return {QStringLiteral("顾客姓名为空"), QStringLiteral("NAME")};
    if (member.SEX.isEmpty()) return {QStringLiteral("顾客性别为空"), QStringLiteral("SEX")};
    return {};
}

// Stops at the first refusal, so the order below is the order in which the cashier meets the
// messages. CheckSellers fills blank shares in `payment` along the way.
Refusal CheckOpening(const QSqlDatabase &db, const Member &member, Payment &payment)
{
    if (Refusal r = CheckManualNoGiven(payment); !r.accepted()) return r;
    if (member.BM.trimmed().isEmpty()) return {QStringLiteral("顾客编码为空"), QStringLiteral("BM")};
    // The question comes up only for a filled phone number that a row with another member code
    // already has. AskYes stands last in the condition, so nobody is asked without a match.
    if (!member.TEL.trimmed().isEmpty() &&
        Db::Scalar(db, QStringLiteral("SELECT 1 FROM BASE_KH WHERE TEL = ? AND BM <> ? LIMIT 1"), {member.TEL, member.BM})
            .isValid() &&
        !AskYes(QStringLiteral("手机号码重复,是否允许录入 ？"))) {
        Refusal stop;
        // Marks a stop the user chose. The message stays empty, and without this flag accepted()
        // would take the refusal for a pass.
        stop.silent = true;
        return stop;
    }
    // Cash needs this test of its own because CheckAmounts reads a blank box as 0. The other three
    // amounts may stay blank.
    if (payment.cash.trimmed().isEmpty()) return {QStringLiteral("实收金额为空"), QStringLiteral("SCK")};
    if (Refusal r = CheckAmounts(payment, OpeningRanges); !r.accepted()) return r;
    if (member.CARDNO.isEmpty()) return {QStringLiteral("会员卡号为空"), QStringLiteral("CARDNO")};
    if (member.HYCARD.isEmpty()) return {QStringLiteral("请选择会员卡类型"), QStringLiteral("HYCARD")};
    if (Refusal r = CheckSellers(payment); !r.accepted()) return r;
    // An early answer for the cashier. OpenCard repeats the query inside its transaction, since
    // the card can be taken while the confirmation is open.
    if (Db::Scalar(db, QStringLiteral("SELECT 1 FROM BASE_KH WHERE CARDNO = ? LIMIT 1"), {member.CARDNO}).isValid())
        return {CardTakenText, QStringLiteral("CARDNO")};
    return {};
}

// Shows the amounts as they stand in the boxes, not as reformatted cents, with a carriage return
// between the lines.
QString ConfirmationText(const Payment &payment)
{
    const QChar cr(0x0D);
    return QStringLiteral("会员实收现金： ") + payment.cash + QStringLiteral(" 元") + cr + QStringLiteral("银行卡付款为： ") +
           payment.bank + QStringLiteral(" 元") + cr + QStringLiteral("储值账户存入： ") + payment.account +
           QStringLiteral(" 元") + cr + QStringLiteral("会员本次欠款： ") + payment.debt + QStringLiteral(" 元");
}

namespace {
// Gives the 20 values that the INSERT and the UPDATE share, in the order of PersonalColumns. They
// are bound by position, so a new field must go into this list, PersonalColumns and the SET list
// of SaveMember at the same place. Name and sex skip textOrNull because CheckMember refuses them
// empty.
QVariantList personalValues(const Member &m)
{
    QVariantList v{m.NAME.trimmed(), textOrNull(m.FPY), m.SEX,
                   m.BDAY.isValid() ? QVariant(DateUtil::ToDb(m.BDAY)) : QVariant(), m.BDTYPE,
                   textOrNull(m.QQ), textOrNull(m.TEL), textOrNull(m.ADDR), textOrNull(m.IDCARD),
                   textOrNull(m.POSTCODE), textOrNull(m.MAIL), textOrNull(m.SM), textOrNull(m.ZY),
                   textOrNull(m.JS_MAN), textOrNull(m.JS_MBM)};
    for (const QString &item : m.KCYXM) v << textOrNull(item);
    v << (m.PIC.isEmpty() ? QVariant() : QVariant(m.PIC));
    return v;
}
const QString PersonalColumns = QStringLiteral("NAME, FPY, SEX, BDAY, BDTYPE, QQ, TEL, ADDR, IDCARD, POSTCODE, MAIL, SM, ZY, "
                                               "JS_MAN, JS_MBM, KCYXM1, KCYXM2, KCYXM3, KCYXM4, PIC");
} // namespace

// Writes the personal columns only. Card number, card type, password, balance, points and
// registration time keep their stored values, even if they differ in `member`.
void SaveMember(const QSqlDatabase &db, const Member &member)
{
    QVariantList values = personalValues(member);
    // The code is bound last because the WHERE mark follows the 20 SET marks.
    values << member.BM;
    Db::Exec(db,
             QStringLiteral("UPDATE BASE_KH SET NAME = ?, FPY = ?, SEX = ?, BDAY = ?, BDTYPE = ?, QQ = ?, TEL = ?, ADDR = ?, "
                            "IDCARD = ?, POSTCODE = ?, MAIL = ?, SM = ?, ZY = ?, JS_MAN = ?, JS_MBM = ?, KCYXM1 = ?, "
                            "KCYXM2 = ?, KCYXM3 = ?, KCYXM4 = ?, PIC = ? WHERE BM = ?"),
             values);
}

// Expects a payment and member that CheckOpening accepted. It changes `member`: KST becomes 1, and
// the code may be replaced. Each throw or early return comes before commit(), which is the last
// step.
OpeningResult OpenCard(const QSqlDatabase &db, Member &member, const CardType &type, const QList<CountRow> &counts,
                       const Payment &payment)
{
    OpeningResult result;
    const PaymentCents paid = CentsOf(payment);
    const qint64 account = paid.account;
    QVariant balance; // discount and points cards carry no balance
    // Only a stored-value card takes the account amount as its balance, and a count card starts at
    // 0. The journal row below keeps both figures apart, the balance in KYE and the account amount
    // in KCK.
    if (type.LB == CardTypes::StoredValue) balance = Rounding::FromCents(account);
    else if (type.LB == CardTypes::CountCard) balance = 0.0;
    // A referrer code without a name does not count. Clearing it here keeps it out of the member
    // row and also skips the reward block further down.
    if (member.JS_MAN.trimmed().isEmpty()) member.JS_MBM.clear();
    const double points = type.ZSJF;
    const QString opened = DateUtil::NowText();
    member.KST = 1;

    Transaction tx(db);
    // Another counter may have opened a card meanwhile: a card number taken
    // is refused; a proposed member code taken gives way to the next free one.
    if (Db::Scalar(db, QStringLiteral("SELECT 1 FROM BASE_KH WHERE CARDNO = ? LIMIT 1"), {member.CARDNO}).isValid()) {
        result.refusal = CardTakenText;
        return result;
    }
    if (Db::Scalar(db, QStringLiteral("SELECT 1 FROM BASE_KH WHERE BM = ? LIMIT 1"), {member.BM}).isValid()) {
        const QString free = DM->GetNewKHNo();
        if (free.isEmpty()) throw DbError(QStringLiteral("no member code"), QStringLiteral("GetNewKHNo"));
        // The old code is saved before it is overwritten, so the caller can name both. The member,
        // count and journal rows below all use the new one.
        result.takenCode = member.BM;
        member.BM = free;
    }
    QVariantList values = personalValues(member);
    // Adds 11 values to the 20 personal ones, which makes the 31 marks below; KZ is the literal 0
    // after them. The card type comes from `type`, not from member.HYCARD.
    values << member.BM << textOrNull(member.MDATE) << textOrNull(member.CARDNO) << textOrNull(member.ICNO)
           << (member.password.isEmpty() ? QVariant() : QVariant(Passwords::Digest(member.password))) << type.BM
           << member.KST << balance << points << opened << 0.0;
    Db::Exec(db,
             QStringLiteral("INSERT INTO BASE_KH (") + PersonalColumns +
                 QStringLiteral(", BM, MDATE, CARDNO, ICNO, CARDPWD, HYCARD, KST, KYE, KJF, KKDATE, XFSUM, KZ) "
                                "VALUES (") + Placeholders(31) + QStringLiteral(", 0)"),
             values);

    int granted = 0;
    for (const CountRow &row : counts) {
        // A count that cannot be read is stored as 0 and adds nothing. `granted` sums the rows for
        // the journal's KYC: "10" and "5" give 15.
        const int n = CardTypes::CountOf(row.YC).value_or(0);
        granted += n;
        Db::Exec(db, QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES (?, ?, ?, ?, 0)"),
                 {member.BM, textOrNull(row.JCXM), n, Rounding::FromCents(Rounding::ToCents(row.JG))});
    }

    // 23 values in column order: 15 here, then four employees and four shares. KST is the literal
    // 1 in the statement. Shares are stored whole, so "33.3" goes in as 33.
    QVariantList log{member.BM, member.CARDNO, member.NAME.trimmed(), type.BM, opened, DM ? DM->CurUser : QString(),
                     balance, Rounding::FromCents(account), Rounding::FromCents(paid.cash), Rounding::FromCents(paid.bank),
                     Rounding::FromCents(paid.debt), granted, points, textOrNull(payment.manualNo), textOrNull(payment.remark)};
    for (const QString &s : payment.staff) log << textOrNull(s);
    for (const QString &s : payment.shares) log << StoredShare(s);
    Db::Exec(db,
             QStringLiteral("INSERT INTO KHCARD_LOG (KST, BM, CARDNO, KHNAME, HYCARD, MDATE, OPT_MAN, KYE, KCK, SCK, SXY, "
                            "KQKM, KYC, KJF, M_SDNO, SM, SALE_MAN, SALE_MAN2, SALE_MAN3, SALE_MAN4, TC1, TC2, TC3, TC4) "
                            "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             log);

    if (!member.JS_MBM.isEmpty()) {
        // toInt gives 0 for a text that is no whole number, so an unset or unreadable setting
        // means no fixed reward.
        const int reward = DM->GetSysParam(QStringLiteral("JFJL_JSR_KK"), QStringLiteral("0")).trimmed().toInt();
        if (reward > 0) {
            // IFNULL is needed because NULL plus a number stays NULL, and a referrer without
            // points so far would gain nothing.
            Db::Exec(db, QStringLiteral("UPDATE BASE_KH SET KJF = IFNULL(KJF, 0) + ? WHERE BM = ?"), {reward, member.JS_MBM});
            Db::Exec(db,
                     QStringLiteral("INSERT INTO JL_LOG (KHNAME, CARDNO, JL_KHNAME, JL_KHBM, JL_JF, JLTYPE, MDATE) "
                                    "VALUES (?, ?, ?, ?, ?, 1, ?)"),
                     {member.NAME.trimmed(), member.CARDNO, member.JS_MAN, member.JS_MBM, double(reward), opened});
        }
        // Independent of the fixed reward, so a referrer can get both. With a reward of 20 and
        // opening points of 100 the two updates add 120, of which JL_LOG records the 20.
        if (DM->GetSysParam(QStringLiteral("XFZSJF"), QStringLiteral("0")) == QLatin1String("1")) {
            // The fraction is cut off, not rounded: 10.9 points give the referrer 10, and the same
            // whole number is reported to the caller.
            const int same = int(points);
            Db::Exec(db, QStringLiteral("UPDATE BASE_KH SET KJF = IFNULL(KJF, 0) + ? WHERE BM = ?"), {same, member.JS_MBM});
            result.referrerPoints = same;
        }
    }
    tx.commit();
    return result;
}

qint64 SellerCommission(const CardType &type, const Payment &payment, const QString &share)
{
    bool ok = false;
    const double percent = share.trimmed().toDouble(&ok);
    if (!ok) return 0;
    double amount = type.KKTC;
    // Divides by 100 twice, once from cents to whole money and once for the percentage. A KKTC of
    // 5 on 200.00 paid is 5 * 20000 / 100 / 100 = 10, and a 50 % share of that returns 500 cents.
    // For "1001" a KKTC of 30 and the same share return 1500, whatever was paid.
    if (type.KKTCFS != QLatin1String("1001"))
        amount = type.KKTC * double(CentsOf(payment).paid()) / 100.0 / 100.0;
    return Rounding::ToCents(amount * percent / 100.0);
}

// Reads the amounts and shares from the payment as typed, so a share of 33.3 counts in full here
// although the journal stores 33.
TicketJob CardSaleTicket(const QSqlDatabase &db, const QString &title, const QString &cardNo, const QString &name,
                         const QString &memberCode, const CardType &rates, const Payment &payment)
{
    TicketJob job;
    job.templateFile = TicketPrint::CardTemplate(DM->GetSysParam(QStringLiteral("Print"), QStringLiteral("0")));
    job.title = title;
    job.cardNo = cardNo;
    job.customerName = name;
    job.cardTicket = true;
    job.hasCountItems = true;
    job.memberCode = memberCode;
    const PaymentCents paid = CentsOf(payment);
    job.variables.insert(QStringLiteral("D_HJ"), AmountText(paid.paid()));
    job.variables.insert(QStringLiteral("D_XJ"), AmountText(paid.cash));
    job.variables.insert(QStringLiteral("D_XY"), AmountText(paid.bank));
    Ticket::DataSet sellers;
    sellers.fields = {QStringLiteral("YNAME"), QStringLiteral("YTC")};
    for (int i = 0; i < 4; ++i) {
        // Empty places are skipped without shifting the index, so each employee keeps the share
        // from the same place.
        if (payment.staff[i].isEmpty()) continue;
        const QVariant staffName = Db::Scalar(db, QStringLiteral("SELECT NAME FROM BASE_YG WHERE BM = ?"), {payment.staff[i]});
        // An employee code with no row in BASE_YG is printed itself, so the commission line still
        // shows whom it belongs to.
        sellers.rows.append({staffName.isValid() ? staffName.toString() : payment.staff[i],
                             Rounding::FromCents(SellerCommission(rates, payment, payment.shares[i]))});
    }
    job.dataSets.insert(QStringLiteral("frxDB_FWCPS1"), sellers);
    return job;
}

// Call it with the member as OpenCard left it, so that the ticket carries the final code. The
// balance is "0" for every kind but stored value.
TicketJob OpeningTicket(const QSqlDatabase &db, const Member &member, const CardType &type, const Payment &payment)
{
    TicketJob job = CardSaleTicket(db, QStringLiteral("会员办卡单"), member.CARDNO, member.NAME, member.BM, type, payment);
    job.variables.insert(QStringLiteral("D_KYE"),
                         type.LB == CardTypes::StoredValue ? AmountText(CentsOf(payment).account) : QStringLiteral("0"));
    job.variables.insert(QStringLiteral("D_KJF"), Rounding::PlainText(type.ZSJF));
    return job;
}

// After OpenCard the first code is found in OpeningResult::takenCode and the second in member.BM.
QString CodeChangedText(const QString &taken, const QString &given)
{
    return QStringLiteral("顾客编码 ") + taken + QStringLiteral(" 已经被使用，此会员的编码改为 ") + given +
           QStringLiteral(" 。");
}

// Fits the number in OpeningResult::referrerPoints, which leaves out the fixed reward of
// JFJL_JSR_KK.
QString ReferrerRewardText(int points)
{
    return QStringLiteral("奖励给介绍人 ") + QString::number(points) + QStringLiteral(" 积分");
}

} // namespace MemberRecord
