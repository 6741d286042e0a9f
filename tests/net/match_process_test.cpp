// Whole matches between separate copies of the game on loopback, the built-in players hunting.

#include "GameProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

using namespace test;

// Each player runs as its own process, and a match is judged afterwards from the exit codes and
// the text the processes printed. The host opens port 0, so the system picks a free port, and the
// clients can start only once hostPort has read that number from the running host. When all three
// are done, the host's score table serves as the reference that every process must match.
TEST(MatchProcesses, AHostAndTwoClientsAgreeOnEveryScore) {
    test::TempDir dir;
    GameProcess host(dir.path(), "Hana", {"--host", "--port", "0", "--players", "3", "--level", "House"});
    ASSERT_TRUE(host.waitFor("Players are now: [Hana(CXN_0)]", in(20))) << host.output();
    const std::string port = hostPort(host);
    GameProcess first(dir.path(), "Ivo", {"--join", "127.0.0.1:" + port, "--bot-speed", "1.5"});
    // Jun starts only after Ivo is listed, which fixes the connection numbers: Ivo gets CXN_1 and
    // Jun CXN_2, as the player list checked below expects.
    ASSERT_TRUE(host.waitFor("Ivo(CXN_1)]", in(20))) << host.output();
    GameProcess second(dir.path(), "Jun", {"--join", "127.0.0.1:" + port, "--bot-speed", "0.8"});
    GameProcess* all[] = {&host, &first, &second};
    for (GameProcess* p : all) EXPECT_EQ(p->wait(in(60)), 0) << p->output();

    const std::string hostOut = host.output();
    EXPECT_NE(hostOut.find("SERVER >> Players are now: [Hana(CXN_0), Ivo(CXN_1), Jun(CXN_2)]"), std::string::npos);
    EXPECT_NE(hostOut.find("SERVER >> Players ready: 3"), std::string::npos);
    EXPECT_LT(hostOut.find("SERVER >> Players ready: 3"), hostOut.find("SERVER >> ALL PLAYERS READY => START GAME!"));
    const auto reference = scoresIn(hostOut);
    ASSERT_EQ(reference.size(), 3u) << hostOut;
    int total = 0;
    for (auto& [name, score] : reference) total += score;
    // every target was found by someone, or skipped by everyone's vote
    EXPECT_EQ(total, count(hostOut, "found the object!"));
    // The match has five targets, so four finds and one carried skip give 4 + 1 = 5.
    EXPECT_EQ(total + count(hostOut, "ALL PLAYERS ACCEPTED VOTE FOR SKIP"), 5);
    for (GameProcess* p : all) {
        const std::string out = p->output();
        auto r = resultIn(out);
        ASSERT_TRUE(r) << out;
        EXPECT_EQ(r->players, 3);
        EXPECT_EQ(r->mode, p == &host ? "host" : "client");
        EXPECT_EQ(scoresIn(out), reference) << out;
        // A process must also report its own score as the host counted it; at() throws if the host
        // never listed that player name.
        EXPECT_EQ(r->score, reference.at(r->player));
    }
}

TEST(MatchProcesses, AHostAndSevenClientsFinishTheirMatch) {
    test::TempDir dir;
    GameProcess host(dir.path(), "Host", {"--host", "--port", "0", "--players", "8", "--level", "House"});
    ASSERT_TRUE(host.waitFor("Players are now: [Host(CXN_0)]", in(20))) << host.output();
    const std::string port = hostPort(host);
    std::vector<std::unique_ptr<GameProcess>> clients;
    // The seven start without waiting for each other, so their connection numbers can fall in any
    // order and the checks below rely only on counts.
    for (int i = 1; i <= 7; ++i)
        clients.push_back(std::make_unique<GameProcess>(dir.path(), "P" + std::to_string(i),
                                                        std::vector<std::string>{"--join", "127.0.0.1:" + port}));
    EXPECT_EQ(host.wait(in(60)), 0) << host.output();
    for (auto& c : clients) EXPECT_EQ(c->wait(in(20)), 0) << c->output();
    int total = 0;
    for (auto& [name, score] : scoresIn(host.output())) total += score;
    EXPECT_EQ(scoresIn(host.output()).size(), 8u);
    for (auto& c : clients) {
        auto r = resultIn(c->output());
        ASSERT_TRUE(r) << c->output();
        EXPECT_EQ(r->players, 8);
    }
    // Only an upper bound, because a skipped target scores for nobody: three finds and two skips
    // give a total of 3.
    EXPECT_LE(total, 5);
}

TEST(MatchProcesses, AKilledClientOrHostEndsTheMatchWithTheNetworkErrorEverywhere) {
    for (bool killHost : {false, true}) {
        SCOPED_TRACE(killHost ? "host killed" : "client killed");
        test::TempDir dir;
        GameProcess host(dir.path(), "Host", {"--host", "--port", "0", "--players", "3", "--level", "House"});
        ASSERT_TRUE(host.waitFor("Players are now: [Host(CXN_0)]", in(20))) << host.output();
        const std::string port = hostPort(host);
        GameProcess a(dir.path(), "Ann", {"--join", "127.0.0.1:" + port});
        GameProcess b(dir.path(), "Bob", {"--join", "127.0.0.1:" + port});
        ASSERT_TRUE(host.waitFor("ALL PLAYERS READY", in(30))) << host.output();
        // Waiting for the countdown puts the kill inside the running level and not in the joining
        // phase.
        ASSERT_TRUE(a.waitFor("runCountdownAnimation", in(20))) << a.output();
        // Taken once before the kill, so both clients are held to the same deadline and the second
        // gains no time while the first is checked.
        const auto killedAt = Clock::now();
        if (killHost) {
            host.kill();
            for (GameProcess* c : {&a, &b}) {
                // the panel shows within 10 s of the host's end (ENet gives up on a silent peer after 4 s)
                EXPECT_TRUE(c->waitFor("showing the network-error panel", killedAt + std::chrono::seconds(10)))
                    << c->output();
                EXPECT_EQ(c->wait(in(15)), 1) << c->output();
                EXPECT_NE(c->output().find("MATCH LOST: the connection to the host was lost"), std::string::npos);
            }
        } else {
            a.kill();
            EXPECT_EQ(host.wait(in(15)), 1) << host.output();
            EXPECT_NE(host.output().find("showing the network-error panel"), std::string::npos) << host.output();
            // The number after CXN_ is left open: Ann and Bob start together, so Ann may be either
            // connection.
            EXPECT_NE(host.output().find("MATCH LOST: the connection of CXN_"), std::string::npos);
            // Bob's own link to the host was intact, yet he ends with 1 too: one lost player ends
            // the match for all.
            EXPECT_EQ(b.wait(in(15)), 1) << b.output();
        }
    }
}

} // namespace
} // namespace tov
