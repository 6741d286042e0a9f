// Animation controller files (clips inline or named from the shipped assets).

#include "FuzzSupport.h"
#include "platform/animation/Animator.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tov::fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto controller = tov::AnimatorControllers::parse(std::string(tov::fuzz::asText(data, size)), "fuzz.json", error);
    // Refusing the input is fine as long as a null result comes with a reason.
    if (!controller && error.empty()) tov::fuzz::fail("a refused controller must say why");
    // An empty entry name is let through, but a named entry must be found by find() in the same
    // controller.
    if (controller && !controller->entry.empty() && !controller->find(controller->entry))
        tov::fuzz::fail("an accepted controller has an entry state it does not hold");
    return 0;
}
