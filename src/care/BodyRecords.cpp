/*
 * Sets up and loads editable lists of body measurements, health files and skin tests, and finds
 * the member behind a card. FindActiveMember supplies the member whose code then selects the
 * health file and the skin tests. The loads also install initNew, which ties rows appended later
 * to that member, so a load has to come before any row is added. All three lists use batch mode,
 * so edits wait for a save.
 */
#include "care/BodyRecords.h"

#include "care/CustomerRecords.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/ListModel.h"

namespace BodyRecords {

void SetupBodyList(ListModel &model)
{
    // The measurements W1 to W3 and TZ are text columns, not numbers.
    model.setColumns({
        ListColumn::Pick(QStringLiteral("KH_TYPE"), QStringLiteral("客户类别"), CustomerRecords::CustomerTypes(), 70),
        ListColumn::Text(QStringLiteral("KH_NAME"), QStringLiteral("姓名"), 80).ro(),
        ListColumn::Text(QStringLiteral("KH_TEL"), QStringLiteral("电话"), 100),
        ListColumn::Pick(QStringLiteral("KH_SEX"), QStringLiteral("性别"), CustomerRecords::Sexes(), 50),
        ListColumn::Text(QStringLiteral("W1"), QStringLiteral("胸围"), 60),
        ListColumn::Text(QStringLiteral("W2"), QStringLiteral("腰围"), 60),
        ListColumn::Text(QStringLiteral("W3"), QStringLiteral("臀围"), 60),
        ListColumn::Text(QStringLiteral("TZ"), QStringLiteral("体重"), 60),
        ListColumn::Date(QStringLiteral("MDATE"), QStringLiteral("日期"), 90),
    });
    model.setWriteMode(ListModel::WriteMode::Batch);
    // These are only starting values: CustomerRecords::OpenBillRecord, which can append to this
    // list, overwrites KH_TYPE with the type of the bill's customer.
    model.initNew = [](ListRow &row) {
        row.set(QStringLiteral("KH_TYPE"), CustomerRecords::WalkIn);
        row.set(QStringLiteral("MDATE"), DateUtil::NowText());
    };
}

QString FindBodyRecords(ListModel &model, const QString &value)
{
    // Without this stop an empty value would match records whose phone or card number is empty
    // text.
    if (value.isEmpty()) return QStringLiteral("查询条件不能为空");
    model.setQuery(QStringLiteral("SELECT * FROM XS_MT WHERE KH_TEL = ? OR KH_CARDNO = ? ORDER BY MDATE, ID"),
                   {value, value});
    // The check below counts loaded rows, so everything is fetched first.
    model.fetchAll();
    return model.rowCountLoaded() == 0 ? QStringLiteral("没有查到顾客") : QString();
}

std::optional<Member> FindActiveMember(const QSqlDatabase &db, const QString &cardNo)
{
    if (cardNo.isEmpty()) return std::nullopt;
    // An active card is one with KST 1. If several rows carry the number, the one with the lowest
    // ID is taken. The occupation comes from a subquery rather than a join, so a member whose ZY
    // has no dictionary entry is still found, with an empty occupation.
    SqlQuery q(db, QStringLiteral(
                       "SELECT V.HBM, V.HNAME, V.WSEX, V.TEL, V.IDCARD, V.KNAME, V.CARDNO, "
                       "(SELECT D.NAME FROM BASE_DICT D WHERE D.DLB = 11 AND D.BM = V.ZY), V.MDATE "
                       "FROM KKH_V V WHERE V.KST = 1 AND V.CARDNO = ? ORDER BY V.ID LIMIT 1"));
    q.add(cardNo).exec();
    if (!q.next()) return std::nullopt;
    Member m;
    // The values are read by position, so the order of the SELECT list and of these lines must
    // stay the same.
    m.code = q.value(0).toString();
    m.name = q.value(1).toString();
    m.sex = q.value(2).toString();
    m.tel = q.value(3).toString();
    m.idCard = q.value(4).toString();
    m.cardName = q.value(5).toString();
    m.cardNo = q.value(6).toString();
    m.occupation = q.value(7).toString();
    m.registered = DateUtil::Parse(q.value(8)).date();
    return m;
}

QList<HealthField> HealthFields()
{
    // A number other than 0 names the dictionary kind that offers the choices: T9 takes its
    // entries from kind 101, while T1 is typed freely.
    return {
        {QStringLiteral("T1"), QStringLiteral("身高："), 0},      {QStringLiteral("T2"), QStringLiteral("体重："), 0},
        {QStringLiteral("T3"), QStringLiteral("血压情况："), 100}, {QStringLiteral("T4"), QStringLiteral("胸围："), 0},
        {QStringLiteral("T5"), QStringLiteral("腰围："), 0},      {QStringLiteral("T6"), QStringLiteral("臀围："), 0},
        {QStringLiteral("T7"), QStringLiteral("上臀围："), 0},    {QStringLiteral("T8"), QStringLiteral("下臀围："), 0},
        {QStringLiteral("T9"), QStringLiteral("肥胖度："), 101},   {QStringLiteral("T10"), QStringLiteral("皮肤类型："), 102},
        {QStringLiteral("T11"), QStringLiteral("皮肤颜色："), 103}, {QStringLiteral("T12"), QStringLiteral("过敏情况："), 104},
        {QStringLiteral("T13"), QStringLiteral("皮肤情况："), 105}, {QStringLiteral("T14"), QStringLiteral("饮食习惯："), 106},
        {QStringLiteral("T15"), QStringLiteral("饮酒情况："), 107}, {QStringLiteral("T16"), QStringLiteral("运动情况："), 108},
        {QStringLiteral("T17"), QStringLiteral("吸烟情况："), 109}, {QStringLiteral("T18"), QStringLiteral("月经情况："), 110},
        {QStringLiteral("T19"), QStringLiteral("睡眠情况："), 111}, {QStringLiteral("T20"), QStringLiteral("备注："), 0},
    };
}

void LoadHealthFile(ListModel &model, const QString &memberCode)
{
    model.setWriteMode(ListModel::WriteMode::Batch);
    // The code is captured by value because the function runs later, when a row is appended and
    // the parameter may no longer exist.
    model.initNew = [memberCode](ListRow &row) { row.set(QStringLiteral("BM"), memberCode); };
    model.setQuery(QStringLiteral("SELECT * FROM BASE_KH_JKDA WHERE BM = ? ORDER BY ID"), {memberCode});
    model.fetchAll();
}

int SetHealthField(ListModel &model, const QString &field, const QVariant &value)
{
    // Row 0 serves as the member's one file. The first field set on an empty list appends it and
    // later calls find it there, so filling T1 to T20 makes one row, not twenty. A negative result
    // of append is handed back with nothing set.
    const int r = model.rowCountLoaded() > 0 ? 0 : model.append();
    if (r < 0) return r;
    model.setValue(r, field, value);
    return r;
}

void SetupSkinTests(ListModel &model, std::shared_ptr<PickList> parts, std::shared_ptr<PickList> findings)
{
    // KH_NAME cannot be typed here; for a new test it is filled by the initNew that LoadSkinTests
    // installs.
    model.setColumns({
        ListColumn::Text(QStringLiteral("KH_NAME"), QStringLiteral("姓名"), 80).ro(),
        ListColumn::Pick(QStringLiteral("BW"), QStringLiteral("检测部位"), std::move(parts), 100),
        ListColumn::Pick(QStringLiteral("JCQK"), QStringLiteral("检测情况"), std::move(findings), 100),
        ListColumn::Date(QStringLiteral("MDATE"), QStringLiteral("检测日期"), 90),
    });
    model.setWriteMode(ListModel::WriteMode::Batch);
}

void LoadSkinTests(ListModel &model, const Member &member)
{
    // Each load replaces initNew, so after a change of member new tests belong to the member now
    // shown. Only the code and name are copied into it.
    model.initNew = [code = member.code, name = member.name](ListRow &row) {
        row.set(QStringLiteral("BM"), code);
        row.set(QStringLiteral("KH_NAME"), name);
        row.set(QStringLiteral("MDATE"), DateUtil::NowText());
    };
    model.setQuery(QStringLiteral("SELECT * FROM PFJC_DAN WHERE BM = ? ORDER BY MDATE, ID"), {member.code});
    model.fetchAll();
}

QString AppendCarePlan(const QString &plan, const QString &advice, const QString &product)
{
    // A line break is added only where one is needed. An empty plan becomes just the line, and a
    // plan "A" becomes "A", a break and the line. No break is put at the end, so the next call
    // adds its own.
    const QString line = QStringLiteral("[建议]:") + advice + QStringLiteral(" [推荐产品]:") + product;
    if (plan.isEmpty()) return line;
    if (plan.endsWith(QLatin1Char('\n'))) return plan + line;
    return plan + QLatin1Char('\n') + line;
}

} // namespace BodyRecords
