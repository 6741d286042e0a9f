// Transfer announcements and fragments as a client receives them, in any order and size. The
// input is a list of steps: a tag byte (even: announce, odd: fragment), a transmission id byte,
// then for an announcement a 4-byte little-endian size, for a fragment a 2-byte length and that
// many bytes. Promises: nothing is written past an announced array (ASan watches), no entry ever
// holds more bytes than announced, and a completed array has exactly the announced size.

#include "FuzzSupport.h"

#include "net/NetworkTransmitter.h"

#include <map>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tov::fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tov::TransferReassembly;
    TransferReassembly r;
    std::map<std::int32_t, std::size_t> announced;
    std::size_t p = 0;
    while (p + 2 <= size) {
        const std::uint8_t tag = data[p];
        const std::int32_t id = data[p + 1] % 4;
        p += 2;
        if (tag % 2 == 0) {
            if (p + 4 > size) break;
            std::int32_t expected = static_cast<std::int32_t>(data[p] | data[p + 1] << 8 | data[p + 2] << 16 |
                                                              static_cast<std::uint32_t>(data[p + 3]) << 24);
            p += 4;
            // keep the announced arrays small enough for a fuzzing run; the bound itself is checked too
            if (expected > (1 << 20) && expected <= TransferReassembly::kMaxTransferBytes) expected %= (1 << 20);
            if (r.prepare(id, expected) == TransferReassembly::Outcome::Stored) announced[id] = static_cast<std::size_t>(expected);
        } else {
            if (p + 2 > size) break;
            std::size_t n = data[p] | data[p + 1] << 8;
            p += 2;
            n = std::min(n, size - p);
            std::vector<std::uint8_t> fragment(data + p, data + p + n);
            p += n;
            std::vector<std::uint8_t> done;
            if (r.receive(id, fragment, &done) == TransferReassembly::Outcome::Complete && done.size() != announced[id])
                tov::fuzz::fail("a completed array differs from its announced size");
        }
        for (auto& [eid, e] : r.entries())
            if (e.curDataIndex < 0 || static_cast<std::size_t>(e.curDataIndex) > e.data.size())
                tov::fuzz::fail("an entry holds more than was announced");
    }
    return 0;
}
