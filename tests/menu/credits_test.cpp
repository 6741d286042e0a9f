// The credits page names exactly the libraries the build links: every imported target that the
// game's CMake file links is credited, and every credited library is really linked.

#include "BuildPaths.h"
#include "TestSupport.h"
#include "menu/Credits.h"
#include "state/ApplicationState.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace tov {
namespace {

/// Every "Name::Target" that src/CMakeLists.txt mentions outside comments.
std::set<std::string> linkedTargets() {
    // linkedTargets() works on the text of the CMake file, not on what CMake resolves, so a target
    // inside a branch that this build skips is found as well.
    std::string cmake = test::readFile(std::string(TOVALINN_SOURCE_DIR) + "/src/CMakeLists.txt");
    std::string code;
    // A last line without a newline ends at cmake.size(); at then becomes size + 1 and the loop
    // stops.
    for (size_t at = 0; at < cmake.size();) {
        size_t end = cmake.find('\n', at);
        if (end == std::string::npos) end = cmake.size();
        std::string line = cmake.substr(at, end - at);
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        // The newline goes back in so that the last word of one line and the first of the next
        // cannot join into one match.
        code += line + "\n";
        at = end + 1;
    }
    std::set<std::string> targets;
    static const std::regex target(R"(\b([A-Za-z][A-Za-z0-9_]*::[A-Za-z][A-Za-z0-9_]*)\b)");
    for (std::sregex_iterator it(code.begin(), code.end(), target), done; it != done; ++it) targets.insert((*it)[1]);
    return targets;
}

TEST(Credits, NameEveryLinkedLibraryAndNoOther) {
    const std::set<std::string> linked = linkedTargets();
    // With an unread file the set would be empty and every library reported; stopping here gives
    // one clear message instead.
    ASSERT_TRUE(linked.count("SDL2::SDL2")) << "the CMake file was not read";
    std::set<std::string> credited;
    // This loop checks credited against linked and gathers the set that the last loop needs for
    // the opposite direction.
    for (const CreditedLibrary& l : creditedLibraries()) {
        credited.insert(l.cmakeTarget);
        EXPECT_TRUE(linked.count(l.cmakeTarget)) << l.name << " is credited but no longer linked";
        EXPECT_NE(std::string(l.licence), "") << l.name;
    }
    for (const std::string& t : linked) EXPECT_TRUE(credited.count(t)) << t << " is linked but not credited";
}

TEST(Credits, ThePageListsTheLibrariesUnderHeadingsInTheLanguage) {
    for (SelectedLanguage l : {SelectedLanguage::ENGLISH, SelectedLanguage::GERMAN, SelectedLanguage::PORTUGUESE}) {
        ApplicationState::setGameLanguage(l);
        const std::string page = creditsText();
        for (const char* key : {"credits_libraries", "credits_fonts", "credits_fonts_text", "credits_art_text"})
            EXPECT_NE(page.find(ApplicationState::getLocalizedString(key)), std::string::npos) << key;
        for (const CreditedLibrary& lib : creditedLibraries())
            EXPECT_NE(page.find(std::string(lib.name) + "  -  " + lib.licence), std::string::npos) << lib.name;
        // If a missing key gave the same placeholder in the page and in the lookup, the search
        // above would still match, so the placeholder is looked for by itself.
        EXPECT_EQ(page.find("LABEL NOT FOUND"), std::string::npos);
    }
    // The language is static state that outlives the test, so it is put back.
    ApplicationState::setGameLanguage(SelectedLanguage::ENGLISH);
}

} // namespace
} // namespace tov
