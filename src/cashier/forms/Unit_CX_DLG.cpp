/*
 * Joins two editable item lists, one per tab, with the promotion's period and switch. Both lists
 * take the same unit pick list but each has its own category picks, grid and category filter. The
 * constructor fills the pick lists, builds the tabs from them and then loads settings and rows.
 * Item rows go through their list's post and cancel, while period and switch live only in the
 * widgets until confirm saves them.
 */
#include "cashier/forms/Unit_CX_DLG.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QDateEdit *makeDate(QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}
} // namespace

// Members are built in the order the class declares them, so the pick lists must stay declared
// before the two item lists that receive them here.
TForm_CX::TForm_CX(QWidget *parent)
    : QDialog(parent), m_pages(new QTabWidget(this)), m_start(makeDate(this)), m_end(makeDate(this)),
      m_on(new QCheckBox(QStringLiteral("启动促销方案"), this)), m_serviceCatPicks(std::make_shared<PickList>()),
      m_productCatPicks(std::make_shared<PickList>()), m_units(std::make_shared<PickList>()),
      m_services(new Promotion::ItemList(DM->db(), Promotion::Kind::Service, m_serviceCatPicks, m_units, this)),
      m_products(new Promotion::ItemList(DM->db(), Promotion::Kind::Product, m_productCatPicks, m_units, this)),
      m_serviceGrid(new ListGrid(this)), m_productGrid(new ListGrid(this)), m_serviceCats(new QComboBox(this)),
      m_productCats(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("促销方案设置"));
    // The item lists already hold these shared pick lists, so they are filled in place rather than
    // replaced. This has to come before makePage, which copies the category items into the combo
    // box once.
    Guarded([this] {
        m_serviceCatPicks->setItems(Pickers::CategoryItems(DM->db(), 1));
        m_productCatPicks->setItems(Pickers::CategoryItems(DM->db(), 2));
        m_units->setItems(Pickers::DictItems(DM->db(), 3));
    });

    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("活动时间："), this));
    head->addWidget(m_start);
    head->addWidget(new QLabel(QStringLiteral("到："), this));
    head->addWidget(m_end);
    head->addSpacing(20);
    head->addWidget(m_on);
    head->addStretch();

    m_pages->addTab(makePage(m_services, m_serviceGrid, m_serviceCats, m_serviceCatPicks), QStringLiteral("服务项目"));
    m_pages->addTab(makePage(m_products, m_productGrid, m_productCats, m_productCatPicks), QStringLiteral("产品"));

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    connect(ok, &QPushButton::clicked, this, [this] { Guarded([this] { confirm(); }); });
    connect(exit, &QPushButton::clicked, this, &TForm_CX::reject);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(exit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);

    const Promotion::Settings s = Promotion::Load();
    m_on->setChecked(s.on);
    m_start->setDate(s.start);
    m_end->setDate(s.end);
    // The empty category is the same value that the "全部类别" entry carries, so the first load
    // matches what the combo boxes show.
    Guarded([this] {
        m_services->load({});
        m_products->load({});
    });
    resize(980, 560);
}

QWidget *TForm_CX::makePage(Promotion::ItemList *list, ListGrid *grid, QComboBox *categories,
                            const std::shared_ptr<PickList> &categoryPicks)
{
    auto *page = new QWidget(this);
    // The first entry added to an empty combo box changes its current index. The box is therefore
    // filled before the signal is connected below; otherwise building the page would already start
    // a load.
    categories->addItem(QStringLiteral("全部类别"), QString());
    for (const PickList::Item &c : categoryPicks->items()) categories->addItem(c.name, c.code);
    categories->setMinimumWidth(140);
    auto *batch = new QPushButton(QStringLiteral("批量设定"), page);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("选择类别："), page));
    bar->addWidget(categories);
    bar->addWidget(batch);
    bar->addStretch();
    grid->setModel(list);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(bar);
    layout->addWidget(grid, 1);

    connect(categories, &QComboBox::currentIndexChanged, this, [list, categories] {
        Guarded([list, categories] { list->load(categories->currentData().toString()); });
    });
    // The list is captured by the connection, so one batchSet serves both pages and changes only
    // the list of the page whose button was clicked.
    connect(batch, &QPushButton::clicked, this, [this, list] { Guarded([this, list] { batchSet(list); }); });
    return page;
}

void TForm_CX::batchSet(Promotion::ItemList *list)
{
    if (!AskYes(QStringLiteral("您是否要批量设定折扣，全部项目折扣一致 ?"))) return;
    list->applyFirstToAll();
}

void TForm_CX::confirm()
{
    // The order matters: if the services do not post, the products are not tried. If either
    // returns false the dialog stays open and the settings are not saved, but service rows posted
    // before a product failure are not taken back.
    if (!m_services->post() || !m_products->post()) return;
    Promotion::Save({m_on->isChecked(), m_start->date(), m_end->date()});
    accept();
}

// QDialog also calls this for Escape and for the window's close button, so the rows in edit are
// cancelled on those ways out too.
void TForm_CX::reject()
{
    // Rows already posted stay written; the row in edit is dropped.
    m_services->cancel();
    m_products->cancel();
    QDialog::reject();
}
