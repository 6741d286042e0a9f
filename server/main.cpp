// tovalinn-webhost: the game's own small web host (announcements and play statistics).
//
// Exit codes: 0 stopped by SIGINT/SIGTERM, 1 serving failed, 2 bad command line,
// 3 a file cannot be used (certificate, key, announcements, database), 4 cannot listen.

#include "WebHostServer.h"

#include <nlohmann/json.hpp>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr int kExitServeFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFile = 3;
constexpr int kExitListen = 4;

const char* kUsage =
    "usage: tovalinn-webhost --cert FILE --key FILE --announcements FILE [--db FILE]\n"
    "                        [--port N] [--bind ADDRESS]\n"
    "\n"
    "Serves the game's web host over HTTPS:\n"
    "  /announcements.json             the --announcements file, read for every request\n"
    "  /playstats.php?levelid=LEVEL    counts one start of LEVEL in the --db file, answers OK\n"
    "  /stats                          an HTML page of the counts\n"
    "\n"
    "  --cert FILE           PEM certificate (chain) of this host\n"
    "  --key FILE            PEM private key of that certificate\n"
    "  --announcements FILE  JSON announcements document\n"
    "  --db FILE             SQLite database of the counts (default playstats.db, created if missing)\n"
    "  --port N              TCP port, 0 for any free one (default 8443)\n"
    "  --bind ADDRESS        address to listen on (default 127.0.0.1)\n"
    "\n"
    "Exit codes: 0 stopped by a signal, 1 serving failed, 2 bad command line,\n"
    "3 a file cannot be used, 4 cannot listen.\n";

int usageError(const std::string& message) {
    std::cerr << "tovalinn-webhost: " << message << "\n" << kUsage;
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    tov::webhost::ServerConfig config;
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::cout << kUsage;
            return 0;
        }
        std::string* target = nullptr;
        bool isPort = false;
        if (flag == "--cert") target = &config.certFile;
        else if (flag == "--key") target = &config.keyFile;
        else if (flag == "--announcements") target = &config.announcementsFile;
        else if (flag == "--db") target = &config.dbFile;
        else if (flag == "--bind") target = &config.bindAddress;
        else if (flag == "--port") isPort = true;
        else return usageError("unknown option '" + std::string(flag) + "'");
        if (i + 1 >= argc) return usageError(std::string(flag) + " needs a value");
        std::string_view value = argv[++i];
        if (isPort) {
            int port = -1;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535)
                return usageError("--port wants a number from 0 to 65535, not '" + std::string(value) + "'");
            config.port = port;
        } else {
            if (value.empty()) return usageError(std::string(flag) + " needs a value");
            *target = value;
        }
    }
    for (auto [flag, value] : {std::pair{"--cert", &config.certFile}, std::pair{"--key", &config.keyFile},
                               std::pair{"--announcements", &config.announcementsFile}})
        if (value->empty()) return usageError(std::string(flag) + " is required");

    // A document the game cannot read is still served (handy for trying the game's error
    // handling), but the operator hears about it.
    {
        std::ifstream in(config.announcementsFile, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in && !nlohmann::json::accept(text))
            std::cerr << "tovalinn-webhost: warning: '" << config.announcementsFile << "' is not valid JSON\n";
    }

    // Signals are taken by one thread with sigwait; every other thread has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    tov::webhost::WebHostServer server(config);
    server.setAccessLog([](const std::string& line) { std::cerr << line << std::endl; });
    std::string error;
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
    std::thread signalWaiter([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        signalled = true;
        server.stop();
    });

    std::cout << "tovalinn-webhost: listening on https://" << config.bindAddress << ":" << server.port() << "/"
              << std::endl;
    bool ok = server.run();
    // wake the waiter when serving ended for another reason than a signal
    if (!signalled) pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    if (!ok) {
        std::cerr << "tovalinn-webhost: serving failed\n";
        return kExitServeFailed;
    }
    std::cout << "tovalinn-webhost: stopped" << std::endl;
    return 0;
}
