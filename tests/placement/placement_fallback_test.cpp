// Which placement a level gets: with AR asked for on a platform whose AR placement is not there
// (no template in the level, or no such component in the game), the level is placed without AR
// and says so, instead of waiting for a plane that can never be tapped.

#include "hunt/HuntFixture.h"

#include "placement/LevelInitializer.h"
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

TEST_F(PlacementChoice, MissingArPlacementFallsBackToPlacementWithoutAr) {
    struct Case {
        PlatformKind platform;
        bool noAr;          // the player's AR switch
        bool fallback;      // the level says it places without AR although AR was asked for
    } cases[] = {
        {PlatformKind::AndroidSim, false, true},
        {PlatformKind::IosSim, false, true},
        {PlatformKind::AndroidSim, true, false},
        {PlatformKind::Desktop, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platformKindName(c.platform)) + (c.noAr ? ", AR off" : ", AR on"));
        freshEngine();
        Device::setPlatform(c.platform);
        ApplicationState::NO_AR = c.noAr;
        LogCapture log;
        startLevel("House");
        if (HasFatalFailure()) return;
        EXPECT_EQ(log.has(LogLevel::Warning, kFallbackLine), c.fallback);
        EXPECT_TRUE(log.has(LogLevel::Info, "Starting NO AR Initializer!"));
        EXPECT_FALSE(log.has(LogLevel::Info, "Starting Android Initializer!"));
        EXPECT_FALSE(log.has(LogLevel::Info, "Starting iOS Initializer!"));
        // The level plays on screen: placed, the view gestures on, no hint to point at a surface.
        EXPECT_TRUE(ApplicationState::NO_AR);
        ASSERT_TRUE(LevelInitializer::singleton);
        EXPECT_TRUE(LevelInitializer::singleton->levelPlaced);
        auto* recognizer = lm().gameObject().getComponentInChildren<TouchGestureRecognizer>(true);
        ASSERT_TRUE(recognizer);
        EXPECT_FALSE(recognizer->gestures().empty()) << "the view gestures are on";
        if (ui().setupARHintPanel) {
            EXPECT_FALSE(ui().setupARHintPanel->activeSelf());
        }
    }
}

} // namespace
} // namespace tov
