// Announcement documents from the web host: the JSON reader and the announcement reader on it.

#include "FuzzSupport.h"
#include "menu/ServerAnnouncementReader.h"
#include "platform/web/Json.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tov::fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(tov::fuzz::asText(data, size));
    std::string error;
    auto doc = tov::JsonValue::parse(text, &error);
    if (!doc && error.empty()) tov::fuzz::fail("a refused document must say why");
    // The announcement reader gets the text even when the JSON parse above failed, so its own
    // refusal path sees broken JSON too.
    for (const char* language : {"en", "de"}) {
        // Fresh for each language, so a reason left by "en" cannot hide a missing one for "de".
        std::string problem;
        auto parsed = tov::ServerAnnouncementReader::parseAnnouncements(text, language, problem);
        if (!parsed && problem.empty()) tov::fuzz::fail("an unusable document must say why");
    }
    return 0;
}
