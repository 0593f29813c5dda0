#include "core/forms/Unit_Main.h"

#include "core/Clock.h"

#include <QLabel>
#include <QStatusBar>

TForm_Main *Form_Main = nullptr;

TForm_Main::TForm_Main(QWidget *parent) : QMainWindow(parent), m_date(new QLabel(this))
{
    setObjectName(QStringLiteral("Form_Main"));
    resize(1024, 700);
    statusBar()->addPermanentWidget(m_date);
    m_date->setText(DateCaption(Clock::today()));
}

QString TForm_Main::DateCaption(const QDate &day)
{
    static const char16_t *const Weekdays[] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                               u"星期五", u"星期六", u"星期日"};
    return day.toString(QStringLiteral("yyyy年MM月dd日 ")) +
           QString::fromUtf16(Weekdays[day.dayOfWeek() - 1]);
}
