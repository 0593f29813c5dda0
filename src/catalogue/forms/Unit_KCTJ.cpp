/*
 * Shows product stock in a read-only grid, narrowed by a category tree, two store buttons and a
 * text filter. The controls never touch the rows themselves: narrow and filterChanged each copy
 * their part of the choice into m_state, and load hands the whole of m_state to
 * StockLevels::LoadQuery. A part that a handler does not set keeps its last value, so the handlers
 * build on each other's choices. Printing and exporting work on the grid as it currently stands.
 */
#include "catalogue/forms/Unit_KCTJ.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/Categories.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "core/forms/Unit_PrintPreview.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>

namespace {
// Item data role that holds a node's category code, apart from the text shown.
constexpr int CodeRole = Qt::UserRole;
const QString Title = QStringLiteral("库存统计表");
} // namespace

TForm_CP_KCTJ::TForm_CP_KCTJ(QWidget *parent)
    : ListWindow(QStringLiteral("库存查询"), parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_CP"), this)),
      m_tree(new QTreeWidget(this)), m_sale(new QRadioButton(QStringLiteral("销售品库"), this)),
      m_consumable(new QRadioButton(QStringLiteral("消耗品库"), this)), m_filter(new QLineEdit(this)),
      m_categories(std::make_shared<PickList>()), m_units(std::make_shared<PickList>())
{
    resize(800, 560);

    auto *pane = new QWidget(this);
    auto *paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->addWidget(new QLabel(QStringLiteral("产品类别："), pane));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(false);
    paneLayout->addWidget(m_tree);
    pane->setFixedWidth(210);
    setLeftPane(pane);

    auto *stores = new QButtonGroup(this);
    stores->addButton(m_sale);
    stores->addButton(m_consumable);
    m_sale->setChecked(true);
    auto *top = new QHBoxLayout;
    top->addWidget(m_sale);
    top->addWidget(m_consumable);
    top->addSpacing(24);
    top->addWidget(new QLabel(QStringLiteral("录入拼音简码或条码过滤："), this));
    m_filter->setMaximumWidth(200);
    top->addWidget(m_filter);
    top->addStretch();
    gridColumn()->insertLayout(0, top);

    // The two pick lists are handed over empty and shared with this window; openList fills them
    // later through the same pointers.
    StockLevels::SetupQueryList(*m_model, m_categories, m_units);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid()->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    addButton(QStringLiteral("打印"), [this] { printList(); });
    addButton(QStringLiteral("导出"), [this] { exportList(); });
    addExitButton();

    // A click on a store button narrows the list also when the button was
    // already checked.
    for (QRadioButton *radio : {m_sale, m_consumable})
        connect(radio, &QRadioButton::clicked, this, [this] { Guarded([this] { narrow(); }); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { Guarded([this] { narrow(); }); });
    // Reopens a node whenever it collapses, so the categories under the root remain visible.
    connect(m_tree, &QTreeWidget::itemCollapsed, m_tree, [](QTreeWidgetItem *item) { item->setExpanded(true); });
    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString &text) { Guarded([this, text] { filterChanged(text); }); });
    // Comes last, after the model is on the grid and the signals are connected.
    Guarded([this] { openList(); });
}

// The first load uses m_state as it was constructed, not the state of the controls. The pick lists
// are filled after the rows, so the viewport has to be repainted for cells already drawn without
// them.
void TForm_CP_KCTJ::openList()
{
    load();
    buildTree();
    m_units->setItems(CatalogueItems::UnitItems(DM->db()));
    m_categories->setItems(CatalogueItems::CategoryItems(DM->db(), CatalogueItems::Kind::Product));
    grid()->view()->viewport()->update();
}

void TForm_CP_KCTJ::buildTree()
{
    // clear and setCurrentItem would otherwise emit currentItemChanged, and each one would run
    // narrow and query again while the tree is being rebuilt.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    // The root gets no CodeRole value, so selectedCategory reads an empty string from it, the same
    // as when no node is current.
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("全部类别")});
    for (const Categories::Category &c : Categories::Load(DM->db(), Categories::Product)) {
        auto *node = new QTreeWidgetItem(root, {QStringLiteral("编码:") + c.code + QLatin1Char(' ') + c.name});
        node->setData(0, CodeRole, c.code);
    }
    m_tree->expandAll();
    m_tree->setCurrentItem(root);
}

QString TForm_CP_KCTJ::selectedCategory() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    return item ? item->data(0, CodeRole).toString() : QString();
}

// Refreshes store and category but keeps text and textCategory. Switching to the consumable store
// while "ab" is in the filter box sets store to 1 and leaves text at "ab".
void TForm_CP_KCTJ::narrow()
{
    m_state.store = m_sale->isChecked() ? 0 : 1;
    m_state.category = selectedCategory();
    load();
}

// textCategory records the category that was selected when the text last changed. If "ab" is typed
// under category 01 and category 02 is then clicked, textCategory is still 01 while category
// becomes 02, until the text changes again.
void TForm_CP_KCTJ::filterChanged(const QString &text)
{
    m_state.text = text;
    m_state.textCategory = selectedCategory();
    load();
}

// The cursor goes to the first row only after a successful load that returned rows. After a
// failure it keeps its place in the old list.
void TForm_CP_KCTJ::load()
{
    // A failed load leaves the list as it was.
    if (StockLevels::LoadQuery(*m_model, m_state) && m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

void TForm_CP_KCTJ::printList()
{
    const GridTexts texts = StockLevels::OutputTexts(Title, DM->ShopName, DM->CurUser, Clock::today());
    // The printout takes the title and the two head texts and blanks the last two; the export
    // passes all five on.
    PrintListGrid(grid(), GridTexts{texts.title, texts.head1, texts.head2, QString(), QString()}, this);
}

void TForm_CP_KCTJ::exportList()
{
    const GridTexts texts = StockLevels::OutputTexts(Title, DM->ShopName, DM->CurUser, Clock::today());
    ExportListGrid(grid(), texts, this);
}
