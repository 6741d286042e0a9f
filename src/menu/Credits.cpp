/*
 * Builds the credits text from a fixed library table and localized strings. CreditsPage::start
 * calls creditsText once and writes the result into the label on its own object, so the page keeps
 * the language that was current at that moment.
 */
#include "menu/Credits.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ui/Text.h"
#include "state/ApplicationState.h"

namespace tov {

const std::vector<CreditedLibrary>& creditedLibraries() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<CreditedLibrary> list = {
        {"SDL2::SDL2", "SDL2", "zlib License"},
        {"SDL2_mixer::SDL2_mixer", "SDL2_mixer", "zlib License"},
        {"PkgConfig::EPOXY", "libepoxy (OpenGL)", "MIT License"},
        {"glm::glm", "GLM", "MIT License"},
        {"PkgConfig::STB", "stb_image, stb_image_write, stb_truetype", "MIT License or public domain"},
        {"TinyGLTF::TinyGLTF", "TinyGLTF", "MIT License"},
        {"SQLite::SQLite3", "SQLite", "public domain"},
        {"nlohmann_json::nlohmann_json", "JSON for Modern C++ (nlohmann/json)", "MIT License"},
        {"CURL::libcurl", "libcurl", "curl License"},
        {"PkgConfig::ENET", "ENet", "MIT License"},
        {"Threads::Threads", "GNU C Library (threads)", "LGPL 2.1 or later"},
    };
    return list;
}

std::string creditsText() {
    auto heading = [](const char* key) { return "<b>" + ApplicationState::getLocalizedString(key) + "</b>\n"; };
    std::string t = heading("credits_libraries");
    // A row reads "GLM  -  MIT License"; the CMake target is not shown.
    for (const CreditedLibrary& l : creditedLibraries()) t += std::string(l.name) + "  -  " + l.licence + "\n";
    t += "\n" + heading("credits_fonts") + ApplicationState::getLocalizedString("credits_fonts_text") + "\n\n";
    t += heading("credits_art") + ApplicationState::getLocalizedString("credits_art_text");
    return t;
}

void CreditsPage::start() {
    auto* label = gameObject().getComponent<TextLabel>();
    // Without a label the page is left as it is and the object's name is logged.
    if (!label) {
        Log::warning("CreditsPage: no text label on " + gameObject().name);
        return;
    }
    label->text = creditsText();
}

TOV_COMPONENT(CreditsPage, "fills the credits page's text");

} // namespace tov
