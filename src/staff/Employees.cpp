/*
 * Supplies the rules and lookups behind the employee records in BASE_YG: the choice lists, the
 * tests a record must pass before it is stored, and the setup and filling of the employee list.
 * Reload fills the pick lists that SetupList hands to the columns, and Load then runs the query
 * for the rows. Check tests a whole form, while the row check installed by SetupList covers code
 * and name only; both rely on CodeTaken for duplicates. Whether employees who have left are listed
 * is kept as a system parameter.
 */
#include "staff/Employees.h"

#include "catalogue/Categories.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/ListModel.h"
#include "core/Pickers.h"
#include "core/Unit_DM.h"

#include <QColor>
#include <QImage>

namespace {
const QString ShowLeftKey = QStringLiteral("YG_SHOWS");

// A null value and one of spaces only both count as blank; a number 0 does not, since it converts
// to "0".
bool blank(const QVariant &v)
{
    return v.toString().trimmed().isEmpty();
}
} // namespace

std::shared_ptr<PickList> Employees::SexList()
{
    return PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("男")}, {QStringLiteral("1002"), QStringLiteral("女")}});
}

std::shared_ptr<PickList> Employees::EmploymentList()
{
    return PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("正式员工")},
                            {QStringLiteral("1002"), QStringLiteral("合同员工")},
                            {QStringLiteral("1003"), QStringLiteral("临时工")}});
}

std::shared_ptr<PickList> Employees::StateList()
{
    return PickList::Fixed({{InService, QStringLiteral("在职")}, {Left, QStringLiteral("离职")}});
}

// Replaces the items inside the existing pick lists rather than the lists themselves, so the
// pointers must already be set; columns built on the same lists keep their link to them.
void Employees::Reload(const QSqlDatabase &db, Lookups &lookups)
{
    lookups.departments->setItems(Pickers::DictItems(db, 12));
    lookups.groups->setItems(Pickers::CategoryItems(db, Categories::StaffGroup));
    lookups.education->setItems(Pickers::DictItems(db, 2));
    lookups.positions->setItems(Pickers::DictItems(db, 5));
}

// Pass a null id for a new employee: the "? IS NULL" branch then compares against every row. With
// an id, that employee's own row is skipped, so saving an unchanged code is not refused. Case is
// ignored: "a01" collides with "A01".
bool Employees::CodeTaken(const QSqlDatabase &db, const QString &code, const QVariant &id)
{
    return Db::Scalar(db,
                      QStringLiteral("SELECT 1 FROM BASE_YG WHERE BM = ? COLLATE NOCASE AND (? IS NULL OR ID <> ?) LIMIT 1"),
                      {code.trimmed(), id, id})
        .isValid();
}

// Having no card is not a duplicate, so an empty number returns early and any number of employees
// may go without one. Stored numbers are trimmed too, so " 123 " in the table matches "123".
bool Employees::CardTaken(const QSqlDatabase &db, const QString &card, const QVariant &id)
{
    const QString text = card.trimmed();
    if (text.isEmpty()) return false;
    return Db::Scalar(db,
                      QStringLiteral("SELECT 1 FROM BASE_YG WHERE TRIM(KQK) <> '' AND TRIM(KQK) = ? COLLATE NOCASE "
                                     "AND (? IS NULL OR ID <> ?) LIMIT 1"),
                      {text, id, id})
        .isValid();
}

// Returns the first refusal, pairing the message with the name of the field at fault; a default
// Refusal means accepted. The blank tests come first, so the duplicate queries run only on a
// filled-in form.
Employees::Refusal Employees::Check(const QSqlDatabase &db, const Form &form)
{
    if (blank(form.BM)) return {QStringLiteral("工号不能为空"), QStringLiteral("BM")};
    if (blank(form.NAME)) return {QStringLiteral("姓名不能为空"), QStringLiteral("NAME")};
    if (blank(form.YZW)) {
        // With no position made yet the list is empty: say where positions are made.
        const bool none = !Db::Scalar(db, QStringLiteral("SELECT 1 FROM BASE_DICT WHERE DLB = 5 AND NAME <> '-' LIMIT 1"))
                               .isValid();
        return {none ? QStringLiteral("请先在员工职务设置中增加职位。") : QStringLiteral("请选择职位"), QStringLiteral("YZW")};
    }
    // A salary of 0 passes, because only an empty value is blank.
    if (blank(form.YJBGZ)) return {QStringLiteral("请录入基本工资"), QStringLiteral("YJBGZ")};
    if (CodeTaken(db, form.BM, form.id)) return {QStringLiteral("工号重复,请重新录入工号。"), QStringLiteral("BM")};
    if (CardTaken(db, form.KQK, form.id)) return {QStringLiteral("考勤卡号重复,请重新录入。"), QStringLiteral("KQK")};
    return {};
}

// Stamps the current time only on the change into Left. An employee already stored as Left keeps
// the earlier date when saved again, and a return to service also hands back the stored date
// unchanged.
QVariant Employees::LeavingDate(const QString &state, const QString &storedState, const QVariant &stored)
{
    return state == Left && storedState != Left ? QVariant(DateUtil::NowText()) : stored;
}

QColor Employees::LeftColour()
{
    return QColor(255, 120, 255);
}

void Employees::SetupList(ListModel &model, const Lookups &lookups)
{
    model.setWriteMode(ListModel::WriteMode::Batch);
    model.setColumns({
        ListColumn::Text(QStringLiteral("BM"), QStringLiteral("工号"), 60).ro().foot(QStringLiteral("总数：")),
        ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("姓名"), 70).ro().count(),
        ListColumn::Text(QStringLiteral("KQK"), QStringLiteral("考勤卡号"), 80).ro(),
        ListColumn::Pick(QStringLiteral("YBM"), QStringLiteral("部门"), lookups.departments, 80).ro(),
        ListColumn::Text(QStringLiteral("ID"), QStringLiteral("ID"), 40).ro().hide(),
        ListColumn::Pick(QStringLiteral("YFZ"), QStringLiteral("分组"), lookups.groups, 80).ro(),
        ListColumn::Pick(QStringLiteral("YZW"), QStringLiteral("第一职务"), lookups.positions, 80).ro(),
        ListColumn::Pick(QStringLiteral("YZW2"), QStringLiteral("第二职务"), lookups.positions, 80).ro(),
        ListColumn::Pick(QStringLiteral("YZW3"), QStringLiteral("第三职务"), lookups.positions, 80).ro(),
        ListColumn::Pick(QStringLiteral("YSEX"), QStringLiteral("性别"), SexList(), 40).ro(),
        ListColumn::Date(QStringLiteral("YDATE"), QStringLiteral("出生日期"), 80).ro(),
        ListColumn::Text(QStringLiteral("YIDCARD"), QStringLiteral("身份证号"), 140).ro(),
        ListColumn::Text(QStringLiteral("YTEL"), QStringLiteral("联系电话"), 95).ro(),
        ListColumn::Text(QStringLiteral("YQQ"), QStringLiteral("QQ"), 80).ro(),
        ListColumn::Text(QStringLiteral("YMAIL"), QStringLiteral("邮箱"), 120).ro(),
        ListColumn::Text(QStringLiteral("YADD"), QStringLiteral("家庭地址"), 150).ro(),
        ListColumn::Date(QStringLiteral("YRDATE"), QStringLiteral("入职日期"), 80).ro(),
        ListColumn::Date(QStringLiteral("YLDATE"), QStringLiteral("离职日期"), 80).ro(),
        ListColumn::Date(QStringLiteral("YHDQDATE"), QStringLiteral("合同到期"), 80).ro(),
        ListColumn::Pick(QStringLiteral("YXL"), QStringLiteral("学历"), lookups.education, 60).ro(),
        ListColumn::Pick(QStringLiteral("YPYTYPE"), QStringLiteral("聘用类型"), EmploymentList(), 70).ro(),
        ListColumn::Money(QStringLiteral("YJBGZ"), QStringLiteral("基本工资"), 70).ro(),
        ListColumn::Pick(QStringLiteral("YST"), QStringLiteral("职位状态"), StateList(), 60).ro(),
    });
    // A new row starts in service, so it passes the filter Load uses by default.
    model.initNew = [](ListRow &row) {
        row.set(QStringLiteral("YST"), InService);
        row.set(QStringLiteral("YRDATE"), DateUtil::NowText());
        row.set(QStringLiteral("YLDATE"), QVariant());
        row.set(QStringLiteral("YJBGZ"), 0.0);
    };
    // An invalid QColor means the row has no colour of its own.
    model.rowColor = [](const ListRow &row) {
        return row.get(QStringLiteral("YST")).toString() == Left ? LeftColour() : QColor();
    };
    // The model is captured by reference in a function it holds itself, so the model must stay at
    // the same address while this check is in use.
    model.check = [&model](const ListRow &row, int r) -> QString {
        const QString code = row.get(QStringLiteral("BM")).toString().trimmed();
        if (code.isEmpty()) return QStringLiteral("工号为空,请录入工号。");
        if (blank(row.get(QStringLiteral("NAME")))) return QStringLiteral("姓名为空。");
        // Two lookups are needed: in batch mode the list can hold codes not yet written to the
        // table, while the table can hold employees the list leaves out, such as those who have
        // left.
        if (model.valueTaken(QStringLiteral("BM"), code, r) || CodeTaken(model.database(), code, row.get(QStringLiteral("ID"))))
            return QStringLiteral("工号重复,请重新录入工号。");
        return {};
    };
}

void Employees::Load(ListModel &model, bool showLeft)
{
    if (showLeft) {
        model.setQuery(QStringLiteral("SELECT * FROM BASE_YG ORDER BY BM"));
        return;
    }
    // Equality with InService also drops rows whose state is null or some other value; these
    // appear only when showLeft is true.
    model.setQuery(QStringLiteral("SELECT * FROM BASE_YG WHERE YST = ? ORDER BY BM"), {InService});
}

// Only the exact text "1" turns this on; the default "0" hides those who have left until
// SetShowLeft stores a choice.
bool Employees::ShowLeft()
{
    return DM->GetSysParam(ShowLeftKey, QStringLiteral("0")) == QLatin1String("1");
}

void Employees::SetShowLeft(bool show)
{
    DM->SetSysParam(ShowLeftKey, show ? QStringLiteral("1") : QStringLiteral("0"));
}

