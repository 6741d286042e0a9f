#pragma once
// The session layer's byte format: how the typed arguments of commands and remote calls, the
// synchronised variables and the message headers go over the wire. Every reader here is a pure
// function of the bytes it is given: it checks each length against what is left and against the
// type's own bound, and answers an error text instead of reading past the end.
//
//   packed uint   7 bits a byte, low bits first, high bit set on every byte but the last (<= 5 bytes)
//   int           a 32-bit value as a packed uint (negative numbers keep their bit pattern)
//   float         4 bytes, IEEE 754, little endian (NaN and infinities are refused)
//   bool          1 byte, 0 or 1 (anything else is refused)
//   string        packed uint byte count (<= kMaxStringBytes), then UTF-8 bytes
//   bytes         packed uint count (<= kMaxByteArray), then the bytes
//
// A message: one type byte, then the fields of that type (see MessageType). A command or remote
// call carries the object's network identity (packed uint), the 32-bit message identifier (4
// bytes, little endian) and its arguments in the order of the method's declared types.

#include "platform/Registry.h"
#include "platform/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tov {

/// A byte array as a field or argument type (type name "bytes"). As a data value it is a string
/// that holds the raw bytes.
struct ByteArray {
    std::vector<std::uint8_t> data;
    friend bool operator==(const ByteArray&, const ByteArray&) = default;
};
template <> struct FieldCodec<ByteArray> {
    static constexpr const char* typeName = "bytes";
    static std::string read(const Value& v, FieldContext&, ByteArray& out);
    static Value write(const ByteArray& v);
};

namespace net {

/// The longest byte array one argument may carry; larger ones are refused at the sender.
inline constexpr std::size_t kMaxByteArray = 65535;
/// The longest string one argument or variable may carry.
inline constexpr std::size_t kMaxStringBytes = 4096;
/// The largest message the layer accepts at all (a full byte array plus headers).
inline constexpr std::size_t kMaxMessageBytes = kMaxByteArray + 1024;

/// The identifier of a network message: the polynomial hash (h = h * 31 + c mod 2^32) of
/// "Class:Kind:Method" over its UTF-16 code units. Kind is "Cmd", "Rpc" or "TargetRpc".
std::uint32_t messageId(std::string_view className, std::string_view kind, std::string_view method);
/// The same hash of any text (UTF-8 in, hashed as UTF-16 code units).
std::uint32_t hashUtf16(std::string_view utf8);

/// Appends values in the wire format.
class Writer {
public:
    void packedUInt(std::uint32_t v);
    void int32(std::int32_t v) { packedUInt(static_cast<std::uint32_t>(v)); }
    void fixed32(std::uint32_t v);
    void float32(float v);
    void boolean(bool v) { bytes_.push_back(v ? 1 : 0); }
    void byte(std::uint8_t v) { bytes_.push_back(v); }
    /// False (nothing written) when the text is longer than kMaxStringBytes.
    bool string(std::string_view s);
    /// False (nothing written) when the array is longer than kMaxByteArray.
    bool byteArray(std::span<const std::uint8_t> b);
    void raw(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

/// Reads values in the wire format. Every read answers false, without moving, when the bytes
/// do not hold a whole, valid value; error() then says what was wrong.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool packedUInt(std::uint32_t& out);
    bool int32(std::int32_t& out);
    bool fixed32(std::uint32_t& out);
    bool float32(float& out);
    bool boolean(bool& out);
    bool byte(std::uint8_t& out);
    bool string(std::string& out);
    bool byteArray(std::vector<std::uint8_t>& out);

    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool atEnd() const { return pos_ == bytes_.size(); }
    std::span<const std::uint8_t> rest() const { return bytes_.subspan(pos_); }
    const std::string& error() const { return error_; }

private:
    bool fail(std::string why);
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::string error_;
};

/// One data value as an argument or variable of the given codec type ("int", "float", "bool",
/// "string", "bytes"). Empty on success, else why the value does not fit the type.
std::string writeTyped(Writer& w, const std::string& typeName, const Value& value);
/// Reads one value of the given type; empty on success.
std::string readTyped(Reader& r, const std::string& typeName, Value& out);
/// Whether the layer can carry arguments of this type at all.
bool isWireType(const std::string& typeName);

/// Arguments in the order of `argTypes`, all of them; empty on success.
std::string encodeArguments(Writer& w, const std::vector<std::string>& argTypes, std::span<const Value> args);
/// Decodes exactly `argTypes.size()` arguments and demands that nothing is left over.
std::string decodeArguments(std::span<const std::uint8_t> bytes, const std::vector<std::string>& argTypes,
                            std::vector<Value>& out);

enum class MessageType : std::uint8_t {
    // a client to the host
    Ready = 1,      // (nothing) this client wants the objects of the session
    AddPlayer = 2,  // (nothing) this client asks for its player object
    Command = 3,    // netId, messageId, arguments
    // the host to a client
    Welcome = 10,    // connection number the host gave this client
    Spawn = 11,      // netId, owner connection, isLocalPlayer byte, initial state
    Despawn = 12,    // netId
    State = 13,      // netId, state update
    Rpc = 14,        // netId, messageId, arguments
    TargetRpc = 15,  // netId, messageId, arguments
};
const char* messageTypeName(MessageType type);

/// A message with its header read; `payload` is what follows the header (arguments or state).
struct Message {
    MessageType type{};
    std::uint32_t netId = 0;       // Command, Spawn, Despawn, State, Rpc, TargetRpc
    std::uint32_t messageId = 0;   // Command, Rpc, TargetRpc
    std::uint32_t connection = 0;  // Welcome; Spawn: the owner
    bool isLocalPlayer = false;    // Spawn
    std::span<const std::uint8_t> payload;
};

/// Reads a message header from raw bytes: the type must be known, the header whole, messages
/// without a payload must end there, and the whole message at most kMaxMessageBytes.
/// Answers the message, or nullopt with `error` set.
std::optional<Message> decodeMessage(std::span<const std::uint8_t> bytes, std::string& error);

/// Builders for the messages (the header; the caller appends payload to the writer).
Writer beginMessage(MessageType type);
Writer beginCall(MessageType type, std::uint32_t netId, std::uint32_t messageId);

// --- synchronised variables ---------------------------------------------------------------

/// One synchronised variable of a class: the registered field, its type and its dirty flag.
struct SyncVarInfo {
    std::string field;
    std::string typeName;
    std::uint32_t flag = 0;
};

/// Writes the variables (values in the order they are declared). Initial state: every value, in that order.
/// Update: the dirty mask, then the variables whose flags are set, in flag order. Answers
/// whether anything changed (false for an update with mask 0, which still writes the 0).
bool writeSyncState(Writer& w, const std::vector<SyncVarInfo>& vars, std::span<const Value> values, bool initial,
                    std::uint32_t dirtyMask);
/// What a state block decodes to: the variables it carries, as (index into vars, value).
struct SyncUpdate {
    std::uint32_t mask = 0;
    std::vector<std::pair<std::size_t, Value>> values;
};
/// Reads a state block of `vars`; unknown mask bits are refused. Empty on success.
std::string readSyncState(Reader& r, const std::vector<SyncVarInfo>& vars, bool initial, SyncUpdate& out);

} // namespace net
} // namespace tov
