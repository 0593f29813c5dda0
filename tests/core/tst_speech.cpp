// The spoken announcement: the voice chosen, and silence without an engine.
#include "core/Speech.h"
#include "support/TestSupport.h"

namespace {
class RecordingSpeech final : public Speech
{
public:
    QStringList said;
    void say(const QString &text) override { said << text; }
};
} // namespace

Q_DECLARE_METATYPE(Speech::VoiceInfo)

class TestSpeech : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chooseVoice_data()
    {
        QTest::addColumn<QList<Speech::VoiceInfo>>("voices");
        QTest::addColumn<int>("chosen");
        const QLocale zh(QLocale::Chinese, QLocale::China), en(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("preferred after a Chinese voice")
            << QList<Speech::VoiceInfo>{{"Lily", en}, {"Mei", zh}, {"Girl XiaoKun", zh}} << 2;
        QTest::newRow("first Chinese voice") << QList<Speech::VoiceInfo>{{"Lily", en}, {"Mei", zh}, {"Lan", zh}} << 1;
        QTest::newRow("no Chinese voice") << QList<Speech::VoiceInfo>{{"Lily", en}} << -1;
        QTest::newRow("no voice") << QList<Speech::VoiceInfo>{} << -1;
    }
    void chooseVoice()
    {
        QFETCH(QList<Speech::VoiceInfo>, voices);
        QFETCH(int, chosen);
        QCOMPARE(Speech::ChooseVoice(voices), chosen);
    }

    // An engine that cannot be had is silence: the calls return and nothing
    // is reported, also for the next sentence.
    void noEngineIsSilence()
    {
        TempShop shop; // the failure is logged in the shop's error log
        QtSpeech speech(QStringLiteral("no-such-engine"));
        speech.say(QStringLiteral("您好，您 本次 消费 10 元 ，欢迎 您 再次 光临"));
        QVERIFY(speech.unavailable());
        speech.say(QStringLiteral("again"));
        QVERIFY(speech.unavailable());
        QFile log(shop.file(QStringLiteral("error.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(log.readAll()).count(QStringLiteral("语音引擎不可用")), 1);
    }

    // SpeakText reaches the installed speech.
    void speakTextUsesTheInstalledSpeech()
    {
        RecordingSpeech fake;
        Speech::install(&fake);
        SpeakText(QStringLiteral("一"));
        SpeakText(QStringLiteral("二"));
        Speech::install(nullptr);
        QCOMPARE(fake.said, (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
    }
};

SALON_TEST_MAIN(TestSpeech)
#include "tst_speech.moc"
