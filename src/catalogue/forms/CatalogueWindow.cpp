/*
 * Runs the list window for service items or products, with one ListModel behind both the grid and
 * the edit dialog. Choosing a category or store builds a filter that load() passes on, while the
 * disabled-items box loads across all categories and stores. Adding and editing hand a row index
 * to a dialog, and the model's pending change is cancelled unless the dialog reports acceptance.
 * The category and unit pick lists are shared with the list's setup, so they can be refilled
 * without setting up the columns again.
 */
#include "catalogue/forms/CatalogueWindow.h"

#include "catalogue/Products.h"
#include "catalogue/ServiceItems.h"
#include "catalogue/forms/CategoryPane.h"
#include "catalogue/forms/Unit_CPSET.h"
#include "catalogue/forms/Unit_FW.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "core/forms/Unit_PrintPreview.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>

using CatalogueItems::Kind;

namespace {
constexpr int FrozenColumns = 4;
}

CatalogueWindow::CatalogueWindow(Kind kind, const QString &caption, QWidget *parent)
    : ListWindow(caption, parent), m_kind(kind),
      m_model(new ListModel(DM->db(), kind == Kind::Service ? QStringLiteral("BASE_FW") : QStringLiteral("BASE_CP"), this)),
      m_pane(new CategoryPane(kind == Kind::Service ? 1 : 2,
                              kind == Kind::Service ? QStringLiteral("服务项目类别：") : QStringLiteral("产品类别："), this)),
      m_showDisabled(new QCheckBox(QStringLiteral("显示已停用项目"), this)), m_categories(std::make_shared<PickList>()),
      m_units(std::make_shared<PickList>())
{
    setLeftPane(m_pane);
    // Wide enough for every column beside the category pane.
    resize(kind == Kind::Service ? 1000 : 1265, 620);
    if (kind == Kind::Service) {
        ServiceItems::SetupList(*m_model, m_categories, m_units);
    } else {
        Products::SetupList(*m_model, m_categories, m_units);
        auto *band = new QLabel(QStringLiteral("产品"), this);
        band->setStyleSheet(QStringLiteral("font-weight:bold; font-size:14pt; padding:4px;"));
        // The band goes above everything else, which needs a box layout; with another kind of
        // layout it is simply not placed.
        if (auto *outer = qobject_cast<QBoxLayout *>(layout())) outer->insertWidget(0, band);
        m_sale = new QRadioButton(QStringLiteral("销售品库"), this);
        m_consumable = new QRadioButton(QStringLiteral("消耗品库"), this);
        m_sale->setChecked(true);
        auto *stores = new QHBoxLayout;
        stores->addWidget(m_sale);
        stores->addWidget(m_consumable);
        stores->addStretch();
        gridColumn()->insertLayout(0, stores);
        // Switching stores toggles both buttons, one off and one on. Reacting only to the one
        // turned on gives a single load per switch. The initial setChecked() comes before these
        // connections and so loads nothing.
        for (QRadioButton *radio : {m_sale, m_consumable}) {
            connect(radio, &QRadioButton::toggled, this, [this](bool on) {
                if (on) Guarded([this] { listChosen(); });
            });
        }
    }
    gridColumn()->addWidget(m_showDisabled);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    // The whole row is highlighted: the one "修改" and "删除" act on.
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid()->setFrozenColumns(FrozenColumns);
    // "编码" and the price sort the loaded rows.
    grid()->setSortableColumns({0, 5});

    addButton(QStringLiteral("增加"), [this] { addItem(); });
    addButton(QStringLiteral("删除"), [this] { deleteItem(); });
    addButton(QStringLiteral("修改"), [this] { editItem(); });
    addButton(QStringLiteral("打印"), [this] { PrintListGrid(grid(), this->caption(), QStringLiteral(" "), this); });
    addButton(QStringLiteral("导出"), [this] { exportList(); });
    addExitButton();

    connect(grid(), &ListGrid::rowActivated, this, [this] { Guarded([this] { editItem(); }); });
    connect(m_pane, &CategoryPane::categorySelected, this, [this] { Guarded([this] { listChosen(); }); });
    connect(m_pane, &CategoryPane::categoriesChanged, this, [this] { Guarded([this] { refreshCategories(); }); });
    connect(m_showDisabled, &QCheckBox::toggled, this, [this](bool on) { Guarded([this, on] { showDisabledToggled(on); }); });
    // Comes last because the first load needs the model's columns, the pane and the connections in
    // place.
    Guarded([this] { openList(); });
}

void CatalogueWindow::openList()
{
    // The first list covers every category (and both stores).
    const bool show = CatalogueItems::ShowDisabled(m_kind);
    {
        // Without the blocker, setting the box would run showDisabledToggled(), which loads the
        // list and stores the setting again.
        const QSignalBlocker block(m_showDisabled);
        m_showDisabled->setChecked(show);
    }
    load({QString(), std::nullopt, show});
    // The tree's own signals are blocked while it fills, so this does not start a second load
    // through categorySelected.
    m_pane->LoadCategoryTree();
    m_units->setItems(CatalogueItems::UnitItems(DM->db()));
    refreshCategories();
}

CatalogueItems::ListFilter CatalogueWindow::chosenFilter() const
{
    CatalogueItems::ListFilter filter;
    filter.category = m_pane->selectedCode();
    // The store buttons exist only for products and are null for services, so the kind must be
    // tested first. The numbers 0 and 1 match the codes of the item dialog's BXH box; services
    // leave the store unset.
    if (m_kind == Kind::Product) filter.store = m_sale->isChecked() ? 0 : 1;
    filter.showDisabled = CatalogueItems::ShowDisabled(m_kind);
    return filter;
}

void CatalogueWindow::listChosen()
{
    // The stored setting decides, not the box. The box is then brought in line silently, as a
    // signal would load every category before the chosen one.
    const CatalogueItems::ListFilter filter = chosenFilter();
    {
        const QSignalBlocker block(m_showDisabled);
        m_showDisabled->setChecked(filter.showDisabled);
    }
    load(filter);
}

void CatalogueWindow::showDisabledToggled(bool show)
{
    // Whatever node is chosen, the list then covers every category and store.
    load({QString(), std::nullopt, show});
    CatalogueItems::SetShowDisabled(m_kind, show);
}

void CatalogueWindow::load(const CatalogueItems::ListFilter &filter)
{
    CatalogueItems::Load(*m_model, m_kind, filter);
    // "修改" and "删除" act on the highlighted row: the first one after a load.
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

void CatalogueWindow::refreshCategories()
{
    // The pick list is refilled in place, which changes no row, so the grid has to be told to
    // repaint its category names.
    m_categories->setItems(CatalogueItems::CategoryItems(DM->db(), m_kind));
    grid()->view()->viewport()->update();
}

int CatalogueWindow::runDialog(int row, bool existing)
{
    std::unique_ptr<ItemDialog> dialog;
    if (m_kind == Kind::Service) dialog = std::make_unique<TForm_FW>(m_model, row, this);
    else dialog = std::make_unique<TForm_CPSET>(m_model, row, this);
    // Both values must be set before the dialog runs, because ItemDialog::prepare() reads them
    // once, when it fills the boxes. An empty category, from the root node, leaves a new item
    // without one.
    dialog->DefaultCategory = m_pane->selectedCode();
    dialog->EditExisting = existing ? 1 : 0;
    return RunDialog ? RunDialog(*dialog) : dialog->exec();
}

void CatalogueWindow::addItem()
{
    // Has to come before append(), so that the store is known when the new row is made.
    if (m_kind == Kind::Product) Products::SetNewStore(*m_model, m_sale->isChecked() ? 0 : 1);
    const int r = m_model->append();
    // Returns before the guard exists, as there is no new row to cancel.
    if (r < 0) return;
    bool accepted = false;
    // The new row leaves the list unless the dialog wrote it.
    const auto drop = qScopeGuard([&] {
        // An exception from the dialog also ends here, since accepted is still false.
        if (!accepted) m_model->cancel();
    });
    grid()->setCurrentRow(r, 0);
    accepted = runDialog(r, false) == QDialog::Accepted;
}

void CatalogueWindow::editItem()
{
    const int r = grid()->currentRow();
    // An empty list or a missing selection leaves no usable row, and the index goes straight to
    // the model.
    if (r < 0 || r >= m_model->rowCount()) return;
    // Kept because the reload below can move the row, so its index no longer identifies the item.
    const QVariant id = m_model->value(r, QStringLiteral("ID"));
    bool accepted = false;
    const auto drop = qScopeGuard([&] {
        if (!accepted) m_model->cancel();
    });
    accepted = runDialog(r, true) == QDialog::Accepted;
    if (!accepted) return;
    m_model->reload();
    // The search covers only rows already fetched, so all are fetched first. An item that the edit
    // has moved out of the current filter is not found, and no row is then selected here.
    m_model->fetchAll();
    for (int i = 0; i < m_model->rowCount(); ++i) {
        if (m_model->value(i, QStringLiteral("ID")) == id) {
            grid()->setCurrentRow(i, 0);
            break;
        }
    }
}

void CatalogueWindow::deleteItem()
{
    const int r = grid()->currentRow();
    // Same range test as in editItem(), so nothing happens when no row is selected.
    if (r < 0 || r >= m_model->rowCount()) return;
    m_model->removeAsk(r);
}

void CatalogueWindow::exportList()
{
    const GridTexts texts = CatalogueItems::ExportTexts(caption(), DM->ShopName, DM->CurUser, Clock::today());
    ExportListGrid(grid(), texts, this);
}
