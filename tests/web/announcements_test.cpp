// Announcements at menu start, downloaded from the local web host: the newest one is shown once
// in the player's language and remembered; unusable documents and failed requests show and
// store nothing.

#include "WebTestSupport.h"
#include "menu/ServerAnnouncementReader.h"
#include "state/ApplicationState.h"

#include <gtest/gtest.h>

#include <optional>

namespace tov {
namespace {

using test::LocalHost;
using test::TestPki;
using test::WebSettings;

/// One announcement element with the texts of every language, marked by `tag`.
std::string element(const std::string& idJson, const std::string& tag) {
    // The identifier is pasted in as raw JSON, so the caller picks its type: "1" gives the number
    // 1, "\"07\"" gives the string "07", and "null" gives a JSON null.
    std::string e = "{\"announcement_id\": " + idJson;
    // The tag and the language code end up in the texts: element("1", "one") has the English title
    // "one title en" and the German description "one text de". The tests rebuild these strings to
    // tell which element and which language reached the screen.
    for (const char* lang : {"en", "de", "pt"})
        e += std::string(", \"announcement_title_") + lang + "\": \"" + tag + " title " + lang +
             "\", \"announcement_description_" + lang + "\": \"" + tag + " text " + lang + "\"";
    return e + "}";
}

// Elements are joined as they are, without a check, so a test can also pass one that is not an
// object, such as "\"two\"".
std::string document(const std::vector<std::string>& elements) {
    std::string d = "{\"announcements\": [";
    for (size_t i = 0; i < elements.size(); ++i) d += (i ? ", " : "") + elements[i];
    return d + "]}";
}

// Refers to the game's own constant, so the tests look at the same stored setting as the reader
// and follow it if its name changes.
const std::string& key() { return ApplicationState::PLAYER_PREFS_LAST_SHOWN_ANNOUNCEMENT; }

// The order of the members matters: the settings are built before the host and destroyed after it,
// so the environment is put back only once the host's thread has been joined.
class AnnouncementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so missing certificates
        // give this one message and not a row of failed requests.
        ASSERT_TRUE(TestPki::get().ok) << "openssl could not make the test certificates";
        settings.useHost(host.address());
    }
    // The language is static state that outlives the fixture. The tests leave the last case's
    // language behind, so it is put back here.
    void TearDown() override { ApplicationState::setGameLanguage(SelectedLanguage::ENGLISH); }

    // Holds copies of what the menu showed, because the engine and its objects end with
    // startMenu().
    struct MenuStart {
        bool shown = false;
        std::string title, description;
        bool finished = false;
    };

    /// One start of the menu: a fresh scene with the panel (hidden) and the reader, stepped
    /// until the reader's request has ended and its routine has gone on.
    MenuStart startMenu() {
        // The engine is local, so panel, texts and reader are new on each call. What carries over
        // from one start to the next is the stored settings and the chosen language, and
        // TheNextMenuStartShowsNothing relies on that.
        Engine engine;
        engine.add<WebSystem>();
        GameObject* panel = GameObject::create("ServerAnnouncementPanel");
        auto* title = GameObject::create("Title", &panel->transform())->addComponent<Text>();
        auto* description = GameObject::create("Description", &panel->transform())->addComponent<Text>();
        // Hidden before the reader exists, so a panel found active later was opened by the reader.
        panel->setActive(false);
        auto* reader = GameObject::create("Announcements")->addComponent<ServerAnnouncementReader>();
        // The references can be set after addComponent() because start() runs only in the first
        // step below; they must be in place before that step.
        reader->serverAnnouncementPanel = panel;
        reader->serverAnnouncementTitle = title;
        reader->serverAnnouncementDescription = description;
        MenuStart result;
        engine.step(0.02f);  // start() sends the request
        // stepUntil() tests its condition before it steps. Without the frame above, no request
        // would be out yet, the count would be 0 and the wait would end at once.
        result.finished = test::stepUntil(engine, [] { return WebRequest::transfersInFlight() == 0; });
        engine.step(0.02f);
        // State and texts are copied before the panel is closed below; read afterwards, the panel
        // would look as if it had never been shown.
        result.shown = panel->activeSelf();
        result.title = title->text;
        result.description = description->text;
        if (result.shown) {
            reader->closeServerAnnouncement();
            EXPECT_FALSE(panel->activeSelf()) << "the close button leaves the panel open";
        }
        return result;
    }

    WebSettings settings{TestPki::get().caCert};
    // The host starts with an empty object; the tests write their own document with
    // setAnnouncements() while it is running.
    LocalHost host{TestPki::get().serverCert, TestPki::get().serverKey, "{}"};
};

TEST_F(AnnouncementsTest, TheNewestNewAnnouncementIsShownOnceInThePlayersLanguage) {
    // The last element in the document decides, not the highest identifier, and it is shown only
    // if it is greater than the stored one. With 3 stored and elements 5 then 2, the 2 is
    // compared, so nothing is shown and 3 stays. With 4 stored, another 4 is not new. The text
    // "07" counts as decimal 7, which beats a stored 6, and 7 is stored.
    struct Case {
        std::string name;
        SelectedLanguage language;
        // Empty means that the key does not exist at all, as on a player's first run.
        std::optional<int> storedBefore;
        std::vector<std::string> elements;
        std::optional<std::string> shownTag;  // the element expected on screen, if any
        std::string suffix;
        std::optional<int> storedAfter;
    } cases[] = {
        {"first run, 1 2 3", SelectedLanguage::ENGLISH, {}, {element("1", "one"), element("2", "two"), element("3", "three")},
         "three", "en", 3},
        {"seen 1, 1 2 3", SelectedLanguage::ENGLISH, 1, {element("1", "one"), element("2", "two"), element("3", "three")},
         "three", "en", 3},
        {"seen 3, last 2 after a 5", SelectedLanguage::ENGLISH, 3, {element("5", "five"), element("2", "two")}, {}, "", 3},
        {"seen 4, last 4", SelectedLanguage::ENGLISH, 4, {element("4", "four")}, {}, "", 4},
        {"German", SelectedLanguage::GERMAN, {}, {element("1", "eins"), element("2", "zwei")}, "zwei", "de", 2},
        {"Portuguese", SelectedLanguage::PORTUGUESE, {}, {element("9", "nove")}, "nove", "pt", 9},
        {"identifier as text", SelectedLanguage::ENGLISH, 6, {element("\"07\"", "seven")}, "seven", "en", 7},
    };
    for (const auto& c : cases) {
        // Without this the cases would affect each other: a 4 left from the "seen 4" case would
        // keep the German case, whose last identifier is 2, from being shown.
        Prefs::deleteAll();
        if (c.storedBefore) Prefs::setInt(key(), *c.storedBefore);
        ApplicationState::setGameLanguage(c.language);
        host.setAnnouncements(document(c.elements));
        MenuStart start = startMenu();
        ASSERT_TRUE(start.finished) << c.name;
        EXPECT_EQ(start.shown, c.shownTag.has_value()) << c.name;
        if (c.shownTag) {
            EXPECT_EQ(start.title, *c.shownTag + " title " + c.suffix) << c.name;
            EXPECT_EQ(start.description, *c.shownTag + " text " + c.suffix) << c.name;
        }
        // Whether the key exists is checked apart from its value, since getInt() answers its
        // default for a missing key. The -1 below is a default that no case expects.
        EXPECT_EQ(Prefs::hasKey(key()), c.storedAfter.has_value()) << c.name;
        if (c.storedAfter) {
            EXPECT_EQ(Prefs::getInt(key(), -1), *c.storedAfter) << c.name;
        }
    }
}

TEST_F(AnnouncementsTest, TheNextMenuStartShowsNothing) {
    host.setAnnouncements(document({element("1", "one"), element("2", "two"), element("3", "three")}));
    MenuStart first = startMenu();
    ASSERT_TRUE(first.finished);
    EXPECT_TRUE(first.shown);
    EXPECT_EQ(Prefs::getInt(key(), -1), 3);
    // Nothing is cleared between the two starts. The second has a new scene and the same document,
    // so only the stored 3 can keep the panel hidden: 3 is not greater than 3.
    MenuStart second = startMenu();
    ASSERT_TRUE(second.finished);
    EXPECT_FALSE(second.shown);
    EXPECT_EQ(Prefs::getInt(key(), -1), 3);
}

TEST_F(AnnouncementsTest, UnusableDocumentsShowAndStoreNothing) {
    // Complete in English and Portuguese; it becomes unusable only in the case where the player's
    // language is German.
    const std::string noGerman =
        R"({"announcement_id": 4, "announcement_title_en": "t", "announcement_description_en": "d",)"
        R"( "announcement_title_pt": "t", "announcement_description_pt": "d"})";
    const std::string noDescription = R"({"announcement_id": 4, "announcement_title_en": "t"})";
    // One bad element spoils the whole document, even when another is good: in "earlier element
    // without description" the last element, 5, is complete and still not shown. The "cut short"
    // text ends after 40 characters, right behind the first identifier, so its brackets are never
    // closed.
    struct Case {
        std::string name, doc;
        SelectedLanguage language = SelectedLanguage::ENGLISH;
    } cases[] = {
        {"not JSON", "announcements: 1, 2, 3"},
        {"cut short", document({element("1", "one")}).substr(0, 40)},
        {"no announcements", R"({"news": [)" + element("1", "one") + "]}"},
        {"announcements not an array", R"({"announcements": )" + element("1", "one") + "}"},
        {"document is an array", "[" + element("1", "one") + "]"},
        {"empty array", R"({"announcements": []})"},
        {"element not an object", document({element("1", "one"), "\"two\""})},
        {"element without identifier", document({element("1", "one"), R"({"announcement_title_en": "t", "announcement_description_en": "d"})"})},
        {"identifier null", document({element("null", "one")})},
        {"earlier element without description", document({noDescription, element("5", "five")})},
        {"no texts for the player's language", document({element("1", "one"), noGerman}), SelectedLanguage::GERMAN},
        {"title not a string", document({R"({"announcement_id": 1, "announcement_title_en": 12, "announcement_description_en": "d"})"})},
        {"last identifier not decimal", document({element("1", "one"), element("\"3a\"", "three")})},
        {"last identifier has a fraction", document({element("2.5", "two")})},
        {"last identifier blank", document({element("\"\"", "blank")})},
        {"last identifier beyond an int", document({element("99999999999", "big")})},
        {"too deep", std::string(200, '[') + std::string(200, ']')},
    };
    for (const auto& c : cases) {
        // Starts without a stored identifier, so a key found after the menu start was written in
        // this case.
        Prefs::deleteAll();
        ApplicationState::setGameLanguage(c.language);
        host.setAnnouncements(c.doc);
        LogCapture log;
        MenuStart start = startMenu();
        ASSERT_TRUE(start.finished) << c.name;
        EXPECT_FALSE(start.shown) << c.name;
        // The reader must not fill in the texts before it has accepted the document, not even
        // behind a hidden panel.
        EXPECT_EQ(start.title, "") << c.name;
        EXPECT_FALSE(Prefs::hasKey(key())) << c.name;
        EXPECT_TRUE(log.has(LogLevel::Info, c.doc)) << c.name << ": the document is logged";
        EXPECT_TRUE(log.contains("Announcements not shown: ")) << c.name << ": the problem is logged";
    }
}

TEST_F(AnnouncementsTest, FailedRequestsShowAndStoreNothing) {
    // This certificate names the right address, so the missing trusted signature is its only flaw.
    LocalHost untrusted(TestPki::get().selfSignedCert, TestPki::get().selfSignedKey, "{}");
    const std::string good = document({element("1", "one")});
    untrusted.setAnnouncements(good);
    // Both hosts serve a document that would be shown, so an empty screen can only come from the
    // request.
    host.setAnnouncements(good);
    // The first address adds a directory the host does not serve: the connection and the
    // certificate are fine and the answer is a 404. The second fails before there is an HTTP
    // answer.
    struct Case {
        std::string name, hostAddress, errorFragment;
    } cases[] = {
        {"HTTP error status", host.address() + "nothing-here/", "HTTP 404"},
        {"self-signed certificate not trusted", untrusted.address(), "certificate"},
    };
    for (const auto& c : cases) {
        Prefs::deleteAll();
        settings.useHost(c.hostAddress);
        LogCapture log;
        MenuStart start = startMenu();
        ASSERT_TRUE(start.finished) << c.name;
        EXPECT_FALSE(start.shown) << c.name;
        EXPECT_FALSE(Prefs::hasKey(key())) << c.name;
        EXPECT_TRUE(log.contains("Announcements could not be read: ")) << c.name;
        EXPECT_TRUE(log.contains(c.errorFragment)) << c.name;
        // A document that was read is logged in full, so its title in the log would mean that the
        // body had been used despite the error.
        EXPECT_FALSE(log.contains("one title")) << c.name << ": the document was read";
    }
    // the same document through the trusted host is shown: the failures above were the requests
    Prefs::deleteAll();
    // The last case left the address of the untrusted host in place.
    settings.useHost(host.address());
    EXPECT_TRUE(startMenu().shown);
}

TEST(AnnouncementsParse, ListsEveryElementInDocumentOrder) {
    std::string problem;
    // The parser is called directly, without host or engine. The middle identifier is a JSON
    // string and the others are numbers; all three come out as text.
    auto parsed = ServerAnnouncementReader::parseAnnouncements(
        document({element("1", "one"), element("\"2\"", "two"), element("3", "three")}), "de", problem);
    ASSERT_TRUE(parsed) << problem;
    std::vector<std::string> ids, titles, descriptions;
    for (const char* tag : {"one", "two", "three"}) {
        titles.push_back(std::string(tag) + " title de");
        descriptions.push_back(std::string(tag) + " text de");
    }
    EXPECT_EQ(parsed->announcement_id, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(parsed->announcement_title, titles);
    EXPECT_EQ(parsed->announcement_description, descriptions);
}

} // namespace
} // namespace tov
