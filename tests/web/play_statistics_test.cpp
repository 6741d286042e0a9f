// Play statistics: one request per level started from the menu in single player and as host,
// none as a joined player, the level id escaped on the way and recorded by the web host, which
// refuses ids it cannot keep and shows its counts with the names escaped for HTML.

#include "BuildPaths.h"
#include "WebTestSupport.h"
#include "menu/MainMenu.h"
#include "menu/PlayStatistics.h"
#include "platform/Registry.h"
#include "state/ApplicationState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace tov {
namespace {

using test::LocalHost;
using test::TestPki;
using test::WebSettings;

class PlayStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TestPki::get().ok) << "openssl could not make the test certificates";
        settings.useHost(host.address());
    }
    void TearDown() override { ApplicationState::mode = ApplicationMode::SINGLE_PLAYER; }

    /// Starts `levelIds` from a menu object the way the menu does (through its statistics
    /// sender), the menu going away in the same frame as the scene change does, then steps the
    /// engine until every transfer has ended. Answers the transfers started.
    size_t startLevels(const std::vector<std::string>& levelIds) {
        Engine engine;
        engine.add<WebSystem>();
        size_t started = 0;
        for (const auto& id : levelIds) {
            GameObject* menu = GameObject::create("MainMenu");
            auto* owner = menu->addComponent<Component>();
            EXPECT_TRUE(MainMenu::playStatisticsSender) << "the menu has no statistics sender";
            if (!MainMenu::playStatisticsSender) return 0;
            // counted as they go out: a finished transfer may leave the in-flight list meanwhile
            const std::uint64_t before = WebRequest::transfersStarted();
            owner->startRoutine(MainMenu::playStatisticsSender(id));
            started += static_cast<size_t>(WebRequest::transfersStarted() - before);
            engine.destroy(menu);
            engine.step(0.02f);
        }
        EXPECT_TRUE(test::stepUntil(engine, [] { return WebRequest::transfersInFlight() == 0; }));
        return started;
    }

    std::map<std::string, long long> recorded() const {
        std::map<std::string, long long> out;
        for (const auto& e : host.stats().entries()) out[e.level] = e.plays;
        return out;
    }

    WebSettings settings{TestPki::get().caCert};
    // the catalogue's levels and the odd names the tests below need
    LocalHost host{TestPki::get().serverCert, TestPki::get().serverKey, "{}", [](webhost::ServerConfig& c) {
                       for (std::string id : {"<script>alert(1)</script>", "Tom & Jerry's \"Hunt\"", "Grüße"})
                           c.levelIds.push_back(id);
                       c.levelIds.push_back(std::string(webhost::WebHostServer::MAX_LEVEL_ID_BYTES, 'a'));
                       c.levelIds.push_back(std::string(webhost::WebHostServer::MAX_LEVEL_ID_BYTES + 1, 'a'));
                   }};
};

TEST_F(PlayStatisticsTest, OneRequestPerLevelLoadInSinglePlayerAndAsHostNoneAsClient) {
    const std::vector<std::string> levels = {"Eat Pray Hunt", "House", "Eat Pray Hunt"};
    struct Case {
        ApplicationMode mode;
        bool reports;
    } cases[] = {
        {ApplicationMode::SINGLE_PLAYER, true},
        {ApplicationMode::NETWORK_HOST, true},
        {ApplicationMode::NETWORK_CLIENT, false},
    };
    std::map<std::string, long long> expected;
    for (const auto& c : cases) {
        ApplicationState::mode = c.mode;
        size_t started = startLevels(levels);
        EXPECT_EQ(started, c.reports ? levels.size() : 0u) << applicationModeName(c.mode);
        if (c.reports)
            for (const auto& id : levels) ++expected[id];
        EXPECT_EQ(recorded(), expected) << applicationModeName(c.mode);
    }
    // the blanks travel as '+'
    auto log = host.accessLog();
    long long plusForm = std::count(log.begin(), log.end(), "GET /playstats.php?levelid=Eat+Pray+Hunt 200");
    EXPECT_EQ(plusForm, expected["Eat Pray Hunt"]);
}

TEST_F(PlayStatisticsTest, TheLevelFlagStartsALevelWithTheMenusRequest) {
    // The game program, pointed at the test host: --level reports the level as the menu's start
    // button does; --scene only loads a scene and reports nothing.
    struct Case {
        std::string args;
        std::map<std::string, long long> recorded;  // by the host after the run
    } cases[] = {
        {"--scene House --frames 600", {}},
        {"--level House --autoplay", {{"House", 1}}},
        {"--level 'Eat Pray Hunt' --autoplay", {{"House", 1}, {"Eat Pray Hunt", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        test::TempDir profile;
        test::RunResult r = test::runCommand(std::string(WebRequest::ENV_CA_FILE) + "='" + TestPki::get().caCert + "' '" +
                                             TOVALINN_BINARY + "' --headless " + c.args + " --profile '" +
                                             profile.path() + "'");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output.find("Play statistics for"), std::string::npos) << r.output;
        EXPECT_EQ(recorded(), c.recorded) << r.output;
    }
    auto log = host.accessLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "GET /playstats.php?levelid=Eat+Pray+Hunt 200"), 1);
}

TEST_F(PlayStatisticsTest, AFailedRequestIsLoggedOnce) {
    settings.useHost(host.address() + "gone/");
    Engine engine;
    engine.add<WebSystem>();
    auto* owner = GameObject::create("MainMenu")->addComponent<Component>();
    LogCapture log;
    owner->startRoutine(PlayStatistics::tellServerSelectedLevel("House"));
    engine.step(0.02f);
    ASSERT_TRUE(test::stepUntil(engine, [] { return WebRequest::transfersInFlight() == 0; }));
    engine.run(5, 0.02f);
    auto lines = log.texts();
    auto failures = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("Play statistics for 'House' not sent: HTTP 404");
    });
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(host.stats().entries().empty());
}

TEST_F(PlayStatisticsTest, TheHostRefusesLevelIdsItCannotKeep) {
    struct Case {
        std::string name, query;
    } cases[] = {
        {"no levelid", "other=1"},
        {"empty", "levelid="},
        {"not UTF-8", "levelid=%FF%FE"},
        {"overlong UTF-8", "levelid=%C0%AF"},
        {"control character", "levelid=a%0Ab"},
        {"too long", "levelid=" + std::string(webhost::WebHostServer::MAX_LEVEL_ID_BYTES + 1, 'a')},
    };
    Engine engine;
    engine.add<WebSystem>();
    for (const auto& c : cases) {
        WebRequest request(host.address() + "playstats.php?" + c.query);
        request.send();
        ASSERT_TRUE(test::stepUntil(engine, [&] { return request.isDone(); })) << c.name;
        EXPECT_EQ(request.error(), "HTTP 400") << c.name;
    }
    EXPECT_TRUE(host.stats().entries().empty());
    // the longest id that fits is kept
    const std::string longest(webhost::WebHostServer::MAX_LEVEL_ID_BYTES, 'a');
    WebRequest request(PlayStatistics::statisticsUrl(longest));
    request.send();
    ASSERT_TRUE(test::stepUntil(engine, [&] { return request.isDone(); }));
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.text(), "OK");
    EXPECT_EQ(host.stats().plays(longest), 1);
}

TEST_F(PlayStatisticsTest, TheStatsPageEscapesLevelNames) {
    struct Case {
        std::string level, escaped;
    } cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"Tom & Jerry's \"Hunt\"", "Tom &amp; Jerry&#39;s &quot;Hunt&quot;"},
        {"Grüße", "Grüße"},
    };
    std::vector<std::string> ids;
    for (const auto& c : cases) ids.push_back(c.level);
    ASSERT_EQ(startLevels(ids), ids.size());
    Engine engine;
    engine.add<WebSystem>();
    WebRequest page(host.address() + "stats");
    page.send();
    ASSERT_TRUE(test::stepUntil(engine, [&] { return page.isDone(); }));
    ASSERT_EQ(page.error(), "");
    for (const auto& c : cases) {
        EXPECT_EQ(host.stats().plays(c.level), 1) << c.level;
        EXPECT_NE(page.text().find("<td>" + c.escaped + "</td><td>1</td>"), std::string::npos) << c.level;
    }
    EXPECT_EQ(page.text().find("<script>"), std::string::npos);
    EXPECT_EQ(page.text().find("Tom & Jerry"), std::string::npos);
}

} // namespace
} // namespace tov
