/*
 * Shows members with their points in a read-only grid and changes those points through the Points
 * functions. Points::LoadMembers fills the grid, with all members or only those matching the
 * search box. The changing actions take the member's ID from the current row, pass their prompts,
 * write to the database and end in reloadKeeping(), so the grid shows stored values and not ones
 * patched in the model. Actions that touch the database are started inside Guarded.
 */
#include "care/forms/Unit_JF_QL.h"

#include "care/Points.h"
#include "care/forms/Unit_XGJF.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_Input_PWD.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TForm_KFQL::TForm_KFQL(QWidget *parent)
    : ListWindow(QStringLiteral("积分修改"), parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_KH"), this))
{
    resize(1100, 560);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *box = new QGroupBox(QStringLiteral("查找参数栏"), this);
    auto *line = new QHBoxLayout(box);
    m_field = new QComboBox(box);
    m_field->addItems(Points::SearchCaptions());
    m_value = new QLineEdit(box);
    m_value->setMinimumWidth(180);
    auto *query = new QPushButton(QStringLiteral("查询"), box);
    auto *leave = new QPushButton(QStringLiteral("退出查询"), box);
    // In a dialog, Enter also clicks an auto-default button; the value box already runs the search
    // on returnPressed, so both buttons opt out.
    query->setAutoDefault(false);
    leave->setAutoDefault(false);
    line->addWidget(new QLabel(QStringLiteral("选择查询项目："), box));
    line->addWidget(m_field);
    line->addWidget(new QLabel(QStringLiteral("值："), box));
    line->addWidget(m_value);
    line->addWidget(query);
    line->addWidget(leave);
    line->addStretch();
    gridColumn()->addWidget(box);
    m_search = box;
    m_search->hide();

    addButton(QStringLiteral("查找"), [this] { toggleSearch(); });
    addButton(QStringLiteral("清零"), [this] { Guarded([this] { clearOne(); }); });
    addButton(QStringLiteral("全部清零"), [this] { Guarded([this] { clearAll(); }); });
    addButton(QStringLiteral("修改"), [this] { Guarded([this] { editPoints(); }); });
    addExitButton();
    connect(query, &QPushButton::clicked, this, [this] { Guarded([this] { runSearch(); }); });
    connect(m_value, &QLineEdit::returnPressed, this, [this] { Guarded([this] { runSearch(); }); });
    connect(leave, &QPushButton::clicked, this, [this] { Guarded([this] { endSearch(); }); });

    // SetupMemberList has to come before the first load, which fills the model it prepares.
    Guarded([this] {
        Points::SetupMemberList(*m_model);
        Points::LoadMembers(*m_model);
        if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
    });
}

// Hiding the box does not undo a search: the narrowed list stays until endSearch() loads all
// members again.
void TForm_KFQL::toggleSearch()
{
    m_search->setVisible(!m_search->isVisible());
    if (m_search->isVisible()) m_value->setFocus();
}

// The combo's index is handed to Points::SearchField, so that function and SearchCaptions, which
// fills the combo, must keep the same order.
void TForm_KFQL::runSearch()
{
    Points::LoadMembers(*m_model, Points::SearchField(m_field->currentIndex()), m_value->text().trimmed());
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

void TForm_KFQL::endSearch()
{
    m_search->hide();
    Points::LoadMembers(*m_model);
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

// Row numbers may shift with a reload, so the member is found again by ID. With IDs 7, 9 and 12 in
// the list and id 9, row 1 becomes current; an ID that is no longer listed falls back to the first
// row.
void TForm_KFQL::reloadKeeping(const QVariant &id)
{
    m_model->reload();
    // Brings in rows not fetched yet, so the scan below can reach a member far down the list.
    m_model->fetchAll();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->value(r, QStringLiteral("ID")) == id) {
            grid()->setCurrentRow(r, 0);
            return;
        }
    }
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

void TForm_KFQL::clearOne()
{
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    if (!AskYes(Points::ClearOneQuestion)) return;
    if (!AskAuthorisation(0, this)) return;
    // Read before the write and the reload, while r still points at the chosen member.
    const QVariant id = m_model->value(r, QStringLiteral("ID"));
    Points::ClearPoints(DM->db(), id);
    reloadKeeping(id);
    ShowInfo(Points::ClearedText);
}

void TForm_KFQL::clearAll()
{
    if (!AskYes(Points::ClearAllQuestion)) return;
    if (!AskYes(Points::ClearAllAgainQuestion)) return;
    if (!AskAuthorisation(0, this)) return;
    const int r = grid()->currentRow();
    // Clearing everything needs no current row; without one the ID stays invalid and is used only
    // to place the cursor afterwards.
    const QVariant id = r >= 0 && r < m_model->rowCount() ? m_model->value(r, QStringLiteral("ID")) : QVariant();
    Points::ClearAllPoints(DM->db());
    reloadKeeping(id);
    ShowInfo(Points::ClearedText);
}

void TForm_KFQL::editPoints()
{
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    // Checked before the authorisation prompt, so nobody is asked for it when the member's points
    // cannot be edited anyway.
    if (!Points::CanEditPoints(m_model->value(r, QStringLiteral("KST")))) {
        ShowInfo(Points::NoActiveCardText);
        return;
    }
    if (!AskAuthorisation(3, this)) return;
    const QVariant id = m_model->value(r, QStringLiteral("ID"));
    TForm_XGJF dialog(m_model->value(r, QStringLiteral("KJF")).toDouble(), this);
    // An unset RunDialog tests as false and exec() runs. The dialog lives on the stack, so
    // points() can still be read after it has closed.
    const int result = RunDialog ? RunDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return;
    Points::SetPoints(DM->db(), id, dialog.points());
    reloadKeeping(id);
}
