// World maps received from another device (WorldMap::deserialize): any bytes either give no map
// with a reason, or a map whose bytes, written again, are exactly the input.

#include "FuzzSupport.h"
#include "platform/ar/ArWorldMap.h"

#include <span>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tov::fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto map = tov::ar::WorldMap::deserialize(std::span(data, size), error);
    if (!map) {
        if (error.empty()) tov::fuzz::fail("a refused world map says why");
        return 0;
    }
    if (!error.empty()) tov::fuzz::fail("an accepted world map has no error");
    const std::vector<std::uint8_t> again = map->serialize();
    if (again.size() != size || !std::equal(again.begin(), again.end(), data))
        tov::fuzz::fail("a world map that loads writes back the same bytes");
    return 0;
}
