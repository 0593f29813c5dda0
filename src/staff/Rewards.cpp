/*
 * Backs three lists, namely reward and penalty entries, shop rules and wage items, together with
 * the checks of the entry dialog. Amounts typed as text pass through one parser: an unreadable
 * amount becomes 0 in an entry without a word, while in a rule it also raises a message. Entries
 * are written row by row, whereas rules and wage items stay pending as a batch. The two type codes
 * drive the pick lists, the validation and the colour of rule rows.
 */
#include "staff/Rewards.h"

#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/TextUtil.h"
#include "core/Unit_DM.h"

#include <QRegularExpression>

namespace {
const QString BadNumber = QStringLiteral("录入的数据错误，请重新录入。");

// A typed amount as a number; none when it is empty or not a plain number.
std::optional<double> readAmount(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !IsNumText(t)) return std::nullopt;
    // Digits with at most one point after them: this pattern takes 12 and 12.50 but refuses -5, .5
    // and 1e3. Returning none instead of 0 lets setAmountText tell a bad text from a typed 0.
    static const QRegularExpression Plain(QStringLiteral("^[0-9]+\\.?[0-9]*$"));
    if (!Plain.match(t).hasMatch()) return std::nullopt;
    return NumTextValue(t, 0);
}
} // namespace

std::shared_ptr<PickList> Rewards::TypeList()
{
    return PickList::Fixed({{Reward, QStringLiteral("奖励")}, {Penalty, QStringLiteral("罚款")}});
}

// ---- entries ---------------------------------------------------------------------------------

QString Rewards::EmployeeBoxText(const PickList::Item &item)
{
    return item.code.toString() + QLatin1Char('-') + item.name;
}

void Rewards::SetupEntryList(ListModel &model, std::shared_ptr<PickList> employees)
{
    model.setWriteMode(ListModel::WriteMode::PerRow);
    ListColumn amount = ListColumn::Money(QStringLiteral("JF_MONEY"), QStringLiteral("金额"), 90);
    amount.decimals = 2;
    model.setColumns({
        ListColumn::Pick(QStringLiteral("YG_BM"), QStringLiteral("员工"), std::move(employees), 100).ro(),
        ListColumn::Pick(QStringLiteral("JF_TYPE"), QStringLiteral("奖罚类型"), TypeList(), 80).ro(),
        amount.ro(),
        ListColumn::Date(QStringLiteral("MDATE"), QStringLiteral("日期"), 100).ro(),
        ListColumn::Text(QStringLiteral("OPT_MAN"), QStringLiteral("操作员"), 90).ro(),
        ListColumn::Text(QStringLiteral("SM"), QStringLiteral("奖罚说明"), 300).ro(),
    });
    // The user is read when a row is created, not when the list is set up, so a later change of
    // login counts. Without the data module the operator stays empty.
    model.initNew = [](ListRow &row) { row.set(QStringLiteral("OPT_MAN"), DM ? DM->CurUser : QString()); };
}

void Rewards::LoadEntries(ListModel &model, const QDate &from, const QDate &to, const QString &employee)
{
    // Whole days: from the first day's start to the day after the last.
    const QString sql = QStringLiteral("SELECT ID, YG_BM, JF_TYPE, JF_MONEY, MDATE, OPT_MAN, SM FROM YG_JF "
                                       "WHERE MDATE >= ? AND MDATE < ? AND (IFNULL(?, '') = '' OR YG_BM = ?) ORDER BY MDATE, ID");
    // The employee is bound twice because each placeholder takes its own value: the first switches
    // the filter off when it is empty or null, the second does the comparison. The exact
    // comparison here takes the code as it is spelled.
    model.setQuery(sql, {DateUtil::ToDb(from), DateUtil::DayEnd(to), employee, employee});
}

QString Rewards::PeriodLine(const QDate &from, const QDate &to)
{
    return QStringLiteral("统计日期：") + DateUtil::Caption(from) + QStringLiteral(" 到 ") + DateUtil::Caption(to);
}

QString Rewards::CheckEntry(const EntryForm &form)
{
    // Stops at the first box that fails. The amount is tested for presence only: a text such as
    // abc passes here and is turned into 0 by AmountValue.
    if (form.employee.trimmed().isEmpty()) return QStringLiteral("请选择员工.");
    if (form.type != Reward && form.type != Penalty) return QStringLiteral("请选择奖罚类型.");
    if (form.amount.trimmed().isEmpty()) return QStringLiteral("奖罚金额为空.");
    return {};
}

QString Rewards::LeftAmountText(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("0") : text;
}

QDate Rewards::EntryDate(const QVariant &stored, const QDate &today)
{
    // A stored value that yields no valid date falls back to the day the caller passes in.
    const QDate day = DateUtil::Parse(stored).date();
    return day.isValid() ? day : today;
}

double Rewards::AmountValue(const QString &text)
{
    return readAmount(text).value_or(0.0);
}

QList<Rewards::Rule> Rewards::RulesOfType(const QSqlDatabase &db, const QString &type)
{
    SqlQuery q(db, QStringLiteral("SELECT SM, JF_MONEY FROM BASE_DG WHERE JF_TYPE = ? ORDER BY ID"));
    q.add(type).exec();
    QList<Rule> rules;
    while (q.next()) rules.append({q.value(0).toString(), q.value(1).toDouble()});
    return rules;
}

// ---- shop rules ---------------------------------------------------------------------------------

QColor Rewards::PenaltyColour()
{
    return QColor(255, 191, 255);
}

Rewards::RuleModel::RuleModel(const QSqlDatabase &db, QObject *parent)
    : ListModel(db, QStringLiteral("BASE_DG"), parent)
{
    setWriteMode(WriteMode::Batch);
    ListColumn amount = ListColumn::Money(QStringLiteral("JF_MONEY"), QStringLiteral("金额"), 90);
    amount.decimals = 2;
    // The amount has to stay second: data() and setData() recognise it by AmountColumn, which is
    // 1, and not by its field name.
    setColumns({
        ListColumn::Pick(QStringLiteral("JF_TYPE"), QStringLiteral("奖罚类型"), TypeList(), 90),
        amount,
        ListColumn::Text(QStringLiteral("SM"), QStringLiteral("店规说明"), 420),
    });
    initNew = [](ListRow &row) { row.set(QStringLiteral("JF_MONEY"), 0.0); };
}

void Rewards::RuleModel::load()
{
    setQuery(QStringLiteral("SELECT ID, JF_TYPE, JF_MONEY, SM FROM BASE_DG ORDER BY ID"));
}

void Rewards::RuleModel::setAmountText(int r, const QString &text)
{
    if (r < 0 || r >= rowCount()) return;
    const std::optional<double> amount = readAmount(text);
    // The previous amount is not kept. After the message the cell is set to 0, exactly as if 0 had
    // been typed.
    if (!amount) ShowInfo(BadNumber);
    setValue(r, QStringLiteral("JF_MONEY"), amount.value_or(0.0));
}

QVariant Rewards::RuleModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return ListModel::data(index, role);
    // Looks at the row's type and not at the column, so the whole row is coloured, and it follows
    // the value the list holds now.
    if (role == Qt::BackgroundRole && value(index.row(), QStringLiteral("JF_TYPE")).toString() == Penalty)
        return PenaltyColour();
    if (role == Qt::EditRole && index.column() == AmountColumn) {
        // Typed as text, so the cell's own check sees what was typed.
        const QVariant v = value(index.row(), QStringLiteral("JF_MONEY"));
        return Rounding::NumberEditText(v);
    }
    return ListModel::data(index, role);
}

bool Rewards::RuleModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An amount cell that may not be edited is left to the base class, so this path cannot get
    // round a read-only state. A bad text still returns true, because the cell has then been set
    // to 0.
    if (role == Qt::EditRole && index.isValid() && index.column() == AmountColumn &&
        (flags(index) & Qt::ItemIsEditable)) {
        setAmountText(index.row(), value.toString());
        return true;
    }
    return ListModel::setData(index, value, role);
}

// ---- wage items ----------------------------------------------------------------------------------

void Rewards::SetupWageItems(ListModel &model)
{
    model.setWriteMode(ListModel::WriteMode::Batch);
    model.setColumns({
        ListColumn::Text(QStringLiteral("BM"), QStringLiteral("序号"), 60).ro(),
        ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("工资项目名称"), 180),
        ListColumn::Text(QStringLiteral("SM"), QStringLiteral("备注说明"), 260),
    });
}

void Rewards::LoadWageItems(ListModel &model)
{
    model.setQuery(QStringLiteral("SELECT ID, BM, NAME, JSTYPE, SM FROM BASE_GZXM ORDER BY ID"));
}

QStringList Rewards::WageItemTitles(const QSqlDatabase &db)
{
    QStringList titles;
    // The position in the result matters, since BillModel takes entry n-1 as the title of TEMPn.
    // Five stored items therefore give five names and three empty titles, and an empty name in the
    // middle keeps its place.
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT NAME FROM BASE_GZXM ORDER BY ID LIMIT 8"));
    while (q.next()) titles << q.value(0).toString().trimmed();
    while (titles.size() < 8) titles << QString();
    return titles;
}
