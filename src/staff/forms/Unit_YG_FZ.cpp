/*
 * Shows the staff groups as a tree beside a read-only list of employees, and moves an employee to
 * another group through the TForm_YGFZ dialog. Selecting a group or rebuilding the tree leads to
 * showGroup(), which queries the list again. assignGroup() edits the current row, posts or cancels
 * it, then reloads the list and finds the employee again by ID.
 */
#include "staff/forms/Unit_YG_FZ.h"

#include "catalogue/Categories.h"
#include "catalogue/forms/CategoryPane.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "staff/forms/Unit_YGFZ.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QTreeWidget>

TForm_YG_FZ::TForm_YG_FZ(QWidget *parent)
    : ListWindow(QStringLiteral("员工分组设置"), parent),
      m_model(new ListModel(DM->db(), QStringLiteral("BASE_YG"), this)),
      m_pane(new CategoryPane(Categories::StaffGroup, QStringLiteral("分组类别："), this))
{
    resize(1000, 560);
    setLeftPane(m_pane);
    gridColumn()->insertWidget(0, new QLabel(QStringLiteral("员工："), this));
    addButton(QStringLiteral("分组"), [this] { assignGroup(); });
    addExitButton();

    // Must run before setColumns(), which hands the department and position lists to their
    // columns.
    Guarded([this] { Employees::Reload(DM->db(), m_lookups); });
    m_model->setWriteMode(ListModel::WriteMode::PerRow);
    m_model->setColumns({
        ListColumn::Text(QStringLiteral("BM"), QStringLiteral("工号"), 60).ro().foot(QStringLiteral("总数：")),
        ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("姓名"), 70).ro().count(),
        ListColumn::Pick(QStringLiteral("YBM"), QStringLiteral("部门"), m_lookups.departments, 80).ro(),
        ListColumn::Pick(QStringLiteral("YZW"), QStringLiteral("职位"), m_lookups.positions, 80).ro(),
        ListColumn::Pick(QStringLiteral("YSEX"), QStringLiteral("性别"), Employees::SexList(), 40).ro(),
        ListColumn::Date(QStringLiteral("YDATE"), QStringLiteral("出生日期"), 80).ro(),
        ListColumn::Text(QStringLiteral("YTEL"), QStringLiteral("联系电话"), 95).ro(),
        ListColumn::Date(QStringLiteral("YRDATE"), QStringLiteral("入职日期"), 80).ro(),
        ListColumn::Money(QStringLiteral("YJBGZ"), QStringLiteral("基本工资"), 70).ro(),
        ListColumn::Pick(QStringLiteral("YST"), QStringLiteral("职位状态"), Employees::StateList(), 60).ro(),
    });
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(grid(), &ListGrid::rowActivated, this, [this] { Guarded([this] { assignGroup(); }); });

    connect(m_pane, &CategoryPane::categorySelected, this, [this](const QString &code) {
        Guarded([this, code] { showGroup(code); });
    });
    // A rebuilt tree stands on its root.
    connect(m_pane, &CategoryPane::categoriesChanged, this, [this] { Guarded([this] { showGroup(m_pane->selectedCode()); }); });
    // Called after the connects, so that signals raised while the tree loads reach showGroup().
    m_pane->LoadCategoryTree();
}

// An empty code stands for the root and lists everybody; another code is bound as a parameter and
// compared with YFZ. The first row becomes current only if there is one.
void TForm_YG_FZ::showGroup(const QString &code)
{
    if (code.isEmpty()) m_model->setQuery(QStringLiteral("SELECT * FROM BASE_YG ORDER BY BM"));
    else m_model->setQuery(QStringLiteral("SELECT * FROM BASE_YG WHERE YFZ = ? ORDER BY BM"), {code});
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

void TForm_YG_FZ::assignGroup()
{
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    // The ID is kept because the row number may point to someone else after the reload.
    const QVariant id = m_model->value(r, QStringLiteral("ID"));
    // Counted before the dialog, since the reload can change the number of rows.
    const bool onlyOne = m_model->rowCount() == 1;
    {
        TForm_YGFZ dialog(m_model, r, this);
        // RunDialog, when set, takes the place of exec() and decides the result.
        const int result = RunDialog ? RunDialog(dialog) : dialog.exec();
        // post() is tried only after an accept. A closed dialog and a failed post both end in
        // cancel(), so no half-made change stays in the model.
        if (result != QDialog::Accepted || !m_model->post()) m_model->cancel();
    }
    if (onlyOne) {
        // The group's only employee may have left it: show everybody.
        m_pane->tree()->setCurrentItem(m_pane->tree()->topLevelItem(0));
        // Called directly because setCurrentItem() raises no signal when the root is already
        // current.
        showGroup(QString());
    } else {
        // An employee moved to another group leaves this group's list.
        showGroup(m_pane->selectedCode());
    }
    // If the employee is no longer listed, nothing matches and the first row chosen by showGroup()
    // stays current.
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->value(i, QStringLiteral("ID")) == id) grid()->setCurrentRow(i, 0);
}
