/*
 * Sets up and fills the editable list of positions, which are dictionary rows of one kind.
 * SetupList installs the columns, the defaults of a new row and the check of a row, while the load
 * functions merely swap the query behind the same model. Numbering and the duplicate check both
 * combine stored rows with the list's unsaved ones, since a clash can sit in either.
 */
#include "staff/Positions.h"

#include "core/Database.h"
#include "core/Dictionary.h"
#include "core/ListModel.h"

#include <QSet>

namespace {
bool blank(const QVariant &v)
{
    return v.toString().trimmed().isEmpty();
}

bool sameCategory(const QVariant &a, const QVariant &b)
{
    // Two missing categories count as the same, and a missing one differs from any number. Without
    // this line null would convert to 0 and match category 0. The SQL below keeps the same rule by
    // using IS.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a.toLongLong() == b.toLongLong();
}

// Whether another position of the row's category holds the row's value in
// the field. Rows of the list count with their current (maybe pending)
// values, stored rows the list does not hold with their stored ones.
bool takenInCategory(const ListModel &model, int r, const QString &field)
{
    const ListRow &row = model.row(r);
    const QString value = row.get(field).toString().trimmed();
    const QVariant category = row.get(QStringLiteral("DPLB"));
    QSet<qint64> listed;
    for (int i = 0; i < model.rowCountLoaded(); ++i) {
        const ListRow &other = model.row(i);
        const QVariant id = other.get(QStringLiteral("ID"));
        // Noted before the category test, so that a listed row is judged by its current category
        // alone. If row 12 was moved from 201 to 202 but not saved, its stored copy still says
        // 201, and this entry keeps the query below from counting it there.
        if (!id.isNull()) listed.insert(id.toLongLong());
        if (i == r || !sameCategory(other.get(QStringLiteral("DPLB")), category)) continue;
        if (other.get(field).toString().trimmed().compare(value, Qt::CaseInsensitive) == 0) return true;
    }
    const QString sql = QStringLiteral("SELECT ID FROM BASE_DICT WHERE DLB = ? AND DPLB IS ? AND TRIM(%1) = ? COLLATE NOCASE")
                            .arg(field == QLatin1String("BM") ? QStringLiteral("BM") : QStringLiteral("NAME"));
    QSqlQuery q = Db::Exec(model.database(), sql, {Positions::Kind, category, value});
    const QVariant ownId = row.get(QStringLiteral("ID"));
    // One hit is not enough to decide: it may be the row's own stored copy or a row already judged
    // above by its pending values, so the search goes on past those.
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (!ownId.isNull() && id == ownId.toLongLong()) continue;
        if (!listed.contains(id)) return true;
    }
    return false;
}
} // namespace

QString Positions::CategoryTitle(int code, const QString &tradeVariant)
{
    switch (code) {
    case 200: {
        const QString v = tradeVariant.trimmed();
        if (v == QLatin1String("6137205.4")) return QStringLiteral("美发师类");
        if (v == QLatin1String("718034.6")) return QStringLiteral("美容师类");
        if (v == QLatin1String("QW715034.2")) return QStringLiteral("美甲师类");
        if (v == QLatin1String("PV6310427.1") || v == QLatin1String("PV6520739.3")) return QStringLiteral("顾问类");
        // An empty or unrecognised variant ends here, so category 200 always has a title.
        return QStringLiteral("美容美发师类");
    }
    case 201:
        return QStringLiteral("技师类");
    case 202:
        return QStringLiteral("助理类");
    case 203:
        return QStringLiteral("财务类");
    case 204:
        return QStringLiteral("管理类");
    case 205:
        return QStringLiteral("其它类");
    default:
        return {};
    }
}

QList<Positions::Category> Positions::Categories(const QString &tradeVariant)
{
    QList<Category> out;
    for (int code = 200; code <= 205; ++code) out.append({code, CategoryTitle(code, tradeVariant)});
    return out;
}

std::shared_ptr<PickList> Positions::CategoryList(const QString &tradeVariant)
{
    QList<PickList::Item> items;
    for (const Category &c : Categories(tradeVariant)) items.append({c.code, c.title});
    return std::make_shared<PickList>(items);
}

QString Positions::NextCode(const ListModel &model)
{
    qint64 next = Dictionary::NextCode(model.database(), Kind).toLongLong();
    // If the database offers 1005 but an unsaved row already carries 1005, the next code becomes
    // 1006. Two rows added before a save would otherwise get the same code.
    if (const auto pending = model.maxNumber(QStringLiteral("BM")); pending && *pending + 1 > next) next = *pending + 1;
    return QString::number(next);
}

void Positions::SetupList(ListModel &model, const QString &tradeVariant, std::function<int()> currentCategory)
{
    model.setWriteMode(ListModel::WriteMode::Batch);
    model.setColumns({ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码"), 90).ro(),
                      ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称"), 200),
                      ListColumn::Pick(QStringLiteral("DPLB"), QStringLiteral("类别"), CategoryList(tradeVariant), 130)});
    model.initNew = [&model, currentCategory = std::move(currentCategory)](ListRow &row) {
        row.set(QStringLiteral("BM"), NextCode(model));
        row.set(QStringLiteral("DLB"), Kind);
        row.set(QStringLiteral("DPLB"), currentCategory ? currentCategory() : 0);
    };
    model.check = [&model](const ListRow &row, int r) -> QString {
        // The blank tests come first, so the duplicate search never runs on an empty value. The
        // first failing test gives the message, and an empty text accepts the row.
        if (blank(row.get(QStringLiteral("BM")))) return QStringLiteral("编码为空,请录入编码。");
        if (blank(row.get(QStringLiteral("NAME")))) return QStringLiteral("名称为空,请录入名称。");
        if (takenInCategory(model, r, QStringLiteral("BM"))) return QStringLiteral("编码重复,请重新录入编码。");
        if (takenInCategory(model, r, QStringLiteral("NAME"))) return QStringLiteral("名称重复,请重新录入名称。");
        return {};
    };
}

void Positions::Load(ListModel &model, int category)
{
    if (category == 0) {
        model.setQuery(QStringLiteral("SELECT * FROM BASE_DICT WHERE DLB = ? ORDER BY BM"), {Kind});
        return;
    }
    // In SQL a null name fails the <> test as well, so unnamed rows are left out here although
    // category 0 shows them.
    model.setQuery(QStringLiteral("SELECT * FROM BASE_DICT WHERE DLB = ? AND NAME <> '-' AND DPLB = ? ORDER BY BM"),
                   {Kind, category});
}

void Positions::LoadOne(ListModel &model, const QVariant &id)
{
    model.setQuery(QStringLiteral("SELECT * FROM BASE_DICT WHERE DLB = ? AND ID = ?"), {Kind, id});
}
