/*
 * Shows one month of shifts as a grid with a row per employee and a column per day, and lets the
 * user choose the shift of a cell from a list. m_month and the department box decide what reload()
 * asks the model for, and showLoaded() then fits the view to the rows and the length of the month.
 * A choice travels from CellDelegate into the model and stays in memory until save() writes it.
 * Adding and deleting employees save first, because they change the rows under the edited cells.
 * Slots run inside Guarded, so an error in one of them does not end the window.
 */
#include "staff/forms/Unit_KQ_PB.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Unit_DM.h"
#include "core/forms/Entries.h"
#include "core/forms/Inputs.h"
#include "staff/Attendance.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// A day cell is chosen from rest and the shifts' marks; the code is stored.
class CellDelegate : public QStyledItemDelegate
{
public:
    CellDelegate(Attendance::ScheduleModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Entry 0 has an empty text and an empty code and comes before the shifts. setEditorData()
        // and setModelData() both depend on that position, so nothing may be inserted ahead of it.
        auto *box = new QComboBox(parent);
        box->addItem(QString(), QString());
        for (const PickList::Item &c : m_model->cellChoices()) box->addItem(c.name, c.code);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // findData() gives -1 for a code that is not among the choices, and qMax turns this into
        // 0, so the box opens on the empty entry instead of having no selection.
        box->setCurrentIndex(qMax(0, box->findData(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Opening a cell whose code is not in the list puts the box on entry 0. Without the test
        // below, merely leaving the editor would then replace the stored code with an empty one. A
        // cell that holds a listed code does reach setData() with entry 0, which makes it a rest
        // day.
        auto *box = static_cast<QComboBox *>(editor);
        // A code of a deleted shift stays until another choice is made.
        if (box->currentIndex() == 0 && !index.data(Qt::EditRole).toString().isEmpty() &&
            box->findData(index.data(Qt::EditRole).toString()) < 0)
            return;
        model->setData(index, box->currentData(), Qt::EditRole);
    }

private:
    Attendance::ScheduleModel *m_model;
};
} // namespace

TForm_PB::TForm_PB(QWidget *parent)
    : QDialog(parent), m_model(new Attendance::ScheduleModel(DM->db(), this)), m_view(new QTableView(this)),
      m_department(new QComboBox(this)), m_monthLabel(new QLabel(this)), m_legend(new QLabel(this))
{
    setWindowTitle(QStringLiteral("员工考勤排班"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 560);
    const QDate today = Clock::today();
    // The month is held as its first day. Stepping from a day such as 31 January would be clipped
    // to the end of February, while the 1st exists in every month.
    m_month = QDate(today.year(), today.month(), 1);

    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("考勤排班"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    outer->addWidget(title);

    auto *top = new QHBoxLayout;
    QPushButton *previous = Inputs::Button(QStringLiteral("上月"), this);
    QPushButton *next = Inputs::Button(QStringLiteral("下月"), this);
    QFont monthFont = m_monthLabel->font();
    monthFont.setBold(true);
    monthFont.setPointSize(monthFont.pointSize() + 2);
    m_monthLabel->setFont(monthFont);
    m_monthLabel->setAlignment(Qt::AlignCenter);
    m_monthLabel->setMinimumWidth(120);
    top->addWidget(previous);
    top->addWidget(m_monthLabel);
    top->addWidget(next);
    top->addSpacing(24);
    top->addWidget(new QLabel(QStringLiteral("选择部门："), this));
    m_department->setMinimumWidth(140);
    top->addWidget(m_department);
    top->addStretch();
    QList<QPushButton *> buttons;
    QHBoxLayout *commands =
        Inputs::ButtonRow(this,
                          {QStringLiteral("添加员工"), QStringLiteral("删除员工"), QStringLiteral("复制上个月排班"),
                           QStringLiteral("保存"), QStringLiteral("退出")},
                          &buttons);
    // The buttons have a row of their own, so the window fits 1024 pixels.
    outer->addLayout(top);
    outer->addLayout(commands);
    outer->addWidget(m_view, 1);
    m_legend->setTextFormat(Qt::PlainText);
    outer->addWidget(m_legend);

    m_view->setModel(m_model);
    m_view->setItemDelegate(new CellDelegate(m_model, this));
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_view->horizontalHeader()->setMinimumSectionSize(28);
    m_view->horizontalHeader()->setDefaultSectionSize(32);
    m_view->verticalHeader()->setDefaultSectionSize(24);
    m_view->setColumnWidth(0, 90);

    connect(previous, &QPushButton::clicked, this, [this] { Guarded([this] { moveMonth(-1); }); });
    connect(next, &QPushButton::clicked, this, [this] { Guarded([this] { moveMonth(1); }); });
    connect(buttons[0], &QPushButton::clicked, this, [this] { Guarded([this] { addEmployees(); }); });
    connect(buttons[1], &QPushButton::clicked, this, [this] { Guarded([this] { deleteEmployee(); }); });
    connect(buttons[2], &QPushButton::clicked, this, [this] { Guarded([this] { copyPrevious(); }); });
    connect(buttons[3], &QPushButton::clicked, this, [this] { Guarded([this] { save(); }); });
    connect(buttons[4], &QPushButton::clicked, this, &QDialog::reject);

    // The code "0" is what reload() passes to the model while no single department is chosen.
    m_department->addItem(QStringLiteral("全部"), QStringLiteral("0"));
    Guarded([this] {
        for (const PickList::Item &d : Pickers::DictItems(DM->db(), 12)) m_department->addItem(d.name, d.code);
    });
    // Connected after the box is filled, because adding the first item changes the current index
    // from -1 to 0 and would start a load before the lookups are there.
    connect(m_department, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { reload(); }); });

    // The lookups and the legend have a Guarded block of their own, so an error here does not keep
    // the reload below from running. The legend is built once and is not touched by reload().
    Guarded([this] {
        m_model->loadLookups();
        QStringList parts{QStringLiteral("说明：")};
        QList<Attendance::Shift> shifts = Attendance::LoadShifts(DM->db());
        for (const auto &[mark, name] : Attendance::Legend(shifts)) parts << mark + QLatin1Char(' ') + name;
        m_legend->setText(parts.join(QStringLiteral("    ")));
    });
    Guarded([this] { reload(); });
}

// Fits the view to the rows in the model; called after a load and after employees are added,
// deleted or copied. Column 0 is not a day, so column d is day d. In a month of 28 days columns 29
// to 31 are hidden, and the loop runs to 31 each time so that they come back in a longer month.
// Without rows the view is disabled.
void TForm_PB::showLoaded()
{
    m_monthLabel->setText(m_month.toString(QStringLiteral("yyyy年MM月")));
    const int days = Attendance::DaysInMonth(m_month);
    for (int d = 1; d <= 31; ++d) m_view->setColumnHidden(d, d > days);
    m_view->setEnabled(m_model->rowCount() > 0);
}

void TForm_PB::reload()
{
    // The month label follows the month even when the rows cannot be read.
    m_monthLabel->setText(m_month.toString(QStringLiteral("yyyy年MM月")));
    m_model->load(m_month, m_department->currentData().toString());
    showLoaded();
}

// addMonths() carries over the year: December 2023 with +1 becomes January 2024, and -1 leads
// back.
void TForm_PB::moveMonth(int months)
{
    m_month = m_month.addMonths(months);
    reload();
}

// Leaving the employee window without a result changes nothing, not even the unsaved cells.
// Otherwise the pending cells are written before the rows change, and if that save throws, no
// employee is added.
void TForm_PB::addEmployees()
{
    const auto result = Entries::open(QStringLiteral("TForm_SYG"), {{QStringLiteral("MultiSelect"), 1}},
                                      {QStringLiteral("SelectedCodes")}, this);
    if (!result) return;
    m_model->save();
    m_model->addEmployees(result->value(QStringLiteral("SelectedCodes")).toStringList());
    showLoaded();
}

// Without a current row the index is -1 and nothing is asked. The row number is taken before
// save() and used after it, so save() has to leave the order of the rows as it is.
void TForm_PB::deleteEmployee()
{
    const int r = m_view->currentIndex().row();
    if (r < 0 || r >= m_model->rowCount()) return;
    if (!AskYes(QStringLiteral("您是否要删除此记录?"))) return;
    m_model->save();
    m_model->removeRow(r);
    showLoaded();
}

// No save comes first, unlike adding and deleting: the user has just agreed that this month is
// overwritten, so its pending cells need not be kept.
void TForm_PB::copyPrevious()
{
    if (!AskYes(QStringLiteral("本月考勤将被覆盖，您是否继续操作 ？"))) return;
    m_model->copyPreviousMonth();
    showLoaded();
}

void TForm_PB::save()
{
    m_model->save();
}

// The exit button, Esc and the close box of the title bar arrive here through reject(), so saving
// at this point covers them without a handler for each.
void TForm_PB::done(int result)
{
    // Closing writes what was changed; a failure is logged and the window closes.
    Guarded([this] { save(); });
    QDialog::done(result);
}
