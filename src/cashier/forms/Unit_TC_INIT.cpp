/*
 * Runs a commission recalculation over a period picked in two date boxes and shows its progress.
 * The button calls Generate through Guarded; Generate passes DM's database, the two dates and a
 * progress callback to CommissionRecalc, and the boolean result decides whether the dialog closes.
 * DM must be set before the button is used.
 */
#include "cashier/forms/Unit_TC_INIT.h"

#include "cashier/CommissionRecalc.h"
#include "core/ErrorLog.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TForm_TC_INIT::TForm_TC_INIT(QWidget *parent)
    : QDialog(parent), m_from(Inputs::DateBox(this)), m_to(Inputs::DateBox(this)),
      m_progress(new QProgressBar(this)), m_generate(Inputs::Button(QStringLiteral("重新生成"), this))
{
    setWindowTitle(QStringLiteral("前台提成重新计算"));

    auto *note = new QLabel(Note, this);
    note->setWordWrap(true);

    auto *dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("起始："), this), 0, 0);
    dates->addWidget(m_from, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("结束："), this), 1, 0);
    dates->addWidget(m_to, 1, 1);
    dates->setColumnStretch(2, 1);

    // A range of 0 to 0 would turn the bar into a busy indicator, so the idle state is 0 of 1.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_generate);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(dates);
    layout->addWidget(m_progress);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(m_generate, &QPushButton::clicked, this, [this] { Guarded([this] { Generate(); }); });
    resize(460, 230);
}

void TForm_TC_INIT::Generate()
{
    m_generate->setEnabled(false);
    const bool done = CommissionRecalc::Generate(DM->db(), m_from->date(), m_to->date(), [this](int step, int total) {
        // The range starts at 1: with a total of 5, step 1 shows an empty bar and step 5 a full
        // one. It is set before the value because setValue ignores a value outside it, and repaint
        // draws at once without waiting for the event loop.
        m_progress->setRange(1, total);
        m_progress->setValue(step);
        m_progress->repaint();
    });
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_generate->setEnabled(true);
    if (done) accept();
}
