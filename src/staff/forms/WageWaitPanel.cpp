/*
 * Shows two progress bars during a run that keeps the interface thread busy. The first progress
 * call resets and shows the panel, later ones move the bars and paint them at once, and finish
 * hides it ready for the next run.
 */
#include "staff/forms/WageWaitPanel.h"

#include "core/forms/Unit_Wait.h"
#include "staff/WageBill.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

WageWaitPanel::WageWaitPanel(QWidget *parent)
    : QFrame(parent), m_overall(new QProgressBar(this)), m_current(new QProgressBar(this))
{
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QGridLayout(this);
    auto *text = new QLabel(TForm_Wait::Text, this);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    layout->addWidget(text, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("总体进度："), this), 1, 0);
    layout->addWidget(m_overall, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("当前进度："), this), 2, 0);
    layout->addWidget(m_current, 2, 1);
    layout->setColumnStretch(1, 1);
    m_current->setMaximum(WageBill::PartsPerEmployee);
    hide();
}

void WageWaitPanel::start()
{
    m_overall->setValue(0);
    m_current->setValue(0);
    show();
    repaint();
}

void WageWaitPanel::progress(int done, int count, int part)
{
    if (isHidden()) start();
    // With no employees the maximum becomes 1, because a QProgressBar whose range is 0 to 0 shows
    // a busy animation.
    m_overall->setMaximum(qMax(count, 1));
    m_overall->setValue(done);
    m_current->setValue(part);
    m_overall->repaint();
    m_current->repaint();
    // Lets the window repaint during the run while clicks and keys wait, so no button can start
    // something in the middle.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WageWaitPanel::finish()
{
    hide();
}
