/*
 * Turns a world map into a checksummed little-endian byte block and rebuilds one from such a
 * block. Writing appends the fields to a growing buffer, then patches the payload size into the
 * header and adds a CRC-32 of everything before it. Loading checks the header, size and checksum
 * before it parses a single field, then reads the payload in the same order as it was written. The
 * two sequences mirror each other, so a field added, dropped or moved in one needs the same change
 * in the other.
 */
#include "platform/ar/ArWorldMap.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace tov::ar {
namespace {

constexpr char kMagic[4] = {'T', 'V', 'W', 'M'};
constexpr std::size_t kHeaderSize = 12;  // magic, version, flags, payload size

// Builds numbers from shifts, low byte first, so the output doesn't depend on the host's byte
// order.
class Writer {
public:
    std::vector<std::uint8_t> bytes;
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) { for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i))); }
    void u32(std::uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i))); }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void vec3(Vec3 v) { f32(v.x); f32(v.y); f32(v.z); }
    void quat(Quat q) { f32(q.x); f32(q.y); f32(q.z); f32(q.w); }
    void put32At(std::size_t at, std::uint32_t v) { for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i)); }
};

// Bounds-checked cursor over the payload. The first failed read clears ok for good and later reads
// return zeros or empty text, so callers can read several fields and test ok once.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
    bool ok = true;
    std::size_t remaining() const { return b_.size() - at_; }
    std::uint8_t u8() { return take(1) ? b_[at_ - 1] : 0; }
    std::uint32_t u32() {
        if (!take(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b_[at_ - 4 + i]) << (8 * i);
        return v;
    }
    float f32() {
        const float v = std::bit_cast<float>(u32());
        // NaN and infinity count as malformed input, just like running out of bytes.
        if (!std::isfinite(v)) ok = false;
        return v;
    }
    // Separate declarations fix the reading order; calls placed directly in a function's argument
    // list could run in any order.
    Vec3 vec3() { float x = f32(), y = f32(), z = f32(); return {x, y, z}; }
    Quat quat() { float x = f32(), y = f32(), z = f32(), w = f32(); return quatXYZW(x, y, z, w); }
    std::string text(std::size_t n) {
        if (!take(n)) return {};
        return std::string(reinterpret_cast<const char*>(b_.data() + at_ - n), n);
    }

private:
    bool take(std::size_t n) {
        // Comparing with what remains, rather than adding n to the position, cannot overflow.
        if (!ok || remaining() < n) { ok = false; return false; }
        at_ += n;
        return true;
    }
    std::span<const std::uint8_t> b_;
    std::size_t at_ = 0;
};

// Accepts 1 to 64 characters from '!' to '~', so no spaces. Bytes from 0x80 up fail whether char
// is signed (negative) or unsigned (too large).
bool goodIdentifier(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

} // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // One step per bit, lowest first, so a table entry holds the effect of a whole byte.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    // The final inversion makes empty input give 0.
    return c ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> WorldMap::serialize() const {
    Writer w;
    for (char c : kMagic) w.u8(static_cast<std::uint8_t>(c));
    w.u16(kVersion);
    w.u16(0);
    w.u32(0);  // payload size, filled in below
    w.vec3(center);
    w.vec3(extent);
    w.vec3(frameInRoom.position);
    w.quat(frameInRoom.rotation);
    w.u32(static_cast<std::uint32_t>(anchors.size()));
    for (const WorldMapAnchor& a : anchors) {
        w.u8(static_cast<std::uint8_t>(a.identifier.size()));
        for (char c : a.identifier) w.u8(static_cast<std::uint8_t>(c));
        w.vec3(a.transform.position);
        w.quat(a.transform.rotation);
        w.vec3(a.center);
        w.vec3(a.extent);
    }
    w.u32(static_cast<std::uint32_t>(points.size()));
    for (Vec3 p : points) w.vec3(p);
    // Offset 8 follows the magic (4), version (2) and flags (2). This must come before the
    // checksum, which covers the size too. A map without anchors or points has a payload of 60
    // bytes, 76 in all.
    w.put32At(8, static_cast<std::uint32_t>(w.bytes.size() - kHeaderSize));
    w.u32(crc32(w.bytes));
    // A member of a local isn't moved implicitly; without std::move the buffer would be copied.
    return std::move(w.bytes);
}

// Sets error only when it returns nullptr; on success the string keeps its old content.
std::shared_ptr<WorldMap> WorldMap::deserialize(std::span<const std::uint8_t> bytes, std::string& error) {
    // Header plus checksum is 16 bytes, the least that the fixed offsets below need.
    if (bytes.size() < kHeaderSize + 4) {
        error = "world map too short (" + std::to_string(bytes.size()) + " bytes)";
        return nullptr;
    }
    if (std::memcmp(bytes.data(), kMagic, 4) != 0) {
        error = "not a world map (bad magic)";
        return nullptr;
    }
    const std::uint16_t version = static_cast<std::uint16_t>(bytes[4] | (bytes[5] << 8));
    const std::uint16_t flags = static_cast<std::uint16_t>(bytes[6] | (bytes[7] << 8));
    if (version != kVersion) {
        error = "world map version " + std::to_string(version) + " is not supported (expected " + std::to_string(kVersion) + ")";
        return nullptr;
    }
    if (flags != 0) {
        error = "world map has unknown flags";
        return nullptr;
    }
    const std::uint32_t payload = bytes[8] | (bytes[9] << 8) | (bytes[10] << 16) | (static_cast<std::uint32_t>(bytes[11]) << 24);
    // Summed in 64 bits so that a huge payload value cannot wrap round to a matching size.
    if (static_cast<std::uint64_t>(payload) + kHeaderSize + 4 != bytes.size()) {
        error = "world map size does not match its header (truncated or padded)";
        return nullptr;
    }
    const std::size_t body = bytes.size() - 4;
    const std::uint32_t stored = bytes[body] | (bytes[body + 1] << 8) | (bytes[body + 2] << 16) |
                                 (static_cast<std::uint32_t>(bytes[body + 3]) << 24);
    if (crc32(bytes.first(body)) != stored) {
        error = "world map checksum does not match (damaged data)";
        return nullptr;
    }

    Reader r(bytes.subspan(kHeaderSize, payload));
    auto map = std::make_shared<WorldMap>();
    map->center = r.vec3();
    map->extent = r.vec3();
    map->frameInRoom.position = r.vec3();
    map->frameInRoom.rotation = r.quat();
    const std::uint32_t anchorCount = r.u32();
    if (r.ok && anchorCount > kMaxAnchors) {
        error = "world map lists too many anchors";
        return nullptr;
    }
    // A truncated anchor ends the loop through r.ok; the partly filled map is dropped by the last
    // check.
    for (std::uint32_t i = 0; r.ok && i < anchorCount; ++i) {
        WorldMapAnchor a;
        a.identifier = r.text(r.u8());
        if (r.ok && !goodIdentifier(a.identifier)) {
            error = "world map anchor " + std::to_string(i) + " has a bad identifier";
            return nullptr;
        }
        a.transform.position = r.vec3();
        a.transform.rotation = r.quat();
        a.center = r.vec3();
        a.extent = r.vec3();
        map->anchors.push_back(std::move(a));
    }
    const std::uint32_t pointCount = r.ok ? r.u32() : 0;
    // Each point takes 12 bytes and points come last, so the count must use up the remainder
    // exactly. This also bounds the reserve below.
    if (r.ok && (pointCount > kMaxPoints || static_cast<std::uint64_t>(pointCount) * 12 != r.remaining())) {
        error = "world map point count does not match its size";
        return nullptr;
    }
    map->points.reserve(pointCount);
    for (std::uint32_t i = 0; r.ok && i < pointCount; ++i) map->points.push_back(r.vec3());
    if (!r.ok || r.remaining() != 0) {
        error = "world map payload is malformed";
        return nullptr;
    }
    return map;
}

} // namespace tov::ar
