// The session layer's byte format: message identifiers, typed arguments, message headers and the
// synchronised-variable layout, all as pure functions of bytes.

#include "platform/net/Wire.h"

#include <gtest/gtest.h>

namespace tov::net {
namespace {

// Expected values are written out as literal bytes or numbers, so a change on both the encoding
// and the decoding side still fails here. Arguments and synchronised variables go through a
// Writer, are compared byte for byte and are then read back. Encoders and decoders report trouble
// as text: an empty string means success, and the refusal tests look for a fragment of the reason.
// The malformed tables hold one defect per row, so the fragment shows which check stopped the
// message. bytesOf lets those tables mix character and integer literals without a cast on each.
std::vector<std::uint8_t> bytesOf(std::initializer_list<int> v) {
    std::vector<std::uint8_t> out;
    for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// The order of the three parts matters, and both ends of a connection must compute the same
// number, so the results are pinned as constants.
TEST(Wire, MessageIdentifiersAreThePolynomialHashOfClassKindAndMethod) {
    EXPECT_EQ(messageId("GameClientController", "Cmd", "CmdPlayerReady"), 0x3D946749u);
    EXPECT_EQ(messageId("NetworkTransmitter", "Rpc", "RpcReceiveBytes"), 0x3BF98881u);
    EXPECT_EQ(messageId("GameClientController", "Rpc", "RpcSetSceneMetaData"), 0x018BF2E8u);
    EXPECT_EQ(messageId("GameClientController", "TargetRpc", "TargetSetIdentity"), 0xC6630F48u);
    EXPECT_EQ(messageId("NetworkTransmitter", "Rpc", "RpcPrepareToReceiveBytes"), 0x68443131u);
    // UTF-16 code units: a character outside the basic plane counts as its two surrogates.
    EXPECT_EQ(hashUtf16("\xF0\x9F\x98\x80"), 0xD83Du * 31u + 0xDE00u);
    // Two UTF-8 bytes form one UTF-16 unit here, and a single unit hashes to its own value, so the
    // running hash starts from 0.
    EXPECT_EQ(hashUtf16("\xC3\xA9"), 0xE9u);
}

TEST(Wire, TypedArgumentsGoAndComeBackExactly) {
    const std::vector<std::string> types{"bool", "int", "int", "float", "string", "bytes"};
    // The last value needs its explicit length of 3, because it starts with a zero byte that would
    // otherwise end the literal. 0.25 is exact in a 32-bit float, which lets the round trip be
    // compared with plain equality.
    const std::vector<Value> args{Value::boolean(true), Value::number(-1), Value::number(300), Value::number(0.25),
                                  Value::string("Zoë"), Value::string(std::string("\0\xff\x01", 3))};
    Writer w;
    ASSERT_EQ(encodeArguments(w, types, args), "");
    // -1 keeps its bit pattern: five bytes of packed uint; 300 takes two.
    EXPECT_EQ(w.bytes()[0], 1);
    // Byte 0 is the bool, so the two ints start at 1. Each packed byte carries seven bits, low
    // group first, with the top bit meaning more follows: 300 is 2 * 128 + 44, giving 0x2C with
    // the top bit set, 0xAC, then 0x02.
    EXPECT_EQ(std::vector<std::uint8_t>(w.bytes().begin() + 1, w.bytes().begin() + 8),
              bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xAC, 0x02}));
    std::vector<Value> back;
    ASSERT_EQ(decodeArguments(w.bytes(), types, back), "");
    EXPECT_EQ(back, args);
}

TEST(Wire, TheSenderRefusesWhatTheTypeCannotCarry) {
    Writer w;
    // 65535 bytes is the longest array accepted; one more is refused below.
    EXPECT_EQ(encodeArguments(w, {"bytes"}, std::vector<Value>{Value::string(std::string(65535, 'x'))}), "");
    Writer big;
    EXPECT_NE(encodeArguments(big, {"bytes"}, std::vector<Value>{Value::string(std::string(65536, 'x'))}).find("longer than 65535"),
              std::string::npos);
    Writer wrong;
    // A string that looks like a number is not converted to fit an int.
    EXPECT_NE(encodeArguments(wrong, {"int"}, std::vector<Value>{Value::string("7")}), "");
    // The list of types and the list of values must have the same length.
    EXPECT_NE(encodeArguments(wrong, {"int", "int"}, std::vector<Value>{Value::number(1)}), "");
}

TEST(Wire, MalformedArgumentsAreRefusedWithAReason) {
    struct Case {
        const char* what;
        std::vector<std::string> types;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // The fifth byte of a packed int has room for bits 28 to 31, so 0x1F sets bit 32 and is
    // refused. Lengths are checked against their bound before the remaining bytes: 0x80 0x80 0x04
    // declares 4 * 16384 = 65536, and the bound is the reason given although no data follows.
    // Arguments are numbered from 1 in the message.
    const Case cases[] = {
        {"truncated packed int", {"int"}, bytesOf({0x80}), "truncated packed integer"},
        {"packed int beyond 32 bits", {"int"}, bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0x1F}), "larger than 32 bits"},
        {"truncated float", {"float"}, bytesOf({0, 0, 0x80}), "truncated 32-bit value"},
        {"bool of 2", {"bool"}, bytesOf({2}), "neither 0 nor 1"},
        {"float NaN (found by fuzzing)", {"float"}, bytesOf({0xFF, 0xFF, 0xFF, 0xFF}), "not a finite number"},
        {"float infinity", {"float"}, bytesOf({0, 0, 0x80, 0x7F}), "not a finite number"},
        {"string past the end", {"string"}, bytesOf({5, 'a', 'b'}), "runs past the message end"},
        {"string beyond its bound", {"string"}, bytesOf({0x81, 0x40}), "longer than 4096"},
        {"byte array beyond 65535", {"bytes"}, bytesOf({0x80, 0x80, 0x04}), "longer than 65535"},
        {"bytes left over", {"bool"}, bytesOf({1, 0}), "left after the last argument"},
        {"missing argument", {"bool", "int"}, bytesOf({1}), "argument 2 (int)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Value> out;
        std::string error = decodeArguments(c.bytes, c.types, out);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(Wire, MessageHeadersAreCheckedBeforeAnythingIsLookedAt) {
    Writer call = beginCall(MessageType::Command, 7, 0x3D946749u);
    std::string error;
    auto m = decodeMessage(call.bytes(), error);
    // The message is dereferenced below, so a failed decode has to stop the test here.
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->type, MessageType::Command);
    EXPECT_EQ(m->netId, 7u);
    EXPECT_EQ(m->messageId, 0x3D946749u);
    EXPECT_TRUE(m->payload.empty());

    // The rows for type 3 show its layout: type byte, identity, then the message identifier with
    // its low byte first, so 0x3D946749 travels as 49 67 94 3D. The oversized message begins with
    // a known type, which leaves its length as the reason for refusal.
    const std::pair<std::vector<std::uint8_t>, const char*> bad[] = {
        {{}, "empty message"},
        {bytesOf({99}), "unknown message type 99"},
        {bytesOf({3, 7, 0x49, 0x67}), "truncated 32-bit value"},
        {bytesOf({3, 0, 0x49, 0x67, 0x94, 0x3D}), "identity 0"},
        {bytesOf({1, 0}), "unexpected bytes"},
        {bytesOf({11, 2, 1, 7}), "local-player byte"},
        {std::vector<std::uint8_t>(kMaxMessageBytes + 1, 3), "larger than"},
    };
    for (auto& [bytes, reason] : bad) {
        SCOPED_TRACE(reason);
        std::string why;
        EXPECT_FALSE(decodeMessage(bytes, why));
        EXPECT_NE(why.find(reason), std::string::npos) << why;
    }
}

// The player's three variables: score (flag 1), name (flag 2), version (flag 4).
const std::vector<SyncVarInfo> kPlayerVars{{"myScore", "int", 1}, {"myName", "string", 2}, {"myAppVersion", "string", 4}};
// Kept in the same order as kPlayerVars, since both are read by the same index.
const std::vector<Value> kValues{Value::number(3), Value::string("Ann"), Value::string("2.1")};

TEST(Wire, SynchronisedVariablesUseTheDirtyMask) {
    struct Case {
        bool initial;
        std::uint32_t mask;
        std::vector<std::uint8_t> bytes;
        bool changed;
    };
    // An initial state carries no mask and writes every variable, even with mask 0. Otherwise the
    // mask comes first: 5 is 1 + 4, so score and version follow and the name is left out.
    const Case cases[] = {
        {true, 0, bytesOf({3, 3, 'A', 'n', 'n', 3, '2', '.', '1'}), true},  // all three, score first
        {false, 4, bytesOf({4, 3, '2', '.', '1'}), true},                     // only the version
        {false, 5, bytesOf({5, 3, 3, '2', '.', '1'}), true},                  // score, then version
        {false, 0, bytesOf({0}), false},                                      // no change: only the mask
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Writer w;
        // The return value tells whether a variable was written. It is false for an empty mask
        // although the mask byte itself still goes out.
        EXPECT_EQ(writeSyncState(w, kPlayerVars, kValues, c.initial, c.mask), c.changed);
        EXPECT_EQ(w.bytes(), c.bytes);
        Reader r(w.bytes());
        SyncUpdate u;
        ASSERT_EQ(readSyncState(r, kPlayerVars, c.initial, u), "");
        EXPECT_TRUE(r.atEnd());
        // Flags are gathered from the indices read back, so a variable that was dropped or added
        // shows up as a different mask; 7 is all three flags together.
        std::uint32_t seen = 0;
        for (auto& [i, v] : u.values) {
            seen |= kPlayerVars[i].flag;
            EXPECT_EQ(v, kValues[i]);
        }
        EXPECT_EQ(seen, c.initial ? 7u : c.mask);
    }
}

TEST(Wire, AStateWithUnknownFlagsOrCutShortIsRefused) {
    // In turn: flag 8 belongs to no variable, the name declares nine bytes but has one, and the
    // score is flagged but absent.
    for (auto bytes : {bytesOf({8}), bytesOf({2, 9, 'a'}), bytesOf({1})}) {
        Reader r(bytes);
        SyncUpdate u;
        EXPECT_NE(readSyncState(r, kPlayerVars, false, u), "");
    }
}

} // namespace
} // namespace tov::net
