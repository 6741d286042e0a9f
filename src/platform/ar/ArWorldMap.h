#pragma once
// A world map: what a tracking session learnt of the room (its plane anchors and a cloud of
// feature points, in the session's own right-handed frame), as bytes that another device can load
// to relocalise into the same frame.
//
// Bytes (little-endian, floats as IEEE-754 bit patterns):
//   "TVWM"                      magic
//   u16 version (1), u16 flags (0)
//   u32 payload size            bytes between this field and the checksum
//   payload:
//     f32 x3 centre, f32 x3 extent           box around the feature points
//     f32 x3 + f32 x4 device pose            where the map's frame lies in the room (simulation)
//     u32 anchor count (<= 1024), then per anchor:
//       u8 identifier length (1..64), identifier (printable ASCII),
//       f32 x3 position, f32 x4 rotation (x, y, z, w), f32 x3 centre, f32 x3 extent
//     u32 point count (<= 200000), then f32 x3 per point
//   u32 CRC-32 (IEEE) of everything before it
// Any other byte sequence is no map: a wrong magic, version or flags, a size that does not add up,
// a checksum that does not match, a float that is not finite or a bad identifier. Encoding is
// canonical, so a map that loads writes back the same bytes.

#include "platform/ar/ArFrame.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tov::ar {

struct WorldMapAnchor {
    std::string identifier;
    Pose transform;          // in the map's frame (right-handed)
    Vec3 center{0.f};        // plane centre in the anchor's own axes
    Vec3 extent{0.f};        // plane size along the anchor's x and z (y is 0)
};

class WorldMap {
public:
    static constexpr std::uint16_t kVersion = 1;
    static constexpr std::uint32_t kMaxAnchors = 1024;
    static constexpr std::uint32_t kMaxPoints = 200000;

    Vec3 center{0.f};
    Vec3 extent{0.f};
    Pose frameInRoom;        // the simulated device's truth: the map's frame inside the room
    std::vector<WorldMapAnchor> anchors;
    std::vector<Vec3> points;

    /// The map as bytes (layout above).
    std::vector<std::uint8_t> serialize() const;
    /// The map in `bytes`, or nullptr with `error` saying what is wrong with them.
    static std::shared_ptr<WorldMap> deserialize(std::span<const std::uint8_t> bytes, std::string& error);
};

/// CRC-32 (IEEE 802.3, reflected, as zip and png use).
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

} // namespace tov::ar
