#pragma once
// What the web tests share: a throwaway certificate authority made with the openssl tool, the
// game's web host running in this process on 127.0.0.1 (any free port), and the game's web
// settings pointed at it. Nothing here talks to anything but the loopback address.

#include "TestSupport.h"
#include "WebHostServer.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/web/WebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tov::test {

/// Keys and certificates made for this test run.
struct TestPki {
    TempDir dir;
    std::string caCert;          // the authority the game is told to trust
    std::string serverCert, serverKey;       // signed by it, for 127.0.0.1
    std::string wrongNameCert, wrongNameKey; // signed by it, for another host name only
    std::string selfSignedCert, selfSignedKey; // for 127.0.0.1, signed by nobody we trust
    bool ok = false;

    TestPki() {
        const std::string d = dir.path() + "/";
        caCert = d + "ca.pem";
        serverCert = d + "server.pem", serverKey = d + "server.key";
        wrongNameCert = d + "wrongname.pem", wrongNameKey = d + "wrongname.key";
        selfSignedCert = d + "selfsigned.pem", selfSignedKey = d + "selfsigned.key";
        dir.write("server.ext", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n");
        dir.write("wrongname.ext", "subjectAltName=DNS:elsewhere.test\nbasicConstraints=CA:FALSE\n"
                                   "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n");
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        const std::string quiet = " >>" + d + "openssl.log 2>&1";
        const std::vector<std::string> commands = {
            "openssl req -x509" + ec + " -keyout " + d + "ca.key -out " + caCert +
                " -days 2 -subj '/CN=Tovalinn Test Authority'"
                " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign",
            "openssl req" + ec + " -keyout " + serverKey + " -out " + d + "server.csr -subj '/CN=127.0.0.1'",
            "openssl x509 -req -in " + d + "server.csr -CA " + caCert + " -CAkey " + d +
                "ca.key -CAcreateserial -days 2 -out " + serverCert + " -extfile " + d + "server.ext",
            "openssl req" + ec + " -keyout " + wrongNameKey + " -out " + d + "wrongname.csr -subj '/CN=elsewhere.test'",
            "openssl x509 -req -in " + d + "wrongname.csr -CA " + caCert + " -CAkey " + d +
                "ca.key -CAcreateserial -days 2 -out " + wrongNameCert + " -extfile " + d + "wrongname.ext",
            "openssl req -x509" + ec + " -keyout " + selfSignedKey + " -out " + selfSignedCert +
                " -days 2 -subj '/CN=127.0.0.1' -addext subjectAltName=IP:127.0.0.1",
        };
        ok = true;
        for (const auto& c : commands)
            if (std::system((c + quiet).c_str()) != 0) ok = false;
    }

    /// One set per test process (each test runs in its own process under ctest).
    static const TestPki& get() {
        static TestPki pki;
        return pki;
    }
};

/// The game's web host serving in a thread of this process.
class LocalHost {
public:
    /// `adjust` may change the host's settings (limits, level ids) before it opens.
    LocalHost(const std::string& cert, const std::string& key, const std::string& announcementsText,
              const std::function<void(webhost::ServerConfig&)>& adjust = {})
        : dir_() {
        webhost::ServerConfig config;
        config.certFile = cert;
        config.keyFile = key;
        config.announcementsFile = announcementsFile();
        config.dbFile = dir_.path() + "/playstats.db";
        config.port = 0;
        if (adjust) adjust(config);
        setAnnouncements(announcementsText);
        server_ = std::make_unique<webhost::WebHostServer>(config);
        server_->setAccessLog([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            accessLog_.push_back(line);
        });
        std::string error;
        if (server_->open(error) != webhost::OpenFailure::None) {
            ADD_FAILURE() << "the test web host did not start: " << error;
            return;
        }
        thread_ = std::thread([this] { server_->run(); });
    }
    ~LocalHost() {
        if (server_) server_->stop();
        if (thread_.joinable()) thread_.join();
    }

    int port() const { return server_->port(); }
    std::string dbFile() const { return dir_.path() + "/playstats.db"; }
    std::string address() const { return "https://127.0.0.1:" + std::to_string(server_->port()) + "/"; }
    std::string announcementsFile() const { return dir_.path() + "/announcements.json"; }
    void setAnnouncements(const std::string& text) const { dir_.write("announcements.json", text); }
    const webhost::StatsStore& stats() const { return server_->stats(); }
    std::vector<std::string> accessLog() const {
        std::lock_guard lock(mutex_);
        return accessLog_;
    }

private:
    TempDir dir_;
    std::unique_ptr<webhost::WebHostServer> server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> accessLog_;
};

/// The game's web settings for one test: fresh stored settings in memory, no environment
/// overrides, the test authority trusted and nothing else.
class WebSettings {
public:
    explicit WebSettings(const std::string& caFile) {
        for (const char* name : {WebRequest::ENV_HOST, WebRequest::ENV_CA_FILE}) {
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
            ::unsetenv(name);
        }
        Prefs::store().openInMemory();
        WebRequest::setCaFile(caFile);
        Log::setStderrEnabled(false);
    }
    ~WebSettings() {
        WebRequest::setCaFile("");
        ::unsetenv(WebRequest::ENV_HOST);
        for (auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
        Log::setStderrEnabled(true);
    }
    /// Points the game at `address` through the environment (survives Prefs::deleteAll).
    void useHost(const std::string& address) const { ::setenv(WebRequest::ENV_HOST, address.c_str(), 1); }

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

/// Steps `engine` (0.02 s frames) until `done` holds; false when that takes more than
/// `seconds` of real time.
inline bool stepUntil(Engine& engine, const std::function<bool()>& done, double seconds = 5.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine.step(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace tov::test
