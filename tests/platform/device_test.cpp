/*
 * Checks how the system language, the platform queries and the data, state and log folders follow
 * from environment variables and explicit settings. Those inputs belong to the whole process, so
 * the fixtures put the environment variables back and clear the overrides after each test. Most
 * tests walk a table: a row sets its inputs, queries Device or Paths, and compares the answers.
 * Since rows share that state, each one sets or clears every input it depends on.
 */
#include "platform/Device.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

using tov::Device;
using tov::Paths;
using tov::PlatformKind;
using tov::SystemLanguage;

namespace {

// Sets environment variables for one test and puts the old values back afterwards.
class EnvironmentGuard {
public:
    // The names are taken by value so that they can be moved into saved_. The value is copied into
    // a string straight away, because the pointer from getenv may become invalid once the variable
    // is changed. An unset variable is stored as nullopt, which keeps it apart from one that is
    // set but empty.
    explicit EnvironmentGuard(std::vector<std::string> names) {
        for (std::string& name : names) {
            const char* value = std::getenv(name.c_str());
            saved_.push_back({std::move(name), value ? std::optional<std::string>(value) : std::nullopt});
        }
    }
    ~EnvironmentGuard() {
        // A variable that was unset before is unset again, not left behind as an empty string.
        for (const Saved& s : saved_) set(s.name.c_str(), s.value ? s.value->c_str() : nullptr);
    }
    // nullptr unsets the variable.
    static void set(const char* name, const char* value) {
        // The final 1 makes setenv replace an existing value; with 0 it would keep the old one.
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }

private:
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved_;
};

const char* show(const char* value) { return value ? value : "(unset)"; }

// An override hides the environment, so it is cleared before each test as well as after it. The
// env member is built before SetUp and destroyed after TearDown, so it covers the whole test.
class DeviceLanguageTest : public ::testing::Test {
protected:
    void SetUp() override { Device::setLanguageOverride(std::nullopt); }
    void TearDown() override { Device::setLanguageOverride(std::nullopt); }
    EnvironmentGuard env{{"LC_ALL", "LC_MESSAGES", "LANG"}};
};

TEST_F(DeviceLanguageTest, FollowsTheLocaleEnvironment) {
    // In the three inputs nullptr means unset and "" means set but empty. Both occur, because an
    // empty value has to be passed over just like a missing one.
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        SystemLanguage language;
        const char* code;
    };
    // Region, encoding and modifier are dropped and case is ignored: "de_AT@euro" and "DE_ch" both
    // give "de". A two-letter language outside the enum keeps its code, so "ja_JP.UTF-8" is Other
    // with "ja", while the three-letter "fil_PH" is Other with no code. "C" counts as a real
    // value: in LC_ALL it gives English even when LANG is "de_DE".
    const Case cases[] = {
        {nullptr, nullptr, "pt_BR.UTF-8", SystemLanguage::Portuguese, "pt"},
        {nullptr, nullptr, "pt_PT", SystemLanguage::Portuguese, "pt"},
        {nullptr, nullptr, "pt", SystemLanguage::Portuguese, "pt"},
        {nullptr, nullptr, "de_DE.UTF-8", SystemLanguage::German, "de"},
        {nullptr, nullptr, "de_AT@euro", SystemLanguage::German, "de"},
        {nullptr, nullptr, "fr_FR", SystemLanguage::French, "fr"},
        {nullptr, nullptr, "en_US.UTF-8", SystemLanguage::English, "en"},
        {nullptr, nullptr, "es_MX.utf8", SystemLanguage::Spanish, "es"},
        {nullptr, nullptr, "it_IT", SystemLanguage::Italian, "it"},
        {nullptr, nullptr, "DE_ch", SystemLanguage::German, "de"},
        {nullptr, nullptr, "C", SystemLanguage::English, "en"},
        {nullptr, nullptr, "C.UTF-8", SystemLanguage::English, "en"},
        {nullptr, nullptr, "POSIX", SystemLanguage::English, "en"},
        {nullptr, nullptr, "", SystemLanguage::English, "en"},
        {nullptr, nullptr, nullptr, SystemLanguage::English, "en"},
        {nullptr, nullptr, "ja_JP.UTF-8", SystemLanguage::Other, "ja"},
        {nullptr, nullptr, "fil_PH", SystemLanguage::Other, ""},
        {nullptr, nullptr, "12_34", SystemLanguage::Unknown, ""},
        // LC_ALL wins over everything, LC_MESSAGES over LANG; empty values do not count.
        {"de_DE.UTF-8", nullptr, "fr_FR", SystemLanguage::German, "de"},
        {"pt_BR", "it_IT", "en_US", SystemLanguage::Portuguese, "pt"},
        {nullptr, "it_IT", "en_US", SystemLanguage::Italian, "it"},
        {"", nullptr, "fr_FR", SystemLanguage::French, "fr"},
        {"", "", "es_ES", SystemLanguage::Spanish, "es"},
        {"", "", "", SystemLanguage::English, "en"},
        {"C", nullptr, "de_DE", SystemLanguage::English, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + show(c.lcAll) + " LC_MESSAGES=" + show(c.lcMessages) +
                     " LANG=" + show(c.lang));
        // All three are written for each row, so no value from the row before can decide the
        // result.
        EnvironmentGuard::set("LC_ALL", c.lcAll);
        EnvironmentGuard::set("LC_MESSAGES", c.lcMessages);
        EnvironmentGuard::set("LANG", c.lang);
        EXPECT_EQ(Device::systemLanguage(), c.language);
        EXPECT_EQ(Device::systemLanguageCode(), c.code);
    }
}

TEST_F(DeviceLanguageTest, OverrideWinsUntilCleared) {
    EnvironmentGuard::set("LC_ALL", nullptr);
    EnvironmentGuard::set("LC_MESSAGES", nullptr);
    // French differs both from the override used below and from the English default, so the last
    // check can only pass if the environment is really read again.
    EnvironmentGuard::set("LANG", "fr_FR.UTF-8");

    Device::setLanguageOverride(SystemLanguage::German);
    EXPECT_EQ(Device::systemLanguage(), SystemLanguage::German);
    EXPECT_EQ(Device::systemLanguageCode(), "de");

    // An overridden Other has no locale to take a code from, so the code is empty, unlike "ja" in
    // the table above.
    Device::setLanguageOverride(SystemLanguage::Other);
    EXPECT_EQ(Device::systemLanguage(), SystemLanguage::Other);
    EXPECT_EQ(Device::systemLanguageCode(), "");

    Device::setLanguageOverride(std::nullopt);
    EXPECT_EQ(Device::systemLanguage(), SystemLanguage::French);
    EXPECT_EQ(Device::systemLanguageCode(), "fr");
}

// Platform and editor flag are static settings that outlast a test, so they go back to desktop and
// not editor each time.
class DevicePlatformTest : public ::testing::Test {
protected:
    void TearDown() override {
        Device::setPlatform(PlatformKind::Desktop);
        Device::setEditor(false);
    }
};

TEST_F(DevicePlatformTest, NamesParseAndDriveThePlatformQueries) {
    struct Case {
        const char* name;
        PlatformKind kind;
        bool mobile, android, ios;
    };
    const Case cases[] = {
        {"desktop", PlatformKind::Desktop, false, false, false},
        {"ios-sim", PlatformKind::IosSim, true, false, true},
        {"android-sim", PlatformKind::AndroidSim, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a kind other than the expected one. For "desktop" that is AndroidSim, so a
        // parser that reports success without writing its output is caught.
        PlatformKind parsed = c.kind == PlatformKind::Desktop ? PlatformKind::AndroidSim : PlatformKind::Desktop;
        ASSERT_TRUE(tov::parsePlatformKind(c.name, parsed));
        EXPECT_EQ(parsed, c.kind);
        // The kind must turn back into the same name, so both directions stay in step.
        EXPECT_STREQ(tov::platformKindName(c.kind), c.name);

        Device::setPlatform(parsed);
        EXPECT_EQ(Device::platform(), c.kind);
        EXPECT_EQ(Device::isMobile(), c.mobile);
        EXPECT_EQ(Device::isAndroid(), c.android);
        EXPECT_EQ(Device::isIos(), c.ios);
    }
}

TEST_F(DevicePlatformTest, BadNamesAreRejectedAndLeaveTheOutputAlone) {
    // Names match exactly: capitals, surrounding spaces, a missing "-sim" and an underscore for
    // the hyphen are all refused.
    for (const char* name : {"", "Desktop", "ios", "android", "android_sim", " desktop", "ios-sim ", "iphone"}) {
        SCOPED_TRACE(std::string("'") + name + "'");
        // A preset that is not the desktop kind, so a parser that falls back to desktop on failure
        // would be noticed.
        PlatformKind out = PlatformKind::IosSim;
        EXPECT_FALSE(tov::parsePlatformKind(name, out));
        EXPECT_EQ(out, PlatformKind::IosSim);
    }
}

TEST_F(DevicePlatformTest, EditorFlagAndVersion) {
    Device::setEditor(true);
    EXPECT_TRUE(Device::isEditor());
    Device::setEditor(false);
    EXPECT_FALSE(Device::isEditor());
    // regex_match has to cover the whole string, so "1.2" or "1.2.3-beta" would fail.
    EXPECT_TRUE(std::regex_match(Device::appVersion(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")))
        << Device::appVersion();
}

// The profile folder is static as well and would otherwise redirect the paths of later tests.
class PathsTest : public ::testing::Test {
protected:
    void TearDown() override { Paths::clearProfileDir(); }
    EnvironmentGuard env{{"XDG_DATA_HOME", "XDG_STATE_HOME", "HOME"}};
};

TEST_F(PathsTest, FoldersFromTheEnvironmentAndTheProfile) {
    struct Case {
        const char* what;
        const char* xdgData;
        const char* xdgState;
        const char* home;
        const char* profile; // nullptr: no --profile
        const char* dataDir;
        const char* stateDir;
    };
    // An XDG folder counts only if it is an absolute path; otherwise HOME with .local/share or
    // .local/state takes its place, and each of the two is decided separately. "tovalinn" is
    // appended to these folders but not to a profile, which serves as data and state folder
    // exactly as given, minus trailing slashes.
    const Case cases[] = {
        {"absolute XDG folders", "/srv/data", "/srv/state", "/home/edda", nullptr, "/srv/data/tovalinn",
         "/srv/state/tovalinn"},
        {"XDG unset", nullptr, nullptr, "/home/edda", nullptr, "/home/edda/.local/share/tovalinn",
         "/home/edda/.local/state/tovalinn"},
        {"relative XDG ignored", "data", "./state", "/home/edda", nullptr, "/home/edda/.local/share/tovalinn",
         "/home/edda/.local/state/tovalinn"},
        {"empty XDG ignored", "", "", "/home/edda", nullptr, "/home/edda/.local/share/tovalinn",
         "/home/edda/.local/state/tovalinn"},
        {"trailing slashes dropped", "/srv/data/", "/srv/state//", "/home/edda/", nullptr, "/srv/data/tovalinn",
         "/srv/state/tovalinn"},
        {"only one XDG folder set", "/srv/data", "rel", "/home/edda", nullptr, "/srv/data/tovalinn",
         "/home/edda/.local/state/tovalinn"},
        {"profile wins over XDG", "/srv/data", "/srv/state", "/home/edda", "/tmp/profile-a", "/tmp/profile-a",
         "/tmp/profile-a"},
        {"profile wins over HOME", nullptr, nullptr, "/home/edda", "/tmp/profile-b/", "/tmp/profile-b",
         "/tmp/profile-b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnvironmentGuard::set("XDG_DATA_HOME", c.xdgData);
        EnvironmentGuard::set("XDG_STATE_HOME", c.xdgState);
        EnvironmentGuard::set("HOME", c.home);
        // Rows without a profile must clear it, or the profile of an earlier row would win over
        // their environment.
        if (c.profile) Paths::setProfileDir(c.profile);
        else Paths::clearProfileDir();
        EXPECT_EQ(Paths::dataDir(), c.dataDir);
        EXPECT_EQ(Paths::stateDir(), c.stateDir);
        // The log sits in the state folder, so with a profile it becomes for example
        // "/tmp/profile-a/tovalinn.log".
        EXPECT_EQ(Paths::logFile(), std::string(c.stateDir) + "/tovalinn.log");
    }
}

TEST_F(PathsTest, ClearingTheProfileGoesBackToTheEnvironment) {
    // Data has to fall back to HOME while state has its own folder, so one test sees both sources
    // return.
    EnvironmentGuard::set("XDG_DATA_HOME", nullptr);
    EnvironmentGuard::set("XDG_STATE_HOME", "/var/tmp/state");
    EnvironmentGuard::set("HOME", "/home/edda");
    Paths::setProfileDir("/tmp/profile");
    // Clearing proves something only if the profile was in effect, so the test stops here if it
    // was not.
    ASSERT_EQ(Paths::stateDir(), "/tmp/profile");

    Paths::clearProfileDir();
    EXPECT_EQ(Paths::dataDir(), "/home/edda/.local/share/tovalinn");
    EXPECT_EQ(Paths::stateDir(), "/var/tmp/state/tovalinn");

    Paths::setProfileDir("/tmp/profile");
    // An empty profile name means no profile. It is set right after a real one so that there is
    // something to undo.
    Paths::setProfileDir("");
    EXPECT_EQ(Paths::logFile(), "/var/tmp/state/tovalinn/tovalinn.log");
}

} // namespace
