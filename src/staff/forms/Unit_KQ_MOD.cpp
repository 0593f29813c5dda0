#include "staff/forms/Unit_KQ_MOD.h"

#include "core/Clock.h"
#include "core/DateUtil.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Unit_DM.h"
#include "core/forms/Entries.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_Input_PWD.h"
#include "core/forms/ListWindow.h"
#include "staff/Rewards.h"
#include "staff/forms/Unit_KQJL_Mod.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QStyledItemDelegate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The time cells are edited in a date-and-time box, so that what is written
// is always a stored time the day ranges of the lists and reports compare.
class TimeCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QDateTimeEdit(parent);
        box->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm"));
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QDateTime when = DateUtil::Parse(index.data(Qt::EditRole));
        static_cast<QDateTimeEdit *>(editor)->setDateTime(when.isValid() ? when : Clock::now());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QDateTime typed = static_cast<QDateTimeEdit *>(editor)->dateTime();
        const QDateTime stored = DateUtil::Parse(index.data(Qt::EditRole));
        const QString minute = QStringLiteral("yyyyMMddHHmm");
        if (stored.isValid() && stored.toString(minute) == typed.toString(minute)) return; // unchanged
        const QTime t = typed.time();
        model->setData(index, DateUtil::ToDb(QDateTime(typed.date(), QTime(t.hour(), t.minute()))), Qt::EditRole);
    }
};
} // namespace

TForm_KQ_MOD::TForm_KQ_MOD(QWidget *parent)
    : QDialog(parent), m_pages(new QTabWidget(this)), m_from(Inputs::DateBox(this)), m_to(Inputs::DateBox(this)),
      m_punchEmployee(new QComboBox(this)), m_leaveEmployee(new QComboBox(this)),
      m_punches(new ListModel(DM->db(), QStringLiteral("YG_KQ_REPORT"), this)),
      m_leaves(new ListModel(DM->db(), QStringLiteral("YG_KQ_REPORT_JQ"), this)), m_punchGrid(new ListGrid(this)),
      m_leaveGrid(new ListGrid(this))
{
    setWindowTitle(QStringLiteral("修改考勤记录"));
    resize(860, 520);
    Guarded([this] {
        AttendanceRecords::Reload(DM->db(), m_lookups);
        m_inService = Pickers::EmployeeItems(DM->db(), true);
    });
    AttendanceRecords::SetupPunchList(*m_punches, m_lookups);
    AttendanceRecords::SetupLeaveList(*m_leaves, m_lookups);
    m_punchGrid->setModel(m_punches);
    m_leaveGrid->setModel(m_leaves);
    m_punchGrid->view()->setItemDelegateForColumn(3, new TimeCellDelegate(this));
    m_leaveGrid->view()->setItemDelegateForColumn(2, new TimeCellDelegate(this));
    m_leaveGrid->view()->setItemDelegateForColumn(3, new TimeCellDelegate(this));

    m_pages->addTab(makePage(true), QStringLiteral("日常考勤"));
    m_pages->addTab(makePage(false), QStringLiteral("假期"));
    QPushButton *exit = Inputs::Button(QStringLiteral("退出"), this);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_pages);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(exit);
    outer->addLayout(bottom);

    connect(m_punchGrid, &ListGrid::rowActivated, this, [this] { Guarded([this] { editPunch(); }); });
    EnterMovesFocus::install(this);
}

QWidget *TForm_KQ_MOD::makePage(bool punchPage)
{
    auto *page = new QWidget(m_pages);
    auto *conditions = new QHBoxLayout;
    QComboBox *employee = punchPage ? m_punchEmployee : m_leaveEmployee;
    employee->setParent(page);
    if (punchPage) {
        m_from->setParent(page);
        m_to->setParent(page);
        conditions->addWidget(new QLabel(QStringLiteral("起始日期："), page));
        conditions->addWidget(m_from);
        conditions->addSpacing(8);
        conditions->addWidget(new QLabel(QStringLiteral("结束日期："), page));
        conditions->addWidget(m_to);
        conditions->addSpacing(8);
    }
    conditions->addWidget(new QLabel(QStringLiteral("选择员工："), page));
    employee->setMinimumWidth(160);
    employee->addItem(QString(), QString());
    for (const PickList::Item &item : m_inService) employee->addItem(Rewards::EmployeeBoxText(item), item.code);
    conditions->addWidget(employee);
    if (DM->PickStaffByPosition != QLatin1String("0")) {
        // Staff are picked by position: the button opens the staff picker.
        QPushButton *pick = Inputs::Button(QStringLiteral("..."), page);
        pick->setMinimumWidth(30);
        pick->setMaximumWidth(36);
        conditions->addWidget(pick);
        connect(pick, &QPushButton::clicked, this, [this, employee] { Guarded([this, employee] { pickEmployee(employee); }); });
    }
    conditions->addStretch();

    QStringList captions{QStringLiteral("查询")};
    if (punchPage) captions << QStringLiteral("修改");
    captions << QStringLiteral("保存") << QStringLiteral("删除");
    QList<QPushButton *> buttons;
    // The buttons have a row of their own, so the window fits 1024 pixels.
    QHBoxLayout *buttonRow = Inputs::ButtonRow(page, captions, &buttons);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(conditions);
    layout->addLayout(buttonRow);
    ListGrid *grid = punchPage ? m_punchGrid : m_leaveGrid;
    grid->setParent(page);
    layout->addWidget(grid, 1);

    int i = 0;
    connect(buttons[i++], &QPushButton::clicked, this, [this, punchPage] {
        Guarded([this, punchPage] { punchPage ? queryPunches() : queryLeaves(); });
    });
    if (punchPage) connect(buttons[i++], &QPushButton::clicked, this, [this] { Guarded([this] { editPunch(); }); });
    connect(buttons[i++], &QPushButton::clicked, this, [this, punchPage] {
        Guarded([this, punchPage] { punchPage ? savePunches() : saveLeaves(); });
    });
    connect(buttons[i++], &QPushButton::clicked, this, [this, punchPage] {
        Guarded([this, punchPage] { punchPage ? deletePunch() : deleteLeave(); });
    });
    return page;
}

void TForm_KQ_MOD::pickEmployee(QComboBox *box)
{
    const auto result = Entries::open(QStringLiteral("TForm_SYG"),
                                      {{QStringLiteral("ShowPositionFilter"), 1}, {QStringLiteral("MultiSelect"), 0}},
                                      {QStringLiteral("SelectedCodes")}, this);
    if (!result) return;
    const QString code = result->value(QStringLiteral("SelectedCodes")).toStringList().value(0);
    const int index = box->findData(code);
    if (index >= 0) box->setCurrentIndex(index);
}

void TForm_KQ_MOD::queryPunches()
{
    const QString employee = m_punchEmployee->currentData().toString();
    if (employee.isEmpty()) {
        ShowWarning(AttendanceRecords::NoEmployee);
        return;
    }
    AttendanceRecords::LoadPunches(*m_punches, employee, m_from->date(), m_to->date());
    m_punchesOf = employee;
    if (m_punches->rowCount() > 0) m_punchGrid->setCurrentRow(0, 0);
}

void TForm_KQ_MOD::queryLeaves()
{
    const QString employee = m_leaveEmployee->currentData().toString();
    if (employee.isEmpty()) {
        ShowWarning(AttendanceRecords::NoEmployee);
        return;
    }
    AttendanceRecords::LoadLeaves(*m_leaves, employee);
    m_leavesOf = employee;
    if (m_leaves->rowCount() > 0) m_leaveGrid->setCurrentRow(0, 0);
}

void TForm_KQ_MOD::editPunch()
{
    const int r = m_punchGrid->currentRow();
    if (r < 0 || r >= m_punches->rowCount()) return;
    TForm_KQJL_MOD editor(m_punches, r, m_lookups, this);
    if (RunEditor)
        RunEditor(editor);
    else
        editor.exec();
}

void TForm_KQ_MOD::saveList(ListModel *model, const std::function<void()> &reload)
{
    if (!AskAuthorisation(0, this)) return;
    if (model->save()) reload();
}

void TForm_KQ_MOD::deleteRow(ListModel *model, ListGrid *grid, const std::function<void()> &reload)
{
    const int r = grid->currentRow();
    if (r < 0 || r >= model->rowCount()) return;
    if (!AskYes(model->deleteQuestion)) return;
    if (!AskAuthorisation(0, this)) return;
    model->remove(r);
    if (model->save()) reload();
}

// The lists reload for the employee and period they show, not for what the
// boxes hold since.
void TForm_KQ_MOD::savePunches()
{
    saveList(m_punches, [this] {
        if (!m_punchesOf.isEmpty()) m_punches->reload();
    });
}

void TForm_KQ_MOD::deletePunch()
{
    deleteRow(m_punches, m_punchGrid, [this] { m_punches->reload(); });
}

void TForm_KQ_MOD::saveLeaves()
{
    saveList(m_leaves, [this] {
        if (!m_leavesOf.isEmpty()) m_leaves->reload();
    });
}

void TForm_KQ_MOD::deleteLeave()
{
    deleteRow(m_leaves, m_leaveGrid, [this] { m_leaves->reload(); });
}

void TForm_KQ_MOD::done(int result)
{
    if (!MayDropUnsaved({m_punches, m_leaves})) return;
    QDialog::done(result);
}
