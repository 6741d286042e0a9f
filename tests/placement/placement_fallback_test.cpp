// Which placement a level gets: the platform's AR placement when AR is asked for; when its template
// does not load, the level is placed without AR and says so, instead of waiting for a plane that
// can never be tapped.

#include "hunt/HuntFixture.h"

#include "placement/LevelInitializer.h"
#include "placement/LevelSettings.h"
#include "platform/Device.h"

namespace tov {
namespace {

constexpr const char* kFallbackLine = "No AR placement on this platform: placing the level without AR";

class PlacementChoice : public test::HuntFixture {
protected:
    void TearDown() override {
        Device::setPlatform(PlatformKind::Desktop);
        ApplicationState::NO_AR = true;
        HuntFixture::TearDown();
    }
    void freshEngine() {
        engine.reset();
        Input::reset();
        engine = std::make_unique<Engine>();
        installSystems(*engine, SystemsConfig::headless());
    }
};

TEST_F(PlacementChoice, EachPlatformGetsItsPlacementAndAMissingTemplateFallsBack) {
    struct Case {
        PlatformKind platform;
        bool noAr;                 // the player's AR switch
        const char* arTemplate;    // the level's template for the platform's AR set-up ("" as it is)
        const char* startedLine;   // which placement started
        bool fallback;             // the level says it places without AR although AR was asked for
    } cases[] = {
        {PlatformKind::IosSim, false, "", "Starting iOS Initializer!", false},
        {PlatformKind::AndroidSim, false, "", "Starting Android Initializer!", false},
        {PlatformKind::IosSim, false, "NoSuchPlacement", "Starting NO AR Initializer!", true},
        {PlatformKind::AndroidSim, false, "NoSuchPlacement", "Starting NO AR Initializer!", true},
        {PlatformKind::AndroidSim, true, "", "Starting NO AR Initializer!", false},
        {PlatformKind::Desktop, true, "", "Starting NO AR Initializer!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platformKindName(c.platform)) + (c.noAr ? ", AR off" : ", AR on") + " " + c.arTemplate);
        freshEngine();
        Device::setPlatform(c.platform);
        ApplicationState::NO_AR = c.noAr;
        LogCapture log;
        ASSERT_TRUE(engine->loadSceneNow("House"));
        GameObject* root = GameObject::findWithTag("LevelRoot");
        ASSERT_TRUE(root);
        auto* settings = root->getComponent<LevelSettings>();
        ASSERT_TRUE(settings);
        if (*c.arTemplate) {
            settings->LevelBasicsIosPrefab = Template{c.arTemplate};
            settings->LevelBasicsAndroidPrefab = Template{c.arTemplate};
        }
        run(2.f);
        EXPECT_TRUE(log.has(LogLevel::Info, c.startedLine));
        EXPECT_EQ(log.has(LogLevel::Warning, kFallbackLine), c.fallback);
        ASSERT_TRUE(LevelInitializer::singleton);
        const bool withAr = !c.noAr && !c.fallback;
        EXPECT_EQ(ApplicationState::NO_AR, !withAr);
        // Without AR the level is placed on its own; with AR it waits for a tap on a surface and
        // the hint to point at one shows.
        EXPECT_EQ(LevelInitializer::singleton->levelPlaced, !withAr);
        ASSERT_TRUE(ui().setupARHintPanel);
        EXPECT_EQ(ui().setupARHintPanel->activeSelf(), withAr);
    }
}

} // namespace
} // namespace tov
