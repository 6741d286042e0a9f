#pragma once
// The LAN discovery datagram: what a hosting device broadcasts so that others can list its game.
//
// Layout (all integers big-endian, network order; no padding):
//
//   offset  size  field
//        0     4  magic "TVLD" (0x54 0x56 0x4C 0x44)
//        4     1  format version, FORMAT_VERSION (1)
//        5     4  broadcast key, signed 32-bit      (the game's BROADCAST_KEY)
//        9     4  broadcast version, signed 32-bit  (the game's VERSION_CODE)
//       13     4  sub-version, signed 32-bit
//       17     2  game port, unsigned 16-bit: where a joiner connects (0 = not given)
//       19     2  text length in bytes, unsigned 16-bit
//       21     n  text, UTF-8, not terminated
//
// A datagram is exactly HEADER_BYTES + n bytes. decode() drops anything else: a short header, a
// wrong magic or format version, a length that runs past the end, bytes after the text, a text
// that is not valid UTF-8 or has MAX_TEXT_CHARACTERS or more characters, and anything longer than
// MAX_DATAGRAM_BYTES. A text is counted in characters (Unicode code points), so its byte length
// can reach 4 * (MAX_TEXT_CHARACTERS - 1).
//
// Key and version are carried, not judged: the discovery service compares them with its own.
//
//   Datagram d{.key = 1111, .version = 1, .gamePort = 7777, .text = "Ana's Game"};
//   std::vector<std::uint8_t> bytes = encode(d);
//   if (auto heard = decode(bytes)) use(heard->text);

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tov::net {

struct DiscoveryDatagram {
    std::int32_t key = 0;
    std::int32_t version = 0;
    std::int32_t subVersion = 0;
    std::uint16_t gamePort = 0;
    std::string text;

    bool operator==(const DiscoveryDatagram&) const = default;
};

namespace discovery {

inline constexpr std::array<std::uint8_t, 4> MAGIC = {0x54, 0x56, 0x4C, 0x44}; // "TVLD"
inline constexpr std::uint8_t FORMAT_VERSION = 1;
inline constexpr std::size_t HEADER_BYTES = 21;
/// A text must be shorter than this many characters (code points).
inline constexpr std::size_t MAX_TEXT_CHARACTERS = 1024;
/// The longest text in bytes: MAX_TEXT_CHARACTERS - 1 characters of 4 bytes each.
inline constexpr std::size_t MAX_TEXT_BYTES = 4 * (MAX_TEXT_CHARACTERS - 1);
inline constexpr std::size_t MAX_DATAGRAM_BYTES = HEADER_BYTES + MAX_TEXT_BYTES;

/// Why decode() dropped a datagram (None when it did not).
enum class DecodeError {
    None,
    TooShort,      // fewer than HEADER_BYTES
    TooLong,       // more than MAX_DATAGRAM_BYTES
    BadMagic,
    BadFormatVersion,
    TextPastEnd,   // the length field runs past the end of the datagram
    TrailingBytes, // bytes after the text
    TextTooLong,   // MAX_TEXT_CHARACTERS characters or more
    BadUtf8,
};
const char* decodeErrorName(DecodeError error);

/// Number of code points of `text` when it is valid UTF-8 (no overlong forms, no surrogates,
/// nothing above U+10FFFF); nullopt otherwise.
std::optional<std::size_t> utf8Characters(std::string_view text);

/// The datagram's bytes. The caller keeps the text valid UTF-8 and shorter than
/// MAX_TEXT_CHARACTERS characters (the discovery service checks before it starts); a longer
/// text is cut at MAX_TEXT_BYTES, which decode() then refuses.
std::vector<std::uint8_t> encode(const DiscoveryDatagram& datagram);

/// The datagram held in `bytes`, or nullopt (and the reason in `error`, when given).
/// Pure: no logging, no state.
std::optional<DiscoveryDatagram> decode(std::span<const std::uint8_t> bytes, DecodeError* error = nullptr);

} // namespace discovery
} // namespace tov::net
