/*
 * Shows the employees in a read-only grid and passes every change through one ListModel, which the
 * edit dialog shares. Adding and editing both end in runDialog(), which cancels what is pending
 * unless the dialog was accepted, while deleting saves at once without a dialog. The choice to
 * show leavers is stored and the list reloaded in setShowLeft(), whether the check box or other
 * code asks for it.
 */
#include "staff/forms/Unit_Base_YG.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "staff/forms/Unit_YGINFO.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QTableView>

TForm_Base_YG::TForm_Base_YG(QWidget *parent)
    : ListWindow(QStringLiteral("员工管理"), parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_YG"), this))
{
    resize(1100, 600);
    addButton(QStringLiteral("增加"), [this] { addEmployee(); });
    addButton(QStringLiteral("修改"), [this] { editEmployee(); });
    addButton(QStringLiteral("删除"), [this] { deleteEmployee(); });
    addButton(QStringLiteral("导出"), [this] { exportList(); });
    addExitButton();

    auto *below = new QHBoxLayout;
    m_showLeft = new QCheckBox(QStringLiteral("显示已离职员工"), this);
    below->addWidget(m_showLeft);
    below->addSpacing(24);
    below->addWidget(new QLabel(QStringLiteral("颜色"), this));
    auto *swatch = new QLabel(this);
    swatch->setFixedSize(36, 16);
    swatch->setStyleSheet(QStringLiteral("background:%1; border:1px solid gray;").arg(Employees::LeftColour().name()));
    below->addWidget(swatch);
    below->addWidget(new QLabel(QStringLiteral("表示员工已离职"), this));
    below->addStretch();
    gridColumn()->addLayout(below);

    // A list that cannot load its lookups still opens with what it has.
    Guarded([this] { Employees::Reload(DM->db(), m_lookups); });
    // Comes after the reload because it takes the lookups that the reload fills.
    Employees::SetupList(*m_model, m_lookups);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->setFrozenColumns(5);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(grid(), &ListGrid::rowActivated, this, [this] { Guarded([this] { editEmployee(); }); });

    // Stays false if the stored choice cannot be read, so leavers are then hidden.
    bool showLeft = false;
    Guarded([&] { showLeft = Employees::ShowLeft(); });
    // Set before toggled is connected, so restoring the tick does not store the choice again or
    // load the list twice.
    m_showLeft->setChecked(showLeft);
    Guarded([&] {
        Employees::Load(*m_model, showLeft);
        if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
    });
    connect(m_showLeft, &QCheckBox::toggled, this, [this](bool on) { Guarded([this, on] { setShowLeft(on); }); });
}

// Works from both sides. With the box unticked, setShowLeft(true) ticks it, the signal calls back
// with box and argument now equal, and that inner call stores and loads once; the outer call then
// just returns.
void TForm_Base_YG::setShowLeft(bool show)
{
    if (m_showLeft->isChecked() != show) {
        m_showLeft->setChecked(show); // comes back here through the signal
        return;
    }
    Employees::SetShowLeft(show);
    Employees::Load(*m_model, show);
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

int TForm_Base_YG::runDialog(int row)
{
    TForm_YGINFO dialog(m_model, row, m_lookups, this);
    // Starts false so that an exception leaving the dialog also cancels. The guard is declared
    // after the dialog and therefore runs first, while the dialog still exists.
    bool accepted = false;
    // Whatever the dialog left pending is dropped unless it wrote the row.
    const auto drop = qScopeGuard([&] {
        if (!accepted) m_model->cancel();
    });
    // An empty RunDialog tests as false and falls through to the modal exec().
    const int result = RunDialog ? RunDialog(dialog) : dialog.exec();
    accepted = result == QDialog::Accepted;
    return result;
}

// If no row has this ID, the grid's current row is left as it is.
void TForm_Base_YG::selectId(const QVariant &id)
{
    for (int i = 0; i < m_model->rowCount(); ++i) {
        if (m_model->value(i, QStringLiteral("ID")) == id) {
            grid()->setCurrentRow(i, 0);
            return;
        }
    }
}

void TForm_Base_YG::addEmployee()
{
    const int r = m_model->append();
    // A negative row means nothing was appended, so no dialog opens.
    if (r < 0) return;
    grid()->setCurrentRow(r, 0);
    runDialog(r);
}

void TForm_Base_YG::editEmployee()
{
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    // Read before the dialog runs, since after a cancel the row number r may belong to another
    // employee.
    const QVariant id = m_model->value(r, QStringLiteral("ID"));
    if (runDialog(r) == QDialog::Accepted) return;
    // Dropping the edit reloaded the list: stay on the employee.
    selectId(id);
}

void TForm_Base_YG::deleteEmployee()
{
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    // Answering no skips both calls; after a yes, a failed save cancels the removal so it does not
    // stay pending.
    if (m_model->removeAsk(r) && !m_model->save()) m_model->cancel();
}

void TForm_Base_YG::exportList()
{
    const QDate today = Clock::today();
    ExportListGrid(grid(),
                   GridTexts{caption(), GridStamps::ShopLine(DM->ShopName), QString(),
                             GridStamps::MakerLine(DM->CurUser, today), QString()},
                   this);
}
