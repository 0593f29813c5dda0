/*
 * Builds the dialog that edits one employee row of a ListModel and writes it back. The inputs sit
 * in one hash keyed by database field name, and filling, reading and focusing a refused box go
 * through that name. The constructor creates the boxes and then fills them; nothing goes back to
 * the row until confirm(), which checks the typed values, copies them over and saves through the
 * model. Empty boxes, codes missing from a list and stored times of day get special handling, so
 * that those details of the row survive a confirm.
 */
#include "staff/forms/Unit_YGINFO.h"

#include "core/DateUtil.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// A date box left empty shows its lowest date as a blank.
const QDate NoDate(1900, 1, 1);

// The red colour only marks a caption as required. The refusal itself comes from Employees::Check
// in confirm().
QLabel *label(const QString &text, bool required, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    if (required) l->setStyleSheet(QStringLiteral("color:red;"));
    return l;
}

// Treats null and an empty string as the same, which lets confirm() tell "still empty" from
// "changed". A number 0 is not blank, since its text is "0".
bool blankText(const QVariant &v)
{
    return v.isNull() || v.toString().isEmpty();
}
} // namespace

TForm_YGINFO::TForm_YGINFO(ListModel *model, int row, const Employees::Lookups &lookups, QWidget *parent)
    : QDialog(parent), m_model(model), m_row(row)
{
    setWindowTitle(QStringLiteral("员工信息设置"));
    auto *outer = new QVBoxLayout(this);

    // The boxes are made in the order Enter walks through them.
    auto *basic = new QGroupBox(QStringLiteral("基本信息"), this);
    auto *basicRow = new QHBoxLayout(basic);
    auto *bg = new QGridLayout;
    bg->setColumnMinimumWidth(1, 150);
    bg->setColumnMinimumWidth(3, 150);
    // Puts a caption in column c and its box in c + 1, so pairs start at columns 0, 2 and 4 and
    // the minimum widths are set on 1, 3 and 5.
    const auto put = [](QGridLayout *g, int r, int c, QLabel *l, QWidget *w) {
        g->addWidget(l, r, c);
        g->addWidget(w, r, c + 1);
        l->setBuddy(w);
    };
    put(bg, 0, 0, label(QStringLiteral("员工工号："), true, this), addEdit(QStringLiteral("BM")));
    put(bg, 0, 2, label(QStringLiteral("员工姓名："), true, this), addEdit(QStringLiteral("NAME")));
    put(bg, 1, 0, label(QStringLiteral("性    别："), false, this),
        addCombo(QStringLiteral("YSEX"), Employees::SexList()->items(), true));
    put(bg, 1, 2, label(QStringLiteral("出生日期："), false, this), addDate(QStringLiteral("YDATE")));
    put(bg, 2, 0, label(QStringLiteral("身份证号："), false, this), addEdit(QStringLiteral("YIDCARD")));
    put(bg, 2, 2, label(QStringLiteral("电    话："), false, this), addEdit(QStringLiteral("YTEL")));
    auto *addressLabel = label(QStringLiteral("家庭地址："), false, this);
    bg->addWidget(addressLabel, 3, 0);
    // The address box spans columns 1 to 3, which put() cannot do, so its caption and buddy are
    // set by hand.
    bg->addWidget(addEdit(QStringLiteral("YADD")), 3, 1, 1, 3);
    addressLabel->setBuddy(box(QStringLiteral("YADD")));
    put(bg, 4, 0, label(QStringLiteral("最高学历："), false, this),
        addCombo(QStringLiteral("YXL"), lookups.education->items(), true));
    put(bg, 4, 2, label(QStringLiteral("Q  Q："), false, this), addEdit(QStringLiteral("YQQ")));
    put(bg, 5, 0, label(QStringLiteral("电子邮箱："), false, this), addEdit(QStringLiteral("YMAIL")));
    put(bg, 5, 2, label(QStringLiteral("考勤卡号："), false, this), addEdit(QStringLiteral("KQK")));
    // Row 6 holds nothing and takes the spare height, which keeps rows 0 to 5 together at the top.
    bg->setRowStretch(6, 1);
    basicRow->addLayout(bg, 1);

    m_photo = new PhotoBox(this, QStringLiteral("照片"));
    basicRow->addWidget(m_photo, 0, Qt::AlignTop);
    outer->addWidget(basic);

    auto *work = new QGroupBox(QStringLiteral("工作简历"), this);
    auto *workLayout = new QVBoxLayout(work);
    m_history = new QPlainTextEdit(this);
    m_history->setFixedHeight(80);
    // Without this, Tab would type a tab character into the text instead of moving on.
    m_history->setTabChangesFocus(true);
    // Being in the hash makes box("YJL") find it, but edit("YJL") gives nullptr because it is not
    // a QLineEdit.
    m_boxes.insert(QStringLiteral("YJL"), m_history);
    workLayout->addWidget(m_history);
    outer->addWidget(work);

    auto *entry = new QGroupBox(QStringLiteral("入职信息"), this);
    auto *eg = new QGridLayout(entry);
    eg->setColumnMinimumWidth(1, 150);
    eg->setColumnMinimumWidth(3, 150);
    eg->setColumnMinimumWidth(5, 150);
    put(eg, 0, 0, label(QStringLiteral("第一职位："), true, this),
        addCombo(QStringLiteral("YZW"), lookups.positions->items(), true));
    put(eg, 0, 2, label(QStringLiteral("第二职位："), false, this),
        addCombo(QStringLiteral("YZW2"), lookups.positions->items(), true));
    put(eg, 0, 4, label(QStringLiteral("第三职位："), false, this),
        addCombo(QStringLiteral("YZW3"), lookups.positions->items(), true));
    put(eg, 1, 0, label(QStringLiteral("入职日期："), false, this), addDate(QStringLiteral("YRDATE")));
    put(eg, 1, 2, label(QStringLiteral("聘用性质："), false, this),
        addCombo(QStringLiteral("YPYTYPE"), Employees::EmploymentList()->items(), true));
    QLineEdit *wage = addEdit(QStringLiteral("YJBGZ"));
    // Accepts an optional minus, up to nine digits and up to two decimals: "1234.56" can be typed,
    // "1.234" cannot. An empty text matches as well, which is why eventFilter() has to deal with
    // it.
    wage->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}(\\.\\d{0,2})?")), wage));
    wage->installEventFilter(this);
    put(eg, 1, 4, label(QStringLiteral("基本工资："), true, this), wage);
    put(eg, 2, 0, label(QStringLiteral("合同到期："), false, this), addDate(QStringLiteral("YHDQDATE")));
    put(eg, 2, 2, label(QStringLiteral("入职部门："), false, this),
        addCombo(QStringLiteral("YBM"), lookups.departments->items(), true));
    // The only drop-down without a blank entry. An employee with no stored state therefore shows
    // the first state of the list, and confirm() writes that one.
    put(eg, 2, 4, label(QStringLiteral("职位状态："), false, this),
        addCombo(QStringLiteral("YST"), Employees::StateList()->items(), false));
    put(eg, 3, 0, label(QStringLiteral("员工分组："), false, this),
        addCombo(QStringLiteral("YFZ"), lookups.groups->items(), true));
    outer->addWidget(entry);

    auto *note = new QLabel(QStringLiteral("注：红色为必填项,工号设置好后，请勿任意修改否则数据可能不一致。"), this);
    note->setStyleSheet(QStringLiteral("color:red;"));
    outer->addWidget(note);

    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("确定"), QStringLiteral("退出")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, &TForm_YGINFO::confirm);
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesFocus::install(this);
    // Comes last because it walks m_boxes and uses m_history and m_photo, which must exist by
    // then.
    fill();
}

// Gives nullptr both for an unknown field and for a box of another kind. combo() and dateBox()
// work the same way.
QLineEdit *TForm_YGINFO::edit(const QString &field) const
{
    return qobject_cast<QLineEdit *>(box(field));
}

QComboBox *TForm_YGINFO::combo(const QString &field) const
{
    return qobject_cast<QComboBox *>(box(field));
}

QDateEdit *TForm_YGINFO::dateBox(const QString &field) const
{
    return qobject_cast<QDateEdit *>(box(field));
}

QLineEdit *TForm_YGINFO::addEdit(const QString &field)
{
    auto *e = new QLineEdit(this);
    m_boxes.insert(field, e);
    return e;
}

// Codes are kept as strings because setComboCode() looks them up by string. The blank entry
// carries a null value, so choosing it makes comboValue() return null.
QComboBox *TForm_YGINFO::addCombo(const QString &field, const QList<PickList::Item> &items, bool blank)
{
    auto *c = new QComboBox(this);
    if (blank) c->addItem(QString(), QVariant());
    for (const PickList::Item &item : items) c->addItem(item.name, item.code.toString());
    m_boxes.insert(field, c);
    return c;
}

QDateEdit *TForm_YGINFO::addDate(const QString &field)
{
    QDateEdit *d = Inputs::DateBox(this);
    d->setMinimumDate(NoDate);
    // Qt shows this text in place of the minimum date. It has to be a space, since an empty text
    // would switch the feature off and 1900-01-01 would be displayed.
    d->setSpecialValueText(QStringLiteral(" "));
    m_boxes.insert(field, d);
    return d;
}

// Selects by code, not by the text shown. If a list of three entries lacks the code "17", "17" is
// appended at index 3 under its own code as text, and comboValue() later gives "17" back.
void TForm_YGINFO::setComboCode(const QString &field, const QString &code)
{
    QComboBox *c = combo(field);
    if (!c) return;
    int i = code.isEmpty() ? c->findData(QVariant()) : c->findData(code);
    if (i < 0 && !code.isEmpty()) {
        // A code the list no longer holds (a deleted group) stays as it is.
        c->addItem(code, code);
        i = c->count() - 1;
    }
    // When an empty code finds no blank entry, i is -1 and the first entry is taken.
    c->setCurrentIndex(std::max(i, 0));
}

// Loads the row into the boxes by widget kind. The hash has no fixed order, which does no harm
// because a box depends on its own field alone. YJL matches none of the three kinds and is set
// after the loop.
void TForm_YGINFO::fill()
{
    const ListRow &row = m_model->row(m_row);
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const QVariant v = row.get(it.key());
        if (auto *e = qobject_cast<QLineEdit *>(it.value())) {
            // A stored wage goes through Text2, while a null one leaves the box empty.
            e->setText(it.key() == QLatin1String("YJBGZ") && !v.isNull() ? Rounding::Text2(v.toDouble())
                                                                          : v.toString());
        } else if (qobject_cast<QComboBox *>(it.value())) {
            setComboCode(it.key(), v.toString());
        } else if (auto *d = qobject_cast<QDateEdit *>(it.value())) {
            const QDateTime t = DateUtil::Parse(v);
            // A missing or unreadable date becomes NoDate, which the box shows as a blank.
            d->setDate(t.isValid() ? t.date() : NoDate);
        }
    }
    m_history->setPlainText(row.get(QStringLiteral("YJL")).toString());
    m_photo->showPhoto(row.get(QStringLiteral("PIC")));
}

void TForm_YGINFO::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    edit(QStringLiteral("BM"))->setFocus();
}

// The constructor installs this filter on the wage box. The event is still passed on, so the box
// handles its loss of focus as usual.
bool TForm_YGINFO::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == box(QStringLiteral("YJBGZ")) && event->type() == QEvent::FocusOut) {
        // Leaving the base wage empty makes it 0.
        if (edit(QStringLiteral("YJBGZ"))->text().trimmed().isEmpty()) edit(QStringLiteral("YJBGZ"))->setText(QStringLiteral("0"));
    }
    return QDialog::eventFilter(watched, event);
}

// The field must name a drop-down, because the result of combo() is used without a test.
QVariant TForm_YGINFO::comboValue(const QString &field) const
{
    return combo(field)->currentData();
}

// Returns null for a blank box, which clears the field. With 2020-05-01 08:30 stored, a box still
// on 2020-05-01 returns the stored value with its 08:30; moved to 2020-05-02 it returns that day
// through ToDb. Since NoDate stands for "empty", 1900-01-01 itself cannot be entered as a date.
QVariant TForm_YGINFO::dateValue(const QString &field) const
{
    const QDate day = dateBox(field)->date();
    if (day == NoDate) return {};
    // An unchanged day keeps its stored time of day.
    const QVariant stored = m_model->row(m_row).get(field);
    const QDateTime t = DateUtil::Parse(stored);
    if (t.isValid() && t.date() == day) return stored;
    return DateUtil::ToDb(day);
}

void TForm_YGINFO::confirm()
{
    Guarded([this] {
        Employees::Form form;
        form.id = m_model->row(m_row).get(QStringLiteral("ID"));
        form.BM = edit(QStringLiteral("BM"))->text();
        form.NAME = edit(QStringLiteral("NAME"))->text();
        form.YZW = comboValue(QStringLiteral("YZW")).toString();
        form.YJBGZ = edit(QStringLiteral("YJBGZ"))->text();
        form.KQK = edit(QStringLiteral("KQK"))->text();
        // Runs before the first setValue(), so a refusal leaves the row untouched.
        const Employees::Refusal refusal = Employees::Check(m_model->database(), form);
        if (!refusal.accepted()) {
            ShowInfo(refusal.message);
            if (QWidget *w = box(refusal.field)) w->setFocus();
            return;
        }
        const ListRow &row = m_model->row(m_row);
        const QString storedState = row.original(QStringLiteral("YST")).toString(); // as stored
        // Clearing a filled box is still written: stored "abc" with an empty box sets the empty
        // value. Only blank over blank is skipped, so null is not turned into an empty string.
        const auto put = [&](const QString &field, const QVariant &value) {
            // An empty box keeps an empty field as it was stored.
            const QVariant stored = row.get(field);
            if (blankText(value) && blankText(stored)) return;
            m_model->setValue(m_row, field, value);
        };
        // BM, NAME and KQK lose their outer spaces here; the other texts are stored as typed.
        for (const char *f : {"BM", "NAME", "YIDCARD", "YTEL", "YADD", "YQQ", "YMAIL", "KQK"}) {
            const QString field = QLatin1String(f);
            const QString text = edit(field)->text();
            put(field, field == QLatin1String("BM") || field == QLatin1String("NAME") || field == QLatin1String("KQK")
                           ? text.trimmed()
                           : text);
        }
        for (const char *f : {"YSEX", "YXL", "YZW", "YZW2", "YZW3", "YPYTYPE", "YBM", "YST", "YFZ"})
            put(QLatin1String(f), comboValue(QLatin1String(f)));
        // Dates need no put(), because dateValue() already returns the stored value for an
        // unchanged day and null for a blank box.
        for (const char *f : {"YDATE", "YRDATE", "YHDQDATE"}) m_model->setValue(m_row, QLatin1String(f), dateValue(QLatin1String(f)));
        put(QStringLiteral("YJL"), m_history->toPlainText());
        m_model->setValue(m_row, QStringLiteral("YJBGZ"), form.YJBGZ.trimmed().toDouble());
        // The row already holds the newly chosen YST at this point, so the earlier state has to
        // come from storedState.
        m_model->setValue(m_row, QStringLiteral("YLDATE"),
                          Employees::LeavingDate(comboValue(QStringLiteral("YST")).toString(), storedState,
                                                 row.get(QStringLiteral("YLDATE"))));
        // No photo is written as null, not as an empty byte array.
        m_model->setValue(m_row, QStringLiteral("PIC"), photo().isEmpty() ? QVariant() : QVariant(photo()));
        if (!m_model->save()) return; // refused or failed (message shown): nothing typed is lost
        accept();
    });
}
