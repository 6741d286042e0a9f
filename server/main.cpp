// tovalinn-webhost: the game's own small web host (announcements and play statistics).
//
// Exit codes: 0 stopped by SIGINT/SIGTERM, 1 serving failed, 2 bad command line,
// 3 a file cannot be used (certificate, key, announcements, database, levels), 4 cannot listen
// (also when another copy holds the port).

#include "WebHostServer.h"

#include <nlohmann/json.hpp>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int kExitServeFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFile = 3;
constexpr int kExitListen = 4;

const char* kUsage =
    "usage: tovalinn-webhost --cert FILE --key FILE --announcements FILE [--db FILE]\n"
    "                        [--port N] [--bind ADDRESS] [--levels FILE]\n"
    "                        [--max-connections N] [--max-connections-per-client N]\n"
    "                        [--request-timeout S] [--idle-timeout S]\n"
    "\n"
    "Serves the game's web host over HTTPS:\n"
    "  /announcements.json             the --announcements file, read for every request\n"
    "  /playstats.php?levelid=LEVEL    counts one start of LEVEL in the --db file, answers OK\n"
    "  /stats[?page=N]                 an HTML page of the counts, 50 levels a page\n"
    "\n"
    "  --cert FILE           PEM certificate (chain) of this host\n"
    "  --key FILE            PEM private key of that certificate\n"
    "  --announcements FILE  JSON announcements document\n"
    "  --db FILE             SQLite database of the counts (default playstats.db, created if missing)\n"
    "  --port N              TCP port, 0 for any free one (default 8443)\n"
    "  --bind ADDRESS        address to listen on (default 127.0.0.1)\n"
    "  --levels FILE         the level ids to count, one a line ('#' starts a comment line);\n"
    "                        default: the scene names of the game's sixteen catalogue levels\n"
    "  --max-connections N   open connections in all (default 512)\n"
    "  --max-connections-per-client N\n"
    "                        open connections from one client address (default 32)\n"
    "  --request-timeout S   seconds for the TLS handshake and for each whole request head (default 5)\n"
    "  --idle-timeout S      seconds a kept-alive connection may wait for its next request (default 5)\n"
    "\n"
    "Exit codes: 0 stopped by a signal, 1 serving failed, 2 bad command line,\n"
    "3 a file cannot be used, 4 cannot listen.\n";

// Hands back the exit code so that main can report the problem and leave in one return statement.
// The usage text goes to standard error here, while --help prints it to standard output.
int usageError(const std::string& message) {
    std::cerr << "tovalinn-webhost: " << message << "\n" << kUsage;
    return kExitUsage;
}

// std::from_chars stops at the first character that is no digit, so the comparison with the end of
// the text is what refuses "12x"; a number too big for int comes back as an error code. The output
// may already be overwritten when this returns false: "0" stores 0 and then fails the range check.
// The caller ends the program in that case.
bool parseCount(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 1 && out <= 100000;
}

bool parseSeconds(std::string_view text, std::chrono::milliseconds& out) {
    double seconds = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The range test is a negated "inside" so that NaN, which from_chars accepts as "nan", fails
    // as well: both comparisons are false for it.
    if (ec != std::errc() || end != text.data() + text.size() || !(seconds >= 0.05 && seconds <= 3600)) return false;
    // Fractions of a millisecond are cut off: 0.0759 gives 75 ms, 1.5 gives 1500 ms. With the
    // lower bound of 0.05 the result cannot become zero.
    out = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    return true;
}

/// The ids of a --levels file: one a line, blank lines and '#' lines skipped.
bool readLevels(const std::string& path, std::vector<std::string>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the levels (--levels) file '" + path + "': " + std::strerror(errno);
        return false;
    }
    // The file replaces the ids the list held before; it does not add to them.
    out.clear();
    std::string line;
    // Skipped lines count too, because continue still runs the increment, so the number in the
    // message matches the line an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        // getline removes just the line feed. In a file with CR LF line ends each id would
        // otherwise keep a carriage return, and blank lines would not be empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        if (!tov::webhost::WebHostServer::acceptableLevelId(line)) {
            error = "line " + std::to_string(number) + " of '" + path + "' is no level id (1 to " +
                    std::to_string(tov::webhost::WebHostServer::MAX_LEVEL_ID_BYTES) +
                    " bytes of UTF-8 without control characters)";
            return false;
        }
        out.push_back(line);
    }
    if (out.empty()) {
        error = "no level ids in '" + path + "'";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    tov::webhost::ServerConfig config;
    std::string levelsFile;
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // At most one of these four gets set by the chain below, and that decides how the value is
        // read: as text, port, count or seconds.
        std::string* target = nullptr;
        bool isPort = false;
        int* count = nullptr;
        std::chrono::milliseconds* seconds = nullptr;
        if (flag == "--cert") target = &config.certFile;
        else if (flag == "--key") target = &config.keyFile;
        else if (flag == "--announcements") target = &config.announcementsFile;
        else if (flag == "--db") target = &config.dbFile;
        else if (flag == "--bind") target = &config.bindAddress;
        else if (flag == "--levels") target = &levelsFile;
        else if (flag == "--port") isPort = true;
        else if (flag == "--max-connections") count = &config.maxConnections;
        else if (flag == "--max-connections-per-client") count = &config.maxConnectionsPerClient;
        else if (flag == "--request-timeout") seconds = &config.requestTimeout;
        else if (flag == "--idle-timeout") seconds = &config.idleTimeout;
        else return usageError("unknown option '" + std::string(flag) + "'");
        // The next argument is taken as the value whatever it looks like, so "--cert --key" makes
        // "--key" the name of the certificate file.
        if (i + 1 >= argc) return usageError(std::string(flag) + " needs a value");
        std::string_view value = argv[++i];
        if (isPort) {
            // Parsed apart from the counts because 0 is valid here and asks for any free port.
            int port = -1;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535)
                return usageError("--port wants a number from 0 to 65535, not '" + std::string(value) + "'");
            config.port = port;
        } else if (count) {
            if (!parseCount(value, *count))
                return usageError(std::string(flag) + " wants a number from 1 to 100000, not '" + std::string(value) + "'");
        } else if (seconds) {
            if (!parseSeconds(value, *seconds))
                return usageError(std::string(flag) + " wants seconds from 0.05 to 3600, not '" + std::string(value) + "'");
        } else {
            // Refusing empty text here lets the checks after the loop read an empty string as
            // "option not given".
            if (value.empty()) return usageError(std::string(flag) + " needs a value");
            *target = value;
        }
    }
    for (auto [flag, value] : {std::pair{"--cert", &config.certFile}, std::pair{"--key", &config.keyFile},
                               std::pair{"--announcements", &config.announcementsFile}})
        if (value->empty()) return usageError(std::string(flag) + " is required");

    // Read after the whole command line has passed, so a usage error (exit code 2) is reported
    // before an unusable levels file (3).
    if (!levelsFile.empty()) {
        std::string error;
        if (!readLevels(levelsFile, config.levelIds, error)) {
            std::cerr << "tovalinn-webhost: " << error << "\n";
            return kExitFile;
        }
    }

    // A document the game cannot read is still served (handy for trying the game's error
    // handling), but the operator hears about it.
    {
        std::ifstream in(config.announcementsFile, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Reading through stream buffer iterators leaves the stream's state alone, so it still
        // tells whether the file was opened; an unopened file gets no JSON warning.
        if (in && !nlohmann::json::accept(text))
            std::cerr << "tovalinn-webhost: warning: '" << config.announcementsFile << "' is not valid JSON\n";
    }

    // Signals are taken by one thread with sigwait; every other thread has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits the signal mask of its creator, so the mask must be set before threads
    // are started. A thread without it could receive SIGTERM with the default action, ending the
    // process without server.stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of killing the
    // process.
    signal(SIGPIPE, SIG_IGN);

    tov::webhost::WebHostServer server(config);
    // one line at a time from the connections' threads
    std::mutex logMutex;
    server.setAccessLog([&logMutex](const std::string& line) {
        std::lock_guard lock(logMutex);
        std::cerr << line << std::endl;
    });
    std::string error;
    // Both failure exits come before the waiter thread exists, so they have nothing to join.
    switch (server.open(error)) {
    case tov::webhost::OpenFailure::None: break;
    case tov::webhost::OpenFailure::Listen:
        std::cerr << "tovalinn-webhost: " << error << "\n";
        return kExitListen;
    default:
        std::cerr << "tovalinn-webhost: " << error << "\n";
        return kExitFile;
    }

    std::atomic<bool> signalled{false};
    // Stopping from an ordinary thread instead of a signal handler leaves stop() free to take
    // locks. A signal that arrived after the mask was set stays pending, and sigwait picks it up
    // at once.
    std::thread signalWaiter([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        // Set before stop(), so that when run() returns because of that call, main already sees
        // true and sends no second signal.
        signalled = true;
        server.stop();
    });

    // The port is asked from the server because with --port 0 the configuration still holds 0.
    // std::endl flushes, so a reader on a pipe sees the line at once.
    std::cout << "tovalinn-webhost: listening on https://" << config.bindAddress << ":" << server.port() << "/"
              << std::endl;
    bool ok = server.run();
    // wake the waiter when serving ended for another reason than a signal
    if (!signalled) pthread_kill(signalWaiter.native_handle(), SIGTERM);
    // The waiter uses locals of main by reference, and destroying a thread that was not joined
    // would call std::terminate.
    signalWaiter.join();
    if (!ok) {
        std::cerr << "tovalinn-webhost: serving failed\n";
        return kExitServeFailed;
    }
    std::cout << "tovalinn-webhost: stopped" << std::endl;
    return 0;
}
