/*
 * Supplies the appointment book kept in KH_YY: the pick lists that turn codes into names, a
 * read-only list model, and a check of a booking form's required fields. BookModel's staff and
 * service columns share the lists in Picks, which ReloadPicks refills in place. The Booked code
 * ties the model together, as it is the state of a new row, the filter of loadDay and the reason a
 * row is coloured.
 */
#include "care/Appointments.h"

#include "core/Database.h"
#include "core/DateUtil.h"

#include <QColor>

namespace {
// The query must give the code first and the name second. With codeAndName, code 01 and name Li
// show as "01:Li", while the item's code stays 01.
QList<PickList::Item> items(const QSqlDatabase &db, const QString &sql, bool codeAndName = false)
{
    QList<PickList::Item> list;
    QSqlQuery q = Db::Exec(db, sql);
    while (q.next()) {
        const QString code = q.value(0).toString();
        const QString name = q.value(1).toString();
        list.append({code, codeAndName ? code + QLatin1Char(':') + name : name});
    }
    return list;
}

// Both load methods append to this text, so their additions must start with a space.
const QString Columns = QStringLiteral("SELECT ID, YG_BM, YYDATE, YYXM, KHNAME, KHSEX, YST, KHTEL, YYSM FROM KH_YY");
} // namespace

std::shared_ptr<PickList> Appointments::SexList()
{
    return PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("男")}, {QStringLiteral("1002"), QStringLiteral("女")}});
}

std::shared_ptr<PickList> Appointments::StateList()
{
    return PickList::Fixed({{Booked, QStringLiteral("预约")}, {Done, QStringLiteral("完成")}, {Cancelled, QStringLiteral("取消")}});
}

QList<PickList::Item> Appointments::AllStaff(const QSqlDatabase &db)
{
    return items(db, QStringLiteral("SELECT BM, NAME FROM BASE_YG ORDER BY BM"));
}

QList<PickList::Item> Appointments::AllServices(const QSqlDatabase &db)
{
    return items(db, QStringLiteral("SELECT BM, NAME FROM BASE_FW ORDER BY NAME COLLATE PINYIN"));
}

QList<PickList::Item> Appointments::BookableStaff(const QSqlDatabase &db)
{
    // Narrower than AllStaff, which has no YST filter and so can still name staff on bookings who
    // no longer qualify here.
    return items(db, QStringLiteral("SELECT BM, NAME FROM BASE_YG WHERE YST = '1001' ORDER BY BM"), true);
}

void Appointments::ReloadPicks(const QSqlDatabase &db, Picks &picks)
{
    picks.staff->setItems(AllStaff(db));
    picks.services->setItems(AllServices(db));
}

QColor Appointments::BookedColour()
{
    return QColor(0xC8, 0xF0, 0xC8);
}

Appointments::BookModel::BookModel(const QSqlDatabase &db, const Picks &picks, const QString &timeTitle, QObject *parent)
    : ListModel(db, QStringLiteral("KH_YY"), parent)
{
    setWriteMode(WriteMode::PerRow);
    ListColumn time = ListColumn::Text(QStringLiteral("YYDATE"), timeTitle, 130);
    time.dateFormat = QStringLiteral("yyyy-MM-dd HH:mm");
    setColumns({ListColumn::Pick(QStringLiteral("YG_BM"), QStringLiteral("预约员工"), picks.staff).ro(), time.ro(),
                ListColumn::Pick(QStringLiteral("YYXM"), QStringLiteral("预约项目"), picks.services, 110).ro(),
                ListColumn::Text(QStringLiteral("KHNAME"), QStringLiteral("客户姓名")).ro(),
                ListColumn::Pick(QStringLiteral("KHSEX"), QStringLiteral("性别"), SexList(), 50).ro(),
                ListColumn::Pick(QStringLiteral("YST"), QStringLiteral("预约状态"), StateList(), 70).ro(),
                ListColumn::Text(QStringLiteral("KHTEL"), QStringLiteral("客户电话"), 110).ro(),
                ListColumn::Text(QStringLiteral("YYSM"), QStringLiteral("备注"), 200).ro()});
    // A new row starts as booked, so it matches loadDay's state filter.
    initNew = [](ListRow &row) { row.set(QStringLiteral("YST"), Booked); };
}

void Appointments::BookModel::loadBook()
{
    setQuery(Columns + QStringLiteral(" ORDER BY YYDATE, ID"));
}

void Appointments::BookModel::loadDay(const QDate &day)
{
    // The day as a half-open range, the same rows as comparing the day's text.
    setQuery(Columns + QStringLiteral(" WHERE YYDATE >= ? AND YYDATE < ? AND YST = ? ORDER BY YYDATE, ID"),
             {DateUtil::DayRange(day).first, DateUtil::DayRange(day).second, Booked});
}

QVariant Appointments::BookModel::data(const QModelIndex &index, int role) const
{
    // The row is read only once the index is known to lie within the loaded rows; anything else
    // falls through to ListModel.
    if (role == Qt::BackgroundRole && index.isValid() && index.row() < rowCountLoaded() &&
        row(index.row()).get(QStringLiteral("YST")).toString() == Booked)
        return BookedColour();
    return ListModel::data(index, role);
}

Appointments::Refusal Appointments::Check(const Form &form)
{
    // The first missing field ends the check, and its name is returned with the message. A value
    // of spaces counts as missing.
    if (form.YG_BM.trimmed().isEmpty()) return {QStringLiteral("请选择员工"), QStringLiteral("YG_BM")};
    if (form.KHNAME.trimmed().isEmpty()) return {QStringLiteral("请录入顾客姓名"), QStringLiteral("KHNAME")};
    if (form.KHTEL.trimmed().isEmpty()) return {QStringLiteral("请录入顾客电话"), QStringLiteral("KHTEL")};
    return {};
}
