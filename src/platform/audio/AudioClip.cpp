/*
 * Reads sound files for their length, caches one clip per sounds folder and name, and manages the
 * samples SDL_mixer plays. A lookup finds the file, parses its header into a SoundInfo and stores
 * the clip without decoding audio; samples come on first play, from worker threads ahead of it, or
 * through adopt. A worker does not touch the clip: it fills a shared ChunkDecoding, which the clip
 * collects when it next needs samples. The cache has no lock, so clips must be made, looked up and
 * destroyed on one thread. Chunks have to be released before the device closes.
 */
#include "platform/audio/AudioClip.h"

#include "BuildPaths.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/WorkerThread.h"
#include "platform/audio/Mixer.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tov {

namespace detail {
// Samples on their way from a worker thread: the clip waits for `done` before it uses them.
struct ChunkDecoding {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    Mix_Chunk* chunk = nullptr;
    std::string error;

    // Called once by the worker, with either a chunk or the reason there is none. The result is
    // stored under the lock before `done` is seen as true, so a waiter can read `chunk` and
    // `error` without locking again.
    void finish(Mix_Chunk* c, std::string why) {
        {
            std::lock_guard lock(mutex);
            chunk = c;
            error = std::move(why);
            done = true;
        }
        // Notified after the lock is released, so a woken waiter doesn't run straight into a held
        // mutex.
        cv.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        // The predicate covers a worker that finished before anyone waited, and spurious wake-ups.
        cv.wait(lock, [this] { return done; });
    }
};
} // namespace detail

namespace {

// Built byte by byte, so the result doesn't depend on the machine's byte order or on alignment:
// the bytes 44 AC (hex) give 0xAC44 = 44100.
std::uint32_t le16(const unsigned char* p) { return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8); }
std::uint32_t le32(const unsigned char* p) { return le16(p) | (le16(p + 2) << 16); }
std::uint64_t le64(const unsigned char* p) { return le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32); }

bool readFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// RIFF WAV: the "fmt " chunk gives rate, channels and bytes per frame, the "data" chunk the
// samples. Compressed WAVs (ADPCM) carry their frame count in a "fact" chunk.
bool readWav(const std::vector<unsigned char>& b, const std::string& path, SoundInfo& out, std::string& error) {
    // The caller has already matched "RIFF" in the first four bytes; here the form type at offset
    // 8 is checked.
    if (b.size() < 12 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = path + ": not a WAV file";
        return false;
    }
    bool haveFormat = false, haveData = false, haveFact = false;
    std::uint32_t format = 0, blockAlign = 0, factFrames = 0;
    std::uint64_t dataBytes = 0;
    // Chunks start after the 12-byte RIFF header; each has a 4-byte id and a 4-byte size before
    // its body.
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const unsigned char* h = b.data() + pos;
        // Held in 64 bits so that rounding a size of 0xFFFFFFFF up to even below can't wrap to 0.
        std::uint64_t size = le32(h + 4);
        size_t body = pos + 8;
        std::uint64_t available = b.size() - body;
        if (std::memcmp(h, "fmt ", 4) == 0) {
            // A format chunk that is too short ends the scan with haveFormat still false, which is
            // reported as a missing format chunk.
            if (size < 16 || available < 16) break;
            const unsigned char* f = b.data() + body;
            format = le16(f);
            out.channels = static_cast<int>(le16(f + 2));
            out.frequency = static_cast<int>(le32(f + 4));
            blockAlign = le16(f + 12);
            if (format == 0xFFFE && size >= 40 && available >= 40) format = le16(f + 24);  // extensible: sub-format
            haveFormat = true;
        } else if (std::memcmp(h, "fact", 4) == 0) {
            if (size >= 4 && available >= 4) {
                factFrames = le32(b.data() + body);
                haveFact = true;
            }
        } else if (std::memcmp(h, "data", 4) == 0) {
            dataBytes = std::min<std::uint64_t>(size, available);  // a cut-off file plays what it has
            haveData = true;
            // Both parts are known, so the rest needn't be walked. When the data comes before the
            // format, the scan goes on to look for it.
            if (haveFormat) break;
        }
        std::uint64_t step = size + (size & 1);  // chunks are padded to an even size
        // Nothing follows this chunk. Stopping here also keeps `pos` inside the buffer when a
        // chunk claims more bytes than the file has.
        if (step >= available) break;
        pos = body + static_cast<size_t>(step);
    }
    if (!haveFormat || !haveData) {
        error = path + ": WAV file without " + (haveFormat ? "a data" : "a format") + " chunk";
        return false;
    }
    // A rate above the int range has turned negative by now and is refused here too. A zero
    // blockAlign must not reach the division below.
    if (out.frequency <= 0 || out.channels <= 0 || blockAlign == 0) {
        error = path + ": WAV file with an impossible format";
        return false;
    }
    const bool plain = format == 1 || format == 3 || format == 6 || format == 7;  // PCM, float, A-law, mu-law
    // One block is one frame across all channels: 176400 bytes of 16-bit stereo, 4 bytes a block,
    // are 44100 frames. An incomplete last frame is dropped by the division.
    if (plain)
        out.frames = static_cast<std::int64_t>(dataBytes / blockAlign);
    else if (haveFact)
        out.frames = factFrames;
    else {
        error = path + ": compressed WAV file (format " + std::to_string(format) + ") without a sample count";
        return false;
    }
    return true;
}

// Ogg: a chain of pages, each with the granule position (samples decoded so far) of its stream.
// The first page of the first stream names the codec; its last page's granule is the length.
bool readOgg(const std::vector<unsigned char>& b, const std::string& path, SoundInfo& out, std::string& error) {
    bool found = false;
    std::uint32_t serial = 0;
    std::int64_t lastGranule = -1;
    std::int64_t skip = 0;  // Opus: samples of pre-roll at the start
    size_t pos = 0;
    // A page header has 27 fixed bytes, followed by one length byte per segment.
    while (pos + 27 <= b.size()) {
        const unsigned char* p = b.data() + pos;
        if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) {  // lost: look for the next page
            ++pos;
            continue;
        }
        size_t segments = p[26];
        if (pos + 27 + segments > b.size()) break;
        size_t bodySize = 0;
        // The body length is the sum of the segment lengths: 255, 255 and 10 make 520 bytes.
        for (size_t i = 0; i < segments; ++i) bodySize += p[27 + i];
        size_t body = pos + 27 + segments;
        // A page cut off by the end of the file is not counted; the length then comes from the
        // last complete page.
        if (body + bodySize > b.size()) break;
        std::int64_t granule = static_cast<std::int64_t>(le64(p + 6));
        std::uint32_t pageSerial = le32(p + 14);
        // The first complete page decides the codec and the stream to follow, by its serial
        // number. Pages of other streams are stepped over afterwards.
        if (!found) {
            const unsigned char* packet = b.data() + body;
            if (bodySize >= 30 && packet[0] == 1 && std::memcmp(packet + 1, "vorbis", 6) == 0) {
                out.channels = packet[11];
                out.frequency = static_cast<int>(le32(packet + 12));
            } else if (bodySize >= 19 && std::memcmp(packet, "OpusHead", 8) == 0) {
                out.channels = packet[9];
                skip = le16(packet + 10);
                out.frequency = 48000;  // Opus counts its granules at 48 kHz whatever the input was
            } else {
                error = path + ": Ogg file without a Vorbis or Opus stream";
                return false;
            }
            found = true;
            serial = pageSerial;
        } else if (pageSerial == serial && granule != -1) {
            // A granule of -1 marks a page on which no packet ends, so it carries no position.
            // Later pages overwrite earlier ones, leaving the last position.
            lastGranule = granule;
        }
        pos = body + bodySize;
    }
    if (!found) {
        error = path + ": not an Ogg file";
        return false;
    }
    if (out.frequency <= 0 || out.channels <= 0) {
        error = path + ": Ogg stream with an impossible format";
        return false;
    }
    // An Opus stream ending at granule 48312 with a pre-roll of 312 has 48000 frames, one second.
    // With no later page lastGranule is still -1, and the maximum turns that into 0.
    out.frames = std::max<std::int64_t>(0, lastGranule - skip);
    return true;
}

struct ClipCache {
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> byPath;  // key: sounds folder + name
    // Keys whose failure was logged already, so a sound requested over and over gives one error.
    std::set<std::string, std::less<>> reported;
    std::set<AudioClip*> alive;  // every clip in existence, so closing the device frees their samples
};
ClipCache& cache() {
    static ClipCache* c = new ClipCache;  // never destroyed: clips may outlive static destruction
    return *c;
}

// The folder is part of the cache key, so the same name under another asset folder is a different
// clip. Without a running engine the folder set at build time is used.
std::string soundsFolder() {
    if (Engine* e = Engine::current()) return e->assetDir() + "/sounds/";
    return std::string(TOVALINN_ASSET_DIR) + "/sounds/";
}

// A name must be a plain file name, so that it can't lead out of the sounds folder. Any ".." is
// refused, even inside a name such as "a..b".
bool acceptableName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

/// The file of a sound name in a sounds folder: .wav first, then .ogg; empty when neither exists.
std::string soundFileInFolder(const std::string& folder, const std::string& name) {
    if (!acceptableName(name)) return {};
    std::string base = folder + name;
    for (const char* ext : {".wav", ".ogg"}) {
        // With an error code the check doesn't throw; a path that can't be examined counts as not
        // a file.
        std::error_code ec;
        if (std::filesystem::is_regular_file(base + ext, ec)) return base + ext;
    }
    return {};
}

std::string soundFile(const std::string& name) { return soundFileInFolder(soundsFolder(), name); }

} // namespace

// The first four bytes choose the parser, not the file extension. On failure `out` may be partly
// filled, so it should be used only after true.
bool readSoundInfo(const std::string& path, SoundInfo& out, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes, error)) return false;
    out = {};
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return readWav(bytes, path, out, error);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return readOgg(bytes, path, out, error);
    error = path + ": not a WAV or Ogg sound";
    return false;
}

// ------------------------------------------------------------------------------------ clips

AudioClip::AudioClip(std::string name, std::string path, SoundInfo info)
    : name_(std::move(name)), path_(std::move(path)), info_(info) {
    // Rounded to the nearest nanosecond: 22050 frames at 44100 Hz give 500000000. A clip without a
    // rate gets length 0.
    lengthNs_ = info_.frequency > 0 ? static_cast<std::int64_t>(std::llround(static_cast<double>(info_.frames) * 1e9 /
                                                                           info_.frequency))
                                    : 0;
    cache().alive.insert(this);
}

// Waits for a decode still under way, since its result would otherwise have no owner to free it.
// The clip must also leave `alive`, which holds plain pointers.
AudioClip::~AudioClip() {
    releaseChunk();
    cache().alive.erase(this);
}

// Uses neither the cache nor a clip, which is what lets worker threads call it. The device has to
// be open because Mix_LoadWAV converts to its output format.
Mix_Chunk* decodeForDevice(const std::string& path, std::string& error) {
    if (!mixer::deviceOpen()) {
        error = "the sound device is closed";
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) error = Mix_GetError();  // SDL keeps its error per thread
    return chunk;
}

// Does nothing once the device is closed, so samples must be released before that.
void freeDeviceChunk(Mix_Chunk* chunk) {
    if (chunk && mixer::deviceOpen()) Mix_FreeChunk(chunk);
}

// Blocks until the worker has delivered, then takes over the chunk or records the failure. Logging
// happens here, on the caller's thread, not on the worker.
void AudioClip::finishDecoding() {
    if (!decoding_) return;
    std::shared_ptr<detail::ChunkDecoding> d = std::move(decoding_);
    d->wait();
    if (chunk_) {
        freeDeviceChunk(d->chunk);  // samples came another way meanwhile
    } else if (d->chunk) {
        chunk_ = d->chunk;
    } else {
        chunkFailed_ = true;
        Log::error("Sound '" + name_ + "' couldn't be decoded (" + path_ + "): " + d->error);
    }
}

Mix_Chunk* AudioClip::chunk() {
    if (decoding_) finishDecoding();
    // A failed clip returns nullptr without reading the file again. A closed device is not
    // recorded as a failure, so the clip can still load once a device opens.
    if (chunk_ || chunkFailed_ || !mixer::deviceOpen()) return chunk_;
    std::string error;
    chunk_ = decodeForDevice(path_, error);
    if (!chunk_) {
        chunkFailed_ = true;
        Log::error("Sound '" + name_ + "' couldn't be decoded (" + path_ + "): " + error);
    }
    return chunk_;
}

void AudioClip::releaseChunk() {
    if (decoding_) {
        // the worker must be done with the device before it closes
        decoding_->wait();
        freeDeviceChunk(decoding_->chunk);
        decoding_.reset();
    }
    freeDeviceChunk(chunk_);
    chunk_ = nullptr;
    // A failure counts only for the device it happened on; the next one gets a fresh attempt.
    chunkFailed_ = false;
}

// Ownership passes to the clip in every case: the chunk is either kept or freed here, so the
// caller must not use it afterwards on its own account.
void AudioClip::adoptChunk(Mix_Chunk* chunk) {
    if (!chunk) return;
    if (chunk_ || decoding_ || !mixer::deviceOpen()) {
        freeDeviceChunk(chunk);
        return;
    }
    chunk_ = chunk;
    chunkFailed_ = false;
}

void AudioClip::decodeAhead() { AudioClips::decodeAhead({name_}); }

std::shared_ptr<AudioClip> AudioClips::get(const std::string& name) {
    auto& c = cache();
    std::string key = soundsFolder() + name;
    if (auto it = c.byPath.find(key); it != c.byPath.end()) return it->second;
    std::string path = soundFile(name);
    std::string error;
    SoundInfo info;
    // Failures aren't cached as clips. Each later request looks for the file again, so one added
    // in the meantime is found; just the log message is held back.
    if (path.empty() || !readSoundInfo(path, info, error)) {
        if (c.reported.insert(key).second)
            Log::error("There is no sound '" + name + "'" + (error.empty() ? "" : " (" + error + ")"));
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(name, path, info);
    c.byPath[key] = clip;
    return clip;
}

void AudioClips::decodeAhead(const std::vector<std::string>& names) {
    if (!mixer::deviceOpen()) return;
    // One job for the whole list, shared with its workers; each clip waits only for its own sound.
    struct Job {
        std::vector<std::pair<std::string, std::shared_ptr<detail::ChunkDecoding>>> items;  // path, result
        std::atomic<size_t> next{0};
    };
    // Shared ownership keeps the list alive for the detached workers after this function returns.
    auto job = std::make_shared<Job>();
    std::set<AudioClip*> seen;
    for (const std::string& name : names) {
        // Checked first because get() would log an error for an unknown name.
        if (!exists(name)) continue;
        std::shared_ptr<AudioClip> clip = get(name);
        if (!clip || clip->hasChunkOrDecoding() || clip->chunkFailed_ || !seen.insert(clip.get()).second) continue;
        // Set before any worker starts, so a play that follows at once waits for this result
        // instead of decoding the file a second time.
        clip->decoding_ = std::make_shared<detail::ChunkDecoding>();
        job->items.emplace_back(clip->path(), clip->decoding_);
    }
    if (job->items.empty()) return;
    auto work = [job] {
        // The atomic counter hands each index to one worker. With 3 items and 2 workers, indexes 0
        // to 2 are decoded, and each worker stops on drawing 3 or more. The list itself no longer
        // changes, so reading it needs no lock.
        for (size_t i; (i = job->next.fetch_add(1)) < job->items.size();) {
            std::string error;
            Mix_Chunk* chunk = decodeForDevice(job->items[i].first, error);
            job->items[i].second->finish(chunk, std::move(error));
        }
    };
    // Ten sounds on eight cores get 4 threads, two sounds get 2. hardware_concurrency() may return
    // 0, hence the minimum of 1.
    const size_t threads = std::min<size_t>({job->items.size(), std::max(1u, std::thread::hardware_concurrency()), 4});
    // Nobody joins these threads; clips wait on their own ChunkDecoding instead.
    for (size_t t = 0; t < threads; ++t) WorkerThread(work).detach();
}

std::string AudioClips::fileIn(const std::string& assetDir, const std::string& name) {
    return soundFileInFolder(assetDir + "/sounds/", name);
}

std::shared_ptr<AudioClip> AudioClips::adopt(const std::string& name, const std::string& path, SoundInfo info,
                                             Mix_Chunk* chunk) {
    auto& c = cache();
    std::string key = soundsFolder() + name;
    // For a cached clip the given path and info are ignored.
    if (auto it = c.byPath.find(key); it != c.byPath.end()) {
        it->second->adoptChunk(chunk);  // kept only if the cached clip has none
        return it->second;
    }
    auto clip = std::make_shared<AudioClip>(name, path, info);
    clip->adoptChunk(chunk);
    c.byPath[key] = clip;
    return clip;
}

bool AudioClips::loaded(const std::string& name) { return cache().byPath.count(soundsFolder() + name) > 0; }

bool AudioClips::exists(const std::string& name) {
    // A cached clip counts even if its file has since gone.
    if (cache().byPath.count(soundsFolder() + name)) return true;
    return !soundFile(name).empty();
}

// Clips still referenced elsewhere live on and stay in `alive`, so releaseAllChunks() still
// reaches them. A later get() of the same name makes a separate clip.
void AudioClips::clear() {
    cache().byPath.clear();
    cache().reported.clear();
}

void AudioClips::releaseAllChunks() {
    // Must run while the device is open: it waits for unfinished decodes and then frees the
    // chunks. releaseChunk() leaves `alive` unchanged, so the loop stays valid.
    for (AudioClip* clip : cache().alive) clip->releaseChunk();
}

// An empty return string means success, anything else is the error text. Null is accepted and
// clears the field.
std::string FieldCodec<AudioClipRef>::read(const Value& v, FieldContext&, AudioClipRef& out) {
    if (v.isNull()) {
        out = {};
        return {};
    }
    if (!v.isString()) return std::string("expected a sound name, got ") + v.typeName();
    const std::string& name = v.asString();
    // Testing for the file first separates a missing sound from one that is there but can't be
    // parsed.
    if (!AudioClips::exists(name)) return "there is no sound '" + name + "' in the sounds folder";
    out = AudioClips::get(name);
    if (!out) return "the sound '" + name + "' cannot be read";
    return {};
}

} // namespace tov
