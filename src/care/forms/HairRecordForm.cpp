/*
 * Edits one row of a perm or dye record through boxes built from the kind's field list. The
 * constructor makes the boxes, loadLists fills the combo boxes and showRow copies the row's values
 * into them. Edits travel the other way: a box's signal calls set, which writes the model and
 * emits edited. While showRow fills the boxes m_loading is true, so that showing a value is not
 * taken for an edit.
 */
#include "care/forms/HairRecordForm.h"

#include "care/forms/CustomerBox.h"
#include "core/forms/PhotoBox.h"
#include "core/DateUtil.h"
#include "core/Unit_DM.h"
#include "core/ListModel.h"
#include "core/Pickers.h"
#include "core/Rounding.h"
#include "core/forms/Inputs.h"
#include "core/forms/Unit_LX_LR.h"
#include "core/forms/Unit_SYG.h"
#include "core/forms/Unit_SelCP.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using HairRecords::Field;

namespace {
// Stands for "no date" in the date boxes. It is also their minimum, and a QDateEdit shows its
// special value text at the minimum, so an empty date looks blank.
const QDate NoDate{1899, 12, 30};

QDateEdit *dateBox(QWidget *parent)
{
    auto *box = new QDateEdit(parent);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    box->setMinimumDate(NoDate);
    // One space, not an empty text: an empty text would switch the special value off and
    // 1899-12-30 would be shown.
    box->setSpecialValueText(QStringLiteral(" "));
    return box;
}

// QDateEdit ignores an invalid date, so without NoDate the box would go on showing the date of the
// row before.
void showDate(QDateEdit *box, const QVariant &value)
{
    const QDate day = DateUtil::Parse(value).date();
    box->setDate(day.isValid() ? day : NoDate);
}
} // namespace

HairRecordForm::HairRecordForm(HairRecords::Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    outer->addLayout(left, 1);

    m_customer = new CustomerBox(true, this);
    connect(m_customer, &CustomerBox::edited, this, &HairRecordForm::edited);
    left->addWidget(m_customer);

    const QList<Field> fields = HairRecords::Fields(kind);
    // Lays out the fields of one group, two to a grid row, each a label with its editor to the
    // right. The fourth field, i = 3, gets row 1, label column 2 and editor column 3. i counts
    // only the fields of this group, so the others leave no gaps.
    auto group = [&](const QString &title, Field::Group which) {
        auto *box = new QGroupBox(title, this);
        auto *grid = new QGridLayout(box);
        int i = 0;
        for (const Field &f : fields) {
            if (f.group != which) continue;
            grid->addWidget(new QLabel(f.caption, box), i / 2, (i % 2) * 2);
            grid->addWidget(makeBox(f), i / 2, (i % 2) * 2 + 1);
            ++i;
        }
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        left->addWidget(box);
        return grid;
    };
    group(kind == HairRecords::Kind::Perm ? QStringLiteral("烫发资料") : QStringLiteral("染发资料"), Field::Group::Hair);
    group(QStringLiteral("顾客要求效果"), Field::Group::Wanted);
    QGridLayout *service = group(QStringLiteral("服务信息"), Field::Group::Service);

    // Date, next appointment and price close the service group.
    const int next = service->rowCount();
    m_date = dateBox(this);
    m_nextDate = dateBox(this);
    m_price = new QDoubleSpinBox(this);
    m_price->setRange(0, HairRecords::MaxPrice);
    m_price->setDecimals(2);
    m_price->setButtonSymbols(QAbstractSpinBox::NoButtons);
    service->addWidget(new QLabel(HairRecords::DateCaption(kind), this), next, 0);
    service->addWidget(m_date, next, 1);
    service->addWidget(new QLabel(QStringLiteral("下次预约日期"), this), next, 2);
    service->addWidget(m_nextDate, next, 3);
    service->addWidget(new QLabel(HairRecords::PriceCaption(kind), this), next + 1, 0);
    service->addWidget(m_price, next + 1, 1);
    // dateChanged also fires when showRow sets the date; set drops that call because m_loading is
    // true. NoDate goes into the model as null, never as a day in 1899.
    connect(m_date, &QDateEdit::dateChanged, this, [this](QDate d) {
        set(QStringLiteral("TF_DATE"), d == NoDate ? QVariant() : QVariant(DateUtil::ToDb(d)));
    });
    connect(m_nextDate, &QDateEdit::dateChanged, this, [this](QDate d) {
        set(QStringLiteral("YY_DATE"), d == NoDate ? QVariant() : QVariant(DateUtil::ToDb(d)));
    });
    connect(m_price, &QDoubleSpinBox::valueChanged, this, [this](double v) { set(QStringLiteral("JG"), v); });

    auto *right = new QVBoxLayout;
    m_photo = new PhotoBox(this);
    right->addWidget(m_photo);
    right->addStretch();
    outer->addLayout(right);
    connect(m_photo, &PhotoBox::photoChanged, this, [this](const QVariant &bytes) {
        set(QStringLiteral("PIC1"), bytes);
    });
    // Must stay last: showRow uses the customer, date, price and photo boxes made above. With no
    // row it empties them and locks the groups until a record is shown.
    showRow(nullptr, -1);
}

// Returns the widget to put into the grid. For staff and products that is a holder with the combo
// box and its "…" button, but m_twins and m_boxes get the combo box itself, since showRow handles
// only line edits and combo boxes. If a field has two boxes, m_boxes keeps the first and m_twins
// both.
QWidget *HairRecordForm::makeBox(const Field &f)
{
    QWidget *result = nullptr;
    if (f.type == Field::Type::Text || f.type == Field::Type::Minutes) {
        auto *edit = new QLineEdit(this);
        if (f.maxLength > 0) edit->setMaxLength(f.maxLength);
        // textEdited fires for typing only, so setText on the twin does not come back here. The
        // box typed in is in the list too, but its text already equals t and it is left alone,
        // which keeps its cursor in place.
        connect(edit, &QLineEdit::textEdited, this, [this, field = f.field](const QString &t) {
            set(field, t);
            for (QWidget *twin : m_twins.value(field))
                if (auto *other = qobject_cast<QLineEdit *>(twin); other && other->text() != t) other->setText(t);
        });
        result = edit;
    } else {
        auto *combo = new QComboBox(this);
        combo->setMinimumContentsLength(8);
        // activated fires only when the user chooses, not when showRow sets the index. What is
        // stored is the item's code, not the name shown.
        connect(combo, &QComboBox::activated, this, [this, combo, field = f.field] { set(field, combo->currentData()); });
        m_lists.append({combo, f});
        result = combo;
        if (f.type == Field::Type::Staff || f.type == Field::Type::Product) {
            auto *holder = new QWidget(this);
            auto *row = new QHBoxLayout(holder);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(2);
            auto *button = Inputs::Button(QStringLiteral("…"), holder);
            button->setFixedWidth(26);
            row->addWidget(combo, 1);
            row->addWidget(button);
            // Products are also found by their pinyin short code.
            if (f.type == Field::Type::Product) AttachShortCodeLookup(combo, 2);
            // The lambda holds a copy of the field, because the list f refers to is gone once the
            // constructor ends.
            connect(button, &QPushButton::clicked, this, [this, f] {
                if (f.type == Field::Type::Staff) pickStaff(f.field);
                else pickProduct(f.field);
            });
            m_twins[f.field].append(result);
            if (!m_boxes.contains(f.field)) m_boxes.insert(f.field, result);
            return holder;
        }
    }
    m_twins[f.field].append(result);
    if (!m_boxes.contains(f.field)) m_boxes.insert(f.field, result);
    return result;
}

// Staff and products are read once and shared by their boxes; the other boxes each read the
// dictionary list named by their dlb. It can be called again at any time: clearing the boxes loses
// their selection, so the current row is shown once more at the end.
void HairRecordForm::loadLists()
{
    const QSqlDatabase db = DM->db();
    const auto staff = Pickers::EmployeeItems(db, false, QStringLiteral("-"));
    const auto products = HairRecords::ProductItems(db);
    for (auto &[combo, f] : m_lists) {
        combo->clear();
        // The blank item must stay first: showRow picks index 0 for an empty value, and choosing
        // it stores null.
        combo->addItem(QString(), QVariant());
        const QList<PickList::Item> items = f.type == Field::Type::Staff     ? staff
                                            : f.type == Field::Type::Product ? products
                                                                             : Pickers::DictItems(db, f.dlb);
        for (const auto &item : items) combo->addItem(item.name, item.code);
    }
    showRow(m_model, m_row);
}

// The form's own boxes, pickers and photo all write through here. Nothing is written while a row
// is being shown or when there is none. The model is changed before edited is emitted, so
// listeners find the new value in it.
void HairRecordForm::set(const QString &field, const QVariant &value)
{
    if (m_loading || !m_model || m_row < 0) return;
    m_model->setValue(m_row, field, value);
    Q_EMIT edited();
}

void HairRecordForm::showRow(ListModel *model, int r)
{
    m_model = model;
    // A row outside the loaded ones counts as none: with 3 rows loaded, 0 to 2 are kept and 3
    // becomes -1.
    m_row = model && r >= 0 && r < model->rowCountLoaded() ? r : -1;
    m_customer->showRow(model, m_row);
    m_loading = true;
    auto value = [&](const QString &field) { return m_row < 0 ? QVariant() : m_model->value(m_row, field); };
    for (auto it = m_twins.cbegin(); it != m_twins.cend(); ++it) {
        const QVariant v = value(it.key());
        for (QWidget *w : it.value()) {
            if (auto *edit = qobject_cast<QLineEdit *>(w)) {
                edit->setText(Rounding::ShownText(v));
            } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
                // An empty value takes the blank first item. findData gives -1 for an unknown
                // code; the item then added for it stays in the box until loadLists clears it.
                int i = v.toString().isEmpty() ? 0 : combo->findData(v.toString());
                if (i < 0) { // a code the list lacks is shown as it is
                    combo->addItem(v.toString(), v.toString());
                    i = combo->count() - 1;
                }
                combo->setCurrentIndex(i);
            }
        }
    }
    showDate(m_date, value(QStringLiteral("TF_DATE")));
    showDate(m_nextDate, value(QStringLiteral("YY_DATE")));
    m_price->setValue(value(QStringLiteral("JG")).toDouble());
    m_photo->showPhoto(value(QStringLiteral("PIC1")));
    m_loading = false;
    refreshEnabling();
}

void HairRecordForm::refreshEnabling()
{
    const bool has = m_row >= 0;
    // Disabling a group box disables the boxes inside it, dates and price included. The customer
    // box is a group box as well, but it is skipped because it sets its own state in
    // updateEnabling.
    for (QWidget *w : findChildren<QGroupBox *>())
        if (w != m_customer) w->setEnabled(has);
    m_photo->setEnabled(has);
    m_customer->updateEnabling();
}

// Does nothing without a row. Cancelling or choosing nobody keeps the old value; an empty first
// code stores null. set changes only the model, so the row is shown again to bring the choice into
// every box of the field.
void HairRecordForm::pickStaff(const QString &field)
{
    if (m_row < 0) return;
    TForm_SYG picker(this);
    picker.ShowPositionFilter = 1;
    if (picker.exec() != QDialog::Accepted || picker.SelectedCodes.isEmpty()) return;
    set(field, picker.SelectedCodes.first().isEmpty() ? QVariant() : QVariant(picker.SelectedCodes.first()));
    showRow(m_model, m_row);
}

// Works like pickStaff: of several products chosen only the first is stored, and showRow then puts
// it into the boxes.
void HairRecordForm::pickProduct(const QString &field)
{
    if (m_row < 0) return;
    TForm_SELCP picker(this);
    picker.PickMode = 100;
    if (picker.exec() != QDialog::Accepted || picker.SelectedCodes.isEmpty()) return;
    set(field, picker.SelectedCodes.first());
    showRow(m_model, m_row);
}
