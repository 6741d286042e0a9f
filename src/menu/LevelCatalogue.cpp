/*
 * Supplies the level table, the egg ids of a scene and the medal counts. The table is compiled in,
 * while egg ids come from a text file that is read on first use and cached by asset folder. Medals
 * are worked out from scores on request.
 */
#include "menu/LevelCatalogue.h"

#include "BuildPaths.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <fstream>
#include <map>
#include <sstream>

namespace tov {

namespace {
// A line holds a scene name, a tab and comma-separated ids: "a<tab>x,,y" gives a the ids x and y.
// Lines without a tab are skipped, and repeated scenes add to the same list.
std::map<std::string, std::vector<std::string>> readEggList(const std::string& path) {
    std::map<std::string, std::vector<std::string>> out;
    std::ifstream in(path);
    if (!in) {
        Log::warning("No egg list at " + path + ": the level details show no eggs");
        return out;
    }
    std::string line;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::vector<std::string>& ids = out[line.substr(0, tab)];
        std::stringstream rest(line.substr(tab + 1));
        std::string id;
        while (std::getline(rest, id, ','))
            if (!id.empty()) ids.push_back(id);
    }
    return out;
}
} // namespace

std::vector<std::string> levelEggIds(const std::string& sceneName) {
    Engine* e = Engine::current();
    const std::string dir = e && !e->assetDir().empty() ? e->assetDir() : std::string(TOVALINN_ASSET_DIR);
    // A missing file is cached as an empty list, so its warning comes once per folder; later edits
    // to a file go unseen until a restart.
    static std::map<std::string, std::map<std::string, std::vector<std::string>>> byFolder;
    auto it = byFolder.find(dir);
    if (it == byFolder.end()) it = byFolder.emplace(dir, readEggList(dir + "/levels/eggs.txt")).first;
    auto level = it->second.find(sceneName);
    return level == it->second.end() ? std::vector<std::string>{} : level->second;
}

const std::vector<CatalogueEntry>& levelCatalogue() {
    // One row per level, generated from assets/levels/catalogue.json (which the asset tools read
    // too) by cmake/LevelCatalogue.cmake.
    static const std::vector<CatalogueEntry> c = {
#include "menu/LevelCatalogueData.inc"
    };
    return c;
}

// Reaching a threshold exactly counts.
int medalsForScore(int score) {
    int n = 0;
    for (int t : kMedalThresholds)
        if (score >= t) ++n;
    return n;
}

// Adds medals, not scores: levels with 3 and 2 medals give 5. Special levels are left out.
int totalMedalScore(const std::vector<Level>& levels) {
    int total = 0;
    for (const Level& l : levels) {
        if (l.specialLevelId) continue;
        total += medalsForScore(l.highScore);
    }
    return total;
}

} // namespace tov
