// The web host's limits as a public server: what it does with oversized, malformed, slow,
// pipelined and ranged requests, how many connections one client may hold, and which level ids
// it counts. Every test talks raw TLS to the host on 127.0.0.1 with short timeouts.

#include "StatsStore.h"
#include "TlsTestClient.h"
#include "WebTestSupport.h"
#include "menu/LevelCatalogue.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace tov {
namespace {

using test::LocalHost;
using test::RawResponse;
using test::TestPki;
using test::TlsTestClient;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Apart from the check of the default level ids, each test here starts its own host inside the
// test process, drives it with one or more TLS clients and checks the status, the headers or body,
// and whether the host hung up. A callback given to makeHost changes the configuration before the
// host runs, so a test can shorten a timeout, lower a cap or prepare a database. Tables of cases
// hold the input beside the expected answer. Tests that touch level starts also look into the
// host's statistics, because a refused request must leave no trace there.
const std::string kAnnouncements = R"({"announcements": []})";

// Builds a complete GET head. The last "\r\n" is the blank line that ends it, so every line in
// `extraHeaders` must bring its own "\r\n"; without one, the blank line would be used up as that
// header's line end and the host would keep waiting for more.
std::string request(const std::string& target, const std::string& extraHeaders = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// `adjust` gets the configuration before the host starts serving; left out, the defaults stay in
// force. The returned host lives as long as the test's local variable, and clients connect to the
// port it reports.
LocalHost makeHost(const std::function<void(webhost::ServerConfig&)>& adjust = {}) {
    return LocalHost(TestPki::get().serverCert, TestPki::get().serverKey, kAnnouncements, adjust);
}

// Counts matches that do not overlap: each search resumes after the whole of the last match, so
// "aaa" holds "aa" once. `part` must not be empty, since the search would then stay at the same
// place for ever.
int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

TEST(WebHostLimits, OversizedRequestHeadsAreRefusedWith431AndClosed) {
    ASSERT_TRUE(TestPki::get().ok);
    LocalHost host = makeHost();  // the default limits: 100 header lines, 16384 bytes of head
    // Makes `n` headers with distinct names, so a refusal cannot come from a repeated name. Eighty
    // lines of 250 bytes are about 265 bytes each with name and line end, 21190 in all: over the
    // byte limit while well under the line limit. A hundred one-byte lines are the reverse, 101
    // lines with Host but under 2 KB.
    auto lines = [](int n, size_t valueBytes) {
        std::string text;
        for (int i = 0; i < n; ++i) text += "X-Filler-" + std::to_string(i) + ": " + std::string(valueBytes, 'v') + "\r\n";
        return text;
    };
    struct Case {
        std::string name, extraHeaders;
        int status;
    } cases[] = {
        {"the most header lines allowed", lines(99, 1), 200},  // with Host: 100
        {"one header line too many", lines(100, 1), 431},
        {"four thousand header lines", lines(4000, 1), 431},
        {"one header of 20000 bytes", lines(1, 20000), 431},
        {"eighty lines of 250 bytes", lines(80, 250), 431},
    };
    for (const auto& c : cases) {
        TlsTestClient client;
        ASSERT_TRUE(client.connect(host.port())) << c.name;
        // The result of the send is left unchecked on purpose: the host may refuse and close
        // before it has taken in the whole of a large head, which can make the send fail although
        // the behaviour is right. The answer decides the case.
        client.send(request("/announcements.json", c.extraHeaders));
        auto answer = client.readResponse();
        ASSERT_TRUE(answer) << c.name << ": no answer";
        EXPECT_EQ(answer->status, c.status) << c.name;
        if (c.status != 200) {
            EXPECT_EQ(answer->header("connection"), "close") << c.name;
            EXPECT_TRUE(client.closedByHost()) << c.name << ": the connection stayed open";
        }
    }
}

TEST(WebHostLimits, RequestBodiesAndOtherMethodsAreRefused) {
    ASSERT_TRUE(TestPki::get().ok);
    LocalHost host = makeHost();
    // `closes` set to true demands that the host hang up, as the rest of a refused body would
    // otherwise be read as the next request. False demands nothing about the connection. The large
    // declared body is not sent at all, so its 413 has to come from the header alone and not after
    // a wait for 100000000 bytes.
    struct Case {
        std::string name, bytes;
        int status;
        bool closes;
    } cases[] = {
        {"a body with a length", "GET /stats HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nhello", 413, true},
        {"a large declared body", "GET /stats HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000000\r\n\r\n", 413, true},
        {"a chunked body", "GET /stats HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         413, true},
        {"an empty body", "GET /stats HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", 200, false},
        {"POST", "POST /playstats.php?levelid=House HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", 405, false},
        {"DELETE", "DELETE /stats HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405, false},
    };
    for (const auto& c : cases) {
        TlsTestClient client;
        ASSERT_TRUE(client.connect(host.port())) << c.name;
        ASSERT_TRUE(client.send(c.bytes)) << c.name;
        auto answer = client.readResponse();
        ASSERT_TRUE(answer) << c.name << ": no answer";
        EXPECT_EQ(answer->status, c.status) << c.name;
        // A 405 has to name the methods that are allowed, and the host lists HEAD beside GET.
        if (c.status == 405) {
            EXPECT_EQ(answer->header("allow"), "GET, HEAD") << c.name;
        }
        if (c.closes) {
            EXPECT_TRUE(client.closedByHost()) << c.name << ": the connection stayed open";
        }
    }
    // The POST case names a real level at the counting address, so a host that counted before it
    // looked at the method would show 1 here.
    EXPECT_EQ(host.stats().plays("House"), 0);
}

TEST(WebHostLimits, MalformedRequestsAreAnswered400AndClosedAtOnce) {
    ASSERT_TRUE(TestPki::get().ok);
    LocalHost host = makeHost();  // 5 s for a request head: the answers must not wait for that
    // Each entry breaks one rule of the request syntax. The NUL case passes its length, 41,
    // because a string built from the plain literal would stop at the NUL after "GET /st"; the
    // number must follow any change to that text. The last entry is well formed but speaks another
    // version, hence 505 in place of 400.
    struct Case {
        std::string name, bytes;
        int status;
    } cases[] = {
        {"not HTTP at all", "hello there\r\n\r\n", 400},
        {"no version", "GET /stats\r\n\r\n", 400},
        {"a word too many", "GET /stats HTTP/1.1 please\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"a target that is no path", "GET stats HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"a header without a colon", "GET /stats HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n", 400},
        {"a blank before the colon", "GET /stats HTTP/1.1\r\nHost : 127.0.0.1\r\n\r\n", 400},
        {"a folded header line", "GET /stats HTTP/1.1\r\nHost: 127.0.0.1\r\nX-A: 1\r\n  2\r\n\r\n", 400},
        {"no Host", "GET /stats HTTP/1.1\r\n\r\n", 400},
        {"a bad length", "GET /stats HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: ten\r\n\r\n", 400},
        {"a bare line feed", "GET /stats HTTP/1.1\nHost: 127.0.0.1\n\n", 400},
        {"a NUL in the target", std::string("GET /st\0ats HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 41), 400},
        {"a bad percent escape", "GET /playstats.php?levelid=%G1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"HTTP/2 spoken as text", "GET /stats HTTP/2.0\r\nHost: 127.0.0.1\r\n\r\n", 505},
    };
    for (const auto& c : cases) {
        TlsTestClient client;
        ASSERT_TRUE(client.connect(host.port())) << c.name;
        // The clock starts after the handshake, so only the host's reaction is measured. The
        // answer and the close together must fit into 1.5 s, well below the time allowed for a
        // head; a host that noticed the mistake only at its deadline would fail.
        auto start = Clock::now();
        ASSERT_TRUE(client.send(c.bytes)) << c.name;
        auto answer = client.readResponse(1.5);
        ASSERT_TRUE(answer) << c.name << ": no answer within 1.5 s";
        EXPECT_EQ(answer->status, c.status) << c.name;
        EXPECT_EQ(answer->header("connection"), "close") << c.name;
        EXPECT_TRUE(client.closedByHost(1.0)) << c.name << ": the connection stayed open";
        EXPECT_LT(secondsSince(start), 1.5) << c.name;
    }
    // The case with the bad escape goes to the counting address, so this also shows that a level
    // id that cannot be decoded is not stored in some mangled form.
    EXPECT_TRUE(host.stats().entries().empty());
}

TEST(WebHostLimits, RangeRequestsGetTheWholeSmallBody) {
    ASSERT_TRUE(TestPki::get().ok);
    LocalHost host = makeHost();
    // Builds 201 overlapping ranges: "0-0", then "0-0" to "0-19" ten times over. The document is
    // 21 bytes long, so each range lies inside it and none could be turned down merely for being
    // out of bounds. Answering them part by part would make the reply many times larger than the
    // document.
    std::string manyParts = "bytes=0-0";
    for (int i = 0; i < 200; ++i) manyParts += ",0-" + std::to_string(i % 20);
    for (const std::string& range : {manyParts, std::string("bytes=0-3"), std::string("bytes=5-2"),
                                     std::string("bytes=-1,-1,-1,-1")}) {
        TlsTestClient client;
        ASSERT_TRUE(client.connect(host.port()));
        ASSERT_TRUE(client.send(request("/announcements.json", "Range: " + range + "\r\n")));
        auto answer = client.readResponse();
        ASSERT_TRUE(answer) << range;
        // Ignoring the Range header means a plain 200 with the full length, not 206 or 416, and
        // this also holds for the reversed range "5-2".
        EXPECT_EQ(answer->status, 200) << range;
        EXPECT_EQ(answer->body, kAnnouncements) << range;
        EXPECT_EQ(answer->header("content-length"), std::to_string(kAnnouncements.size())) << range;
        EXPECT_EQ(answer->header("content-type").find("multipart"), std::string::npos) << range;
    }
}

TEST(WebHostLimits, PipelinedRequestsAreAllAnsweredInOrder) {
    ASSERT_TRUE(TestPki::get().ok);
    LocalHost host = makeHost();
    TlsTestClient client;
    ASSERT_TRUE(client.connect(host.port()));
    // All five requests leave in one send before any answer is read, so the host must keep the
    // bytes that follow the first head and work through them. The stats page comes last because
    // its row for House must already show both earlier starts, which proves order of execution and
    // not just order of answers.
    ASSERT_TRUE(client.send(request("/playstats.php?levelid=House") + request("/announcements.json") +
                            request("/no/such/page") + request("/playstats.php?levelid=House") +
                            request("/stats", "Connection: close\r\n")));
    struct Expected {
        int status;
        std::string bodyPart;
    } expected[] = {{200, "OK"}, {200, kAnnouncements}, {404, ""}, {200, "OK"}, {200, "<td>House</td><td>2</td>"}};
    // Each readResponse takes one answer from the stream, so answers that came back in another
    // order would meet the wrong expectation. `&e - expected` is the index of the case, used to
    // tell the two equal ones apart in a message.
    for (const auto& e : expected) {
        auto answer = client.readResponse();
        ASSERT_TRUE(answer) << "answer " << (&e - expected) << " missing";
        EXPECT_EQ(answer->status, e.status) << (&e - expected);
        EXPECT_NE(answer->body.find(e.bodyPart), std::string::npos) << (&e - expected) << ": " << answer->body;
    }
    EXPECT_TRUE(client.closedByHost()) << "the host kept a connection the client asked to close";
    EXPECT_EQ(host.stats().plays("House"), 2);
}

TEST(WebHostLimits, AcceptedConnectionsSendWithoutDelay) {
    ASSERT_TRUE(TestPki::get().ok);
    LocalHost host = makeHost();
    TlsTestClient client;
    ASSERT_TRUE(client.connect(host.port()));
    ASSERT_TRUE(client.send(request("/announcements.json")));
    // Reading an answer first makes sure the host has accepted the connection and set its options;
    // connect alone can succeed while the connection still waits in the listen queue.
    ASSERT_TRUE(client.readResponse());
    // the host runs in this process: find its end of the connection among our descriptors
    int accepted = 0;
    // Goes through every descriptor of the process, files and pipes included. getsockname fails
    // for those that are no sockets, and they are skipped. The client's own end is passed over
    // too, since its local port is not the host's.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = std::stoi(entry.path().filename().string());
        sockaddr_in local{}, peer{};
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET) continue;
        // Both calls overwrite `length` with the size they filled in, so it is set again before
        // each use. getpeername fails on the listening socket, which shares the port but has no
        // peer.
        length = sizeof peer;
        if (ntohs(local.sin_port) != host.port() || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
            continue;  // not the host's, or its listening socket
        int noDelay = 0;
        length = sizeof noDelay;
        ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
        EXPECT_EQ(noDelay, 1) << "TCP_NODELAY is off: every answer waits for the peer's delayed ACK";
        ++accepted;
    }
    // Exactly one match is needed: with none, the loop would have checked nothing and the test
    // would pass without having seen the option.
    EXPECT_EQ(accepted, 1);
}

/// Sends `bytes` one at a time, `interval` apart, until the host answers or closes; the answer
/// (if any), whether the host closed, and when that happened.
struct SlowResult {
    std::optional<RawResponse> answer;
    bool closed = false;
    double seconds = 0;
};
// readResponse serves as the pause between bytes as well as the check for an early answer. Once
// all bytes are out the loop goes on waiting until `limit`, so a late answer is still caught.
SlowResult sendSlowly(TlsTestClient& client, const std::string& bytes, double interval, double limit) {
    SlowResult r;
    auto start = Clock::now();
    for (size_t i = 0; secondsSince(start) < limit; ++i) {
        if (i < bytes.size() && !client.send(bytes.substr(i, 1))) break;
        if ((r.answer = client.readResponse(interval))) break;
        if (client.peerClosed()) break;
    }
    // The time is taken before the extra wait of up to 0.5 s for the close, so `seconds` tells
    // when the loop ended and not when the connection was seen to be gone.
    r.seconds = secondsSince(start);
    r.closed = client.peerClosed() || client.closedByHost(0.5);
    return r;
}

TEST(WebHostLimits, SlowClientsAreCutOffAtTheirDeadline) {
    ASSERT_TRUE(TestPki::get().ok);
    LocalHost host = makeHost([](webhost::ServerConfig& c) {
        // Both deadlines are cut to 0.3 s. The upper bounds of 1.5 s below leave room for a busy
        // machine.
        c.requestTimeout = 300ms;
        c.idleTimeout = 300ms;
    });
    // TCP only, the handshake never begins
    {
        TlsTestClient client;
        ASSERT_TRUE(client.connectTcp(host.port()));
        auto start = Clock::now();
        EXPECT_TRUE(client.tcpClosedByHost(3.0)) << "the host waited for a handshake that never came";
        EXPECT_LT(secondsSince(start), 1.5);
        // The lower bound shows that the host waited for its deadline and did not simply drop the
        // connection on arrival.
        EXPECT_GT(secondsSince(start), 0.25);
    }
    // a request head at a byte every 50 ms: 80 bytes would take 4 s, the host allows 0.3 s
    {
        TlsTestClient client;
        ASSERT_TRUE(client.connect(host.port()));
        // The head is 71 bytes, so at 50 ms each it would need about 3.5 s, more than the limit of
        // 3 s, and the only possible answer is the refusal. Every byte arrives well within 0.3 s
        // of the one before, so a deadline that began again with each byte would not fire.
        SlowResult r = sendSlowly(client, request("/announcements.json", "User-Agent: slow\r\n"), 0.05, 3.0);
        ASSERT_TRUE(r.answer) << "no answer after " << r.seconds << " s";
        EXPECT_EQ(r.answer->status, 408);
        EXPECT_TRUE(r.closed);
        EXPECT_LT(r.seconds, 1.5);
    }
    // a kept-alive connection that asks for nothing more
    {
        TlsTestClient client;
        ASSERT_TRUE(client.connect(host.port()));
        ASSERT_TRUE(client.send(request("/announcements.json")));
        ASSERT_TRUE(client.readResponse());
        auto start = Clock::now();
        EXPECT_TRUE(client.closedByHost(3.0)) << "an idle connection stayed open";
        EXPECT_LT(secondsSince(start), 1.5);
    }
}

TEST(WebHostLimits, SlowClientsDoNotStopServiceForOthers) {
    ASSERT_TRUE(TestPki::get().ok);
    LocalHost host = makeHost([](webhost::ServerConfig& c) { c.maxConnectionsPerClient = 100; });
    // forty connections that finished the handshake and then send a single byte
    std::vector<std::unique_ptr<TlsTestClient>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<TlsTestClient>());
        ASSERT_TRUE(slow.back()->connect(host.port())) << i;
        // The single byte begins a request head, so the host is left in the middle of reading
        // forty requests. Handling them one after another would hold up the normal client until
        // their deadlines passed.
        ASSERT_TRUE(slow.back()->send("G")) << i;
    }
    for (int round = 0; round < 3; ++round) {
        TlsTestClient normal;
        auto start = Clock::now();
        ASSERT_TRUE(normal.connect(host.port())) << round;
        ASSERT_TRUE(normal.send(request("/announcements.json"))) << round;
        auto answer = normal.readResponse();
        ASSERT_TRUE(answer) << "no answer while slow clients hold connections (round " << round << ")";
        EXPECT_EQ(answer->status, 200);
        EXPECT_LT(secondsSince(start), 1.0);
    }
}

TEST(WebHostLimits, OneClientAddressMayHoldOnlySoManyConnections) {
    ASSERT_TRUE(TestPki::get().ok);
    LocalHost host = makeHost([](webhost::ServerConfig& c) { c.maxConnectionsPerClient = 4; });
    std::vector<std::unique_ptr<TlsTestClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<TlsTestClient>());
        ASSERT_TRUE(held.back()->connect(host.port())) << i;
    }
    TlsTestClient extra;
    // The TCP connection and the handshake are separate steps because the system can complete the
    // first before the host has seen it. The refusal shows up only when the handshake finds the
    // connection closed.
    ASSERT_TRUE(extra.connectTcp(host.port()));
    EXPECT_FALSE(extra.handshake()) << "a fifth connection from one address was served";
    EXPECT_TRUE(extra.peerClosed());
    // once one is given up, there is room again
    held.pop_back();
    bool served = false;
    for (auto start = Clock::now(); !served && secondsSince(start) < 2.0;) {
        TlsTestClient again;
        served = again.connect(host.port()) && again.send(request("/announcements.json")) && again.readResponse();
        if (!served) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(served);
}

TEST(WebHostLimits, TheDefaultLevelIdsAreTheCataloguesSceneNames) {
    std::set<std::string> catalogue;
    for (const auto& entry : levelCatalogue()) catalogue.insert(entry.sceneName);
    auto ids = webhost::ServerConfig::defaultLevelIds();
    // Comparing sets ignores order and would also hide an id listed twice; the count on the next
    // line catches that. The number has to change together with the catalogue.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), catalogue);
    EXPECT_EQ(ids.size(), 16u);
}

TEST(WebHostLimits, OnlyListedLevelIdsAreCounted) {
    ASSERT_TRUE(TestPki::get().ok);
    struct Case {
        std::string name;
        std::vector<std::string> levels;  // empty: the default list
        std::string id;
        int status;
    } cases[] = {
        {"a catalogue level", {}, "Eat Pray Hunt", 200},
        {"a level the game does not have", {}, "Nowhere", 400},
        {"a catalogue name in another case", {}, "house", 400},
        {"a listed level", {"Alpha", "Beta"}, "Beta", 200},
        {"a catalogue level not listed", {"Alpha", "Beta"}, "House", 400},
    };
    for (const auto& c : cases) {
        // A new host for each case starts with no counts, so the checks below can demand exactly
        // one entry or none.
        LocalHost host = makeHost([&](webhost::ServerConfig& config) {
            if (!c.levels.empty()) config.levelIds = c.levels;
        });
        TlsTestClient client;
        ASSERT_TRUE(client.connect(host.port())) << c.name;
        ASSERT_TRUE(client.send(request("/playstats.php?levelid=" + WebRequest::escapeQueryValue(c.id)))) << c.name;
        auto answer = client.readResponse();
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(answer->status, c.status) << c.name;
        EXPECT_EQ(host.stats().plays(c.id), c.status == 200 ? 1 : 0) << c.name;
        // Looking at the number of entries, and not only at the id asked for, also catches a
        // refused id that was stored under another spelling.
        EXPECT_EQ(host.stats().entries().size(), c.status == 200 ? 1u : 0u) << c.name;
    }
}

TEST(WebHostLimits, TheStatsPageShowsFiftyRowsAPage) {
    ASSERT_TRUE(TestPki::get().ok);
    std::vector<std::string> levels;
    // The names run from "Level 1000" to "Level 1119". With four digits throughout, their order as
    // text is also their order as numbers, so it is known which rows belong on which page.
    for (int i = 0; i < 120; ++i) levels.push_back("Level " + std::to_string(1000 + i));
    // a database the host finds on start: 120 levels started once each (one transaction, fast)
    LocalHost host = makeHost([&](webhost::ServerConfig& c) {
        c.levelIds = levels;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(c.dbFile.c_str(), &db), SQLITE_OK);
        std::string sql = "CREATE TABLE level_plays (level TEXT PRIMARY KEY NOT NULL, plays INTEGER NOT NULL,"
                          " last_played TEXT NOT NULL); BEGIN;";
        // The ids go into the SQL text unescaped, which works because the names made above contain
        // no quote.
        for (const auto& id : levels) sql += "INSERT INTO level_plays VALUES ('" + id + "', 1, '2026-01-01 00:00:00');";
        EXPECT_EQ(sqlite3_exec(db, (sql + "COMMIT;").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    });
    TlsTestClient client;
    ASSERT_TRUE(client.connect(host.port()));
    // At fifty a page, 120 levels give 50, 50 and 20 rows. The names on either side of a page
    // break are checked as present and absent, so a shift by one row fails. The first page must
    // not link to page 0, nor the last to page 4.
    struct Case {
        std::string target;
        int status, rows;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"/stats", 200, 50, {"Page 1 of 3", "href=\"/stats?page=2\"", "<td>Level 1000</td>", "<td>Level 1049</td>"},
         {"page=0", "<td>Level 1050</td>"}},
        {"/stats?page=2", 200, 50, {"Page 2 of 3", "href=\"/stats?page=1\"", "href=\"/stats?page=3\"", "<td>Level 1050</td>"},
         {"<td>Level 1049</td>", "<td>Level 1100</td>"}},
        {"/stats?page=3", 200, 20, {"Page 3 of 3", "href=\"/stats?page=2\"", "<td>Level 1119</td>"}, {"page=4"}},
        {"/stats?page=4", 404, 0, {}, {}},
        {"/stats?page=0", 400, 0, {}, {}},
        {"/stats?page=two", 400, 0, {}, {}},
    };
    for (const auto& c : cases) {
        // All cases share one connection, so the answers 404 and 400 for a bad page number must
        // leave it open, unlike the 400 for a malformed request.
        ASSERT_TRUE(client.send(request(c.target))) << c.target;
        auto answer = client.readResponse();
        ASSERT_TRUE(answer) << c.target;
        EXPECT_EQ(answer->status, c.status) << c.target;
        if (c.status != 200) continue;
        EXPECT_EQ(countOf(answer->body, "<tr><td>"), c.rows) << c.target;
        // The totals cover all pages: 120 starts even on the last page, which shows 20 rows.
        EXPECT_NE(answer->body.find("Level starts: 120. Levels: 120."), std::string::npos) << c.target;
        for (const auto& p : c.present) EXPECT_NE(answer->body.find(p), std::string::npos) << c.target << ": " << p;
        for (const auto& p : c.absent) EXPECT_EQ(answer->body.find(p), std::string::npos) << c.target << ": " << p;
    }
}

} // namespace
} // namespace tov
