// LAN discovery on loopback: broadcasters and listeners in one process, every datagram sent to
// 127.255.255.255 (or, for hand-made bad datagrams, to 127.0.0.1). Each test takes a free port of
// its own so that parallel test runs do not hear each other.

#include "BuildPaths.h"
#include "FreePort.h"
#include "platform/Log.h"
#include "platform/net/Discovery.h"
#include "platform/net/DiscoveryDatagram.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>

namespace tov::net {
namespace {

using namespace std::chrono_literals;
namespace dd = discovery;

// Hosts and listeners built by the fixture share this key and version, so a listener reports a
// host unless a test changes one of them on purpose.
constexpr std::int32_t KEY = 1111;
constexpr std::int32_t VERSION = 1;

using test::freeUdpPort;

/// The only way these tests make a service: loopback broadcasts, checked before anything is sent.
std::unique_ptr<DiscoveryService> loopbackService(DiscoveryConfig config) {
    // Overrides whatever the caller set, so a config asking for another interface still ends up on
    // loopback.
    config.interfaceName = "lo";
    auto service = std::make_unique<DiscoveryService>(std::move(config));
    const std::vector<std::string> targets = service->broadcastTargets();
    EXPECT_EQ(targets, std::vector<std::string>{"127.255.255.255"});
    // The EXPECT above only records a failure and carries on. The throw is what keeps the service
    // from reaching a caller that would start it.
    if (targets != std::vector<std::string>{"127.255.255.255"})
        throw std::logic_error("a test service would broadcast off loopback");
    return service;
}

// Hosts and listeners of one test share a port and are driven by hand: nothing here runs in the
// background, so a test sees progress only while pollUntil polls them. Reports from the listeners
// land in `heard`, in arrival order.
class DiscoveryTest : public ::testing::Test {
protected:
    // The switch is global to the process, so TearDown has to turn it back on for the tests that
    // follow.
    void SetUp() override { Log::setStderrEnabled(false); }
    void TearDown() override { Log::setStderrEnabled(true); }

    // A short interval lets a test wait for many repeats well inside the 3 s limit of pollUntil.
    // Giving each host its own 127.0.0.x source is what makes several hosts in one process look
    // like different machines.
    DiscoveryConfig config(std::string text = "Ana's Game", std::string source = {}) const {
        DiscoveryConfig c;
        c.port = port;
        c.interval = 20ms;
        c.key = KEY;
        c.version = VERSION;
        c.data = std::move(text);
        c.sourceAddress = std::move(source);
        return c;
    }

    // The returned reference stays good when more hosts are added, because the vector holds
    // pointers and growing it does not move the services.
    DiscoveryService& host(std::string text, std::string source, std::uint16_t gamePort = 7777) {
        auto c = config(std::move(text), std::move(source));
        c.gamePort = gamePort;
        hosts.push_back(loopbackService(std::move(c)));
        EXPECT_TRUE(hosts.back()->startBroadcasting()) << hosts.back()->lastError();
        return *hosts.back();
    }

    /// A listener that records every report.
    DiscoveryService& listener(DiscoveryConfig c) {
        listeners.push_back(loopbackService(std::move(c)));
        auto& l = *listeners.back();
        // The callback is set before scanning starts, so no report can come in without being
        // recorded. It captures the fixture, and every listener of a test appends to the same
        // `heard`.
        l.setCallback([this](const DiscoveredHost& h) { heard.push_back(h); });
        EXPECT_TRUE(l.startScanning()) << l.lastError();
        return l;
    }
    DiscoveryService& listener() { return listener(config()); }

    /// Polls every service (a frame each 2 ms) until `done` holds; false after 3 s.
    bool pollUntil(const std::function<bool()>& done) {
        // A steady clock keeps the limit right even if the system time is changed during the run.
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < deadline) {
            for (auto& h : hosts) h->poll();
            for (auto& l : listeners) l->poll();
            // Checked after the polls, so the condition is judged on what this round brought in.
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    std::vector<std::string> heardAddresses() const {
        std::vector<std::string> a;
        for (const auto& h : heard) a.push_back(h.address);
        return a;
    }

    // GoogleTest builds a new fixture for each TEST_F, so every test gets its own port and empty
    // lists.
    std::uint16_t port = freeUdpPort();
    std::vector<std::unique_ptr<DiscoveryService>> hosts;
    std::vector<std::unique_ptr<DiscoveryService>> listeners;
    std::vector<DiscoveredHost> heard;
};

TEST_F(DiscoveryTest, TestServicesBroadcastOnlyOnLoopback) {
    EXPECT_EQ(DiscoveryConfig{}.interfaceName, "lo") << "the default must keep broadcasts on the machine";
    DiscoveryConfig c = config();
    // Asks for a wider interface on purpose, to show that loopbackService replaces it.
    c.interfaceName = "all";
    auto service = loopbackService(c);
    EXPECT_EQ(service->config().interfaceName, "lo");
}

TEST_F(DiscoveryTest, ManyDatagramsFromOneHostAreOneReportPerScan) {
    host("Ana's Game", "127.0.0.2");
    auto& l = listener();
    // Waiting for repeats, not just for the first report, proves that more datagrams arrived and
    // still gave a single entry.
    ASSERT_TRUE(pollUntil([&] { return l.stats().repeated >= 5; }));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].address, "127.0.0.2");
    EXPECT_EQ(heard[0].text, "Ana's Game");

    // Starting again on a listener that is already scanning begins a new scan: its list of
    // reported addresses is emptied, so the same host is reported a second time. `heard` belongs
    // to the test and keeps the first report, hence the size of 2.
    ASSERT_TRUE(l.startScanning());
    EXPECT_TRUE(l.reportedAddresses().empty());
    ASSERT_TRUE(pollUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[1].address, "127.0.0.2");
    ASSERT_TRUE(pollUntil([&] { return l.stats().repeated >= 10; }));
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(l.reportedAddresses(), std::vector<std::string>{"127.0.0.2"});
}

TEST_F(DiscoveryTest, TwoHostsAreListedInTheOrderFirstHeard) {
    auto& l = listener();
    // The second host starts only once the first has been heard, which fixes the order. The higher
    // address comes first, so a list sorted by address would fail the test.
    host("Ben's Game", "127.0.0.3");
    ASSERT_TRUE(pollUntil([&] { return heard.size() == 1; }));
    host("Ana's Game", "127.0.0.2");
    ASSERT_TRUE(pollUntil([&] { return heard.size() == 2 && l.stats().repeated >= 10; }));
    EXPECT_EQ(heardAddresses(), (std::vector<std::string>{"127.0.0.3", "127.0.0.2"}));
    EXPECT_EQ(heard[0].text, "Ben's Game");
    EXPECT_EQ(heard[1].text, "Ana's Game");
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(DiscoveryTest, AHostThatChangesItsTextKeepsItsFirstEntryUntilTheNextScan) {
    auto& h = host("Ana's Game", "127.0.0.2");
    auto& l = listener();
    ASSERT_TRUE(pollUntil([&] { return heard.size() == 1; }));
    // Broadcasting is stopped before the config is replaced and started again afterwards. The
    // source address stays the same, so to the listener this is still the same host.
    h.stop();
    ASSERT_TRUE(h.setConfig([&] { auto c = h.config(); c.data = "Ana's Other Game"; return c; }()));
    ASSERT_TRUE(h.startBroadcasting());
    // Counting from here means the five repeats arrive after the restart, not from the earlier
    // broadcasts.
    const auto repeatedBefore = l.stats().repeated;
    ASSERT_TRUE(pollUntil([&] { return l.stats().repeated >= repeatedBefore + 5; }));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].text, "Ana's Game");
    l.startScanning();
    ASSERT_TRUE(pollUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[1].text, "Ana's Other Game");
}

TEST_F(DiscoveryTest, BroadcastsOfAnotherKeyOrVersionAreNotListed) {
    struct Case { const char* source; std::int32_t key; std::int32_t version; };
    // The first differs only in key (1112), the second only in version (2), the third in both
    // (-1111 and 0), so a listener that checked just one of the two would list a wrong host.
    const Case others[] = {{"127.0.0.4", KEY + 1, VERSION}, {"127.0.0.5", KEY, VERSION + 1}, {"127.0.0.6", -KEY, 0}};
    for (const auto& o : others) {
        auto c = config("Other Game", o.source);
        c.key = o.key;
        c.version = o.version;
        hosts.push_back(loopbackService(c));
        ASSERT_TRUE(hosts.back()->startBroadcasting());
    }
    host("Ana's Game", "127.0.0.2"); // heard, so the listener is known to be listening
    auto& l = listener();
    // Three foreign hosts times five gives 15 rejected datagrams, enough to show that they really
    // reach the listener and are turned away.
    ASSERT_TRUE(pollUntil([&] { return !heard.empty() && l.stats().otherGame >= 3 * 5; }));
    EXPECT_EQ(heardAddresses(), std::vector<std::string>{"127.0.0.2"});
    // These datagrams are well formed, so they must be counted as another game's and not as
    // malformed.
    EXPECT_EQ(l.stats().malformed, 0u);
}

TEST_F(DiscoveryTest, TheGamePortAndSubVersionTravelWithTheText) {
    auto c = config("Zoë's Game", "127.0.0.2");
    // 53111 does not fit a signed 16-bit number and the sub-version is negative, so a mistake in
    // the signedness of either field would show.
    c.gamePort = 53111;
    c.subVersion = -7;
    hosts.push_back(loopbackService(c));
    ASSERT_TRUE(hosts.back()->startBroadcasting());
    listener();
    ASSERT_TRUE(pollUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard[0].gamePort, 53111);
    EXPECT_EQ(heard[0].subVersion, -7);
    EXPECT_EQ(heard[0].text, "Zoë's Game");
}

// The limit counts characters, not bytes: 1023 two-byte letters make 2046 bytes and are accepted,
// while 1024 plain letters are refused although they take fewer bytes.
TEST_F(DiscoveryTest, TextMustBeShorterThan1024Characters) {
    struct Case { std::string text; bool starts; };
    std::string twoByteChars;
    for (int i = 0; i < 1023; ++i) twoByteChars += "ä";
    const Case cases[] = {
        {std::string(1023, 'a'), true},
        {std::string(1024, 'a'), false},
        {std::string(5000, 'a'), false},
        {twoByteChars, true},             // 2046 bytes, 1023 characters
        {twoByteChars + "ä", false},
        {"Ana\xC3's Game", false},        // not UTF-8
    };
    for (const auto& c : cases) {
        auto service = loopbackService(config(c.text));
        EXPECT_EQ(service->startBroadcasting(), c.starts) << c.text.size() << " bytes";
        EXPECT_EQ(service->isBroadcasting(), c.starts);
        // The error text must be empty exactly when the start succeeded.
        EXPECT_EQ(service->lastError().empty(), c.starts) << service->lastError();
    }
    LogCapture log;
    auto refused = loopbackService(config(std::string(1024, 'a')));
    EXPECT_FALSE(refused->startBroadcasting());
    EXPECT_TRUE(log.contains("1024 characters; it must be shorter than 1024")) << refused->lastError();
}

TEST_F(DiscoveryTest, The1023CharacterTextIsHeardWhole) {
    std::string text;
    for (int i = 0; i < 1023; ++i) text += "ä";
    host(text, "127.0.0.2");
    listener();
    ASSERT_TRUE(pollUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard[0].text, text);
}

TEST_F(DiscoveryTest, ConfigsThatCannotWorkAreRefused) {
    struct Case { const char* what; std::function<void(DiscoveryConfig&)> change; const char* reason; };
    // Each case spoils one field of a config that is otherwise valid. The check of the unchanged
    // config after the loop shows that the refusals come from that one change.
    const Case cases[] = {
        {"port 0", [](DiscoveryConfig& c) { c.port = 0; }, "port is 0"},
        {"no interval", [](DiscoveryConfig& c) { c.interval = 0ms; }, "interval"},
        {"no interface", [](DiscoveryConfig& c) { c.interfaceName.clear(); }, "no interface"},
        {"bad source", [](DiscoveryConfig& c) { c.sourceAddress = "127.0.0"; }, "not a dotted IPv4"},
    };
    for (const auto& c : cases) {
        DiscoveryConfig cfg = config();
        c.change(cfg);
        EXPECT_NE(DiscoveryService::validate(cfg).find(c.reason), std::string::npos) << c.what;
    }
    EXPECT_EQ(DiscoveryService::validate(config()), "");

    // A named interface without a broadcast address is refused before a socket is made.
    DiscoveryConfig named = config();
    named.interfaceName = "tovalinn-none0";
    // Made directly, because loopbackService would replace the interface name under test. With no
    // broadcast targets, the start has nowhere to send.
    DiscoveryService service(named);
    EXPECT_TRUE(service.broadcastTargets().empty());
    EXPECT_FALSE(service.startBroadcasting());
    EXPECT_NE(service.lastError().find("has no IPv4 broadcast address"), std::string::npos);
}

// --- the datagram ---

std::vector<std::uint8_t> bytesOf(std::initializer_list<int> list) {
    std::vector<std::uint8_t> b;
    for (int v : list) b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

TEST(DiscoveryDatagramTest, LayoutIsBigEndianWithTheTextLast) {
    const DiscoveryDatagram d{.key = 1111, .version = 1, .subVersion = -2, .gamePort = 7777, .text = "Jo"};
    // Offsets, which later tests patch by number: magic 0-3, format version 4, key 5-8, version
    // 9-12, sub-version 13-16, game port 17-18, text length 19-20, text from 21. For the port,
    // 0x1E61 is 30 * 256 + 97 = 7777.
    const auto expected = bytesOf({'T', 'V', 'L', 'D', 1,
                                   0x00, 0x00, 0x04, 0x57,   // 1111
                                   0x00, 0x00, 0x00, 0x01,   // 1
                                   0xFF, 0xFF, 0xFF, 0xFE,   // -2
                                   0x1E, 0x61,               // 7777
                                   0x00, 0x02, 'J', 'o'});
    EXPECT_EQ(dd::encode(d), expected);
    EXPECT_EQ(dd::encode(d).size(), dd::HEADER_BYTES + 2);
    EXPECT_EQ(dd::decode(expected), d);
}

TEST(DiscoveryDatagramTest, MalformedDatagramsAreDropped) {
    const auto good = dd::encode({.key = KEY, .version = VERSION, .gamePort = 7777, .text = "Ana's Game"});
    // Changes a copy, so the cases do not affect each other.
    auto with = [&](const std::function<void(std::vector<std::uint8_t>&)>& change) {
        auto b = good;
        change(b);
        return b;
    };
    // Appends the raw bytes behind an empty datagram and writes the length by hand, so that text
    // which is invalid or too long still gets a matching length. 1024 bytes give 4 and 0 in bytes
    // 19 and 20.
    auto withText = [](const std::string& text) {
        auto b = dd::encode({.key = KEY, .version = VERSION, .text = {}});
        b.insert(b.end(), text.begin(), text.end());
        b[19] = static_cast<std::uint8_t>(text.size() >> 8);
        b[20] = static_cast<std::uint8_t>(text.size());
        return b;
    };
    struct Case { const char* what; std::vector<std::uint8_t> bytes; dd::DecodeError error; };
    // The header is 21 bytes, so 20 is the longest one that is too short. "Ana's Game" has 10
    // bytes; raising byte 20 claims 11 and points past the end.
    const Case cases[] = {
        {"empty", {}, dd::DecodeError::TooShort},
        {"truncated header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), dd::DecodeError::TooShort},
        {"wrong magic", with([](auto& b) { b[0] = 'X'; }), dd::DecodeError::BadMagic},
        {"format version 2", with([](auto& b) { b[4] = 2; }), dd::DecodeError::BadFormatVersion},
        {"length past the end", with([](auto& b) { b[20] += 1; }), dd::DecodeError::TextPastEnd},
        {"text cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1), dd::DecodeError::TextPastEnd},
        {"trailing byte", with([](auto& b) { b.push_back(0); }), dd::DecodeError::TrailingBytes},
        {"lone continuation byte", withText("Ana\x80"), dd::DecodeError::BadUtf8},
        {"cut sequence", withText("Ana\xC3"), dd::DecodeError::BadUtf8},
        {"overlong slash", withText("\xC0\xAF"), dd::DecodeError::BadUtf8},
        {"surrogate", withText("\xED\xA0\x80"), dd::DecodeError::BadUtf8},
        {"above U+10FFFF", withText("\xF4\x90\x80\x80"), dd::DecodeError::BadUtf8},
        {"1024 characters", withText(std::string(1024, 'a')), dd::DecodeError::TextTooLong},
        {"oversized", withText(std::string(dd::MAX_TEXT_BYTES + 1, 'a')), dd::DecodeError::TooLong},
    };
    for (const auto& c : cases) {
        // Reset for each case, so an error left by the previous one cannot pass for this one.
        dd::DecodeError error = dd::DecodeError::None;
        EXPECT_FALSE(dd::decode(c.bytes, &error).has_value()) << c.what;
        EXPECT_EQ(error, c.error) << c.what << ": " << dd::decodeErrorName(error);
    }
    EXPECT_TRUE(dd::decode(good).has_value());
    // The accepted side of the limit: one character fewer than the refused case above.
    EXPECT_TRUE(dd::decode(withText(std::string(1023, 'a'))).has_value());
    EXPECT_TRUE(dd::decode(withText("\xF0\x9F\x8E\xAE \xE2\x82\xAC")).has_value()); // 4- and 3-byte forms
}

TEST_F(DiscoveryTest, MalformedDatagramsOnTheWireAreCountedNotReported) {
    // The listener has to be scanning before anything is sent, since UDP does not keep datagrams
    // for a socket opened later.
    auto& l = listener();
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto good = dd::encode({.key = KEY, .version = VERSION, .text = "Ana's Game"});
    std::vector<std::vector<std::uint8_t>> bad = {
        {1, 2, 3},
        std::vector<std::uint8_t>(good.begin(), good.end() - 1),
        std::vector<std::uint8_t>(dd::MAX_DATAGRAM_BYTES + 100, 'a'),
    };
    // The fourth bad datagram is the good one with a byte too many.
    bad.push_back(good);
    bad.back().push_back('!');
    LogCapture log;
    for (const auto& b : bad)
        ASSERT_EQ(::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(b.size()));
    ::sendto(fd, good.data(), good.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
    ASSERT_TRUE(pollUntil([&] { return !heard.empty(); })); // the good one came last
    EXPECT_EQ(l.stats().malformed, bad.size());
    EXPECT_EQ(heardAddresses(), std::vector<std::string>{"127.0.0.1"});
    // Malformed input must not write to the log. The message after << is evaluated only when the
    // check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.texts().front();
}

// The fuzz corpus is made by tools/make_discovery_corpus.py from the layout above; every file
// must be a datagram the decoder takes and gives back byte for byte.
TEST(DiscoveryDatagramTest, SeedCorpusHoldsValidDatagrams) {
    // Found by going two levels up from the fixtures path, so moving either folder breaks this
    // test.
    const auto folder = std::filesystem::path(TOVALINN_TEST_FIXTURES).parent_path().parent_path() / "fuzz" /
                        "corpus" / "discovery_datagram";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        const auto d = dd::decode(bytes);
        ASSERT_TRUE(d.has_value()) << entry.path();
        // Encoding again must give the same bytes, which also catches a field that is decoded but
        // written back differently.
        EXPECT_EQ(dd::encode(*d), bytes) << entry.path();
        ++files;
    }
    // Without a minimum, an empty folder would pass, as the loop would check nothing.
    EXPECT_GE(files, 4);
}

} // namespace
} // namespace tov::net
