/*
 * Builds the two-page card type dialog and keeps its widgets in step with m_editor and m_terms,
 * which hold the data. On the first page input goes to the editor, and refresh() copies the
 * editor's form and permissions back into the widgets; m_refreshing keeps that copying from being
 * taken for a choice of the user. On the second page two item panes share one terms grid, and the
 * item chosen in the shown pane decides which terms are loaded. Signal handlers wrap the working
 * calls in Guarded; the methods themselves catch nothing.
 */
#include "members/forms/Unit_Base_HYCard.h"

#include "catalogue/CatalogueItems.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Keyboard.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "core/forms/ListWindow.h"
#include "members/CardTypeEditor.h"
#include "members/CardTypes.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

using namespace CardTypes;

namespace {
const QString Caption = QStringLiteral("会员卡类型设置");

// Push buttons in a QDialog are auto-default, so Enter in a line edit could press one. Switching
// that off leaves Enter to EnterMovesFocus.
QPushButton *commandButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

QLabel *required(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:red;"));
    return l;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color:#1f4e9c;"));
    return l;
}
} // namespace

// The editor and the terms model are made in the initialiser list because the page builders attach
// them to their grids. The toolbar actions must exist before the first refresh(), which looks them
// up by caption.
TForm_BASE_HYCARD::TForm_BASE_HYCARD(QWidget *parent)
    : QDialog(parent), m_editor(new CardTypeEditor(DM->db(), this)), m_terms(new TermsModel(DM->db(), this))
{
    setWindowTitle(Caption);
    resize(1100, 660);
    auto *outer = new QVBoxLayout(this);
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    outer->addWidget(m_toolBar);
    m_pages = new QTabWidget(this);
    m_pages->addTab(buildTypePage(), QStringLiteral("会员卡列表"));
    m_pages->addTab(buildTermsPage(), QStringLiteral("会员卡折扣|积分比率详细设定"));
    outer->addWidget(m_pages, 1);

    // The action is captured by value, since the slot outlives this constructor call.
    auto add = [this](const QString &text, std::function<void()> action) {
        m_toolBar->addAction(text, this, [action] { Guarded(action); });
    };
    // newType() may leave the editor without a new type, so the cursor goes to the name only when
    // isNew() confirms one.
    add(QStringLiteral("新建"), [this] {
        m_editor->newType();
        if (m_editor->isNew()) m_boxes.value(QStringLiteral("NAME"))->setFocus();
    });
    add(QStringLiteral("保存"), [this] { m_editor->save(); });
    add(QStringLiteral("删除"), [this] { m_editor->deleteType(); });
    m_toolBar->addSeparator();
    add(QStringLiteral("首笔"), [this] { m_editor->first(); });
    add(QStringLiteral("上笔"), [this] { m_editor->prior(); });
    add(QStringLiteral("下笔"), [this] { m_editor->next(); });
    add(QStringLiteral("尾笔"), [this] { m_editor->last(); });
    m_toolBar->addSeparator();
    add(QStringLiteral("导出"), [this] { ExportListGrid(m_typeGrid, Caption, QString(), this); });
    m_toolBar->addAction(QStringLiteral("退出"), this, &QDialog::reject);

    connect(m_editor, &CardTypeEditor::changed, this, [this] { refresh(); });
    // Connected after both tabs are added: the first addTab() already emits currentChanged, and
    // pageShown() would then look for toolbar actions that do not exist yet.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) { Guarded([this, index] { pageShown(index); }); });
    EnterMovesFocus::install(this);

    // The box is set before loading so that it agrees with the list. setChecked() does not emit
    // clicked, so the stored setting is not written back here.
    Guarded([this] {
        const bool all = ShowDisabled();
        m_showDisabled->setChecked(all);
        m_editor->load(all);
    });
    connect(m_showDisabled, &QCheckBox::clicked, this, [this](bool all) {
        Guarded([this, all] {
            SetShowDisabled(all);
            m_editor->load(all);
        });
    });
    // Stands outside the guarded block and sets the boxes and buttons from whatever the editor
    // holds by now, also when no type is current.
    refresh();
}

TForm_BASE_HYCARD::~TForm_BASE_HYCARD() = default;

// Finds a toolbar action by its caption and gives nullptr when none matches. refresh() and
// pageShown() use the result unchecked, so a caption changed in the constructor must be changed
// there too.
QAction *TForm_BASE_HYCARD::button(const QString &text) const
{
    for (QAction *a : m_toolBar->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// ---- page "会员卡列表" ------------------------------------------------------------------------

QWidget *TForm_BASE_HYCARD::buildTypePage()
{
    auto *page = new QWidget(this);
    auto *row = new QHBoxLayout(page);

    auto *left = new QVBoxLayout;
    m_typeGrid = new ListGrid(page);
    m_typeGrid->setModel(&m_editor->types());
    m_typeGrid->setReadOnly(true);
    left->addWidget(m_typeGrid, 1);
    m_showDisabled = new QCheckBox(QStringLiteral("显示已停用卡"), page);
    left->addWidget(m_showDisabled);
    row->addLayout(left, 3);
    // Must follow setModel(), because a Qt view gets a new selection model with its model. The
    // m_refreshing test ignores the row that refresh() itself sets.
    connect(m_typeGrid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_refreshing && current.isValid()) typeRowChosen(current.row());
            });

    auto *right = new QVBoxLayout;
    auto *panel = new QGroupBox(QStringLiteral("基本信息设定"), page);
    auto *form = new QFormLayout(panel);
    form->setLabelAlignment(Qt::AlignRight);
    // Makes a number box and enters it in m_boxes under its field name. Whole numbers run from 0
    // to 9999; the others take up to nine digits and four decimals without a sign, so "0.85" fits
    // and a fifth decimal is not accepted.
    auto numberBox = [&](const QString &field, bool whole) {
        auto *e = new QLineEdit(panel);
        if (whole) e->setValidator(new QIntValidator(0, 9999, e));
        else e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}(\\.\\d{0,4})?")), e));
        e->setAlignment(Qt::AlignRight);
        m_boxes.insert(field, e);
        return e;
    };
    // The code is for display only; without focus it also stays out of the Tab order.
    m_code = new QLineEdit(panel);
    m_code->setReadOnly(true);
    m_code->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("卡类型编码"), m_code);
    auto *name = new QLineEdit(panel);
    name->setMaxLength(20);
    m_boxes.insert(QStringLiteral("NAME"), name);
    form->addRow(required(QStringLiteral("会员卡名称"), panel), name);
    m_kind = new QComboBox(panel);
    // The kind's code is stored as item data: setKind() receives it and refresh() finds the row by
    // it, so the shown names can change freely.
    for (const PickList::Item &k : ChoosableKinds()) m_kind->addItem(k.name, k.code);
    form->addRow(required(QStringLiteral("会员卡类别"), panel), m_kind);
    form->addRow(QStringLiteral("卡有效期限(月)"), numberBox(QStringLiteral("VM"), true));
    form->addRow(QStringLiteral("卡初始面值"), numberBox(QStringLiteral("MZ"), false));
    // A discount box with a label behind it. The label is handed back through the pointer so that
    // refresh() can show the discount as ZheText() words it.
    auto zheRow = [&](const QString &field, QLabel **label) {
        auto *h = new QHBoxLayout;
        h->addWidget(numberBox(field, false), 1);
        *label = new QLabel(panel);
        (*label)->setMinimumWidth(48);
        h->addWidget(*label);
        return h;
    };
    form->addRow(QStringLiteral("服务折扣"), zheRow(QStringLiteral("FWZK"), &m_serviceZhe));
    form->addRow(QStringLiteral("产品折扣"), zheRow(QStringLiteral("CPZK"), &m_productZhe));
    form->addRow(QStringLiteral("服务积分比率%"), numberBox(QStringLiteral("FWJF"), false));
    form->addRow(QStringLiteral("产品积分比率%"), numberBox(QStringLiteral("CPJF"), false));
    form->addRow(QStringLiteral("开卡送积分"), numberBox(QStringLiteral("ZSJF"), false));
    form->addRow(QStringLiteral("存款积分比率"), numberBox(QStringLiteral("CKJF"), false));
    // refresh() selects by position, 1 for the second entry and 0 for the rest, so the order of
    // the entries has to agree with their data.
    m_validityFrom = new QComboBox(panel);
    m_validityFrom->addItem(QStringLiteral("办卡"), 0);
    m_validityFrom->addItem(QStringLiteral("首次消费"), 1);
    form->addRow(QStringLiteral("有效期起算"), m_validityFrom);
    m_enabled = new QCheckBox(QStringLiteral("启用此卡"), panel);
    form->addRow(QString(), m_enabled);
    right->addWidget(panel);

    // Wires the boxes entered in m_boxes so far; a box inserted after this loop would be shown by
    // refresh() but would not pass its text to the editor.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const QString field = it.key();
        QLineEdit *e = it.value();
        // textEdited comes from the user's typing, not from setText(), so refresh() does not feed
        // its own text back. The refresh after the guarded call shows the text as the editor holds
        // it.
        connect(e, &QLineEdit::textEdited, this, [this, field](const QString &text) {
            Guarded([&] { m_editor->setText(field, text); });
            refresh();
        });
        // When leaveBox() returns false, the cursor goes back to the box with its text selected,
        // ready to be typed over.
        connect(e, &QLineEdit::editingFinished, this, [this, field, e] {
            Guarded([&] {
                if (m_editor->leaveBox(field)) return;
                e->setFocus();
                e->selectAll();
            });
        });
    }
    // activated is emitted for a choice of the user only, so setCurrentIndex() in refresh() does
    // not write to the editor. The same holds for the box below, and for clicked on the check box.
    connect(m_kind, &QComboBox::activated, this,
            [this](int i) { Guarded([&] { m_editor->setKind(m_kind->itemData(i).toString()); }); });
    connect(m_validityFrom, &QComboBox::activated, this,
            [this](int i) { Guarded([&] { m_editor->setValidityFrom(m_validityFrom->itemData(i).toInt()); }); });
    connect(m_enabled, &QCheckBox::clicked, this, [this](bool on) { Guarded([&] { m_editor->setEnabled(on); }); });

    auto *presets = new QGroupBox(QStringLiteral("预设计次项目"), page);
    auto *pv = new QVBoxLayout(presets);
    m_presetGrid = new ListGrid(presets);
    m_presetGrid->setModel(&m_editor->presets());
    pv->addWidget(m_presetGrid, 1);
    auto *pb = new QHBoxLayout;
    m_addPreset = commandButton(QStringLiteral("增加项目"), presets);
    m_deletePreset = commandButton(QStringLiteral("删除项目"), presets);
    pb->addStretch();
    pb->addWidget(m_addPreset);
    pb->addWidget(m_deletePreset);
    pv->addLayout(pb);
    right->addWidget(presets, 1);
    // A negative result means no row was added, and the current row then stays where it is.
    connect(m_addPreset, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            const int r = m_editor->addPreset();
            if (r >= 0) m_presetGrid->setCurrentRow(r, 0);
        });
    });
    connect(m_deletePreset, &QPushButton::clicked, this,
            [this] { Guarded([this] { m_editor->deletePreset(m_presetGrid->currentRow()); }); });

    right->addWidget(note(QStringLiteral("注：红色内容为必填项，卡有效期限为0 表示卡无期限,折扣为 0 - 1 之间小数。"), page));
    row->addLayout(right, 2);
    return page;
}

// Copies the editor's whole state into the widgets. A call arriving while one is running returns
// at once, and the same flag silences typeRowChosen(), so it has to be cleared at the end on every
// path that sets it.
void TForm_BASE_HYCARD::refresh()
{
    if (m_refreshing) return;
    m_refreshing = true;
    const TypeForm &f = m_editor->form();
    m_code->setText(f.BM);
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        TypeForm copy = f;
        const QString *text = Box(copy, it.key());
        // Equal text is left alone because setText() moves the cursor to the end. This runs on
        // each keystroke: after typing 5 behind the 1 of "120", the cursor would otherwise jump
        // behind "1520".
        if (text && it.value()->text() != *text) it.value()->setText(*text);
    }
    // A kind that is not among the choosable ones gives -1, which leaves the box blank instead of
    // showing a different kind.
    const int kind = m_kind->findData(f.LB);
    m_kind->setCurrentIndex(kind);
    m_validityFrom->setCurrentIndex(f.QXFS == 1 ? 1 : 0);
    // Only -1 in KCST counts as disabled; any other value shows the type as in use.
    m_enabled->setChecked(f.KCST != -1);
    const QString serviceZhe = ZheText(f.FWZK), productZhe = ZheText(f.CPZK);
    m_serviceZhe->setText(serviceZhe.isEmpty() ? QString() : serviceZhe + QStringLiteral(" 折"));
    m_productZhe->setText(productZhe.isEmpty() ? QString() : productZhe + QStringLiteral(" 折"));

    // There is something to edit when a new type is begun or a row is current; otherwise the whole
    // panel is off.
    const bool any = m_editor->isNew() || m_editor->currentRow() >= 0;
    const FieldStates &s = m_editor->fields();
    // Switches all boxes first; the lines below then narrow single ones by the editor's field
    // states, so they must come after this loop.
    for (QLineEdit *e : std::as_const(m_boxes)) e->setEnabled(any);
    m_boxes.value(QStringLiteral("CKJF"))->setEnabled(any && s.depositPoints);
    m_boxes.value(QStringLiteral("FWZK"))->setEnabled(any && s.discounts);
    m_boxes.value(QStringLiteral("CPZK"))->setEnabled(any && s.discounts);
    m_boxes.value(QStringLiteral("FWJF"))->setEnabled(any && s.servicePoints);
    m_kind->setEnabled(m_editor->kindEnabled());
    m_validityFrom->setEnabled(any);
    m_enabled->setEnabled(any);
    const bool presets = any && m_editor->presetsEnabled();
    m_presetGrid->setEnabled(presets);
    m_addPreset->setEnabled(presets);
    m_deletePreset->setEnabled(presets);

    button(QStringLiteral("新建"))->setEnabled(m_editor->canNew());
    button(QStringLiteral("保存"))->setEnabled(m_editor->canSave());
    button(QStringLiteral("删除"))->setEnabled(m_editor->canDelete());
    // Done while m_refreshing is still set, so selecting the row does not come back as a move by
    // the user.
    const int row = m_editor->currentRow();
    if (row >= 0) m_typeGrid->setCurrentRow(row);
    else m_typeGrid->view()->clearSelection();
    m_refreshing = false;
}

// The editor's own row needs no move unless an edit is under way; in that case moveTo() decides
// even for the same row.
void TForm_BASE_HYCARD::typeRowChosen(int row)
{
    if (row == m_editor->currentRow() && !m_editor->editing()) return;
    Guarded([&] { m_editor->moveTo(row); });
    refresh(); // a refused move goes back to the type in editing
}

void TForm_BASE_HYCARD::keyPressEvent(QKeyEvent *event)
{
    // Esc drops the edit under way; without one it closes the window.
    if (event->key() == Qt::Key_Escape && m_editor->editing()) {
        // The event ends here, because QDialog would take Esc as reject() and begin to close.
        Guarded([this] { m_editor->cancel(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- page "会员卡折扣|积分比率详细设定" ----------------------------------------------------------------

QWidget *TForm_BASE_HYCARD::buildTermsPage()
{
    auto *page = new QWidget(this);
    auto *row = new QHBoxLayout(page);
    // The kinds must be set before the panes are built: buildItemPane() picks caption, table and
    // categories by them.
    m_services.kind = ServiceTerms;
    m_products.kind = ProductTerms;
    m_itemTabs = new QTabWidget(page);
    m_itemTabs->addTab(buildItemPane(m_services, QStringLiteral("服务项目")), QStringLiteral("服务项目"));
    m_itemTabs->addTab(buildItemPane(m_products, QStringLiteral("销售产品")), QStringLiteral("销售产品"));
    row->addWidget(m_itemTabs, 1);
    // Connected after both panes are added, so adding them does not ask for terms; pageShown()
    // loads these when the page is opened.
    connect(m_itemTabs, &QTabWidget::currentChanged, this, [this] { Guarded([this] { itemChosen(shownPane()); }); });

    auto *right = new QVBoxLayout;
    m_termGrid = new ListGrid(page);
    m_termGrid->setModel(m_terms);
    right->addWidget(m_termGrid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const std::pair<QString, void (TForm_BASE_HYCARD::*)()> actions[] = {
        {QStringLiteral("增加"), &TForm_BASE_HYCARD::addTerm},
        {QStringLiteral("删除"), &TForm_BASE_HYCARD::deleteTerm},
        {QStringLiteral("保存"), &TForm_BASE_HYCARD::saveTerms},
    };
    // The caption doubles as object name. The init-capture "action = action" copies the member
    // pointer, as a structured binding cannot be captured portably by its plain name.
    for (const auto &[caption, action] : actions) {
        QPushButton *b = commandButton(caption, page);
        b->setObjectName(caption);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, action = action] { Guarded([&] { (this->*action)(); }); });
    }
    right->addLayout(buttons);
    right->addWidget(note(QStringLiteral("注：选定服务项目或产品名称，可以对服务项目和销售产品，设置不同的会员卡消费折扣。"), page));
    row->addLayout(right, 1);
    return page;
}

// Builds either pane, with pane.kind choosing between services and products. The pane must be a
// member of the dialog, since the slots keep a pointer to it.
QWidget *TForm_BASE_HYCARD::buildItemPane(ItemPane &pane, const QString &title)
{
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(pane.kind == ServiceTerms ? QStringLiteral("服务类别") : QStringLiteral("产品类别"), w));
    pane.category = new QComboBox(w);
    pane.category->setMinimumWidth(140);
    top->addWidget(pane.category, 1);
    QPushButton *batch = commandButton(QStringLiteral("批量设定"), w);
    top->addWidget(batch);
    v->addLayout(top);
    pane.model = new ListModel(DM->db(), pane.kind == ServiceTerms ? QStringLiteral("BASE_FW") : QStringLiteral("BASE_CP"), this);
    SetupItemList(*pane.model, pane.kind);
    pane.grid = new ListGrid(w);
    pane.grid->setModel(pane.model);
    pane.grid->setReadOnly(true);
    v->addWidget(pane.grid, 1);

    ItemPane *p = &pane;
    // The first fill runs before the signals below are connected, so choosing the first row loads
    // no terms yet.
    Guarded([&] {
        pane.category->addItem(QStringLiteral("全部类别"), QString());
        const auto kind = pane.kind == ServiceTerms ? CatalogueItems::Kind::Service : CatalogueItems::Kind::Product;
        for (const PickList::Item &c : CatalogueItems::CategoryItems(DM->db(), kind)) pane.category->addItem(c.name, c.code);
        loadItems(pane);
    });
    // itemChosen() is called explicitly because a reload can end without a change of row, for
    // instance with an empty list. If the row signal has already loaded the same item, the second
    // call returns early.
    connect(pane.category, &QComboBox::currentIndexChanged, this, [this, p] {
        Guarded([&] {
            loadItems(*p);
            itemChosen(*p);
        });
    });
    connect(pane.grid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, p] { Guarded([&] { itemChosen(*p); }); });
    // The pane is brought to the front first, because batchSet() works on the shown one.
    connect(batch, &QPushButton::clicked, this, [this, p] {
        Guarded([&] {
            showItemPane(p->kind);
            batchSet();
        });
    });
    Q_UNUSED(title);
    return w;
}

void TForm_BASE_HYCARD::loadItems(ItemPane &pane)
{
    LoadItems(*pane.model, pane.kind, pane.category->currentData().toString());
    if (pane.model->rowCount() > 0) pane.grid->setCurrentRow(0, 1);
}

// Tab 1 holds the products; any other index, also -1, counts as services. This relies on the order
// in which buildTermsPage() adds the tabs.
TForm_BASE_HYCARD::ItemPane &TForm_BASE_HYCARD::shownPane()
{
    return m_itemTabs->currentIndex() == 1 ? m_products : m_services;
}

// Loads the terms of the pane's current item. A hidden pane is ignored, since both share one terms
// grid. The kind is compared along with the code, so equal codes of a service and a product are
// not mixed up. Without a valid row the empty code is still passed on, so the terms do not stay
// with the former item.
void TForm_BASE_HYCARD::itemChosen(ItemPane &pane)
{
    if (&pane != &shownPane()) return;
    const int r = pane.grid->currentRow();
    const QString code = r >= 0 && r < pane.model->rowCount() ? pane.model->value(r, QStringLiteral("BM")).toString() : QString();
    if (code == m_terms->itemCode() && pane.kind == m_terms->itemKind() && !code.isEmpty()) return;
    m_terms->loadFor(pane.kind, code);
}

// The toolbar commands work on card types, so they are off on the terms page. On the way back
// refresh() runs last and sets new, save and delete by what the editor allows.
void TForm_BASE_HYCARD::pageShown(int index)
{
    if (index != 1) {
        for (const QString &b : {QStringLiteral("新建"), QStringLiteral("首笔"), QStringLiteral("上笔"), QStringLiteral("下笔"),
                                 QStringLiteral("尾笔"), QStringLiteral("导出")})
            button(b)->setEnabled(true);
        refresh();
        return;
    }
    for (const QString &b : {QStringLiteral("新建"), QStringLiteral("保存"), QStringLiteral("删除"), QStringLiteral("首笔"),
                             QStringLiteral("上笔"), QStringLiteral("下笔"), QStringLiteral("尾笔"), QStringLiteral("导出")})
        button(b)->setEnabled(false);
    // The card types are read again before the item's terms, as they may have been changed on the
    // first page.
    m_terms->loadTypes();
    itemChosen(shownPane());
}

// Any kind other than ProductTerms gives the services; categoryBox() and showItemPane() follow the
// same rule.
ListGrid *TForm_BASE_HYCARD::itemGrid(const QString &itemKind) const
{
    return itemKind == ProductTerms ? m_products.grid : m_services.grid;
}

QComboBox *TForm_BASE_HYCARD::categoryBox(const QString &itemKind) const
{
    return itemKind == ProductTerms ? m_products.category : m_services.category;
}

void TForm_BASE_HYCARD::showItemPane(const QString &itemKind)
{
    m_itemTabs->setCurrentIndex(itemKind == ProductTerms ? 1 : 0);
}

// Needs a chosen item. When append() adds nothing, the cursor goes to the row the model names as
// refused, if there is one.
void TForm_BASE_HYCARD::addTerm()
{
    if (m_terms->itemCode().isEmpty()) return;
    const int r = m_terms->append();
    if (r >= 0) m_termGrid->setCurrentRow(r, 0);
    else if (m_terms->refusedRow() >= 0) m_termGrid->setCurrentRow(m_terms->refusedRow());
}

void TForm_BASE_HYCARD::deleteTerm()
{
    m_termGrid->view()->setFocus(); // closes an open cell editor first
    m_terms->deleteRow(m_termGrid->currentRow());
}

void TForm_BASE_HYCARD::saveTerms()
{
    // Moving the focus commits an open cell editor, so the value just typed is part of what save()
    // checks and stores.
    m_termGrid->view()->setFocus();
    if (!m_terms->save() && m_terms->refusedRow() >= 0) m_termGrid->setCurrentRow(m_terms->refusedRow());
}

// Applies BatchSetTerms() to the items listed in the shown pane, which the chosen category limits.
// Typed terms are saved before the question, so they stay saved even when the answer is no; a
// refused row ends the run.
void TForm_BASE_HYCARD::batchSet()
{
    ItemPane &pane = shownPane();
    m_termGrid->view()->setFocus();
    if (!m_terms->save()) {
        if (m_terms->refusedRow() >= 0) m_termGrid->setCurrentRow(m_terms->refusedRow());
        return;
    }
    if (!AskYes(QStringLiteral("您是否要批量设定折扣 ?"))) return;
    // rowCount() counts only the rows fetched so far; without this, items further down a long list
    // would be left out.
    pane.model->fetchAll();
    QStringList codes;
    for (int r = 0; r < pane.model->rowCount(); ++r) codes << pane.model->value(r, QStringLiteral("BM")).toString();
    BatchSetTerms(DM->db(), pane.kind, codes);
    // Loaded directly, because itemChosen() would skip an item that is already shown and leave the
    // old terms in the grid.
    m_terms->loadFor(m_terms->itemKind(), m_terms->itemCode());
}

// accept(), reject() and the window's close button all end here, so one question covers each way
// out. When MayDropTyped() returns false, the dialog stays open with everything as typed.
void TForm_BASE_HYCARD::done(int result)
{
    const bool typed = m_editor->editing() || m_terms->hasPendingChanges();
    if (!MayDropTyped(typed, [this] {
            m_editor->cancel();
            m_terms->cancel();
        }))
        return;
    QDialog::done(result);
}
