#pragma once
#include "core/GridData.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <memory>

class ListModel;

// Attendance settings: the shifts of the shop (YG_KQ_SET rows with codes
// "1002".."1008"), the way lateness is fined (KQ_FK) and the monthly
// schedule (YG_KQ_PB) with one shift code, rest or nothing per day.
namespace Attendance {
constexpr int MaxShifts = 7;
inline const QString Rest = QStringLiteral("1001");
inline const QString RestMark = QStringLiteral("-");
// The fine modes of KQ_FK.
inline const QString FinePerTime = QStringLiteral("1");
inline const QString FinePerMinute = QStringLiteral("2");

// The seven shift codes "1002".."1008" in order.
QStringList ShiftCodes();
// The number of days of the month of `day`.
int DaysInMonth(const QDate &day);
// The month as the schedule stores it: "YYYY-MM".
QString MonthText(const QDate &day);
// A day column's title: its weekday over its day number ("周日\n1").
QString DayTitle(const QDate &month, int day);

// ---- shifts ---------------------------------------------------------------------------------
struct Shift
{
    QVariant id;
    QString name;
    QTime start, end;
    double fine = 0;
    QString code;
};
// The shifts (codes below 9000) in table order. Raises DbError.
QList<Shift> LoadShifts(const QSqlDatabase &db);
// Prepares the read-only shift list: name, start, end, fine as "￥#,##0.00",
// and the code shown as its mark.
void SetupShiftList(ListModel &model);
// Loads the shifts into the list. Raises DbError.
void LoadShiftList(ListModel &model);
// "增加" with `listed` shifts listed: the refusal, empty when one may be added.
QString CanAddShift(int listed);

// The boxes of the shift editor as typed.
struct ShiftForm
{
    QString name;
    QTime start, end;
    QString fine; // empty is 0
    QString code; // the mark chosen, as its code; empty for none
};
struct Refusal
{
    QString message;
    QString field; // "NAME" or "BS": the box that takes the focus
    bool accepted() const { return message.isEmpty(); }
};
// "确定" of the editor, in order: a name; when adding, a mark chosen and
// not held by another row. Raises DbError.
Refusal CheckShift(const QSqlDatabase &db, const ShiftForm &form, bool adding);
// The fine stored for a typed fine box.
double FineValue(const QString &text);
// Writes a new shift. Raises DbError.
void AddShift(const QSqlDatabase &db, const ShiftForm &form);
// Changes a shift's name, times and fine; its code stays. Raises DbError.
void UpdateShift(const QSqlDatabase &db, const QVariant &id, const ShiftForm &form);
// Deletes a shift; schedules keep its code. Raises DbError.
void DeleteShift(const QSqlDatabase &db, const QVariant &id);

// The stored fine mode, "1" when the key is missing.
QString FineMode();
void SetFineMode(const QString &mode);

// ---- schedule ----------------------------------------------------------------------------------
// The legend: "-" 休息, then each shift's mark and name (at most seven).
QList<std::pair<QString, QString>> Legend(const QList<Shift> &shifts);

// The schedule of one month: column 0 the employee (by name), columns 1..31
// the days, each cell a code shown as its mark. Edits stay in the model
// until save(); adding, deleting and copying write at once.
class ScheduleModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ScheduleModel(const QSqlDatabase &db, QObject *parent = nullptr);

    // The employees' names (every employee) and the shifts' marks. Raises DbError.
    void loadLookups();
    // The rows of a month, of every employee ("0") or of the employees of a
    // department. Drops unsaved edits. Raises DbError.
    void load(const QDate &month, const QString &department);
    void reload();
    const QDate &month() const { return m_month; }
    const QString &department() const { return m_department; }

    // What a cell offers: the code and the mark, rest first.
    const QList<PickList::Item> &cellChoices() const { return m_choices; }
    QString code(int row, int day) const;
    QString employee(int row) const;
    void setCode(int row, int day, const QString &code);
    bool hasChanges() const;

    // Writes the changed rows in one transaction. Raises DbError.
    void save();
    // Appends a row of the month for each employee who has none; writes and
    // reloads. Returns the number of rows added. Raises DbError.
    int addEmployees(const QStringList &codes);
    // Deletes a row at once and reloads. Raises DbError.
    void removeRow(int row);
    // Replaces the listed rows of the month by the rows of the previous month,
    // all cells as they are: with "全部" every row of the previous month, with a
    // department only those of its employees (whose rows alone were listed
    // and deleted). One transaction; reloads. Raises DbError.
    void copyPreviousMonth();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row
    {
        qint64 id = 0;
        QString employee;
        QStringList cells; // 31
        bool changed = false;
    };
    QString markOf(const QString &code) const;

    QSqlDatabase m_db;
    QDate m_month;
    QString m_department = QStringLiteral("0");
    QList<Row> m_rows;
    PickList m_names;
    QList<PickList::Item> m_choices;
};
} // namespace Attendance
