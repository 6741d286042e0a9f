#pragma once
// The sound device and the record of what was played. With a device, sounds go through the mixer;
// without one (headless runs, no sound card) a silent driver keeps exactly the same state on the
// game clock, so game code and tests behave the same either way.

#include "platform/System.h"

#include <string>
#include <vector>

namespace tov {

/// The sound device (or the silent driver) as a system of the engine: made with the engine's
/// systems, it installs the audio if nothing has yet, and closes it again when it goes with the
/// engine (after every audio source of the engine has stopped). Audio that was already installed
/// (a test that opened it itself) is left as it is, and open, when the system goes.
class AudioSystem : public System {
public:
    AudioSystem(Engine& engine, bool silent);
    ~AudioSystem() override;
    /// True when sounds are not reaching a device.
    bool silent() const;

private:
    bool owns_ = false;
};

/// Opens the sound device (32 mixing channels), or the silent driver when `silent` is true or no
/// device can be opened (one warning logged then). A second call while installed does nothing.
void installAudio(bool silent);
/// True when sounds are not reaching a device: silent driver, or audio not installed at all.
bool audioIsSilent();
/// Stops every sound and closes the device; installAudio may be called again afterwards.
void shutdownAudio();

enum class AudioEventKind {
    Play,     // a source started its main clip
    OneShot,  // a source started an overlapping effect
    Stop,     // stop() was called, or disabling/destroying a source cut a sound still playing
};
/// "play", "oneShot" or "stop".
const char* audioEventKindName(AudioEventKind kind);

/// One entry of the audio record.
struct AudioEvent {
    AudioEventKind kind = AudioEventKind::Play;
    std::string source;   // name of the object carrying the AudioSource
    std::string clip;     // clip name, empty when the source had none
    float volume = 0.f;   // what is heard, 0..1: source volume x one-shot scale, 0 when muted
    bool muted = false;   // the source's mute flag at that moment
    bool loop = false;    // the sound repeats until stopped
    bool oneShot = false; // the sound is an overlapping effect (for Stop: the sound that was cut)
    float time = 0.f;     // game time in seconds when it happened
};

/// Every play, one-shot and stop since the last clearAudioEvents(), oldest first (the oldest
/// entries are dropped past a few thousand, so a long game run does not grow without end).
const std::vector<AudioEvent>& audioEvents();
/// Empties the audio record.
void clearAudioEvents();

} // namespace tov
