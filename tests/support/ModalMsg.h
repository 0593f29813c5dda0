#pragma once
// Messages that behave as message boxes do: each runs an event loop until it
// is answered, so what was posted before it (queued calls, deferred
// deletions) runs while it is shown. Records what was shown; questions are
// answered with `answer`.
#include "core/Msg.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

class ModalMsg final : public Msg
{
public:
    ModalMsg() { Msg::install(this); }
    ~ModalMsg() override { Msg::install(nullptr); }

    void info(const QString &text) override { show(text); }
    void warning(const QString &text) override { show(text); }
    bool ask(const QString &text) override
    {
        show(text);
        return answer;
    }

    bool answer = false;
    QStringList shown;

private:
    void show(const QString &text)
    {
        shown << text;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
};
