/*
 * Lists the shifts in a read-only grid and passes changes to the Attendance functions, which write
 * them to the database. Adding, editing and deleting share one path: check the row or the limit,
 * ask or run the editor, write, then reload() the list. The model therefore mirrors the stored
 * shifts and is not edited itself. The fine mode is separate from the list: it is read once when
 * the window is built and written when a radio button is clicked.
 */
#include "staff/forms/Unit_KQ_SET.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "staff/Attendance.h"
#include "staff/forms/Unit_KQXM.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>

TForm_KQ_SET::TForm_KQ_SET(QWidget *parent)
    : ListWindow(QStringLiteral("考勤设置"), parent), m_model(new ListModel(DM->db(), QStringLiteral("YG_KQ_SET"), this)),
      m_perTime(new QRadioButton(QStringLiteral("按次"), this)),
      m_perMinute(new QRadioButton(QStringLiteral("按分钟"), this))
{
    resize(640, 420);
    addButton(QStringLiteral("增加"), [this] { addShift(); });
    addButton(QStringLiteral("修改"), [this] { editShift(); });
    addButton(QStringLiteral("删除"), [this] { deleteShift(); });
    addExitButton();

    Attendance::SetupShiftList(*m_model);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(grid(), &ListGrid::rowActivated, this, [this] { Guarded([this] { editShift(); }); });

    auto *below = new QHBoxLayout;
    auto *note = new QLabel(QStringLiteral("注意：最多可以设定7个班次"), this);
    note->setStyleSheet(QStringLiteral("color: red;"));
    below->addWidget(note);
    below->addStretch();
    below->addWidget(new QLabel(QStringLiteral("罚款方式："), this));
    auto *modes = new QButtonGroup(this);
    modes->addButton(m_perTime);
    modes->addButton(m_perMinute);
    below->addWidget(m_perTime);
    below->addWidget(m_perMinute);
    gridColumn()->addLayout(below);

    // setChecked() does not emit clicked, so showing the stored mode does not write it back. If
    // the mode cannot be read, neither button is checked.
    Guarded([this] {
        (Attendance::FineMode() == Attendance::FinePerMinute ? m_perMinute : m_perTime)->setChecked(true);
    });
    connect(m_perTime, &QRadioButton::clicked, this,
            [] { Guarded([] { Attendance::SetFineMode(Attendance::FinePerTime); }); });
    connect(m_perMinute, &QRadioButton::clicked, this,
            [] { Guarded([] { Attendance::SetFineMode(Attendance::FinePerMinute); }); });
    Guarded([this] { reload(); });
}

// Puts the selection on the first row; a caller that wants another row has to select it
// afterwards, as editShift() does.
void TForm_KQ_SET::reload()
{
    Attendance::LoadShiftList(*m_model);
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

int TForm_KQ_SET::run(TForm_KQXM_SET &dialog)
{
    return RunDialog ? RunDialog(dialog) : dialog.exec();
}

// The limit is tested against the rows of the list, which is why the list must be reloaded after
// each write. An empty answer means that a shift may be added, and a refusal is shown before the
// editor opens. The null pointer tells the editor that there is no shift to start from.
void TForm_KQ_SET::addShift()
{
    const QString refusal = Attendance::CanAddShift(m_model->rowCount());
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return;
    }
    TForm_KQXM_SET dialog(nullptr, this);
    if (run(dialog) != QDialog::Accepted) return;
    Attendance::AddShift(DM->db(), dialog.form());
    reload();
}

void TForm_KQ_SET::editShift()
{
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    // The grid supplies just the ID; the values for the editor are read again from the database.
    // If the ID is no longer found there, the editor starts from a shift that has nothing but this
    // ID set.
    Attendance::Shift shift;
    shift.id = m_model->value(r, QStringLiteral("ID"));
    for (const Attendance::Shift &s : Attendance::LoadShifts(DM->db()))
        if (s.id == shift.id) shift = s;
    TForm_KQXM_SET dialog(&shift, this);
    if (run(dialog) == QDialog::Accepted) Attendance::UpdateShift(DM->db(), shift.id, dialog.form());
    // The list is read again after a cancel too. reload() moves to the first row, so the edited
    // shift is then looked up by its ID, since its row may have changed.
    reload();
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->value(i, QStringLiteral("ID")) == shift.id) grid()->setCurrentRow(i, 0);
}

// The current row is checked before the question, so without a selection nothing is asked. After
// the deletion the selection is on the first remaining row, if there is one.
void TForm_KQ_SET::deleteShift()
{
    const int r = grid()->currentRow();
    if (r < 0 || r >= m_model->rowCount()) return;
    if (!AskYes(QStringLiteral("您是否要删除此记录?"))) return;
    Attendance::DeleteShift(DM->db(), m_model->value(r, QStringLiteral("ID")));
    reload();
}
