/*
 * Supplies the card-type rules, the SQL on BASE_CARD and its side tables, and the grid models that
 * edit them. Form boxes hold text: LoadType turns numbers into text, the leave rules and CheckType
 * normalise it, and WriteType turns it back into numbers. The preset, terms and upgrade models
 * keep edits in batch mode until they are saved, and route typed cells through the same number
 * parsers. A factor here is a price multiplier of at most 1, where 1 means no discount. Upgrade
 * thresholds are compared as whole cents.
 */
#include "members/CardTypes.h"

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/TextUtil.h"
#include "core/Unit_DM.h"

#include <QSqlRecord>
#include <cmath>

namespace {
// Shown when a cell can't be read as an acceptable number; the text below is for a readable factor
// above 1.
const QString DataError = QStringLiteral("录入的数据错误，请重新录入。");
const QString FactorTooHigh = QStringLiteral("数据错误，请重新录入。");

// NULL stays an empty box and is not shown as 0; the leave rules decide later whether it becomes
// "0" or "1".
QString numberText(const QVariant &v)
{
    if (v.isNull()) return QString();
    return Rounding::PlainText(v.toDouble());
}

// A number box's value: 0 for an empty text.
double boxValue(const QString &text)
{
    return NumTextValue(text, 0);
}

// "￥#,##0.00".
QString yuanText(const QVariant &v)
{
    if (v.isNull()) return QString();
    QString text = Rounding::DecimalText(v.toDouble(), 2, Rounding::Tie::HalfAwayFromZero);
    // The sign is taken off before grouping, or it would count as a digit: -123456 would come out
    // as "-,123,456.00". It is put back after the currency mark.
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) text.remove(0, 1);
    int point = int(text.indexOf(QLatin1Char('.')));
    if (point < 0) point = int(text.size());
    // Commas go in from the right, so the positions still to come don't shift. For "1234567.50"
    // the point is at 7: a comma at 4, then one at 1, gives "1,234,567.50".
    for (int i = point - 3; i > 0; i -= 3) text.insert(i, QLatin1Char(','));
    return QStringLiteral("￥") + (negative ? QStringLiteral("-") : QString()) + text;
}

// Rounds to two places, then to a whole number, because the product may fall just short of it:
// 19.99 * 100 is 1998.9999... in binary and must count as 1999.
qint64 cents(double amount)
{
    return qint64(std::llround(Rounding::JetRound(amount, 2) * 100));
}
} // namespace

std::shared_ptr<PickList> CardTypes::KindPick()
{
    QList<PickList::Item> items = ChoosableKinds();
    // This kind is added with an empty label and is missing from ChoosableKinds(), so callers that
    // offer kinds for choice don't list it.
    items.append({StoredWithCounts, QString()});
    return std::make_shared<PickList>(items);
}

QList<PickList::Item> CardTypes::ChoosableKinds()
{
    return {{StoredValue, QStringLiteral("储值/计次卡")},
            {CountCard, QStringLiteral("计次卡")},
            {DiscountCard, QStringLiteral("折扣卡")},
            {PointsCard, QStringLiteral("积分卡")}};
}

// Counts up from the highest ID until a code is free. With 7 as the highest ID it tries H8, and if
// some type already has that code, H9. The code isn't reserved: it is taken only once WriteType
// inserts the row.
QString CardTypes::NextCode(const QSqlDatabase &db)
{
    const QVariant highest = Db::Scalar(db, QStringLiteral("SELECT MAX(ID) FROM BASE_CARD"));
    // MAX over an empty table yields a single NULL, so this is the very first type.
    if (highest.isNull()) return QStringLiteral("S1");
    for (qint64 n = highest.toLongLong() + 1;; ++n) {
        const QString code = QStringLiteral("H") + QString::number(n);
        if (!Db::Scalar(db, QStringLiteral("SELECT 1 FROM BASE_CARD WHERE BM = ? LIMIT 1"), {code}).isValid())
            return code;
    }
}

// ---- the editing panel -------------------------------------------------------------------

CardTypes::TypeForm CardTypes::NewType(const QSqlDatabase &db)
{
    // The ID stays null, which is how WriteType and CheckType tell a new type from a stored one.
    // Both factors start at "1", since 0 would make everything free.
    TypeForm f;
    f.BM = NextCode(db);
    f.LB = StoredValue;
    f.VM = f.MZ = f.ZSJF = f.CKJF = f.FWJF = f.CPJF = QStringLiteral("0");
    f.FWZK = f.CPZK = QStringLiteral("1");
    f.QXFS = 0;
    f.KCST = 0;
    f.USEC = 0;
    f.KKTC = 0;
    f.KKTCFS = QStringLiteral("1001");
    f.CKTC = 0;
    f.CKTCFS = QStringLiteral("1001");
    return f;
}

std::optional<CardTypes::TypeForm> CardTypes::LoadType(const QSqlDatabase &db, const QVariant &id)
{
    SqlQuery q(db, QStringLiteral("SELECT * FROM BASE_CARD WHERE ID = ?"));
    q.add(id).exec();
    if (!q.next()) return std::nullopt;
    TypeForm f;
    f.id = q.value(QStringLiteral("ID"));
    f.BM = q.value(QStringLiteral("BM")).toString();
    f.NAME = q.value(QStringLiteral("NAME")).toString();
    f.LB = q.value(QStringLiteral("LB")).toString();
    f.VM = numberText(q.value(QStringLiteral("VM")));
    f.MZ = numberText(q.value(QStringLiteral("MZ")));
    f.FWZK = numberText(q.value(QStringLiteral("FWZK")));
    f.CPZK = numberText(q.value(QStringLiteral("CPZK")));
    f.FWJF = numberText(q.value(QStringLiteral("FWJF")));
    f.CPJF = numberText(q.value(QStringLiteral("CPJF")));
    f.ZSJF = numberText(q.value(QStringLiteral("ZSJF")));
    f.CKJF = numberText(q.value(QStringLiteral("CKJF")));
    // Other stored values, NULL included, are folded into the two the form knows. For KCST that
    // means only -1 is disabled, the same reading as in LoadTypes.
    f.QXFS = q.value(QStringLiteral("QXFS")).toInt() == 1 ? 1 : 0;
    f.KCST = q.value(QStringLiteral("KCST")).toInt() == -1 ? -1 : 0;
    // These fields have no box on the panel, so they are carried as raw values and keep a NULL as
    // NULL. WriteType uses them only for an insert.
    f.USEC = q.value(QStringLiteral("USEC"));
    f.KKTC = q.value(QStringLiteral("KKTC"));
    f.KKTCFS = q.value(QStringLiteral("KKTCFS"));
    f.CKTC = q.value(QStringLiteral("CKTC"));
    f.CKTCFS = q.value(QStringLiteral("CKTCFS"));
    f.XFXX = q.value(QStringLiteral("XFXX"));
    return f;
}

// Touches just the number boxes; code, name, kind, validity start and enabled state stay as
// entered.
void CardTypes::ResetForKind(TypeForm &form)
{
    form.VM = form.MZ = QStringLiteral("0");
    form.FWZK = form.CPZK = QStringLiteral("1");
    form.FWJF = form.CPJF = form.ZSJF = form.CKJF = QStringLiteral("0");
}

CardTypes::FieldStates CardTypes::FieldsForKind(const QString &kind, const FieldStates &current)
{
    // Starts from the current states because some branches set only part of them: going from a
    // discount card to a count card leaves servicePoints on. Only the stored-value kind returns to
    // the defaults, and an unlisted kind changes nothing.
    FieldStates s = current;
    if (kind == StoredValue) {
        s = FieldStates{};
    } else if (kind == CountCard) {
        s.presets = true;
        s.depositPoints = true;
        s.discounts = false;
    } else if (kind == DiscountCard || kind == PointsCard) {
        s.presets = false;
        s.depositPoints = false;
        s.discounts = true;
        s.servicePoints = true;
    }
    return s;
}

bool CardTypes::PresetsAllowed(const QString &kind)
{
    // Written as an exclusion, so a kind outside the choosable ones, such as StoredWithCounts, may
    // have presets too.
    return kind != DiscountCard && kind != PointsCard;
}

// Empty, "0" and "0.00" all become "1", while "0.85" stays. The fallback of -1 keeps a text whose
// value can't be taken from being mistaken for 0. A text that is no number is returned trimmed.
QString CardTypes::FactorOnLeave(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || (IsNumText(t) && NumTextValue(t, -1) == 0)) return QStringLiteral("1");
    return t;
}

QString CardTypes::FactorRefusal(const QString &text)
{
    const QString t = text.trimmed();
    // Exactly 1 passes. A text that is no number gives no refusal here.
    return IsNumText(t) && NumTextValue(t, 0) > 1 ? FactorTooHigh : QString();
}

QString CardTypes::NumberOnLeave(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// Does for the whole form what leaving each box does, for a save made while the cursor is still in
// a box. It shows no message; a factor above 1 is left for CheckType to refuse.
void CardTypes::ApplyLeaveRules(TypeForm &form)
{
    form.FWZK = FactorOnLeave(form.FWZK);
    form.CPZK = FactorOnLeave(form.CPZK);
    for (QString *box : {&form.VM, &form.MZ, &form.FWJF, &form.CPJF, &form.ZSJF, &form.CKJF}) *box = NumberOnLeave(*box);
}

// Returns a pointer into the caller's form, so it is valid only as long as that form is. Field
// names match in either letter case, and an unknown one gives null, which callers must test.
QString *CardTypes::Box(TypeForm &form, const QString &field)
{
    const QString f = field.toUpper();
    if (f == QLatin1String("NAME")) return &form.NAME;
    if (f == QLatin1String("VM")) return &form.VM;
    if (f == QLatin1String("MZ")) return &form.MZ;
    if (f == QLatin1String("FWZK")) return &form.FWZK;
    if (f == QLatin1String("CPZK")) return &form.CPZK;
    if (f == QLatin1String("FWJF")) return &form.FWJF;
    if (f == QLatin1String("CPJF")) return &form.CPJF;
    if (f == QLatin1String("ZSJF")) return &form.ZSJF;
    if (f == QLatin1String("CKJF")) return &form.CKJF;
    return nullptr;
}

QString CardTypes::ZheText(const QString &factorText)
{
    // NaN as the fallback separates an unreadable text, which shows nothing, from a real 0.
    const double factor = NumTextValue(factorText.trimmed(), qQNaN());
    if (std::isnan(factor)) return QString();
    // A factor of 0.85 is shown as 8.5. Rounding to four places removes the binary noise the
    // multiplication can add.
    return Rounding::PlainText(Rounding::JetRound(factor * 10, 4));
}

// Returns the first objection, or an empty text when the type may be stored. It also changes the
// form, filling empty number boxes, so the caller must go on with the same form it passed in.
QString CardTypes::CheckType(const QSqlDatabase &db, TypeForm &form)
{
    if (form.NAME.trimmed().isEmpty()) return QStringLiteral("会员卡名称为空,请录入名称。");
    if (form.LB.trimmed().isEmpty()) return QStringLiteral("会员卡类型为空,请录入类型。");
    // Filled before the limit is tested; 100 months itself is still accepted.
    form.VM = NumberOnLeave(form.VM);
    if (boxValue(form.VM) > 100) return QStringLiteral("有效期过大，应为 100 以内 。");
    for (const QString *factor : {&form.FWZK, &form.CPZK})
        if (const QString refusal = FactorRefusal(*factor); !refusal.isEmpty()) return refusal;
    // Factors get "0" here when empty, not "1". CardTypeEditor::post() runs ApplyLeaveRules first,
    // so its empty factors have already become "1".
    for (QString *box : {&form.FWZK, &form.CPZK, &form.FWJF, &form.CPJF, &form.ZSJF, &form.CKJF, &form.MZ})
        *box = NumberOnLeave(*box);
    // The ID is bound twice: when it is null the first test is true and the name is compared with
    // every row; otherwise the type's own row is left out, so it can keep its name. Disabled types
    // count too, and NOCASE ignores case for ASCII letters only.
    const bool taken =
        Db::Scalar(db,
                   QStringLiteral("SELECT 1 FROM BASE_CARD WHERE TRIM(NAME) = ? COLLATE NOCASE AND (? IS NULL OR ID <> ?) "
                                  "LIMIT 1"),
                   {form.NAME.trimmed(), form.id, form.id})
            .isValid();
    if (taken) return QStringLiteral("会员卡名称重复,请重新录入名称。");
    return {};
}

// A null ID means insert, any other an update of that row. There is no transaction here: the
// caller opens one, so that the presets can be stored or dropped along with the type.
void CardTypes::WriteType(const QSqlDatabase &db, TypeForm &form)
{
    // The order is that of the INSERT columns, and the UPDATE below picks entries by index, so an
    // entry added in the middle shifts both. The validity loses any fraction: "12.9" is stored as
    // 12.
    const QVariantList values{form.BM,
                              form.NAME.trimmed(),
                              form.LB,
                              form.USEC.isNull() ? QVariant(0) : form.USEC,
                              qint64(boxValue(form.VM)),
                              boxValue(form.MZ),
                              boxValue(form.FWZK),
                              boxValue(form.CPZK),
                              boxValue(form.FWJF),
                              boxValue(form.CPJF),
                              boxValue(form.ZSJF),
                              boxValue(form.CKJF),
                              form.QXFS,
                              form.KCST,
                              form.KKTC,
                              form.KKTCFS,
                              form.CKTC,
                              form.CKTCFS};
    if (form.id.isNull()) {
        QVariantList insert = values;
        // XFXX is the nineteenth value and is set only at creation; for a stored type it is edited
        // through UpgradeModel.
        insert << (form.XFXX.isNull() ? QVariant(0.0) : form.XFXX);
        QSqlQuery q = Db::Exec(db,
                               QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, USEC, VM, MZ, FWZK, CPZK, FWJF, CPJF, ZSJF, "
                                              "CKJF, QXFS, KCST, KKTC, KKTCFS, CKTC, CKTCFS, XFXX) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               insert);
        // Handed back through the form, so that the caller can select the new row after reloading.
        form.id = q.lastInsertId();
        return;
    }
    // The commission fields belong to another window: only the panel's boxes are written.
    Db::Exec(db,
             QStringLiteral("UPDATE BASE_CARD SET NAME = ?, LB = ?, VM = ?, MZ = ?, FWZK = ?, CPZK = ?, FWJF = ?, CPJF = ?, "
                            "ZSJF = ?, CKJF = ?, QXFS = ?, KCST = ? WHERE ID = ?"),
             {values[1], values[2], values[4], values[5], values[6], values[7], values[8], values[9], values[10], values[11],
              values[12], values[13], form.id});
}

bool CardTypes::InUse(const QSqlDatabase &db, const QString &code)
{
    // Any member row counts, whatever its state, affiliated cards included.
    return Db::Scalar(db, QStringLiteral("SELECT 1 FROM BASE_KH WHERE HYCARD = ? LIMIT 1"), {code}).isValid();
}

// Clears the side tables and the type together, so no preset or term is left without its type. It
// doesn't ask whether members still hold the type; InUse() must be called before.
void CardTypes::DeleteType(const QSqlDatabase &db, const QVariant &id, const QString &code)
{
    Transaction t(db);
    Db::Exec(db, QStringLiteral("DELETE FROM BASE_CARD_JC WHERE BM = ?"), {code});
    // A later type may be given the same code: it must not find these terms.
    Db::Exec(db, QStringLiteral("DELETE FROM BASE_CARD_ZK WHERE KBM = ?"), {code});
    Db::Exec(db, QStringLiteral("DELETE FROM BASE_CARD WHERE ID = ?"), {id});
    t.commit();
}

// ---- lists ---------------------------------------------------------------------------------

void CardTypes::SetupTypeList(ListModel &model)
{
    auto money = [](const char *field) {
        // The field name is copied into the lambda, which the model keeps after this function has
        // returned.
        return [f = QString::fromLatin1(field)](const ListRow &row) -> QVariant { return yuanText(row.get(f)); };
    };
    ListColumn face = ListColumn::Text(QString(), QStringLiteral("卡初始面值"), 90);
    // The column has no field of its own: its text is built from MZ for each row.
    face.compute = money("MZ");
    face.decimals = 2; // right-aligned; the text itself is already formatted
    model.setWriteMode(ListModel::WriteMode::PerRow);
    model.setColumns({
        ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("会员卡名称"), 100).ro().foot(QStringLiteral("总数")),
        ListColumn::Text(QStringLiteral("VM"), QStringLiteral("有效期(月)"), 64).ro().count(),
        face,
        ListColumn::Text(QStringLiteral("ZSJF"), QStringLiteral("开卡送积分"), 64).ro(),
        ListColumn::Text(QStringLiteral("CKJF"), QStringLiteral("存款积分"), 56).ro(),
        ListColumn::Text(QStringLiteral("FWZK"), QStringLiteral("服务折扣"), 56).ro(),
        ListColumn::Text(QStringLiteral("CPZK"), QStringLiteral("产品折扣"), 56).ro(),
        ListColumn::Text(QStringLiteral("FWJF"), QStringLiteral("服务积分"), 56).ro(),
        ListColumn::Text(QStringLiteral("CPJF"), QStringLiteral("产品积分"), 56).ro(),
    });
    model.rowColor = [](const ListRow &row) {
        // An invalid QColor means no special colour; disabled types show in red.
        return row.get(QStringLiteral("KCST")).toInt() == -1 ? QColor(Qt::red) : QColor();
    };
}

void CardTypes::LoadTypes(ListModel &model, bool showDisabled)
{
    if (showDisabled) model.setQuery(QStringLiteral("SELECT * FROM BASE_CARD ORDER BY ID"));
    else model.setQuery(QStringLiteral("SELECT * FROM BASE_CARD WHERE KCST IS NULL OR KCST <> -1 ORDER BY ID"));
    // The editor looks rows up by ID and limits its selection by rowCount(), so the whole list has
    // to be present.
    model.fetchAll();
}

bool CardTypes::ShowDisabled()
{
    return DM->GetSysParam(QStringLiteral("CK_SHOWS"), QStringLiteral("0")) == QLatin1String("1");
}

void CardTypes::SetShowDisabled(bool show)
{
    DM->SetSysParam(QStringLiteral("CK_SHOWS"), show ? QStringLiteral("1") : QStringLiteral("0"));
}

// Accepts whole numbers from 0 up to the int range. Empty text, "-1", "2.5" and "3000000000" all
// give no value; the last two pass as numbers but fail in toInt.
std::optional<int> CardTypes::CountOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !IsNumText(t)) return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < 0) return std::nullopt;
    return n;
}

std::optional<double> CardTypes::AmountOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !IsNumText(t)) return std::nullopt;
    const double v = NumTextValue(t, qQNaN());
    // Zero is a valid amount; only unreadable and negative ones are turned away.
    if (std::isnan(v) || v < 0) return std::nullopt;
    return v;
}

// ---- preset counts ---------------------------------------------------------------------------

CardTypes::PresetModel::PresetModel(const QSqlDatabase &db, QObject *parent)
    : ListModel(db, QStringLiteral("BASE_CARD_JC"), parent), m_services(std::make_shared<PickList>())
{
    // Edits wait in the model until save(), which lets the editor store them in the same
    // transaction as the type.
    setWriteMode(WriteMode::Batch);
    setColumns({
        ListColumn::Pick(QStringLiteral("JCXM"), QStringLiteral("项目名称"), m_services, 150),
        ListColumn::Text(QStringLiteral("YC"), QStringLiteral("次数"), 60),
        ListColumn::Money(QStringLiteral("JG"), QStringLiteral("单价"), 70),
    });
    // m_type is read when a row is added and not when the model is built, so the row gets the code
    // given to the latest loadFor().
    initNew = [this](ListRow &row) {
        row.set(QStringLiteral("BM"), m_type);
        row.set(QStringLiteral("YC"), 0);
        row.set(QStringLiteral("JG"), 0.0);
    };
    // Gives the first objection to a row: each needs a service, and a service may appear only once
    // within the type. The row number goes along so that the row isn't held to be its own
    // duplicate.
    check = [this](const ListRow &row, int r) -> QString {
        const QString item = row.get(QStringLiteral("JCXM")).toString().trimmed();
        if (item.isEmpty()) return QStringLiteral("请选择项目。");
        if (valueTaken(QStringLiteral("JCXM"), item, r)) return QStringLiteral("此项目已经存在。");
        return {};
    };
}

void CardTypes::PresetModel::loadServices()
{
    QList<PickList::Item> items;
    QSqlQuery q = Db::Exec(database(), QStringLiteral("SELECT BM, NAME FROM BASE_FW ORDER BY BM"));
    while (q.next()) items.append({q.value(0).toString(), q.value(1).toString()});
    // The column holds the same PickList object, so new items reach it without setting the columns
    // again.
    m_services->setItems(items);
}

void CardTypes::PresetModel::loadFor(const QString &typeCode)
{
    // Kept even if the query finds no rows, since rows added later take their code from it.
    m_type = typeCode;
    setQuery(QStringLiteral("SELECT * FROM BASE_CARD_JC WHERE BM = ? ORDER BY ID"), {typeCode});
    fetchAll();
}

// Turns NULL counts and prices into 0 and leaves other values alone. The editor calls it just
// before save(), so cleared cells are stored as numbers.
void CardTypes::PresetModel::fillEmpty()
{
    for (int r = 0; r < rowCount(); ++r) {
        if (value(r, QStringLiteral("YC")).isNull()) setValue(r, QStringLiteral("YC"), 0);
        if (value(r, QStringLiteral("JG")).isNull()) setValue(r, QStringLiteral("JG"), 0.0);
    }
}

bool CardTypes::PresetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only real edits of editable cells are parsed below; other roles and read-only cells keep the
    // base behaviour.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return ListModel::setData(index, value, role);
    const int r = index.row();
    if (index.column() == CountColumn) {
        const std::optional<int> n = CountOf(value.toString());
        if (!n) ShowInfo(DataError);
        // A refused text isn't kept: the cell becomes 0 after the message. Returning true is
        // therefore right in both cases, as the cell was set.
        setValue(r, QStringLiteral("YC"), n.value_or(0));
        return true;
    }
    if (index.column() == PriceColumn) {
        const std::optional<double> v = AmountOf(value.toString());
        if (!v) ShowInfo(DataError);
        setValue(r, QStringLiteral("JG"), v.value_or(0.0));
        return true;
    }
    return ListModel::setData(index, value, role);
}

// ---- per-item terms --------------------------------------------------------------------------

QList<PickList::Item> CardTypes::TermTypeItems(const QSqlDatabase &db)
{
    // The entry for all card types comes first and isn't a BASE_CARD row, so it is there even when
    // no type exists.
    QList<PickList::Item> items{{EveryType, QStringLiteral("全部卡类型")}};
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, NAME FROM BASE_CARD ORDER BY ID"));
    while (q.next()) items.append({q.value(0).toString(), q.value(1).toString()});
    return items;
}

CardTypes::TermsModel::TermsModel(const QSqlDatabase &db, QObject *parent)
    : ListModel(db, QStringLiteral("BASE_CARD_ZK"), parent), m_types(std::make_shared<PickList>())
{
    setWriteMode(WriteMode::Batch);
    setColumns({
        ListColumn::Pick(QStringLiteral("KBM"), QStringLiteral("会员卡类型"), m_types, 130),
        ListColumn::Text(QStringLiteral("FWZK"), QStringLiteral("折扣"), 60),
        ListColumn::Money(QStringLiteral("ZHJE"), QStringLiteral("会员价"), 70),
        ListColumn::Text(QStringLiteral("FWJF"), QStringLiteral("积分比率%"), 70),
    });
    // A new term starts neutral: factor 1, no points and price 0. Its item kind and code are those
    // of the latest loadFor().
    initNew = [this](ListRow &row) {
        row.set(QStringLiteral("XMLB"), m_kind);
        row.set(QStringLiteral("XMBM"), m_code);
        row.set(QStringLiteral("FWZK"), 1.0);
        row.set(QStringLiteral("FWJF"), 0.0);
        row.set(QStringLiteral("ZHJE"), 0.0);
    };
    // A card type may have only one term per item, and the entry for all types counts as a type of
    // its own here.
    check = [this](const ListRow &row, int r) -> QString {
        const QString type = row.get(QStringLiteral("KBM")).toString().trimmed();
        if (type.isEmpty()) return QStringLiteral("请选择卡类型");
        if (valueTaken(QStringLiteral("KBM"), type, r)) return QStringLiteral("此卡类型已经存在。");
        return {};
    };
}

void CardTypes::TermsModel::loadTypes()
{
    m_types->setItems(TermTypeItems(database()));
    // The rows store codes while the names come from the pick list, so new names change no row
    // data. The signal for column 0 makes views draw the names again.
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void CardTypes::TermsModel::loadFor(const QString &itemKind, const QString &itemCode)
{
    m_kind = itemKind;
    m_code = itemCode;
    setQuery(QStringLiteral("SELECT * FROM BASE_CARD_ZK WHERE XMLB = ? AND XMBM = ? ORDER BY ID"), {itemKind, itemCode});
    fetchAll();
}

// Whatever is refused sets the factor to 1 and doesn't restore the earlier value. "0.9" is stored
// as 0.9, while "1.2" and "abc" each show their message and leave 1, meaning no discount.
void CardTypes::TermsModel::setDiscountText(int r, const QString &text)
{
    if (r < 0 || r >= rowCount()) return;
    const QString t = text.trimmed();
    double factor = 1;
    // NaN must be caught here, because the comparison with 1 below is false for it and it would be
    // stored as the factor.
    if (t.isEmpty() || !IsNumText(t) || std::isnan(NumTextValue(t, qQNaN()))) {
        ShowInfo(DataError);
    } else if (NumTextValue(t) > 1) {
        ShowInfo(FactorTooHigh);
    } else {
        factor = NumTextValue(t);
    }
    setValue(r, QStringLiteral("FWZK"), factor);
}

void CardTypes::TermsModel::setPointsText(int r, const QString &text)
{
    if (r < 0 || r >= rowCount()) return;
    const QString t = text.trimmed();
    double ratio = 0;
    // Unlike the discount there is no upper limit, as the ratio is a percentage: "120" is stored
    // as 120. An unreadable text gives 0.
    if (t.isEmpty() || !IsNumText(t) || std::isnan(NumTextValue(t, qQNaN()))) ShowInfo(DataError);
    else ratio = NumTextValue(t);
    setValue(r, QStringLiteral("FWJF"), ratio);
}

void CardTypes::TermsModel::setPriceText(int r, const QString &text)
{
    if (r < 0 || r >= rowCount()) return;
    const std::optional<double> v = AmountOf(text);
    if (!v) ShowInfo(DataError);
    // An unreadable or negative price ends as 0, after the message.
    setValue(r, QStringLiteral("ZHJE"), v.value_or(0.0));
}

// A stored row is deleted from the table straight away, without waiting for save(); a row without
// an ID only leaves the model. Database errors pass to the caller, and the row then stays in the
// model because remove() isn't reached.
bool CardTypes::TermsModel::deleteRow(int r)
{
    if (r < 0 || r >= rowCount()) return false;
    if (!AskYes(QStringLiteral("您是否要删除此记录?"))) return false;
    const QVariant id = value(r, QStringLiteral("ID"));
    if (!id.isNull()) Db::Exec(database(), QStringLiteral("DELETE FROM BASE_CARD_ZK WHERE ID = ?"), {id});
    return remove(r);
}

bool CardTypes::TermsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return ListModel::setData(index, value, role);
    // The three number columns go through the same setters that other code can call, so typed and
    // programmed values follow one set of rules.
    switch (index.column()) {
    case DiscountColumn:
        setDiscountText(index.row(), value.toString());
        return true;
    case PointsColumn:
        setPointsText(index.row(), value.toString());
        return true;
    case PriceColumn:
        setPriceText(index.row(), value.toString());
        return true;
    default:
        return ListModel::setData(index, value, role);
    }
}

void CardTypes::SetupItemList(ListModel &model, const QString &itemKind)
{
    model.setWriteMode(ListModel::WriteMode::PerRow);
    const bool services = itemKind == ServiceTerms;
    model.setColumns({
        ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码"), 60).ro(),
        ListColumn::Text(QStringLiteral("NAME"), services ? QStringLiteral("服务项目") : QStringLiteral("产品名称"), 130).ro(),
        ListColumn::Money(QStringLiteral("FJG"), QStringLiteral("价格"), 70).ro(),
    });
}

// An empty category lists all items; otherwise FLB must equal it. The category is bound twice,
// once for each half of that condition, and the table name comes from one of two literals here,
// never from a parameter.
void CardTypes::LoadItems(ListModel &model, const QString &itemKind, const QString &category)
{
    const QString table = itemKind == ServiceTerms ? QStringLiteral("BASE_FW") : QStringLiteral("BASE_CP");
    QString sql = QStringLiteral("SELECT ID, BM, NAME, FJG FROM ") + table + QStringLiteral(" WHERE (IFNULL(?, '') = '' OR FLB = ?)");
    if (itemKind != ServiceTerms) sql += QStringLiteral(" AND BXH = 0");
    sql += QStringLiteral(" ORDER BY BM");
    model.setQuery(sql, {category, category});
    model.fetchAll();
}

// Copies the terms of the first item in the list to all of them, replacing what they had. With two
// terms and three codes that makes three deletes and six inserts. If the first item has no terms,
// the others lose theirs.
void CardTypes::BatchSetTerms(const QSqlDatabase &db, const QString &itemKind, const QStringList &itemCodes)
{
    if (itemCodes.isEmpty()) return;
    struct Term
    {
        QVariant ZHJE, KBM, FWZK, FWJF;
    };
    QList<Term> model;
    // Read fully into memory before anything is deleted, because the first item is in the list as
    // well and its own rows go in the first round.
    SqlQuery q(db, QStringLiteral("SELECT ZHJE, KBM, FWZK, FWJF FROM BASE_CARD_ZK WHERE XMLB = ? AND XMBM = ? ORDER BY ID"));
    q.add(itemKind).add(itemCodes.first()).exec();
    while (q.next()) model.append({q.value(0), q.value(1), q.value(2), q.value(3)});

    // One transaction spans all items, so an error midway doesn't leave some with the new terms
    // and others with the old.
    Transaction t(db);
    for (const QString &code : itemCodes) {
        Db::Exec(db, QStringLiteral("DELETE FROM BASE_CARD_ZK WHERE XMLB = ? AND XMBM = ?"), {itemKind, code});
        for (const Term &term : model)
            Db::Exec(db,
                     QStringLiteral("INSERT INTO BASE_CARD_ZK (ZHJE, XMLB, XMBM, KBM, FWZK, FWJF) VALUES (?, ?, ?, ?, ?, ?)"),
                     {term.ZHJE, itemKind, code, term.KBM, term.FWZK, term.FWJF});
    }
    t.commit();
}

// ---- automatic upgrade -------------------------------------------------------------------

double CardTypes::ThresholdOf(const QString &text)
{
    // Unreadable text gives 0 without a message, and UpgradeCandidates takes 0 as "never upgraded
    // to".
    const QString t = text.trimmed();
    if (t.isEmpty() || !IsNumText(t)) return 0;
    return NumTextValue(t, 0);
}

CardTypes::UpgradeModel::UpgradeModel(const QSqlDatabase &db, QObject *parent)
    : ListModel(db, QStringLiteral("BASE_CARD"), parent)
{
    setWriteMode(WriteMode::Batch);
    // Only XFXX can be typed into; the other columns are there to identify the type.
    setColumns({
        ListColumn::Text(QStringLiteral("BM"), QStringLiteral("卡类型编码"), 90).ro(),
        ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("会员卡名称"), 150).ro(),
        ListColumn::Text(QStringLiteral("VM"), QStringLiteral("有效期(月)"), 80).ro(),
        ListColumn::Money(QStringLiteral("MZ"), QStringLiteral("卡初始面值"), 100).ro(),
        ListColumn::Money(QStringLiteral("XFXX"), QStringLiteral("消费标准(元)"), 110),
    });
}

void CardTypes::UpgradeModel::load()
{
    setQuery(QStringLiteral("SELECT ID, BM, NAME, VM, MZ, XFXX FROM BASE_CARD ORDER BY ID"));
    fetchAll();
}

void CardTypes::UpgradeModel::setThresholdText(int r, const QString &text)
{
    if (r < 0 || r >= rowCount()) return;
    setValue(r, QStringLiteral("XFXX"), ThresholdOf(text));
}

bool CardTypes::UpgradeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the threshold column is parsed here; edits of the other columns are left to the base
    // class.
    if (role == Qt::EditRole && index.isValid() && index.column() == ThresholdColumn) {
        setThresholdText(index.row(), value.toString());
        return true;
    }
    return ListModel::setData(index, value, role);
}

bool CardTypes::AutoUpgradeOn()
{
    return DM->GetSysParam(QStringLiteral("KAUTOSJ"), QStringLiteral("0")) == QLatin1String("1");
}

void CardTypes::SetAutoUpgrade(bool on)
{
    DM->SetSysParam(QStringLiteral("KAUTOSJ"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

// Lists the types a member may move up to, highest threshold first. With an own threshold of 500
// and 1200 spent, a type at 1000 qualifies; those at 300 and 500 aren't higher than the own one,
// and 2000 isn't reached yet.
QList<CardTypes::UpgradeTarget> CardTypes::UpgradeCandidates(const QSqlDatabase &db, const QString &currentType,
                                                             double spent)
{
    const QVariant own = Db::Scalar(db, QStringLiteral("SELECT XFXX FROM BASE_CARD WHERE BM = ?"), {currentType});
    // A current type that isn't found, or has no threshold, counts as 0, so any positive threshold
    // already reached qualifies.
    const qint64 ownCents = cents(own.isValid() ? own.toDouble() : 0);
    const qint64 spentCents = cents(spent);
    QList<UpgradeTarget> out;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, NAME, XFXX FROM BASE_CARD WHERE BM <> ? ORDER BY XFXX DESC, ID"),
                           {currentType});
    while (q.next()) {
        const qint64 threshold = cents(q.value(2).toDouble());
        // The bounds differ: the threshold must be strictly above the own one but may equal the
        // amount spent. A NULL or zero threshold keeps a type out. Whole cents make the equality
        // exact.
        if (threshold == 0 || threshold <= ownCents || threshold > spentCents) continue;
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()});
    }
    return out;
}
