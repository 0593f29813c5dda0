#include "cashier/forms/PromptSound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {
PromptSound *installed = nullptr;
} // namespace

PromptSound &PromptSound::instance()
{
    static DevicePromptSound device;
    return installed ? *installed : device;
}

void PromptSound::install(PromptSound *sound)
{
    installed = sound;
}

bool DevicePromptSound::play(const QString &file)
{
    if (!QFileInfo(file).isFile()) return false;
    if (QMediaDevices::defaultAudioOutput().isNull()) return false;
    // One effect lives with the application, so the sound plays on after
    // the window that started it has closed.
    static QPointer<QSoundEffect> effect;
    if (!effect) effect = new QSoundEffect(QCoreApplication::instance());
    const QUrl source = QUrl::fromLocalFile(file);
    if (effect->source() != source) effect->setSource(source);
    effect->play();
    return true;
}
