// The game's HTTPS requests: query escaping, the web host setting, answers and errors from a
// local host, certificate checks, URLs that are refused before any traffic, and released
// requests that still arrive.

#include "WebTestSupport.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

using test::LocalHost;
using test::TestPki;
using test::WebSettings;

TEST(WebQueryEscape, EncodesUtf8BlanksAndReservedCharacters) {
    // A blank becomes '+', so a real plus has to become "%2B" or it would be read back as a blank.
    // Text outside ASCII is escaped byte by byte: "ü" is the two bytes C3 BC in UTF-8 and becomes
    // "%C3%BC".
    struct Case {
        std::string raw, escaped;
    } cases[] = {
        {"Eat Pray Hunt", "Eat+Pray+Hunt"},
        {"House", "House"},
        {"a-b_c.d~e", "a-b_c.d~e"},
        {"a+b", "a%2Bb"},
        {"50%", "50%25"},
        {"x&levelid=y#z", "x%26levelid%3Dy%23z"},
        {"/?:@!$'()*,;", "%2F%3F%3A%40%21%24%27%28%29%2A%2C%3B"},
        {"Grüße", "Gr%C3%BC%C3%9Fe"},
        {"tab\there", "tab%09here"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WebRequest::escapeQueryValue(c.raw), c.escaped) << c.raw;
}

TEST(WebHostSetting, EnvironmentBeforeStoredSettingBeforePlaceholder) {
    // An address is trimmed and ends in exactly one slash, and a path such as "/base/" is kept. An
    // environment variable that is set but empty counts as not set, so the last case falls back to
    // the stored address.
    struct Case {
        const char* env;     // nullptr: not set
        const char* stored;  // nullptr: not stored
        std::string expected;
    } cases[] = {
        {nullptr, nullptr, WebRequest::DEFAULT_HOST},
        {nullptr, "https://127.0.0.1:9443", "https://127.0.0.1:9443/"},
        {nullptr, "  https://127.0.0.1:9443/base/ ", "https://127.0.0.1:9443/base/"},
        {"https://127.0.0.2:8443/", "https://127.0.0.1:9443/", "https://127.0.0.2:8443/"},
        {"", "https://127.0.0.1:9443/", "https://127.0.0.1:9443/"},
    };
    // Saves and clears the environment and opens empty settings in memory, so neither the
    // machine's variables nor a player's stored settings decide the result. No authority is needed
    // because nothing is sent.
    WebSettings settings("");
    for (const auto& c : cases) {
        Prefs::deleteAll();
        if (c.stored) Prefs::setString(WebRequest::PREFS_HOST_KEY, c.stored);
        if (c.env)
            ::setenv(WebRequest::ENV_HOST, c.env, 1);
        else
            ::unsetenv(WebRequest::ENV_HOST);
        EXPECT_EQ(WebRequest::hostAddress(), c.expected);
        EXPECT_EQ(WebRequest::hostUrl("/announcements.json"), c.expected + "announcements.json");
    }
    ::unsetenv(WebRequest::ENV_HOST);
}

TEST(WebRequestRefused, UnusableUrlsEndAtOnceWithoutATransfer) {
    // The error for the default host names the environment variable, so the reader of the message
    // learns what to set. The second case shows that capitals and a final dot do not hide a host
    // under ".invalid", a name reserved never to resolve.
    struct Case {
        std::string url, errorFragment;
    } cases[] = {
        {WebRequest::DEFAULT_HOST + "announcements.json", WebRequest::ENV_HOST},
        {"https://Somewhere.INVALID./playstats.php", "not configured"},
        {"http://127.0.0.1:9/announcements.json", "only https"},
        {"ftp://127.0.0.1/file", "only https"},
        {"no url at all", "bad URL"},
    };
    WebSettings settings(TestPki::get().caCert);
    // The engine is never stepped here, so a request that is done right after send() was refused
    // inside send() itself.
    Engine engine;
    engine.add<WebSystem>();
    for (const auto& c : cases) {
        WebRequest request(c.url);
        request.send();
        EXPECT_TRUE(request.isDone()) << c.url;
        EXPECT_NE(request.error().find(c.errorFragment), std::string::npos) << c.url << ": " << request.error();
        // 0 means that no HTTP status was received.
        EXPECT_EQ(request.responseCode(), 0) << c.url;
        EXPECT_EQ(WebRequest::transfersInFlight(), 0u) << c.url;
    }
}

class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TestPki::get().ok) << "openssl could not make the test certificates"; }

    /// Sends `request` and steps the engine until it ends.
    void complete(WebRequest& request) {
        // A request that does not end is a non-fatal failure, so the calling test goes on to its
        // own checks.
        request.send();
        EXPECT_TRUE(test::stepUntil(engine, [&] { return request.isDone(); })) << request.url() << " did not end";
    }

    WebSettings settings{TestPki::get().caCert};
    Engine engine;
    // Adding the system is what makes this engine advance transfers; without it complete() would
    // wait until its time ran out.
    WebSystem& web = engine.add<WebSystem>();
};

TEST_F(WebRequestTest, AnswersAndErrorStatusesFromTheHost) {
    // One byte over the limit, the smallest answer that has to be refused.
    const std::string big(WebRequest::MAX_RESPONSE_BYTES + 1, 'x');
    struct Case {
        std::string announcements;  // what the host serves as announcements.json
        std::string path;
        long code;
        std::string error;          // expected error text; empty: success
        bool bodyIsAnnouncements;
    } cases[] = {
        {R"({"announcements": []})", "announcements.json", 200, "", true},
        {"plain text, not checked here", "announcements.json", 200, "", true},
        {"{}", "no-such-page", 404, "HTTP 404", false},
        {"{}", "playstats.php", 400, "HTTP 400", false},
        {big, "announcements.json", 200, "the answer is longer than", false},
    };
    for (const auto& c : cases) {
        LocalHost host(TestPki::get().serverCert, TestPki::get().serverKey, c.announcements);
        WebRequest request(host.address() + c.path);
        complete(request);
        // The oversized answer still reports 200: the status is known before the body grows too
        // long, so the code alone does not mean success.
        EXPECT_EQ(request.responseCode(), c.code) << c.path;
        // Compares only the beginning, since a message may go on with details. An empty
        // expectation matches any error here, so success is really checked by failed() on the next
        // line.
        EXPECT_EQ(request.error().substr(0, c.error.size()), c.error) << c.path << ": " << request.error();
        EXPECT_EQ(request.failed(), !c.error.empty()) << c.path << ": " << request.error();
        if (c.bodyIsAnnouncements) {
            EXPECT_EQ(request.text(), c.announcements);
        }
    }
}

TEST_F(WebRequestTest, CertificatesThatFailValidationAreRefusedBeforeAnyRequest) {
    const TestPki& pki = TestPki::get();
    // Each certificate has one flaw. The first names the right address but has no trusted
    // signature; the second has the signature but names another host, and its error must mention
    // the address that was asked for.
    struct Case {
        std::string name, cert, key, errorFragment;
    } cases[] = {
        {"self-signed, not trusted", pki.selfSignedCert, pki.selfSignedKey, "certificate"},
        {"trusted authority, other host name", pki.wrongNameCert, pki.wrongNameKey, "127.0.0.1"},
    };
    for (const auto& c : cases) {
        LocalHost host(c.cert, c.key, R"({"announcements": []})");
        WebRequest request(host.address() + "announcements.json");
        complete(request);
        EXPECT_NE(request.error().find(c.errorFragment), std::string::npos) << c.name << ": " << request.error();
        EXPECT_EQ(request.responseCode(), 0) << c.name;
        EXPECT_EQ(request.text(), "") << c.name;
        // The check has to fail during the handshake: an entry here would mean that the request,
        // with its path and query, had already gone out.
        EXPECT_TRUE(host.accessLog().empty()) << c.name << ": the host answered a request";
    }
    // the same host with the trusted certificate is fine: the refusals above were the certificates
    LocalHost good(pki.serverCert, pki.serverKey, R"({"announcements": []})");
    WebRequest request(good.address() + "announcements.json");
    complete(request);
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.responseCode(), 200);
}

TEST_F(WebRequestTest, AReleasedRequestStillReachesTheHost) {
    LocalHost host(TestPki::get().serverCert, TestPki::get().serverKey, "{}");
    {
        // The blank is escaped to "Big+Map" on the way; the host decodes it, so the count below is
        // looked up under "Big Map".
        WebRequest request(host.address() + "playstats.php?levelid=" + WebRequest::escapeQueryValue("Big Map"));
        request.send();
    }  // released at once, as when the menu scene ends in the frame the request went out
    // The request object is gone and cannot be asked whether it is done, so the wait uses the
    // count of transfers.
    EXPECT_TRUE(test::stepUntil(engine, [] { return WebRequest::transfersInFlight() == 0; }));
    EXPECT_EQ(host.stats().plays("Big Map"), 1);
}

// Transfers advance in the frames of an engine with the web system, and only there: neither an
// engine without one nor one that is gone polls them (a released request then waits), and the
// engine with the system finishes it.
TEST_F(WebRequestTest, OnlyAnEngineWithTheWebSystemAdvancesTransfers) {
    LocalHost host(TestPki::get().serverCert, TestPki::get().serverKey, "{}");
    {
        // This engine has had the web system and run a frame with it before it ends, so anything
        // it left behind would show in the block below.
        Engine gone;
        gone.add<WebSystem>();
        gone.step(0.02f);
    }
    {
        Engine bare;  // often at the address `gone` had
        // The temporary is destroyed at the end of this statement, so the transfer is already
        // released when the frames below run.
        WebRequest(host.address() + "playstats.php?levelid=North_Pole").send();
        ASSERT_EQ(WebRequest::transfersInFlight(), 1u);
        // At least 60 ms of real time pass over these frames, giving the transfer a chance to move
        // on if something were polling it.
        for (int i = 0; i < 30; ++i) {
            bare.step(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(WebRequest::transfersInFlight(), 1u) << "a frame without the web system advanced the transfer";
        EXPECT_EQ(host.stats().plays("North_Pole"), 0);
    }
    // The fixture's engine has existed all along but is stepped here for the first time; it
    // finishes a transfer that was sent while another engine was in use.
    EXPECT_TRUE(test::stepUntil(engine, [] { return WebRequest::transfersInFlight() == 0; }));
    EXPECT_EQ(host.stats().plays("North_Pole"), 1);
}

} // namespace
} // namespace tov
