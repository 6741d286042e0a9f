/*
 * Serves HTTPS with one accepting thread and one detached thread per connection. open() prepares
 * the database, the TLS context, the wake pipe and the listening socket, and must succeed before
 * run(). run() accepts clients and counts them in all and per address, then hands each to
 * serveConnection(), which does the handshake, reads request heads, gets an Answer from answer()
 * and sends it. Sockets are non-blocking, and waits during a connection go through waitFor(),
 * which watches a deadline and the wake pipe together. stop() sets a flag and writes one byte to
 * that pipe, and run() returns only after the last connection has been counted out.
 */
#include "WebHostServer.h"

#include "HttpRequest.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

namespace tov::webhost {

namespace {

using Clock = std::chrono::steady_clock;

bool readFile(const std::string& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "read error";
        return false;
    }
    out = text.str();
    return true;
}

// Connection threads call this at the same time, so it uses gmtime_r with its own tm, not gmtime's
// shared one. The result is 19 characters of fixed width, so comparing two of them as text also
// orders them by time.
std::string utcNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
    return buffer;
}

/// Text fit for one line of a terminal: control bytes become '?'; cut to `limit` bytes.
std::string printable(std::string_view text, size_t limit = 400) {
    std::string out(text.substr(0, limit));
    // The cast matters where char is signed: bytes from 0x80 up would be negative, compare below
    // 0x20 and turn UTF-8 text into question marks. Escape (0x1b) is below 0x20, so terminal
    // sequences lose their lead byte.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    // Compares with the uncut text: 500 bytes at the default limit become 400 bytes and three
    // dots, while exactly 400 stay as they are.
    if (text.size() > limit) out += "...";
    return out;
}

// Peeks at the newest entry of this thread's OpenSSL error queue without removing it; empty when
// nothing is queued. The text only fits the failure at hand if the queue was cleared before the
// failing calls, as open() does.
std::string lastSslError() {
    unsigned long code = ERR_peek_last_error();
    if (!code) return {};
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return buffer;
}

// Used for status lines and, in refuse(), as the body too. A status without a case here still
// gives a well-formed status line.
const char* reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

// Takes the descriptor by reference and leaves -1 behind, so a second call does nothing and cannot
// close a number the system has since given to another socket.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

/// What a wait for a socket ended with.
enum class Wait { Ready, TimedOut, Stopped };

/// Waits until `fd` is ready for `events`, the deadline passes or the host is stopping.
Wait waitFor(int fd, short events, int wakeFd, Clock::time_point deadline) {
    for (;;) {
        // The deadline is a fixed point in time, so the time left is worked out anew on each round
        // and interrupted or early polls do not extend the wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Wait::TimedOut;
        pollfd p[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        // The cast above drops the fraction of a millisecond: with 5.6 ms left it gives 5, and the
        // added 1 makes poll sleep 6 rather than wake early and go round again. The cap of a
        // minute keeps the value within int; longer waits take several rounds.
        int n = ::poll(p, 2, static_cast<int>(std::min<long long>(left + 1, 60'000)));
        if (n < 0 && errno != EINTR) return Wait::Stopped;
        // A poll timeout or a signal decides nothing by itself; the check at the top of the loop
        // says whether the deadline has passed.
        if (n <= 0) continue;
        // Stopping is looked at before the socket, so a busy client cannot hold up the end of the
        // host. The byte in the pipe is never read, so it stays visible to every waiting thread.
        if (p[1].revents) return Wait::Stopped;
        return Wait::Ready;  // readable, writable, or an error the next call reports
    }
}

} // namespace

/// One answer of the host.
struct WebHostServer::Answer {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool close = false;  // end the connection after it

    static Answer text(int status, std::string body) {
        Answer a;
        a.status = status;
        a.body = std::move(body);
        return a;
    }
};

/// One client connection, served by its own thread.
struct WebHostServer::Connection {
    // A Connection has no destructor that releases anything: the thread body in run() frees ssl
    // and closes fd after serveConnection() returns.
    int fd = -1;
    std::string client;  // the peer's address
    // Null until serveConnection() creates it, and still null if the thread could not be started.
    SSL* ssl = nullptr;
    // May hold the start of the next request, or several whole ones, when a client sends ahead.
    std::string buffer;  // bytes read and not yet used
};

// These are compared byte for byte with the levelid parameter, so case, spaces and underscores
// count.
std::vector<std::string> ServerConfig::defaultLevelIds() {
    return {"House", "Eat Pray Hunt", "Plimsa_1", "Big Map", "North_Pole", "com.quillfen.tovalinn.westernsmall",
            "PirateBay", "com.quillfen.tovalinn.tortuga", "com.quillfen.tovalinn.rubyvillage",
            "com.quillfen.tovalinn.samurailevel", "com.quillfen.tovalinn.westerncity", "CloudsNeighborhood",
            "Christmas free", "Christmas", "Graveyard Party", "Trick or Treats"};
}


// Decodes the UTF-8 by hand, one character per round, and refuses the whole id at the first bad
// byte. The length limit counts bytes, not characters.
bool WebHostServer::acceptableLevelId(const std::string& id) {
    if (id.empty() || id.size() > MAX_LEVEL_ID_BYTES) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(id.data());
    const auto* end = p + id.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            ++p;
            continue;
        }
        int extra;
        unsigned int cp;
        // The lead byte's top bits tell how many bytes follow, and its remaining bits start the
        // code point. For C3 A9, extra is 1 and cp starts as 3; the loop below makes it 3 * 64 +
        // 0x29 = 0xE9.
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The character needs extra + 1 bytes. With E2 82 at the end of the id, two bytes are left
        // and extra is 2, so it is refused before p[2] would be read.
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Indexed by extra: the smallest code point that needs that many following bytes. It
        // refuses overlong forms, such as C0 AF, which decodes to 0x2F but should be a single
        // byte. Slot 0 is never used.
        static const unsigned int smallest[] = {0, 0x80, 0x800, 0x10000};
        // Also refuses surrogates and values past the end of Unicode. Lead bytes F5 to F7 pass the
        // mask test above and are caught here: F5 gives at least 0x140000.
        if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x80 && cp < 0xA0) return false;  // C1 control characters
        p += extra + 1;
    }
    return true;
}

std::string WebHostServer::escapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersands of inserted references are not escaped again.
    // Both quote characters are covered, which makes the result fit for quoted attributes as well
    // as for text.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}


// Only formats: the caller has already cut the entries to the page and checked that page lies
// within 1..pageCount. Level names and times are escaped; the other values are numbers.
std::string WebHostServer::statsPage(const std::vector<StatsStore::Entry>& entries, const StatsStore::Summary& totals,
                                     long long page, long long pageCount) {
    std::string page_ =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Tovalinn AR play statistics</title>\n</head>\n<body>\n<h1>Play statistics</h1>\n";
    page_ += "<p>Level starts: " + std::to_string(totals.plays) + ". Levels: " + std::to_string(totals.levels) + ".</p>\n";
    page_ += "<p>Page " + std::to_string(page) + " of " + std::to_string(pageCount) + "</p>\n";
    page_ += "<table>\n<tr><th>Level</th><th>Starts</th><th>Last start (UTC)</th></tr>\n";
    for (const auto& e : entries)
        page_ += "<tr><td>" + escapeHtml(e.level) + "</td><td>" + std::to_string(e.plays) + "</td><td>" +
                 escapeHtml(e.lastPlayed) + "</td></tr>\n";
    page_ += "</table>\n";
    // Page 1 of 3 gets only the next link, page 2 both with a bar between them, page 3 only the
    // previous one. A single page gets no link paragraph.
    if (pageCount > 1) {
        page_ += "<p>";
        if (page > 1) page_ += "<a href=\"/stats?page=" + std::to_string(page - 1) + "\">previous page</a>";
        if (page > 1 && page < pageCount) page_ += " | ";
        if (page < pageCount) page_ += "<a href=\"/stats?page=" + std::to_string(page + 1) + "\">next page</a>";
        page_ += "</p>\n";
    }
    page_ += "</body>\n</html>\n";
    return page_;
}

WebHostServer::WebHostServer(ServerConfig config) : config_(std::move(config)) {}

WebHostServer::~WebHostServer() {
    // This has to come first: if run() is under way, stop() waits for it and so for the connection
    // threads, which still use the TLS context and the wake pipe released below.
    stop();
    if (ssl_) SSL_CTX_free(ssl_);
    closeFd(listenFd_);
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
}

OpenFailure WebHostServer::open(std::string& error) {
    struct {
        const char* what;
        const std::string& path;
    } files[] = {
        {"certificate (--cert)", config_.certFile},
        {"private key (--key)", config_.keyFile},
        {"announcements (--announcements)", config_.announcementsFile},
    };
    // The files are read whole just to prove they are readable and to name the faulty one in the
    // error. The contents are dropped: OpenSSL loads the certificate and key by path below, and
    // answer() reads the announcements anew.
    for (const auto& f : files) {
        std::string content, why;
        if (f.path.empty()) {
            error = std::string("no ") + f.what + " file given";
            return OpenFailure::MissingFile;
        }
        if (!readFile(f.path, content, why)) {
            error = std::string("cannot read the ") + f.what + " file '" + f.path + "': " + why;
            return OpenFailure::MissingFile;
        }
    }
    if (!stats_.open(config_.dbFile, error)) return OpenFailure::Database;
    levelIds_ = std::unordered_set<std::string>(config_.levelIds.begin(), config_.levelIds.end());

    // Empties the queue so that lastSslError() reports a failure of the calls below and not an
    // older one.
    ERR_clear_error();
    ssl_ = SSL_CTX_new(TLS_server_method());
    if (!ssl_ || !SSL_CTX_set_min_proto_version(ssl_, TLS1_2_VERSION) ||
        SSL_CTX_use_certificate_chain_file(ssl_, config_.certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ssl_, config_.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ssl_) != 1) {
        std::string detail = lastSslError();
        error = "cannot use the certificate '" + config_.certFile + "' with the key '" + config_.keyFile + "'" +
                (detail.empty() ? "" : ": " + detail);
        // Clearing the pointer after the free keeps the destructor from freeing it again and makes
        // run() refuse to start.
        if (ssl_) SSL_CTX_free(ssl_);
        ssl_ = nullptr;
        return OpenFailure::Certificate;
    }
    SSL_CTX_set_options(ssl_, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
    SSL_CTX_set_mode(ssl_, SSL_MODE_RELEASE_BUFFERS);  // idle connections keep no record buffers
    // OpenSSL writes to the socket with write(): a peer gone mid-answer must not end the process
    ::signal(SIGPIPE, SIG_IGN);

    int wake[2];
    // Non-blocking, so a write in stop() or run() cannot hang however often stop() is called.
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return OpenFailure::Listen;
    }
    // Stored in the members at once, so the destructor closes both ends whichever return below is
    // taken.
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];

    const std::string where = "cannot listen on " + config_.bindAddress + " port " + std::to_string(config_.port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    int rc = ::getaddrinfo(config_.bindAddress.c_str(), std::to_string(config_.port).c_str(), &hints, &found);
    if (rc != 0) {
        error = where + ": " + ::gai_strerror(rc);
        return OpenFailure::Listen;
    }
    int why = 0;
    // The name may resolve to several IPv4 and IPv6 addresses; the first that can be bound and
    // listened on wins, and only that one is used. If none works, why holds the error of the last
    // one tried.
    for (addrinfo* ai = found; ai && listenFd_ < 0; ai = ai->ai_next) {
        int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0) {
            why = errno;
            continue;
        }
        // SO_REUSEADDR lets a restarted host bind over connections still in TIME_WAIT; it never
        // lets two hosts listen on one port. SO_REUSEPORT would, splitting the statistics between
        // two databases, so it is left off.
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, 511) == 0) {
            listenFd_ = fd;
        } else {
            why = errno;
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (listenFd_ < 0) {
        error = where + (why ? std::string(": ") + std::strerror(why) : std::string());
        return OpenFailure::Listen;
    }
    // Asks the system for the port really bound, since a configured port of 0 lets the system
    // choose. It comes in network byte order, hence ntohs.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                               : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return OpenFailure::None;
}

void WebHostServer::log(const std::string& line) const {
    // Called from the connection threads without a lock, so the callback must cope with several
    // calls at once and has to be set before run().
    if (accessLog_) accessLog_(line);
}

// Runs on many connection threads at once. config_ and levelIds_ need no lock because they are
// only read once open() is done. Paths are compared exactly.
WebHostServer::Answer WebHostServer::answer(const HttpRequest& request) {
    if (request.path == "/announcements.json") {
        std::string body, why;
        // The file was readable in open() but may have gone since; only this request fails then,
        // and the next one tries again.
        if (!readFile(config_.announcementsFile, body, why)) return Answer::text(503, "announcements unavailable\n");
        Answer a = Answer::text(200, std::move(body));
        a.contentType = "application/json; charset=utf-8";
        a.headers.emplace_back("Cache-Control", "no-cache");
        return a;
    }
    if (request.path == "/playstats.php") {
        const std::string* id = request.param("levelid");
        if (!id) return Answer::text(400, "missing levelid\n");
        // Checked ahead of the list, so an id that is too long or malformed is refused even when
        // the operator's own list contains it.
        if (!acceptableLevelId(*id)) return Answer::text(400, "bad levelid\n");
        if (!levelIds_.count(*id)) return Answer::text(400, "unknown levelid\n");
        std::string error;
        // The answer is "OK" only after the store has reported success; a failed write gives 500
        // and a log line with the cause.
        if (!stats_.record(*id, utcNow(), error)) {
            log("cannot record a start of '" + printable(*id) + "': " + error);
            return Answer::text(500, "not recorded\n");
        }
        // No newline here, unlike the error texts: the body is exactly these two bytes.
        return Answer::text(200, "OK");
    }
    if (request.path == "/stats") {
        long long page = 1;
        if (const std::string* text = request.param("page")) {
            // The whole text must be a number: "12x" stops early and fails the end test, "+3" and
            // an empty value do not parse, and a number too large for long long sets ec.
            auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), page);
            if (text->empty() || ec != std::errc() || end != text->data() + text->size() || page < 1)
                return Answer::text(400, "bad page\n");
        }
        StatsStore::Summary totals = stats_.summary();
        // Division rounded up: 100 levels give 149 / 50 = 2 pages, 101 give 150 / 50 = 3. An empty
        // store still has one page, so /stats does not answer 404 before the first start.
        long long pageCount = std::max(1LL, (totals.levels + STATS_ROWS_PER_PAGE - 1) / STATS_ROWS_PER_PAGE);
        // Must come before the offset is computed: with page no larger than pageCount, (page - 1)
        // * 50 cannot overflow. Page 3 of 101 levels asks for the rows from position 100.
        if (page > pageCount) return Answer::text(404, "no such page\n");
        Answer a = Answer::text(
            200, statsPage(stats_.entries((page - 1) * STATS_ROWS_PER_PAGE, STATS_ROWS_PER_PAGE), totals, page, pageCount));
        a.contentType = "text/html; charset=utf-8";
        a.headers.emplace_back("Cache-Control", "no-cache");
        a.headers.emplace_back("X-Content-Type-Options", "nosniff");
        // The page is plain text, a table and links, so it needs no scripts, styles or images, and
        // the browser is told to load none. Adding any of these means changing this header.
        a.headers.emplace_back("Content-Security-Policy", "default-src 'none'");
        return a;
    }
    return Answer::text(404, "not found\n");
}

// Every return ends the connection, but releases nothing: the thread body in run() does that. The
// lambdas below share c, and the caller's thread is the only one to touch it.
void WebHostServer::serveConnection(Connection& c) {
    int one = 1;
    ::setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // answers go out at once, not after a delayed ACK
    c.ssl = SSL_new(ssl_);
    if (!c.ssl || SSL_set_fd(c.ssl, c.fd) != 1) return;

    // Waits for what the last TLS call asked for; anything but Ready ends the connection.
    auto waitTls = [&](int result, Clock::time_point deadline) {
        // SSL_get_error also looks at this thread's error queue, which is why each TLS call here
        // is preceded by ERR_clear_error. TLS may need to write during a read or read during a
        // write, so the direction comes from OpenSSL and not from the caller.
        switch (SSL_get_error(c.ssl, result)) {
        case SSL_ERROR_WANT_READ: return waitFor(c.fd, POLLIN, wakeRead_, deadline);
        case SSL_ERROR_WANT_WRITE: return waitFor(c.fd, POLLOUT, wakeRead_, deadline);
        default: ERR_clear_error(); return Wait::Stopped;  // closed, reset or broken TLS
        }
    };
    auto send = [&](const std::string& bytes) {
        // One deadline for the whole answer: a client that takes it in small sips does not gain
        // time with each of them.
        auto deadline = Clock::now() + config_.writeTimeout;
        for (size_t done = 0; done < bytes.size();) {
            ERR_clear_error();
            // After a wait the call is repeated with the same pointer and length, because done has
            // not moved; OpenSSL requires that of a retried write.
            int n = SSL_write(c.ssl, bytes.data() + done, static_cast<int>(bytes.size() - done));
            if (n > 0) done += static_cast<size_t>(n);
            else if (waitTls(n, deadline) != Wait::Ready) return false;
        }
        return true;
    };
    // Ends the conversation: close_notify and FIN, then what the client still sends is read and
    // dropped for a moment, so that closing over unread bytes does not reset the connection
    // before the client has read our last answer.
    auto finish = [&] {
        ERR_clear_error();
        SSL_shutdown(c.ssl);
        ::shutdown(c.fd, SHUT_WR);
        // Two limits, 200 ms and 64 KiB, keep a client that goes on sending from holding the
        // thread. The bytes are read raw, without decrypting, since nobody looks at them.
        auto deadline = Clock::now() + std::chrono::milliseconds(200);
        char sink[4096];
        for (size_t dropped = 0; dropped < 65536 && waitFor(c.fd, POLLIN, wakeRead_, deadline) == Wait::Ready;) {
            ssize_t n = ::read(c.fd, sink, sizeof sink);
            if (n <= 0) break;
            dropped += static_cast<size_t>(n);
        }
    };
    // For heads that never became a usable request. It always closes, so no attempt is made to
    // find where a next request would begin.
    auto refuse = [&](int status, std::string_view requestLine) {
        std::string body = std::string(reasonPhrase(status)) + "\n";
        send("HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
             "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\nConnection: close\r\n\r\n" + body);
        log(printable(requestLine) + " " + std::to_string(status));
        finish();
    };

    // the handshake must be over within the request time
    auto deadline = Clock::now() + config_.requestTimeout;
    // Non-blocking handshake: each round carries it as far as the bytes at hand allow, and all
    // rounds share the one deadline.
    for (;;) {
        ERR_clear_error();
        int r = SSL_accept(c.ssl);
        if (r == 1) break;
        if (waitTls(r, deadline) != Wait::Ready) return;
    }

    HeadScanner scanner({config_.maxHeadBytes, config_.maxHeaderLines});
    for (int served = 0;;) {
        // the next request head: any time up to the idle time for its first byte, then the
        // request time for the whole of it, however the bytes trickle in
        const auto idleDeadline = Clock::now() + config_.idleTimeout;
        // True at once when a pipelined request has already begun in the buffer; then the request
        // time applies from the start and not the idle time.
        bool started = scanner.started(c.buffer);
        auto headDeadline = Clock::now() + config_.requestTimeout;
        // Scans before reading, because a complete request may already be in the buffer and the
        // client may send nothing more until it is answered.
        HeadScanner::State state = scanner.scan(c.buffer);
        while (state == HeadScanner::State::NeedMore) {
            char chunk[4096];
            ERR_clear_error();
            int n = SSL_read(c.ssl, chunk, sizeof chunk);
            if (n > 0) {
                c.buffer.append(chunk, static_cast<size_t>(n));
                // Only the first byte moves the deadline. With the default times, a first byte
                // after 4 s leaves the head until second 9, and later bytes add nothing.
                if (!started && scanner.started(c.buffer)) {
                    started = true;
                    headDeadline = Clock::now() + config_.requestTimeout;
                }
                state = scanner.scan(c.buffer);
                continue;
            }
            Wait w = waitTls(n, started ? headDeadline : idleDeadline);
            // Only a client that has begun a request is told 408; one that stayed silent has asked
            // nothing and just gets the connection ended.
            if (w == Wait::TimedOut && started) return refuse(408, c.buffer.substr(0, c.buffer.find("\r\n")));
            if (w != Wait::Ready) {
                if (w == Wait::TimedOut) finish();  // idle: say goodbye properly
                return;
            }
        }
        // rest, requestLine and head are views into c.buffer, so the buffer must not change until
        // this request has been answered.
        std::string_view rest(c.buffer);
        rest.remove_prefix(scanner.headBegin());
        std::string_view requestLine = rest.substr(0, rest.find("\r\n"));
        if (state == HeadScanner::State::Malformed) return refuse(400, requestLine);
        if (state == HeadScanner::State::TooLarge) return refuse(431, requestLine);

        HttpRequest request;
        std::string_view head(c.buffer.data() + scanner.headBegin(), scanner.headEnd() - scanner.headBegin() - 2);
        if (int status = parseRequestHead(head, request)) return refuse(status, requestLine);
        Answer a;
        if (request.method == "GET" || request.method == "HEAD") {
            a = answer(request);
        } else {
            a = Answer::text(405, "only GET and HEAD\n");
            a.headers.emplace_back("Allow", "GET, HEAD");
        }
        ++served;
        // The answer itself announces the end: with the default limit the 1000th one says close. A
        // stop request is noticed here too, so a client sending without pause cannot keep the host
        // alive.
        const bool close =
            a.close || !request.keepAlive || served >= config_.maxRequestsPerConnection || stopRequested_;
        std::string bytes = "HTTP/1.1 " + std::to_string(a.status) + " " + reasonPhrase(a.status) +
                            "\r\nContent-Type: " + a.contentType + "\r\nContent-Length: " +
                            std::to_string(a.body.size()) + "\r\n";
        for (const auto& [name, value] : a.headers) bytes += name + ": " + value + "\r\n";
        bytes += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        // HEAD goes through the same code as GET and keeps the Content-Length of the full body;
        // only the body is left out.
        if (request.method != "HEAD") bytes += a.body;
        // Logged before sending, so the line appears even when the client is gone by then.
        log(request.method + " " + printable(request.target) + " " + std::to_string(a.status));
        if (!send(bytes)) return;
        if (close) return finish();
        // pipelined requests behind this one are answered in order
        c.buffer.erase(0, scanner.headEnd());
        // Must follow the erase: the scanner's positions refer to the bytes just dropped.
        scanner.reset();
    }
}

void WebHostServer::connectionEnded(const std::string& client) {
    std::lock_guard lock(connectionsMutex_);
    // Drops the address at zero, so the map holds only clients with open connections and does not
    // grow with every address ever seen.
    if (--connectionsPerClient_[client] <= 0) connectionsPerClient_.erase(client);
    --openConnections_;
    // Notified with the mutex still held: run() cannot get past its wait, and the host cannot be
    // destroyed, while this call is still using the condition variable.
    connectionsDone_.notify_all();
}

// Works once per host, since stopRequested_ is never cleared. If stop() came first, the loop is
// skipped and the result is still true; false means a missing open() or a failed poll.
bool WebHostServer::run() {
    if (listenFd_ < 0 || !ssl_) return false;
    runStarted_ = true;
    bool ok = true;
    while (!stopRequested_) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (p[1].revents) break;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        // The client may vanish between poll and accept. As the listening socket is non-blocking,
        // that gives an error and another round instead of a blocked loop.
        int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // out of descriptors or memory: give the open connections a moment to end
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // Stays "?" when the address cannot be written out; such peers share one count.
        char text[INET6_ADDRSTRLEN] = "?";
        if (peer.ss_family == AF_INET)
            ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
        else if (peer.ss_family == AF_INET6)
            ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr, text, sizeof text);
        std::string client = text;
        {
            std::lock_guard lock(connectionsMutex_);
            int& fromClient = connectionsPerClient_[client];
            if (openConnections_ >= config_.maxConnections || fromClient >= config_.maxConnectionsPerClient) {
                // The lookup above created the entry; a refused client without connections must
                // not leave it behind. The reference is dead after the erase.
                if (fromClient == 0) connectionsPerClient_.erase(client);
                ::close(fd);  // no room: the client learns it at once
                continue;
            }
            // Counted before the thread exists, so a burst of clients cannot slip past the limits
            // and the wait at the end cannot miss a thread that is just starting.
            // connectionEnded() takes both counts back.
            ++fromClient;
            ++openConnections_;
        }
        auto* c = new Connection{fd, std::move(client), nullptr, {}};
        struct Start {
            WebHostServer* host;
            Connection* connection;
        };
        auto* start = new Start{this, c};
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        // Nobody joins these threads; openConnections_ is what tells run() that they are done.
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        // At the default limit of 512 connections the stacks come to 128 MiB of address space at
        // most. Large local buffers in serveConnection() have to fit in this size.
        pthread_attr_setstacksize(&attributes, 256 * 1024);
        pthread_t thread;
        auto body = [](void* arg) -> void* {
            auto* s = static_cast<Start*>(arg);
            Connection* connection = s->connection;
            WebHostServer* host = s->host;
            delete s;
            host->serveConnection(*connection);
            // The TLS object goes first, while its socket is still open. SSL_set_fd does not hand
            // over the descriptor, so it is closed separately.
            if (connection->ssl) SSL_free(connection->ssl);
            closeFd(connection->fd);
            // Taken out because the Connection is deleted before its address is needed for the
            // count.
            std::string client = std::move(connection->client);
            delete connection;
            host->connectionEnded(client);  // the last use of the host: run() may return after it
            return nullptr;
        };
        // Without a thread, start and c still belong to this loop, and the count must be taken
        // back or run() would wait for ever at its end.
        if (pthread_create(&thread, &attributes, body, start) != 0) {
            delete start;
            closeFd(c->fd);
            connectionEnded(c->client);
            delete c;
        }
        pthread_attr_destroy(&attributes);
    }
    // the connections end too, at their next wait
    stopRequested_ = true;
    // Needed when the loop ended by a failed poll and nobody has called stop(): without the byte,
    // the connections would sleep until their own deadlines.
    char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeWrite_, &byte, 1);
    {
        std::unique_lock lock(connectionsMutex_);
        connectionsDone_.wait(lock, [this] { return openConnections_ == 0; });
    }
    // The last use of a member: from here stop() may return and the host be destroyed, so only the
    // local ok is touched afterwards.
    runEnded_ = true;
    return ok;
}

// May be called repeatedly. It must not be called from the access log callback or from run()'s own
// thread while run() is active, because it would wait for the very thread it is blocking.
void WebHostServer::stop() {
    stopRequested_ = true;
    if (wakeWrite_ >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t written = ::write(wakeWrite_, &byte, 1);
    }
    // Nothing to wait for yet; the flag and the byte stay, so a later run() ends straight away.
    if (!runStarted_) return;
    while (!runEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

} // namespace tov::webhost
