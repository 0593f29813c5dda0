/*
 * Records attendance by hand in one of three modes: a shift, going out and in, or leave. setMode()
 * fits the shared controls to the mode; findEmployee() and chooseShift() fill m_employee and
 * m_shift, which previewLateEarly() combines with the ticked times to propose marks and amounts.
 * Outside leave mode the preview runs again when the employee, the shift, a tick or a time
 * changes. save() gathers the input into one Entry, has it checked and then written.
 */
#include "staff/forms/Unit_KQDK_SG.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "staff/ClockIn.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using AttendanceRecords::Mode;

namespace {
const QString TimeFormat = QStringLiteral("yyyy/MM/dd HH:mm");

// An amount starts at 0 and takes two decimals and a minus sign for a fine: -12.50 can be typed,
// 12.505 cannot. Standard notation keeps out 1e5, and the C locale fixes the decimal point
// whatever the system's language. An empty box or a lone minus sign counts as unfinished input, so
// the text can still be one of these when save() reads it.
QLineEdit *amountBox(QWidget *parent)
{
    auto *box = new QLineEdit(QStringLiteral("0"), parent);
    auto *validator = new QDoubleValidator(-1e7, 1e7, 2, box);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    box->setValidator(validator);
    box->setMaximumWidth(90);
    return box;
}

// Rounds to cents first, because text set by code is not checked by the box's validator.
QString amountText(double amount)
{
    return Rounding::PlainText(Rounding::ToCent(amount));
}
} // namespace

TForm_KQDK_SG::TForm_KQDK_SG(QWidget *parent)
    : QDialog(parent), m_clock(new QLabel(this)), m_card(new QLineEdit(this)), m_name(new QLabel(this)),
      m_kindLabel(new QLabel(this)), m_shiftBox(new QComboBox(this)), m_reasonBox(new QComboBox(this)),
      m_leaveBox(new QComboBox(this)), m_normalLabel(new QLabel(QStringLiteral("正常时间："), this)),
      m_normalTimes(new QLabel(this)), m_firstCheck(new QCheckBox(this)), m_secondCheck(new QCheckBox(this)),
      m_firstTime(new QDateTimeEdit(this)), m_secondTime(new QDateTimeEdit(this)), m_firstMark(new QLabel(this)),
      m_secondMark(new QLabel(this)), m_firstAmountLabel(new QLabel(QStringLiteral("奖励/罚款："), this)),
      m_firstAmount(amountBox(this)), m_secondAmount(amountBox(this))
{
    setWindowTitle(QStringLiteral("手工考勤登记"));
    m_fineMode = DM->GetSysParam(QStringLiteral("KQ_FK"), QStringLiteral("1"));

    QFont big = font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_clock->setFont(big);
    m_clock->setAlignment(Qt::AlignCenter);
    m_clock->setStyleSheet(QStringLiteral("color: #1a4f8b;"));
    m_name->setMinimumWidth(100);
    m_name->setStyleSheet(QStringLiteral("color: #1a4f8b; font-weight: bold;"));
    for (QLabel *mark : {m_firstMark, m_secondMark}) {
        mark->setMinimumWidth(36);
        mark->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    }
    for (QDateTimeEdit *t : {m_firstTime, m_secondTime}) {
        t->setDisplayFormat(TimeFormat);
        t->setCalendarPopup(true);
        t->setMinimumWidth(150);
        t->setDateTime(Clock::now());
    }

    const QStringList modeNames{QStringLiteral("上下班登记"), QStringLiteral("出入登记"), QStringLiteral("假期登记")};
    auto *modeGroup = new QButtonGroup(this);
    auto *modeBox = new QGroupBox(this);
    auto *modeRow = new QHBoxLayout(modeBox);
    // The index serves as array position and button id and is cast to Mode in the click handler,
    // so the order of modeNames must follow the values of Mode.
    for (int i = 0; i < 3; ++i) {
        m_modes[i] = new QRadioButton(modeNames[i], modeBox);
        modeGroup->addButton(m_modes[i], i);
        modeRow->addWidget(m_modes[i]);
    }
    m_modes[0]->setChecked(true);

    Guarded([this] {
        // The box holds just names and codes; the list is kept because chooseShift() looks up the
        // start and end times in it. If loading fails, the window still opens.
        m_shifts = AttendanceRecords::Shifts(DM->db());
        for (const AttendanceRecords::ShiftTimes &s : m_shifts) m_shiftBox->addItem(s.name, s.code);
    });
    for (const PickList::Item &r : ClockIn::Reasons()) m_reasonBox->addItem(r.name, r.code);
    for (const PickList::Item &k : AttendanceRecords::LeaveKinds()) m_leaveBox->addItem(k.name, k.code);
    for (QComboBox *box : {m_shiftBox, m_reasonBox, m_leaveBox}) box->setMinimumWidth(140);

    // The employee.
    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(new QLabel(QStringLiteral("员工工号："), this));
    cardRow->addWidget(m_card);
    cardRow->addWidget(new QLabel(QStringLiteral("（录入后按回车）"), this));
    cardRow->addSpacing(16);
    cardRow->addWidget(new QLabel(QStringLiteral("姓名："), this));
    cardRow->addWidget(m_name, 1);

    // The shift, reason or leave kind, and the shift's normal times.
    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(m_kindLabel);
    kindRow->addWidget(m_shiftBox);
    kindRow->addWidget(m_reasonBox);
    kindRow->addWidget(m_leaveBox);
    kindRow->addSpacing(16);
    kindRow->addWidget(m_normalLabel);
    kindRow->addWidget(m_normalTimes);
    kindRow->addStretch();

    auto *times = new QGridLayout;
    auto addTimeRow = [&](int row, QCheckBox *check, QDateTimeEdit *time, QLabel *mark, QWidget *amountLabel,
                          QLineEdit *amount) {
        times->addWidget(check, row, 0);
        times->addWidget(time, row, 1);
        times->addWidget(mark, row, 2);
        times->addWidget(amountLabel, row, 3);
        times->addWidget(amount, row, 4);
        times->addWidget(new QLabel(QStringLiteral("元"), this), row, 5);
    };
    addTimeRow(0, m_firstCheck, m_firstTime, m_firstMark, m_firstAmountLabel, m_firstAmount);
    addTimeRow(1, m_secondCheck, m_secondTime, m_secondMark, new QLabel(QStringLiteral("奖励/罚款："), this),
               m_secondAmount);
    times->setColumnStretch(6, 1);
    auto *note = new QLabel(QStringLiteral("正数奖励 负数罚款。"), this);
    note->setStyleSheet(QStringLiteral("color: #808080;"));

    QList<QPushButton *> buttons;
    QHBoxLayout *buttonRow = Inputs::ButtonRow(this, {QStringLiteral("保存"), QStringLiteral("退出")}, &buttons);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_clock);
    outer->addLayout(cardRow);
    outer->addWidget(modeBox);
    outer->addLayout(kindRow);
    outer->addLayout(times);
    outer->addWidget(note);
    outer->addLayout(buttonRow);

    connect(buttons[0], &QPushButton::clicked, this, [this] {
        Guarded([this] {
            if (save()) accept();
        });
    });
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    // idClicked comes from the user's click and not from setChecked(), so setMode() can check the
    // button itself without being called again.
    connect(modeGroup, &QButtonGroup::idClicked, this, [this](int id) { Guarded([this, id] { setMode(Mode(id)); }); });
    // Typing a new number drops the employee found before, so that one is not carried into the
    // next entry. clear() does not emit textEdited, so findEmployee() can empty the box and keep
    // its result.
    connect(m_card, &QLineEdit::textEdited, this, [this] { m_employee.clear(); });
    connect(m_card, &QLineEdit::returnPressed, this, [this] { Guarded([this] { findEmployee(); }); });
    // activated is emitted for the user's choice, not for setCurrentIndex(), which is why the
    // constructor calls chooseShift() itself.
    connect(m_shiftBox, &QComboBox::activated, this, [this](int i) { Guarded([this, i] { chooseShift(i); }); });
    for (QCheckBox *check : {m_firstCheck, m_secondCheck})
        connect(check, &QCheckBox::toggled, this, [this] {
            if (m_mode != Mode::Leave) Guarded([this] { previewLateEarly(); });
        });
    for (QDateTimeEdit *t : {m_firstTime, m_secondTime})
        connect(t, &QDateTimeEdit::editingFinished, this, [this] {
            if (m_mode != Mode::Leave) Guarded([this] { previewLateEarly(); });
        });

    auto *clock = new QTimer(this);
    clock->setInterval(1000);
    connect(clock, &QTimer::timeout, this, [this] {
        m_clock->setText(Clock::now().toString(QStringLiteral("yyyy年MM月dd日 HH:mm:ss")));
    });
    clock->start();
    m_clock->setText(Clock::now().toString(QStringLiteral("yyyy年MM月dd日 HH:mm:ss")));

    setMode(Mode::Shift);
    // Shift 1002 is preselected if it is among those loaded. Otherwise findData() gives -1, the
    // box shows no choice and m_shift keeps its initial value.
    const int day = m_shiftBox->findData(QStringLiteral("1002"));
    m_shiftBox->setCurrentIndex(day);
    if (day >= 0) chooseShift(day);
    m_card->setFocus();
}

QRadioButton *TForm_KQDK_SG::modeButton(Mode mode) const
{
    return m_modes[int(mode)];
}

// Resets what the previous mode proposed and shows the controls of the new one. In leave mode both
// ticks are set and locked and the first amount is disabled, which leaves the second as the one
// amount to enter.
void TForm_KQDK_SG::setMode(Mode mode)
{
    m_mode = mode;
    m_modes[int(mode)]->setChecked(true);
    m_name->clear();
    m_shiftBox->setVisible(mode == Mode::Shift);
    m_reasonBox->setVisible(mode == Mode::OutIn);
    m_leaveBox->setVisible(mode == Mode::Leave);
    m_kindLabel->setText(mode == Mode::Shift   ? QStringLiteral("选择班次：")
                         : mode == Mode::OutIn ? QStringLiteral("选择项目：")
                                               : QStringLiteral("假期类型："));
    m_normalLabel->setVisible(mode != Mode::OutIn);
    m_normalTimes->setVisible(mode != Mode::OutIn);
    const bool leave = mode == Mode::Leave;
    m_firstCheck->setText(leave ? QStringLiteral("假期开始时间：") : QStringLiteral("入店登记时间："));
    m_secondCheck->setText(leave ? QStringLiteral("假期结束时间：") : QStringLiteral("出店登记时间："));
    {
        // Without the blockers, changing the ticks outside leave mode would run the preview
        // halfway through the switch.
        const QSignalBlocker b1(m_firstCheck), b2(m_secondCheck);
        m_firstCheck->setChecked(leave);
        m_secondCheck->setChecked(leave);
    }
    m_firstCheck->setEnabled(!leave);
    m_secondCheck->setEnabled(!leave);
    m_firstAmount->setEnabled(!leave);
    m_firstAmountLabel->setEnabled(!leave);
    m_firstMark->clear();
    m_secondMark->clear();
    if (mode == Mode::OutIn) m_reasonBox->setCurrentIndex(0);
    if (leave) m_leaveBox->setCurrentIndex(0);
    // A proposal of the mode before does not carry over to another kind of record.
    m_firstAmount->setText(QStringLiteral("0"));
    m_secondAmount->setText(QStringLiteral("0"));
}

// Looks the employee up by the trimmed card text. On success the code is kept in m_employee and
// the box emptied for the next number; on failure the code is dropped, but the typed text stays to
// be corrected.
void TForm_KQDK_SG::findEmployee()
{
    const std::optional<ClockIn::Employee> e = ClockIn::FindByCard(DM->db(), m_card->text().trimmed());
    if (!e) {
        m_employee.clear();
        ShowWarning(QStringLiteral("员工不存在。"));
        return;
    }
    m_employee = e->code;
    m_name->setText(e->name);
    m_card->clear();
    if (m_mode != Mode::Leave) previewLateEarly();
}

void TForm_KQDK_SG::chooseShift(int index)
{
    const QString code = m_shiftBox->itemData(index).toString();
    // Reset first, so a code that is not in the list leaves an empty shift instead of the one
    // chosen before.
    m_shift = {};
    for (const AttendanceRecords::ShiftTimes &s : m_shifts)
        if (s.code == code) m_shift = s;
    // A shift from 09:00 to 18:00 shows as "09:00  到：  18:00"; an empty shift clears the label.
    m_normalTimes->setText(m_shift.code.isEmpty() ? QString()
                                                  : m_shift.start.toString(QStringLiteral("HH:mm")) +
                                                        QStringLiteral("  到：  ") +
                                                        m_shift.end.toString(QStringLiteral("HH:mm")));
    previewLateEarly();
}

// Replaces both marks and both amounts with the calculated proposal, so an amount typed by hand
// lasts until the next preview.
void TForm_KQDK_SG::previewLateEarly()
{
    const AttendanceRecords::Preview p = AttendanceRecords::PreviewLateEarly(
        m_mode, !m_employee.isEmpty(), m_shift, m_firstCheck->isChecked(), m_firstTime->dateTime(),
        m_secondCheck->isChecked(), m_secondTime->dateTime(), m_fineMode);
    m_firstMark->setText(p.late ? ClockIn::ResultLate : QString());
    m_secondMark->setText(p.early ? ClockIn::ResultEarly : QString());
    m_firstAmount->setText(amountText(p.amount1));
    m_secondAmount->setText(amountText(p.amount2));
}

// Returns true only after the entry is written; a refusal or a database error warns and returns
// false, and the save button then leaves the dialog open with its input.
bool TForm_KQDK_SG::save()
{
    AttendanceRecords::Entry e;
    e.mode = m_mode;
    e.code = m_mode == Mode::Shift   ? m_shift.code
             : m_mode == Mode::OutIn ? m_reasonBox->currentData().toString()
                                     : m_leaveBox->currentData().toString();
    e.employee = m_employee;
    e.first = m_firstCheck->isChecked();
    e.second = m_secondCheck->isChecked();
    e.firstTime = m_firstTime->dateTime();
    e.secondTime = m_secondTime->dateTime();
    // The marks double as state: a non-empty label means late or early, so the texts
    // previewLateEarly() sets must not be empty.
    e.late = !m_firstMark->text().isEmpty();
    e.early = !m_secondMark->text().isEmpty();
    e.amount1 = m_firstAmount->text();
    e.amount2 = m_secondAmount->text();
    const QString refusal = AttendanceRecords::CheckEntry(e);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return false;
    }
    try {
        AttendanceRecords::SaveEntry(DM->db(), e);
    } catch (const DbError &error) {
        // Nothing written: the window stays open for another try.
        ErrorLog::write(error.message());
        ShowWarning(DbError::FailureText(error, AttendanceRecords::SaveFailedText));
        return false;
    }
    clearForm();
    ShowInfo(AttendanceRecords::SavedText);
    return true;
}

// Empties what belongs to one employee's entry. The mode, the shift, the ticks and the times stay
// as they are.
void TForm_KQDK_SG::clearForm()
{
    m_employee.clear();
    m_name->clear();
    m_card->clear();
    m_firstMark->clear();
    m_secondMark->clear();
    m_firstAmount->setText(QStringLiteral("0"));
    m_secondAmount->setText(QStringLiteral("0"));
}
