/*
 * Runs the commission settings dialog: five pages of items or tiers on top, and below them one
 * panel of cash and card rates that the pages share. Choosing a row leads through rowChosen() and
 * currentKey() to loadFor(), which points the rate models at that row. The page number is the
 * common index of m_upperModels, m_upper, m_pageButtons and PageTitles, so these must stay in the
 * same order. m_loading silences row changes while code refills a grid, and the code then calls
 * rowChosen() itself. Closing passes through done(), which asks about unsaved changes in all seven
 * models.
 */
#include "staff/forms/Unit_BASE_YGTCSET.h"

#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "core/forms/ListWindow.h"
#include "staff/forms/Unit_LJ_Set.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

using namespace Commissions;

namespace {
const QString Help = QStringLiteral(
    "使用说明：首先选定提成项目，添加此项目的提成员工职务，然后设置提成方式和提成比例即可 。\r固定提成单位为元，"
    "提成比例：例如 10 为 10% 。在这里可以设定不同会员卡，不同服务项目及产品的提成。\r批量提成设定："
    "需要您首先设置好第一个服务项目或产品提成 即可使用。");
// Indexed by page number, so the order must match m_upperModels and the page constants.
const QStringList PageTitles{QStringLiteral("服务提成"), QStringLiteral("销售产品提成"), QStringLiteral("会员卡提成"),
                             QStringLiteral("累进提成"), QStringLiteral("店营业额提成")};
// The tab positions follow the order of the addTab() calls in buildLowerPanel(): cash first, then
// card.
constexpr int CashTab = 0;
constexpr int CardTab = 1;

QPushButton *plainButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    // Push buttons in a QDialog are auto-default, so Enter pressed in a field could click one of
    // them; this turns that off.
    b->setAutoDefault(false);
    return b;
}
} // namespace

TForm_BASE_YGTCSET::TForm_BASE_YGTCSET(QWidget *parent)
    : QDialog(parent), m_services(new ItemModel(DM->db(), ItemModel::Kind::Services, this)),
      m_products(new ItemModel(DM->db(), ItemModel::Kind::Products, this)),
      m_cardTypes(new ItemModel(DM->db(), ItemModel::Kind::CardTypes, this)),
      m_progressive(new ProgressiveModel(DM->db(), this)), m_turnover(new TurnoverModel(DM->db(), this)),
      m_cash(new CashRateModel(DM->db(), this)), m_card(new CardRateModel(DM->db(), this))
{
    setWindowTitle(QStringLiteral("员工提成设置"));
    resize(1000, 700);
    // Filled before the pages are built, because buildItemPage() and buildTierPage() take their
    // model from here.
    m_upperModels = {m_services, m_products, m_cardTypes, m_progressive, m_turnover};
    // addPageButton() appends to the entry of its page, so the five lists must exist before the
    // first page is built.
    m_pageButtons.resize(5);

    auto *outer = new QVBoxLayout(this);
    m_title = new QLabel(this);
    QFont f = m_title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    m_title->setFont(f);
    outer->addWidget(m_title);
    m_pages = new QTabWidget(this);
    // The pages must be built in ascending order: each one appends its grid to m_upper, and only
    // this order makes the grid's index equal the page number.
    for (int p = ServicePage; p <= TurnoverPage; ++p) {
        QWidget *page = p <= ProductPage || p == CardPage ? buildItemPage(p) : buildTierPage(p);
        m_pages->addTab(page, PageTitles[p]);
    }
    outer->addWidget(m_pages, 3);
    outer->addWidget(buildLowerPanel(), 2);

    auto *foot = new QHBoxLayout;
    // The help text separates its paragraphs with carriage returns, which are turned into the line
    // feeds a label breaks at.
    auto *help = new QLabel(QString(Help).replace(QLatin1Char('\r'), QLatin1Char('\n')), this);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color:#1f4e9c;"));
    foot->addWidget(help, 1);
    auto *quit = plainButton(QStringLiteral("退出"), this);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    foot->addWidget(quit, 0, Qt::AlignBottom);
    outer->addLayout(foot);

    // The names, card types and positions are loaded first, and the category boxes are filled
    // before loadItems() reads their current entry.
    Guarded([this] {
        m_services->loadNames();
        m_products->loadNames();
        m_progressive->loadNames();
        m_card->setCardTypes(CardTypeItems(DM->db()));
        m_card->setPositions(PositionItems(DM->db(), true));
        for (const PickList::Item &p : PositionItems(DM->db(), false)) {
            auto *item = new QListWidgetItem(p.name, m_positionList);
            item->setData(Qt::UserRole, p.code);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        for (int page : {ServicePage, ProductPage}) {
            QComboBox *box = categoryBox(page);
            // The first entry carries an empty code, which loadItems() hands to the model
            // unchanged.
            box->addItem(QStringLiteral("全部类别"), QString());
            for (const PickList::Item &c : CategoryItems(DM->db(), page == ServicePage ? 1 : 2))
                box->addItem(c.name, c.code);
        }
        for (int page = ServicePage; page <= TurnoverPage; ++page) loadItems(page);
    });
    readSwitches();
    // Connected only after the first load, so building and filling the pages does not run
    // pageShown().
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) { Guarded([this, page] { pageShown(page); }); });
    m_pages->setCurrentIndex(ServicePage);
    // setCurrentIndex() emits no signal when the page is already current, so the first display is
    // set up by hand.
    Guarded([this] { pageShown(ServicePage); });
}

TForm_BASE_YGTCSET::~TForm_BASE_YGTCSET() = default;

// Finds a button by its visible caption, so a changed caption also changes the key callers must
// use. Gives null for a page out of range or a caption that page does not have, such as the batch
// button on the card page.
QPushButton *TForm_BASE_YGTCSET::pageButton(int page, const QString &text) const
{
    if (page < 0 || page >= m_pageButtons.size()) return nullptr;
    for (QPushButton *b : m_pageButtons[page])
        if (b->text() == text) return b;
    return nullptr;
}

// Registers the button under its page for pageButton() and runs the action through Guarded, so the
// actions passed in need no wrapper of their own.
QPushButton *TForm_BASE_YGTCSET::addPageButton(int page, QLayout *row, const QString &text, std::function<void()> action)
{
    auto *b = plainButton(text, this);
    row->addWidget(b);
    m_pageButtons[page].append(b);
    connect(b, &QPushButton::clicked, this, [action] { Guarded(action); });
    return b;
}

// ---- pages -----------------------------------------------------------------------------------------

QWidget *TForm_BASE_YGTCSET::buildItemPage(int page)
{
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    auto *row = new QHBoxLayout;
    if (page != CardPage) {
        auto *box = new QComboBox(w);
        box->setMinimumWidth(140);
        (page == ServicePage ? m_serviceCategory : m_productCategory) = box;
        row->addWidget(new QLabel(page == ServicePage ? QStringLiteral("选择服务类别：") : QStringLiteral("选择产品类别："), w));
        row->addWidget(box);
        // activated comes only from a choice by the user, so filling the box in the constructor
        // does not trigger a load.
        connect(box, &QComboBox::activated, this, [this, page] { Guarded([this, page] { loadItems(page); }); });
    }
    row->addStretch();
    if (page != CardPage) addPageButton(page, row, QStringLiteral("批量设定"), [this] { batchSet(); });
    ListModel *model = m_upperModels[page];
    addPageButton(page, row, QStringLiteral("保存"), [model] { model->save(); });
    v->addLayout(row);

    auto *grid = new ListGrid(w);
    // The model goes in before the connection below, since a view gets its selection model
    // together with its model.
    grid->setModel(model);
    m_upper.append(grid);
    v->addWidget(grid, 1);
    // While m_loading is set the row change is ignored; the method that set it calls rowChosen()
    // once at the end, instead of the rates being read for each intermediate row.
    connect(grid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, page] {
        if (!m_loading) Guarded([this, page] { rowChosen(page); });
    });
    if (page != CardPage) v->addWidget(buildSwitches(page));
    return w;
}

QWidget *TForm_BASE_YGTCSET::buildTierPage(int page)
{
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    auto *row = new QHBoxLayout;
    ListModel *model = m_upperModels[page];
    if (page == ProgressivePage) {
        addPageButton(page, row, QStringLiteral("增加"), [this] { addTier(); });
    } else {
        // A turnover tier is typed straight into the grid: the new row becomes current and its
        // first cell opens for editing. Progressive tiers go through a dialog instead, see
        // addTier(). A negative index means no row was added, so there is nothing to edit.
        addPageButton(page, row, QStringLiteral("增加"), [this] {
            const int r = m_turnover->append();
            if (r >= 0) {
                m_upper[TurnoverPage]->setCurrentRow(r, 0);
                m_upper[TurnoverPage]->view()->edit(m_turnover->index(r, 0));
            }
        });
    }
    addPageButton(page, row, QStringLiteral("删除"), [this] { deleteTier(); });
    addPageButton(page, row, QStringLiteral("保存"), [this, model] {
        // The key is read again after saving, because a tier whose ID is still null has an empty
        // key and so no rates of its own.
        model->save();
        rowChosen(m_pages->currentIndex());
    });
    if (page == ProgressivePage) addPageButton(page, row, QStringLiteral("修改"), [this] { editTier(); });
    row->addStretch();
    v->addLayout(row);
    auto *grid = new ListGrid(w);
    grid->setModel(model);
    m_upper.append(grid);
    v->addWidget(grid, 1);
    connect(grid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, page] {
        if (!m_loading) Guarded([this, page] { rowChosen(page); });
    });
    if (page == ProgressivePage) {
        connect(grid, &ListGrid::rowActivated, this, [this] { Guarded([this] { editTier(); }); });
    }
    return w;
}

// Called once for the service page and once for the product page, and each call fills that page's
// member pointers. readSwitches() uses the pointers of both, so it can run only after both pages
// are built. The consumables box exists on the service page alone.
QWidget *TForm_BASE_YGTCSET::buildSwitches(int page)
{
    auto *w = new QWidget(this);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    auto *box = new QGroupBox(w);
    auto *bh = new QHBoxLayout(box);
    auto *cost = new QCheckBox(page == ServicePage ? QStringLiteral("服务业绩扣成本后提成")
                                                   : QStringLiteral("产品业绩扣成本后提成"),
                               box);
    auto *before = new QRadioButton(QStringLiteral("折前扣"), box);
    auto *after = new QRadioButton(QStringLiteral("折后扣"), box);
    auto *group = new QButtonGroup(box);
    group->addButton(before);
    group->addButton(after);
    bh->addWidget(cost);
    bh->addSpacing(12);
    bh->addWidget(before);
    bh->addWidget(after);
    h->addWidget(box);
    if (page == ServicePage) {
        m_serviceCost = cost;
        m_serviceBefore = before;
        m_serviceAfter = after;
        m_consumables = new QCheckBox(QStringLiteral("员工业绩扣消耗材料后提成"), w);
        h->addWidget(m_consumables);
        connect(m_consumables, &QCheckBox::clicked, this, [this] { Guarded([this] { storeSwitches(); }); });
    } else {
        m_productCost = cost;
        m_productBefore = before;
        m_productAfter = after;
    }
    h->addStretch();
    // clicked is used because setChecked() does not emit it: readSwitches() can set the boxes
    // without writing the same values back.
    connect(cost, &QCheckBox::clicked, this, [this] { Guarded([this] { storeSwitches(); }); });
    connect(before, &QRadioButton::clicked, this, [this] { Guarded([this] { storeSwitches(); }); });
    connect(after, &QRadioButton::clicked, this, [this] { Guarded([this] { storeSwitches(); }); });
    return w;
}

QWidget *TForm_BASE_YGTCSET::buildLowerPanel()
{
    m_lower = new QWidget(this);
    auto *h = new QHBoxLayout(m_lower);
    h->setContentsMargins(0, 0, 0, 0);
    m_lowerBox = new QGroupBox(QStringLiteral("会员卡、销售产品无需按工种提成,请直接在提成栏填写。"), m_lower);
    auto *bv = new QVBoxLayout(m_lowerBox);
    m_rateTabs = new QTabWidget(m_lowerBox);
    bv->addWidget(m_rateTabs);
    h->addWidget(m_lowerBox, 1);

    // Builds one rate tab and hands its grid back through the pointer argument. Each button gets
    // its caption as object name, which is how the `on` helper below finds it.
    auto tab = [this](ListModel *model, ListGrid **grid, const QStringList &buttons) {
        auto *w = new QWidget(m_rateTabs);
        auto *v = new QVBoxLayout(w);
        auto *row = new QHBoxLayout;
        for (const QString &text : buttons) {
            auto *b = plainButton(text, w);
            b->setObjectName(text);
            row->addWidget(b);
        }
        row->addStretch();
        v->addLayout(row);
        *grid = new ListGrid(w);
        (*grid)->setModel(model);
        v->addWidget(*grid, 1);
        return w;
    };
    QWidget *cashTab = tab(m_cash, &m_cashGrid, {QStringLiteral("删除"), QStringLiteral("保存")});
    QWidget *cardTab = tab(m_card, &m_cardGrid, {QStringLiteral("删除"), QStringLiteral("保存"), QStringLiteral("增加")});
    m_rateTabs->addTab(cashTab, QStringLiteral("员工现金提成"));
    m_rateTabs->addTab(cardTab, QStringLiteral("员工划卡提成"));
    auto on = [this](QWidget *tabPage, const QString &text, std::function<void()> action) {
        // The search starts at the tab page because both tabs have buttons with the same captions;
        // searching from the panel could return the wrong one. The caption must be one of those
        // passed to `tab` for that page.
        connect(tabPage->findChild<QPushButton *>(text), &QPushButton::clicked, this, [action] { Guarded(action); });
    };
    on(cashTab, QStringLiteral("删除"), [this] { m_cash->deleteRow(m_cashGrid->currentRow()); });
    on(cashTab, QStringLiteral("保存"), [this] { m_cash->save(); });
    on(cardTab, QStringLiteral("删除"), [this] { m_card->deleteRow(m_cardGrid->currentRow()); });
    on(cardTab, QStringLiteral("保存"), [this] { m_card->save(); });
    on(cardTab, QStringLiteral("增加"), [this] {
        const int r = m_card->addRow();
        if (r >= 0) m_cardGrid->setCurrentRow(r, m_pages->currentIndex() == ServicePage ? 0 : 1);
    });

    m_chooser = new QGroupBox(QStringLiteral("选择参与提成的员工职位"), m_lower);
    auto *cv = new QVBoxLayout(m_chooser);
    m_positionList = new QListWidget(m_chooser);
    cv->addWidget(m_positionList, 1);
    auto *add = plainButton(QStringLiteral("点击增加参与提成的员工"), m_chooser);
    cv->addWidget(add);
    connect(add, &QPushButton::clicked, this, [this] { Guarded([this] { addPositions(); }); });
    m_chooser->setFixedWidth(200);
    h->addWidget(m_chooser);
    return m_lower;
}

// ---- loading -------------------------------------------------------------------------------------

void TForm_BASE_YGTCSET::loadItems(int page)
{
    // Set for the whole refill, so that neither the load nor the jump to the first row reaches
    // rowChosen() through the selection signal. The rates are then loaded once, and only if this
    // page is the visible one.
    m_loading = true;
    switch (page) {
    case ServicePage:
    case ProductPage:
        // The cast holds because the first two entries of m_upperModels are the service and
        // product ItemModels.
        static_cast<ItemModel *>(m_upperModels[page])->load(categoryBox(page)->currentData().toString());
        break;
    case CardPage:
        m_cardTypes->load();
        break;
    case ProgressivePage:
        m_progressive->load();
        break;
    case TurnoverPage:
        m_turnover->load();
        break;
    }
    if (m_upperModels[page]->rowCount() > 0) m_upper[page]->setCurrentRow(0);
    m_loading = false;
    if (page == m_pages->currentIndex()) rowChosen(page);
}

// Gives the key under which the rates of the current row are kept: the numeric ID for the two tier
// pages, so an ID of 12 becomes "12", and BM for the others. It is empty when no row is current or
// when a tier has no ID yet.
QString TForm_BASE_YGTCSET::currentKey(int page) const
{
    const int r = m_upper[page]->currentRow();
    ListModel *model = m_upperModels[page];
    if (r < 0 || r >= model->rowCount()) return {};
    if (page == ProgressivePage || page == TurnoverPage) {
        const QVariant id = model->value(r, QStringLiteral("ID"));
        return id.isNull() ? QString() : QString::number(id.toLongLong());
    }
    return model->value(r, QStringLiteral("BM")).toString();
}

void TForm_BASE_YGTCSET::rowChosen(int page)
{
    // The rate models are shared by the pages, so a row change on a page that is not shown must
    // not replace the rates on display.
    if (page != m_pages->currentIndex()) return;
    const QString key = currentKey(page);
    switch (page) {
    case ServicePage:
        m_cash->loadFor(ServiceRate, key);
        m_card->loadFor(ServiceCardRate, key);
        break;
    case ProductPage:
        m_card->loadFor(ProductCardRate, key);
        break;
    case ProgressivePage:
        m_cash->loadFor(ProgressiveRate, key);
        break;
    case TurnoverPage:
        m_cash->loadFor(TurnoverRate, key);
        break;
    // The card page has no rates in the lower panel, which pageShown() hides there.
    default:
        break;
    }
}

// Sets up the lower panel for a page. Both rate models are first pointed at an empty key, then the
// tabs, columns and positions are switched, and rowChosen() comes last to load the rates of the
// current row into the finished layout.
void TForm_BASE_YGTCSET::pageShown(int page)
{
    m_title->setText(QStringLiteral("当前提成项目 - ") + PageTitles.value(page));
    m_cash->loadFor(ServiceRate, QString());
    m_card->loadFor(page == ProductPage ? ProductCardRate : ServiceCardRate, QString());
    m_lower->setVisible(page != CardPage);
    // The service page shows both tabs, the product page only the card tab, and the two tier pages
    // only the cash tab. The current tab set below is one that stays visible in each of these
    // cases.
    m_rateTabs->setTabVisible(CashTab, page != ProductPage);
    m_rateTabs->setTabVisible(CardTab, page == ServicePage || page == ProductPage);
    m_rateTabs->setTabText(CashTab, page == ServicePage ? QStringLiteral("员工现金提成") : QStringLiteral("员工提成"));
    m_rateTabs->setCurrentIndex(page == ProductPage ? CardTab : CashTab);
    // These are the same three pages that addPositions() accepts; a change to one list belongs in
    // the other too.
    m_chooser->setVisible(page == ServicePage || page == ProgressivePage || page == TurnoverPage);
    m_cash->setVisitColumns(page == ServicePage);
    m_cash->setPositions(PositionItems(DM->db(), page == ServicePage));
    rowChosen(page);
}

// ---- handlers ------------------------------------------------------------------------------------

void TForm_BASE_YGTCSET::addPositions()
{
    const int page = m_pages->currentIndex();
    if (page != ServicePage && page != ProgressivePage && page != TurnoverPage) return;
    QStringList codes;
    for (int i = 0; i < m_positionList->count(); ++i) {
        QListWidgetItem *item = m_positionList->item(i);
        if (item->checkState() == Qt::Checked) codes << item->data(Qt::UserRole).toString();
    }
    // Positions can be added only to a chosen item, so an empty item code ends it here, as does a
    // list with nothing ticked. The ticks are left in place afterwards, so the same set can be
    // used for the next item.
    if (codes.isEmpty() || m_cash->itemCode().isEmpty()) return;
    m_cash->addPositions(codes);
}

// Applies one setting to many items after a confirmation. The services are handled through their
// model alone, while the products also get the category chosen in the box.
void TForm_BASE_YGTCSET::batchSet()
{
    const int page = m_pages->currentIndex();
    if (page != ServicePage && page != ProductPage) return;
    if (!AskYes(QStringLiteral("您是否要批量设定提成，全部项目提成一致 ?"))) return;
    m_loading = true;
    const int r = m_upper[page]->currentRow();
    if (page == ServicePage) BatchServices(*m_services);
    else BatchProducts(*m_products, categoryBox(page)->currentData().toString());
    // Returns to the row that was current, clamped to the rows there are now: row 5 of a list that
    // has only 4 rows left becomes row 3, and -1 for no current row becomes 0.
    if (m_upperModels[page]->rowCount() > 0) m_upper[page]->setCurrentRow(qBound(0, r, m_upperModels[page]->rowCount() - 1));
    m_loading = false;
    rowChosen(page);
}

// The empty row is appended before the dialog opens, so each way out has to settle it: accepted
// values are written into it and saved, a cancelled dialog takes it back through cancelRow(). The
// reload at the end runs in both cases and selects the first row.
void TForm_BASE_YGTCSET::addTier()
{
    const int r = m_progressive->append();
    if (r < 0) return;
    TForm_LJ_Set dialog(this);
    dialog.Subject = 1;
    if (dialog.run() == QDialog::Accepted) {
        // toLongLong() gives 0 for text that is not a whole number, an empty one included.
        m_progressive->setValue(r, QStringLiteral("YJ_ST"), dialog.LowerText.toLongLong());
        m_progressive->setValue(r, QStringLiteral("YJ_ED"), dialog.UpperText.toLongLong());
        m_progressive->setValue(r, QStringLiteral("LB"), dialog.Subject);
        m_progressive->setValue(r, QStringLiteral("TLB"), dialog.CategoryKey);
        m_progressive->save();
    } else {
        m_progressive->cancelRow(r);
    }
    loadItems(ProgressivePage);
}

void TForm_BASE_YGTCSET::editTier()
{
    const int r = m_upper[ProgressivePage]->currentRow();
    if (r < 0 || r >= m_progressive->rowCount()) return;
    // Turns a stored bound into text for the dialog: a null stays empty instead of appearing as 0,
    // and 5000 becomes "5000" without decimals.
    auto text = [&](const char *field) {
        const QVariant v = m_progressive->value(r, QLatin1String(field));
        return v.isNull() ? QString() : QString::number(v.toLongLong());
    };
    TForm_LJ_Set dialog(this);
    dialog.LowerText = text("YJ_ST");
    dialog.UpperText = text("YJ_ED");
    dialog.Subject = m_progressive->value(r, QStringLiteral("LB")).toInt();
    dialog.CategoryKey = m_progressive->value(r, QStringLiteral("TLB")).toString();
    // Set only when an existing tier is edited; addTier() leaves it at its default.
    dialog.TierId = m_progressive->value(r, QStringLiteral("ID"));
    if (dialog.run() != QDialog::Accepted) {
        m_progressive->cancelRow(r);
        return;
    }
    m_progressive->setValue(r, QStringLiteral("YJ_ST"), dialog.LowerText.toLongLong());
    m_progressive->setValue(r, QStringLiteral("YJ_ED"), dialog.UpperText.toLongLong());
    m_progressive->setValue(r, QStringLiteral("LB"), dialog.Subject);
    m_progressive->setValue(r, QStringLiteral("TLB"), dialog.CategoryKey);
    // The row is saved only after post() has accepted it; a refused one goes to cancelRow().
    if (!m_progressive->post()) m_progressive->cancelRow(r);
    else m_progressive->save();
}

// Deletes the tier at once, without waiting for the save button. The database comes first, so an
// exception there leaves the row in the grid.
void TForm_BASE_YGTCSET::deleteTier()
{
    const int page = m_pages->currentIndex();
    if (page != ProgressivePage && page != TurnoverPage) return;
    ListModel *model = m_upperModels[page];
    const int r = m_upper[page]->currentRow();
    if (r < 0 || r >= model->rowCount()) return;
    if (!AskYes(page == ProgressivePage ? QStringLiteral("您是否要删除此提成？") : QStringLiteral("您是否要删除此区间提成？")))
        return;
    const QVariant id = model->value(r, QStringLiteral("ID"));
    // A row without an ID has nothing to address in the database and is only taken out of the
    // grid.
    if (!id.isNull()) {
        if (page == ProgressivePage) DeleteProgressive(DM->db(), id);
        else DeleteTurnover(DM->db(), id);
    }
    // Removing the row can move the current one, so the signal is silenced and the rates are
    // loaded once for whichever row is current afterwards.
    m_loading = true;
    model->remove(r);
    m_loading = false;
    rowChosen(page);
}

// ---- switches ------------------------------------------------------------------------------------

void TForm_BASE_YGTCSET::readSwitches()
{
    // m_switches keeps the values as last read or stored; storeSwitches() needs them as the old
    // state.
    m_switches = LoadSwitches();
    m_serviceCost->setChecked(m_switches.serviceCost);
    (m_switches.serviceBeforeDiscount ? m_serviceBefore : m_serviceAfter)->setChecked(true);
    m_productCost->setChecked(m_switches.productCost);
    (m_switches.productBeforeDiscount ? m_productBefore : m_productAfter)->setChecked(true);
    m_consumables->setChecked(m_switches.consumables);
    // Before or after discount matters only while the cost deduction is on. The radio buttons are
    // greyed otherwise but keep their choice, which storeSwitches() still reads.
    for (QRadioButton *b : {m_serviceBefore, m_serviceAfter}) b->setEnabled(m_switches.serviceCost);
    for (QRadioButton *b : {m_productBefore, m_productAfter}) b->setEnabled(m_switches.productCost);
}

void TForm_BASE_YGTCSET::storeSwitches()
{
    Switches now;
    now.serviceCost = m_serviceCost->isChecked();
    now.serviceBeforeDiscount = m_serviceBefore->isChecked();
    now.productCost = m_productCost->isChecked();
    now.productBeforeDiscount = m_productBefore->isChecked();
    now.consumables = m_consumables->isChecked();
    for (QRadioButton *b : {m_serviceBefore, m_serviceAfter}) b->setEnabled(now.serviceCost);
    for (QRadioButton *b : {m_productBefore, m_productAfter}) b->setEnabled(now.productCost);
    // Gets the old and the new state together. m_switches is replaced only afterwards, so if
    // storing raises an error it still holds the earlier state for the next attempt.
    StoreSwitches(m_switches, now);
    m_switches = now;
}

// The exit button, Esc and the window's close button all reach QDialog through reject() and so end
// here, which makes one check enough. The lower rate models are included, and returning without
// calling the base method keeps the dialog open.
void TForm_BASE_YGTCSET::done(int result)
{
    if (!MayDropUnsaved({m_services, m_products, m_cardTypes, m_progressive, m_turnover, m_cash, m_card})) return;
    QDialog::done(result);
}
