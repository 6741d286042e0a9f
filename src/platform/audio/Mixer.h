#pragma once
// Inside the audio code only: the channels of the open sound device. Every call is made from the
// game thread; nothing here runs on the mixer's own thread, which is why finished sounds are found
// by asking the mixer (polling) rather than through its callbacks.

#include "platform/audio/Audio.h"

#include <cstdint>

namespace tov {
class AudioClip;
}

namespace tov::mixer {

/// A sound started on a device channel. It stays valid until the channel is used for another
/// sound or the device closes; after that every call treats it as finished.
struct Voice {
    int channel = -1;
    std::uint64_t serial = 0;
    /// True when the sound did go to a device channel.
    bool valid() const { return channel >= 0; }
};

/// True while the sound device is open (not the silent driver).
bool deviceOpen();
/// Starts `clip` on a free channel (more channels are added when all are busy), repeating
/// forever when `loop`, at `volume` 0..1. An invalid voice when the device is closed or the clip
/// can't be played there.
Voice start(AudioClip& clip, bool loop, float volume);
/// Whether the mixer still plays (or holds paused) this voice's sound.
bool playing(const Voice& v);
/// Sets the voice's channel volume, 0..1 mapped onto the mixer's 0..128 steps.
void setVolume(const Voice& v, float volume);
/// Holds the voice's channel where it is.
void pause(const Voice& v);
/// Lets a held channel go on.
void resume(const Voice& v);
/// Stops the voice's sound at once and forgets the voice.
void halt(Voice& v);

/// Appends to the audio record.
void record(AudioEvent event);

} // namespace tov::mixer
