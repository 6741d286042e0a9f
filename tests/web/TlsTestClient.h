#pragma once
// A raw TLS client for the web host's tests: it writes exactly the bytes a test gives it (broken
// request heads, pipelined requests, a byte at a time) and reads exactly what comes back, each
// step bounded by a deadline so a host that hangs fails the test instead of holding it.
// Only ever connects to 127.0.0.1.

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace tov::test {

/// One HTTP answer as read off the wire.
struct RawResponse {
    int status = 0;
    std::string reason;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    std::string header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

class TlsTestClient {
public:
    using Clock = std::chrono::steady_clock;

    TlsTestClient() = default;
    ~TlsTestClient() { close(); }
    TlsTestClient(const TlsTestClient&) = delete;
    TlsTestClient& operator=(const TlsTestClient&) = delete;

    /// TCP connection to 127.0.0.1:port (no TLS yet).
    bool connectTcp(int port) {
        close();
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return false;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close();
            return false;
        }
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        return true;
    }

    /// TLS handshake on the connection (the host's certificate is not checked: tests of the
    /// host's HTTP handling only).
    bool handshake(double seconds = 2.0) {
        if (fd_ < 0) return false;
        ctx_ = SSL_CTX_new(TLS_client_method());
        ssl_ = SSL_new(ctx_);
        SSL_set_fd(ssl_, fd_);
        auto deadline = after(seconds);
        for (;;) {
            int r = SSL_connect(ssl_);
            if (r == 1) return true;
            if (!waitFor(SSL_get_error(ssl_, r), deadline)) return false;
        }
    }

    bool connect(int port, double seconds = 2.0) { return connectTcp(port) && handshake(seconds); }

    /// Writes all of `bytes`; false when the host closed or did not take them in time.
    bool send(const std::string& bytes, double seconds = 2.0) {
        if (!ssl_) return false;
        auto deadline = after(seconds);
        size_t done = 0;
        while (done < bytes.size()) {
            int r = SSL_write(ssl_, bytes.data() + done, static_cast<int>(bytes.size() - done));
            if (r > 0) {
                done += static_cast<size_t>(r);
                continue;
            }
            if (!waitFor(SSL_get_error(ssl_, r), deadline)) return false;
        }
        return true;
    }

    /// Reads one answer (head and a body of Content-Length bytes); nothing when none came in time.
    std::optional<RawResponse> readResponse(double seconds = 2.0) {
        auto deadline = after(seconds);
        size_t headEnd;
        while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos)
            if (!fill(deadline)) return std::nullopt;
        RawResponse r;
        std::string head = buffer_.substr(0, headEnd);
        size_t lineEnd = head.find("\r\n");
        std::string statusLine = head.substr(0, lineEnd);
        if (statusLine.rfind("HTTP/1.1 ", 0) != 0 || statusLine.size() < 12) return std::nullopt;
        r.status = std::stoi(statusLine.substr(9, 3));
        r.reason = statusLine.size() > 13 ? statusLine.substr(13) : "";
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t end = head.find("\r\n", pos);
            if (end == std::string::npos) end = head.size();
            std::string line = head.substr(pos, end - pos);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                size_t v = line.find_first_not_of(' ', colon + 1);
                r.headers[name] = v == std::string::npos ? "" : line.substr(v);
            }
            pos = end + 2;
        }
        buffer_.erase(0, headEnd + 4);
        size_t length = r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
        while (buffer_.size() < length)
            if (!fill(deadline)) return std::nullopt;
        r.body = buffer_.substr(0, length);
        buffer_.erase(0, length);
        return r;
    }

    /// True when the host ends the connection (close or reset) within `seconds` and sends
    /// nothing more before that.
    bool closedByHost(double seconds = 2.0) {
        auto deadline = after(seconds);
        while (buffer_.empty()) {
            if (!fill(deadline)) return peerClosed_;
        }
        return false;  // it sent more bytes
    }

    /// Before any handshake: true when the host ends the bare TCP connection within `seconds`.
    bool tcpClosedByHost(double seconds) {
        auto deadline = after(seconds);
        for (;;) {
            char byte;
            ssize_t n = ::recv(fd_, &byte, 1, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return true;
            if (n > 0) return false;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left));
        }
    }

    /// Whether the last failed read or write saw the host end the connection (not a timeout).
    bool peerClosed() const { return peerClosed_; }

    void close() {
        if (ssl_) SSL_free(ssl_);
        if (ctx_) SSL_CTX_free(ctx_);
        if (fd_ >= 0) ::close(fd_);
        ssl_ = nullptr;
        ctx_ = nullptr;
        fd_ = -1;
        buffer_.clear();
        peerClosed_ = false;
    }

private:
    static Clock::time_point after(double seconds) {
        return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }

    /// Waits until the socket is ready for what OpenSSL asked for; false on an error, a close or the deadline.
    bool waitFor(int sslError, Clock::time_point deadline) {
        short events;
        if (sslError == SSL_ERROR_WANT_READ) events = POLLIN;
        else if (sslError == SSL_ERROR_WANT_WRITE) events = POLLOUT;
        else {
            peerClosed_ = true;  // closed, reset or a TLS alert
            ERR_clear_error();
            return false;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd_, events, 0};
        return ::poll(&p, 1, static_cast<int>(left)) > 0;
    }

    bool fill(Clock::time_point deadline) {
        if (!ssl_) return false;
        for (;;) {
            char chunk[16384];
            int r = SSL_read(ssl_, chunk, sizeof chunk);
            if (r > 0) {
                buffer_.append(chunk, static_cast<size_t>(r));
                return true;
            }
            if (!waitFor(SSL_get_error(ssl_, r), deadline)) return false;
        }
    }

    int fd_ = -1;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    std::string buffer_;
    bool peerClosed_ = false;
};

} // namespace tov::test
