/*
 * Lists the products of one store, either those on stock alert or all of them, in a read-only
 * grid. Two independent button groups hold the choice, and load reads both directly from the
 * buttons, so no separate filter state has to be kept in step. Every switch of a button queries
 * again. Printing and exporting take the rows the grid holds at that time.
 */
#include "catalogue/forms/Unit_KC_TX.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/StockLevels.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "core/forms/Unit_PrintPreview.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>
#include <QTableView>

namespace {
const QString Title = QStringLiteral("库存提醒表");
} // namespace

TForm_CP_KCTX::TForm_CP_KCTX(QWidget *parent)
    : ListWindow(QStringLiteral("库存提醒"), parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_CP"), this)),
      m_alerts(new QRadioButton(QStringLiteral("显示库存报警产品"), this)),
      m_all(new QRadioButton(QStringLiteral("显示全部产品"), this)),
      m_sale(new QRadioButton(QStringLiteral("销售品库"), this)),
      m_consumable(new QRadioButton(QStringLiteral("消耗品库"), this)), m_categories(std::make_shared<PickList>()),
      m_units(std::make_shared<PickList>())
{
    resize(700, 520);
    // Separate groups are needed because radio buttons under one parent exclude each other by
    // default; in a single group, choosing a store would clear the choice of list.
    auto *lists = new QButtonGroup(this);
    lists->addButton(m_alerts);
    lists->addButton(m_all);
    auto *stores = new QButtonGroup(this);
    stores->addButton(m_sale);
    stores->addButton(m_consumable);
    // The defaults are set before the toggled signals are connected, so they do not trigger a
    // query; the constructor does the first load itself at the end.
    m_alerts->setChecked(true);
    m_sale->setChecked(true);
    auto *top = new QHBoxLayout;
    top->addWidget(m_alerts);
    top->addWidget(m_all);
    top->addSpacing(32);
    top->addWidget(m_sale);
    top->addWidget(m_consumable);
    top->addStretch();
    gridColumn()->insertLayout(0, top);

    StockLevels::SetupAlertList(*m_model, m_categories, m_units);
    grid()->setModel(m_model);
    grid()->setReadOnly(true);
    grid()->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    addButton(QStringLiteral("打印"), [this] { printList(); });
    addButton(QStringLiteral("导出"), [this] { exportList(); });
    addExitButton();

    for (QRadioButton *radio : {m_alerts, m_all, m_sale, m_consumable}) {
        // Switching within a group emits toggled twice, once for the button going off and once for
        // the one going on. Reacting only to the second gives one load per switch, and clicking a
        // button that is already checked gives none.
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on) Guarded([this] { load(); });
        });
    }
    // The unit and category lists are filled before the rows are loaded, so the first paint
    // already finds them and no extra repaint is requested.
    Guarded([this] {
        m_units->setItems(CatalogueItems::UnitItems(DM->db()));
        m_categories->setItems(CatalogueItems::CategoryItems(DM->db(), CatalogueItems::Kind::Product));
        load();
    });
}

void TForm_CP_KCTX::load()
{
    // The store is passed as 0 for sale goods and 1 for consumables. With the alert and consumable
    // buttons checked, the call gets 1 and true.
    StockLevels::LoadAlerts(*m_model, m_sale->isChecked() ? 0 : 1, m_alerts->isChecked());
    // Each reload puts the cursor back on the first row; an empty result leaves it alone.
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

void TForm_CP_KCTX::printList()
{
    const GridTexts texts = StockLevels::OutputTexts(Title, DM->ShopName, DM->CurUser, Clock::today());
    PrintListGrid(grid(), texts, this);
}

void TForm_CP_KCTX::exportList()
{
    const GridTexts texts = StockLevels::OutputTexts(Title, DM->ShopName, DM->CurUser, Clock::today());
    ExportListGrid(grid(), texts, this);
}
