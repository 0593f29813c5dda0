/*
 * Keeps the shop's shifts, the way lateness is fined and the monthly schedule in the database. The
 * free functions read, check and write the shift rows and hold no state. ScheduleModel loads one
 * month into memory, where cell edits only mark their row as changed until save() writes them. Its
 * adding, deleting and copying go straight to the table and then reload. Shift codes link the two
 * halves: a schedule cell stores a code, and the mark shown for it is looked up when the cell is
 * drawn.
 */
#include "staff/Attendance.h"

#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/JetFunctions.h"
#include "core/ListModel.h"
#include "core/TextUtil.h"
#include "core/Unit_DM.h"

#include <QLocale>
#include <QRegularExpression>

namespace {
constexpr int Days = 31;
// MonthRows compares with the literal '0' and the header uses it as the model's first department,
// so all three must change together.
const QString AllDepartments = QStringLiteral("0");

// The day columns "1".."31" as the statements name them; fixed text.
QString dayColumns(const QString &prefix = QString())
{
    QStringList cols;
    // The quotes are needed because an unquoted 1 in a statement is the number 1 and not the
    // column of that name.
    for (int d = 1; d <= Days; ++d) cols << prefix + QLatin1Char('"') + QString::number(d) + QLatin1Char('"');
    return cols.join(QStringLiteral(", "));
}

// The rows of a month, of every employee or of one department's.
const QString MonthRows = QStringLiteral(
    "substr(MON, 1, 7) = ? AND (? = '0' OR YBM IN (SELECT BM FROM BASE_YG WHERE YBM = ?))");
} // namespace

QStringList Attendance::ShiftCodes()
{
    QStringList codes;
    // The range starts just after Rest, "1001", and its length equals MaxShifts; widening one
    // means widening the other.
    for (int c = 1002; c <= 1008; ++c) codes << QString::number(c);
    return codes;
}

int Attendance::DaysInMonth(const QDate &day)
{
    return day.isValid() ? day.daysInMonth() : 0;
}

QString Attendance::MonthText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM"));
}

QString Attendance::DayTitle(const QDate &month, int day)
{
    // Ordered from Monday because QDate::dayOfWeek() runs from 1 for Monday to 7 for Sunday. 1
    // June 2025 is a Sunday, so 7 - 1 = 6 picks "周日".
    static const char16_t *Names[] = {u"周一", u"周二", u"周三", u"周四", u"周五", u"周六", u"周日"};
    const QDate date(month.year(), month.month(), day);
    // The grid has 31 day columns in every month. For a day the month lacks, such as 30 February,
    // the weekday is empty but the line break stays, so the number keeps its place on the second
    // line.
    const QString weekday = date.isValid() ? QString::fromUtf16(Names[date.dayOfWeek() - 1]) : QString();
    return weekday + QLatin1Char('\n') + QString::number(day);
}

// ---- shifts ---------------------------------------------------------------------------------

QList<Attendance::Shift> Attendance::LoadShifts(const QSqlDatabase &db)
{
    // Codes from 9000 up, such as the leave kinds, share this table and are left out. The cast
    // makes the comparison numeric. The value positions read below follow the order of this column
    // list.
    SqlQuery q(db, QStringLiteral("SELECT ID, NAME, STDATE, EDDATE, FKM, BS FROM YG_KQ_SET "
                                  "WHERE CAST(BS AS INTEGER) < 9000 ORDER BY ID"));
    q.exec();
    QList<Shift> shifts;
    while (q.next()) {
        Shift s;
        s.id = q.value(0);
        s.name = q.value(1).toString();
        s.start = DateUtil::Parse(q.value(2)).time();
        s.end = DateUtil::Parse(q.value(3)).time();
        s.fine = q.value(4).toDouble();
        s.code = q.value(5).toString();
        shifts.append(s);
    }
    return shifts;
}

void Attendance::SetupShiftList(ListModel &model)
{
    model.setWriteMode(ListModel::WriteMode::PerRow);
    ListColumn start = ListColumn::Text(QStringLiteral("STDATE"), QStringLiteral("上班时间"), 90).ro();
    start.dateFormat = QStringLiteral("HH:mm");
    ListColumn end = ListColumn::Text(QStringLiteral("EDDATE"), QStringLiteral("下班时间"), 90).ro();
    end.dateFormat = QStringLiteral("HH:mm");
    // The fine and the mark are computed columns without a field of their own. They read FKM and
    // BS from the row, so the query of LoadShiftList must go on selecting both even though no
    // column names them.
    ListColumn fine = ListColumn::Text(QString(), QStringLiteral("迟到早退罚款"), 110);
    fine.compute = [](const ListRow &row) -> QVariant {
        const QVariant fine = row.get(QStringLiteral("FKM"));
        // A missing fine shows as "￥0.00"; 1234.5 shows as "￥1,234.50".
        return QString(QStringLiteral("￥") + Jet::Format(fine.isNull() ? QVariant(0.0) : fine, QStringLiteral("#,##0.00")).toString());
    };
    ListColumn mark = ListColumn::Text(QString(), QStringLiteral("标识"), 60);
    mark.compute = [](const ListRow &row) -> QVariant {
        return TDM::GetShiftMark(row.get(QStringLiteral("BS")).toString());
    };
    model.setColumns({ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("班次"), 140).ro(), start, end, fine,
                      mark});
}

void Attendance::LoadShiftList(ListModel &model)
{
    model.setQuery(QStringLiteral("SELECT ID, NAME, STDATE, EDDATE, FKM, BS FROM YG_KQ_SET "
                                  "WHERE CAST(BS AS INTEGER) < 9000 ORDER BY ID"));
    model.fetchAll();
}

QString Attendance::CanAddShift(int listed)
{
    // Six listed shifts still allow one more, seven do not. The count is the caller's, so the list
    // has to be loaded before asking.
    return listed >= MaxShifts ? QStringLiteral("超出7个班次限制") : QString();
}

Attendance::Refusal Attendance::CheckShift(const QSqlDatabase &db, const ShiftForm &form, bool adding)
{
    // The checks run in the order of the messages, and the first that fails names the box to
    // focus. An empty Refusal means accepted.
    if (form.name.trimmed().isEmpty()) return {QStringLiteral("名称不能为空"), QStringLiteral("NAME")};
    // An edit stops here, because UpdateShift does not write the code.
    if (!adding) return {};
    if (!ShiftCodes().contains(form.code)) return {QStringLiteral("请选择班次标识"), QStringLiteral("BS")};
    // Selecting the constant 1 makes a found row give a valid value whatever its columns hold, so
    // validity alone tells whether the code is taken.
    if (Db::Scalar(db, QStringLiteral("SELECT 1 FROM YG_KQ_SET WHERE BS = ? LIMIT 1"), {form.code}).isValid())
        return {QStringLiteral("标识重复,请重新选择标识。"), QStringLiteral("BS")};
    return {};
}

double Attendance::FineValue(const QString &text)
{
    // Accepts digits with an optional point: "20", "12." and "12.5" pass. An empty box, "-5", ".5"
    // and "1,000" do not match and count as 0, so a stored fine is not negative.
    static const QRegularExpression Plain(QStringLiteral("^[0-9]+\\.?[0-9]*$"));
    const QString t = text.trimmed();
    return Plain.match(t).hasMatch() ? NumTextValue(t, 0) : 0.0;
}

void Attendance::AddShift(const QSqlDatabase &db, const ShiftForm &form)
{
    // No ID is given, so the table has to assign it. The lists sort by ID.
    Db::Exec(db, QStringLiteral("INSERT INTO YG_KQ_SET (NAME, STDATE, EDDATE, FKM, BS) VALUES (?, ?, ?, ?, ?)"),
             {form.name.trimmed(), DateUtil::ToDbTime(form.start), DateUtil::ToDbTime(form.end),
              FineValue(form.fine), form.code});
}

void Attendance::UpdateShift(const QSqlDatabase &db, const QVariant &id, const ShiftForm &form)
{
    // BS is left out on purpose of the rule that schedules refer to a shift by its code; changing
    // it here would detach the cells already filled.
    Db::Exec(db, QStringLiteral("UPDATE YG_KQ_SET SET NAME = ?, STDATE = ?, EDDATE = ?, FKM = ? WHERE ID = ?"),
             {form.name.trimmed(), DateUtil::ToDbTime(form.start), DateUtil::ToDbTime(form.end),
              FineValue(form.fine), id});
}

void Attendance::DeleteShift(const QSqlDatabase &db, const QVariant &id)
{
    Db::Exec(db, QStringLiteral("DELETE FROM YG_KQ_SET WHERE ID = ?"), {id});
}

QString Attendance::FineMode()
{
    // Any stored value other than "2" reads as "1", so callers need to handle just two modes.
    return DM->GetSysParam(QStringLiteral("KQ_FK"), FinePerTime) == FinePerMinute ? FinePerMinute : FinePerTime;
}

void Attendance::SetFineMode(const QString &mode)
{
    DM->SetSysParam(QStringLiteral("KQ_FK"), mode);
}

// ---- schedule ----------------------------------------------------------------------------------

QList<std::pair<QString, QString>> Attendance::Legend(const QList<Shift> &shifts)
{
    QList<std::pair<QString, QString>> legend{{RestMark, QStringLiteral("休息")}};
    for (const Shift &s : shifts) {
        // The rest entry is already counted, so the loop stops at size 8: rest and seven shifts.
        if (legend.size() > MaxShifts) break;
        legend.append({TDM::GetShiftMark(s.code), s.name});
    }
    return legend;
}

Attendance::ScheduleModel::ScheduleModel(const QSqlDatabase &db, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_month(QDate::currentDate())
{
}

// Fills the names and the cell choices but emits no signal, so views repaint only with the reset
// in load(). Call it before load(), and again after shifts have changed.
void Attendance::ScheduleModel::loadLookups()
{
    SqlQuery q(m_db, QStringLiteral("SELECT BM, NAME FROM BASE_YG ORDER BY BM"));
    q.exec();
    QList<PickList::Item> names;
    while (q.next()) names.append({q.value(0).toString(), q.value(1).toString()});
    m_names.setItems(names);

    QList<PickList::Item> choices{{Rest, RestMark}};
    // The choices are built aside and assigned at the end, so if LoadShifts throws, the earlier
    // choices remain. A shift without a mark is skipped, as its entry would be blank.
    for (const Shift &s : LoadShifts(m_db)) {
        const QString mark = TDM::GetShiftMark(s.code);
        if (!mark.isEmpty()) choices.append({s.code, mark});
    }
    m_choices = choices;
}

void Attendance::ScheduleModel::load(const QDate &month, const QString &department)
{
    // The ID and the employee take positions 0 and 1, so day d is at 1 + d: day 1 at 2, day 31 at
    // 32.
    SqlQuery q(m_db, QStringLiteral("SELECT ID, YBM, %1 FROM YG_KQ_PB WHERE %2 ORDER BY YBM, ID")
                         .arg(dayColumns(), MonthRows));
    // An empty department means all. The value is copied because reload() passes the model's own
    // member, which is assigned further down.
    const QString dept = department.isEmpty() ? AllDepartments : department;
    // MonthRows has three placeholders: the month, then the department twice, once for the test
    // against '0' and once for the subquery.
    q.add(MonthText(month)).add(dept).add(dept).exec();
    QList<Row> rows;
    while (q.next()) {
        Row r;
        r.id = q.value(0).toLongLong();
        r.employee = q.value(1).toString();
        for (int d = 1; d <= Days; ++d) r.cells << q.value(1 + d).toString();
        rows.append(r);
    }
    // The model changes only after the whole result has been read, so a failed query leaves the
    // old month, department and rows in place. Storing the first of the month makes the step back
    // in copyPreviousMonth independent of the day passed in.
    beginResetModel();
    m_month = QDate(month.year(), month.month(), 1);
    m_department = dept;
    m_rows = rows;
    endResetModel();
}

void Attendance::ScheduleModel::reload()
{
    // addEmployees, removeRow and copyPreviousMonth all end here, and the rows are replaced by
    // what is stored. Cell edits in any row are lost unless save() ran before them.
    load(m_month, m_department);
}

QString Attendance::ScheduleModel::code(int row, int day) const
{
    if (row < 0 || row >= m_rows.size() || day < 1 || day > Days) return {};
    return m_rows[row].cells[day - 1];
}

QString Attendance::ScheduleModel::employee(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].employee : QString();
}

void Attendance::ScheduleModel::setCode(int row, int day, const QString &code)
{
    if (row < 0 || row >= m_rows.size() || day < 1 || day > Days) return;
    Row &r = m_rows[row];
    // Setting the same code again does not mark the row, so merely opening and closing an editor
    // causes no write.
    if (r.cells[day - 1] == code) return;
    r.cells[day - 1] = code;
    // The flag is per row and is not taken back when a cell returns to its old code; only save()
    // or a load clears it.
    r.changed = true;
    const QModelIndex i = index(row, day);
    Q_EMIT dataChanged(i, i);
}

bool Attendance::ScheduleModel::hasChanges() const
{
    for (const Row &r : m_rows)
        if (r.changed) return true;
    return false;
}

void Attendance::ScheduleModel::save()
{
    if (!hasChanges()) return;
    QStringList sets;
    // Each changed row is written with all 31 days, so one statement serves every row. The values
    // must follow as day 1 to 31 and then the ID.
    for (int d = 1; d <= Days; ++d) sets << QStringLiteral("\"%1\" = ?").arg(d);
    const QString sql = QStringLiteral("UPDATE YG_KQ_PB SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", ")));
    Transaction t(m_db);
    for (const Row &r : std::as_const(m_rows)) {
        if (!r.changed) continue;
        QVariantList values;
        // An empty cell is stored as NULL, which load() reads back as an empty text.
        for (const QString &c : r.cells) values << (c.isEmpty() ? QVariant() : QVariant(c));
        values << r.id;
        Db::Exec(m_db, sql, values);
    }
    t.commit();
    // Cleared only after the commit: if a write throws, the rows stay marked and save() can be
    // repeated.
    for (Row &r : m_rows) r.changed = false;
}

int Attendance::ScheduleModel::addEmployees(const QStringList &codes)
{
    const QString month = MonthText(m_month);
    int added = 0;
    Transaction t(m_db);
    for (const QString &code : codes) {
        if (code.trimmed().isEmpty()) continue;
        // Also catches a code that occurs twice in the list, since the first insert is already
        // visible inside the transaction. Comparing the first seven characters matches a month
        // stored as "2025-06" as well as a longer date in it.
        if (Db::Scalar(m_db, QStringLiteral("SELECT 1 FROM YG_KQ_PB WHERE YBM = ? AND substr(MON, 1, 7) = ? LIMIT 1"),
                       {code, month})
                .isValid())
            continue;
        Db::Exec(m_db, QStringLiteral("INSERT INTO YG_KQ_PB (YBM, MON) VALUES (?, ?)"), {code, month});
        ++added;
    }
    t.commit();
    reload();
    return added;
}

void Attendance::ScheduleModel::removeRow(int row)
{
    if (row < 0 || row >= m_rows.size()) return;
    // Deletes by the stored ID, as row numbers are just positions in the present list and shift
    // after the reload.
    Db::Exec(m_db, QStringLiteral("DELETE FROM YG_KQ_PB WHERE ID = ?"), {m_rows[row].id});
    reload();
}

void Attendance::ScheduleModel::copyPreviousMonth()
{
    const QString month = MonthText(m_month);
    // Crosses the year as needed: 2025-01 copies from 2024-12.
    const QString previous = MonthText(m_month.addMonths(-1));
    const QString dept = m_department;
    // Both steps or neither: the month's rows are never lost to a failed copy.
    Transaction t(m_db);
    Db::Exec(m_db, QStringLiteral("DELETE FROM YG_KQ_PB WHERE ") + MonthRows, {month, dept, dept});
    // %1 is used twice, so the target and source columns are in the same order. The first bound
    // value is the new month in the select list, the others belong to MonthRows. If the previous
    // month has no rows, the month is left empty.
    Db::Exec(m_db,
             QStringLiteral("INSERT INTO YG_KQ_PB (YBM, MON, %1) SELECT YBM, ?, %1 FROM YG_KQ_PB WHERE %2 ORDER BY ID")
                 .arg(dayColumns(), MonthRows),
             {month, previous, dept, dept});
    t.commit();
    reload();
}

QString Attendance::ScheduleModel::markOf(const QString &code) const
{
    if (code.isEmpty()) return {};
    // Looks in the loaded choices first. A code not among them, such as that of a deleted shift,
    // falls back to the general mark and at last to the code itself, so a filled cell does not
    // look empty.
    for (const PickList::Item &c : m_choices)
        if (c.code.toString() == code) return c.name;
    if (code == Rest) return RestMark;
    const QString mark = TDM::GetShiftMark(code);
    return mark.isEmpty() ? code : mark;
}

int Attendance::ScheduleModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int Attendance::ScheduleModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1 + Days;
}

QVariant Attendance::ScheduleModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Row &r = m_rows[index.row()];
    if (index.column() == 0) {
        if (role == Qt::DisplayRole || role == Qt::EditRole) return m_names.nameOf(r.employee);
        return {};
    }
    // Display gives the mark while the edit role gives the code, so an editor has to match on
    // codes and hand a code back to setData.
    const QString c = r.cells[index.column() - 1];
    switch (role) {
    case Qt::DisplayRole: return markOf(c);
    case Qt::EditRole: return c;
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    default: return {};
    }
}

bool Attendance::ScheduleModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() < 1) return false;
    // Column numbers equal day numbers because column 0 holds the employee. setCode emits the
    // change signal that views rely on.
    setCode(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags Attendance::ScheduleModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() >= 1) f |= Qt::ItemIsEditable;
    return f;
}

QVariant Attendance::ScheduleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == 0) return QStringLiteral("日期\n员工");
    return DayTitle(m_month, section);
}
