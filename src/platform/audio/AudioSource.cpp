/*
 * Plays one main sound and a list of overlapping effects for a scene object, each kept as a record
 * stamped with the game time it started. Starting a sound asks the mixer for a voice; if that
 * voice is valid the mixer decides when the sound is over, otherwise the game clock and the clip's
 * length do. update() drops finished records and pushes volume or mute changes to the mixer, while
 * the queries test each record themselves and so don't wait for the next update. Plays, one-shots
 * and stops also go to the audio record with the volume heard at that moment.
 */
#include "platform/audio/AudioSource.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Registry.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tov {

TOV_COMPONENT(AudioSource, "plays a main sound (music) and overlapping one-shot effects");
// The exposed name "playOneShot" leads to playOneShotNamed(), which takes a clip name where the
// C++ playOneShot() takes a shared pointer.
void AudioSource::describe(ComponentDescription<AudioSource>& d) {
    d.field("clip", &AudioSource::clip, "sound played by play(): a file name in the sounds folder, without extension")
        .field("volume", &AudioSource::volume, "0..1 (1 with sound on, 0 with sound off)")
        .field("loop", &AudioSource::loop, "play() repeats the clip until stopped")
        .field("playOnAwake", &AudioSource::playOnAwake, "play() when the source becomes enabled and active")
        .field("mute", &AudioSource::mute, "heard at volume 0 while still playing")
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop)
        .method("pause", &AudioSource::pause)
        .method("unPause", &AudioSource::unPause)
        .method("playOneShot", &AudioSource::playOneShotNamed)
        .method("setVolume", &AudioSource::setVolume)
        .method("setMute", &AudioSource::setMute);
}

namespace {
// Allocated once and never destroyed, so a source that dies during static destruction can still
// remove itself.
std::set<AudioSource*>& liveSources() {
    static std::set<AudioSource*>* s = new std::set<AudioSource*>;
    return *s;
}
} // namespace

AudioSource::AudioSource() { liveSources().insert(this); }

// Records no stops, unlike onDisable(). Leaving the live set is what keeps playingSoundCount()
// from visiting a dead source.
AudioSource::~AudioSource() {
    // Normally onDisable has cut everything already; this covers sources that die without it.
    if (main_) mixer::halt(main_->voice);
    for (Sound& s : oneShots_) mixer::halt(s.voice);
    liveSources().erase(this);
}

std::int64_t AudioSource::nowNs() const { return gameObject().engine().timeNs(); }

// Without a device, a 0.5 s clip started at 2.0 s is alive until just before 2.5 s. The pause test
// comes before the clock because `startNs` is only corrected on unPause(). A clip of zero length
// is over at once, even when looping. `s.clip` is never null here, as both ways of starting a
// sound refuse a null clip.
bool AudioSource::alive(const Sound& s, std::int64_t now) const {
    if (s.onDevice) return mixer::playing(s.voice);
    if (s.pausedAtNs >= 0) return true;
    const std::int64_t length = s.clip->lengthNs();
    if (length <= 0) return false;
    return s.loop || now - s.startNs < length;
}

// The volume is clamped before scaling: volume 2 at scale 0.5 is heard at 0.5, and volume 0.5 at
// scale 3 is capped at 1. A volume or scale that isn't finite gives silence.
float AudioSource::heardVolume(float scale) const {
    if (mute) return 0.f;
    float v = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
    float k = std::isfinite(scale) ? std::max(scale, 0.f) : 0.f;
    return std::clamp(v * k, 0.f, 1.f);
}

// Remembers the raw field values, not the clamped result, because update() compares them with the
// fields to notice direct assignments.
void AudioSource::applyVolumes() {
    appliedVolume_ = volume;
    appliedMute_ = mute;
    if (main_) mixer::setVolume(main_->voice, heardVolume(1.f));
    for (const Sound& s : oneShots_) mixer::setVolume(s.voice, heardVolume(s.scale));
}

void AudioSource::recordEvent(AudioEventKind kind, const std::shared_ptr<AudioClip>& c, float scale, bool looping,
                              bool oneShot) {
    AudioEvent e;
    e.kind = kind;
    e.source = gameObject().name;
    // A stop without any clip still gets the name held in the field, which may be empty.
    e.clip = c ? c->name() : clip.name;
    e.volume = heardVolume(scale);
    e.muted = mute;
    e.loop = looping;
    e.oneShot = oneShot;
    e.time = static_cast<float>(static_cast<double>(nowNs()) * 1e-9);
    mixer::record(std::move(e));
}

bool AudioSource::canPlay(const std::string& what) const {
    if (isActiveAndEnabled()) return true;
    Log::warning("AudioSource on '" + gameObject().name + "' is disabled or inactive: " + what + " is not played");
    return false;
}

void AudioSource::play() {
    if (!clip) return;
    if (!canPlay("its clip")) return;
    // Restarting replaces the old sound without recording a Stop for it; the record shows only the
    // new Play.
    if (main_) mixer::halt(main_->voice);
    Sound s;
    s.clip = clip.clip;
    s.startNs = nowNs();
    s.loop = loop;
    s.voice = mixer::start(*s.clip, s.loop, heardVolume(1.f));
    // An invalid voice isn't an error: the sound is then timed by the game clock.
    s.onDevice = s.voice.valid();
    main_ = std::move(s);
    appliedVolume_ = volume;
    appliedMute_ = mute;
    recordEvent(AudioEventKind::Play, main_->clip, 1.f, main_->loop, false);
}

void AudioSource::stop() {
    // Copied before the reset, which drops the main sound's own share of the clip. With nothing
    // playing, the fields stand in and a Stop is recorded all the same.
    std::shared_ptr<AudioClip> was = main_ ? main_->clip : clip.clip;
    bool wasLooping = main_ ? main_->loop : loop;
    if (main_) mixer::halt(main_->voice);
    main_.reset();
    recordEvent(AudioEventKind::Stop, was, 1.f, wasLooping, false);
}

void AudioSource::pause() {
    // A second pause() must not move the held point, and a sound that has already ended can't be
    // paused.
    if (!main_ || main_->pausedAtNs >= 0) return;
    const std::int64_t now = nowNs();
    if (!alive(*main_, now)) return;
    main_->pausedAtNs = now;
    mixer::pause(main_->voice);
}

void AudioSource::unPause() {
    if (!main_ || main_->pausedAtNs < 0) return;
    const std::int64_t now = nowNs();
    // Moving the start by the time spent paused keeps the position: started at 10 s, paused at 12
    // s and resumed at 15 s, the start becomes 13 s and the position is 2 s again.
    main_->startNs += now - main_->pausedAtNs;
    main_->pausedAtNs = -1;
    mixer::resume(main_->voice);
}

bool AudioSource::isPlaying() const {
    const std::int64_t now = nowNs();
    // alive() counts a paused sound as alive, so the pause has to be ruled out separately.
    if (main_ && main_->pausedAtNs < 0 && alive(*main_, now)) return true;
    return oneShotsPlaying() > 0;
}

bool AudioSource::isPaused() const { return main_ && main_->pausedAtNs >= 0 && alive(*main_, nowNs()); }

int AudioSource::oneShotsPlaying() const {
    const std::int64_t now = nowNs();
    return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(), [&](const Sound& s) { return alive(s, now); }));
}

std::shared_ptr<AudioClip> AudioSource::playingClip() const {
    return main_ && alive(*main_, nowNs()) ? main_->clip : nullptr;
}

float AudioSource::time() const {
    if (!main_) return 0.f;
    const std::int64_t now = nowNs();
    if (!alive(*main_, now)) return 0.f;
    const std::int64_t length = main_->clip->lengthNs();
    // The position comes from the game clock even when a device plays the sound. A looping 3 s
    // clip reads 1 s after 7 s; one that doesn't loop stops at its length.
    std::int64_t elapsed = std::max<std::int64_t>(0, (main_->pausedAtNs >= 0 ? main_->pausedAtNs : now) - main_->startNs);
    if (length > 0) elapsed = main_->loop ? elapsed % length : std::min(elapsed, length);
    return static_cast<float>(static_cast<double>(elapsed) * 1e-9);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> effect, float volumeScale) {
    if (!effect) return;
    // canPlay() repeats the same test; asking first spares building the message when the source is
    // enabled.
    if (!isActiveAndEnabled() && !canPlay("the one-shot '" + effect->name() + "'")) return;
    Sound s;
    s.clip = std::move(effect);
    s.startNs = nowNs();
    s.scale = volumeScale;
    s.voice = mixer::start(*s.clip, false, heardVolume(volumeScale));
    s.onDevice = s.voice.valid();
    // Must come before the push_back, which moves the clip out of `s`.
    recordEvent(AudioEventKind::OneShot, s.clip, volumeScale, false, true);
    oneShots_.push_back(std::move(s));
}

void AudioSource::playOneShotNamed(const std::string& clipName) { playOneShot(AudioClips::get(clipName)); }

void AudioSource::setVolume(float v) {
    volume = v;
    applyVolumes();
}

void AudioSource::setMute(bool m) {
    mute = m;
    applyVolumes();
}

void AudioSource::cut(Sound& s, bool oneShot, bool recordStop) {
    // Tested before the halt, so it sees the sound as it was. One that had ended but wasn't yet
    // dropped by update() records no Stop; a paused one does.
    if (recordStop && alive(s, nowNs())) recordEvent(AudioEventKind::Stop, s.clip, s.scale, s.loop, oneShot);
    mixer::halt(s.voice);
}

void AudioSource::cutAll(bool recordStop) {
    if (main_) cut(*main_, false, recordStop);
    main_.reset();
    for (Sound& s : oneShots_) cut(s, true, recordStop);
    oneShots_.clear();
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { cutAll(true); }

void AudioSource::update() {
    const std::int64_t now = nowNs();
    if (main_ && !alive(*main_, now)) {
        mixer::halt(main_->voice);
        main_.reset();
    }
    // One `now` serves the whole pass, so every sound is judged at the same instant. The voice is
    // halted before its record goes, as nothing else here would still hold it.
    std::erase_if(oneShots_, [&](Sound& s) {
        if (alive(s, now)) return false;
        mixer::halt(s.voice);
        return true;
    });
    if (volume != appliedVolume_ || mute != appliedMute_) applyVolumes();
}

int AudioSource::playingSoundCount() {
    int n = 0;
    for (AudioSource* s : liveSources()) {
        // Skips idle sources before their clock is read. Each remaining source uses its own
        // engine's clock, so the count can span several engines.
        if (!s->main_ && s->oneShots_.empty()) continue;
        const std::int64_t now = s->nowNs();
        if (s->main_ && s->main_->pausedAtNs < 0 && s->alive(*s->main_, now)) ++n;
        n += s->oneShotsPlaying();
    }
    return n;
}

} // namespace tov
