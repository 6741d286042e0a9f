#include "platform/audio/Audio.h"

#include "platform/Log.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <vector>

namespace tov {

namespace {

constexpr int kChannels = 32;       // mixing channels opened with the device
constexpr int kMaxChannels = 256;   // the most we grow to when every channel is busy
constexpr size_t kMaxEvents = 8192; // the record keeps at most this many entries...
constexpr size_t kKeptEvents = 4096; // ...dropping the oldest down to this many

struct AudioState {
    bool installed = false;
    bool deviceOpen = false;
    std::vector<std::uint64_t> owners;  // per channel: serial of the voice started there
    std::uint64_t nextSerial = 1;
    std::vector<AudioEvent> events;
};

AudioState& state() {
    static AudioState* s = new AudioState;  // never destroyed: clips may ask about it at exit
    return *s;
}

// ALSA writes a screenful of its own complaints to stderr while the sound system looks for a card
// that isn't there. While the device is being opened we hand it a handler that says nothing; the
// one warning below tells the player what happened.
extern "C" void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetHandler = int (*)(AlsaErrorHandler);

class QuietAlsa {
public:
    QuietAlsa() {
        lib_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (lib_) set_ = reinterpret_cast<AlsaSetHandler>(dlsym(lib_, "snd_lib_error_set_handler"));
        if (set_) set_(&quietAlsaErrors);
    }
    ~QuietAlsa() {
        if (set_) set_(nullptr);  // ALSA's own handler again
        if (lib_) dlclose(lib_);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    void* lib_ = nullptr;
    AlsaSetHandler set_ = nullptr;
};

int mixerVolume(float volume) {
    float v = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

bool ownsChannel(const mixer::Voice& v) {
    auto& s = state();
    return s.deviceOpen && v.channel >= 0 && v.channel < static_cast<int>(s.owners.size()) &&
           s.owners[static_cast<size_t>(v.channel)] == v.serial;
}

/// A channel with nothing on it (paused channels count as busy), growing the channel count when
/// all are taken; -1 when even that is not possible.
int freeChannel() {
    auto& s = state();
    for (int i = 0; i < static_cast<int>(s.owners.size()); ++i)
        if (!Mix_Playing(i)) return i;
    int count = static_cast<int>(s.owners.size());
    if (count >= kMaxChannels) return -1;
    int grown = Mix_AllocateChannels(std::min(kMaxChannels, count + 16));
    s.owners.resize(static_cast<size_t>(grown), 0);
    return grown > count ? count : -1;
}

} // namespace

void installAudio(bool silent) {
    auto& s = state();
    if (s.installed) return;
    s.installed = true;
    if (silent) {
        Log::info("Audio: silent driver");
        return;
    }
    std::string why;
    {
        QuietAlsa quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
        } else {
            Mix_Init(MIX_INIT_OGG);
            if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
                why = SDL_GetError();
                Mix_Quit();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    if (!why.empty()) {
        Log::warning("No sound device (" + why + "): sounds are silent");
        return;
    }
    int channels = Mix_AllocateChannels(kChannels);
    s.owners.assign(static_cast<size_t>(std::max(channels, 0)), 0);
    s.deviceOpen = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::info(std::string("Audio: sound device open (") + (driver ? driver : "?") + ", " + std::to_string(channels) +
              " channels)");
}

bool audioIsSilent() { return !state().deviceOpen; }

AudioSystem::AudioSystem(Engine& engine, bool silent) : System(engine) {
    if (state().installed) return;
    installAudio(silent);
    owns_ = true;
}

AudioSystem::~AudioSystem() {
    if (owns_) shutdownAudio();
}

bool AudioSystem::silent() const { return audioIsSilent(); }

void shutdownAudio() {
    auto& s = state();
    if (s.deviceOpen) {
        Mix_HaltChannel(-1);
        AudioClips::releaseAllChunks();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    s.deviceOpen = false;
    s.owners.clear();
    s.installed = false;
}

const char* audioEventKindName(AudioEventKind kind) {
    switch (kind) {
    case AudioEventKind::Play: return "play";
    case AudioEventKind::OneShot: return "oneShot";
    case AudioEventKind::Stop: return "stop";
    }
    return "?";
}

const std::vector<AudioEvent>& audioEvents() { return state().events; }

void clearAudioEvents() { state().events.clear(); }

namespace mixer {

bool deviceOpen() { return state().deviceOpen; }

Voice start(AudioClip& clip, bool loop, float volume) {
    auto& s = state();
    if (!s.deviceOpen) return {};
    Mix_Chunk* chunk = clip.chunk();
    if (!chunk) return {};
    int channel = freeChannel();
    if (channel < 0) {
        Log::warning("Every sound channel is busy: '" + clip.name() + "' is not heard");
        return {};
    }
    Mix_Volume(channel, mixerVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        Log::warning("Sound '" + clip.name() + "' couldn't be played: " + SDL_GetError());
        return {};
    }
    Voice v{channel, s.nextSerial++};
    s.owners[static_cast<size_t>(channel)] = v.serial;
    return v;
}

bool playing(const Voice& v) { return ownsChannel(v) && Mix_Playing(v.channel) != 0; }

void setVolume(const Voice& v, float volume) {
    if (ownsChannel(v)) Mix_Volume(v.channel, mixerVolume(volume));
}

void pause(const Voice& v) {
    if (ownsChannel(v)) Mix_Pause(v.channel);
}

void resume(const Voice& v) {
    if (ownsChannel(v)) Mix_Resume(v.channel);
}

void halt(Voice& v) {
    if (ownsChannel(v)) {
        Mix_HaltChannel(v.channel);
        state().owners[static_cast<size_t>(v.channel)] = 0;
    }
    v = {};
}

void record(AudioEvent event) {
    auto& events = state().events;
    if (events.size() >= kMaxEvents)
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(events.size() - kKeptEvents));
    events.push_back(std::move(event));
}

} // namespace mixer

} // namespace tov
