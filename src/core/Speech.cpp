#include "core/Speech.h"

#include "core/ErrorLog.h"

#include <QCoreApplication>
#include <QTextToSpeech>
#include <QVoice>

namespace {
QtSpeech qtSpeech;
Speech *currentSpeech = &qtSpeech;
} // namespace

Speech &Speech::instance()
{
    return *currentSpeech;
}

void Speech::install(Speech *speech)
{
    currentSpeech = speech ? speech : &qtSpeech;
}

int Speech::ChooseVoice(const QList<VoiceInfo> &voices)
{
    for (int i = 0; i < voices.size(); ++i)
        if (voices[i].name == PreferredVoice) return i;
    for (int i = 0; i < voices.size(); ++i)
        if (voices[i].locale.language() == QLocale::Chinese) return i;
    return -1;
}

QtSpeech::QtSpeech(const QString &engine) : m_engine(engine) {}

bool QtSpeech::ready()
{
    if (m_failed) return false;
    if (!m_tts) {
        // Without an application object there is no event loop to speak in.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app) return false;
        // Only an engine that is installed is created (Qt complains aloud
        // about any other).
        const QStringList engines = QTextToSpeech::availableEngines();
        if (engines.isEmpty() || (!m_engine.isEmpty() && !engines.contains(m_engine))) {
            ErrorLog::write(QStringLiteral("语音引擎不可用：") + (m_engine.isEmpty() ? QStringLiteral("未安装") : m_engine));
            m_failed = true;
            return false;
        }
        m_tts = m_engine.isEmpty() ? new QTextToSpeech(app) : new QTextToSpeech(m_engine, app);
        if (m_tts->state() == QTextToSpeech::Error) {
            ErrorLog::write(QStringLiteral("语音引擎不可用：") + m_tts->errorString());
            m_failed = true;
            delete m_tts;
            return false;
        }
    }
    if (m_tts->state() == QTextToSpeech::Error) return false;
    if (!m_voiceSet) {
        // The voices are looked for again at each sentence until one fits:
        // some engines list theirs only once they are up.
        const QList<QVoice> voices = m_tts->availableVoices();
        QList<VoiceInfo> infos;
        for (const QVoice &v : voices) infos.append({v.name(), v.locale()});
        const int chosen = ChooseVoice(infos);
        if (chosen < 0) return false;
        m_tts->setVoice(voices[chosen]);
        m_tts->setRate(Rate);
        m_tts->setVolume(Volume);
        m_voiceSet = true;
    }
    return true;
}

void QtSpeech::say(const QString &text)
{
    try {
        if (ready()) m_tts->say(text);
    } catch (...) {
    }
}

void SpeakText(const QString &text)
{
    try {
        Speech::instance().say(text);
    } catch (...) {
    }
}
