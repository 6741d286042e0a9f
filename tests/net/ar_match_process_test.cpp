// Matches on the simulated phones, as separate copies of the game on loopback: the iPhone host's
// world map crossing to the clients in fragments, the clients relocalising into it and showing
// the level where the host put it, and the phones that tap instead (Android, or no map sent).

#include "GameProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <regex>

namespace tov {
namespace {

using namespace test;

using Numbers = std::vector<float>;

/// The numbers of the first line matching `pattern` (its groups), empty when none does.
Numbers numbersIn(const std::string& out, const std::string& pattern) {
    static const std::string num = "(-?[0-9.]+)";
    std::string p = pattern;
    for (size_t at = p.find('#'); at != std::string::npos; at = p.find('#', at + num.size())) p.replace(at, 1, num);
    std::smatch m;
    Numbers v;
    if (!std::regex_search(out, m, std::regex(p))) return v;
    for (size_t i = 1; i < m.size(); ++i) v.push_back(std::stof(m[i]));
    return v;
}

/// Where the level stands in the room: position and facing.
Numbers roomSpot(const std::string& out) {
    return numbersIn(out, "Level stands in the simulated room at \\(#, #, #\\) facing \\(#, #, #\\)");
}
/// The placement in the device's own AR frame: position, rotation, scale.
Numbers placement(const std::string& out) {
    return numbersIn(out, "Level placed at \\(#, #, #\\) rotation \\(#, #, #, #\\) scale #");
}

void expectSame(const Numbers& a, const Numbers& b, float eps = 2e-3f) {
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], eps) << "value " << i;
}

/// The fragment sizes a client logged as it received them.
std::vector<int> fragmentsIn(const std::string& out) {
    std::vector<int> sizes;
    static const std::regex line("recbuffer length: (\\d+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        sizes.push_back(std::stoi((*it)[1]));
    return sizes;
}

bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

struct Phone {
    std::string name;
    std::string platform;
    std::string stand;  // degrees around the table
};

/// A host and two clients, each on its own simulated phone; answers the three outputs once every
/// copy has ended (each must end by itself with exit code 0).
std::array<std::string, 3> playMatch(const TempDir& dir, const std::array<Phone, 3>& phones) {
    auto args = [](const Phone& p) { return std::vector<std::string>{"--platform", p.platform, "--ar-stand", p.stand}; };
    std::vector<std::string> hostArgs = args(phones[0]);
    hostArgs.insert(hostArgs.end(), {"--host", "--port", "0", "--players", "3", "--level", "House"});
    GameProcess host(dir.path(), phones[0].name, hostArgs);
    EXPECT_TRUE(host.waitFor("Players are now: [" + phones[0].name + "(CXN_0)]", in(20))) << host.output();
    const std::string address = "127.0.0.1:" + hostPort(host);
    std::vector<std::string> a = args(phones[1]), b = args(phones[2]);
    a.insert(a.end(), {"--join", address});
    b.insert(b.end(), {"--join", address});
    GameProcess first(dir.path(), phones[1].name, a);
    EXPECT_TRUE(host.waitFor(phones[1].name + "(CXN_1)]", in(20))) << host.output();
    GameProcess second(dir.path(), phones[2].name, b);
    GameProcess* all[] = {&host, &first, &second};
    for (GameProcess* p : all) EXPECT_EQ(p->wait(in(120)), 0) << p->output();
    std::array<std::string, 3> out{host.output(), first.output(), second.output()};
    for (const std::string& o : out) {
        auto r = resultIn(o);
        EXPECT_TRUE(r && r->players == 3) << o;
    }
    return out;
}

TEST(ArMatchProcesses, TwoIPhonesRelocaliseIntoTheHostsMapAndSeeTheLevelWhereTheHostPutIt) {
    TempDir dir;
    // the clients stand at other sides of the table: their own AR frames are not the host's
    const auto out = playMatch(dir, {{{"Hana", "ios-sim", "0"}, {"Ivo", "ios-sim", "60"}, {"Jun", "ios-sim", "-45"}}});
    const std::string& host = out[0];
    const Numbers length = numbersIn(host, "WORLD MAP DATA RECEIVED - length: #");
    ASSERT_EQ(length.size(), 1u) << host;
    const int n = static_cast<int>(length[0]);
    EXPECT_GT(n, 100000) << "a world map is a few hundred KB";
    EXPECT_TRUE(has(host, "SendBytesToClients processId=0 | datasize=" + std::to_string(n))) << host;
    EXPECT_FALSE(has(host, "no or corrupt world map found!"));

    std::vector<int> expected(static_cast<size_t>(n / 32000), 32000);
    if (n % 32000) expected.push_back(n % 32000);
    for (int i : {1, 2}) {
        const std::string& client = out[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(fragmentsIn(client), expected);
        EXPECT_TRUE(has(client, "END OF TRANSFER: 0"));
        EXPECT_TRUE(has(client, "CLIENT >> Try to start loading world map! map data has length: " + std::to_string(n)));
        EXPECT_TRUE(has(client, "Restarting session with worldMap")) << client;
        EXPECT_TRUE(has(client, "RECEIVED ANCHOR ID "));
        EXPECT_FALSE(has(client, "USING ANCHOR WITH ID")) << "a relocalising client does not place by tapping";
        // relocalised, the client's frame is the host's: the same numbers, the same spot of the room
        expectSame(placement(client), placement(host));
        expectSame(roomSpot(client), roomSpot(host));
    }
    // and that spot is on the table top (0.75 m high, around (0, -1.2))
    const Numbers spot = roomSpot(host);
    ASSERT_EQ(spot.size(), 6u);
    EXPECT_NEAR(spot[1], 0.76f, 0.01f);
    EXPECT_LT(std::abs(spot[0]), 0.6f);
    EXPECT_LT(std::abs(spot[2] + 1.2f), 0.4f);
}

TEST(ArMatchProcesses, PhonesWithoutTheMapTapTheTableAndTheMatchCompletes) {
    struct Case {
        const char* what;
        std::array<Phone, 3> phones;
        bool mapSent;
    } cases[] = {
        {"iPhone host, Android and iPhone clients",
         {{{"Hana", "ios-sim", "0"}, {"Ivo", "android-sim", "60"}, {"Jun", "ios-sim", "-45"}}}, true},
        {"Android host, iPhone and Android clients",
         {{{"Hana", "android-sim", "0"}, {"Ivo", "ios-sim", "60"}, {"Jun", "android-sim", "-45"}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto out = playMatch(dir, c.phones);
        EXPECT_EQ(has(out[0], "SendBytesToClients processId=0 | datasize=5"), !c.mapSent) << out[0];
        for (int i : {1, 2}) {
            const std::string& client = out[static_cast<size_t>(i)];
            SCOPED_TRACE(c.phones[static_cast<size_t>(i)].platform);
            const bool android = c.phones[static_cast<size_t>(i)].platform == "android-sim";
            const bool relocalises = c.mapSent && !android;
            EXPECT_TRUE(has(client, "END OF TRANSFER: 0"));
            EXPECT_EQ(has(client, "Restarting session with worldMap"), relocalises) << client;
            if (!android && !c.mapSent)
                EXPECT_TRUE(has(client, "CLIENT >> Try to start loading world map! map data has length: 5")) << client;
            // who has no map taps the table, in its own frame, and still sees the level there
            EXPECT_EQ(has(client, android ? "Setup plane!" : "USING ANCHOR WITH ID"), !relocalises) << client;
            const Numbers spot = roomSpot(client);
            ASSERT_EQ(spot.size(), 6u) << client;
            EXPECT_NEAR(spot[1], 0.76f, 0.01f);
            if (relocalises) expectSame(spot, roomSpot(out[0]));
        }
    }
}

TEST(ArMatchProcesses, AnIPhoneHostAlonePlaysItsRoundWithArOrWithoutIt) {
    struct Case {
        std::vector<std::string> flags;
        const char* placementLine;
    } cases[] = {
        {{}, "[info] Starting iOS Initializer!"},
        {{"--no-ar"}, "[info] Starting NO AR Initializer!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placementLine);
        TempDir dir;
        std::vector<std::string> args{"--platform", "ios-sim", "--host", "--port", "0", "--players", "1", "--level", "House"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        GameProcess host(dir.path(), "Hana", args);
        EXPECT_EQ(host.wait(in(90)), 0) << host.output();
        const std::string out = host.output();
        EXPECT_TRUE(has(out, c.placementLine)) << out;
        // its own ready flag starts the round: the waiting panel must not stay over it
        EXPECT_TRUE(has(out, "SERVER >> ALL PLAYERS READY => START GAME!"));
        EXPECT_FALSE(has(out, "Bot: the skip question is not on screen")) << out;
        auto r = resultIn(out);
        ASSERT_TRUE(r) << out;
        EXPECT_EQ(r->score, 5) << "every target found";
    }
}

} // namespace
} // namespace tov
