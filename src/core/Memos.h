#pragma once
#include "core/ListModel.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The personal memo book (YG_BWL): each user sees and writes only the memos
// under the own login name; a memo may remind on a day.
namespace Memos {
inline constexpr int SubjectKind = 300; // dictionary kind "备忘录事件"

// A memo that reminds today (TX 1 and the reminder day is today).
bool DueToday(const ListRow &row);
// The subjects: codes and names of dictionary kind 300.
std::shared_ptr<PickList> SubjectPick(const QSqlDatabase &db);
} // namespace Memos

// The memo list of one user: rows written as they are posted, a new memo
// stamped with the user, now and no reminder, an empty subject refused, a
// typed reminder date stored as that day at 00:00:00 ("2024-3-5" as well as
// "2024-03-05", "/" or "." separators, "20240305"; an emptied one is today; a
// text that is not a date is refused with a word and the cell keeps its
// date), today's reminders in red.
class MemoModel : public ListModel
{
    Q_OBJECT
public:
    MemoModel(const QSqlDatabase &db, const QString &user, QObject *parent = nullptr);
    const QString &user() const { return m_user; }
    // Loads the user's memos. Raises DbError.
    void load();

    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    static inline const QString EmptySubject = QStringLiteral("标题为空,请录入标题。");

private:
    QString m_user;
};

// The operation log (BASE_LOG) as the log viewer lists it.
namespace OperationLog {
// "统计日期：从 2024-03-01 到：2024-03-31": the export's period line.
QString PeriodText(const QDate &from, const QDate &to);
// The same with the dates as "YYYY年MM月DD日": the print's first header line.
QString PrintPeriodText(const QDate &from, const QDate &to);
// Prepares a read-only list with "操作员", "操作内容", "登记时间".
void Setup(ListModel &model);
// Lists the rows whose day lies between the two dates (both included) and
// whose text contains `text` (every row of the period when it is empty).
// Raises DbError.
void Query(ListModel &model, const QDate &from, const QDate &to, const QString &text);
} // namespace OperationLog
