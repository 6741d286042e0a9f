#pragma once
// The catalogue of levels: display name, difficulty, scene, preview, best score, unlock threshold
// and theme; the medal thresholds shared with the game-over screen.

#include "platform/render/Image.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

/// A level as the menu shows it (the menu's Level record).
struct Level {
    std::string levelName;
    std::string levelDifficulty;
    std::string sceneNameIdentifier;
    int highScore = 0;
    int medalsRequiredForUnlock = 0;
    std::shared_ptr<Sprite> previewImage;
    std::optional<std::string> specialLevelId;
};

/// One row of the fixed catalogue.
struct CatalogueEntry {
    const char* levelName;
    const char* difficultyKey;
    const char* sceneName;
    const char* previewPicture;
    const char* specialLevelId;  // nullptr: a regular level
};

/// The sixteen levels in menu order, as assets/levels/catalogue.json lists them (compiled in).
const std::vector<CatalogueEntry>& levelCatalogue();

/// The seven medal thresholds: 100, 200, 300, 350, 400, 450, 470.
inline constexpr std::array<int, 7> kMedalThresholds{100, 200, 300, 350, 400, 450, 470};

/// How many thresholds `score` reaches (0 to 7).
int medalsForScore(int score);
/// The total medal score: the medals of every regular level (seasonal ones do not count).
int totalMedalScore(const std::vector<Level>& levels);
/// The identifiers of the eggs hidden in the level scene `sceneName`, as the level tools list them
/// (assets/levels/eggs.txt); empty for a level without eggs or one the list does not know.
std::vector<std::string> levelEggIds(const std::string& sceneName);

/// A level may be played when the total reaches its threshold.
inline bool isPlayable(const Level& level, int total) { return total >= level.medalsRequiredForUnlock; }

} // namespace tov
