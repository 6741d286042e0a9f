#include "WebHostServer.h"

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

namespace tov::webhost {

namespace {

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

std::string utcNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
    return buffer;
}

/// A request target fit for one line of a terminal: control bytes become '?'.
std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

std::string lastSslError() {
    unsigned long code = ERR_peek_last_error();
    if (!code) return {};
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return buffer;
}

void plainText(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain; charset=utf-8");
}

} // namespace

WebHostServer::WebHostServer(ServerConfig config) : config_(std::move(config)) {}

WebHostServer::~WebHostServer() { stop(); }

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
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        static const unsigned int smallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x80 && cp < 0xA0) return false;  // C1 control characters
        p += extra + 1;
    }
    return true;
}

std::string WebHostServer::escapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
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

std::string WebHostServer::statsPage(const std::vector<StatsStore::Entry>& entries) {
    long long total = 0;
    for (const auto& e : entries) total += e.plays;
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Tovalinn AR play statistics</title>\n</head>\n<body>\n<h1>Play statistics</h1>\n";
    page += "<p>Level starts: " + std::to_string(total) + ". Levels: " + std::to_string(entries.size()) + ".</p>\n";
    page += "<table>\n<tr><th>Level</th><th>Starts</th><th>Last start (UTC)</th></tr>\n";
    for (const auto& e : entries)
        page += "<tr><td>" + escapeHtml(e.level) + "</td><td>" + std::to_string(e.plays) + "</td><td>" +
                escapeHtml(e.lastPlayed) + "</td></tr>\n";
    page += "</table>\n</body>\n</html>\n";
    return page;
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

    ERR_clear_error();
    server_ = std::make_unique<httplib::SSLServer>(config_.certFile.c_str(), config_.keyFile.c_str());
    if (!server_->is_valid()) {
        std::string detail = lastSslError();
        error = "cannot use the certificate '" + config_.certFile + "' with the key '" + config_.keyFile + "'" +
                (detail.empty() ? "" : ": " + detail);
        server_.reset();
        return OpenFailure::Certificate;
    }
    SSL_CTX_set_min_proto_version(server_->ssl_context(), TLS1_2_VERSION);
    server_->set_payload_max_length(4096);
    server_->set_read_timeout(5, 0);
    server_->set_write_timeout(5, 0);
    installRoutes();

    errno = 0;
    if (config_.port == 0) {
        port_ = server_->bind_to_any_port(config_.bindAddress);
    } else {
        port_ = server_->bind_to_port(config_.bindAddress, config_.port) ? config_.port : -1;
    }
    if (port_ <= 0) {
        int why = errno;
        error = "cannot listen on " + config_.bindAddress + " port " + std::to_string(config_.port) +
                (why ? std::string(": ") + std::strerror(why) : std::string());
        server_.reset();
        port_ = 0;
        return OpenFailure::Listen;
    }
    return OpenFailure::None;
}

void WebHostServer::installRoutes() {
    server_->Get(R"(/announcements\.json)", [this](const httplib::Request&, httplib::Response& res) {
        std::string body, why;
        if (!readFile(config_.announcementsFile, body, why)) {
            plainText(res, 503, "announcements unavailable\n");
            return;
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_content(body, "application/json; charset=utf-8");
    });

    server_->Get(R"(/playstats\.php)", [this](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_param("levelid")) {
            plainText(res, 400, "missing levelid\n");
            return;
        }
        const std::string id = req.get_param_value("levelid");
        if (!acceptableLevelId(id)) {
            plainText(res, 400, "bad levelid\n");
            return;
        }
        std::string error;
        if (!stats_.record(id, utcNow(), error)) {
            if (accessLog_) accessLog_("cannot record a start of '" + printable(id) + "': " + error);
            plainText(res, 500, "not recorded\n");
            return;
        }
        plainText(res, 200, "OK");
    });

    server_->Get("/stats", [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-cache");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Content-Security-Policy", "default-src 'none'");
        res.set_content(statsPage(stats_.entries()), "text/html; charset=utf-8");
    });

    server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (accessLog_) accessLog_(req.method + " " + printable(req.target) + " " + std::to_string(res.status));
    });
}

bool WebHostServer::run() {
    if (!server_) return false;
    runStarted_ = true;
    if (stopRequested_) {
        runEnded_ = true;
        return true;
    }
    bool ok = server_->listen_after_bind();
    runEnded_ = true;
    return ok || stopRequested_;
}

void WebHostServer::stop() {
    stopRequested_ = true;
    if (!server_ || !runStarted_) return;
    bool stopped = false;
    while (!runEnded_) {
        // the accept loop may not have begun yet: stop it as soon as it runs
        if (!stopped && server_->is_running()) {
            server_->stop();
            stopped = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace tov::webhost
