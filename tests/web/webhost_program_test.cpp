// The tovalinn-webhost program: command-line errors and their exit codes, and a real run on
// 127.0.0.1 that counts a level start in its database file and stops cleanly on SIGTERM.

#include "BuildPaths.h"
#include "StatsStore.h"
#include "TlsTestClient.h"
#include "WebTestSupport.h"
#include "menu/PlayStatistics.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>

// Starts the built host program as a child process and checks what it prints, which code it exits
// with and what it leaves in its database. HostProcess owns the child and the reading ends of two
// pipes. The tests use it in a fixed order: start, wait for the listening line if one matters,
// send SIGTERM to a host that is serving, collect the exit code and only then read standard error,
// because that read ends when the child's end is closed. The database is opened after the exit, so
// the counts seen are those that reached the file.
extern char** environ;

namespace tov {
namespace {

using test::TempDir;
using test::TestPki;
using test::WebSettings;

/// The web host program started with `args`, its standard output and error on pipes.
class HostProcess {
public:
    explicit HostProcess(const std::vector<std::string>& args) {
        int out[2], err[2];
        // Returning here leaves `pid_` at -1, so started() answers false and the destructor has no
        // process to end.
        if (pipe(out) != 0 || pipe(err) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These actions run in the child in the order they were added: the writing ends become its
        // standard output and error, then the reading ends, which belong to the test alone, are
        // closed.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::vector<std::string> all = {TOVALINN_WEBHOST_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // `argv` points into the strings of `all`, so `all` must stay unchanged and alive until
        // the spawn call returns. The list has to end with a null pointer.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number and may leave the pid undefined when it fails, hence
        // the reset to -1. It takes argv[0] as a path and does not search PATH.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its copies of the writing ends. While it held one, reading would
        // not reach the end after the child had gone, and errorText would block for ever.
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~HostProcess() {
        // Reached with a live child when a test leaves early on a failed assertion. After exitCode
        // has collected the child its pid may belong to another process, so `exited_` keeps the
        // signal from going there. Waiting after the kill leaves no zombie behind.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
        if (err_ >= 0) close(err_);
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    /// Reads standard output until a line matches `pattern` (at most `seconds`); the match or nothing.
    std::optional<std::smatch> waitForLine(const std::regex& pattern, double seconds = 5.0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            size_t nl;
            // Complete lines left over from an earlier read are looked at before waiting for more.
            // Lines that do not match are dropped, and text without a line end stays in `outText_`
            // until the rest arrives.
            while ((nl = outText_.find('\n')) != std::string::npos) {
                // The match holds iterators into the string that was searched, so the line is kept
                // in a member and not in a local variable. A result is valid until the next call
                // of waitForLine and no longer than this object.
                line_ = outText_.substr(0, nl);
                outText_.erase(0, nl + 1);
                std::smatch m;
                if (std::regex_search(line_, m, pattern)) return m;
            }
            pollfd p{out_, POLLIN, 0};
            // Waiting in steps of 100 ms lets the loop check its deadline even when the program
            // prints nothing.
            if (poll(&p, 1, 100) > 0) {
                char chunk[512];
                ssize_t n = read(out_, chunk, sizeof chunk);
                // The end of the output means the program has gone, so the caller gets its answer
                // at once and does not sit out the full time.
                if (n <= 0) return std::nullopt;
                outText_.append(chunk, static_cast<size_t>(n));
            }
        }
        return std::nullopt;
    }

    /// Waits for the program to end and answers its exit code (-1 when it did not exit normally).
    int exitCode() {
        int status = 0;
        // Blocks until the child ends, so a serving host must be sent a signal first. A second
        // call gives -1, as the child has then been collected. Nothing reads the pipes during the
        // wait, so the output has to fit into their buffers.
        if (waitpid(pid_, &status, 0) != pid_) return -1;
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    /// Everything written to standard error (after the program has ended).
    std::string errorText() {
        // Reads until the end of the pipe, which comes once the child has closed its side. The
        // text is used up by reading, so a second call gets nothing.
        std::string text;
        char chunk[512];
        ssize_t n;
        while ((n = read(err_, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
        return text;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    bool exited_ = false;
    std::string outText_, line_;
};

TEST(WebHostProgram, CommandLineErrorsHaveClearMessagesAndExitCodes) {
    ASSERT_TRUE(TestPki::get().ok);
    const TestPki& pki = TestPki::get();
    TempDir dir;
    const std::string doc = dir.write("announcements.json", R"({"announcements": []})");
    const std::string notAKey = dir.write("not-a-key.pem", "this is no key\n");
    const std::string db = dir.path() + "/stats.db";
    const std::string missing = dir.path() + "/missing.pem";
    const std::string noLevels = dir.write("no-levels.txt", "# nothing here\n\n");
    // The control character stands in the second line, after a valid id, so the message must give
    // the right line number and not just reject the file.
    const std::string badLevels = dir.write("bad-levels.txt", "House\nBad\x01Level\n");
    // Exit code 2 stands for a wrong command line, 3 for a file, key or database that cannot be
    // used, and 4 for an address or port that cannot be listened on. Cases for 3 and 4 give every
    // other required option correctly, so only one thing can fail. The port cases leave out
    // --cert, which shows that a bad value is reported before a missing option.
    struct Case {
        std::string name;
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {"nothing given", {}, 2, "--cert is required"},
        {"unknown option", {"--cert", pki.serverCert, "--verbose"}, 2, "unknown option '--verbose'"},
        {"option without value", {"--cert"}, 2, "--cert needs a value"},
        {"port out of range", {"--port", "70000"}, 2, "--port wants a number from 0 to 65535"},
        {"port not a number", {"--port", "https"}, 2, "--port wants a number"},
        {"no announcements", {"--cert", pki.serverCert, "--key", pki.serverKey}, 2, "--announcements is required"},
        {"missing certificate", {"--cert", missing, "--key", pki.serverKey, "--announcements", doc, "--db", db}, 3,
         "cannot read the certificate (--cert) file '" + missing + "'"},
        {"missing announcements", {"--cert", pki.serverCert, "--key", pki.serverKey, "--announcements", missing, "--db", db},
         3, "cannot read the announcements (--announcements) file"},
        {"key that is no key", {"--cert", pki.serverCert, "--key", notAKey, "--announcements", doc, "--db", db}, 3,
         "cannot use the certificate"},
        {"database in a missing folder", {"--cert", pki.serverCert, "--key", pki.serverKey, "--announcements", doc, "--db",
                                          dir.path() + "/no/such/folder/stats.db"}, 3, "cannot open the database"},
        {"missing levels file", {"--cert", pki.serverCert, "--key", pki.serverKey, "--announcements", doc, "--db", db,
                                 "--levels", missing}, 3, "cannot read the levels (--levels) file '" + missing + "'"},
        {"levels file without ids", {"--cert", pki.serverCert, "--key", pki.serverKey, "--announcements", doc, "--db", db,
                                     "--levels", noLevels}, 3, "no level ids in '" + noLevels + "'"},
        {"levels file with a bad id", {"--cert", pki.serverCert, "--key", pki.serverKey, "--announcements", doc, "--db", db,
                                       "--levels", badLevels}, 3, "line 2 of '" + badLevels + "' is no level id"},
        {"limit that is no number", {"--max-connections", "many"}, 2, "--max-connections wants a number from 1"},
        {"timeout that is no number", {"--request-timeout", "0"}, 2, "--request-timeout wants seconds"},
        {"address that is not ours", {"--cert", pki.serverCert, "--key", pki.serverKey, "--announcements", doc, "--db", db,
                                      "--bind", "256.1.1.1", "--port", "0"}, 4, "cannot listen on 256.1.1.1"},
    };
    for (const auto& c : cases) {
        HostProcess host(c.args);
        ASSERT_TRUE(host.started()) << c.name;
        // The exit code is collected first so that the error text below is complete. The message
        // needs to be only a part of that text.
        EXPECT_EQ(host.exitCode(), c.exitCode) << c.name;
        std::string err = host.errorText();
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    }
}

TEST(WebHostProgram, ServesOnLoopbackCountsIntoItsDatabaseAndStopsOnSigterm) {
    ASSERT_TRUE(TestPki::get().ok);
    const TestPki& pki = TestPki::get();
    TempDir dir;
    const std::string doc = dir.write("announcements.json", R"({"announcements": []})");
    const std::string db = dir.path() + "/stats.db";
    WebSettings settings(pki.caCert);
    {
        // Port 0 lets the system pick a free port, so runs side by side do not collide. The real
        // number is known only from the listening line.
        HostProcess host({"--cert", pki.serverCert, "--key", pki.serverKey, "--announcements", doc, "--db", db, "--port",
                          "0", "--bind", "127.0.0.1"});
        ASSERT_TRUE(host.started());
        auto listening = host.waitForLine(std::regex(R"(listening on (https://127\.0\.0\.1:[0-9]+/))"));
        if (!listening) {
            kill(host.pid(), SIGTERM);
            // The host is stopped and waited for before its error text is read; with the host
            // still running, that read would not end.
            host.exitCode();
            FAIL() << "the host printed no listening line; it said: " << host.errorText();
        }
        // The first group of the pattern is the whole base address with its closing slash, and the
        // game's own web code is pointed at it.
        settings.useHost((*listening)[1].str());

        Engine engine;
        engine.add<WebSystem>();
        for (const char* level : {"Eat Pray Hunt", "Eat Pray Hunt", "House"}) {
            WebRequest request(PlayStatistics::statisticsUrl(level));
            request.send();
            // A request makes progress as the engine is stepped, so the test steps it until the
            // request is done. One request finishes before the next begins.
            ASSERT_TRUE(test::stepUntil(engine, [&] { return request.isDone(); }));
            EXPECT_EQ(request.error(), "") << level;
            EXPECT_EQ(request.text(), "OK") << level;
        }
        WebRequest announcements(WebRequest::hostUrl("announcements.json"));
        announcements.send();
        ASSERT_TRUE(test::stepUntil(engine, [&] { return announcements.isDone(); }));
        EXPECT_EQ(announcements.text(), R"({"announcements": []})");

        // The signal must lead to an ordinary exit with code 0; death by the signal itself would
        // show as -1. The log line checked below keeps the query as it was sent, with "+" for each
        // blank.
        ASSERT_EQ(kill(host.pid(), SIGTERM), 0);
        EXPECT_EQ(host.exitCode(), 0);
        EXPECT_NE(host.errorText().find("GET /playstats.php?levelid=Eat+Pray+Hunt 200"), std::string::npos);
    }
    // A fresh store opened on the same file proves that the counts outlived the process.
    webhost::StatsStore store;
    std::string error;
    ASSERT_TRUE(store.open(db, error)) << error;
    EXPECT_EQ(store.plays("Eat Pray Hunt"), 2);
    EXPECT_EQ(store.plays("House"), 1);
    auto entries = store.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, "Eat Pray Hunt");  // most played first
    // The time depends on the run, so only its form is checked.
    EXPECT_TRUE(std::regex_match(entries[0].lastPlayed, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

TEST(WebHostProgram, ASecondCopyOnAHeldPortExitsWithCode4) {
    ASSERT_TRUE(TestPki::get().ok);
    const TestPki& pki = TestPki::get();
    // The first host runs inside this process and the second as a child with its own database
    // file, so the port is the one thing they compete for.
    test::LocalHost first(pki.serverCert, pki.serverKey, R"({"announcements": []})");
    TempDir dir;
    const std::string doc = dir.write("announcements.json", R"({"announcements": []})");
    const std::string port = std::to_string(first.port());
    HostProcess second({"--cert", pki.serverCert, "--key", pki.serverKey, "--announcements", doc, "--db",
                        dir.path() + "/stats.db", "--port", port, "--bind", "127.0.0.1"});
    ASSERT_TRUE(second.started());
    // Success here is the wrong outcome. A second host that fails as expected closes its output
    // when it exits, which ends the wait well before the 2 s are over.
    if (second.waitForLine(std::regex("listening on"), 2.0)) {
        kill(second.pid(), SIGTERM);
        second.exitCode();
        FAIL() << "a second host listens on port " << port << " beside the first";
    }
    EXPECT_EQ(second.exitCode(), 4);
    EXPECT_NE(second.errorText().find("cannot listen on 127.0.0.1 port " + port), std::string::npos);
}

TEST(WebHostProgram, CountsOnlyTheLevelsOfItsLevelsFile) {
    ASSERT_TRUE(TestPki::get().ok);
    const TestPki& pki = TestPki::get();
    TempDir dir;
    const std::string doc = dir.write("announcements.json", R"({"announcements": []})");
    // The file mixes a comment, a blank line and a line ending in "\r\n". If the "\r" stayed part
    // of the id, the request for "New Level" below would be refused.
    const std::string levels = dir.write("levels.txt", "# levels of this season\nHouse\n\nNew Level\r\n");
    const std::string db = dir.path() + "/stats.db";
    HostProcess host({"--cert", pki.serverCert, "--key", pki.serverKey, "--announcements", doc, "--db", db, "--port",
                      "0", "--levels", levels});
    ASSERT_TRUE(host.started());
    auto listening = host.waitForLine(std::regex(R"(listening on https://127\.0\.0\.1:([0-9]+)/)"));
    ASSERT_TRUE(listening) << host.errorText();
    test::TlsTestClient client;
    ASSERT_TRUE(client.connect(std::stoi((*listening)[1].str())));
    // "New Level" and "House" are in the file and "Big Map" is not, which gives 200, 200 and 400
    // in the order sent.
    ASSERT_TRUE(client.send("GET /playstats.php?levelid=New+Level HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                            "GET /playstats.php?levelid=House HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                            "GET /playstats.php?levelid=Big+Map HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    for (int expected : {200, 200, 400}) {
        auto answer = client.readResponse();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, expected);
    }
    ASSERT_EQ(kill(host.pid(), SIGTERM), 0);
    EXPECT_EQ(host.exitCode(), 0);
    webhost::StatsStore store;
    std::string error;
    ASSERT_TRUE(store.open(db, error)) << error;
    EXPECT_EQ(store.plays("New Level"), 1);
    EXPECT_EQ(store.plays("House"), 1);
    // The refused id must be missing from the database too, not merely answered with an error.
    EXPECT_EQ(store.plays("Big Map"), 0);
}

} // namespace
} // namespace tov
