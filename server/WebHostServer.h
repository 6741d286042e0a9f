#pragma once
// The game's web host: HTTPS only, three addresses.
//   GET /announcements.json             the announcements file, read afresh for every request
//   GET /playstats.php?levelid=<level>  counts one start of that level; answers "OK"
//   GET /stats                          a plain HTML page of the counts

#include "StatsStore.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace httplib {
class SSLServer;
}

namespace tov::webhost {

struct ServerConfig {
    std::string certFile;           // PEM certificate (chain) of the host
    std::string keyFile;            // PEM private key of that certificate
    std::string announcementsFile;  // served as /announcements.json
    std::string dbFile = "playstats.db";
    std::string bindAddress = "127.0.0.1";
    int port = 8443;                // 0: any free port (see WebHostServer::port)
};

/// Why open() failed.
enum class OpenFailure { None, MissingFile, Certificate, Database, Listen };

class WebHostServer {
public:
    static constexpr size_t MAX_LEVEL_ID_BYTES = 200;

    explicit WebHostServer(ServerConfig config);
    ~WebHostServer();
    WebHostServer(const WebHostServer&) = delete;
    WebHostServer& operator=(const WebHostServer&) = delete;

    /// Checks the files, opens the database, loads the certificate and binds the port.
    OpenFailure open(std::string& error);
    /// The bound port (after open()).
    int port() const { return port_; }
    /// Serves until stop(); false when serving failed.
    bool run();
    /// Ends run() (from any thread; also when run() has not begun yet) and waits for it.
    void stop();

    const StatsStore& stats() const { return stats_; }
    /// Receives one line per answered request ("GET /stats 200").
    void setAccessLog(std::function<void(const std::string&)> log) { accessLog_ = std::move(log); }

    /// A level identifier the host accepts: 1..MAX_LEVEL_ID_BYTES bytes of UTF-8 without control characters.
    static bool acceptableLevelId(const std::string& id);
    /// `text` with & < > " ' replaced by HTML character references.
    static std::string escapeHtml(const std::string& text);
    /// The statistics page for these entries.
    static std::string statsPage(const std::vector<StatsStore::Entry>& entries);

private:
    void installRoutes();

    ServerConfig config_;
    StatsStore stats_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::function<void(const std::string&)> accessLog_;
    int port_ = 0;
    std::atomic<bool> runStarted_{false};
    std::atomic<bool> runEnded_{false};
    std::atomic<bool> stopRequested_{false};
};

} // namespace tov::webhost
