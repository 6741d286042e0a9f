#pragma once
// The game's web host: HTTPS only, three addresses.
//   GET /announcements.json             the announcements file, read afresh for every request
//   GET /playstats.php?levelid=<level>  counts one start of that level (a known level only); answers "OK"
//   GET /stats[?page=N]                 a plain HTML page of the counts, 50 levels a page
// It runs on the open internet: every request and connection is bound by the limits below.

#include "StatsStore.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct ssl_ctx_st;

namespace tov::webhost {

struct HttpRequest;

struct ServerConfig {
    std::string certFile;           // PEM certificate (chain) of the host
    std::string keyFile;            // PEM private key of that certificate
    std::string announcementsFile;  // served as /announcements.json
    std::string dbFile = "playstats.db";
    std::string bindAddress = "127.0.0.1";
    int port = 8443;                // 0: any free port (see WebHostServer::port)
    /// The level ids counted by /playstats.php (others are refused with 400): the scene names of
    /// the game's level catalogue unless the operator gives a list (--levels).
    std::vector<std::string> levelIds = defaultLevelIds();

    // Limits of a public host. A connection that breaks one is answered (when it can be) and closed.
    int maxConnections = 512;           // open connections in all; more are closed at once
    int maxConnectionsPerClient = 32;   // open connections from one client address
    std::chrono::milliseconds requestTimeout{5000};  // TLS handshake, and each request head from its first byte
    std::chrono::milliseconds idleTimeout{5000};     // a kept-alive connection waiting for its next request
    std::chrono::milliseconds writeTimeout{5000};    // sending one whole answer
    size_t maxHeadBytes = 16384;        // request line and header lines together (else 431)
    int maxHeaderLines = 100;           // header lines of one request (else 431)
    int maxRequestsPerConnection = 1000;  // then the answer says "Connection: close"

    /// The sixteen scene names of the game's level catalogue.
    static std::vector<std::string> defaultLevelIds();
};

/// Why open() failed.
enum class OpenFailure { None, MissingFile, Certificate, Database, Listen };

/// The host: one accepting thread and one thread per open connection (at most
/// maxConnections), each connection bound by its deadlines, so clients that send slowly hold
/// nothing but their own connection.
class WebHostServer {
public:
    static constexpr size_t MAX_LEVEL_ID_BYTES = 200;
    static constexpr int STATS_ROWS_PER_PAGE = 50;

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

    /// A level identifier the host can keep: 1..MAX_LEVEL_ID_BYTES bytes of UTF-8 without control characters.
    static bool acceptableLevelId(const std::string& id);
    /// `text` with & < > " ' replaced by HTML character references.
    static std::string escapeHtml(const std::string& text);
    /// Page `page` (1-based) of `pageCount` of the statistics page: these entries and the totals.
    static std::string statsPage(const std::vector<StatsStore::Entry>& entries, const StatsStore::Summary& totals,
                                 long long page, long long pageCount);

private:
    struct Answer;
    struct Connection;

    void serveConnection(Connection& c);
    Answer answer(const HttpRequest& request);
    void connectionEnded(const std::string& client);
    void log(const std::string& line) const;

    ServerConfig config_;
    StatsStore stats_;
    std::unordered_set<std::string> levelIds_;
    ssl_ctx_st* ssl_ = nullptr;
    int listenFd_ = -1;
    int wakeRead_ = -1, wakeWrite_ = -1;  // a byte on this pipe ends the accept loop and every connection
    std::function<void(const std::string&)> accessLog_;
    int port_ = 0;

    std::mutex connectionsMutex_;
    std::condition_variable connectionsDone_;
    int openConnections_ = 0;
    std::unordered_map<std::string, int> connectionsPerClient_;

    std::atomic<bool> runStarted_{false};
    std::atomic<bool> runEnded_{false};
    std::atomic<bool> stopRequested_{false};
};

} // namespace tov::webhost
