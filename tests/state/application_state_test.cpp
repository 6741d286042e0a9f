// The process-wide state, the interface-language lookup and the localised label component.

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/Text.h"
#include "state/ApplicationState.h"
#include "state/GameLanguage.h"
#include "state/LocalizedText.h"
#include "state/StringTables.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tov {
namespace {

// Restores the language and platform when a test's scope ends. Because the work sits in the
// destructor, it also runs when a failed ASSERT returns early from the test body.
class LanguageGuard {
public:
    ~LanguageGuard() {
        // Switching the language writes a log line, so stderr is silenced around the switch and
        // turned on again afterwards.
        Log::setStderrEnabled(false);
        ApplicationState::setGameLanguage(SelectedLanguage::ENGLISH);
        Log::setStderrEnabled(true);
        Device::setPlatform(PlatformKind::Desktop);
    }
};

// Every field as the class initialiser leaves it (checked in a fresh process: other tests of this
// binary change them).
int initialValuesHold() {
    // The rotation is compared part by part with all zeros. That differs from the identity
    // rotation, whose w is 1, so code reading this field before a level arrives does not get a
    // usable rotation.
    const Quat& r = ApplicationState::receivedLevelRotation;
    // The order of this list decides the exit code: a wrong `playerName`, at index 5, ends the
    // child process with code 6. Inserting a check shifts the codes of those after it.
    const bool checks[] = {
        ApplicationState::mode == ApplicationMode::SINGLE_PLAYER,
        ApplicationState::controlType == ControlType::AIM,
        ApplicationState::selectedLanguage == SelectedLanguage::ENGLISH,
        ApplicationState::VERSION_CODE == 1,
        ApplicationState::BROADCAST_KEY == 1111,
        ApplicationState::playerName == "Unknown",
        ApplicationState::localPlayerIdentity.empty(),
        ApplicationState::multiplayerTargetsToSearch == 5,
        !ApplicationState::receivedWorldMapData.has_value(),
        !ApplicationState::localGameControllerClient,
        !ApplicationState::NO_AR,
        ApplicationState::SUPPORTS_AR,
        !ApplicationState::CONNECTED,
        ApplicationState::receivedScale == 0.f,
        ApplicationState::receivedLevelCenter == Vec3(0.f),
        r.x == 0.f && r.y == 0.f && r.z == 0.f && r.w == 0.f,
        !ApplicationState::receivedAnchorId.has_value(),
        !ApplicationState::selectedLevelIdentifier.has_value(),
        ApplicationState::selectedLanguageDictionary == &ApplicationState::englishStrings,
    };
    for (size_t i = 0; i < std::size(checks); ++i)
        if (!checks[i]) return static_cast<int>(i) + 1;  // which check failed, as the exit code
    // Zero is kept for success, which is why the failing index above is raised by one; otherwise a
    // failure of the first check would look like a pass.
    return 0;
}

TEST(ApplicationStateTest, StartsWithTheDocumentedValues) {
    // The "threadsafe" style starts the test binary again for the child instead of only forking
    // it, so the statics are initialised afresh and changes made by earlier tests are not
    // inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The check runs in the child, and its result travels back only as the exit code. The empty
    // pattern places no demand on what the child prints to stderr.
    EXPECT_EXIT(std::exit(initialValuesHold()), ::testing::ExitedWithCode(0), "");
}

TEST(ApplicationStateTest, StoredSettingsKeyNames) {
    // These strings name values in the stored settings, so they are compared letter by letter.
    // Changing one would leave values saved under the old name unread.
    const std::pair<const std::string&, const char*> keys[] = {
        {ApplicationState::PLAYER_PREFS_NAME_KEY, "PLAYER_NAME"},
        {ApplicationState::PLAYER_PREFS_SOUND_TOGGLE_KEY, "SOUND_ON"},
        {ApplicationState::PLAYER_PREFS_MUSIC_TOGGLE_KEY, "MUSIC_ON"},
        {ApplicationState::PLAYER_PREFS_CONTROL_TYPE_KEY, "CONTROL_TYPE"},
        {ApplicationState::PLAYER_PREFS_NO_AR, "NO_AR"},
        {ApplicationState::PLAYER_PREFS_HIGHSCORE_PREFIX, "LEVEL_HIGHSCORE_"},
        {ApplicationState::PLAYER_PREFS_LAST_SHOWN_ANNOUNCEMENT, "LAST_SHOWN_ANNOUNEMENT_"},
        {ApplicationState::PLAYER_PREFS_PRIVACY_CONSENT, "PLAYER_PREFS_PRIVACY_CONSENT"},
    };
    for (auto& [field, key] : keys) EXPECT_EQ(field, key);
}

TEST(ApplicationStateTest, EveryKeyIsInAllThreeTables) {
    for (const auto* table : {&ApplicationState::englishStrings, &ApplicationState::germanStrings,
                              &ApplicationState::portugueseStrings}) {
        // the 59 original keys and the game's own added ones, nothing else
        EXPECT_EQ(table->size(), 59u + addedStringKeys().size());
        for (const std::string& key : localizedStringKeys()) EXPECT_EQ(table->count(key), 1u) << key;
        for (const std::string& key : addedStringKeys()) EXPECT_EQ(table->count(key), 1u) << key;
    }
}

TEST(ApplicationStateTest, LanguageSwitchLookupAndIdentifier) {
    LanguageGuard guard;
    struct Case {
        SelectedLanguage language;
        const char* logged;
        const char* id;
        const char* player;
    };
    const Case cases[] = {
        {SelectedLanguage::ENGLISH, "ENGLISH", "en", "Player"},
        {SelectedLanguage::GERMAN, "GERMAN", "de", "Spieler"},
        {SelectedLanguage::PORTUGUESE, "PORTUGUESE", "pt", "Player"},
    };
    for (const Case& c : cases) {
        // The capture is created before the switch so that it sees the message, and anew in each
        // round so that a line from an earlier language cannot satisfy the check. Turning stderr
        // off does not stop the capture.
        LogCapture log;
        Log::setStderrEnabled(false);
        ApplicationState::setGameLanguage(c.language);
        Log::setStderrEnabled(true);
        EXPECT_TRUE(log.has(LogLevel::Info, c.logged));
        EXPECT_EQ(ApplicationState::selectedLanguage, c.language);
        EXPECT_EQ(ApplicationState::getGameLanguageStringIdentificator(), c.id);
        EXPECT_EQ(ApplicationState::getLocalizedString("Player"), c.player);
        // An unknown or empty key gives the fallback text, and that text is the same in all three
        // languages.
        EXPECT_EQ(ApplicationState::getLocalizedString("no_such_key"), "LABEL NOT FOUND!");
        EXPECT_EQ(ApplicationState::getLocalizedString(""), "LABEL NOT FOUND!");
    }
}

TEST(ApplicationStateTest, CallersReplaceEveryPlaceholder) {
    LanguageGuard guard;
    ApplicationState::setGameLanguage(SelectedLanguage::ENGLISH);
    EXPECT_EQ(replacePlaceholder(ApplicationState::getLocalizedString("level_locked"), "12"),
              "You need 12 medals to unlock this level");
    // With two placeholders in the text, both receive the same value; replacing only the first
    // would give "Ana and $".
    EXPECT_EQ(replacePlaceholder("$ and $", "Ana"), "Ana and Ana");
    EXPECT_EQ(replacePlaceholder(ApplicationState::getLocalizedString("game_action_another_player_found"), "Ana"),
              "Oh no! Ana found it");
}

TEST(ApplicationStateTest, LanguageFollowsTheSystemLocale) {
    struct Case {
        const char* locale;
        SelectedLanguage expected;
    };
    // Region and encoding make no difference here: pt_BR.UTF-8 and pt_PT both give Portuguese.
    // Languages without a table, such as French and Japanese, and the plain "C" locale fall back
    // to English.
    const Case cases[] = {
        {"fr_FR.UTF-8", SelectedLanguage::ENGLISH},   {"pt_BR.UTF-8", SelectedLanguage::PORTUGUESE},
        {"pt_PT", SelectedLanguage::PORTUGUESE},      {"de_DE.UTF-8", SelectedLanguage::GERMAN},
        {"de_AT", SelectedLanguage::GERMAN},          {"en_GB.UTF-8", SelectedLanguage::ENGLISH},
        {"C", SelectedLanguage::ENGLISH},             {"ja_JP", SelectedLanguage::ENGLISH},
    };
    // The value is copied into a string because the pointer from `getenv` may no longer be valid
    // once `setenv` changes the variable. An unset variable is remembered as an empty string.
    std::string saved = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    for (const Case& c : cases) {
        // The locale is changed inside the running process, so this test depends on
        // `Device::systemLanguage` looking at the environment on each call and not keeping its
        // first answer.
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(gameLanguageFor(Device::systemLanguage()), c.expected) << c.locale;
    }
    if (saved.empty()) unsetenv("LC_ALL");
    else setenv("LC_ALL", saved.c_str(), 1);
}

TEST(LocalizedTextTest, FillsPlainOrRichLabelOnceAndMindsAndroidStyle) {
    LanguageGuard guard;
    struct Case {
        PlatformKind platform;
        bool rich;
        FontStyle expectedStyle;
    };
    // The two Android rows expect bold to be removed from both kinds of label, while the iOS and
    // desktop rows expect it to stay.
    const Case cases[] = {
        {PlatformKind::IosSim, false, FontStyle::Bold},
        {PlatformKind::AndroidSim, false, FontStyle::Normal},
        {PlatformKind::AndroidSim, true, FontStyle::Normal},
        {PlatformKind::Desktop, true, FontStyle::Bold},
    };
    for (const Case& c : cases) {
        // Platform and language must be set before the engine steps, because the label takes its
        // text and style from them during that first step.
        Device::setPlatform(c.platform);
        Log::setStderrEnabled(false);
        ApplicationState::setGameLanguage(SelectedLanguage::GERMAN);
        Log::setStderrEnabled(true);
        Engine engine;
        GameObject* go = GameObject::create("Label");
        // The casts give both branches the common base type, which the conditional expression
        // needs; the rest of the test then treats plain and rich labels alike.
        TextLabel* label = c.rich ? static_cast<TextLabel*>(go->addComponent<RichText>())
                                  : static_cast<TextLabel*>(go->addComponent<Text>());
        // The label starts out bold, so a normal style after the step can only come from the
        // platform rule.
        label->fontStyle = FontStyle::Bold;
        go->addComponent<LocalizedText>()->stringKey = "button_reset";
        engine.step(0.02f);
        EXPECT_EQ(label->text, "NEU STARTEN");
        EXPECT_EQ(label->fontStyle, c.expectedStyle);
        // Filled once: a later language change leaves it as it is.
        ApplicationState::setGameLanguage(SelectedLanguage::ENGLISH);
        // The second step gives the component a chance to refill the label under English. The
        // German text must survive it, so a screen already filled does not follow a language
        // change.
        engine.step(0.02f);
        EXPECT_EQ(label->text, "NEU STARTEN");
    }
}

TEST(LocalizedTextTest, WithoutALabelItLogsAndChangesNothing) {
    Engine engine;
    GameObject* go = GameObject::create("Bare Object");
    // The object gets the localising component but no label, so there is nothing to write the text
    // into.
    go->addComponent<LocalizedText>()->stringKey = "play_button";
    LogCapture log;
    Log::setStderrEnabled(false);
    engine.step(0.02f);
    Log::setStderrEnabled(true);
    EXPECT_TRUE(log.has(LogLevel::Info, "There isn't a Text component on this object!! Bare Object"));
    // The one component left is the localising one itself, which shows that no label was added to
    // make up for the missing one.
    EXPECT_EQ(go->components().size(), 1u);
}

TEST(FirstSceneTest, BootSceneGoesOnToTheMainMenu) {
    Engine engine;
    LogCapture log;
    Log::setStderrEnabled(false);
    ASSERT_TRUE(engine.loadSceneNow("Boot"));
    // Loading alone leaves "Boot" active. The move to the main menu happens during the following
    // step, so checking here separates the two stages.
    EXPECT_EQ(engine.activeSceneName(), "Boot");
    engine.step(1.f / 60.f);
    Log::setStderrEnabled(true);
    EXPECT_EQ(engine.activeSceneName(), "MainMenu");
    EXPECT_TRUE(log.has(LogLevel::Info, "Loading scene 'MainMenu'"));
}

} // namespace
} // namespace tov
