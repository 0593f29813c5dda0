// The line pages of the cashier window and their entry row: the grids of
// services, products, consumables and ratings, adding and deleting lines,
// the quick entry by bar code or short code, the staff picker and the count
// items. Every rule is the desk's; this only gathers the input.
#include "cashier/forms/LinePages.h"
#include "cashier/forms/Unit_QT_SY.h"
#include "cashier/forms/Unit_YCForm.h"
#include "core/ErrorLog.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_LX_LR.h"
#include "core/forms/Unit_SYG.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>

namespace {
// Sends the quick entry's keys and clicks to the window.
class QuickEntryFilter final : public QObject
{
public:
    // The filter calls the handler for whatever event reaches the watched widget, so the handler
    // must check the event type itself. Qt does not take ownership of an installed filter; the
    // parent given here does.
    QuickEntryFilter(QObject *parent, std::function<bool(QEvent *)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }
    // True swallows the event before the edit sees it, false lets the edit handle it as usual.
    bool eventFilter(QObject *, QEvent *event) override { return m_handler(event); }

private:
    std::function<bool(QEvent *)> m_handler;
};

// These values index m_lineModels, m_lineGrids and m_pageWidgets as well as the tab captions, so
// they have to stay within 0 to 3 and in the order of the model's own pages.
enum Page {
    ServicePage = LinePageModel::Services,
    ProductPage = LinePageModel::Products,
    ConsumablePage = LinePageModel::Consumables,
    RatingPage = LinePageModel::Ratings
};

// True when services and products share one tab. The pages and the entry bar each read the
// parameter for themselves while being built, and the F5 handling relies on both getting the same
// answer.
bool Together()
{
    return DM->GetSysParam(QStringLiteral("SY_FCHB"), QStringLiteral("0")) == QLatin1String("1");
}
} // namespace

int TForm_QT_SY::currentLine(int page) const
{
    // A page outside the built grids gives -1 instead of an index error.
    if (page < 0 || page >= m_lineGrids.size()) return -1;
    const LinePageModel *model = m_lineModels[page];
    const int row = m_lineGrids[page]->currentRow();
    // A grid row is not a desk row once the consumables are narrowed to one service, so the model
    // translates it. On an empty page the row handed over is -1.
    return model->deskIndex(row >= 0 ? row : model->rowCount() - 1);
}

int TForm_QT_SY::currentServiceLine() const
{
    const QListWidgetItem *chosen = m_useServices->currentItem();
    // The "全部" item carries -1 and names no line, so it falls through to the service grid's
    // current line.
    if (chosen && chosen->data(Qt::UserRole).toInt() >= 0) return chosen->data(Qt::UserRole).toInt();
    return currentLine(ServicePage);
}

void TForm_QT_SY::showPage(int page)
{
    if (m_pageWidgets[page]) m_pages->setCurrentWidget(m_pageWidgets[page]);
}

void TForm_QT_SY::focusLastLine(int page)
{
    // Rows are counted in the view's model, so this must run after the new lines have been shown;
    // before that, the last row would still be an old one.
    ListGrid *grid = m_lineGrids[page];
    const int rows = grid->view()->model()->rowCount();
    if (rows > 0) grid->setCurrentRow(rows - 1);
    if (grid->view()->isEnabled()) grid->view()->setFocus();
}

QWidget *TForm_QT_SY::buildLinePages()
{
    // Each line model is constructed on *m_picks, so the picks must exist and be filled before the
    // loop below.
    m_picks = std::make_unique<LinePicks>();
    Guarded([this] { m_picks->fillItems(*m_desk, DM->db()); });
    m_pages = new QTabWidget(this);
    // Staff columns: drop-downs, or the staff picker's "…" with S_YG.
    const bool picker = DM->PickStaffByPosition != QLatin1String("0") && !DM->PickStaffByPosition.isEmpty();
    // Grids are appended in page order, which is what makes m_lineGrids[p] and m_lineModels[p]
    // belong together.
    for (int p = 0; p < 4; ++p) {
        auto *model = new LinePageModel(*m_desk, LinePageModel::Page(p), *m_picks, this);
        // The page number is captured by value because p changes with each turn of the loop.
        model->edited = [this, p](int index, const QString &field, const QString &text) {
            lineEdited(p, index, field, text);
        };
        connect(model, &LinePageModel::rowsStale, this, &TForm_QT_SY::showLines);
        auto *grid = new ListGrid(m_pages);
        grid->setModel(model);
        // A quantity, price or code is never shown cut, as the sums are not.
        grid->setFiguresWhole(true);
        grid->view()->verticalHeader()->hide();
        grid->view()->verticalHeader()->setDefaultSectionSize(22);
        // The ratings page keeps its own staff cells even when the picker is switched on.
        if (picker && p != RatingPage) {
            auto *staff = new StaffButtonDelegate(
                [this, p](const QModelIndex &cell) { pickStaff(p, cell); }, grid->view());
            for (const char *field : {"TC_MAN1", "TC_MAN2", "TC_MAN3", "LY_BM"}) {
                // A page without the column answers a negative index and is passed over, so one
                // field list serves all three pages.
                const int c = model->columnOf(QString::fromLatin1(field));
                if (c >= 0) grid->view()->setItemDelegateForColumn(c, staff);
            }
        }
        m_lineModels[p] = model;
        m_lineGrids << grid;
    }

    // Consumables, with the bill's service lines beside them.
    auto *uses = new QWidget(m_pages);
    auto *usesRow = new QHBoxLayout(uses);
    usesRow->setContentsMargins(0, 0, 0, 0);
    usesRow->setSpacing(2);
    usesRow->addWidget(m_lineGrids[ConsumablePage], 1);
    auto *listBox = new QVBoxLayout;
    listBox->setSpacing(1);
    listBox->addWidget(new QLabel(QStringLiteral("服务项目"), uses));
    m_useServices = new QListWidget(uses);
    m_useServices->setFixedWidth(150);
    listBox->addWidget(m_useServices, 1);
    usesRow->addLayout(listBox);
    // itemClicked comes from the mouse only, so the setCurrentRow in showLines does not come back
    // here as a choice.
    connect(m_useServices, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { useServiceChosen(m_useServices->row(item)); });

    const QStringList captions = {"购买服务明细", "购买产品明细", "消耗产品明细", "员工服务评价"};
    if (Together()) {
        // Services above, products below on one page.
        auto *both = new QWidget(m_pages);
        auto *v = new QVBoxLayout(both);
        v->setContentsMargins(0, 0, 0, 0);
        for (ListGrid *grid : {m_lineGrids[ServicePage], m_lineGrids[ProductPage]}) {
            grid->setMinimumHeight(80);
            v->addWidget(grid, 1);
        }
        m_pages->addTab(both, QStringLiteral("消费明细"));
        // Both entries name the same tab, so showPage works for either page, but the current tab
        // no longer tells services from products.
        m_pageWidgets[ServicePage] = m_pageWidgets[ProductPage] = both;
    } else {
        m_pages->addTab(m_lineGrids[ServicePage], captions[ServicePage]);
        m_pages->addTab(m_lineGrids[ProductPage], captions[ProductPage]);
        m_pageWidgets[ServicePage] = m_lineGrids[ServicePage];
        m_pageWidgets[ProductPage] = m_lineGrids[ProductPage];
    }
    m_pages->addTab(uses, captions[ConsumablePage]);
    m_pages->addTab(m_lineGrids[RatingPage], captions[RatingPage]);
    // The tab is the wrapper holding grid and service list, not the grid itself; comparisons with
    // the current tab have to go through m_pageWidgets.
    m_pageWidgets[ConsumablePage] = uses;
    m_pageWidgets[RatingPage] = m_lineGrids[RatingPage];
    m_pages->setCurrentIndex(0);
    m_pages->setMinimumHeight(150);
    return m_pages;
}

// Brings the pages in line with the bill in a fixed order: staff lists and locked slots, then the
// service list and the consumables filter, and last the grids, whose sync must already see the new
// filter.
void TForm_QT_SY::showLines()
{
    const SalesBill *bill = m_desk->bill();
    // The staff lists follow the bill's state: an open bill's service slots
    // list their category only.
    const int settled = bill && bill->state() == SalesBill::State::Settled ? 1 : 0;
    // m_staffSettled starts at -1, so the first call always fills the lists. Having no bill counts
    // as not settled.
    if (settled != m_staffSettled) {
        m_staffSettled = settled;
        Guarded([this] {
            // The flags are zero-based and the fields one-based: readOnly[0] locks TC_MAN1,
            // readOnly[2] locks TC_MAN3.
            const std::array<bool, 3> readOnly = m_picks->fillStaff(*m_desk);
            QSet<QString> locked;
            for (int s = 0; s < 3; ++s)
                if (readOnly[s]) locked.insert(QStringLiteral("TC_MAN%1").arg(s + 1));
            m_lineModels[ServicePage]->setLockedFields(locked);
        });
    }

    // The service lines beside the consumables; the chosen one stays chosen
    // while the bill keeps it, else every consumable shows.
    const int chosen = m_useServices->currentRow();
    // Read before clear() below deletes the items. Row 0 is "全部", so only rows above 0 stand for a
    // service line.
    const int chosenLine = chosen > 0 ? m_useServices->item(chosen)->data(Qt::UserRole).toInt() : -1;
    const QString filter = m_lineModels[ConsumablePage]->serviceFilter();
    {
        const QSignalBlocker block(m_useServices);
        m_useServices->clear();
        auto *all = new QListWidgetItem(QStringLiteral("全部"), m_useServices);
        all->setData(Qt::UserRole, -1);
        const QList<BillRow> lines = bill ? bill->lines(SalesBill::Service) : QList<BillRow>{};
        for (int i = 0; i < lines.size(); ++i) {
            auto *item = new QListWidgetItem(m_picks->serviceNames->nameOf(lines[i].value("BM")), m_useServices);
            item->setData(Qt::UserRole, i);
        }
        const bool kept = chosenLine >= 0 && chosenLine < lines.size() && lines[chosenLine].text("BM") == filter;
        m_useServices->setCurrentRow(kept ? chosenLine + 1 : 0);
        if (!kept) m_lineModels[ConsumablePage]->setServiceFilter(QString());
    }

    for (int p = 0; p < 4; ++p) {
        ListGrid *grid = m_lineGrids[p];
        // Taken before sync() changes the rows. Only its row and column numbers are used
        // afterwards, never the index itself.
        const QModelIndex before = grid->view()->currentIndex();
        const int rowsBefore = m_lineModels[p]->rowCount();
        if (!m_lineModels[p]->sync()) continue;
        // Rows came or went: a new line becomes current, else the row stays.
        const int rows = m_lineModels[p]->rowCount();
        if (rows == 0) continue;
        // Going from 3 rows to 4 selects row 3, the new one. Going from 3 to 2 with row 2 current
        // gives min(2, 1) = 1. With no current cell the row is -1 and is raised to 0.
        const int row = rows > rowsBefore ? rows - 1 : qMin(qMax(before.row(), 0), rows - 1);
        grid->setCurrentRow(row, qMax(before.column(), 0));
    }
}

// Narrows the consumables by service code, not by line, so two service lines with the same code
// show the same consumables. The service grid follows the choice, which keeps both views on one
// line.
void TForm_QT_SY::useServiceChosen(int row)
{
    QListWidgetItem *item = m_useServices->item(row);
    if (!item || !m_desk->bill()) return;
    const int line = item->data(Qt::UserRole).toInt();
    const QList<BillRow> &lines = m_desk->bill()->lines(SalesBill::Service);
    // The view narrows to that service's consumables; the bill keeps them all.
    m_lineModels[ConsumablePage]->setServiceFilter(line >= 0 && line < lines.size() ? lines[line].text("BM") : QString());
    if (line >= 0) m_lineGrids[ServicePage]->setCurrentRow(m_lineModels[ServicePage]->rowOf(line));
    refresh();
}

void TForm_QT_SY::lineEdited(int page, int deskIndex, const QString &field, const QString &text)
{
    // The lambda captures the parameters by reference, so it depends on run() calling it before
    // lineEdited returns.
    run([&] {
        if (page == ConsumablePage) {
            m_desk->SetConsumableCell(deskIndex, field, text, currentServiceLine());
            return;
        }
        // Ratings are edited on the service lines too: whatever is neither a consumable nor a
        // product is sent as a service.
        const SalesBill::LineKind kind = page == ProductPage ? SalesBill::Product : SalesBill::Service;
        // The slot number is the field's last digit, so TC_MAN2 sets slot 2. Other fields, LY_BM
        // among them, go through SetLineCell.
        if (field.startsWith(QLatin1String("TC_MAN")))
            m_desk->SetSlotEmployee(kind, deskIndex, field.back().digitValue(), text);
        else
            m_desk->SetLineCell(kind, deskIndex, field, text);
    });
}

void TForm_QT_SY::pickStaff(int page, const QModelIndex &cell)
{
    LinePageModel *model = m_lineModels[page];
    // The button respects the cell's own editability, so a cell the model does not let the user
    // edit opens no picker.
    if (!(model->flags(cell) & Qt::ItemIsEditable)) return;
    // Desk row and field are noted before the dialog opens, since its event loop could let the
    // rows change and leave the cell index stale.
    const int deskIndex = model->deskIndex(cell.row());
    const QString field = model->columns()[cell.column()].field;
    QStringList codes;
    Guarded([&] {
        TForm_SYG picker(this);
        picker.ShowPositionFilter = 1;
        // Only service slots are limited to a position category: TC_MAN2 takes its category from
        // parameter S_YG2, with "0" when it is not set.
        if (page == ServicePage)
            picker.PositionCategory = DM->GetSysParam(QStringLiteral("S_YG%1").arg(field.back()), QStringLiteral("0"));
        if (picker.exec() == QDialog::Accepted) codes = picker.SelectedCodes;
    });
    // Cancelling the picker leaves the list empty and the cell as it was.
    if (codes.isEmpty()) return;
    lineEdited(page, deskIndex, field, codes.first());
}

QWidget *TForm_QT_SY::buildLineEntryBar()
{
    auto *bar = new QWidget(this);
    // Two rows, so the window keeps to a 1024-wide screen: the buttons, then
    // the quick entry.
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    auto *row = new QHBoxLayout;
    auto *quickRow = new QHBoxLayout;
    rows->addLayout(row);
    rows->addLayout(quickRow);
    const bool together = Together();
    // The full caption, shortcut text included, is also the key under which button() finds it.
    QAbstractButton *addService = addButton(QStringLiteral("增加服务[Ctrl+1]"), bar);
    QAbstractButton *delService = addButton(QStringLiteral("删除服务[F5]"), bar);
    QAbstractButton *addProduct = addButton(QStringLiteral("增加产品[Ctrl+2]"), bar);
    QAbstractButton *delProduct = addButton(QStringLiteral("删除产品[F5]"), bar);
    row->addWidget(addService);
    row->addWidget(delService);
    row->addWidget(addProduct);
    row->addWidget(delProduct);

    quickRow->addWidget(new QLabel(QStringLiteral("快捷录入："), bar));
    auto *barCode = new QRadioButton(QStringLiteral("条码"), bar);
    auto *shortCode = new QRadioButton(QStringLiteral("简码"), bar);
    // Checked before the toggled handlers are connected; they use m_quick, which is not created
    // until below.
    barCode->setChecked(true);
    m_byBarCode = barCode;
    m_quick = new QLineEdit(bar);
    m_quick->setMinimumWidth(110);
    m_quick->setMaximumWidth(160);
    quickRow->addWidget(barCode);
    quickRow->addWidget(shortCode);
    quickRow->addWidget(m_quick);
    quickRow->addStretch(1);

    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("消耗产品："), bar));
    // Named apart from the tool bar's "删除".
    QAbstractButton *addUse = addButton(QStringLiteral("增加"), bar, false, ConsumableAddKey);
    QAbstractButton *delUse = addButton(QStringLiteral("删除"), bar, false, ConsumableDeleteKey);
    for (QAbstractButton *b : {addUse, delUse}) {
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(b);
    }
    row->addStretch(1);
    m_editables << addService << delService << addProduct << delProduct << barCode << shortCode << m_quick << addUse
                << delUse;

    // Lines added: the cursor goes to the last of them, whatever had the
    // focus before (the card entry of a walk-in bill, say).
    connect(addService, &QAbstractButton::clicked, this, [this] {
        showPage(ServicePage);
        // Set from inside the guarded work, so it stays false if the desk adds nothing or fails,
        // and the focus then stays where it was. The focus moves only after run() has shown the
        // new rows.
        bool added = false;
        run([this, &added] { added = m_desk->AddServicesClick(); });
        if (added) focusLastLine(ServicePage);
    });
    connect(addProduct, &QAbstractButton::clicked, this, [this] {
        bool added = false;
        run([this, &added] {
            // On a count-card bill the current page stays in front. The question is asked inside
            // run() so that the handler guard covers it as well.
            if (!m_desk->CountCardBill()) showPage(ProductPage);
            added = m_desk->AddProductsClick();
        });
        if (added) focusLastLine(ProductPage);
    });
    connect(delService, &QAbstractButton::clicked, this,
            [this] { run([this] { m_desk->DeleteLine(SalesBill::Service, currentLine(ServicePage)); }); });
    connect(delProduct, &QAbstractButton::clicked, this,
            [this] { run([this] { m_desk->DeleteLine(SalesBill::Product, currentLine(ProductPage)); }); });
    connect(addUse, &QAbstractButton::clicked, this, [this] {
        showPage(ConsumablePage);
        run([this] { m_desk->AddConsumablesClick(currentServiceLine()); });
    });
    connect(delUse, &QAbstractButton::clicked, this,
            [this] { run([this] { m_desk->DeleteConsumable(currentLine(ConsumablePage)); }); });

    auto *ctrl1 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_1), this);
    auto *ctrl2 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_2), this);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(ctrl1, &QShortcut::activated, addService, [addService] {
        if (addService->isEnabled()) addService->click();
    });
    connect(ctrl2, &QShortcut::activated, addProduct, [addProduct] {
        if (addProduct->isEnabled()) addProduct->click();
    });
    // F5 deletes on the page shown, or, with both on one page, in the grid
    // that has the focus.
    connect(f5, &QShortcut::activated, this, [this, together, delService, delProduct] {
        // The service button's enabled state stands for both kinds of deletion here.
        if (!delService->isEnabled()) return;
        auto shown = [this, together](int page) {
            if (!together) return m_pages->currentWidget() == m_pageWidgets[page];
            const QWidget *focus = QApplication::focusWidget();
            // The focus may sit in the view or in a cell editor inside it, hence the ancestor
            // test. With no focused widget neither grid counts as shown.
            return focus && m_lineGrids[page]->isAncestorOf(focus);
        };
        // Both answers are taken before either click, as a deletion can move the focus. On the
        // consumables and ratings tabs both are false and F5 does nothing.
        const bool products = shown(ProductPage);
        const bool services = shown(ServicePage);
        if (products) delProduct->click();
        else if (services) delService->click();
    });

    // "条码" types into the edit, "简码" picks through the pop-up.
    auto mode = [this](bool bar) {
        // A read-only edit still takes the focus and receives key presses, which is how the filter
        // gets the keys that open the pop-up.
        m_quick->setReadOnly(!bar);
        Inputs::Empty(m_quick);
        m_quick->setFocus();
    };
    // Switching modes toggles both radio buttons; reacting only to the one turned on runs the
    // change once.
    connect(barCode, &QRadioButton::toggled, this, [mode](bool on) {
        if (on) mode(true);
    });
    connect(shortCode, &QRadioButton::toggled, this, [mode](bool on) {
        if (on) mode(false);
    });
    m_quick->installEventFilter(new QuickEntryFilter(m_quick, [this](QEvent *e) {
        if (e->type() == QEvent::KeyPress) return quickEntryKey(static_cast<QKeyEvent *>(e));
        // The press opens the pop-up and then still reaches the edit, because false is returned
        // below.
        if (e->type() == QEvent::MouseButtonPress && !m_byBarCode->isChecked() && Form_LXLR)
            Form_LXLR->DropUnder(m_quick, 2);
        return false;
    }));
    return bar;
}

bool TForm_QT_SY::quickEntryKey(QKeyEvent *key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const QString text = m_quick->text();
        // Emptied before the desk works on the text, so the edit is ready for the next entry even
        // when this one fails.
        Inputs::Empty(m_quick);
        run([this, text] { m_desk->QuickEntry(m_byBarCode->isChecked(), text); });
        m_quick->setFocus();
        // Enter must be consumed: QLineEdit would pass it on to the dialog, which could press its
        // default button.
        return true;
    }
    if (m_byBarCode->isChecked()) return false; // typed into the edit
    if (Form_LXLR) Form_LXLR->DropUnder(m_quick, 2, key);
    // In short-code mode the key is consumed even when there is no pop-up to receive it.
    return true;
}

// Offers the count items of the bill's own member, taken from the bill head, and adds the one
// picked. Without a bill, on cancel or with an empty code nothing changes.
void TForm_QT_SY::addCountItem()
{
    const SalesBill *bill = m_desk->bill();
    if (!bill) return;
    TForm_XMYC picker(this);
    picker.MemberCode = bill->head().text("KH_ID");
    picker.MemberName = bill->head().text("KH_NAME");
    picker.CardNo = bill->head().text("CARDNO");
    if (picker.exec() != QDialog::Accepted || picker.SelectedItemCode.isEmpty()) return;
    run([this, code = picker.SelectedItemCode] { m_desk->AddCountItem(code); });
}
