/*
 * Spends, pays out and edits the points held in BASE_KH.KJF. A gift exchange is staged in memory:
 * lookup fills the member, journal and catalogue, exchange and undo change those copies, and save
 * writes the differences in one transaction. Cash-back has no staging and goes straight to the
 * database, but shares the JF_LOG journal, where its rows carry no gift name. Both re-read the
 * stored points inside their transaction before taking any off. Amounts are compared as whole
 * hundredths, so binary fractions cannot tip a check.
 */
#include "care/Points.h"

#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Rounding.h"
#include "core/TextUtil.h"
#include "core/Unit_DM.h"
#include "core/Msg.h"

#include <QColor>
#include <QLocale>
#include <cmath>

namespace Points {

QString KindCaption(const QString &kind)
{
    if (kind == QLatin1String("1001")) return QStringLiteral("储值/计次卡");
    if (kind == QLatin1String("1002")) return QStringLiteral("计次卡");
    if (kind == QLatin1String("1003")) return QStringLiteral("折扣卡");
    if (kind == QLatin1String("1004")) return QStringLiteral("积分卡");
    // An unknown or empty kind gets an empty caption, not an error.
    return QString();
}

namespace {
// The card's points as stored now; none when the card is gone. Raises DbError.
std::optional<double> StoredPoints(const QSqlDatabase &db, const QVariant &id)
{
    SqlQuery q(db, QStringLiteral("SELECT KJF FROM BASE_KH WHERE ID = ?"));
    q.add(id).exec();
    // A missing card gives nullopt, while a card whose KJF is NULL gives 0, so callers can tell
    // the two apart.
    if (!q.next()) return std::nullopt;
    return q.value(0).toDouble();
}
} // namespace

std::optional<Member> FindMember(const QSqlDatabase &db, const QString &cardNo, bool mainOnly)
{
    if (cardNo.isEmpty()) return std::nullopt;
    // Both queries list the same columns in the same order, because the reads below go by
    // position. When several cards share a number, the one with the lowest ID is taken.
    SqlQuery q(db, mainOnly ? QStringLiteral("SELECT ID, CARDNO, HBM, HNAME, WSEX, TEL, IDCARD, KNAME, KLB, VKK, KJF, "
                                             "KKDATE, XFSUM, LDATE, KYE, MZ FROM KKH_V WHERE KZ = 0 AND CARDNO = ? "
                                             "ORDER BY ID LIMIT 1")
                            : QStringLiteral("SELECT ID, CARDNO, HBM, HNAME, WSEX, TEL, IDCARD, KNAME, KLB, VKK, KJF, "
                                             "KKDATE, XFSUM, LDATE, KYE, MZ FROM KKH_V WHERE CARDNO = ? "
                                             "ORDER BY ID LIMIT 1"));
    q.add(cardNo).exec();
    if (!q.next()) return std::nullopt;
    Member m;
    m.id = q.value(0);
    m.cardNo = q.value(1).toString();
    m.code = q.value(2).toString();
    m.name = q.value(3).toString();
    m.sexWord = q.value(4).toString();
    m.tel = q.value(5).toString();
    m.idCard = q.value(6).toString();
    m.typeName = q.value(7).toString();
    m.kind = q.value(8).toString();
    m.validTo = q.value(9).toString();
    m.points = q.value(10).toDouble();
    m.openedAt = q.value(11);
    m.spent = q.value(12);
    m.lastSale = q.value(13);
    m.balance = q.value(14);
    m.faceValue = q.value(15);
    return m;
}

double PointsToStore(double points)
{
    // Going through two-decimal text drops the residue of binary arithmetic: 0.1 + 0.2 is stored
    // as 0.3. The exchange code applies this after each sum, so errors do not build up.
    return Rounding::Text2(points).toDouble();
}

// ---- the gift catalogue ------------------------------------------------------------

GiftModel::GiftModel(const QSqlDatabase &db, QObject *parent) : ListModel(db, QStringLiteral("BASE_LP"), parent)
{
    setWriteMode(WriteMode::PerRow);
    deleteQuestion = QStringLiteral("您是否准备删除此记录。");
    setColumns({ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称"), 200),
                ListColumn::Money(QStringLiteral("JG"), QStringLiteral("价格"), 100),
                ListColumn::Text(QStringLiteral("JF"), QStringLiteral("兑换积分"), 100),
                ListColumn::Text(QStringLiteral("COU"), QStringLiteral("库存"), 80)});
    // A new gift starts with zeros, so its number cells are not null even if only the name is
    // typed.
    initNew = [](ListRow &row) {
        row.set(QStringLiteral("JG"), 0.0);
        row.set(QStringLiteral("JF"), 0.0);
        row.set(QStringLiteral("COU"), 0);
    };
    check = [](const ListRow &row, int) {
        // The name is trimmed first, so one made of spaces counts as missing.
        return row.get(QStringLiteral("NAME")).toString().trimmed().isEmpty() ? NoNameText : QString();
    };
}

bool GiftModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Columns after the name hold numbers. Text that fails the test still goes on to be stored, as
    // the 0 that number starts with. Stock is rounded to a whole number, a half away from zero:
    // 2.5 becomes 3.
    if (role == Qt::EditRole && index.isValid() && index.column() > 0) {
        const QString text = value.toString();
        double number = 0;
        if (!IsNumText(text)) {
            ShowInfo(BadNumberText);
        } else {
            number = NumTextValue(text, 0);
        }
        // Stock is a whole number of gifts.
        const QVariant stored = index.column() == 3 ? QVariant(qint64(std::llround(number))) : QVariant(number);
        return ListModel::setData(index, stored, role);
    }
    return ListModel::setData(index, value, role);
}

QVariant GiftModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::ForegroundRole && (index.column() == 1 || index.column() == 2)) return QColor(Qt::red);
    // Rows beyond the loaded ones have no stored price to look up, so they fall through to the
    // base class.
    if (role == Qt::DisplayRole && index.column() == 1 && index.row() < rowCountLoaded()) {
        const QVariant price = value(index.row(), QStringLiteral("JG"));
        if (price.isNull()) return QString();
        QLocale grouped(QLocale::C);
        // The C locale leaves out group separators unless its options are reset; with this, 1234.5
        // shows as ￥1,234.50.
        grouped.setNumberOptions(QLocale::DefaultNumberOptions);
        return QString(QStringLiteral("￥") + grouped.toString(Rounding::Text2(price.toDouble()).toDouble(), 'f', 2));
    }
    return ListModel::data(index, role);
}

void GiftModel::load()
{
    setQuery(QStringLiteral("SELECT ID, NAME, JG, JF, COU FROM BASE_LP ORDER BY ID"));
}

// ---- the exchange ------------------------------------------------------------------

void Exchange::clear()
{
    // Exchanges and undos not yet saved are dropped with the rest, and nothing is written.
    m_member.reset();
    m_loadedPoints = 0;
    m_gifts.clear();
    m_journal.clear();
    m_undone.clear();
}

bool Exchange::lookup(const QString &cardNo)
{
    // Everything is read before anything shown is dropped, so a failed read
    // leaves the visit as it was.
    std::optional<Member> found = FindMember(m_db, cardNo, false);
    if (!found) {
        clear();
        return false;
    }

    QList<JournalRow> journal;
    // KH_ID holds the member code (BM), not BASE_KH.ID. The test on LPNAME keeps out cash-back
    // rows, which CashBack writes with a NULL gift name and which cannot be undone as gifts.
    SqlQuery j(m_db, QStringLiteral("SELECT ID, LPID, LPNAME, LPCOU, DJF, MDATE, OPT_MAN, KH_ID, KH_NAME, KH_CARDNO, KH_JF "
                                    "FROM JF_LOG WHERE LPNAME IS NOT NULL AND KH_ID IN "
                                    "(SELECT BM FROM BASE_KH WHERE KZ = 0 AND CARDNO = ?) ORDER BY ID"));
    j.add(cardNo).exec();
    while (j.next()) {
        JournalRow r;
        r.id = j.value(0);
        r.giftId = j.value(1);
        r.giftName = j.value(2).toString();
        r.count = j.value(3).toLongLong();
        r.points = j.value(4).toDouble();
        r.when = j.value(5);
        r.opt = j.value(6).toString();
        r.code = j.value(7).toString();
        r.name = j.value(8).toString();
        r.cardNo = j.value(9).toString();
        r.pointsBefore = j.value(10).toDouble();
        journal.append(r);
    }

    QList<Gift> gifts;
    SqlQuery g(m_db, QStringLiteral("SELECT ID, NAME, JG, JF, COU FROM BASE_LP ORDER BY ID"));
    g.exec();
    while (g.next()) {
        Gift gift;
        gift.id = g.value(0);
        gift.name = g.value(1).toString();
        gift.price = g.value(2).toDouble();
        gift.points = g.value(3).toDouble();
        // Both start equal; save writes only their difference, so loadedStock must stay untouched
        // until then.
        gift.stock = gift.loadedStock = g.value(4).toLongLong();
        gifts.append(gift);
    }

    // Clearing also empties m_undone, so deletions queued for the previous member cannot reach the
    // next save.
    clear();
    m_member = found;
    // The baseline for save: the pending change is the member's current points less this figure.
    m_loadedPoints = found->points;
    m_journal = journal;
    m_gifts = gifts;
    return true;
}

Exchange::Result Exchange::exchange(int gift, const QString &operatorName)
{
    // The index refers to gifts(), and one out of range is answered with Nothing, as is a visit
    // with no member or an empty catalogue.
    if (!canExchange() || gift < 0 || gift >= m_gifts.size()) return Result::Nothing;
    Gift &g = m_gifts[gift];
    // Points are compared in hundredths, as they are stored.
    if (std::llround(g.points * 100) > std::llround(m_member->points * 100)) return Result::NotEnoughPoints;
    // The id stays null, which marks the row as pending for save and undo. Cost and name are
    // copied from the gift, so undo returns exactly what was taken.
    JournalRow r;
    r.giftId = g.id;
    r.giftName = g.name;
    r.count = 1;
    r.points = g.points;
    r.opt = operatorName;
    r.code = m_member->code;
    r.name = m_member->name;
    r.cardNo = m_member->cardNo;
    // Must be read before the deduction below. With 500 points and a gift of 120, the row records
    // 500, the member drops to 380 and a stock of 10 becomes 9.
    r.pointsBefore = m_member->points;
    r.when = DateUtil::NowText();
    m_journal.append(r);
    m_member->points = PointsToStore(m_member->points - g.points);
    g.stock -= 1;
    return Result::Done;
}

bool Exchange::undo(int row)
{
    if (!m_member || row < 0 || row >= m_journal.size()) return false;
    // A copy, because the row is still needed while the list changes and removeAt would leave a
    // reference dangling.
    const JournalRow r = m_journal.at(row);
    if (r.giftId.isNull()) return false;
    Gift *gift = nullptr;
    for (Gift &g : m_gifts)
        if (g.id.toLongLong() == r.giftId.toLongLong()) gift = &g;
    // Nothing has been changed up to here, so a gift no longer in the catalogue leaves the visit
    // as it was.
    if (!gift) return false;
    gift->stock += r.count;
    m_member->points = PointsToStore(m_member->points + r.points);
    // Only a saved row needs a DELETE, which waits for save; a pending one simply disappears from
    // the list.
    if (!r.id.isNull()) m_undone.append(r.id);
    m_journal.removeAt(row);
    return true;
}

bool Exchange::save()
{
    // With no member there is nothing to write, which counts as success.
    if (!m_member) return true;
    // Points and stock are written as changes to what the database holds now,
    // so a sale or another window that moved them since the lookup is kept;
    // the points are checked against what the card holds now, inside the
    // write; everything goes in one transaction, and the window's state
    // follows only once it is committed.
    const QString now = DateUtil::NowText();
    // New ids are collected aside and given to the rows after the commit. Set earlier, they would
    // make rows look saved after a failed write.
    QList<QVariant> newIds;
    double drift = 0;
    {
        Transaction t(m_db);
        // The net effect of the visit: loaded 500 and now 380 gives -120. If a sale has since
        // raised the card to 550, drift is 50, the card ends at 430 and the journal records 550 as
        // the points before.
        const double change = m_member->points - m_loadedPoints;
        // If the card's row is gone, the loaded points stand in and drift is 0.
        const double held = StoredPoints(m_db, m_member->id).value_or(m_loadedPoints);
        drift = held - m_loadedPoints;
        // Only a visit that lowers the points can be refused; undoing exchanges always passes.
        // With a change of -120 and 100 points held, the result would be -20, so the save stops.
        if (std::llround(change * 100) < 0 && std::llround((held + change) * 100) < 0) {
            // Spent meanwhile: nothing is written; the window now shows the
            // points held less the exchanges still pending.
            m_loadedPoints = PointsToStore(m_loadedPoints + drift);
            // Baseline and current points move by the same drift, so the pending change stays the
            // same and a later save tests it afresh. In the example they become 100 and -20.
            m_member->points = PointsToStore(m_member->points + drift);
            for (JournalRow &r : m_journal)
                if (r.id.isNull()) r.pointsBefore = PointsToStore(r.pointsBefore + drift);
            return false;
        }
        // An exchange and an undo of equal points cancel out, and then KJF is not touched.
        if (std::llround(change * 100) != 0)
            Db::Exec(m_db, QStringLiteral("UPDATE BASE_KH SET KJF = ROUND(KJF + ?, 2) WHERE ID = ?"),
                     {PointsToStore(change), m_member->id});
        for (const QVariant &id : std::as_const(m_undone))
            Db::Exec(m_db, QStringLiteral("DELETE FROM JF_LOG WHERE ID = ?"), {id});
        for (const JournalRow &r : std::as_const(m_journal)) {
            // Rows that have an id are already in JF_LOG and would be inserted twice.
            if (!r.id.isNull()) continue;
            // The points before each exchange, as the card held them.
            Db::Exec(m_db,
                     QStringLiteral("INSERT INTO JF_LOG (LPID, LPNAME, LPCOU, DJF, OPT_MAN, KH_ID, KH_NAME, KH_CARDNO, KH_JF, "
                                    "MDATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {r.giftId, r.giftName, r.count, r.points, r.opt, r.code, r.name, r.cardNo,
                      PointsToStore(r.pointsBefore + drift), now});
            // Must directly follow its own insert on the same connection, since another insert
            // would replace the value.
            newIds.append(Db::Scalar(m_db, QStringLiteral("SELECT last_insert_rowid()")));
        }
        for (const Gift &g : std::as_const(m_gifts)) {
            if (g.stock == g.loadedStock) continue;
            Db::Exec(m_db, QStringLiteral("UPDATE BASE_LP SET COU = COU + ? WHERE ID = ?"),
                     {g.stock - g.loadedStock, g.id});
        }
        // An error raised before this point skips the updates below, so the pending visit stays in
        // memory and can be saved again.
        t.commit();
    }
    // From here memory catches up with the database. The new baseline makes the next change 0, so
    // a second save does not take the points again.
    m_member->points = PointsToStore(m_member->points + drift);
    m_loadedPoints = m_member->points;
    m_undone.clear();
    for (JournalRow &r : m_journal) {
        if (!r.id.isNull()) continue;
        // Ids were appended in journal order over the same null-id rows, so taking them from the
        // front matches each to its row.
        r.id = newIds.takeFirst();
        r.when = now;
        r.pointsBefore = PointsToStore(r.pointsBefore + drift);
    }
    // Resets the stock difference to 0; otherwise the next save would apply it again.
    for (Gift &g : m_gifts) g.loadedStock = g.stock;
    return true;
}

// ---- the cash-back -----------------------------------------------------------------

double CashRate(TDM &dm)
{
    const QString text = dm.GetSysParam(QStringLiteral("SY_JF_M"), QStringLiteral("0"));
    // A setting that is not numeric gives 0, which CashBack refuses as no rate.
    return IsNumText(text) ? NumTextValue(text, 0) : 0;
}

QString AvailableCashText(double rate, double points)
{
    // The rate is yuan per 100 points: at rate 2, 350 points give 7.00元.
    return Rounding::Text2(rate * points / 100) + QStringLiteral("元");
}

double PointsForCash(const QString &cashText, double rate)
{
    const QString text = cashText.trimmed();
    // A rate that rounds to 0.00 counts as unset, which also keeps the division below from
    // dividing by zero.
    if (text.isEmpty() || std::llround(rate * 100) == 0) return 0;
    // The inverse of AvailableCashText: 7 yuan at rate 2 costs 350 points, and 5 yuan at rate 3
    // costs 166.67.
    return Rounding::JetRound(NumTextValue(text, 0) * 100 / rate, 2);
}

CashBackOutcome CashBack(TDM &dm, const std::optional<Member> &member, const QString &cashText, double rate)
{
    // With no member the outcome has an empty message, so the caller has nothing to show.
    if (!member) return {};
    const double cash = NumTextValue(cashText, 0);
    // Besides negative amounts this refuses those under half a cent: 0.004 rounds to 0 hundredths.
    if (std::llround(cash * 100) <= 0) return {false, BadCashText};
    // With no rate set the points would be 0 and the cash paid for nothing.
    if (std::llround(rate * 100) == 0) return {false, NoRateText};
    const double points = PointsForCash(cashText, rate);
    // An early answer from the points looked up before; the check that decides is repeated on the
    // stored points inside the transaction.
    if (std::llround(points * 100) > std::llround(member->points * 100)) return {false, NotEnoughText};

    QSqlDatabase db = dm.db();
    Transaction t(db);
    // Checked and taken off what the card holds now, inside the write: points
    // a sale added since the lookup are kept, and points spent meanwhile
    // cannot be paid out twice.
    const std::optional<double> held = StoredPoints(db, member->id);
    if (!held) return {false, NoSuchMemberText};
    if (std::llround(points * 100) > std::llround(*held * 100)) return {false, NotEnoughText};
    // Subtracts in SQL from the stored value instead of writing back a figure computed from the
    // member passed in, which may be out of date.
    Db::Exec(db, QStringLiteral("UPDATE BASE_KH SET KJF = ROUND(KJF - ?, 2) WHERE ID = ?"), {points, member->id});
    // The three NULL gift fields set a cash-back apart from a gift exchange, and Exchange::lookup
    // filters on that. FX takes the cash paid, DJF the points it cost.
    Db::Exec(db,
             QStringLiteral("INSERT INTO JF_LOG (LPID, LPNAME, LPCOU, DJF, FX, OPT_MAN, KH_ID, KH_NAME, KH_CARDNO, KH_JF, MDATE) "
                            "VALUES (NULL, NULL, NULL, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {points, cash, dm.CurUser, member->code, member->name, member->cardNo, *held, DateUtil::NowText()});
    t.commit();
    return {true, CashBackDoneText};
}

// ---- edit and clearing -------------------------------------------------------------

QStringList SearchCaptions()
{
    // The order must match SearchField, so that a position in this list names the same column
    // there.
    return {QStringLiteral("顾客姓名"), QStringLiteral("顾客电话"), QStringLiteral("会员卡号")};
}

void SetupMemberList(ListModel &model)
{
    // Card types come from the database and are read once here, so the list shows type names in
    // place of the HYCARD codes. Types added later appear only after another setup.
    auto types = std::make_shared<PickList>();
    {
        QList<PickList::Item> items;
        SqlQuery q(model.database(), QStringLiteral("SELECT BM, NAME FROM BASE_CARD ORDER BY ID"));
        q.exec();
        while (q.next()) items.append({q.value(0), q.value(1).toString()});
        types->setItems(items);
    }
    const auto sex = PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("男")}, {QStringLiteral("1002"), QStringLiteral("女")}});
    const auto state = PickList::Fixed({{QStringLiteral("0"), QStringLiteral("未启用")},
                                        {QStringLiteral("1"), QStringLiteral("启用")},
                                        {QStringLiteral("2"), QStringLiteral("挂失")}});
    // These fields must all be in the SELECT of LoadMembers, which fills the list. The columns are
    // read-only; points are changed through SetPoints and the clearing functions.
    QList<ListColumn> cols{
        ListColumn::Text(QStringLiteral("BM"), QStringLiteral("会员编码"), 80).ro(),
        ListColumn::Text(QStringLiteral("CARDNO"), QStringLiteral("会员卡号"), 100).ro(),
        ListColumn::Pick(QStringLiteral("HYCARD"), QStringLiteral("会员卡名称"), types, 100).ro(),
        ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("会员姓名"), 80).ro(),
        ListColumn::Pick(QStringLiteral("SEX"), QStringLiteral("性别"), sex, 50).ro(),
        ListColumn::Pick(QStringLiteral("KST"), QStringLiteral("卡状态"), state, 60).ro(),
        ListColumn::Money(QStringLiteral("KYE"), QStringLiteral("卡余额"), 80).ro(),
        ListColumn::Date(QStringLiteral("KKDATE"), QStringLiteral("开卡日期"), 90).ro(),
        ListColumn::Text(QStringLiteral("KJF"), QStringLiteral("会员积分"), 80).ro(),
        ListColumn::Text(QStringLiteral("TEL"), QStringLiteral("联系电话"), 100).ro(),
        ListColumn::Text(QStringLiteral("IDCARD"), QStringLiteral("身份证号码"), 140).ro(),
        ListColumn::Text(QStringLiteral("ADDR"), QStringLiteral("家庭地址"), 160).ro(),
        ListColumn::Text(QStringLiteral("POSTCODE"), QStringLiteral("邮编"), 60).ro(),
        ListColumn::Date(QStringLiteral("MDATE"), QStringLiteral("登记日期"), 90).ro(),
        ListColumn::Text(QStringLiteral("QQ"), QStringLiteral("QQ/MSN"), 90).ro(),
        ListColumn::Text(QStringLiteral("MAIL"), QStringLiteral("电子邮箱"), 120).ro(),
    };
    model.setColumns(cols);
    model.setWriteMode(ListModel::WriteMode::PerRow);
}

void LoadMembers(ListModel &model, SearchField field, const QString &value)
{
    const QString select = QStringLiteral("SELECT ID, BM, CARDNO, HYCARD, NAME, SEX, KST, KYE, KKDATE, KJF, TEL, IDCARD, "
                                          "ADDR, POSTCODE, MDATE, QQ, MAIL FROM BASE_KH WHERE KZ = 0");
    // Without a value the chosen field plays no part, and the main cards are listed in ID order.
    if (value.isEmpty()) {
        model.setQuery(select + QStringLiteral(" ORDER BY ID"));
        return;
    }
    // The column comes from the fixed choice, never from the typed value.
    QString column;
    switch (field) {
    case SearchField::Name: column = QStringLiteral("NAME"); break;
    case SearchField::Tel: column = QStringLiteral("TEL"); break;
    case SearchField::CardNo: column = QStringLiteral("CARDNO"); break;
    }
    // Finds the value anywhere in the column, ignoring ASCII case: a12 finds A123. With instr,
    // unlike LIKE, % and _ are ordinary characters.
    model.setQuery(select + QStringLiteral(" AND instr(lower(") + column + QStringLiteral("), lower(?)) > 0 ORDER BY ID"),
                   {value});
}

void ClearPoints(const QSqlDatabase &db, const QVariant &memberId)
{
    // No JF_LOG row is written. An exchange visit already open meets the loss as drift when it
    // saves.
    Db::Exec(db, QStringLiteral("UPDATE BASE_KH SET KJF = 0 WHERE ID = ?"), {memberId});
}

void ClearAllPoints(const QSqlDatabase &db)
{
    // Cards with another KZ keep their points.
    Db::Exec(db, QStringLiteral("UPDATE BASE_KH SET KJF = 0 WHERE KZ = 0"));
}

void SetPoints(const QSqlDatabase &db, const QVariant &memberId, double points)
{
    // Writes an absolute figure, unlike Exchange::save and CashBack, so it replaces whatever the
    // card holds at that moment.
    Db::Exec(db, QStringLiteral("UPDATE BASE_KH SET KJF = ? WHERE ID = ?"), {PointsToStore(points), memberId});
}

bool CanEditPoints(const QVariant &state)
{
    bool ok = false;
    // A null, empty or non-numeric state fails the conversion and counts as not editable; spaces
    // around the 1 do no harm.
    const int kst = state.toString().trimmed().toInt(&ok);
    return ok && kst == 1;
}

} // namespace Points
