/*
 * Sets up editable lists over BASE_DICT, where the number DLB tells the kinds apart. A setup
 * function gives the model its columns, its new-row filler and its check, then calls Load to query
 * the rows. The model's "dlb" property carries the current kind from Load to the callbacks, which
 * read it again at each call. Codes and duplicates are worked out in the database and not from the
 * rows on screen.
 */
#include "core/Dictionary.h"

#include "core/Database.h"
#include "core/ListModel.h"

namespace {
const QString HairTrade = QStringLiteral("6137205.4");
const QString BeautyTrade = QStringLiteral("718034.6");
constexpr int DepartmentKind = 12;

// Whether another row of the kind holds the value (the database is the
// truth: these lists write each row as it is posted).
bool takenInKind(const QSqlDatabase &db, int dlb, const char *field, const QVariant &value, const QVariant &id)
{
    // A column name cannot be bound, so field is pasted into the SQL and must stay a fixed
    // literal, as in the calls below. The id is bound twice: a null id, for a row not yet stored,
    // compares with every row of the kind, while a row with ID 7 skips itself and can keep its own
    // code.
    const QString sql = QStringLiteral("SELECT 1 FROM BASE_DICT WHERE DLB = ? AND %1 = ? COLLATE NOCASE "
                                       "AND (? IS NULL OR ID <> ?) LIMIT 1")
                            .arg(QLatin1String(field));
    // Only the new value is trimmed, not the stored one. A match yields 1; no match must come back
    // from Scalar as an invalid value.
    return Db::Scalar(db, sql, {dlb, value.toString().trimmed(), id, id}).isValid();
}

bool blank(const QVariant &v)
{
    return v.toString().trimmed().isEmpty();
}

void setupCommon(ListModel &model, int dlb)
{
    model.setWriteMode(ListModel::WriteMode::PerRow);
    model.setProperty("dlb", dlb);
    model.initNew = [&model](ListRow &row) {
        // Reads the property and does not capture the dlb parameter, so after Load switches the
        // kind, new rows get the new kind and its next code.
        const int kind = model.property("dlb").toInt();
        row.set(QStringLiteral("DLB"), kind);
        row.set(QStringLiteral("BM"), Dictionary::NextCode(model.database(), kind));
    };
}
} // namespace

QList<Dictionary::Kind> Dictionary::KindsFor(const QString &tradeVariant)
{
    QList<Kind> kinds = {{3, QStringLiteral("计量单位")}, {11, QStringLiteral("职业")},   {13, QStringLiteral("入库方式")},
                         {15, QStringLiteral("出库方式")}, {300, QStringLiteral("备忘录事件")}, {34, QStringLiteral("满意度")}};
    // The variant is compared as text, so it must match a constant exactly after trimming. An
    // empty one gets all 6 + 6 + 14 = 26 kinds, the hair trade 12, the beauty trade 20, and any
    // other text just the 6 general ones.
    const QString variant = tradeVariant.trimmed();
    if (variant.isEmpty() || variant == HairTrade) {
        kinds += {{31, QStringLiteral("发量")},     {32, QStringLiteral("发质")},     {33, QStringLiteral("卷度")},
                  {35, QStringLiteral("烫发类型")}, {36, QStringLiteral("发型效果")}, {37, QStringLiteral("染发类型")}};
    }
    if (variant.isEmpty() || variant == BeautyTrade) {
        kinds += {{100, QStringLiteral("血压")},     {101, QStringLiteral("肥胖程度")}, {102, QStringLiteral("皮肤类型")},
                  {103, QStringLiteral("皮肤颜色")}, {104, QStringLiteral("过敏情况")}, {105, QStringLiteral("皮肤情况")},
                  {106, QStringLiteral("饮食习惯")}, {107, QStringLiteral("饮酒情况")}, {108, QStringLiteral("运动情况")},
                  {109, QStringLiteral("吸烟情况")}, {110, QStringLiteral("月经情况")}, {111, QStringLiteral("睡眠情况")},
                  {200, QStringLiteral("检测部位")}, {201, QStringLiteral("治疗建议")}};
    }
    return kinds;
}

QString Dictionary::NextCode(const QSqlDatabase &db, int dlb)
{
    // The cast makes the comparison numeric: as text "999" would beat "1000", as numbers the pair
    // gives 1001. GLOB asks only for a leading digit, so "12A" counts as 12 and "A7" is left out.
    const QVariant highest = Db::Scalar(
        db, QStringLiteral("SELECT MAX(CAST(BM AS INTEGER)) FROM BASE_DICT WHERE DLB = ? AND TRIM(BM) GLOB '[0-9]*'"),
        {dlb});
    // MAX over no rows is null, which means the kind has no numeric code yet.
    if (highest.isNull()) return QStringLiteral("1000");
    return QString::number(highest.toLongLong() + 1);
}

void Dictionary::SetupKindList(ListModel &model, int dlb)
{
    model.setColumns({ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码"), 100).ro(),
                      ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称"), 220)});
    setupCommon(model, dlb);
    // An empty result accepts the row; otherwise the first failed test supplies the message. The
    // blank tests come first, so the queries run only with real values.
    model.check = [&model](const ListRow &row, int) -> QString {
        const int kind = model.property("dlb").toInt();
        const QSqlDatabase &db = model.database();
        if (blank(row.get(QStringLiteral("BM")))) return QStringLiteral("编码为空,请录入编码。");
        if (blank(row.get(QStringLiteral("NAME")))) return QStringLiteral("名称为空,请录入名称。");
        if (takenInKind(db, kind, "BM", row.get(QStringLiteral("BM")), row.get(QStringLiteral("ID"))))
            return QStringLiteral("编码重复,请重新录入编码。");
        if (takenInKind(db, kind, "NAME", row.get(QStringLiteral("NAME")), row.get(QStringLiteral("ID"))))
            return QStringLiteral("名称重复,请重新录入名称。");
        return {};
    };
    Load(model, dlb);
}

void Dictionary::SetupDepartmentList(ListModel &model)
{
    model.setColumns({ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码"), 100),
                      ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("部门名称"), 180).foot(QStringLiteral("合计")),
                      ListColumn::Text(QStringLiteral("BZN"), QStringLiteral("部门职能"), 260)});
    setupCommon(model, DepartmentKind);
    model.check = [&model](const ListRow &row, int) -> QString {
        const QSqlDatabase &db = model.database();
        if (blank(row.get(QStringLiteral("BM")))) return QStringLiteral("编码为空,请录入编码。");
        if (blank(row.get(QStringLiteral("NAME")))) return QStringLiteral("部门名称为空。");
        // The kind is the constant here, while new rows take theirs from the property, so this
        // list must be loaded only with DepartmentKind.
        if (takenInKind(db, DepartmentKind, "BM", row.get(QStringLiteral("BM")), row.get(QStringLiteral("ID"))))
            return QStringLiteral("编码重复,请重新录入编码。");
        return {};
    };
    Load(model, DepartmentKind);
}

void Dictionary::Load(ListModel &model, int dlb)
{
    // Must change together with the query: the callbacks read this property, and a stale one would
    // number and check rows under the former kind.
    model.setProperty("dlb", dlb);
    // Departments named "-" are shown. For other kinds the NAME test also drops rows whose name is
    // null, since a comparison with null is never true in SQL.
    model.setQuery(dlb == DepartmentKind
                       ? QStringLiteral("SELECT * FROM BASE_DICT WHERE DLB = ? ORDER BY BM")
                       : QStringLiteral("SELECT * FROM BASE_DICT WHERE DLB = ? AND NAME <> '-' ORDER BY BM"),
                   {dlb});
}
