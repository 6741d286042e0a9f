// tovalinn_webhost_load: loads of the game's web host on this machine, to measure what it
// withstands. Talks only to 127.0.0.1; every load is bounded in clients and seconds and stops
// by itself.
//
//   tovalinn_webhost_load --port N keepalive [--seconds S]
//       one client, one kept-alive connection, requests back to back: requests per second
//   tovalinn_webhost_load --port N slow [--clients N] [--seconds S]
//       N clients finish the TLS handshake and then send their request a byte a second (again
//       whenever the host cuts them off) while a normal client asks for the announcements on a
//       new connection every 100 ms: the normal client's latency
//   tovalinn_webhost_load --port N parallel [--clients N] [--seconds S]
//       N clients, each on a kept-alive connection, requests back to back: requests per second
//   tovalinn_webhost_load --port N flood
//       one request with 4,000,000 header lines, sent until the host answers or closes: what
//       it answered and how much it read first
//
// --path P picks the address asked for (default /announcements.json).

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxClients = 200;
constexpr double kMaxSeconds = 60;

int gPort = 0;
std::string gPath = "/announcements.json";
SSL_CTX* gContext = nullptr;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

/// A blocking TLS connection to 127.0.0.1 with 10 s socket timeouts.
class Connection {
public:
    ~Connection() {
        if (ssl_) SSL_free(ssl_);
        if (fd_ >= 0) ::close(fd_);
    }
    bool open() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return false;
        timeval tv{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(gPort));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        ssl_ = SSL_new(gContext);
        SSL_set_fd(ssl_, fd_);
        return SSL_connect(ssl_) == 1;
    }
    bool send(std::string_view bytes) {
        return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
    }
    /// Reads one answer; its status, or 0 when none came.
    int readAnswer() {
        size_t headEnd;
        while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return 0;
        int status = std::atoi(buffer_.c_str() + 9);
        size_t closing = buffer_.find("Connection: close\r\n");
        closing_ = closing != std::string::npos && closing < headEnd;
        size_t length = 0;
        size_t at = buffer_.find("Content-Length: ");
        if (at != std::string::npos && at < headEnd) length = std::strtoul(buffer_.c_str() + at + 16, nullptr, 10);
        while (buffer_.size() < headEnd + 4 + length)
            if (!fill()) return 0;
        buffer_.erase(0, headEnd + 4 + length);
        return status;
    }
    /// Whether the last answer ended the connection ("Connection: close").
    bool closing() const { return closing_; }
    /// Whether the host has closed the connection (waits at most `ms`).
    bool closedWithin(int ms) {
        pollfd p{fd_, POLLIN, 0};
        if (SSL_pending(ssl_) == 0 && ::poll(&p, 1, ms) <= 0) return false;
        // readable may be a session ticket only: read without blocking
        int flags = ::fcntl(fd_, F_GETFL);
        ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
        char chunk[16384];
        int n = SSL_read(ssl_, chunk, sizeof chunk);
        bool closed = n <= 0 && SSL_get_error(ssl_, n) != SSL_ERROR_WANT_READ;
        if (n > 0) buffer_.append(chunk, static_cast<size_t>(n));
        ::fcntl(fd_, F_SETFL, flags);
        return closed;
    }
    /// Whether the host has sent anything not yet read as an answer.
    bool answered() const { return !buffer_.empty(); }

private:
    bool fill() {
        char chunk[16384];
        int n = SSL_read(ssl_, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
        return true;
    }
    int fd_ = -1;
    SSL* ssl_ = nullptr;
    std::string buffer_;
    bool closing_ = false;
};

std::string request(bool close = false) {
    return "GET " + gPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (close ? "Connection: close\r\n" : "") + "\r\n";
}

/// Requests back to back on one kept-alive connection (a new one when the host closes it).
long long keepAliveClient(double seconds, std::atomic<long long>& failures) {
    long long done = 0;
    auto start = Clock::now();
    const std::string bytes = request();
    while (secondsSince(start) < seconds) {
        Connection c;
        if (!c.open()) {
            ++failures;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        while (secondsSince(start) < seconds) {
            if (!c.send(bytes) || c.readAnswer() != 200) {
                ++failures;
                break;
            }
            ++done;
            if (c.closing()) break;  // the host's limit of requests per connection: a new one
        }
    }
    return done;
}

int runKeepAlive(double seconds) {
    std::atomic<long long> failures{0};
    long long done = keepAliveClient(seconds, failures);
    std::printf("keepalive: 1 client, %.1f s: %lld requests, %.0f requests/s, %lld failures\n", seconds, done,
                done / seconds, failures.load());
    return 0;
}

int runParallel(int clients, double seconds) {
    std::atomic<long long> total{0}, failures{0};
    std::vector<std::thread> threads;
    auto start = Clock::now();
    for (int i = 0; i < clients; ++i) threads.emplace_back([&] { total += keepAliveClient(seconds, failures); });
    for (auto& t : threads) t.join();
    double took = secondsSince(start);
    std::printf("parallel: %d clients, %.1f s: %lld requests, %.0f requests/s, %lld failures\n", clients, took,
                total.load(), total / took, failures.load());
    return 0;
}

int runSlow(int clients, double seconds) {
    std::atomic<bool> over{false};
    std::atomic<long long> cutOff{0}, slowConnects{0};
    std::vector<std::thread> slow;
    const std::string bytes = request();
    for (int i = 0; i < clients; ++i) {
        slow.emplace_back([&] {
            while (!over) {
                Connection c;
                if (!c.open()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    continue;
                }
                ++slowConnects;
                size_t sent = 0;
                for (; !over && sent < bytes.size(); ++sent) {
                    if (!c.send(bytes.substr(sent, 1))) break;
                    // a byte a second; a host that answers or closes meanwhile ends this attempt
                    bool closed = false;
                    for (int tick = 0; tick < 10 && !over && !closed; ++tick)
                        closed = c.closedWithin(100) || c.answered();
                    if (closed) break;
                }
                if (!over) ++cutOff;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let the slow clients settle in
    std::vector<double> latencies;
    long long failures = 0;
    auto start = Clock::now();
    while (secondsSince(start) < seconds) {
        auto t = Clock::now();
        Connection c;
        bool ok = c.open() && c.send(request(true)) && c.readAnswer() == 200;
        if (ok) latencies.push_back(secondsSince(t) * 1000);
        else ++failures;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    over = true;
    for (auto& t : slow) t.join();
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) { return latencies.empty() ? 0.0 : latencies[static_cast<size_t>(q * (latencies.size() - 1))]; };
    std::printf("slow: %d slow clients (%lld connections, %lld cut off by the host), %.1f s: normal client "
                "%zu answers, %lld failures; latency ms median %.1f, p99 %.1f, max %.1f\n",
                clients, slowConnects.load(), cutOff.load(), seconds, latencies.size(), failures, at(0.5), at(0.99),
                latencies.empty() ? 0.0 : latencies.back());
    return 0;
}

int runFlood() {
    Connection c;
    if (!c.open()) {
        std::printf("flood: no connection\n");
        return 1;
    }
    std::string lines = "GET " + gPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    long long sent = 0, linesSent = 0;
    auto start = Clock::now();
    std::string block;
    for (int i = 0; i < 1000; ++i) block += "X-Flood: " + std::to_string(i) + "\r\n";
    bool stopped = !c.send(lines);
    for (; !stopped && linesSent < 4'000'000 && secondsSince(start) < kMaxSeconds; linesSent += 1000) {
        if (!c.send(block)) stopped = true;
        else sent += static_cast<long long>(block.size());
        if (c.closedWithin(0) || c.answered()) stopped = true;
    }
    if (!stopped) c.send("\r\n");
    int status = c.readAnswer();
    std::printf("flood: %lld header lines (%lld bytes) sent before the host %s; answer %d, after %.2f s\n", linesSent,
                sent, stopped ? "stopped reading" : "read them all", status, secondsSince(start));
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: tovalinn_webhost_load --port N keepalive|slow|parallel|flood [--clients N] [--seconds S] "
                         "[--path P]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string mode;
    int clients = -1;
    double seconds = 3;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--port" && hasValue) gPort = std::atoi(argv[++i]);
        else if (a == "--clients" && hasValue) clients = std::atoi(argv[++i]);
        else if (a == "--seconds" && hasValue) seconds = std::atof(argv[++i]);
        else if (a == "--path" && hasValue) gPath = argv[++i];
        else if (a == "keepalive" || a == "slow" || a == "parallel" || a == "flood") mode = a;
        else return usage();
    }
    if (gPort <= 0 || gPort > 65535 || mode.empty() || gPath.empty() || gPath[0] != '/') return usage();
    if (clients < 0) clients = mode == "slow" ? 14 : 50;
    clients = std::clamp(clients, 1, kMaxClients);
    seconds = std::clamp(seconds, 0.5, kMaxSeconds);
    signal(SIGPIPE, SIG_IGN);
    gContext = SSL_CTX_new(TLS_client_method());  // measuring only: the host's certificate is not checked
    if (mode == "keepalive") return runKeepAlive(seconds);
    if (mode == "parallel") return runParallel(clients, seconds);
    if (mode == "flood") return runFlood();
    return runSlow(clients, seconds);
}
