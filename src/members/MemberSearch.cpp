/*
 * Builds the SQL and grid columns for two views of BASE_KH: a search whose chosen row is handed
 * back as a small record, and a wider member list. The statement functions return SQL text with
 * its bound values and run nothing; the caller executes the pair and shows the rows in a ListModel
 * prepared by the matching setup function. The SELECT texts, the column setups and FoundOf are
 * tied together by column name, so a renamed column or alias must change in all of them.
 * CardTypeItems differs in that it queries the database itself.
 */
#include "members/MemberSearch.h"

#include "core/Database.h"
#include "core/ListModel.h"
#include "core/TextUtil.h"

namespace {
// The member row with its card type's name; the list adds the counts.
const QString FindSelect = QStringLiteral(
    "SELECT K.ID, K.CARDNO, K.BM, K.NAME, C.NAME AS KNAME, K.SEX, K.KST, K.KYE, K.KKDATE, K.TEL, K.IDCARD, "
    "K.ADDR, K.MDATE, K.QQ, K.KJF "
    "FROM BASE_KH K LEFT JOIN BASE_CARD C ON C.BM = K.HYCARD");

// JCC totals YC over the member's BASE_KH_JC rows. COALESCE makes the total 0 when every YC is
// null, while a member without such rows still gets null. The left join keeps members whose HYCARD
// matches no card type, with a null KNAME.
const QString ListSelect = QStringLiteral(
    "SELECT K.ID, K.CARDNO, K.BM, K.NAME, C.NAME AS KNAME, K.HYCARD, K.SEX, K.KST, K.KYE, "
    "(SELECT SUM(COALESCE(J.YC, 0)) FROM BASE_KH_JC J WHERE J.BM = K.BM) AS JCC, "
    "K.KKDATE, K.BDAY, K.BDTYPE, K.TEL, K.IDCARD, K.ADDR, K.POSTCODE, K.QQ, K.MAIL, K.KJF, K.JS_MAN, "
    "K.XFSUM, K.LDATE, K.MDATE, K.SM, K.KZ, K.ZCARDNO "
    "FROM BASE_KH K LEFT JOIN BASE_CARD C ON C.BM = K.HYCARD");

// Appended directly to a condition, so the leading space is needed. K.ID fixes the order of rows
// that share a card number.
const QString ByCardNo = QStringLiteral(" ORDER BY K.CARDNO, K.ID");

// The column name goes into the SQL as written, so pass a fixed name here and never typed text.
// The result holds exactly one placeholder, for which the caller must bind one value.
QString contains(const QString &column)
{
    // The SQL receives a single backslash as its escape character; the value bound here has to be
    // escaped to match, which the callers do with LikeEscaped.
    return column + QStringLiteral(" LIKE '%' || ? || '%' ESCAPE '\\'");
}

ListColumn dateColumn(const QString &field, const QString &title, const QString &format, int width = 90)
{
    ListColumn c = ListColumn::Date(field, title, width);
    c.dateFormat = format;
    return c;
}
} // namespace

namespace MemberSearch {

std::shared_ptr<PickList> StatePick()
{
    // The keys are integers, as in CalendarPick, whereas SexPick uses string codes.
    return std::make_shared<PickList>(QList<PickList::Item>{
        {0, QStringLiteral("未启用")}, {1, QStringLiteral("启用")}, {2, QStringLiteral("挂失")}});
}

std::shared_ptr<PickList> SexPick()
{
    return PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("男")}, {QStringLiteral("1002"), QStringLiteral("女")}});
}

std::shared_ptr<PickList> CalendarPick()
{
    return std::make_shared<PickList>(
        QList<PickList::Item>{{1001, QStringLiteral("公历")}, {1002, QStringLiteral("农历")}});
}

// ---- the search dialog ---------------------------------------------------------------

QStringList FindItemCaptions()
{
    return {QStringLiteral("会员电话"), QStringLiteral("姓名简码"), QStringLiteral("会员姓名"), QStringLiteral("会员卡号")};
}

std::pair<QString, QVariantList> FindStatement(int mode, int item, const QString &value)
{
    QString sql = FindSelect + QStringLiteral(" WHERE K.KZ = 0");
    QVariantList values;
    // CallerQuery adds no condition here, so it selects the same rows as AllMainCards; its list by
    // ID comes from RowsStatement.
    if (mode == NotOpened) sql += QStringLiteral(" AND K.KST = 0");
    if (!value.isEmpty()) {
        switch (item) {
        case FindTel: sql += QStringLiteral(" AND ") + contains(QStringLiteral("K.TEL")); break;
        case FindShortCode: sql += QStringLiteral(" AND K.FPY LIKE ? || '%' ESCAPE '\\'"); break;
        case FindName: sql += QStringLiteral(" AND ") + contains(QStringLiteral("K.NAME")); break;
        case FindCardNo: sql += QStringLiteral(" AND ") + contains(QStringLiteral("K.CARDNO")); break;
        default: break;
        }
        // This range must cover exactly the cases above that add a placeholder, or the number of
        // values no longer fits the SQL. An unknown item adds neither, so the search then runs
        // without an item condition.
        if (item >= FindTel && item <= FindCardNo) values << LikeEscaped(value);
    }
    return {sql + ByCardNo, values};
}

std::pair<QString, QVariantList> RowsStatement(const QVariantList &ids)
{
    // One placeholder per ID: three IDs give "?,?,?".
    QStringList marks(ids.size(), QStringLiteral("?"));
    // An empty IN () is not valid in standard SQL. IN (NULL) is true for no row, so an empty list
    // yields no members, and there is no value to bind.
    if (ids.isEmpty()) marks << QStringLiteral("NULL");
    return {FindSelect + QStringLiteral(" WHERE K.ID IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')') + ByCardNo,
            ids};
}

void SetupFindList(ListModel &model)
{
    model.setWriteMode(ListModel::WriteMode::PerRow);
    model.setColumns({
        ListColumn::Text(QStringLiteral("CARDNO"), QStringLiteral("会员卡号"), 100).ro().foot(QStringLiteral("合计")),
        ListColumn::Text(QStringLiteral("BM"), QStringLiteral("会员编码"), 70).ro().count(),
        ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("会员姓名"), 80).ro(),
        ListColumn::Text(QStringLiteral("KNAME"), QStringLiteral("会员卡类型"), 90).ro(),
        ListColumn::Pick(QStringLiteral("SEX"), QStringLiteral("性别"), SexPick(), 40).ro(),
        ListColumn::Pick(QStringLiteral("KST"), QStringLiteral("状态"), StatePick(), 50).ro(),
        ListColumn::Money(QStringLiteral("KYE"), QStringLiteral("卡余额")).ro(),
        ListColumn::Date(QStringLiteral("KKDATE"), QStringLiteral("办卡日期")).ro(),
        ListColumn::Text(QStringLiteral("TEL"), QStringLiteral("联系电话"), 100).ro(),
        ListColumn::Text(QStringLiteral("IDCARD"), QStringLiteral("身份证号"), 130).ro(),
        ListColumn::Text(QStringLiteral("ADDR"), QStringLiteral("顾客地址"), 150).ro(),
        ListColumn::Date(QStringLiteral("MDATE"), QStringLiteral("登记日期")).ro(),
        ListColumn::Text(QStringLiteral("QQ"), QStringLiteral("QQ/MSN"), 90).ro(),
        ListColumn::Money(QStringLiteral("KJF"), QStringLiteral("积分")).ro(),
    });
}

// Expects a row read through FindSelect. ID is not a visible column of the search list but is
// taken from the row all the same, and stays a QVariant so that it keeps its database type.
Found FoundOf(const ListRow &row)
{
    Found f;
    f.id = row.get(QStringLiteral("ID"));
    f.cardNo = row.get(QStringLiteral("CARDNO")).toString();
    f.code = row.get(QStringLiteral("BM")).toString();
    f.name = row.get(QStringLiteral("NAME")).toString();
    f.tel = row.get(QStringLiteral("TEL")).toString();
    f.sex = row.get(QStringLiteral("SEX")).toString();
    return f;
}

// ---- the member list -------------------------------------------------------------------

QStringList ListItemCaptions()
{
    return {QStringLiteral("顾客电话"), QStringLiteral("顾客姓名"), QStringLiteral("会员卡号"), QStringLiteral("会员卡名称")};
}

std::pair<QString, QVariantList> ListStatement()
{
    return {ListSelect + ByCardNo, {}};
}

std::optional<std::pair<QString, QVariantList>> ListStatement(int item, const QString &value)
{
    if (value.isEmpty()) return std::nullopt;
    QString where;
    // Escaped for the three LIKE items; the card type case replaces it.
    QVariant bound = LikeEscaped(value);
    switch (item) {
    case ListTel: where = contains(QStringLiteral("K.TEL")); break;
    case ListName: where = contains(QStringLiteral("K.NAME")); break;
    case ListCardNo: where = contains(QStringLiteral("K.CARDNO")); break;
    case ListCardType:
        where = QStringLiteral("K.HYCARD = ?");
        // An equality test knows no escape character, so the code is bound unescaped; an escaped
        // one would miss codes containing % or _.
        bound = value;
        break;
    // Unlike FindStatement, an unknown item yields no statement instead of an unfiltered one.
    default: return std::nullopt;
    }
    // Each case that gets here has put exactly one placeholder in the condition, matching the
    // single bound value.
    return std::make_pair(ListSelect + QStringLiteral(" WHERE ") + where + ByCardNo, QVariantList{bound});
}

void SetupMemberList(ListModel &model)
{
    model.setWriteMode(ListModel::WriteMode::PerRow);
    const QString chineseDate = QStringLiteral("yyyy年MM月dd日");
    // Built apart from the others because its decimals are set through a field and not in the call
    // chain; 0 shows the counts as whole numbers.
    ListColumn counts = ListColumn::Text(QStringLiteral("JCC"), QStringLiteral("卡余次"), 60).ro().sum();
    counts.decimals = 0;
    // ID, HYCARD, KZ and ZCARDNO are selected by ListSelect but get no column here.
    model.setColumns({
        ListColumn::Text(QStringLiteral("CARDNO"), QStringLiteral("会员卡号"), 100).ro().foot(QStringLiteral("合计")),
        ListColumn::Text(QStringLiteral("BM"), QStringLiteral("会员编码"), 70).ro().count(),
        ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("会员姓名"), 80).ro(),
        ListColumn::Text(QStringLiteral("KNAME"), QStringLiteral("会员卡名称"), 90).ro(),
        ListColumn::Pick(QStringLiteral("SEX"), QStringLiteral("性别"), SexPick(), 40).ro(),
        ListColumn::Pick(QStringLiteral("KST"), QStringLiteral("状态"), StatePick(), 50).ro(),
        ListColumn::Money(QStringLiteral("KYE"), QStringLiteral("卡余额")).ro().sum(),
        counts,
        dateColumn(QStringLiteral("KKDATE"), QStringLiteral("办卡日期"), chineseDate, 110).ro(),
        ListColumn::Date(QStringLiteral("BDAY"), QStringLiteral("出生日期")).ro(),
        ListColumn::Pick(QStringLiteral("BDTYPE"), QStringLiteral("生日类型"), CalendarPick(), 60).ro(),
        ListColumn::Text(QStringLiteral("TEL"), QStringLiteral("联系电话"), 100).ro(),
        ListColumn::Text(QStringLiteral("IDCARD"), QStringLiteral("身份证号"), 130).ro(),
        ListColumn::Text(QStringLiteral("ADDR"), QStringLiteral("顾客地址"), 150).ro(),
        ListColumn::Text(QStringLiteral("POSTCODE"), QStringLiteral("邮政编码"), 70).ro(),
        ListColumn::Text(QStringLiteral("QQ"), QStringLiteral("QQ/MSN"), 90).ro(),
        ListColumn::Text(QStringLiteral("MAIL"), QStringLiteral("电子邮箱"), 120).ro(),
        ListColumn::Money(QStringLiteral("KJF"), QStringLiteral("积分")).ro(),
        ListColumn::Text(QStringLiteral("JS_MAN"), QStringLiteral("介绍人"), 70).ro(),
        ListColumn::Money(QStringLiteral("XFSUM"), QStringLiteral("消费总额")).ro().sum(),
        ListColumn::Date(QStringLiteral("LDATE"), QStringLiteral("最后消费")).ro(),
        ListColumn::Date(QStringLiteral("MDATE"), QStringLiteral("登记日期")).ro(),
        ListColumn::Text(QStringLiteral("SM"), QStringLiteral("备注信息"), 150).ro(),
    });
}

int SearchColumnWidth(const QString &title)
{
    // The minimum applies up to seven characters (7 * 7 = 49, raised to 50); eight give 56.
    return std::max(50, 7 * int(title.size()));
}

// The item keys are BASE_CARD.BM, the code that K.HYCARD refers to, so a chosen key is the value
// ListStatement expects for ListCardType.
QList<PickList::Item> CardTypeItems(const QSqlDatabase &db)
{
    QList<PickList::Item> items;
    // The connection must know the PINYIN collation, or the statement cannot run. BM orders types
    // of the same name.
    SqlQuery q(db, QStringLiteral("SELECT BM, NAME FROM BASE_CARD ORDER BY NAME COLLATE PINYIN, BM"));
    q.exec();
    while (q.next()) items.append({q.value(0), q.value(1).toString()});
    return items;
}

} // namespace MemberSearch
