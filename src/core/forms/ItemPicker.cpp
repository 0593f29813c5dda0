/*
 * Joins a category tree, two filter boxes and a multi-select grid into one dialog whose lists and
 * picking are left to the subclass. The first show runs prepare(), which loads the pick lists,
 * fills the tree and asks for the first list. After that, a chosen category or typed text becomes
 * a filter that reload() hands to the subclass's load(), and afterLoad() makes the first row
 * current. The event filter routes Enter and Down between the boxes, the tree and the grid.
 */
#include "core/forms/ItemPicker.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The tree item data that holds the category code; the root never gets one, so it reads back as an
// empty string.
constexpr int CodeRole = Qt::UserRole;

bool IsEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}
} // namespace

ItemPicker::ItemPicker(const QString &caption, const QString &treeLabel, const QString &gridLabel, int categoryKind,
                       QWidget *parent)
    : QDialog(parent), m_model(new ListModel(DM->db(), categoryKind == 1 ? QStringLiteral("BASE_FW")
                                                                            : QStringLiteral("BASE_CP"),
                                             this)),
      m_grid(new ListGrid), m_tree(new QTreeWidget), m_splitter(new QSplitter(Qt::Horizontal, this)),
      m_searchRow(new QWidget), m_search(new QLineEdit), m_price(new QLineEdit),
      m_hint(new QLabel(QStringLiteral("可以双击产品记录确定选择，按下 Shift 键可进行多选 。"))),
      m_ok(new QPushButton(QStringLiteral("确定"), this)), m_categoryKind(categoryKind)
{
    setWindowTitle(caption);
    resize(920, 520);

    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(treeLabel, left));
    m_tree->setHeaderHidden(true);
    // The tree is kept fully open: items cannot be expanded or collapsed by hand, and the
    // itemCollapsed connection below reopens one that closes in another way.
    m_tree->setItemsExpandable(false);
    m_tree->setRootIsDecorated(false);
    leftLayout->addWidget(m_tree);
    left->setMinimumWidth(120);

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(gridLabel, right));
    auto *boxes = new QHBoxLayout(m_searchRow);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->addWidget(new QLabel(QStringLiteral("录入编码或拼音简码过滤："), m_searchRow));
    boxes->addWidget(m_search);
    boxes->addSpacing(12);
    boxes->addWidget(new QLabel(QStringLiteral("录入价格过滤："), m_searchRow));
    m_price->setMaximumWidth(90);
    boxes->addWidget(m_price);
    boxes->addStretch();
    rightLayout->addWidget(m_searchRow);
    rightLayout->addWidget(m_grid, 1);
    rightLayout->addWidget(m_hint);

    m_splitter->addWidget(left);
    m_splitter->addWidget(right);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({150, 770});
    m_splitter->setChildrenCollapsible(false);

    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    // Neither button may be auto-default, or Enter in a box would press it instead of going
    // through eventFilter().
    m_ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(buttons);

    m_grid->setModel(m_model);
    m_grid->setReadOnly(true);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Installed after the grid's own filter, so this one sees Enter first.
    m_grid->view()->installEventFilter(this);
    m_search->installEventFilter(this);
    m_tree->installEventFilter(this);

    // The slots run inside Guarded because they may reach the database, and an exception must not
    // leave a Qt slot.
    connect(m_ok, &QPushButton::clicked, this, [this] { Guarded([this] { confirm(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &ListGrid::rowActivated, this, [this] { Guarded([this] { doubleClicked(); }); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { Guarded([this] { categoryChosen(); }); });
    connect(m_tree, &QTreeWidget::itemCollapsed, m_tree, [](QTreeWidgetItem *item) { item->setExpanded(true); });
    // textEdited fires for typing, not for setText(), so code may fill or empty the box without
    // starting a search. The filter holds this box's text alone: typing a code drops an earlier
    // price filter, and the other way round, while the chosen category still applies.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        reload({chosenCategory(), Pickers::ItemFilter::By::Search, text});
    });
    connect(m_price, &QLineEdit::textEdited, this, [this](const QString &text) {
        reload({chosenCategory(), Pickers::ItemFilter::By::Price, text});
    });
}

void ItemPicker::showEvent(QShowEvent *event)
{
    prepare();
    QDialog::showEvent(event);
}

void ItemPicker::prepare()
{
    if (m_prepared) return;
    // Set before the loading, so a dialog hidden and shown again, or one whose loading failed,
    // does not load twice.
    m_prepared = true;
    Guarded([this] {
        m_categories->setItems(Pickers::CategoryItems(DM->db(), m_categoryKind));
        m_units->setItems(Pickers::DictItems(DM->db(), 3));
    });
    // The tree is built from m_categories, so the pick lists must be filled first; the first list
    // comes last, when the root is already the chosen category.
    loadTree();
    firstList();
}

void ItemPicker::loadTree()
{
    // Without the blocker, setCurrentItem() below would reach categoryChosen() and run a query
    // before firstList().
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("全部类别")});
    for (const PickList::Item &c : m_categories->items()) {
        auto *node = new QTreeWidgetItem(root, {c.name});
        node->setData(0, CodeRole, c.code);
    }
    m_tree->expandAll();
    m_tree->setCurrentItem(root);
}

QString ItemPicker::chosenCategory() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    return item ? item->data(0, CodeRole).toString() : QString();
}

void ItemPicker::categoryChosen()
{
    // Choosing a category filters by the category alone; text still standing in the boxes is not
    // applied.
    reload({chosenCategory(), Pickers::ItemFilter::By::Category, QString()});
}

void ItemPicker::reload(const Pickers::ItemFilter &filter)
{
    // A failed statement leaves the list as it was.
    Guarded([&] {
        // When the subclass refuses the text, the list and its current row stay untouched.
        if (load(filter)) afterLoad();
    });
}

void ItemPicker::afterLoad()
{
    if (m_model->rowCount() > 0) m_grid->setCurrentRow(0, 0);
}

// The selection model gives rows in no promised order; picking row 5 and then row 2 returns 2, 5.
// A row counts only when it is selected across its whole width.
QList<int> ItemPicker::selectedRows() const
{
    QList<int> rows;
    if (QItemSelectionModel *s = m_grid->view()->selectionModel())
        for (const QModelIndex &i : s->selectedRows()) rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ItemPicker::currentRow() const
{
    const int r = m_grid->currentRow();
    // Checked against the row count, so callers may use the result as an index into the model
    // without a test beyond -1.
    return r >= 0 && r < m_model->rowCount() ? r : -1;
}

void ItemPicker::searchEnter()
{
    // The one row listed, or of several the current one (the first after
    // each search, or the one moved to); nothing when none is listed.
    m_model->fetchAll();
    // Counted after fetchAll(), so that one row means one match and not the first part of a longer
    // list. A single row is taken even when no row is current; an empty list gives -1.
    const int row = m_model->rowCount() == 1 ? 0 : currentRow();
    if (row >= 0) pickOnly(row);
}

void ItemPicker::gridEnter()
{
    const int r = currentRow();
    // Select without Clear adds to the selection: with rows 2 and 4 selected and row 5 current,
    // confirm() finds 2, 4 and 5. The Rows flag is needed for selectedRows() to count the row.
    if (r >= 0)
        m_grid->view()->selectionModel()->select(m_model->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    confirm();
}

bool ItemPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_search && IsEnter(key)) {
            Guarded([this] { searchEnter(); });
            // The key is used up here, so the dialog does not take Enter for its default button.
            return true;
        }
        if (watched == m_search && key->key() == Qt::Key_Down) {
            m_tree->setFocus();
            return true;
        }
        if (watched == m_tree && IsEnter(key)) {
            m_grid->view()->setFocus();
            return true;
        }
        if (watched == m_grid->view() && IsEnter(key)) {
            Guarded([this] { gridEnter(); });
            return true;
        }
    }
    // Other keys and events keep the handling they had.
    return QDialog::eventFilter(watched, event);
}
