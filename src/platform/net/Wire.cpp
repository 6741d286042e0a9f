/*
 * Turns engine values into message bytes and back, and refuses bytes that do not fit the expected
 * shape. On the way in, decodeMessage reads the type byte and the fixed fields and leaves the rest
 * as payload, which decodeArguments or readSyncState can then take apart through readTyped. The
 * sending side mirrors this: beginMessage or beginCall starts a Writer, and encodeArguments or
 * writeSyncState appends to it through writeTyped. The bytes carry no type tags for values, so
 * both ends need the same type lists in the same order. Functions that return a std::string report
 * success with an empty one.
 */
#include "platform/net/Wire.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace tov {

// A byte array is held in a Value as a string with one char per byte, the same form that
// writeTyped and readTyped use for "bytes". When the Value is not a string, out keeps its old
// content.
std::string FieldCodec<ByteArray>::read(const Value& v, FieldContext&, ByteArray& out) {
    if (!v.isString()) return std::string("expected a byte array, got ") + v.typeName();
    out.data.assign(v.asString().begin(), v.asString().end());
    return {};
}

Value FieldCodec<ByteArray>::write(const ByteArray& v) {
    return Value::string(std::string(v.data.begin(), v.data.end()));
}

namespace net {

// Hashes the text as UTF-16 units although it arrives as UTF-8: h = h * 31 + unit, wrapping at 32
// bits. "Ab" gives 65 * 31 + 98 = 2113. Both devices must get the same number for the same name,
// so a change here changes the message identifiers.
std::uint32_t hashUtf16(std::string_view s) {
    std::uint32_t h = 0;
    auto add = [&h](std::uint32_t unit) { h = h * 31u + unit; };
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp;
        std::size_t len;
        if (c < 0x80) cp = c, len = 1;
        else if ((c >> 5) == 0x6) cp = c & 0x1F, len = 2;
        else if ((c >> 4) == 0xE) cp = c & 0x0F, len = 3;
        else if ((c >> 3) == 0x1E) cp = c & 0x07, len = 4;
        else cp = 0xFFFD, len = 1;
        // A sequence cut off by the end of the text counts as one replacement unit. Testing this
        // first keeps s[i + k] below within the text.
        if (i + len > s.size()) cp = 0xFFFD, len = 1;
        for (std::size_t k = 1; k < len && cp != 0xFFFD; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            // On a bad continuation byte just the lead byte is consumed, so the byte that broke
            // the sequence is decoded afresh in the next round.
            if ((cc >> 6) != 0x2) { cp = 0xFFFD; len = 1; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += len;
        if (cp >= 0x10000) {
            // Code points above 0xFFFF count as two units, a surrogate pair: 0x1F600 leaves
            // 0xF600, which adds 0xD83D and then 0xDE00.
            cp -= 0x10000;
            add(0xD800 + (cp >> 10));
            add(0xDC00 + (cp & 0x3FF));
        } else {
            add(cp);
        }
    }
    return h;
}

// The identifier depends on the names alone, so renaming a class or method on one device makes its
// calls unknown to the other.
std::uint32_t messageId(std::string_view className, std::string_view kind, std::string_view method) {
    std::string text;
    text.reserve(className.size() + kind.size() + method.size() + 2);
    text.append(className).append(":").append(kind).append(":").append(method);
    return hashUtf16(text);
}

// ----------------------------------------------------------------------------------- writer

void Writer::packedUInt(std::uint32_t v) {
    // Seven bits go out per byte, lowest first, with the top bit set while more follow: 300
    // becomes AC 02. Values below 128 take one byte, and the largest take five.
    while (v >= 0x80) {
        bytes_.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    bytes_.push_back(static_cast<std::uint8_t>(v));
}

void Writer::fixed32(std::uint32_t v) {
    // Shifting fixes the order as lowest byte first, whatever the byte order of the processor.
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Writer::float32(float v) { fixed32(std::bit_cast<std::uint32_t>(v)); }

// The length prefix counts bytes, not characters. The size is tested before anything is appended,
// so a refused string leaves the writer as it was.
bool Writer::string(std::string_view s) {
    if (s.size() > kMaxStringBytes) return false;
    packedUInt(static_cast<std::uint32_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return true;
}

bool Writer::byteArray(std::span<const std::uint8_t> b) {
    if (b.size() > kMaxByteArray) return false;
    packedUInt(static_cast<std::uint32_t>(b.size()));
    raw(b);
    return true;
}

// ----------------------------------------------------------------------------------- reader

bool Reader::fail(std::string why) {
    // Returning false lets a read report its reason and fail in one statement. The reads below
    // leave pos_ where it was when they fail.
    error_ = std::move(why);
    return false;
}

// Works on a copy of the position and stores it back once the whole number is in, so a truncated
// number consumes nothing and leaves out alone.
bool Reader::packedUInt(std::uint32_t& out) {
    std::uint32_t v = 0;
    std::size_t p = pos_;
    for (int shift = 0; shift < 35; shift += 7) {
        if (p >= bytes_.size()) return fail("truncated packed integer");
        std::uint8_t b = bytes_[p++];
        // The fifth byte has room for bits 28 to 31 only. Its upper half must be zero, which also
        // rules out a sixth byte.
        if (shift == 28 && (b & 0xF0)) return fail("packed integer larger than 32 bits");
        v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) {
            pos_ = p;
            out = v;
            return true;
        }
    }
    return fail("packed integer larger than 32 bits");
}

// Negative numbers travel as their two's complement pattern: -1 arrives as FF FF FF FF 0F, which
// unpacks to 0xFFFFFFFF and converts back to -1.
bool Reader::int32(std::int32_t& out) {
    std::uint32_t u;
    if (!packedUInt(u)) return false;
    out = static_cast<std::int32_t>(u);
    return true;
}

bool Reader::fixed32(std::uint32_t& out) {
    if (remaining() < 4) return fail("truncated 32-bit value");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    out = v;
    return true;
}

bool Reader::float32(float& out) {
    std::uint32_t u;
    if (!fixed32(u)) return false;
    out = std::bit_cast<float>(u);
    return true;
}

bool Reader::boolean(bool& out) {
    if (remaining() < 1) return fail("truncated bool");
    // Other values are refused rather than taken as true, so a reader that has slipped out of step
    // is noticed sooner.
    if (bytes_[pos_] > 1) return fail("bool byte is neither 0 nor 1");
    out = bytes_[pos_++] == 1;
    return true;
}

bool Reader::byte(std::uint8_t& out) {
    if (remaining() < 1) return fail("truncated byte");
    out = bytes_[pos_++];
    return true;
}

bool Reader::string(std::string& out) {
    std::size_t start = pos_;
    std::uint32_t n;
    if (!packedUInt(n)) return false;
    // The announced length comes from the sender, so it must pass both the limit and the bytes at
    // hand before out is filled. Either failure steps back over the prefix too.
    if (n > kMaxStringBytes) {
        pos_ = start;
        return fail("string of " + std::to_string(n) + " bytes is longer than " + std::to_string(kMaxStringBytes));
    }
    if (remaining() < n) {
        pos_ = start;
        return fail("string of " + std::to_string(n) + " bytes runs past the message end");
    }
    out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return true;
}

bool Reader::byteArray(std::vector<std::uint8_t>& out) {
    std::size_t start = pos_;
    std::uint32_t n;
    if (!packedUInt(n)) return false;
    if (n > kMaxByteArray) {
        pos_ = start;
        return fail("byte array of " + std::to_string(n) + " bytes is longer than " + std::to_string(kMaxByteArray));
    }
    // Comparing n with what remains, instead of adding it to pos_, leaves no sum that could
    // overflow.
    if (remaining() < n) {
        pos_ = start;
        return fail("byte array of " + std::to_string(n) + " bytes runs past the message end");
    }
    out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return true;
}

// ----------------------------------------------------------------------------------- typed values

bool isWireType(const std::string& t) {
    // These names must match the branches of writeTyped and readTyped; a new type needs all three.
    return t == "int" || t == "float" || t == "bool" || t == "string" || t == "bytes";
}

// Appends v in the form that readTyped expects for t. Each type and size test comes before the
// first byte, so an error means nothing was written for this value.
std::string writeTyped(Writer& w, const std::string& t, const Value& v) {
    if (t == "int") {
        // The range spans signed and unsigned 32-bit numbers, but readTyped hands back signed
        // ones: 4294967295 is accepted here and read as -1.
        if (!v.isInteger() || v.asNumber() < -2147483648.0 || v.asNumber() > 4294967295.0)
            return std::string("expected a 32-bit integer, got ") + v.typeName();
        double d = v.asNumber();
        // A negative double must pass through int32_t first, because converting it straight to an
        // unsigned type is undefined in C++.
        w.packedUInt(d < 0 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(d)) : static_cast<std::uint32_t>(d));
        return {};
    }
    if (t == "float") {
        if (!v.isNumber()) return std::string("expected a number, got ") + v.typeName();
        w.float32(static_cast<float>(v.asNumber()));
        return {};
    }
    if (t == "bool") {
        if (!v.isBool()) return std::string("expected a boolean, got ") + v.typeName();
        w.boolean(v.asBool());
        return {};
    }
    if (t == "string") {
        if (!v.isString()) return std::string("expected a string, got ") + v.typeName();
        if (!w.string(v.asString())) return "string of " + std::to_string(v.asString().size()) + " bytes is too long";
        return {};
    }
    if (t == "bytes") {
        if (!v.isString()) return std::string("expected a byte array, got ") + v.typeName();
        const std::string& s = v.asString();
        if (!w.byteArray({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}))
            return "byte array of " + std::to_string(s.size()) + " bytes is longer than " + std::to_string(kMaxByteArray);
        return {};
    }
    return "type '" + t + "' cannot go over the network";
}

// Sets out only after the value has been read and accepted. Since t is not in the bytes, a wrong t
// may misread them without an error.
std::string readTyped(Reader& r, const std::string& t, Value& out) {
    if (t == "int") {
        std::int32_t i;
        if (!r.int32(i)) return r.error();
        out = Value::number(i);
        return {};
    }
    if (t == "float") {
        float f;
        if (!r.float32(f)) return r.error();
        // Positions, rotations and scales: a NaN or an infinity from a peer would spread through them.
        if (!std::isfinite(f)) return "float is not a finite number";
        out = Value::number(f);
        return {};
    }
    if (t == "bool") {
        bool b;
        if (!r.boolean(b)) return r.error();
        out = Value::boolean(b);
        return {};
    }
    if (t == "string") {
        std::string s;
        if (!r.string(s)) return r.error();
        out = Value::string(std::move(s));
        return {};
    }
    if (t == "bytes") {
        std::vector<std::uint8_t> b;
        if (!r.byteArray(b)) return r.error();
        out = Value::string(std::string(b.begin(), b.end()));
        return {};
    }
    return "type '" + t + "' cannot go over the network";
}

// Arguments before the failing one are already in w when an error comes back, so the message must
// then be discarded. Positions in the error text count from 1.
std::string encodeArguments(Writer& w, const std::vector<std::string>& types, std::span<const Value> args) {
    if (types.size() != args.size())
        return "expected " + std::to_string(types.size()) + " arguments, got " + std::to_string(args.size());
    for (std::size_t i = 0; i < types.size(); ++i)
        if (std::string e = writeTyped(w, types[i], args[i]); !e.empty())
            return "argument " + std::to_string(i + 1) + " (" + types[i] + "): " + e;
    return {};
}

// On failure out holds the arguments decoded up to that point, so it is usable only when the
// returned text is empty.
std::string decodeArguments(std::span<const std::uint8_t> bytes, const std::vector<std::string>& types,
                            std::vector<Value>& out) {
    Reader r(bytes);
    out.clear();
    out.reserve(types.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
        Value v;
        if (std::string e = readTyped(r, types[i], v); !e.empty())
            return "argument " + std::to_string(i + 1) + " (" + types[i] + "): " + e;
        out.push_back(std::move(v));
    }
    // Leftover bytes mean that the two ends disagree on the parameter list. For one "int", the
    // bytes 05 07 decode to 5 and are then refused with 1 byte left.
    if (!r.atEnd()) return std::to_string(r.remaining()) + " bytes left after the last argument";
    return {};
}

// ----------------------------------------------------------------------------------- messages

const char* messageTypeName(MessageType t) {
    // There is no default case: decodeMessage casts a received byte to MessageType, and a number
    // without a name falls through to "unknown".
    switch (t) {
    case MessageType::Ready: return "ready";
    case MessageType::AddPlayer: return "add-player";
    case MessageType::Command: return "command";
    case MessageType::Welcome: return "welcome";
    case MessageType::Spawn: return "spawn";
    case MessageType::Despawn: return "despawn";
    case MessageType::State: return "state";
    case MessageType::Rpc: return "remote call";
    case MessageType::TargetRpc: return "targeted remote call";
    }
    return "unknown";
}

// Checks the frame of a message, not its contents: arguments, initial values and dirty masks stay
// undecoded in payload. On failure the result is empty and error says why.
std::optional<Message> decodeMessage(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "empty message";
        return std::nullopt;
    }
    if (bytes.size() > kMaxMessageBytes) {
        error = "message of " + std::to_string(bytes.size()) + " bytes is larger than " + std::to_string(kMaxMessageBytes);
        return std::nullopt;
    }
    Reader r(bytes);
    std::uint8_t typeByte = 0;
    // The result can be ignored because the empty case has already returned.
    r.byte(typeByte);
    Message m;
    m.type = static_cast<MessageType>(typeByte);
    // Names the message type in the error, so it may be called only after m.type is set.
    auto bad = [&](const std::string& why) -> std::optional<Message> {
        error = std::string(messageTypeName(m.type)) + " message: " + why;
        return std::nullopt;
    };
    switch (m.type) {
    case MessageType::Ready:
    case MessageType::AddPlayer:
        // Types with a fixed layout must end exactly here. Those that carry further data skip this
        // test, and the remainder becomes their payload.
        if (!r.atEnd()) return bad("unexpected bytes after the type");
        break;
    case MessageType::Welcome:
        if (!r.packedUInt(m.connection)) return bad(r.error());
        if (!r.atEnd()) return bad("unexpected bytes after the connection number");
        break;
    case MessageType::Command:
    case MessageType::Rpc:
    case MessageType::TargetRpc:
        if (!r.packedUInt(m.netId) || !r.fixed32(m.messageId)) return bad(r.error());
        break;
    case MessageType::Spawn: {
        std::uint8_t local = 0;
        if (!r.packedUInt(m.netId) || !r.packedUInt(m.connection) || !r.byte(local)) return bad(r.error());
        if (local > 1) return bad("local-player byte is neither 0 nor 1");
        m.isLocalPlayer = local == 1;
        break;
    }
    case MessageType::Despawn:
        if (!r.packedUInt(m.netId)) return bad(r.error());
        if (!r.atEnd()) return bad("unexpected bytes after the identity");
        break;
    case MessageType::State:
        if (!r.packedUInt(m.netId)) return bad(r.error());
        break;
    default: error = "unknown message type " + std::to_string(typeByte); return std::nullopt;
    }
    // Identity 0 stands for an object not yet spawned. The three exempted types carry no identity,
    // so the test would make no sense for them.
    if (m.netId == 0 && m.type != MessageType::Ready && m.type != MessageType::AddPlayer && m.type != MessageType::Welcome)
        return bad("network identity 0 names no object");
    m.payload = r.rest();
    return m;
}

Writer beginMessage(MessageType type) {
    Writer w;
    w.byte(static_cast<std::uint8_t>(type));
    return w;
}

// Must write the fields in the order decodeMessage reads them for calls. With netId 5 the header
// is 6 bytes: type, 05 and four bytes of identifier. The identifier is not packed, since a hash of
// 2^28 or more would take five bytes that way.
Writer beginCall(MessageType type, std::uint32_t netId, std::uint32_t messageId) {
    Writer w = beginMessage(type);
    w.packedUInt(netId);
    w.fixed32(messageId);
    return w;
}

// ----------------------------------------------------------------------------------- state

bool writeSyncState(Writer& w, const std::vector<SyncVarInfo>& vars, std::span<const Value> values, bool initial,
                    std::uint32_t dirtyMask) {
    // The first state holds every variable in declaration order without a mask. Here and below,
    // values needs one entry per variable, in the order of vars, each fitting its typeName.
    if (initial) {
        for (std::size_t i = 0; i < vars.size(); ++i) writeTyped(w, vars[i].typeName, values[i]);
        return true;
    }
    // The mask is written even when it is 0, so a false result means that w has grown by one byte
    // but carries no values.
    w.packedUInt(dirtyMask);
    if (dirtyMask == 0) return false;
    // in flag order (classes usually declare them so)
    const bool sorted = std::is_sorted(vars.begin(), vars.end(), [](const SyncVarInfo& a, const SyncVarInfo& b) { return a.flag < b.flag; });
    if (sorted) {
        for (std::size_t i = 0; i < vars.size(); ++i)
            if (dirtyMask & vars[i].flag) writeTyped(w, vars[i].typeName, values[i]);
        return true;
    }
    // Sorts indices rather than the variables, so that values[i] still belongs to vars[i]. With a
    // (flag 2) and b (flag 1) both dirty, the bytes are 03, then b, then a.
    std::vector<std::size_t> order(vars.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return vars[a].flag < vars[b].flag; });
    for (std::size_t i : order)
        if (dirtyMask & vars[i].flag) writeTyped(w, vars[i].typeName, values[i]);
    return true;
}

// Reverses writeSyncState and must be given the same initial flag, because the bytes do not tell
// the two layouts apart. Bytes after the last variable are not an error here, so more data may
// follow in r. After an error, out may be partly filled.
std::string readSyncState(Reader& r, const std::vector<SyncVarInfo>& vars, bool initial, SyncUpdate& out) {
    out = {};
    std::uint32_t known = 0;
    for (const auto& s : vars) known |= s.flag;
    std::vector<std::size_t> order(vars.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (initial) {
        // No mask is sent with the first state, so the known flags stand in for it.
        out.mask = known;
    } else {
        if (!r.packedUInt(out.mask)) return r.error();
        // An unknown flag would announce a value of unknown type, and nothing after it could be
        // located.
        if (out.mask & ~known) return "dirty mask " + std::to_string(out.mask) + " has flags this object does not have";
        // Must give the same order as the writer. Stable sorting keeps variables with equal flags
        // in declaration order on both sides.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return vars[a].flag < vars[b].flag; });
    }
    for (std::size_t i : order) {
        if (!(out.mask & vars[i].flag)) continue;
        Value v;
        if (std::string e = readTyped(r, vars[i].typeName, v); !e.empty()) return vars[i].field + ": " + e;
        // The index into vars is stored with the value, as the values may arrive in flag order and
        // with gaps.
        out.values.emplace_back(i, std::move(v));
    }
    return {};
}

} // namespace net
} // namespace tov
