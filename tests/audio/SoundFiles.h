#pragma once
// Sound files made by the tests: RIFF WAVs of any PCM layout and minimal Ogg streams whose pages
// carry a Vorbis or Opus identification header and granule positions.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tov::test {

inline void putLe(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

struct WavLayout {
    int rate = 22050;
    int channels = 1;
    int bits = 16;        // 8, 16, 24 or 32
    bool floating = false;  // 32-bit float samples (format 3)
    bool listChunkFirst = false;  // an odd-sized metadata chunk before "fmt " and "data"
};

/// A WAV file holding `frames` sample frames of a 440 Hz tone.
inline std::string makeWav(const WavLayout& l, std::int64_t frames) {
    const int bytesPerSample = l.bits / 8;
    std::string data;
    data.reserve(static_cast<size_t>(frames * l.channels * bytesPerSample));
    for (std::int64_t f = 0; f < frames; ++f) {
        double s = 0.4 * std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(f) / l.rate);
        for (int c = 0; c < l.channels; ++c) {
            if (l.floating) {
                float v = static_cast<float>(s);
                std::uint32_t bitsOf;
                static_assert(sizeof bitsOf == sizeof v);
                std::memcpy(&bitsOf, &v, sizeof v);
                putLe(data, bitsOf, 4);
            } else if (l.bits == 8) {
                data.push_back(static_cast<char>(static_cast<int>(128 + 127 * s)));
            } else {
                double full = static_cast<double>((std::int64_t{1} << (l.bits - 1)) - 1);
                putLe(data, static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(s * full))), bytesPerSample);
            }
        }
    }
    std::string chunks;
    if (l.listChunkFirst) {
        chunks += "LIST";
        putLe(chunks, 5, 4);
        chunks += "INFOx";
        chunks.push_back('\0');  // pad byte of the odd-sized chunk
    }
    chunks += "fmt ";
    putLe(chunks, 16, 4);
    putLe(chunks, l.floating ? 3 : 1, 2);
    putLe(chunks, static_cast<std::uint64_t>(l.channels), 2);
    putLe(chunks, static_cast<std::uint64_t>(l.rate), 4);
    putLe(chunks, static_cast<std::uint64_t>(l.rate * l.channels * bytesPerSample), 4);
    putLe(chunks, static_cast<std::uint64_t>(l.channels * bytesPerSample), 2);
    putLe(chunks, static_cast<std::uint64_t>(l.bits), 2);
    chunks += "data";
    putLe(chunks, data.size(), 4);
    chunks += data;
    std::string out = "RIFF";
    putLe(out, 4 + chunks.size(), 4);
    out += "WAVE";
    out += chunks;
    return out;
}

/// The tone most tests play: 16-bit mono at 22050 Hz, `seconds` long.
inline std::string makeToneWav(double seconds) {
    return makeWav(WavLayout{}, static_cast<std::int64_t>(std::llround(seconds * 22050)));
}

inline std::uint32_t oggCrc(const std::string& page) {
    std::uint32_t crc = 0;
    for (unsigned char byte : page) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

inline std::string oggPage(std::uint8_t type, std::int64_t granule, std::uint32_t serial, std::uint32_t seq,
                           const std::string& body) {
    std::string p = "OggS";
    p.push_back('\0');
    p.push_back(static_cast<char>(type));
    putLe(p, static_cast<std::uint64_t>(granule), 8);
    putLe(p, serial, 4);
    putLe(p, seq, 4);
    putLe(p, 0, 4);  // checksum, filled in below
    std::vector<std::uint8_t> lacing;
    size_t left = body.size();
    do {
        size_t n = left < 255 ? left : 255;
        lacing.push_back(static_cast<std::uint8_t>(n));
        left -= n;
        if (n < 255) break;
    } while (true);
    p.push_back(static_cast<char>(lacing.size()));
    for (auto v : lacing) p.push_back(static_cast<char>(v));
    p += body;
    std::uint32_t crc = oggCrc(p);
    for (int i = 0; i < 4; ++i) p[22 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
    return p;
}

enum class OggCodec { Vorbis, Opus };

/// An Ogg stream whose last audio page ends at granule `lastGranule`, with an audio page of
/// granule -1 (no packet ends on it) in the middle, as long packets produce. For Opus the
/// header's pre-skip is `preSkip`.
inline std::string makeOgg(OggCodec codec, int rate, int channels, std::int64_t lastGranule, int preSkip = 0) {
    const std::uint32_t serial = 0x1234abcd;
    std::string id;
    if (codec == OggCodec::Vorbis) {
        id.push_back('\x01');
        id += "vorbis";
        putLe(id, 0, 4);  // version
        id.push_back(static_cast<char>(channels));
        putLe(id, static_cast<std::uint64_t>(rate), 4);
        putLe(id, 0, 4);
        putLe(id, 128000, 4);
        putLe(id, 0, 4);
        id.push_back('\xb8');
        id.push_back('\x01');
    } else {
        id = "OpusHead";
        id.push_back('\x01');
        id.push_back(static_cast<char>(channels));
        putLe(id, static_cast<std::uint64_t>(preSkip), 2);
        putLe(id, static_cast<std::uint64_t>(rate), 4);
        putLe(id, 0, 2);
        id.push_back('\0');
    }
    std::string audio(300, '\x55');
    std::string out = oggPage(2, 0, serial, 0, id);
    out += oggPage(0, 0, serial, 1, std::string(40, '\x03'));
    out += oggPage(0, lastGranule / 3, serial, 2, audio);
    out += oggPage(0, -1, serial, 3, audio);
    out += oggPage(0, 2 * lastGranule / 3, serial, 4, audio);
    out += oggPage(4, lastGranule, serial, 5, audio);
    return out;
}

} // namespace tov::test
