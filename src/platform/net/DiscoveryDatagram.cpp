/*
 * Turns a discovery datagram into bytes and back. encode() writes the fields in a fixed order
 * through the big-endian put helpers; decode() reads them at matching fixed offsets through the
 * get helpers, once a size check has put those offsets inside the span. utf8Characters() both
 * validates and counts, and serves as decode()'s last test. No state is kept between calls, but a
 * change to the field order in encode() needs the same change to the offsets in decode().
 */
#include "platform/net/DiscoveryDatagram.h"

#include <algorithm>

namespace tov::net::discovery {

namespace {

// High byte first whatever the machine's own byte order: 7777 (0x1E61) goes out as 0x1E, 0x61.
void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void putI32(std::vector<std::uint8_t>& out, std::int32_t value) {
    // Unsigned, so that a negative value goes out as its two's complement bits: -2 becomes FF FF
    // FF FE.
    auto v = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// No bounds check: the caller must know that at + 1 lies inside b.
std::uint16_t getU16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

std::int32_t getI32(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint32_t v = (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
                      (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
    return static_cast<std::int32_t>(v);
}

} // namespace

const char* decodeErrorName(DecodeError error) {
    switch (error) {
    case DecodeError::None: return "none";
    case DecodeError::TooShort: return "too short";
    case DecodeError::TooLong: return "too long";
    case DecodeError::BadMagic: return "bad magic";
    case DecodeError::BadFormatVersion: return "bad format version";
    case DecodeError::TextPastEnd: return "text past the end";
    case DecodeError::TrailingBytes: return "trailing bytes";
    case DecodeError::TextTooLong: return "text too long";
    case DecodeError::BadUtf8: return "text not UTF-8";
    }
    return "?";
}

std::optional<std::size_t> utf8Characters(std::string_view text) {
    std::size_t count = 0;
    std::size_t i = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    while (i < n) {
        const unsigned char c = s[i];
        std::size_t extra;
        std::uint32_t cp;
        if (c < 0x80) { extra = 0; cp = c; }
        else if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; }
        else return std::nullopt; // continuation byte first, 0xC0/0xC1 overlong, or above U+10FFFF
        // A sequence cut off by the end, such as a lone 0xE2, stops here, before the loop would
        // read past the text.
        if (n - i - 1 < extra) return std::nullopt;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80) return std::nullopt;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The lead byte does not settle the range: E0 80 80 would be an overlong 0, and ED A0 80
        // the surrogate 0xD800.
        if (extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return std::nullopt;
        // F4 is a valid lead, yet F4 90 80 80 would give 0x110000.
        if (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) return std::nullopt;
        i += extra + 1;
        ++count;
    }
    return count;
}

std::vector<std::uint8_t> encode(const DiscoveryDatagram& d) {
    // The cap of 4092 bytes also makes the length fit its 16-bit field.
    const std::size_t textBytes = std::min(d.text.size(), MAX_TEXT_BYTES);
    std::vector<std::uint8_t> out;
    out.reserve(HEADER_BYTES + textBytes);
    out.insert(out.end(), MAGIC.begin(), MAGIC.end());
    out.push_back(FORMAT_VERSION);
    putI32(out, d.key);
    putI32(out, d.version);
    putI32(out, d.subVersion);
    putU16(out, d.gamePort);
    putU16(out, static_cast<std::uint16_t>(textBytes));
    out.insert(out.end(), d.text.begin(), d.text.begin() + static_cast<std::ptrdiff_t>(textBytes));
    return out;
}

std::optional<DiscoveryDatagram> decode(std::span<const std::uint8_t> bytes, DecodeError* error) {
    auto fail = [error](DecodeError why) -> std::optional<DiscoveryDatagram> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.size() < HEADER_BYTES) return fail(DecodeError::TooShort);
    if (bytes.size() > MAX_DATAGRAM_BYTES) return fail(DecodeError::TooLong);
    if (!std::equal(MAGIC.begin(), MAGIC.end(), bytes.begin())) return fail(DecodeError::BadMagic);
    if (bytes[4] != FORMAT_VERSION) return fail(DecodeError::BadFormatVersion);

    DiscoveryDatagram d;
    d.key = getI32(bytes, 5);
    d.version = getI32(bytes, 9);
    d.subVersion = getI32(bytes, 13);
    d.gamePort = getU16(bytes, 17);
    const std::size_t textBytes = getU16(bytes, 19);
    // With 31 bytes there is room for 10: a length field of 12 is TextPastEnd, one of 8 is
    // TrailingBytes.
    const std::size_t room = bytes.size() - HEADER_BYTES;
    if (textBytes > room) return fail(DecodeError::TextPastEnd);
    if (textBytes < room) return fail(DecodeError::TrailingBytes);

    // Copied, so the result does not depend on the caller's buffer.
    d.text.assign(reinterpret_cast<const char*>(bytes.data() + HEADER_BYTES), textBytes);
    const auto characters = utf8Characters(d.text);
    if (!characters) return fail(DecodeError::BadUtf8);
    if (*characters >= MAX_TEXT_CHARACTERS) return fail(DecodeError::TextTooLong);
    if (error) *error = DecodeError::None;
    return d;
}

} // namespace tov::net::discovery
