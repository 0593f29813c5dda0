#pragma once
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QString>

class QTextToSpeech;

// The spoken announcements at the counter. SpeakText hands a sentence to the
// installed voice and returns at once; the sentence plays while the cashier
// goes on, and a new one may start while the last is still playing. Speech
// never reports anything: no engine, no fitting voice or an error is silence.
class Speech
{
public:
    virtual ~Speech() = default;
    // Starts speaking `text`; returns at once and never raises.
    virtual void say(const QString &text) = 0;

    static Speech &instance();
    // Installs `speech` (not owned); nullptr restores the Qt speech engine.
    static void install(Speech *speech);

    // The voice the shop's announcements use, when installed.
    static inline const QString PreferredVoice = QStringLiteral("Girl XiaoKun");
    // Rate -4 on the -10..10 scale of the counter's announcements, on Qt's
    // -1..1 scale; full volume.
    static constexpr double Rate = -0.4;
    static constexpr double Volume = 1.0;

    struct VoiceInfo
    {
        QString name;
        QLocale locale;
    };
    // Which of the installed voices speaks: the one named PreferredVoice, else
    // the first Chinese voice; -1 when there is neither.
    static int ChooseVoice(const QList<VoiceInfo> &voices);
};

// Qt TextToSpeech, created on the first sentence (a speech service without
// an audio device can stall the engine's creation, so nothing makes it until
// the shop has switched speech on and a sentence is due). `engine` names the
// engine plug-in; empty takes Qt's default.
class QtSpeech final : public Speech
{
public:
    explicit QtSpeech(const QString &engine = {});
    void say(const QString &text) override;
    // The engine was asked for and could not be had: every sentence is silent.
    bool unavailable() const { return m_failed; }

private:
    bool ready();

    QString m_engine;
    QPointer<QTextToSpeech> m_tts; // owned by the application object
    bool m_failed = false;
    bool m_voiceSet = false;
};

// Speaks `text` through the installed speech (used after a settlement).
void SpeakText(const QString &text);
