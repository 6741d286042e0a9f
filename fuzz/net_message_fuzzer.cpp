// Network messages as they arrive from a peer: the header (decodeMessage), then the arguments by
// the declared types of the networked operation the identifier names (decodeArguments).
// Promises: a refused input says why; an accepted header's payload lies inside the input; accepted
// arguments encode again to values that decode to the same thing.

#include "FuzzSupport.h"

#include "net/GameClientController.h"
#include "net/NetworkTransmitter.h"
#include "platform/Registry.h"
#include "platform/net/Wire.h"

#include <map>

namespace {

using namespace tov;

/// Every message of the player template's classes: identifier -> argument types.
const std::map<std::uint32_t, std::vector<std::string>>& table() {
    static const auto t = [] {
        std::map<std::uint32_t, std::vector<std::string>> out;
        for (const char* cls : {"GameClientController", "NetworkTransmitter"}) {
            const ComponentInfo* info = ComponentRegistry::instance().find(cls);
            if (!info) fuzz::fail("a networked class is not registered");
            for (const MethodInfo* m : info->allMethods()) {
                const char* kind = m->name.rfind("Cmd", 0) == 0 ? "Cmd" : m->name.rfind("Rpc", 0) == 0 ? "Rpc"
                                   : m->name.rfind("Target", 0) == 0                                 ? "TargetRpc"
                                                                                                      : nullptr;
                if (kind) out[net::messageId(cls, kind, m->name)] = m->argTypes;
            }
        }
        return out;
    }();
    return t;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tov::fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    auto m = net::decodeMessage(bytes, error);
    if (!m) {
        if (error.empty()) fuzz::fail("a refused message without a reason");
        return 0;
    }
    if (m->payload.size() > size || (m->payload.size() && (m->payload.data() < data || m->payload.data() + m->payload.size() > data + size)))
        fuzz::fail("the payload lies outside the message");
    if (m->type != net::MessageType::Command && m->type != net::MessageType::Rpc && m->type != net::MessageType::TargetRpc)
        return 0;
    auto it = table().find(m->messageId);
    if (it == table().end()) return 0;
    std::vector<Value> args;
    error = net::decodeArguments(m->payload, it->second, args);
    if (!error.empty()) return 0;
    if (args.size() != it->second.size()) fuzz::fail("accepted arguments of the wrong count");
    net::Writer again;
    if (!net::encodeArguments(again, it->second, args).empty()) fuzz::fail("accepted arguments do not encode again");
    std::vector<Value> back;
    if (!net::decodeArguments(again.bytes(), it->second, back).empty() || !(back == args))
        fuzz::fail("arguments changed on the way round");
    return 0;
}
