#pragma once
// What the game is made with, for the credits page: the libraries the build links (each with the
// CMake target it is linked by, so that a test can hold the list to the build), the font and how
// the pictures, levels and sounds are made.

#include "platform/Component.h"
#include "platform/Registry.h"

#include <string>
#include <vector>

namespace tov {

struct CreditedLibrary {
    const char* cmakeTarget;  // as src/CMakeLists.txt links it: "SDL2::SDL2"
    const char* name;         // as the page shows it
    const char* licence;
};

/// Every library the game links, in the order the page lists them.
const std::vector<CreditedLibrary>& creditedLibraries();

/// The page's text in the current language (rich text: the headings in bold).
std::string creditsText();

/// Fills the rich label on its object with creditsText() when the page first shows.
class CreditsPage : public Component {
public:
    void start() override;
    static void describe(ComponentDescription<CreditsPage>& d) {}
};

} // namespace tov
