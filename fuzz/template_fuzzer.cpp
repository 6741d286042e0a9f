// Template files, taken all the way: parsed, instantiated into an engine (fields set, references
// resolved, objects activated), both as a scene's instance and on their own, then torn down. A
// template can name itself, which is where the per-load object budget matters.

#include "FuzzSupport.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tov::fuzz::quiet();
    const std::string& dir = tov::fuzz::scratchDir();
    tov::fuzz::writeFile(dir + "/scenes/Fuzz.json", R"({"objects": [{"name": "Keep"}]})");
    tov::fuzz::writeFile(dir + "/scenes/Holder.json", R"({"objects": [{"template": "Fuzz", "name": "Held"}]})");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& dir = tov::fuzz::scratchDir();
    tov::fuzz::writeFile(dir + "/templates/Fuzz.json", tov::fuzz::asText(data, size));
    tov::Engine engine({dir});  // a fresh engine: its template cache must not hold the last input
    if (!engine.loadSceneNow("Fuzz")) tov::fuzz::fail("the plain scene did not load");
    std::size_t before = engine.allObjects().size();
    if (!engine.loadSceneNow("Holder")) {
        // A refused load leaves the scene as it was.
        if (engine.activeSceneName() != "Fuzz" || engine.allObjects().size() != before)
            tov::fuzz::fail("a refused load changed the scene");
    }
    engine.instantiateTemplate("Fuzz", nullptr);
    engine.step(0.02f);
    return 0;
}
