/*
 * Shows the member table as a read-only list and starts the card operations on it. The constructor
 * wires the buttons, search panel and grid, then loads the rows; after that loadAll() and query()
 * replace the statement behind m_model, while refresh() reads the current one again. Edits and
 * card entries run in other windows, and the list picks up their changes through refresh().
 */
#include "members/forms/Unit_KH_WH.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Entries.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/MainEntries.h"
#include "core/forms/Unit_Wait.h"
#include "members/MemberSearch.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {
const QString MemberWindow = QStringLiteral("TForm_KH_MK");
} // namespace

TForm_KH_WH::TForm_KH_WH(QWidget *parent)
    : ListWindow(QStringLiteral("会员信息管理"), parent),
      m_model(new ListModel(DM->db(), QStringLiteral("BASE_KH"), this)),
      m_panel(new QGroupBox(QStringLiteral("查找参数栏"), this)), m_item(new QComboBox(m_panel)),
      m_value(new QLineEdit(m_panel)), m_type(new QComboBox(m_panel))
{
    resize(1000, 620);
    addButton(QStringLiteral("办卡"), [this] { runEntry(QStringLiteral("会员办卡"), true); });
    addButton(QStringLiteral("修改"), [this] { editCurrent(); });
    // Toggles the panel alone: hiding it here keeps the rows of the last query, whereas
    // leaveQuery() also brings back the full list.
    addButton(QStringLiteral("查找"), [this] { m_panel->setVisible(!m_panel->isVisible()); });
    addButton(QStringLiteral("存款"), [this] { runEntry(QStringLiteral("会员存款续次"), true); });
    addButton(QStringLiteral("改密"), [this] { runEntry(QStringLiteral("会员卡密码修改"), false); });
    addButton(QStringLiteral("补卡"), [this] { runEntry(QStringLiteral("会员补卡"), false); });
    addButton(QStringLiteral("转账"), [this] { runEntry(QStringLiteral("会员卡转账"), false); });
    addButton(QStringLiteral("销卡"), [this] { runEntry(QStringLiteral("会员销卡"), true); });
    addButton(QStringLiteral("挂失"), [this] { runEntry(QStringLiteral("会员卡挂失"), true); });
    addButton(QStringLiteral("激活"), [this] { runEntry(QStringLiteral("会员卡激活"), true); });
    addButton(QStringLiteral("刷新"), [this] {
        Busy busy;
        refresh();
    });
    addPrintButton();
    addExportButton();
    addExitButton();

    auto *panel = new QHBoxLayout(m_panel);
    panel->addWidget(new QLabel(QStringLiteral("查询项目："), m_panel));
    m_item->addItems(MemberSearch::ListItemCaptions());
    panel->addWidget(m_item);
    m_value->setMaxLength(20);
    panel->addWidget(m_value, 1);
    panel->addWidget(m_type, 1);
    // The text field and the type box take turns in the row; the text field shows first and
    // itemChanged() swaps them.
    m_type->hide();
    auto *queryButton = Inputs::Button(QStringLiteral("查询"), m_panel);
    auto *leave = Inputs::Button(QStringLiteral("退出查询"), m_panel);
    panel->addWidget(queryButton);
    panel->addWidget(leave);
    m_panel->hide();
    gridColumn()->insertWidget(0, m_panel);

    MemberSearch::SetupMemberList(*m_model);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    QList<int> sortable;
    for (int c = 0; c < m_model->columnCount(); ++c) sortable << c;
    grid()->setSortableColumns(sortable);
    grid()->setFrozenColumns(6);

    connect(grid(), &ListGrid::rowActivated, this, [this](int) { Guarded([this] { editCurrent(); }); });
    connect(m_item, &QComboBox::currentIndexChanged, this, [this] { itemChanged(); });
    connect(queryButton, &QPushButton::clicked, this, [this] { Guarded([this] { query(); }); });
    connect(m_value, &QLineEdit::returnPressed, this, [this] { Guarded([this] { query(); }); });
    connect(leave, &QPushButton::clicked, this, [this] { Guarded([this] { leaveQuery(); }); });

    Guarded([this] {
        for (const PickList::Item &t : MemberSearch::CardTypeItems(DM->db())) m_type->addItem(t.name, t.code);
        // A combo box selects its first item as soon as one is added; -1 undoes that, so no card
        // type counts as chosen until the user picks one.
        m_type->setCurrentIndex(-1);
        loadAll();
    });
}

void TForm_KH_WH::loadAll()
{
    const auto [sql, values] = MemberSearch::ListStatement();
    m_model->setQuery(sql, values);
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

void TForm_KH_WH::refresh()
{
    // Read before the reload, which may move or drop the current row.
    const int row = grid()->currentRow();
    m_model->reload();
    // Keeps the row number, not the member: with row 9 current and 8 rows left, clamp gives 7, the
    // last one; with no current row, -1 becomes 0. The count is checked first because clamp needs
    // an upper bound that is not below 0.
    if (m_model->rowCount() > 0) grid()->setCurrentRow(std::clamp(row, 0, m_model->rowCount() - 1), 0);
}

void TForm_KH_WH::itemChanged()
{
    const bool byType = m_item->currentIndex() == MemberSearch::ListCardType;
    m_value->setVisible(!byType);
    m_type->setVisible(byType);
}

void TForm_KH_WH::query()
{
    const int item = m_item->currentIndex();
    // A card type is searched by the code stored as the item's data, not by its caption; with
    // nothing chosen the value stays empty.
    const QString value = item == MemberSearch::ListCardType
                              ? (m_type->currentIndex() < 0 ? QString() : m_type->currentData().toString())
                              : m_value->text();
    const auto statement = MemberSearch::ListStatement(item, value);
    // Without a statement there is nothing to run: the message is shown and the rows on screen
    // stay as they are.
    if (!statement) {
        ShowInfo(MemberSearch::EmptyItemText);
        return;
    }
    m_model->setQuery(statement->first, statement->second);
    QHeaderView *header = grid()->view()->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    // Widths are set after the query because they follow the titles of the columns the model
    // holds.
    for (int c = 0; c < m_model->columnCount(); ++c)
        grid()->view()->setColumnWidth(c, MemberSearch::SearchColumnWidth(m_model->columns()[c].title));
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

void TForm_KH_WH::leaveQuery()
{
    m_panel->hide();
    loadAll();
}

void TForm_KH_WH::editCurrent()
{
    const int row = grid()->currentRow();
    // Covers an empty list and a grid without a current row, since the button works in both cases.
    if (row < 0 || row >= m_model->rowCount()) return;
    if (!Entries::has(MemberWindow)) {
        ShowInfo(MainEntries::NotProvidedText(QStringLiteral("修改会员信息")));
        return;
    }
    const QVariantMap inputs{{QStringLiteral("FormMode"), 2},
                             {QStringLiteral("EditMemberCode"), m_model->value(row, QStringLiteral("BM"))},
                             {QStringLiteral("EditCardType"), m_model->value(row, QStringLiteral("HYCARD"))}};
    if (Entries::open(MemberWindow, inputs, {}, this)) refresh();
}

// What Run() did is not looked at: with refreshAfter set, the list is read again even if the entry
// changed nothing.
void TForm_KH_WH::runEntry(const QString &caption, bool refreshAfter)
{
    MainEntries::Run(caption, this);
    if (refreshAfter) refresh();
}
