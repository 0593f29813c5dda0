/*
 * Deletes history records, either of chosen kinds within a period or of a single member card, one
 * tab for each. Start asks for authorisation and then for a confirmation before it runs the page
 * in front. Both pages leave the deleting to HistoryClear and handle its DbError alike: the
 * details go to the log and the user gets a warning.
 */
#include "core/forms/Unit_Cls_DB.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Maintenance.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/Unit_Input_PWD.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TForm_Clear_DB::TForm_Clear_DB(QWidget *parent)
    : QDialog(parent), m_pages(new QTabWidget(this)), m_progress(new QProgressBar(this))
{
    setWindowTitle(QStringLiteral("清除历史数据"));

    // The period page.
    auto *period = new QWidget(m_pages);
    auto *periodLayout = new QVBoxLayout(period);
    auto *dates = new QHBoxLayout;
    m_from = Inputs::DateBox(period);
    m_to = Inputs::DateBox(period);
    dates->addWidget(new QLabel(QStringLiteral("选择日期："), period));
    dates->addWidget(m_from);
    dates->addSpacing(12);
    dates->addWidget(new QLabel(QStringLiteral("到："), period));
    dates->addWidget(m_to);
    dates->addStretch(1);
    periodLayout->addLayout(dates);
    auto *kinds = new QGroupBox(period);
    auto *kindGrid = new QGridLayout(kinds);
    const QStringList &captions = HistoryClear::Kinds();
    for (int i = 0; i < captions.size(); ++i) {
        auto *box = new QCheckBox(captions[i], kinds);
        // Three boxes to a row: the box with index 4 lands in row 1, column 1.
        kindGrid->addWidget(box, i / 3, i % 3);
        // The position in m_kinds equals the index in HistoryClear::Kinds(). clearPeriod passes
        // these positions on, so the order must not change.
        m_kinds.append(box);
    }
    periodLayout->addWidget(kinds);
    // Hidden until clearPeriod has something to do.
    m_progress->setVisible(false);
    m_progress->setTextVisible(false);
    periodLayout->addWidget(m_progress);
    periodLayout->addStretch(1);
    // Must stay the first tab, because Start takes index 0 for the period page.
    m_pages->addTab(period, QStringLiteral("清除历史数据"));

    // The card page.
    auto *card = new QWidget(m_pages);
    auto *cardLayout = new QVBoxLayout(card);
    auto *cardRow = new QHBoxLayout;
    m_card = new QLineEdit(card);
    m_card->setFixedWidth(200);
    cardRow->addWidget(new QLabel(QStringLiteral("会员卡号："), card));
    cardRow->addWidget(m_card);
    cardRow->addStretch(1);
    cardLayout->addLayout(cardRow);
    m_cardLog = new QCheckBox(QStringLiteral("清除开卡存款销卡历史"), card);
    m_cardSales = new QCheckBox(QStringLiteral("清除卡消费历史"), card);
    cardLayout->addWidget(m_cardLog);
    cardLayout->addWidget(m_cardSales);
    cardLayout->addStretch(1);
    m_pages->addTab(card, QStringLiteral("清除会员卡历史数据"));

    QList<QPushButton *> row;
    QHBoxLayout *buttons = Inputs::ButtonRow(this, {QStringLiteral("开始清除"), QStringLiteral("退出")}, &row);
    // The row is read in the order of the captions above, so a new button must not come before
    // these two without changing the indexes.
    QPushButton *start = row.at(0);
    QPushButton *exit = row.at(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    connect(start, &QPushButton::clicked, this, [this] { Guarded([this] { Start(); }); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    resize(600, 340);
}

void TForm_Clear_DB::Start()
{
    // A refusal here or at the question below ends the call before anything is deleted.
    if (!AskAuthorisation(0, this)) return;
    if (!AskYes(Question)) return;
    if (m_pages->currentIndex() == 0) clearPeriod();
    else clearCard();
}

void TForm_Clear_DB::clearPeriod()
{
    QList<int> chosen;
    for (int i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i]->isChecked()) chosen << i;
    // With no kind ticked the call ends quietly, before the progress bar appears.
    if (chosen.isEmpty()) return;
    // Clears what an earlier run left in the bar before it is shown again.
    m_progress->setValue(0);
    m_progress->setVisible(true);
    bool done = false;
    try {
        // ClearPeriod reports its progress through this function. The total is known only there,
        // so the maximum is set at each step: step 2 of 5 fills the bar to 40 percent.
        done = HistoryClear::ClearPeriod(*DM, chosen, m_from->date(), m_to->date(), [this](int step, int total) {
            m_progress->setMaximum(total);
            m_progress->setValue(step);
            // The clearing runs inside this call with no event loop between the steps, so the bar
            // has to be painted directly.
            m_progress->repaint();
        });
    } catch (const DbError &e) {
        // Nothing was deleted: say so, and why.
        ErrorLog::write(e.message() + QStringLiteral(" [") + e.statement() + QLatin1Char(']'));
        // This path returns early, so the bar must be hidden here as well, and before the warning
        // opens.
        m_progress->setVisible(false);
        ShowWarning(e.notDoneText());
        return;
    }
    m_progress->setVisible(false);
    // A false result without an exception ends without the completion message.
    if (done) ShowInfo(QStringLiteral("清除完毕"));
}

void TForm_Clear_DB::clearCard()
{
    // Trimmed first, so a number of blanks only counts as missing and surrounding blanks do not
    // reach ClearCard.
    const QString cardNo = m_card->text().trimmed();
    if (cardNo.isEmpty()) {
        ShowInfo(QStringLiteral("请录入会员卡号"));
        return;
    }
    try {
        HistoryClear::ClearCard(*DM, cardNo, m_cardLog->isChecked(), m_cardSales->isChecked());
    } catch (const DbError &e) {
        // The failed statement is written to the log only; the warning shows the text the error
        // has for users.
        ErrorLog::write(e.message() + QStringLiteral(" [") + e.statement() + QLatin1Char(']'));
        ShowWarning(e.notDoneText());
        return;
    }
    ShowInfo(QStringLiteral("清除完毕"));
}
