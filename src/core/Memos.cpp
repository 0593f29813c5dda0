/*
 * Supplies the list behind the memo book and the one behind the log viewer, both built on
 * ListModel. MemoModel sets its columns, defaults, check and row colour in the constructor; load()
 * then fetches the rows of one user, and the row colour asks DueToday about each row it is given.
 * The log functions keep no state: Setup gives a model its columns, Query gives it the rows of a
 * period.
 */
#include "core/Memos.h"

#include "core/Clock.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Errors.h"

#include <QColor>

namespace {
const QString TxDate = QStringLiteral("TXDATE");
} // namespace

bool Memos::DueToday(const ListRow &row)
{
    // An empty or non-numeric TX converts to 0, so such a memo does not remind.
    if (row.get(QStringLiteral("TX")).toInt() != 1) return false;
    // Only the day is compared; a time stored with the date plays no part.
    const QDateTime day = DateUtil::Parse(row.get(TxDate));
    return day.isValid() && day.date() == Clock::today();
}

std::shared_ptr<PickList> Memos::SubjectPick(const QSqlDatabase &db)
{
    QList<PickList::Item> items;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, NAME FROM BASE_DICT WHERE DLB = ? ORDER BY BM"),
                           {SubjectKind});
    while (q.next()) items.append({q.value(0), q.value(1).toString()});
    return std::make_shared<PickList>(std::move(items));
}

MemoModel::MemoModel(const QSqlDatabase &db, const QString &user, QObject *parent)
    : ListModel(db, QStringLiteral("YG_BWL"), parent), m_user(user)
{
    std::shared_ptr<PickList> subjects;
    try {
        subjects = Memos::SubjectPick(db);
    } catch (const DbError &) {
        // If the dictionary cannot be read, the subject list is empty and the memo list can still
        // be built.
        subjects = std::make_shared<PickList>();
    }
    setColumns({ListColumn::Pick(QStringLiteral("BTITLE"), QStringLiteral("事件"), subjects, 120),
                ListColumn::Text(QStringLiteral("BTXT"), QStringLiteral("内容"), 360),
                ListColumn::Pick(QStringLiteral("TX"), QStringLiteral("是否提醒"),
                                 PickList::Fixed({{QStringLiteral("0"), QStringLiteral("否")},
                                                  {QStringLiteral("1"), QStringLiteral("是")}}),
                                 70),
                ListColumn::Date(TxDate, QStringLiteral("提醒日期"), 100),
                ListColumn::Text(QStringLiteral("MDATE"), QStringLiteral("登记日期"), 150).ro()});
    setWriteMode(WriteMode::PerRow);
    // BUSER has to be set here because load() selects by it: a memo without the user's name would
    // be missing at the next load.
    initNew = [this](ListRow &row) {
        row.set(QStringLiteral("MDATE"), DateUtil::NowText());
        row.set(QStringLiteral("BUSER"), m_user);
        row.set(QStringLiteral("TX"), 0);
    };
    // The subject is trimmed first, so one made of blanks is refused like an empty one.
    check = [](const ListRow &row, int) -> QString {
        if (row.get(QStringLiteral("BTITLE")).toString().trimmed().isEmpty()) return EmptySubject;
        return {};
    };
    rowColor = [](const ListRow &row) { return Memos::DueToday(row) ? QColor(Qt::red) : QColor(); };
}

void MemoModel::load()
{
    setQuery(QStringLiteral("SELECT * FROM YG_BWL WHERE BUSER = ? ORDER BY ID"), {m_user});
}

bool MemoModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An emptied reminder date is today; any other text is read as the date
    // cells read it, and one that is not a date is refused.
    if (role == Qt::EditRole && index.isValid() && columns().value(index.column()).field == TxDate &&
        value.toString().trimmed().isEmpty())
        return ListModel::setData(index, DateUtil::ToDb(Clock::today()), role);
    return ListModel::setData(index, value, role);
}

// ---- operation log ------------------------------------------------------------------

QString OperationLog::PeriodText(const QDate &from, const QDate &to)
{
    return QStringLiteral("统计日期：从 ") + from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 到：") +
           to.toString(QStringLiteral("yyyy-MM-dd"));
}

QString OperationLog::PrintPeriodText(const QDate &from, const QDate &to)
{
    return QStringLiteral("统计日期：从 ") + DateUtil::Caption(from) + QStringLiteral(" 到：") + DateUtil::Caption(to);
}

void OperationLog::Setup(ListModel &model)
{
    model.setColumns({ListColumn::Text(QStringLiteral("OPT_MAN"), QStringLiteral("操作员"), 100).ro(),
                      ListColumn::Text(QStringLiteral("OPT_TXT"), QStringLiteral("操作内容"), 460).ro(),
                      ListColumn::Text(QStringLiteral("MDATE"), QStringLiteral("登记时间"), 150).ro()});
    model.setWriteMode(ListModel::WriteMode::PerRow);
}

// Both bounds are written as yyyy-MM-dd, whose text order is also date order, and the row's time
// is formatted away before the comparison, so an entry made late on the last day still counts.
// With `from` after `to`, BETWEEN matches nothing. The values are bound by position: text, from,
// to.
void OperationLog::Query(ListModel &model, const QDate &from, const QDate &to, const QString &text)
{
    // The text is a plain substring (no wildcards), compared case-insensitively.
    model.setQuery(QStringLiteral("SELECT ID, OPT_MAN, OPT_TXT, MDATE FROM BASE_LOG "
                                  "WHERE instr(lower(OPT_TXT), lower(?)) > 0 "
                                  "AND FORMAT(MDATE, 'yyyy-mm-dd') BETWEEN ? AND ? ORDER BY ID"),
                   {text, from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd"))});
}
