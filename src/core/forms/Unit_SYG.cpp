/*
 * Lets the user pick staff from a list that one combo box narrows, by department or by position.
 * The first show runs prepare(), which reads the inputs, fills both boxes and loads the first
 * list. After that, a change in a box reloads m_model through departmentChosen() or
 * positionChosen(). choose() and chooseEmpty() leave their result in SelectedCodes and accept the
 * dialog, so the inputs must be set before the first show and the result read after it closes.
 */
#include "core/forms/Unit_SYG.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The layout re-parents the box into the row, so hiding the row hides the label and the box
// together.
QWidget *FilterRow(const QString &label, QComboBox *box, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label, row));
    box->setMinimumWidth(160);
    layout->addWidget(box);
    layout->addStretch();
    return row;
}

QPushButton *Button(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    // Push buttons in a QDialog are auto-default, so without this Enter could click one of them
    // while the focus is elsewhere.
    b->setAutoDefault(false);
    return b;
}

void Fill(QComboBox *box, const QList<PickList::Item> &items)
{
    // Clearing the box and adding its first item both change the current index; unblocked, each
    // change would load the staff list while the box is still being filled.
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QStringLiteral("全部"), QStringLiteral("0"));
    for (const PickList::Item &item : items) box->addItem(item.name, item.code);
}
} // namespace

TForm_SYG::TForm_SYG(QWidget *parent)
    : QDialog(parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_YG"), this)), m_grid(new ListGrid(this)),
      m_department(new QComboBox(this)), m_position(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("选择员工"));
    resize(820, 480);
    Pickers::SetupStaffList(*m_model, m_picks);
    m_grid->setModel(m_model);
    m_grid->setReadOnly(true);
    // choose() depends on whole-row selection, because selectedRows() reports only rows selected
    // in all their columns.
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    m_departmentRow = FilterRow(QStringLiteral("选择部门："), m_department, this);
    m_positionRow = FilterRow(QStringLiteral("选择职务："), m_position, this);
    auto *ok = Button(QStringLiteral("选定"), this);
    auto *none = Button(QStringLiteral("空选"), this);
    auto *quit = Button(QStringLiteral("退出"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(none);
    buttons->addWidget(quit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_departmentRow);
    layout->addWidget(m_positionRow);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { Guarded([this] { choose(); }); });
    connect(none, &QPushButton::clicked, this, [this] { chooseEmpty(); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &ListGrid::rowActivated, this, [this] { Guarded([this] { choose(); }); });
    connect(m_department, &QComboBox::currentIndexChanged, this, [this] { departmentChosen(); });
    connect(m_position, &QComboBox::currentIndexChanged, this, [this] { positionChosen(); });
}

void TForm_SYG::showEvent(QShowEvent *event)
{
    prepare();
    QDialog::showEvent(event);
}

void TForm_SYG::prepare()
{
    if (m_prepared) return;
    // Set before the loading starts, so a later show event neither refills the boxes nor picks up
    // inputs changed in the meantime.
    m_prepared = true;
    Guarded([this] {
        // The picks must be reloaded first, as the department box is filled from them two lines
        // down.
        Pickers::ReloadStaffPicks(DM->db(), m_picks);
        Fill(m_position, Pickers::PositionItems(DM->db(), PositionCategory));
        Fill(m_department, m_picks.departments->items());
    });
    m_grid->view()->setSelectionMode(MultiSelect == 1 ? QAbstractItemView::ExtendedSelection
                                                      : QAbstractItemView::SingleSelection);
    m_positionRow->setVisible(ShowPositionFilter == 1);
    m_departmentRow->setVisible(ShowPositionFilter != 1);
    // "全部" in the position box gives the first list.
    {
        // The list is loaded explicitly after this block; the blocker keeps an index change from
        // loading it twice.
        const QSignalBlocker block(m_position);
        m_position->setCurrentIndex(0);
    }
    // The first load takes the position route even when the department row is the visible one, so
    // PositionCategory applies to it in both cases.
    positionChosen();
}

void TForm_SYG::departmentChosen()
{
    // A box without a current item gives no data and so an empty code, which is passed on as "0",
    // the code of the "全部" entry.
    const QString code = m_department->currentData().toString();
    Guarded([&] {
        Pickers::LoadStaffByDepartment(*m_model, code.isEmpty() ? QStringLiteral("0") : code);
        loaded();
    });
}

void TForm_SYG::positionChosen()
{
    const QString code = m_position->currentData().toString();
    Guarded([&] {
        Pickers::LoadStaffByPosition(*m_model, code.isEmpty() ? QStringLiteral("0") : code, PositionCategory);
        loaded();
    });
}

void TForm_SYG::loaded()
{
    // Making the first row current lets "选定" return an employee at once in single selection; an
    // empty list is left without this step.
    if (m_model->rowCount() > 0) m_grid->setCurrentRow(0, 0);
}

void TForm_SYG::choose()
{
    SelectedCodes.clear();
    if (MultiSelect == 1) {
        QList<int> rows;
        for (const QModelIndex &i : m_grid->view()->selectionModel()->selectedRows()) rows << i.row();
        SelectedCodes = Pickers::CodesOfRows(*m_model, rows);
    } else {
        const int r = m_grid->currentRow();
        // With five rows loaded, a current row of 0 to 4 gives its BM code, while -1 or 5 gives
        // one empty text, the same result as chooseEmpty().
        SelectedCodes << (r >= 0 && r < m_model->rowCount() ? m_model->value(r, QStringLiteral("BM")).toString()
                                                            : QString());
    }
    accept();
}

void TForm_SYG::chooseEmpty()
{
    SelectedCodes = QStringList{QString()};
    accept();
}
