#pragma once
// A sound emitter on a scene object: one main sound (the level music, say) that play() starts and
// stop() ends, and any number of overlapping one-shot effects (clicks, tunes, beeps). Playback is
// timed on the game clock; with a sound device the mixer also plays it.
//
//   { "type": "AudioSource", "clip": "music_level1", "loop": true, "playOnAwake": true }

#include "platform/Component.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class AudioSource : public Component {
public:
    /// A source with no clip, volume 1, not looping.
    AudioSource();
    /// Silences whatever it still has on the device.
    ~AudioSource() override;

    AudioClipRef clip;         // what play() plays; changing it does not restart a sound already playing
    float volume = 1.f;        // 0..1, 1 with sound on and 0 with sound off; changes are heard at once
    bool loop = false;         // play() repeats the clip until stop()
    bool playOnAwake = false;  // play() each time the source becomes enabled and active
    bool mute = false;         // everything plays on but is heard at volume 0

    /// Starts `clip` from the beginning (restarting it when already playing), repeating when `loop`.
    void play();
    /// Ends the main sound; one-shots go on to their end.
    void stop();
    /// Holds the main sound where it is; isPlaying() reads false until unPause().
    void pause();
    /// Lets a paused main sound go on from where it was held.
    void unPause();
    /// True while the main sound or any one-shot is sounding (paused does not count).
    bool isPlaying() const;
    /// True while the main sound is held by pause().
    bool isPaused() const;
    /// Plays `effect` once over whatever else plays, at `volumeScale` (0..1) times the volume.
    /// At scale 0 it is still played (and recorded), just not heard. Nothing for a null clip.
    void playOneShot(std::shared_ptr<AudioClip> effect, float volumeScale = 1.f);
    /// playOneShot of the clip with that name at full scale (for button actions).
    void playOneShotNamed(const std::string& clipName);
    /// Playback position of the main sound in seconds, 0..clip length (wrapping when looping);
    /// 0 when it is not playing.
    float time() const;
    /// Sets `volume` and applies it to what is sounding right now.
    void setVolume(float v);
    /// Sets `mute` and applies it to what is sounding right now.
    void setMute(bool m);
    /// Number of one-shots still sounding.
    int oneShotsPlaying() const;
    /// The clip the main sound is playing, or nullptr when none plays.
    std::shared_ptr<AudioClip> playingClip() const;

    /// Plays the clip when `playOnAwake`.
    void onEnable() override;
    /// Cuts the main sound and every one-shot (recorded as stops).
    void onDisable() override;
    /// Forgets finished sounds and applies volume or mute changes made to the fields.
    void update() override;

    /// Sounds playing right now over every AudioSource (main sounds and one-shots, paused ones not).
    static int playingSoundCount();

    static void describe(ComponentDescription<AudioSource>& d);

private:
    struct Sound {
        std::shared_ptr<AudioClip> clip;
        std::int64_t startNs = 0;     // game time it started, moved on by the time spent paused
        std::int64_t pausedAtNs = -1; // game time it was paused, -1 when not paused
        bool loop = false;
        float scale = 1.f;            // one-shot volume scale
        mixer::Voice voice;           // its device channel, when it went to the device
        bool onDevice = false;
    };

    std::int64_t nowNs() const;                               // the owning engine's game clock
    bool alive(const Sound& s, std::int64_t now) const;       // still sounding (or held by pause)
    float heardVolume(float scale) const;                     // volume x scale, 0..1, 0 when muted
    void applyVolumes();                                      // pushes volume and mute to the device
    void cut(Sound& s, bool oneShot, bool recordStop);        // stops one sound before its end
    void cutAll(bool recordStop);                             // stops everything
    /// Appends a play, one-shot or stop of `c` to the audio record.
    void recordEvent(AudioEventKind kind, const std::shared_ptr<AudioClip>& c, float scale, bool looping, bool oneShot);
    bool canPlay(const std::string& what) const;  // false (warning logged) when disabled or inactive

    std::optional<Sound> main_;
    std::vector<Sound> oneShots_;
    float appliedVolume_ = -1.f;
    bool appliedMute_ = false;
};

} // namespace tov
