/*
 * Takes attendance punches from a card box that regains the focus after a punch. Enter runs
 * punch(), which branches on the mode: a shift punch is judged by ClockIn::ShiftPunch() and its
 * outcome shown for three seconds, while an out/in punch passes the reason and direction to
 * ClockIn::OutInPunch() and shows a message only if refused. showMode() matches the visible
 * controls to the mode. One timer drives the clock and another clears the result.
 */
#include "staff/forms/Unit_KQDK.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "staff/ClockIn.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

TForm_KQDK::TForm_KQDK(QWidget *parent)
    : QDialog(parent), m_clock(new QLabel(this)), m_shiftMode(new QRadioButton(QStringLiteral("上下班打卡"), this)),
      m_outInMode(new QRadioButton(QStringLiteral("出入打卡"), this)), m_card(new QLineEdit(this)),
      m_reasonLabel(new QLabel(QStringLiteral("选择项目："), this)), m_reason(new QComboBox(this)),
      m_in(new QRadioButton(QStringLiteral("入店"), this)), m_out(new QRadioButton(QStringLiteral("出店"), this)),
      m_result(new QLabel(this)), m_name(new QLabel(this)), m_code(new QLabel(this)), m_shift(new QLabel(this)),
      m_clearTimer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("考勤打卡"));
    // Read once at opening and passed to each shift punch, so a changed setting counts from the
    // next time the window is opened.
    m_fineMode = DM->GetSysParam(QStringLiteral("KQ_FK"), QStringLiteral("1"));

    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    m_clock->setFont(big);
    m_clock->setAlignment(Qt::AlignCenter);
    m_clock->setStyleSheet(QStringLiteral("color: #1a4f8b;"));
    QFont resultFont = font();
    resultFont.setPointSize(resultFont.pointSize() + 14);
    resultFont.setBold(true);
    m_result->setFont(resultFont);
    m_result->setAlignment(Qt::AlignCenter);
    m_result->setMinimumHeight(56);
    m_result->setStyleSheet(QStringLiteral("color: #c00000;"));
    QFont cardFont = font();
    cardFont.setPointSize(cardFont.pointSize() + 4);
    m_card->setFont(cardFont);
    m_card->setMinimumWidth(220);

    // Modes.
    auto *modes = new QButtonGroup(this);
    modes->addButton(m_shiftMode);
    modes->addButton(m_outInMode);
    // The starting choices are made before toggled is connected, so showMode() has to be called
    // once by hand at the end of the constructor.
    m_shiftMode->setChecked(true);
    auto *inOut = new QButtonGroup(this);
    inOut->addButton(m_in);
    inOut->addButton(m_out);
    m_out->setChecked(true);
    for (const PickList::Item &r : ClockIn::Reasons()) m_reason->addItem(r.name, r.code);
    m_reason->setCurrentIndex(0);
    m_reason->setMinimumWidth(100);

    auto *modeRow = new QHBoxLayout;
    modeRow->addStretch();
    modeRow->addWidget(m_shiftMode);
    modeRow->addSpacing(24);
    modeRow->addWidget(m_outInMode);
    modeRow->addStretch();

    auto *cardRow = new QHBoxLayout;
    auto *cardLabel = new QLabel(QStringLiteral("刷卡："), this);
    cardLabel->setFont(cardFont);
    cardRow->addStretch();
    cardRow->addWidget(cardLabel);
    cardRow->addWidget(m_card);
    cardRow->addStretch();

    auto *reasonRow = new QHBoxLayout;
    reasonRow->addStretch();
    reasonRow->addWidget(m_reasonLabel);
    reasonRow->addWidget(m_reason);
    reasonRow->addSpacing(16);
    reasonRow->addWidget(m_in);
    reasonRow->addWidget(m_out);
    reasonRow->addStretch();

    auto *info = new QGroupBox(this);
    auto *grid = new QGridLayout(info);
    auto caption = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    grid->addWidget(caption(QStringLiteral("员工姓名：")), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(caption(QStringLiteral("员工编号：")), 0, 2);
    grid->addWidget(m_code, 0, 3);
    grid->addWidget(caption(QStringLiteral("考勤班次：")), 1, 0);
    grid->addWidget(m_shift, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    QPushButton *exit = Inputs::Button(QStringLiteral("退出"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exit);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_clock);
    outer->addLayout(modeRow);
    outer->addLayout(cardRow);
    outer->addLayout(reasonRow);
    outer->addWidget(m_result);
    outer->addWidget(info);
    outer->addLayout(buttons);
    resize(480, 340);

    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // The two modes exclude each other, so this button toggles on a change in either direction and
    // one connection is enough.
    connect(m_shiftMode, &QRadioButton::toggled, this, [this] { showMode(); });
    connect(m_card, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString clean = ClockIn::CleanCard(text);
        // setText() does not emit textEdited, so this cannot call itself. It is skipped when
        // nothing changed because it would move the cursor to the end.
        if (clean != text) m_card->setText(clean);
    });
    connect(m_card, &QLineEdit::returnPressed, this, [this] { Guarded([this] { punch(); }); });
    m_clearTimer->setInterval(3000);
    // Single shot, and restarted by each shift punch: with punches at 0 and 2 seconds the second
    // result stays until 5 seconds, not 3.
    m_clearTimer->setSingleShot(true);
    connect(m_clearTimer, &QTimer::timeout, this, [this] { clearResult(); });
    auto *clock = new QTimer(this);
    clock->setInterval(1000);
    connect(clock, &QTimer::timeout, this, [this] { showClock(); });
    clock->start();
    // The first tick comes a second later, so the time is shown at once.
    showClock();
    showMode();
    m_card->setFocus();
}

void TForm_KQDK::showClock()
{
    m_clock->setText(Clock::now().toString(QStringLiteral("yyyy年MM月dd日 HH:mm:ss")));
}

void TForm_KQDK::showMode()
{
    const bool outIn = m_outInMode->isChecked();
    m_reasonLabel->setVisible(outIn);
    m_reason->setVisible(outIn);
    m_in->setVisible(outIn);
    m_out->setVisible(outIn);
    // The large result label belongs to shift punches; an out/in punch fills no result.
    m_result->setVisible(!outIn);
    m_card->setFocus();
}

void TForm_KQDK::punch()
{
    // Cleaned again because textEdited does not fire for text set by code.
    const QString card = ClockIn::CleanCard(m_card->text());
    const QDateTime now = Clock::now();
    if (m_outInMode->isChecked()) {
        const QString message = ClockIn::OutInPunch(DM->db(), card, m_reason->currentData().toString(),
                                                    m_in->isChecked() ? ClockIn::In : ClockIn::Out, now);
        // An empty message means the punch was accepted. A refused card number stays in the box so
        // that it can be corrected.
        if (!message.isEmpty()) {
            ShowWarning(message);
            return;
        }
        m_card->clear();
        m_card->setFocus();
        return;
    }
    // The card number is already copied, so the timer is started and the box emptied before the
    // punch is judged. If ShiftPunch() throws, the previous employee's result is still cleared in
    // time and the box is ready for the next card.
    m_clearTimer->start();
    m_card->clear();
    m_card->setFocus();
    const ClockIn::Punch p = ClockIn::ShiftPunch(DM->db(), card, m_fineMode, now);
    m_result->setText(p.result);
    m_name->setText(p.employeeName);
    m_code->setText(p.employeeCode);
    m_shift->setText(p.shiftName);
    if (p.failed) ShowWarning(p.failedText);
}

void TForm_KQDK::clearResult()
{
    m_result->clear();
    m_name->clear();
    m_code->clear();
    m_shift->clear();
    m_clearTimer->stop();
}
