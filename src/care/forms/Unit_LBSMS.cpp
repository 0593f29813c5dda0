/*
 * Computes the business figures of one day, shows each beside a tick box and hands the ticked ones
 * over as a text message to the stored receiver phones. setDay() sets m_day and leads through
 * recompute() to showValues(), so m_values holds what the labels show, and Send() builds its
 * message from it. The ticks are read from a system parameter on opening and stored again in
 * done(). The clock label runs on its own timer and does not affect the chosen day.
 */
#include "care/forms/Unit_LBSMS.h"

#include "care/PhoneBooks.h"
#include "care/SmsLists.h"
#include "care/forms/Unit_TEL_LB.h"
#include "core/Clock.h"
#include "core/DateUtil.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_Input_PWD.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

TForm_LBSMS::TForm_LBSMS(QWidget *parent)
    : QDialog(parent), m_clock(new QLabel(this)), m_dayLabel(new QLabel(this)), m_timer(new QTimer(this)),
      m_receivers(new ListModel(DM->db(), QStringLiteral("BASE_TEL"), this)), m_grid(new ListGrid(this))
{
    setWindowTitle(QStringLiteral("当日营业数据报送"));
    resize(800, 460);
    auto *outer = new QVBoxLayout(this);

    auto *title = new QLabel(QStringLiteral("当日营业数据"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    outer->addWidget(title);

    auto *dayRow = new QHBoxLayout;
    auto *prev = new QPushButton(QStringLiteral("上一天"), this);
    auto *next = new QPushButton(QStringLiteral("下一天"), this);
    dayRow->addWidget(m_clock);
    dayRow->addStretch(1);
    dayRow->addWidget(prev);
    dayRow->addWidget(m_dayLabel);
    dayRow->addWidget(next);
    outer->addLayout(dayRow);

    auto *body = new QHBoxLayout;
    auto *figures = new QGroupBox(QStringLiteral("营业数据（勾选的项目将发送）"), this);
    auto *grid = new QGridLayout(figures);
    // Captions, stored ticks, boxes, labels and m_values all share one index from 0 to ItemCount -
    // 1, so a new figure needs its place in each of them.
    const QStringList &captions = DailyFigures::Captions();
    const auto stored =
        DailyFigures::ParseChoices(DM->GetTextParam(DailyFigures::ChoiceKey, DailyFigures::DefaultChoices));
    for (int i = 0; i < DailyFigures::ItemCount; ++i) {
        m_checks[i] = new QCheckBox(captions[i] + QStringLiteral("："), figures);
        m_checks[i]->setChecked(stored[i]);
        m_labels[i] = new QLabel(figures);
        m_labels[i]->setMinimumWidth(i == 10 ? 200 : 90);
        m_labels[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont bold = m_labels[i]->font();
        bold.setBold(true);
        m_labels[i]->setFont(bold);
        // 收入 takes a whole row; the others stand two to a row.
        const int row = i < 10 ? i / 2 : 5 + (i - 10);
        // Item 7 goes to row 3 with its box in column 2 and its label in column 3; item 10 goes to
        // row 5, its label spanning the three remaining columns.
        const int col = i < 10 ? (i % 2) * 2 : 0;
        grid->addWidget(m_checks[i], row, col);
        grid->addWidget(m_labels[i], row, col + 1, 1, i < 10 ? 1 : 3);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    body->addWidget(figures, 3);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("接收数据手机号码："), this));
    Guarded([this] { PhoneBooks::SetupReceiverList(*m_receivers); });
    m_grid->setModel(m_receivers);
    m_grid->setReadOnly(true);
    right->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    auto *setButton = new QPushButton(QStringLiteral("设定接收手机"), this);
    auto *sendButton = new QPushButton(QStringLiteral("发送"), this);
    auto *exitButton = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(setButton);
    buttons->addWidget(sendButton);
    buttons->addWidget(exitButton);
    right->addLayout(buttons);
    body->addLayout(right, 2);
    outer->addLayout(body, 1);

    // Both buttons step from the day shown, not from today, so repeated clicks move on; addDays
    // carries over month and year ends.
    connect(prev, &QPushButton::clicked, this, [this] { Guarded([this] { setDay(m_day.addDays(-1)); }); });
    connect(next, &QPushButton::clicked, this, [this] { Guarded([this] { setDay(m_day.addDays(1)); }); });
    connect(setButton, &QPushButton::clicked, this, [this] { Guarded([this] { SetReceivers(); }); });
    connect(sendButton, &QPushButton::clicked, this, [this] { Guarded([this] { Send(); }); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    auto tick = [this] {
        m_clock->setText(DailyFigures::DayCaption(Clock::today()) + QLatin1Char(' ') +
                         Clock::now().toString(QStringLiteral("HH:mm:ss")));
    };
    // Called once by hand, because the timer first fires after a second and the label would be
    // blank until then.
    tick();
    connect(m_timer, &QTimer::timeout, this, tick);
    m_timer->start(1000);
    // Comes last because it ends in showValues(), which writes to labels that must exist by then.
    setDay(Clock::today());
}

void TForm_LBSMS::setDay(const QDate &day)
{
    m_day = day;
    m_dayLabel->setText(DateUtil::Caption(day));
    recompute();
}

void TForm_LBSMS::recompute()
{
    // A failing figure stops the computation; those computed keep their values.
    const bool ok = Guarded([this] { DailyFigures::Compute(DM->db(), m_day, m_values); });
    Q_UNUSED(ok);
    showValues();
}

void TForm_LBSMS::showValues()
{
    for (int i = 0; i < DailyFigures::ItemCount; ++i) m_labels[i]->setText(m_values[i]);
}

// Reads the boxes as they stand now, so a tick changed a moment ago counts for sending without
// having been stored.
std::array<bool, DailyFigures::ItemCount> TForm_LBSMS::ticked() const
{
    std::array<bool, DailyFigures::ItemCount> out{};
    for (int i = 0; i < DailyFigures::ItemCount; ++i) out[i] = m_checks[i]->isChecked();
    return out;
}

void TForm_LBSMS::SetReceivers()
{
    if (!AskAuthorisation(0, this)) return;
    TForm_TEL_LB editor(this);
    editor.exec();
    // The receiver list is reloaded whatever the editor returned, as it may have changed the
    // numbers.
    m_receivers->reload();
}

// The phones are read from the database at this moment, not taken from the grid, and the message
// is built for the day shown, which need not be today. An empty answer from HandOver shows
// nothing.
void TForm_LBSMS::Send()
{
    const QString message = Sms::HandOver(DailyFigures::MessageText(m_day, m_values, ticked()),
                                          PhoneBooks::ReceiverPhones(DM->db()));
    if (!message.isEmpty()) ShowInfo(message);
}

// Each way of closing the dialog passes here, so the ticks are stored even when nothing was sent.
// The write runs in Guarded and its result is not checked; closing goes on to QDialog::done.
void TForm_LBSMS::done(int result)
{
    m_timer->stop();
    Guarded([this] { DM->SetSysParam(DailyFigures::ChoiceKey, DailyFigures::ChoicesText(ticked())); });
    QDialog::done(result);
}
