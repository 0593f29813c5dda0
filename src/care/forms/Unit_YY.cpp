/*
 * Edits one appointment row of a model handed over by setRow: the row fills the controls, and
 * confirm checks them and puts the changed fields back into the same row. The employee is held as
 * a code in m_staffCode beside the combo box, because the box cannot always list the stored
 * employee; the other combo boxes carry their codes as item data. Three picker buttons open other
 * windows by name through Entries and take over their results. confirm sets values in the model
 * and closes the dialog, but calls no save itself.
 */
#include "care/forms/Unit_YY.h"

#include "care/Appointments.h"
#include "core/Clock.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Entries.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"
#include "core/forms/MainEntries.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// The text form of YYDATE in the model: it has seconds, although the box shows only minutes.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Puts a box and its picker button into one form row. The layout makes both children of the new
// row widget, whatever parent they had. The button takes no focus, so a click on it leaves the
// focus where it was and Tab passes it by.
QWidget *withButton(QWidget *box, QToolButton *button, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(box, 1);
    button->setText(QStringLiteral("…"));
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button);
    return row;
}

// Adding the first item to an empty combo box selects it, so the index goes back to -1 at the end
// and the box starts without a choice.
void fill(QComboBox *box, const QList<PickList::Item> &items)
{
    for (const PickList::Item &item : items) box->addItem(item.name, item.code);
    box->setCurrentIndex(-1);
}
} // namespace

TForm_YY_DLG::TForm_YY_DLG(QWidget *parent)
    : QDialog(parent), m_staff(new QComboBox(this)), m_staffButton(new QToolButton(this)),
      m_time(new QDateTimeEdit(this)), m_service(new QComboBox(this)), m_name(new QLineEdit(this)),
      m_sex(new QComboBox(this)), m_tel(new QLineEdit(this)), m_note(new QLineEdit(this)), m_state(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("预约设置"));
    auto *outer = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("顾客预约"), this);
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    heading->setFont(big);
    outer->addWidget(heading);

    m_time->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    m_time->setCalendarPopup(true);
    m_name->setMaxLength(10);
    m_tel->setMaxLength(20);
    m_note->setMaxLength(40);
    auto *serviceButton = new QToolButton(this);
    auto *nameButton = new QToolButton(this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("预约员工："), withButton(m_staff, m_staffButton, this));
    form->addRow(QStringLiteral("预约时间："), m_time);
    form->addRow(QStringLiteral("预约项目："), withButton(m_service, serviceButton, this));
    form->addRow(QStringLiteral("顾客姓名："), withButton(m_name, nameButton, this));
    form->addRow(QStringLiteral("顾客性别："), m_sex);
    form->addRow(QStringLiteral("顾客电话："), m_tel);
    form->addRow(QStringLiteral("预约备注："), m_note);
    form->addRow(QStringLiteral("预约状态："), m_state);
    outer->addLayout(form);
    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("确定"), QStringLiteral("取消")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, [this] { Guarded([this] { confirm(); }); });
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(360);

    fill(m_sex, Appointments::SexList()->items());
    fill(m_state, Appointments::StateList()->items());
    // Any setting other than "0" means that the employee is chosen in the picker window. The box
    // then stays without a list and the picker button is visible; with "0" the box lists the
    // bookable staff and the button is hidden.
    m_byPosition = DM->PickStaffByPosition != QLatin1String("0");
    m_staffButton->setVisible(m_byPosition);
    // The lists are filled before the staff signals are connected below. Otherwise the passing
    // selection of the first item in fill() would leave that employee's code in m_staffCode while
    // the box shows nobody.
    Guarded([this] {
        if (!m_byPosition) fill(m_staff, Appointments::BookableStaff(DM->db()));
        fill(m_service, Appointments::AllServices(DM->db()));
    });
    connect(m_staff, &QComboBox::activated, this, [this](int index) { m_staffCode = m_staff->itemData(index).toString(); });
    connect(m_staff, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 is ignored on purpose: showStaff sets m_staffCode first, and then clearing the
        // box or failing to find the code there must not wipe it.
        if (index >= 0) m_staffCode = m_staff->itemData(index).toString();
    });
    connect(m_staffButton, &QToolButton::clicked, this, [this] { Guarded([this] { pickStaff(); }); });
    connect(serviceButton, &QToolButton::clicked, this, [this] { Guarded([this] { pickService(); }); });
    connect(nameButton, &QToolButton::clicked, this, [this] { Guarded([this] { findCustomer(); }); });

    // Starting values for a dialog opened without setRow: the present time and the first state.
    m_time->setDateTime(Clock::now());
    m_state->setCurrentIndex(0);
    EnterMovesFocus::install(this);
    m_staff->setFocus();
}

// Selects the item with this code. A null code gives index -1, and so does a code that is not in
// the list, because findData returns -1 for it. The code is turned into text for the comparison
// with the item data.
void TForm_YY_DLG::selectCode(QComboBox *box, const QVariant &code)
{
    box->setCurrentIndex(code.isNull() ? -1 : box->findData(code.toString()));
}

// Makes code the current employee and shows the name. The code is stored before the box is
// touched, so it holds even when the box has no item for it; an empty code clears the choice.
void TForm_YY_DLG::showStaff(const QString &code)
{
    m_staffCode = code;
    if (m_byPosition) {
        // The picker's choice is the one item of the box, shown by name.
        m_staff->clear();
        if (!code.isEmpty()) {
            const QVariant name = Db::Scalar(DM->db(), QStringLiteral("SELECT NAME FROM BASE_YG WHERE BM = ?"), {code});
            // If the employee's record is gone, the code itself is shown instead of the name.
            m_staff->addItem(name.isValid() ? name.toString() : code, code);
            m_staff->setCurrentIndex(0);
        }
        return;
    }
    // A stored employee who has since left is kept, though not offered: the
    // box shows the name without listing it.
    m_staff->setCurrentIndex(code.isEmpty() ? -1 : m_staff->findData(code));
    QString shown;
    // Reached with a code that is not among the bookable staff. The name goes into the
    // placeholder, which a combo box shows while its index is -1.
    if (m_staff->currentIndex() < 0 && !code.isEmpty()) {
        const QVariant name = Db::Scalar(DM->db(), QStringLiteral("SELECT NAME FROM BASE_YG WHERE BM = ?"), {code});
        shown = name.isValid() ? name.toString() : code;
    }
    // Set in each case, so that an empty text removes the name left by an earlier call.
    m_staff->setPlaceholderText(shown);
}

// Keeps the model and the row for confirm, which writes to them later: the model has to outlive
// the dialog's use, and the row number must stay valid until then.
void TForm_YY_DLG::setRow(ListModel *model, int row)
{
    m_model = model;
    m_row = row;
    const auto get = [&](const char *field) { return model->value(row, QString::fromLatin1(field)); };
    showStaff(get("YG_BM").toString());
    // A missing or unreadable YYDATE is shown as the present time.
    const QDateTime when = DateUtil::Parse(get("YYDATE"));
    m_time->setDateTime(when.isValid() ? when : Clock::now());
    selectCode(m_service, get("YYXM"));
    m_name->setText(get("KHNAME").toString());
    selectCode(m_sex, get("KHSEX"));
    m_tel->setText(get("KHTEL").toString());
    m_note->setText(get("YYSM").toString());
    // A row without a state is shown as booked, and confirm then stores that state.
    selectCode(m_state, get("YST").isNull() ? QVariant(Appointments::Booked) : get("YST"));
}

// Checks the employee, name and phone first. A refusal shows its message, moves the focus to the
// field it names and keeps the dialog open with the model untouched. Without a row from setRow the
// dialog just accepts.
void TForm_YY_DLG::confirm()
{
    const Appointments::Refusal refusal = Appointments::Check({m_staffCode, m_name->text(), m_tel->text()});
    if (!refusal.accepted()) {
        ShowInfo(refusal.message);
        if (refusal.field == QLatin1String("YG_BM")) m_staff->setFocus();
        else if (refusal.field == QLatin1String("KHNAME")) m_name->setFocus();
        else m_tel->setFocus();
        return;
    }
    if (m_model && m_row >= 0) {
        const auto set = [&](const char *field, const QVariant &value) {
            const QString name = QString::fromLatin1(field);
            const QVariant old = m_model->value(m_row, name);
            // Sets only real changes, so an unchanged field does not go through setValue. Null and
            // empty text count as different, while the number 5 and the text "5" count as equal.
            if (old.isNull() != value.isNull() || old.toString() != value.toString()) m_model->setValue(m_row, name, value);
        };
        // No choice is stored as null, which selectCode turns back into an empty box.
        const auto code = [](QComboBox *box) { return box->currentIndex() < 0 ? QVariant() : box->currentData(); };
        set("YG_BM", m_staffCode);
        QDateTime when = m_time->dateTime();
        // Building the time from hour and minute sets the seconds to zero: 14:35:27 is stored as
        // 14:35:00.
        when.setTime(QTime(when.time().hour(), when.time().minute())); // the box shows no seconds
        set("YYDATE", when.toString(TimeFormat));
        set("YYXM", code(m_service));
        set("KHNAME", m_name->text());
        set("KHSEX", code(m_sex));
        set("KHTEL", m_tel->text());
        set("YYSM", m_note->text());
        set("YST", code(m_state));
    }
    accept();
}

void TForm_YY_DLG::pickStaff()
{
    const auto result = Entries::open(QStringLiteral("TForm_SYG"), {{QStringLiteral("ShowPositionFilter"), 1}},
                                      {QStringLiteral("SelectedCodes")}, this);
    if (!result) return;
    const QStringList codes = result->value(QStringLiteral("SelectedCodes")).toStringList();
    // value(0) gives an empty code for an empty list, so confirming the picker without an employee
    // clears the choice, while cancelling it keeps the old one.
    showStaff(codes.value(0));
}

void TForm_YY_DLG::pickService()
{
    const auto result = Entries::open(QStringLiteral("TForm_SELFW"), {}, {QStringLiteral("SelectedCodes")}, this);
    if (!result) return;
    const QStringList codes = result->value(QStringLiteral("SelectedCodes")).toStringList();
    // Unlike the staff picker, an empty list leaves the service as it was. Of several codes the
    // first is taken.
    if (!codes.isEmpty()) selectCode(m_service, codes.first());
}

void TForm_YY_DLG::findCustomer()
{
    const QString id = QStringLiteral("TForm_KH_Find");
    // The customer search may not be registered; the user is told so instead of the window being
    // opened.
    if (!Entries::has(id)) {
        ShowInfo(MainEntries::NotProvidedText(QStringLiteral("会员查询")));
        return;
    }
    const auto result = Entries::open(id, {},
                                      {QStringLiteral("FoundCardNo"), QStringLiteral("FoundName"),
                                       QStringLiteral("FoundTel"), QStringLiteral("FoundSex")},
                                      this);
    // Without a card number nobody was found, and what was typed so far stays. Otherwise name,
    // phone and sex are all replaced together, so that they belong to one customer.
    if (!result || result->value(QStringLiteral("FoundCardNo")).toString().isEmpty()) return;
    m_name->setText(result->value(QStringLiteral("FoundName")).toString());
    m_tel->setText(result->value(QStringLiteral("FoundTel")).toString());
    selectCode(m_sex, result->value(QStringLiteral("FoundSex")));
}
