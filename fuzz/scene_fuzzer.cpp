// Scene files: text -> SceneDescription (syntax, keys, components, fields, limits).

#include "FuzzSupport.h"
#include "platform/SceneLoader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tov::fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tov::SceneDescription desc;
    std::string error;
    bool ok = tov::parseSceneText(tov::fuzz::asText(data, size), "fuzz.json", desc, error);
    // rfind at position 0 is a starts-with test, so an empty error fails here as well as one that
    // names the file later on.
    if (!ok && error.rfind("fuzz.json", 0) != 0) tov::fuzz::fail("a refused file must be named first in its error");
    // The reverse promise: success must leave error untouched.
    if (ok && !error.empty()) tov::fuzz::fail("an accepted file reported an error");
    return 0;
}
