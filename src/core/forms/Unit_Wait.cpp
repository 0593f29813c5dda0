/*
 * Shows a small busy window around long work. A Busy object calls showBusy() when it is built and
 * hides the window when it is destroyed; the show and hide events start and stop the timer, which
 * advances m_frame and asks for a repaint of the ring.
 */
#include "core/forms/Unit_Wait.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

TForm_Wait *Form_Wait = nullptr;

namespace {
constexpr int Frames = 8;
const QColor Panel(0xCA, 0xCA, 0xFF); // colour value 16763594 (BGR 0xFFCACA)
const QColor Frame(0x00, 0x80, 0x80);
} // namespace

TForm_Wait::TForm_Wait(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("Form_Wait"));
    setFixedSize(265, 46);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer->setInterval(120);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % Frames;
        update();
    });
}

void TForm_Wait::showBusy()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    // Painted directly because the work that follows may keep the event loop from running; the
    // events then processed leave user input out, so no click or key press can start something
    // else here.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm_Wait::showEvent(QShowEvent *)
{
    // Restarting at 0 puts the lit dot at the same place on every showing.
    m_frame = 0;
    m_timer->start();
}

void TForm_Wait::hideEvent(QHideEvent *)
{
    m_timer->stop();
}

void TForm_Wait::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    p.fillPath(box, Panel);
    p.setPen(QPen(Frame, 2));
    p.drawPath(box);

    // The animation: eight dots on a ring, the lit one running round.
    const QPointF centre(24, height() / 2.0);
    for (int i = 0; i < Frames; ++i) {
        const double angle = 2 * M_PI * i / Frames;
        const QPointF dot = centre + QPointF(std::cos(angle), std::sin(angle)) * 11;
        const int age = (m_frame - i + Frames) % Frames;
        QColor c = Frame;
        // Age counts the steps since a dot was lit. With m_frame 2, dot 2 has age 0 and alpha 255,
        // while dot 5 has (2 - 5 + 8) % 8 = 5 and alpha 115.
        c.setAlpha(255 - age * 28);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(dot, 3, 3);
    }

    p.setPen(Qt::black);
    p.drawText(QRect(44, 0, width() - 48, height()), Qt::AlignVCenter | Qt::AlignLeft, Text);
}

Busy::Busy()
{
    if (Form_Wait) Form_Wait->showBusy();
}

Busy::~Busy()
{
    if (Form_Wait) Form_Wait->hide();
}
