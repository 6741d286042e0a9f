#include "menu/LevelCatalogue.h"

namespace tov {

const std::vector<CatalogueEntry>& levelCatalogue() {
    // One row per level, generated from assets/levels/catalogue.json (which the asset tools read
    // too) by cmake/LevelCatalogue.cmake.
    static const std::vector<CatalogueEntry> c = {
#include "menu/LevelCatalogueData.inc"
    };
    return c;
}

int medalsForScore(int score) {
    int n = 0;
    for (int t : kMedalThresholds)
        if (score >= t) ++n;
    return n;
}

int totalMedalScore(const std::vector<Level>& levels) {
    int total = 0;
    for (const Level& l : levels) {
        if (l.specialLevelId) continue;
        total += medalsForScore(l.highScore);
    }
    return total;
}

} // namespace tov
