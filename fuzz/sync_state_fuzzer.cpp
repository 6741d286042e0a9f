// Synchronised state of the player object as a client reads it: the first byte chooses an
// initial state (odd) or an update (even), the rest is the state block. Promises: a refused block
// says why; an accepted update carries exactly the variables of its mask, in flag order; what was
// read writes back to bytes that read the same.

#include "FuzzSupport.h"

#include "platform/net/Wire.h"

namespace {
const std::vector<tov::net::SyncVarInfo> kPlayer{{"myScore", "int", 1}, {"myName", "string", 2}, {"myAppVersion", "string", 4}};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tov::fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tov::net;
    if (size == 0) return 0;
    const bool initial = data[0] & 1;
    Reader r({data + 1, size - 1});
    SyncUpdate u;
    std::string error = readSyncState(r, kPlayer, initial, u);
    if (!error.empty()) return 0;
    std::uint32_t seen = 0, lastFlag = 0;
    std::vector<tov::Value> values{tov::Value::number(0), tov::Value::string(""), tov::Value::string("")};
    for (auto& [i, v] : u.values) {
        if (i >= kPlayer.size()) tov::fuzz::fail("a variable outside the class");
        if (kPlayer[i].flag <= lastFlag) tov::fuzz::fail("variables out of flag order");
        lastFlag = kPlayer[i].flag;
        seen |= kPlayer[i].flag;
        values[i] = v;
    }
    if (seen != u.mask) tov::fuzz::fail("the variables read differ from the mask");
    Writer w;
    writeSyncState(w, kPlayer, values, initial, u.mask);
    Reader again(w.bytes());
    SyncUpdate u2;
    if (!readSyncState(again, kPlayer, initial, u2).empty() || !again.atEnd() || u2.mask != u.mask ||
        u2.values.size() != u.values.size())
        tov::fuzz::fail("the state changed on the way round");
    for (std::size_t k = 0; k < u.values.size(); ++k)
        if (!(u2.values[k].second == u.values[k].second)) tov::fuzz::fail("a value changed on the way round");
    return 0;
}
