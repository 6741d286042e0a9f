// The level catalogue (compiled from assets/levels/catalogue.json) against the shipped assets:
// every level the menu offers can be started, shown and labelled.

#include "BuildPaths.h"
#include "menu/LevelCatalogue.h"
#include "platform/SceneLoader.h"
#include "state/ApplicationState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace tov {
namespace {

namespace fs = std::filesystem;

// Each test walks levelCatalogue() and turns an entry's fields into file paths under kAssets or
// into lookup keys, so an entry and its asset have to be renamed together. SCOPED_TRACE and the
// streamed values put the offending entry into the failure text. Most checks inside the loops are
// EXPECTs, so one run can report several broken entries.
const std::string kAssets = TOVALINN_ASSET_DIR;

TEST(LevelCatalogue, EveryLevelHasASceneAPictureAndADifficultyText) {
    ASSERT_EQ(levelCatalogue().size(), 16u);
    for (const CatalogueEntry& e : levelCatalogue()) {
        SCOPED_TRACE(e.levelName);
        const std::string scene = kAssets + "/scenes/" + e.sceneName + ".json";
        // A missing scene ends the whole test here, because there would be nothing to parse;
        // entries after it stay unchecked until it is back.
        ASSERT_TRUE(fs::is_regular_file(scene)) << scene;
        SceneDescription desc;
        std::string error;
        EXPECT_TRUE(parseSceneFile(scene, desc, error)) << error;
        EXPECT_FALSE(desc.objects.empty()) << scene;

        EXPECT_TRUE(fs::is_regular_file(kAssets + "/sprites/" + e.previewPicture + ".png")) << e.previewPicture;

        using Table = ApplicationState::StringTable;
        // The key has to exist in all three tables; a text added in one language only fails here.
        for (const Table* table : {&ApplicationState::englishStrings, &ApplicationState::germanStrings,
                                   &ApplicationState::portugueseStrings})
            EXPECT_TRUE(table->count(e.difficultyKey)) << e.difficultyKey;
    }
}

TEST(LevelCatalogue, SeasonalLevelsHaveTheirThemedMedals) {
    int seasonal = 0;
    for (const CatalogueEntry& e : levelCatalogue()) {
        // specialLevelId is a null pointer for regular levels, and appending null to a std::string
        // is undefined, so this check has to precede the name built below.
        if (!e.specialLevelId) continue;
        ++seasonal;
        SCOPED_TRACE(e.levelName);
        for (const char* state : {"locked", "unlocked"}) {
            // With the id "xmas" this gives medal_any_locked_tiny_xmas and
            // medal_any_unlocked_tiny_xmas.
            const std::string medal = std::string("medal_any_") + state + "_tiny_" + e.specialLevelId;
            EXPECT_TRUE(fs::is_regular_file(kAssets + "/sprites/" + medal + ".png")) << medal;
        }
    }
    // Without this count the test would pass with nothing checked if every entry lost its id.
    EXPECT_EQ(seasonal, 4);
}

TEST(LevelCatalogue, NamesScenesAndPicturesAreDistinct) {
    std::set<std::string> names, scenes, pictures;
    for (const CatalogueEntry& e : levelCatalogue()) {
        // insert() returns false in second when the value is already in the set, so the later of
        // two equal entries is the one reported.
        EXPECT_TRUE(names.insert(e.levelName).second) << e.levelName;
        EXPECT_TRUE(scenes.insert(e.sceneName).second) << e.sceneName;
        EXPECT_TRUE(pictures.insert(e.previewPicture).second) << e.previewPicture;
    }
}

} // namespace
} // namespace tov
