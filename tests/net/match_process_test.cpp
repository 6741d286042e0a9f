// Whole matches between separate copies of the game on loopback: headless, fixed frame time, the
// built-in players hunting, every process bounded by a deadline.

#include "BuildPaths.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tov {
namespace {

using Clock = std::chrono::steady_clock;

/// One copy of the game, its output going to a file.
class GameProcess {
public:
    // Starts the program in a child process and returns at once, without knowing whether it came
    // up; callers learn that from waitFor() or wait().
    GameProcess(const std::string& dir, const std::string& name, std::vector<std::string> args) : out_(dir + "/" + name + ".out") {
        // The shared arguments go in front of the caller's. The profile path is built from the
        // player's name, so copies in one test directory need distinct names to keep profiles and
        // output files apart.
        args.insert(args.begin(), {"--headless", "--fixed-dt", "0.02", "--autoplay", "--profile", dir + "/" + name,
                                   "--name", name});
        pid_ = ::fork();
        if (pid_ == 0) {
            // One descriptor takes both standard output and standard error, so a single search of
            // the file sees both.
            int fd = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            // The pointers borrow from args, which stays alive in the child until execv replaces
            // it. execv needs the closing null pointer to find the end of the list.
            std::vector<char*> argv{const_cast<char*>(TOVALINN_BINARY)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(TOVALINN_BINARY, argv.data());
            ::_exit(127);
        }
    }
    // An ASSERT that fails leaves the test early with copies still running. Killing and reaping
    // here keeps them from outliving the test.
    ~GameProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    /// Waits for the exit (the process is killed at the deadline); answers the exit code, -1 if killed.
    int wait(Clock::time_point deadline) {
        // Polls with WNOHANG, so the deadline is looked at between checks, about every 20 ms.
        while (!exited_) {
            int status = 0;
            pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                // Death by a signal has no exit code and is reported as -1, the same as being
                // killed at the deadline.
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (Clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                // The pid has been reaped and may be given to another process, so the flag keeps
                // the destructor from signalling it again.
                exited_ = true;
                code_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return code_;
    }
    // Only sends the signal. exited_ stays false, so a later wait() or the destructor still reaps
    // the child.
    void kill() { ::kill(pid_, SIGKILL); }
    // Reads the whole file afresh on each call, so a running process gives what it has written so
    // far.
    std::string output() const {
        std::ifstream f(out_);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Searches everything logged since the start, so text printed before the call counts too.
    bool waitFor(const std::string& text, Clock::time_point deadline) const {
        while (Clock::now() < deadline) {
            if (output().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    std::string out_;
    // Stays at or below zero if fork fails, in which case the destructor has nothing to kill.
    pid_t pid_ = -1;
    // True once waitpid has collected the child; from then on wait() returns code_ without asking
    // again.
    bool exited_ = false;
    int code_ = -1;
};

/// The port a host started with --port 0 logged ("SERVER >> hosting on 127.0.0.1:PORT").
std::string hostPort(const GameProcess& host) {
    static const std::regex line("hosting on 127\\.0\\.0\\.1:(\\d+)");
    std::smatch m;
    const std::string out = host.output();
    // Without a match the answer is "0". The log is read once, so the caller must first wait for
    // the host to be up.
    return std::regex_search(out, m, line) ? m[1].str() : std::string("0");
}

// The deadline counts from the moment of the call, so in(60) inside a loop gives each pass its own
// 60 seconds.
Clock::time_point in(int seconds) { return Clock::now() + std::chrono::seconds(seconds); }

/// "SCORE IS NOW: <name> has <n>" lines (both forms) as name -> score.
std::map<std::string, int> scoresIn(const std::string& out) {
    // A later line overwrites an earlier one for the same name, so the map ends with the last
    // score logged: "Ivo has 1" followed by "Ivo has 2" leaves 2.
    std::map<std::string, int> m;
    static const std::regex line("SCORE IS NOW: (\\S+) has (\\d+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        m[(*it)[1]] = std::stoi((*it)[2]);
    return m;
}

// The fields of the RESULT line that a process logs about its own player.
struct Result {
    std::string mode, player;
    int rank = 0, score = 0, players = 0;
};
std::optional<Result> resultIn(const std::string& out) {
    static const std::regex line("RESULT level=House mode=(host|client) player=(\\S+) rank=(\\d+) score=(\\d+) players=(\\d+)");
    std::smatch m;
    // An empty answer means that the process logged no result, which the tests treat as a failure.
    if (!std::regex_search(out, m, line)) return std::nullopt;
    return Result{m[1], m[2], std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
}

int count(const std::string& s, const std::string& what) {
    int n = 0;
    // Resumes one character after the last hit, so overlapping hits count as well: "aa" occurs
    // twice in "aaa".
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

TEST(MatchProcesses, AHostAndTwoClientsAgreeOnEveryScore) {
    test::TempDir dir;
    GameProcess host(dir.path(), "Hana", {"--host", "--port", "0", "--players", "3", "--level", "House"});
    ASSERT_TRUE(host.waitFor("Players are now: [Hana(CXN_0)]", in(20))) << host.output();
    const std::string port = hostPort(host);
    GameProcess first(dir.path(), "Ivo", {"--join", "127.0.0.1:" + port, "--bot-speed", "1.5"});
    // Ivo must be listed before Jun starts. That fixes their numbers as CXN_1 and CXN_2, which the
    // player list below expects.
    ASSERT_TRUE(host.waitFor("Ivo(CXN_1)]", in(20))) << host.output();
    GameProcess second(dir.path(), "Jun", {"--join", "127.0.0.1:" + port, "--bot-speed", "0.8"});
    GameProcess* all[] = {&host, &first, &second};
    // All three have to exit before any output is compared, so that the logs are complete.
    for (GameProcess* p : all) EXPECT_EQ(p->wait(in(60)), 0) << p->output();

    const std::string hostOut = host.output();
    EXPECT_NE(hostOut.find("SERVER >> Players are now: [Hana(CXN_0), Ivo(CXN_1), Jun(CXN_2)]"), std::string::npos);
    EXPECT_NE(hostOut.find("SERVER >> Players ready: 3"), std::string::npos);
    EXPECT_LT(hostOut.find("SERVER >> Players ready: 3"), hostOut.find("SERVER >> ALL PLAYERS READY => START GAME!"));
    // The host's final scores serve as the reference for every process, its own included.
    const auto reference = scoresIn(hostOut);
    ASSERT_EQ(reference.size(), 3u) << hostOut;
    int total = 0;
    for (auto& [name, score] : reference) total += score;
    // every target was found by someone, or skipped by everyone's vote
    EXPECT_EQ(total, count(hostOut, "found the object!"));
    // The match has five targets, each ending in a find or a carried skip: four finds and one skip
    // also make 5.
    EXPECT_EQ(total + count(hostOut, "ALL PLAYERS ACCEPTED VOTE FOR SKIP"), 5);
    for (GameProcess* p : all) {
        const std::string out = p->output();
        auto r = resultIn(out);
        ASSERT_TRUE(r) << out;
        EXPECT_EQ(r->players, 3);
        EXPECT_EQ(r->mode, p == &host ? "host" : "client");
        // Compares whole maps, so a missing player fails as surely as a wrong score.
        EXPECT_EQ(scoresIn(out), reference) << out;
        EXPECT_EQ(r->score, reference.at(r->player));
    }
}

TEST(MatchProcesses, AHostAndSevenClientsFinishTheirMatch) {
    test::TempDir dir;
    GameProcess host(dir.path(), "Host", {"--host", "--port", "0", "--players", "8", "--level", "House"});
    ASSERT_TRUE(host.waitFor("Players are now: [Host(CXN_0)]", in(20))) << host.output();
    const std::string port = hostPort(host);
    std::vector<std::unique_ptr<GameProcess>> clients;
    // The clients start together, so their connection numbers may fall in any order; nothing below
    // depends on them.
    for (int i = 1; i <= 7; ++i)
        clients.push_back(std::make_unique<GameProcess>(dir.path(), "P" + std::to_string(i),
                                                        std::vector<std::string>{"--join", "127.0.0.1:" + port}));
    EXPECT_EQ(host.wait(in(60)), 0) << host.output();
    for (auto& c : clients) EXPECT_EQ(c->wait(in(20)), 0) << c->output();
    int total = 0;
    for (auto& [name, score] : scoresIn(host.output())) total += score;
    // Players without a find must be in the log as well, with a score of 0, or the map would have
    // fewer than eight names.
    EXPECT_EQ(scoresIn(host.output()).size(), 8u);
    for (auto& c : clients) {
        auto r = resultIn(c->output());
        ASSERT_TRUE(r) << c->output();
        EXPECT_EQ(r->players, 8);
    }
    // An upper bound only, since a skipped target gives nobody a point.
    EXPECT_LE(total, 5);
}

TEST(MatchProcesses, AKilledClientOrHostEndsTheMatchWithTheNetworkErrorEverywhere) {
    // Each round gets its own directory and processes; whatever still runs is killed when the
    // round's objects are destroyed.
    for (bool killHost : {false, true}) {
        SCOPED_TRACE(killHost ? "host killed" : "client killed");
        test::TempDir dir;
        GameProcess host(dir.path(), "Host", {"--host", "--port", "0", "--players", "3", "--level", "House"});
        ASSERT_TRUE(host.waitFor("Players are now: [Host(CXN_0)]", in(20))) << host.output();
        const std::string port = hostPort(host);
        GameProcess a(dir.path(), "Ann", {"--join", "127.0.0.1:" + port});
        GameProcess b(dir.path(), "Bob", {"--join", "127.0.0.1:" + port});
        ASSERT_TRUE(host.waitFor("ALL PLAYERS READY", in(30))) << host.output();
        // Ann's countdown shows that the level start has reached a client, so the kill hits a
        // match under way.
        ASSERT_TRUE(a.waitFor("runCountdownAnimation", in(20))) << a.output();
        // Taken before the kill, so the ten seconds include the time a client needs to notice the
        // silence.
        const auto killedAt = Clock::now();
        if (killHost) {
            host.kill();
            for (GameProcess* c : {&a, &b}) {
                // the panel shows within 10 s of the host's end (ENet gives up on a silent peer after 4 s)
                EXPECT_TRUE(c->waitFor("showing the network-error panel", killedAt + std::chrono::seconds(10)))
                    << c->output();
                // Exit code 1 marks the lost match, as distinct from 0 for a finished one and -1
                // for a copy killed by wait().
                EXPECT_EQ(c->wait(in(15)), 1) << c->output();
                EXPECT_NE(c->output().find("MATCH LOST: the connection to the host was lost"), std::string::npos);
            }
        } else {
            a.kill();
            EXPECT_EQ(host.wait(in(15)), 1) << host.output();
            EXPECT_NE(host.output().find("showing the network-error panel"), std::string::npos) << host.output();
            // The number after CXN_ is left open because Ann and Bob join at the same time and
            // either may be first.
            EXPECT_NE(host.output().find("MATCH LOST: the connection of CXN_"), std::string::npos);
            // Bob's own link was to a host that was still alive; he must end with the error too,
            // because the host gives up the match.
            EXPECT_EQ(b.wait(in(15)), 1) << b.output();
        }
    }
}

} // namespace
} // namespace tov
