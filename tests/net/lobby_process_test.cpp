// Matches played from the menus: separate copies of the game on loopback whose built-in players
// host and join through the lobby screens (--via-menu), each test on its own game and discovery
// ports so that parallel runs never hear each other.

#include "FreePort.h"
#include "GameProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

using namespace test;

/// A free UDP port, as a flag value.
std::string freePortFlag() { return std::to_string(freeUdpPort()); }

/// The flags of one game on this test's LAN: loopback, the test's own discovery port.
struct TestLan {
    std::string discovery = freePortFlag();
    std::string game = freePortFlag();
    std::vector<std::string> flags(std::vector<std::string> more) const {
        more.insert(more.begin(), {"--via-menu", "--lan-interface", "lo", "--discovery-port", discovery});
        return more;
    }
    std::vector<std::string> host(int players) const {
        return flags({"--host", "--port", game, "--level", "House", "--players", std::to_string(players), "--targets", "5"});
    }
};

TEST(LobbyProcesses, AHostAndTwoJoinersPlayFromTheMenusAndAllGoBackToTheMenu) {
    TempDir dir;
    TestLan lan;
    GameProcess host(dir.path(), "Hana", lan.host(3));
    ASSERT_TRUE(host.waitFor("Start network discovery server!", in(20))) << host.output();
    GameProcess first(dir.path(), "Ivo", lan.flags({"--join-first", "--bot-speed", "1.5"}));
    GameProcess second(dir.path(), "Jun", lan.flags({"--join", "127.0.0.1:" + lan.game}));
    GameProcess* all[] = {&host, &first, &second};
    for (GameProcess* p : all) EXPECT_EQ(p->wait(in(90)), 0) << p->output();

    const std::string hostOut = host.output();
    EXPECT_NE(hostOut.find("MenuBot: 3 players are listed"), std::string::npos);
    EXPECT_NE(hostOut.find("MenuBot: tapped 'Target Amount 5 Button'"), std::string::npos);
    // the first joiner found the game by its announcement, the second by the typed address
    EXPECT_NE(first.output().find("Received broadcast from: 127.0.0.1:" + lan.game + " with the data: Hana's Game"),
              std::string::npos);
    EXPECT_NE(second.output().find("MenuBot: tapped 'Join Address Button'"), std::string::npos);
    const auto reference = scoresIn(hostOut);
    ASSERT_EQ(reference.size(), 3u) << hostOut;
    int total = 0;
    for (auto& [name, score] : reference) total += score;
    EXPECT_EQ(total + count(hostOut, "ALL PLAYERS ACCEPTED VOTE FOR SKIP"), 5);
    for (GameProcess* p : all) {
        const std::string out = p->output();
        EXPECT_EQ(scoresIn(out), reference);
        auto r = resultIn(out);
        ASSERT_TRUE(r) << out;
        EXPECT_EQ(r->players, 3);
        // after the ranking: back in a running menu, then the run ends
        EXPECT_LT(out.find("RESULT "), out.find("Back in the menu after the match")) << out;
        EXPECT_NE(out.find("Removing old network managers", out.find("RESULT ")), std::string::npos);
    }
}

TEST(LobbyProcesses, HeadlessCopiesWithoutAFixedFrameTimeWaitInTheLobbyInRealTime) {
    // A headless lobby runs its own 1/60 s frames: flat out, the host's bot used up its frames
    // in about two seconds, before the second joiner had even heard the game.
    TempDir dir;
    TestLan lan;
    GameProcess host(dir.path(), "Hana", lan.host(3), false);
    ASSERT_TRUE(host.waitFor("Start network discovery server!", in(20))) << host.output();
    GameProcess first(dir.path(), "Ivo", lan.flags({"--join-first"}), false);
    ASSERT_TRUE(host.waitFor("Ivo(CXN_1)]", in(20))) << host.output();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    GameProcess second(dir.path(), "Jun", lan.flags({"--join-first"}), false);
    GameProcess* all[] = {&host, &first, &second};
    for (GameProcess* p : all) EXPECT_EQ(p->wait(in(90)), 0) << p->output();
    auto r = resultIn(host.output());
    ASSERT_TRUE(r) << host.output();
    EXPECT_EQ(r->players, 3);
}

TEST(LobbyProcesses, AJoinerWhoLeavesTheLobbyIsStruckOffAndTheGameGoesOn) {
    TempDir dir;
    TestLan lan;
    GameProcess host(dir.path(), "Hana", lan.host(3));
    ASSERT_TRUE(host.waitFor("Start network discovery server!", in(20))) << host.output();
    {
        // it joins and is gone again before the level starts
        GameProcess leaver(dir.path(), "Kai", lan.flags({"--join", "127.0.0.1:" + lan.game}));
        ASSERT_TRUE(host.waitFor("Kai(CXN_1)]", in(20))) << host.output();
        leaver.kill();
        ASSERT_TRUE(host.waitFor("SERVER >> CXN_1 left the lobby: struck off the players", in(20))) << host.output();
    }
    // the host's list has one cell again: two more players make the three it waits for
    GameProcess first(dir.path(), "Ivo", lan.flags({"--join-first"}));
    ASSERT_TRUE(host.waitFor("Ivo(CXN_2)]", in(20))) << host.output();
    GameProcess second(dir.path(), "Jun", lan.flags({"--join-first"}));
    EXPECT_EQ(first.wait(in(90)), 0) << first.output();
    EXPECT_EQ(second.wait(in(30)), 0) << second.output();
    EXPECT_EQ(host.wait(in(30)), 0) << host.output();
    const std::string hostOut = host.output();
    EXPECT_NE(hostOut.find("SERVER >> Players are now: [Hana(CXN_0), Ivo(CXN_2), Jun(CXN_3)]"), std::string::npos) << hostOut;
    EXPECT_NE(hostOut.find("SERVER >> Players ready: 3"), std::string::npos);
    EXPECT_NE(hostOut.find("SERVER >> ALL PLAYERS READY => START GAME!"), std::string::npos);
    auto r = resultIn(hostOut);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->players, 3);
}

TEST(LobbyProcesses, AJoinerOfAGameThatAlreadyRunsIsToldSoAndTheMatchGoesOn) {
    TempDir dir;
    TestLan lan;
    GameProcess host(dir.path(), "Hana", lan.host(2));
    ASSERT_TRUE(host.waitFor("Start network discovery server!", in(20))) << host.output();
    GameProcess player(dir.path(), "Ivo", lan.flags({"--join-first", "--bot-speed", "0.5"}));
    ASSERT_TRUE(host.waitFor("ALL PLAYERS READY", in(40))) << host.output();
    // the host still announces its game while the level runs: a late joiner hears it
    GameProcess late(dir.path(), "Zoe", lan.flags({"--join-first"}));
    EXPECT_EQ(late.wait(in(40)), 1) << late.output();
    const std::string lateOut = late.output();
    EXPECT_NE(lateOut.find("CLIENT >> the host's game already runs: lobby_game_already_started"), std::string::npos) << lateOut;
    EXPECT_NE(lateOut.find("Back in the menu after a connection error"), std::string::npos);
    EXPECT_EQ(lateOut.find("NETWORK ERROR"), std::string::npos);

    EXPECT_EQ(host.wait(in(90)), 0) << host.output();
    EXPECT_EQ(player.wait(in(30)), 0) << player.output();
    const std::string hostOut = host.output();
    EXPECT_NE(hostOut.find("'Zoe' joined while the level runs"), std::string::npos);
    EXPECT_EQ(hostOut.find("ADD PLAYER: 'Zoe'"), std::string::npos) << "never registered";
    EXPECT_EQ(hostOut.find("NETWORK ERROR"), std::string::npos) << "sending it away is no lost connection";
    auto r = resultIn(hostOut);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->players, 2);
}

TEST(LobbyProcesses, AJoinerWhoseHostGoesAwayInTheLobbyIsToldAndBackInTheMenu) {
    TempDir dir;
    TestLan lan;
    GameProcess host(dir.path(), "Hana", lan.host(3));  // waits for a third player who never comes
    ASSERT_TRUE(host.waitFor("Start network discovery server!", in(20))) << host.output();
    GameProcess joiner(dir.path(), "Ivo", lan.flags({"--join-first"}));
    ASSERT_TRUE(host.waitFor("Ivo(CXN_1)]", in(20))) << host.output();
    ASSERT_TRUE(joiner.waitFor("CLIENT >> player added: 'Ivo'", in(20))) << joiner.output();
    host.kill();
    EXPECT_EQ(joiner.wait(in(30)), 1) << joiner.output();
    const std::string out = joiner.output();
    EXPECT_NE(out.find("Connection error shown: lobby_connection_lost"), std::string::npos) << out;
    EXPECT_NE(out.find("Back in the menu after a connection error"), std::string::npos);
}

} // namespace
} // namespace tov
