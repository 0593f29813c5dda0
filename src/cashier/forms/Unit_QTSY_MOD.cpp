/*
 * Finds bills by manual number or by day and lets the date and manual number of the current one be
 * corrected. The two editors below the grid show the current row, and user changes go from them
 * into the model as pending changes. Nothing is stored until save, which asks for authorisation
 * first. The m_showing flag separates filling the editors from editing, so that moving between
 * rows does not write to them.
 */
#include "cashier/forms/Unit_QTSY_MOD.h"

#include "cashier/HeldBills.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_Input_PWD.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTableView>

TForm_QTSY_MOD::TForm_QTSY_MOD(QWidget *parent)
    : ListWindow(QStringLiteral("修改收银单日期"), parent),
      m_model(new ListModel(DM->db(), QStringLiteral("XS_DAN"), this)),
      m_byNumber(new QRadioButton(QStringLiteral("手工单号"), this)),
      m_byDay(new QRadioButton(QStringLiteral("开单日期"), this)), m_queryValue(new QStackedWidget(this)),
      m_numberQuery(new QLineEdit(this)), m_dayQuery(Inputs::DateBox(this)), m_date(Inputs::DateBox(this)),
      m_number(new QLineEdit(this))
{
    resize(1000, 600);

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *c = new QHBoxLayout(conditions);
    c->addWidget(m_byNumber);
    c->addWidget(m_byDay);
    m_queryValue->addWidget(m_numberQuery);
    m_queryValue->addWidget(m_dayQuery);
    m_queryValue->setFixedWidth(160);
    // A stacked widget takes its size from its pages, so the height is fixed to that of the number
    // box to keep the row of conditions flat.
    m_queryValue->setFixedHeight(m_numberQuery->sizeHint().height());
    c->addWidget(m_queryValue);
    QPushButton *query = new QPushButton(QStringLiteral("查询"), conditions);
    query->setDefault(true);
    c->addWidget(query);
    c->addStretch();
    gridColumn()->insertWidget(0, conditions);

    BillCorrection::SetupList(*m_model);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Refuses spaces and single quotes in both number boxes. The star also lets the empty text
    // pass, so a number can be cleared.
    const auto noBlanks = QRegularExpression(QStringLiteral("[^ ']*"));
    m_numberQuery->setValidator(new QRegularExpressionValidator(noBlanks, m_numberQuery));
    m_number->setValidator(new QRegularExpressionValidator(noBlanks, m_number));
    auto *editors = new QHBoxLayout;
    editors->addWidget(new QLabel(QStringLiteral("下单时间："), this));
    editors->addWidget(m_date);
    editors->addSpacing(20);
    editors->addWidget(new QLabel(QStringLiteral("手工单号："), this));
    m_number->setMaximumWidth(160);
    editors->addWidget(m_number);
    editors->addStretch();
    gridColumn()->addLayout(editors);

    addButton(QStringLiteral("保存"), [this] { save(); });
    addExitButton();

    // The button is checked before its signal is connected, so choiceChanged is called by hand to
    // bring the right query box to the front. showCurrent likewise puts the editors into their
    // disabled state for the empty list.
    m_byNumber->setChecked(true);
    choiceChanged();
    showCurrent();

    // One connection is enough: the two radio buttons exclude each other, so choosing the day also
    // toggles this one off.
    connect(m_byNumber, &QRadioButton::toggled, this, [this] { choiceChanged(); });
    connect(query, &QPushButton::clicked, this, [this] { search(); });
    connect(m_numberQuery, &QLineEdit::returnPressed, this, [this] { search(); });
    // The view gets a new selection model when a model is set, so this connection must come after
    // setModel above.
    connect(grid()->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrent(); });
    // A model reset clears the current index without emitting currentRowChanged, and the editors
    // would go on showing a row that is gone.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { showCurrent(); });
    // dateChanged is also emitted by setDate in showCurrent. Without the flag, just showing a row
    // would write the date back into the model.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate &day) {
        if (!m_showing) BillCorrection::SetDay(*m_model, grid()->currentRow(), day);
    });
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_showing) BillCorrection::SetManualNo(*m_model, grid()->currentRow(), text);
    });
}

void TForm_QTSY_MOD::choiceChanged()
{
    const bool byNumber = m_byNumber->isChecked();
    // The cast gives both branches one type; QLineEdit and QDateEdit pointers do not convert to
    // each other.
    m_queryValue->setCurrentWidget(byNumber ? static_cast<QWidget *>(m_numberQuery) : m_dayQuery);
    m_numberQuery->clear();
}

// Fills the editors from the current row, or disables them when there is none. In that case the
// number is cleared, while the date box keeps its last day because it has no empty value to show.
void TForm_QTSY_MOD::showCurrent()
{
    const int row = grid()->currentRow();
    const bool has = row >= 0 && row < m_model->rowCountLoaded();
    m_showing = true;
    m_date->setEnabled(has);
    m_number->setEnabled(has);
    if (has) {
        m_date->setDate(BillCorrection::DayOf(*m_model, row));
        m_number->setText(m_model->value(row, QStringLiteral("M_SDNO")).toString());
    } else {
        m_number->clear();
    }
    m_showing = false;
}

void TForm_QTSY_MOD::search()
{
    Guarded([this] {
        // Loading replaces the rows along with their pending changes, so the user is asked first.
        // Declining leaves the list and the edits as they are.
        if (m_model->hasPendingChanges() && !AskYes(QStringLiteral("修改还没有保存，是否放弃修改？"))) return;
        const BillQuery::Statement s = m_byNumber->isChecked() ? BillCorrection::ByManualNo(m_numberQuery->text())
                                                               : BillCorrection::ByDay(m_dayQuery->date());
        if (!s.message.isEmpty()) {
            ShowInfo(s.message);
            m_numberQuery->setFocus();
            return;
        }
        BillCorrection::Load(*m_model, s);
        if (m_model->rowCountLoaded() > 0) grid()->setCurrentRow(m_model->rowCountLoaded() - 1);
        // Called directly because setCurrentRow is skipped for an empty result and gives no signal
        // when the current row stays the same.
        showCurrent();
    });
}

void TForm_QTSY_MOD::save()
{
    Guarded([this] {
        if (!m_model->hasPendingChanges()) return;
        // Asked only when there is something to save. If it is refused, the changes stay pending
        // in the model.
        if (!AskAuthorisation(0, this)) return;
        const int row = grid()->currentRow();
        int refused = -1;
        // On failure a refused index of 0 or more names the row that was not accepted, and it is
        // made current so the user sees it; -1 means no particular row. The method then stops
        // without restoring the earlier row.
        if (!BillCorrection::Save(*m_model, &refused)) {
            if (refused >= 0) grid()->setCurrentRow(refused);
            showCurrent();
            return;
        }
        // Returns to the row that was current before saving, if it still exists: with row 4
        // remembered and only 4 rows left, the last index is 3 and the selection is left alone.
        if (row >= 0 && row < m_model->rowCountLoaded()) grid()->setCurrentRow(row);
        showCurrent();
    });
}

