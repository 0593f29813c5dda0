#pragma once
#include "core/GridData.h"
#include "core/ListModel.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <memory>

// The appointment book (KH_YY): the whole book, the open appointments of one
// day and the checks of the appointment editor. Rows are written one by one:
// the book posts a row after its editor was confirmed and drops the change
// when the editor was cancelled.
namespace Appointments {
inline const QString Booked = QStringLiteral("1001");
inline const QString Done = QStringLiteral("1002");
inline const QString Cancelled = QStringLiteral("1003");

std::shared_ptr<PickList> SexList();   // "1001" 男, "1002" 女
std::shared_ptr<PickList> StateList(); // "1001" 预约, "1002" 完成, "1003" 取消

// Every employee (leavers too) and every service item by code, for showing
// the codes of the book by name. Raises DbError.
QList<PickList::Item> AllStaff(const QSqlDatabase &db);
QList<PickList::Item> AllServices(const QSqlDatabase &db);
// The employees a booking may name: those in service, ordered by code and
// shown as code ":" name. Raises DbError.
QList<PickList::Item> BookableStaff(const QSqlDatabase &db);

struct Picks
{
    std::shared_ptr<PickList> staff = std::make_shared<PickList>();
    std::shared_ptr<PickList> services = std::make_shared<PickList>();
};
void ReloadPicks(const QSqlDatabase &db, Picks &picks); // raises DbError

// The grid of the book and of the day list: employee, time, item, customer,
// sex, state, phone, note, read-only; a new row starts booked. `timeTitle`
// is "预约时间" in the book and "预约日期" in the day list.
class BookModel : public ListModel
{
    Q_OBJECT
public:
    BookModel(const QSqlDatabase &db, const Picks &picks, const QString &timeTitle, QObject *parent = nullptr);

    // Every appointment ordered by time. Raises DbError.
    void loadBook();
    // The booked (not done, not cancelled) appointments of one day, ordered
    // by time. Raises DbError.
    void loadDay(const QDate &day);

    // Booked rows are painted green.
    QVariant data(const QModelIndex &index, int role) const override;
};
QColor BookedColour();

// The boxes "确定" of the editor reads.
struct Form
{
    QString YG_BM, KHNAME, KHTEL;
};
struct Refusal
{
    QString message;
    QString field; // the field whose box takes the focus
    bool accepted() const { return message.isEmpty(); }
};
// In order: an employee chosen ("请选择员工"), a customer name ("请录入顾客姓名"),
// a phone ("请录入顾客电话"). Blanks alone count as empty.
Refusal Check(const Form &form);

} // namespace Appointments
