// The line entry row of the cashier window: adding and deleting services,
// products and consumables, the quick entry by bar code or short code, and
// the count items. Every rule is the desk's; this only gathers the input.
#include "cashier/forms/Unit_QT_SY.h"
#include "cashier/forms/Unit_YCForm.h"
#include "core/Unit_DM.h"
#include "core/forms/Unit_LX_LR.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

namespace {
// Sends the quick entry's keys and clicks to the window.
class QuickEntryFilter final : public QObject
{
public:
    QuickEntryFilter(QObject *parent, std::function<bool(QEvent *)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }
    bool eventFilter(QObject *, QEvent *event) override { return m_handler(event); }

private:
    std::function<bool(QEvent *)> m_handler;
};

enum Page { ServicePage, ProductPage, ConsumablePage };
} // namespace

int TForm_QT_SY::currentLine(int page) const
{
    if (page < 0 || page >= m_lineViews.size()) return -1;
    const QModelIndex i = m_lineViews[page]->currentIndex();
    return i.isValid() ? i.row() : m_lineModels[page]->rowCount() - 1;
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
    const bool together = DM->GetSysParam(QStringLiteral("SY_FCHB"), QStringLiteral("0")) == QLatin1String("1");
    auto showPage = [this, together](int page) {
        if (!together) m_pages->setCurrentIndex(page);
    };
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
    QAbstractButton *addUse = addButton(QStringLiteral("增加"), bar);
    QAbstractButton *delUse = addButton(QStringLiteral("删除"), bar);
    for (QAbstractButton *b : {addUse, delUse}) {
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(b);
    }
    row->addStretch(1);
    m_editables << addService << delService << addProduct << delProduct << barCode << shortCode << m_quick << addUse
                << delUse;

    connect(addService, &QAbstractButton::clicked, this, [this, showPage] {
        showPage(ServicePage);
        run([this] { m_desk->AddServicesClick(); });
    });
    connect(addProduct, &QAbstractButton::clicked, this, [this, showPage] {
        run([this, showPage] {
            if (!m_desk->CountCardBill()) showPage(ProductPage);
            m_desk->AddProductsClick();
        });
    });
    connect(delService, &QAbstractButton::clicked, this,
            [this] { run([this] { m_desk->DeleteLine(SalesBill::Service, currentLine(ServicePage)); }); });
    connect(delProduct, &QAbstractButton::clicked, this,
            [this] { run([this] { m_desk->DeleteLine(SalesBill::Product, currentLine(ProductPage)); }); });
    connect(addUse, &QAbstractButton::clicked, this, [this] {
        m_pages->setCurrentWidget(m_lineViews[ConsumablePage]);
        run([this] { m_desk->AddConsumablesClick(currentLine(ServicePage)); });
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
        if (!delService->isEnabled()) return;
        const bool products = together ? m_lineViews[ProductPage]->hasFocus()
                                       : m_pages->currentWidget() == m_lineViews[ProductPage];
        const bool services = together ? m_lineViews[ServicePage]->hasFocus()
                                       : m_pages->currentWidget() == m_lineViews[ServicePage];
        if (products) delProduct->click();
        else if (services) delService->click();
    });

    // "条码" types into the edit, "简码" picks through the pop-up.
    auto mode = [this](bool bar) {
        m_quick->setReadOnly(!bar);
        m_quick->clear();
        m_quick->setFocus();
    };
    connect(barCode, &QRadioButton::toggled, this, [mode](bool on) {
        if (on) mode(true);
    });
    connect(shortCode, &QRadioButton::toggled, this, [mode](bool on) {
        if (on) mode(false);
    });
    m_quick->installEventFilter(new QuickEntryFilter(m_quick, [this](QEvent *e) {
        if (e->type() == QEvent::KeyPress) return quickEntryKey(static_cast<QKeyEvent *>(e));
        if (e->type() == QEvent::MouseButtonPress && !m_byBarCode->isChecked() && Form_LXLR) {
            const QPoint at = m_quick->mapToGlobal(QPoint(0, 0));
            Form_LXLR->ShowLookup(at.x() - 6, at.y() - 5, m_quick, 2);
        }
        return false;
    }));
    return bar;
}

bool TForm_QT_SY::quickEntryKey(QKeyEvent *key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const QString text = m_quick->text();
        m_quick->clear();
        run([this, text] { m_desk->QuickEntry(m_byBarCode->isChecked(), text); });
        m_quick->setFocus();
        return true;
    }
    if (m_byBarCode->isChecked()) return false; // typed into the edit
    if (!Form_LXLR) return true;
    const QPoint at = m_quick->mapToGlobal(QPoint(0, 0));
    Form_LXLR->ShowLookup(at.x() - 6, at.y() - 5, m_quick, 2);
    if (!key->text().isEmpty()) {
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
        QApplication::sendEvent(Form_LXLR->searchBox(), &copy);
    }
    return true;
}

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
