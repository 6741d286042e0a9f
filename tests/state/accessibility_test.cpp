// The accessibility settings and the level keys as the stored settings hold them.

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/ui/Text.h"
#include "state/Accessibility.h"
#include "state/ApplicationState.h"
#include "state/KeyBindings.h"

#include <gtest/gtest.h>

#include <set>

namespace tov {
namespace {

// Checks how the accessibility settings and key bindings are written to the stored settings, and
// how missing or unsuitable stored values fall back to defaults. The tests change a value through
// Accessibility or KeyBindings and read it back both there and straight from Prefs, or plant a raw
// value in Prefs and look at what is made of it. The store is in memory, and the text scale in
// force is separate process-wide state, so TearDown puts it back to 1.
class StoredAccessibility : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderrEnabled(false);
        Prefs::store().openInMemory();
        Input::reset();
    }
    void TearDown() override {
        setUiTextScale(1.f);
        Input::reset();
        Log::setStderrEnabled(true);
    }
};

TEST_F(StoredAccessibility, TextSizeStepsThroughTheThreeSizesAndRefusesOthers) {
    EXPECT_EQ(Accessibility::textScalePercent(), 100);
    EXPECT_EQ(Accessibility::nextTextScalePercent(), 125);
    ASSERT_TRUE(Accessibility::setTextScalePercent(125));
    // The fallback of -1 is never a valid size, so a missing key cannot pass for a stored one.
    EXPECT_EQ(Prefs::getInt("UI_TEXT_SCALE", -1), 125);
    EXPECT_FLOAT_EQ(uiTextScale(), 1.25f);
    EXPECT_EQ(Accessibility::nextTextScalePercent(), 150);
    ASSERT_TRUE(Accessibility::setTextScalePercent(150));
    EXPECT_EQ(Accessibility::nextTextScalePercent(), 100);
    EXPECT_FALSE(Accessibility::setTextScalePercent(175));
    // The refused 175 leaves the earlier choice in the store.
    EXPECT_EQ(Prefs::getInt("UI_TEXT_SCALE", -1), 150);
    // a value no version of the game writes reads as the designed size
    Prefs::setInt("UI_TEXT_SCALE", 90);
    EXPECT_EQ(Accessibility::textScalePercent(), 100);
    // Writing the setting directly does not change the scale in force, still 1.5 from the 150
    // above; this call reads the setting again, takes 90 as 100 and so gives 1.
    Accessibility::applyTextScale();
    EXPECT_FLOAT_EQ(uiTextScale(), 1.f);
}

TEST_F(StoredAccessibility, SwitchesAreStoredAsOneAndZero) {
    EXPECT_FALSE(Accessibility::reducedMotion());
    EXPECT_FALSE(Accessibility::highContrast());
    Accessibility::setReducedMotion(true);
    Accessibility::setHighContrast(true);
    EXPECT_EQ(Prefs::getInt("REDUCED_MOTION", -1), 1);
    EXPECT_EQ(Prefs::getInt("HIGH_CONTRAST", -1), 1);
    EXPECT_TRUE(Accessibility::reducedMotion());
    Accessibility::setReducedMotion(false);
    // Switching off writes a 0 and does not remove the key, which would read as -1 here.
    EXPECT_EQ(Prefs::getInt("REDUCED_MOTION", -1), 0);
    EXPECT_FALSE(Accessibility::reducedMotion());
}

TEST_F(StoredAccessibility, EveryActionStartsOnItsOwnDefaultKey) {
    std::set<Key> keys;
    for (const KeyActionInfo& a : KeyBindings::actions()) {
        EXPECT_EQ(KeyBindings::keyFor(a.action), a.defaultKey) << a.name;
        EXPECT_TRUE(KeyBindings::bindable(a.defaultKey)) << a.name;
        EXPECT_EQ(KeyBindings::prefsKey(a.action), std::string("KEY_BINDING_") + a.name);
        keys.insert(a.defaultKey);
    }
    EXPECT_EQ(keys.size(), KeyBindings::actions().size()) << "two actions share a default key";
    EXPECT_EQ(KeyBindings::keyFor(KeyAction::HINT), Key::H);
}

TEST_F(StoredAccessibility, ABoundKeyIsStoredByNameAndReadThroughTheInput) {
    ASSERT_TRUE(KeyBindings::bind(KeyAction::HINT, Key::J));
    EXPECT_EQ(Prefs::getString("KEY_BINDING_HINT"), "J");
    EXPECT_EQ(KeyBindings::keyFor(KeyAction::HINT), Key::J);
    Input::simulateKey(Key::J, true);
    // The simulated key is only queued until a frame begins; pressed and held look at that frame's
    // state.
    Input::beginFrame();
    EXPECT_TRUE(KeyBindings::pressed(KeyAction::HINT));
    EXPECT_TRUE(KeyBindings::held(KeyAction::HINT));
    EXPECT_FALSE(KeyBindings::pressed(KeyAction::FLY_TO_TARGET));
}

// Forward starts on W and the flight on Space. Binding forward to Space hands W to the flight, so
// no key serves two actions and neither action loses its key.
TEST_F(StoredAccessibility, TakingAnotherActionsKeySwapsTheTwo) {
    ASSERT_TRUE(KeyBindings::bind(KeyAction::MOVE_FORWARD, Key::Space));
    EXPECT_EQ(KeyBindings::keyFor(KeyAction::MOVE_FORWARD), Key::Space);
    EXPECT_EQ(KeyBindings::keyFor(KeyAction::FLY_TO_TARGET), Key::W);
    KeyBindings::resetToDefaults();
    EXPECT_EQ(KeyBindings::keyFor(KeyAction::MOVE_FORWARD), Key::W);
    EXPECT_EQ(KeyBindings::keyFor(KeyAction::FLY_TO_TARGET), Key::Space);
    // A reset removes the stored entry instead of writing the default into it.
    EXPECT_FALSE(Prefs::hasKey("KEY_BINDING_MOVE_FORWARD"));
}

TEST_F(StoredAccessibility, EscapeEditingKeysAndNonsenseAreNeverBound) {
    for (Key k : {Key::Escape, Key::Return, Key::Backspace, Key::Tab, Key::LeftShift, Key::None}) {
        EXPECT_FALSE(KeyBindings::bind(KeyAction::HINT, k)) << Input::keyName(k);
        EXPECT_EQ(KeyBindings::keyFor(KeyAction::HINT), Key::H);
    }
    // Stored names are checked on reading too: an unknown name and a real but forbidden key both
    // give the default H.
    Prefs::setString("KEY_BINDING_HINT", "NoSuchKey");
    EXPECT_EQ(KeyBindings::keyFor(KeyAction::HINT), Key::H);
    Prefs::setString("KEY_BINDING_HINT", "Escape");
    EXPECT_EQ(KeyBindings::keyFor(KeyAction::HINT), Key::H);
    EXPECT_EQ(KeyBindings::keyFromName("LeftArrow"), Key::LeftArrow);
}

} // namespace
} // namespace tov
