/*
 * Edits one row of a ListModel in a dialog whose boxes are kept in m_boxes under their column
 * names. prepare() copies the row into m_loaded and the boxes once, form() lays the typed values
 * over m_loaded, and confirm() checks them, stores them in the row and closes only after the model
 * has written it. Services and products share this code, but some boxes exist only for products,
 * so lookups by name can give null. The caller sets DefaultCategory and EditExisting before the
 * dialog is first shown.
 */
#include "catalogue/forms/ItemDialog.h"

#include "catalogue/Products.h"
#include "catalogue/ServiceItems.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/TextUtil.h"
#include "core/forms/Keyboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using CatalogueItems::Kind;

// The row is held as an index, so the model's rows must not shift while the dialog is open.
// Whether the item is new is read from the row's state here and then kept, so a new row must be
// appended before the dialog is built.
ItemDialog::ItemDialog(Kind kind, ListModel *model, int row, const QString &caption, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_model(model), m_row(row),
      m_isNew(model->row(row).state() == ListRow::State::New)
{
    const bool service = kind == Kind::Service;
    const QString noun = service ? QStringLiteral("项目") : QStringLiteral("产品");
    setWindowTitle(caption);
    auto *outer = new QVBoxLayout(this);
    auto *band = new QLabel(service ? QStringLiteral("服务项目") : caption, this);
    band->setStyleSheet(QStringLiteral("font-weight:bold; font-size:14pt; padding:6px;"));
    outer->addWidget(band);

    // Boxes are made in the order Enter walks through them.
    auto *grid = new QGridLayout;
    grid->setColumnMinimumWidth(2, 16);
    place(grid, 0, 0, noun + QStringLiteral("编码："), addEdit(QStringLiteral("BM")), true);
    place(grid, 0, 1, noun + QStringLiteral("名称："), addEdit(QStringLiteral("NAME")), true);
    place(grid, 1, 0, noun + (service ? QStringLiteral("售价：") : QStringLiteral("价格：")),
          addEdit(QStringLiteral("FJG")), false, service ? QString() : QStringLiteral("元"));
    place(grid, 1, 1, noun + QStringLiteral("类别："),
          addCombo(QStringLiteral("FLB"), CatalogueItems::CategoryItems(model->database(), kind)), service);
    QLineEdit *remark = addEdit(QStringLiteral("FSM"));
    grid->addWidget(new QLabel(noun + QStringLiteral("备注："), this), 2, 0);
    grid->addWidget(remark, 2, 1, 1, 5);
    int r = 3;
    if (!service) {
        place(grid, r, 0, QStringLiteral("计量单位："),
              addCombo(QStringLiteral("FDW"), CatalogueItems::UnitItems(model->database())), false);
        m_shelfLife = new QSpinBox(this);
        // 0 (shown empty) is a shelf life never set; the expiry report skips it.
        m_shelfLife->setRange(0, 100);
        // A single space, because Qt treats an empty special text as none and would show the 0.
        m_shelfLife->setSpecialValueText(QStringLiteral(" "));
        // Registered by hand, since addEdit() and addCombo() do this only for the boxes they make.
        m_boxes.insert(QStringLiteral("FBZQ"), m_shelfLife);
        place(grid, r++, 1, QStringLiteral("保质期  ："), m_shelfLife, false, QStringLiteral("月"));
    }
    place(grid, r, 0, QStringLiteral("拼音简码："), addEdit(QStringLiteral("FPY")), false);
    place(grid, r++, 1, noun + QStringLiteral("条码："), addEdit(QStringLiteral("FTM")), false);
    if (!service) {
        // The codes must equal the positions: prepare() selects by index, while form() reads the
        // code back.
        place(grid, r, 0, QStringLiteral("产品用途："),
              addCombo(QStringLiteral("BXH"), {{0, QStringLiteral("销售")}, {1, QStringLiteral("消耗")}}), false);
        place(grid, r++, 1, QStringLiteral("积分基数："), addEdit(QStringLiteral("JFJS")), false);
    }
    outer->addLayout(grid);
    if (!service) edit(QStringLiteral("BM"))->setMaxLength(30);

    if (!service) {
        auto *limits = new QGroupBox(QStringLiteral("库存设定"), this);
        auto *limitGrid = new QGridLayout(limits);
        place(limitGrid, 0, 0, QStringLiteral("库存上限："), addEdit(QStringLiteral("FKCSX")), false);
        place(limitGrid, 0, 1, QStringLiteral("库存下限："), addEdit(QStringLiteral("FKCXX")), false);
        outer->addWidget(limits);
    }

    auto *checks = new QHBoxLayout;
    const QList<std::pair<QString, QString>> flags = {{QStringLiteral("FZT"), QStringLiteral("启用") + noun},
                                                      {QStringLiteral("FDZ"), QStringLiteral("参与打折")},
                                                      {QStringLiteral("FJF"), QStringLiteral("参与积分")}};
    for (const auto &[field, text] : flags) {
        auto *box = new QCheckBox(text, this);
        m_boxes.insert(field, box);
        checks->addWidget(box);
    }
    checks->addStretch();
    outer->addLayout(checks);

    auto *note = new QLabel(service ? QStringLiteral("注：红色为必填项 。")
                                    : QStringLiteral("注：红色为必填项 ， 项目条码需要条码扫描枪录入。"),
                            this);
    note->setStyleSheet(QStringLiteral("color:red;"));
    outer->addWidget(note);
    auto *warning = new QLabel(noun + QStringLiteral("编码设置好后，请勿任意修改否则数据可能不一致。"), this);
    warning->setStyleSheet(QStringLiteral("color:blue;"));
    outer->addWidget(warning);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton *exit = buttons->addButton(QStringLiteral("退出"), QDialogButtonBox::RejectRole);
    // Enter is meant to move the focus, and an auto-default button could be pressed by it instead.
    ok->setAutoDefault(false);
    exit->setAutoDefault(false);
    outer->addWidget(buttons);
    // Goes to confirm() and not to accept(), so a refused or failed save keeps the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &ItemDialog::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The short code follows the name of a new item as it is typed (the
    // service dialog also on a bar-code change), and any item's name when the
    // name box is left or the short-code box entered.
    auto follow = [this] {
        // Waiting for m_prepared keeps prepare() from triggering this while it fills the boxes,
        // which would replace the short code it loads.
        if (m_isNew && m_prepared) setPinyin();
    };
    connect(edit(QStringLiteral("NAME")), &QLineEdit::textChanged, this, follow);
    if (service) connect(edit(QStringLiteral("FTM")), &QLineEdit::textChanged, this, follow);
    // A service has no JFJS, FKCSX or FKCXX box, hence the null test.
    for (const char *field : {"NAME", "FPY", "FJG", "JFJS", "FKCSX", "FKCXX"})
        if (QWidget *w = box(QLatin1String(field))) w->installEventFilter(this);
    EnterMovesFocus::install(this);
}

QLineEdit *ItemDialog::addEdit(const QString &field)
{
    auto *e = new QLineEdit(this);
    e->setMinimumWidth(160);
    m_boxes.insert(field, e);
    return e;
}

QComboBox *ItemDialog::addCombo(const QString &field, const QList<PickList::Item> &items)
{
    auto *c = new QComboBox(this);
    c->setMinimumWidth(160);
    for (const PickList::Item &item : items) c->addItem(item.name, item.code);
    // Qt selects the first item added to an empty combo box; clearing that keeps a category or
    // unit from being set without a choice.
    c->setCurrentIndex(-1);
    m_boxes.insert(field, c);
    return c;
}

void ItemDialog::place(QGridLayout *grid, int row, int column, const QString &label, QWidget *box, bool required,
                       const QString &suffix)
{
    auto *l = new QLabel(label, this);
    if (required) l->setStyleSheet(QStringLiteral("color:red;"));
    l->setBuddy(box);
    // Each label, box and suffix takes three grid columns: column 0 uses 0 to 2, column 1 uses 3
    // to 5. Grid column 2 has a minimum width, so the halves stay apart when there is no suffix.
    const int c = column * 3;
    grid->addWidget(l, row, c);
    grid->addWidget(box, row, c + 1);
    if (!suffix.isEmpty()) grid->addWidget(new QLabel(suffix, this), row, c + 2);
}

QWidget *ItemDialog::box(const QString &field) const
{
    return m_boxes.value(field);
}

QLineEdit *ItemDialog::edit(const QString &field) const
{
    // Gives null both for a missing box and for one of another type. Callers that name a box of
    // just one kind of item must test for it.
    return qobject_cast<QLineEdit *>(box(field));
}

QComboBox *ItemDialog::combo(const QString &field) const
{
    return qobject_cast<QComboBox *>(box(field));
}

QCheckBox *ItemDialog::check(const QString &field) const
{
    return qobject_cast<QCheckBox *>(box(field));
}

void ItemDialog::setComboCode(QComboBox *combo, const QString &code)
{
    // The first match wins, whatever its case. With "a1" in the list, a stored "A1" selects that
    // entry, and form() then returns the list's spelling.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toString().compare(code, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    // A code the list lacks (a deleted category) is kept, shown as itself.
    if (!code.isEmpty()) combo->addItem(code, code);
    // An unknown code was just appended, so it sits at the last index. An empty code selects
    // nothing, unless the list itself has an entry with an empty code, which the loop has already
    // found.
    combo->setCurrentIndex(code.isEmpty() ? -1 : combo->count() - 1);
}

void ItemDialog::prepare()
{
    // Both showEvent() and confirm() call this. A second run would overwrite what the user has
    // typed.
    if (m_prepared) return;
    m_loaded = CatalogueItems::FromRow(m_model->row(m_row));
    if (m_isNew) {
        // A new item starts in the category chosen in the window, with all three flags on. These
        // go into m_loaded and not into the row, which stays unchanged until confirm() stores the
        // form.
        m_loaded.FLB = DefaultCategory;
        m_loaded.FZT = m_loaded.FDZ = m_loaded.FJF = 1;
    }
    const CatalogueItems::ItemForm &f = m_loaded;
    const std::pair<const char *, QString> texts[] = {{"BM", f.BM},     {"NAME", f.NAME},   {"FJG", f.FJG},
                                                      {"FSM", f.FSM},   {"FPY", f.FPY},     {"FTM", f.FTM},
                                                      {"JFJS", f.JFJS}, {"FKCSX", f.FKCSX}, {"FKCXX", f.FKCXX}};
    // Names without a box in this kind of dialog are skipped; their values stay in m_loaded.
    for (const auto &[field, text] : texts)
        if (QLineEdit *e = edit(QLatin1String(field))) e->setText(text);
    setComboCode(combo(QStringLiteral("FLB")), f.FLB);
    // Only 1 shows as ticked. Other values look alike here, and form() tells them apart again
    // through m_loaded.
    check(QStringLiteral("FZT"))->setChecked(f.FZT == 1);
    check(QStringLiteral("FDZ"))->setChecked(f.FDZ == 1);
    check(QStringLiteral("FJF"))->setChecked(f.FJF == 1);
    if (m_kind == Kind::Product) {
        setComboCode(combo(QStringLiteral("FDW")), f.FDW);
        combo(QStringLiteral("BXH"))->setCurrentIndex(f.BXH == 1 ? 1 : 0);
        m_shelfLife->setValue(f.FBZQ);
        // A consumable neither takes a discount nor earns points here; its
        // stored flags stay as they are.
        check(QStringLiteral("FDZ"))->setVisible(f.BXH != 1);
        check(QStringLiteral("FJF"))->setVisible(f.BXH != 1);
    }
    if (EditExisting == 1) {
        QLineEdit *code = edit(QStringLiteral("BM"));
        // Read-only instead of disabled, so the code can still be selected and copied. The button
        // colour marks it as not editable.
        code->setReadOnly(true);
        QPalette p = code->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        code->setPalette(p);
    }
    // Set last, so an error on the way leaves the dialog unprepared and the next show or confirm()
    // tries again.
    m_prepared = true;
}

void ItemDialog::showEvent(QShowEvent *event)
{
    // Runs before the base class handles the event, so the boxes are filled by the time the dialog
    // appears.
    Guarded([this] { prepare(); });
    QDialog::showEvent(event);
    if (m_isNew) edit(QStringLiteral("BM"))->setFocus();
}

CatalogueItems::ItemForm ItemDialog::form() const
{
    // Starting from the loaded values carries along the fields that have no box here, such as the
    // product fields in a service dialog.
    CatalogueItems::ItemForm f = m_loaded;
    f.BM = edit(QStringLiteral("BM"))->text();
    f.NAME = edit(QStringLiteral("NAME"))->text();
    f.FJG = edit(QStringLiteral("FJG"))->text();
    f.FSM = edit(QStringLiteral("FSM"))->text();
    f.FPY = edit(QStringLiteral("FPY"))->text();
    f.FTM = edit(QStringLiteral("FTM"))->text();
    f.FLB = combo(QStringLiteral("FLB"))->currentData().toString();
    // An unchecked flag that was never set stays unset.
    auto flag = [this](const char *field, int loaded) {
        // A ticked box gives 1. An unticked one gives 0 if 0 was loaded and otherwise -1, so
        // unticking a loaded 1 gives -1. The loaded values 1, 0 and -1 come back unchanged when
        // the box is not touched, which also holds for the hidden boxes of a consumable.
        return check(QLatin1String(field))->isChecked() ? 1 : (loaded == 0 ? 0 : -1);
    };
    f.FZT = flag("FZT", m_loaded.FZT);
    f.FDZ = flag("FDZ", m_loaded.FDZ);
    f.FJF = flag("FJF", m_loaded.FJF);
    if (m_kind == Kind::Product) {
        // With nothing selected the data is invalid and becomes an empty string.
        f.FDW = combo(QStringLiteral("FDW"))->currentData().toString();
        f.FBZQ = m_shelfLife->value();
        f.BXH = combo(QStringLiteral("BXH"))->currentData().toInt();
        f.JFJS = edit(QStringLiteral("JFJS"))->text();
        f.FKCSX = edit(QStringLiteral("FKCSX"))->text();
        f.FKCXX = edit(QStringLiteral("FKCXX"))->text();
    }
    return f;
}

void ItemDialog::confirm()
{
    Guarded([this] {
        // Makes confirm() work on a dialog that was never shown; without it the form would be read
        // from empty boxes. After a show it does nothing.
        prepare();
        CatalogueItems::ItemForm f = form();
        // The checks work on the form and can change it, while the row is still untouched. A
        // refusal therefore leaves nothing to undo in the model.
        const CatalogueItems::Refusal refusal = m_kind == Kind::Service ? ServiceItems::Check(m_model->database(), f)
                                                                        : Products::Check(m_model->database(), f);
        // Empty number boxes the checks set to 0 show it.
        const std::pair<const char *, QString> numbers[] = {{"FJG", f.FJG}, {"FKCSX", f.FKCSX}, {"FKCXX", f.FKCXX}};
        for (const auto &[field, text] : numbers)
            if (QLineEdit *e = edit(QLatin1String(field))) e->setText(text);
        if (!refusal.accepted()) {
            ShowInfo(refusal.message);
            // A refusal may name a field without a box, and then only the message appears.
            if (QWidget *w = box(refusal.field)) w->setFocus();
            return;
        }
        // The form goes into the model's row first, and post() then writes that row. If the write
        // fails and the user leaves, the calling window cancels the row.
        CatalogueItems::Store(f, m_kind, *m_model, m_row);
        if (!m_model->post()) return; // the write failed (message shown): nothing typed is lost
        accept();
    });
}

void ItemDialog::setPinyin()
{
    // Replaces the whole box, so a short code typed by hand is recomputed once the name is left or
    // this box is entered again.
    edit(QStringLiteral("FPY"))->setText(GetPYCode(edit(QStringLiteral("NAME"))->text()));
}

bool ItemDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Unlike the handler for typing, this does not ask whether the item is new.
    if (event->type() == QEvent::FocusIn && watched == box(QStringLiteral("FPY"))) {
        setPinyin();
    } else if (event->type() == QEvent::FocusOut) {
        // Blanks count as empty: "  " becomes "0", while "12" stays. The null test covers boxes
        // that a service does not have.
        auto zeroWhenEmpty = [this](const char *field) {
            QLineEdit *e = edit(QLatin1String(field));
            if (e && e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
        };
        if (watched == box(QStringLiteral("NAME"))) setPinyin();
        // Leaving the points base fills an empty price too.
        else if (watched == box(QStringLiteral("FJG")) || watched == box(QStringLiteral("JFJS"))) zeroWhenEmpty("FJG");
        else if (watched == box(QStringLiteral("FKCSX"))) zeroWhenEmpty("FKCSX");
        else if (watched == box(QStringLiteral("FKCXX"))) zeroWhenEmpty("FKCXX");
    }
    // Passing the event on lets the box still handle its focus change; returning true would
    // swallow it.
    return QDialog::eventFilter(watched, event);
}
