/*
 * Fills two read-only lists for one chosen day, customers and employees whose birthday falls on
 * it. A list is set up first with its columns and then loaded, and each column names a field that
 * the matching query selects. Both loads compare month-and-day text, so the birth year plays no
 * part. Customers are matched in the solar or the lunar calendar according to their BDTYPE,
 * employees by the solar date alone.
 */
#include "care/Birthdays.h"

#include "core/Database.h"
#include "core/Lunar.h"

QDate Birthdays::StartDay(const QDate &today, int daysAhead)
{
    // Calendar arithmetic carries over month and year ends: 30 December with 3 days ahead gives 2
    // January. A negative count goes back.
    return today.addDays(daysAhead);
}

QString Birthdays::LunarKey(const QDate &day)
{
    // The result is compared as text with FORMAT(BDAY, 'mm-dd') in LoadCustomers, so it has to
    // keep two digits for month and day. The chosen day is converted, not the stored birthday: for
    // a lunar customer BDAY itself is read as a lunar month and day.
    return SolarToLunarMD(day);
}

bool Birthdays::SendButtonEnabled(const QString &autoBirthdaySMS)
{
    // Only the exact text "1" switches the button off; an empty setting or any other text leaves
    // it on.
    return autoBirthdaySMS != QLatin1String("1");
}

std::shared_ptr<PickList> Birthdays::BirthdayTypeList()
{
    // The keys are the same integer constants that LoadCustomers binds against BDTYPE, so the list
    // and the query must change together.
    return std::make_shared<PickList>(QList<PickList::Item>{{Solar, QStringLiteral("公历")}, {Lunar, QStringLiteral("农历")}});
}

QList<PickList::Item> Birthdays::CardTypeItems(const QSqlDatabase &db)
{
    QList<PickList::Item> items;
    // The order of the query is the order of the list, because the rows are appended as they come.
    // Codes are turned into text.
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, NAME FROM BASE_CARD ORDER BY BM"));
    while (q.next()) items.append({q.value(0).toString(), q.value(1).toString()});
    return items;
}

void Birthdays::SetupCustomers(ListModel &model, std::shared_ptr<PickList> cardTypes)
{
    const auto sex = PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("男")}, {QStringLiteral("1002"), QStringLiteral("女")}});
    // ID is selected by LoadCustomers but has no column here. A field added here must also be
    // added to that SELECT.
    model.setColumns({ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("姓名")).ro(),
                      ListColumn::Pick(QStringLiteral("SEX"), QStringLiteral("性别"), sex, 50).ro(),
                      ListColumn::Date(QStringLiteral("BDAY"), QStringLiteral("生日")).ro(),
                      ListColumn::Pick(QStringLiteral("BDTYPE"), QStringLiteral("生日类型"), BirthdayTypeList(), 70).ro(),
                      ListColumn::Text(QStringLiteral("TEL"), QStringLiteral("电话"), 110).ro(),
                      ListColumn::Text(QStringLiteral("IDCARD"), QStringLiteral("身份证"), 150).ro(),
                      ListColumn::Text(QStringLiteral("ADDR"), QStringLiteral("地址"), 160).ro(),
                      ListColumn::Text(QStringLiteral("POSTCODE"), QStringLiteral("邮编"), 70).ro(),
                      ListColumn::Date(QStringLiteral("MDATE"), QStringLiteral("建立日期")).ro(),
                      ListColumn::Date(QStringLiteral("KKDATE"), QStringLiteral("开卡日期")).ro(),
                      ListColumn::Pick(QStringLiteral("HYCARD"), QStringLiteral("会员卡类型"), std::move(cardTypes)).ro(),
                      ListColumn::Text(QStringLiteral("QQ"), QStringLiteral("QQ\\MSN")).ro(),
                      ListColumn::Text(QStringLiteral("MAIL"), QStringLiteral("电子邮箱"), 130).ro(),
                      ListColumn::Text(QStringLiteral("SM"), QStringLiteral("备注"), 160).ro()});
}

void Birthdays::LoadCustomers(ListModel &model, const QDate &day)
{
    // Each date text is tied to its own BDTYPE, so a solar birthday is not found through the lunar
    // date or the other way round. For 2024-02-10, which is lunar 01-01, the values are "02-10"
    // with 1001 and "01-01" with 1002. The four values follow the order of the question marks. Qt
    // needs "MM" for the month, since its "mm" means minutes, while the SQL format is written in
    // lower case.
    model.setQuery(QStringLiteral("SELECT ID, NAME, SEX, BDAY, BDTYPE, TEL, IDCARD, ADDR, POSTCODE, MDATE, KKDATE,"
                                  " HYCARD, QQ, MAIL, SM FROM BASE_KH"
                                  " WHERE (FORMAT(BDAY, 'mm-dd') = ? AND BDTYPE = ?)"
                                  " OR (FORMAT(BDAY, 'mm-dd') = ? AND BDTYPE = ?) ORDER BY ID"),
                   {day.toString(QStringLiteral("MM-dd")), Solar, LunarKey(day), Lunar});
}

void Birthdays::SetupStaff(ListModel &model, const Employees::Lookups &lookups)
{
    // The department, group, position and education columns take their lists from `lookups`, so
    // codes show as names only as far as those lists hold them. The field names must stay in step
    // with the SELECT of LoadStaff.
    model.setColumns({ListColumn::Text(QStringLiteral("BM"), QStringLiteral("工号"), 60).ro(),
                      ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("姓名"), 80).ro(),
                      ListColumn::Text(QStringLiteral("KQK"), QStringLiteral("考勤卡号")).ro(),
                      ListColumn::Pick(QStringLiteral("YBM"), QStringLiteral("部门"), lookups.departments).ro(),
                      ListColumn::Pick(QStringLiteral("YFZ"), QStringLiteral("分组"), lookups.groups).ro(),
                      ListColumn::Pick(QStringLiteral("YZW"), QStringLiteral("职位"), lookups.positions).ro(),
                      ListColumn::Pick(QStringLiteral("YSEX"), QStringLiteral("性别"), Employees::SexList(), 50).ro(),
                      ListColumn::Date(QStringLiteral("YDATE"), QStringLiteral("出生日期")).ro(),
                      ListColumn::Text(QStringLiteral("YIDCARD"), QStringLiteral("身份证号"), 150).ro(),
                      ListColumn::Text(QStringLiteral("YTEL"), QStringLiteral("联系电话"), 110).ro(),
                      ListColumn::Text(QStringLiteral("YQQ"), QStringLiteral("QQ")).ro(),
                      ListColumn::Text(QStringLiteral("YMAIL"), QStringLiteral("邮箱"), 130).ro(),
                      ListColumn::Text(QStringLiteral("YADD"), QStringLiteral("家庭地址"), 160).ro(),
                      ListColumn::Date(QStringLiteral("YRDATE"), QStringLiteral("入职日期")).ro(),
                      ListColumn::Date(QStringLiteral("YLDATE"), QStringLiteral("离职日期")).ro(),
                      ListColumn::Date(QStringLiteral("YHDQDATE"), QStringLiteral("合同到期")).ro(),
                      ListColumn::Pick(QStringLiteral("YXL"), QStringLiteral("学历"), lookups.education).ro(),
                      ListColumn::Pick(QStringLiteral("YPYTYPE"), QStringLiteral("聘用类型"), Employees::EmploymentList()).ro(),
                      ListColumn::Money(QStringLiteral("YJBGZ"), QStringLiteral("基本工资")).ro(),
                      ListColumn::Pick(QStringLiteral("YST"), QStringLiteral("职位状态"), Employees::StateList(), 70).ro()});
}

void Birthdays::LoadStaff(ListModel &model, const QDate &day)
{
    // Neither YST nor YLDATE is tested, which is why people who have left also appear. A birthday
    // on 29 February matches only when that very day is chosen, so it shows in leap years alone.
    model.setQuery(QStringLiteral("SELECT ID, BM, NAME, KQK, YBM, YFZ, YZW, YSEX, YDATE, YIDCARD, YTEL, YQQ, YMAIL, YADD,"
                                  " YRDATE, YLDATE, YHDQDATE, YXL, YPYTYPE, YJBGZ, YST FROM BASE_YG"
                                  " WHERE FORMAT(YDATE, 'mm-dd') = ? ORDER BY BM"),
                   {day.toString(QStringLiteral("MM-dd"))});
}
