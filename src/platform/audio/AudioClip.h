#pragma once
// Sounds by name: the clip "click" is the file assets/sounds/click.wav (or click.ogg). A clip knows
// its length from the file itself, so the silent driver times it exactly like the sound device.

#include "platform/Registry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace tov {

namespace detail {
struct ChunkDecoding;  // samples being converted on a worker thread (AudioClip.cpp)
}

/// What the header of a sound file says about its samples.
struct SoundInfo {
    int frequency = 0;         // sample frames per second, e.g. 22050 or 44100
    int channels = 0;          // 1 mono, 2 stereo
    std::int64_t frames = 0;   // sample frames in the whole sound (one per channel group)
    /// Length in seconds (frames / frequency).
    double seconds() const { return frequency > 0 ? static_cast<double>(frames) / frequency : 0.0; }
};

/// Reads the sample count of a RIFF WAV or an Ogg (Vorbis or Opus) file without decoding the
/// audio. False with `error` set when the file can't be read or isn't one of those.
bool readSoundInfo(const std::string& path, SoundInfo& out, std::string& error);

/// One sound resource. Its decoded samples for the sound device are loaded on first play while
/// the device is open and freed again when the device closes.
class AudioClip {
public:
    /// A clip named `name` read from `path`, whose header said `info` (AudioClips::get makes these).
    AudioClip(std::string name, std::string path, SoundInfo info);
    /// Frees the device samples, if any.
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// The clip's name as used in scene files and AudioClips::get ("click").
    const std::string& name() const { return name_; }
    /// The file it was read from.
    const std::string& path() const { return path_; }
    /// Length in seconds, e.g. 0.5 for a short tune.
    float length() const { return static_cast<float>(info_.seconds()); }
    /// Length in nanoseconds of game time (what the playback clock counts in).
    std::int64_t lengthNs() const { return lengthNs_; }
    /// Sample frames per second of the file.
    int frequency() const { return info_.frequency; }
    /// Number of channels of the file (1 mono, 2 stereo).
    int channels() const { return info_.channels; }
    /// Sample frames in the file.
    std::int64_t samples() const { return info_.frames; }

    /// The samples converted for the open sound device, loaded now if needed (or, when they are
    /// being converted in the background, as soon as that is done); nullptr when the device is
    /// closed (silent driver) or the mixer can't decode the file (error logged once).
    Mix_Chunk* chunk();
    /// Frees the device samples (the device is closing).
    void releaseChunk();
    /// Starts converting the samples for the open device on a worker thread, so that the first
    /// play finds them ready. Nothing when the device is closed or they are loaded or on their way.
    void decodeAhead();
    /// Whether samples for the device are loaded or on their way.
    bool hasChunkOrDecoding() const { return chunk_ || decoding_; }
    /// Takes samples converted elsewhere for the open device (read ahead); the clip frees them.
    /// Ignored (and freed) when the clip has samples already.
    void adoptChunk(Mix_Chunk* chunk);

private:
    friend class AudioClips;
    void finishDecoding();

    std::string name_;
    std::string path_;
    SoundInfo info_;
    std::int64_t lengthNs_ = 0;
    Mix_Chunk* chunk_ = nullptr;
    bool chunkFailed_ = false;
    std::shared_ptr<detail::ChunkDecoding> decoding_;
};

class AudioClips {
public:
    /// The clip of that name from <assets>/sounds/<name>.wav or .ogg, loaded once; nullptr (and
    /// one error logged per name) when there is no such sound or it can't be read.
    static std::shared_ptr<AudioClip> get(const std::string& name);
    /// Whether the clip of that name has been made already (its file read).
    static bool loaded(const std::string& name);
    /// Whether a sound file of that name exists, without logging.
    static bool exists(const std::string& name);
    /// Forgets every loaded clip and every reported name (a new asset folder in tests).
    static void clear();
    /// Frees the device samples of every clip still alive (used when the device closes).
    static void releaseAllChunks();
    /// Starts converting the samples of the clips of these names (names of no sound are skipped)
    /// for the open device on a few worker threads; the clips' first plays wait for them.
    static void decodeAhead(const std::vector<std::string>& names);
    /// The file of a sound name in `assetDir`'s sounds folder (.wav first, then .ogg); empty when
    /// there is none or the name is not a plain file name. Safe on any thread.
    static std::string fileIn(const std::string& assetDir, const std::string& name);
    /// The clip of `name` for a file read elsewhere (read ahead) with its header `info` and, if
    /// not nullptr, its samples for the open device. A clip already cached under the name wins;
    /// the samples are then freed.
    static std::shared_ptr<AudioClip> adopt(const std::string& name, const std::string& path, SoundInfo info,
                                            Mix_Chunk* chunk);
};

/// Converts the sound file at `path` for the open sound device, as a clip's first play does;
/// nullptr (with `error`) when the device is closed or the file can't be decoded. Safe on any
/// thread while the device stays open.
Mix_Chunk* decodeForDevice(const std::string& path, std::string& error);
/// Frees samples made by decodeForDevice (on the game thread, the device still open).
void freeDeviceChunk(Mix_Chunk* chunk);

/// A sound field in scene files: the clip's name (or null for none). Code may assign a clip
/// directly: `source->clip = AudioClips::get("music_level1");`.
struct AudioClipRef {
    std::string name;
    std::shared_ptr<AudioClip> clip;

    /// No clip.
    AudioClipRef() = default;
    /// No clip (`source->clip = nullptr`).
    AudioClipRef(std::nullptr_t) {}
    /// That clip, under its own name.
    AudioClipRef(std::shared_ptr<AudioClip> c) : name(c ? c->name() : std::string{}), clip(std::move(c)) {}

    /// True when a clip is set.
    explicit operator bool() const { return static_cast<bool>(clip); }
    /// The clip, or nullptr.
    AudioClip* get() const { return clip.get(); }
    /// The clip's members (check it is set first).
    AudioClip* operator->() const { return clip.get(); }
    /// Lets a field be handed straight to AudioSource::playOneShot.
    operator std::shared_ptr<AudioClip>() const { return clip; }
};
template <> struct FieldCodec<AudioClipRef> {
    static constexpr const char* typeName = "sound (clip name)";
    /// Reads a clip name (or null); an error naming the clip when there is no such sound.
    static std::string read(const Value& v, FieldContext&, AudioClipRef& out);
    static Value write(const AudioClipRef& r) { return r.name.empty() ? Value() : Value::string(r.name); }
};

} // namespace tov
