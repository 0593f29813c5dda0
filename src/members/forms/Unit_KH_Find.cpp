/*
 * Finds a member by a chosen item and a typed value, or lists the result of the caller's own
 * query, and copies the chosen row into the Found fields. The constructor connects the boxes to
 * search, which replaces the model's query, and the grid and button to choose. prepare reads
 * FindMode at the first show, so the inputs must be set before then.
 */
#include "members/forms/Unit_KH_Find.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "members/MemberSearch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TForm_KH_Find::TForm_KH_Find(QWidget *parent)
    : QDialog(parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_KH"), this)), m_grid(new ListGrid(this)),
      m_panel(new QWidget(this)), m_item(new QComboBox(this)), m_value(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("查找会员信息"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(860, 520);
    auto *outer = new QVBoxLayout(this);

    auto *panel = new QHBoxLayout(m_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(new QLabel(QStringLiteral("选择查询项目："), m_panel));
    m_item->addItems(MemberSearch::FindItemCaptions());
    panel->addWidget(m_item);
    m_value->setMaxLength(20);
    panel->addWidget(m_value, 1);
    auto *query = Inputs::Button(QStringLiteral("查询"), m_panel);
    panel->addWidget(query);
    outer->addWidget(m_panel);

    MemberSearch::SetupFindList(*m_model);
    m_grid->setModel(m_model);
    m_grid->setReadOnly(true);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setFrozenColumns(6);
    outer->addWidget(m_grid, 1);

    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("选定"), QStringLiteral("退出")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, [this] { Guarded([this] { choose(); }); });
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &ListGrid::rowActivated, this, [this](int) { Guarded([this] { choose(); }); });
    connect(query, &QPushButton::clicked, this, [this] { Guarded([this] { search(); }); });
    // The query runs again with each change of the text, so the list narrows while typing.
    connect(m_value, &QLineEdit::textChanged, this, [this] { Guarded([this] { search(); }); });
    // Enter moves on to the grid, where the arrow keys can pick a row.
    connect(m_value, &QLineEdit::returnPressed, this, [this] { m_grid->view()->setFocus(); });
    connect(m_item, &QComboBox::currentIndexChanged, this, [this] { m_value->setFocus(); });
}

void TForm_KH_Find::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_prepared) Guarded([this] { prepare(); });
}

void TForm_KH_Find::prepare()
{
    // Raised first, so showing the dialog again keeps the user's search instead of starting over.
    m_prepared = true;
    if (FindMode == MemberSearch::CallerQuery) {
        m_panel->hide();
        // The caller's statement runs as given. The search panel is hidden, since a search would
        // replace that statement.
        m_model->setQuery(FindSQL, FindValues);
    } else {
        if (FindMode == MemberSearch::NotOpened) {
            // For cards not yet opened the search item is fixed to the short code. It must be set
            // before search(), which reads the box's index.
            m_item->setCurrentIndex(MemberSearch::FindShortCode);
            m_item->setEnabled(false);
        }
        search();
        m_value->setFocus();
    }
    if (m_model->rowCount() > 0) m_grid->setCurrentRow(0, 0);
}

void TForm_KH_Find::search()
{
    const auto [sql, values] = MemberSearch::FindStatement(FindMode, m_item->currentIndex(), m_value->text());
    m_model->setQuery(sql, values);
    if (m_model->rowCount() > 0) m_grid->setCurrentRow(0, 0);
}

bool TForm_KH_Find::choose()
{
    const int row = m_grid->currentRow();
    // There is no current row in an empty list; the dialog then stays open and the Found fields
    // keep their values.
    if (row < 0 || row >= m_model->rowCount()) return false;
    const MemberSearch::Found found = MemberSearch::FoundOf(m_model->row(row));
    FoundID = found.id;
    FoundCardNo = found.cardNo;
    FoundCode = found.code;
    FoundName = found.name;
    FoundTel = found.tel;
    FoundSex = found.sex;
    // Comes after the fields are filled, because the caller reads them once the dialog is
    // accepted.
    accept();
    return true;
}
