#pragma once
#include <QString>

// Plays a short sound file at the counter without waiting for it to end.
// A missing file or no sound device is silence, never an error.
class PromptSound
{
public:
    virtual ~PromptSound() = default;
    // True when playing started.
    virtual bool play(const QString &file) = 0;

    static PromptSound &instance();
    // Installs `sound` (not owned); nullptr restores the sound device player.
    static void install(PromptSound *sound);
};

// Qt Multimedia's sound effect on the default audio output, made on the
// first call and kept for the next.
class DevicePromptSound final : public PromptSound
{
public:
    bool play(const QString &file) override;
};
