// The web host's request reader on its own: where a head ends, what it keeps alive, and how it
// reads the query.

#include "HttpRequest.h"

#include <gtest/gtest.h>

namespace tov::webhost {
namespace {

TEST(HttpRequestHead, TheScannerFindsTheHeadWhicheverWayTheBytesArrive) {
    // The head is preceded by two empty lines, which the scanner has to skip, and followed by the
    // start of a next request, which must not count as part of it.
    const std::string bytes = "\r\n\r\nGET /stats HTTP/1.1\r\nHost: a\r\n\r\nGET /next";
    for (size_t step : {size_t(1), size_t(3), bytes.size()}) {
        // A scanner keeps its position between calls, so each step size needs a new one with a new
        // buffer.
        HeadScanner scanner({});
        std::string buffer;
        HeadScanner::State state = HeadScanner::State::NeedMore;
        // The scanner is given the whole buffer so far, not just the new piece. Steps of 1 and 3
        // split the line ends between calls.
        for (size_t at = 0; at < bytes.size() && state == HeadScanner::State::NeedMore; at += step) {
            buffer += bytes.substr(at, step);
            state = scanner.scan(buffer);
        }
        ASSERT_EQ(state, HeadScanner::State::Complete) << step;
        EXPECT_EQ(buffer.substr(scanner.headBegin(), scanner.headEnd() - scanner.headBegin()),
                  "GET /stats HTTP/1.1\r\nHost: a\r\n\r\n")
            << step;
    }
}

TEST(HttpRequestHead, KeepAliveFollowsTheVersionAndTheConnectionHeader) {
    // HTTP/1.1 stays open unless told to close; HTTP/1.0 closes unless told to stay open. The
    // header is a list compared without regard to case, so "TE, Close" closes.
    struct Case {
        std::string head;
        bool keepAlive;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\n", true},
        {"GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n", false},
        {"GET / HTTP/1.1\r\nHost: a\r\nConnection: TE, Close\r\n", false},
        {"GET / HTTP/1.0\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n", true},
    };
    for (const auto& c : cases) {
        HttpRequest r;
        ASSERT_EQ(parseRequestHead(c.head, r), 0) << c.head;
        EXPECT_EQ(r.keepAlive, c.keepAlive) << c.head;
    }
}

TEST(HttpRequestHead, TheQueryIsDecodedAndTheFirstValueCounts) {
    HttpRequest r;
    // Both '+' and "%20" become a blank, the empty part in "&&" is skipped, and the repeated
    // Content-Length passes because both values agree.
    ASSERT_EQ(parseRequestHead("GET /playstats.php?levelid=Eat+Pray%20Hunt&&levelid=House&flag HTTP/1.1\r\n"
                               "Host: a\r\nContent-Length: 0\r\nContent-Length: 0\r\n",
                               r),
              0);
    EXPECT_EQ(r.path, "/playstats.php");
    ASSERT_NE(r.param("levelid"), nullptr);
    EXPECT_EQ(*r.param("levelid"), "Eat Pray Hunt");
    // A name without '=' is present with an empty value, whereas a missing name gives nullptr.
    ASSERT_NE(r.param("flag"), nullptr);
    EXPECT_EQ(*r.param("flag"), "");
    EXPECT_EQ(r.param("other"), nullptr);
    // two lengths that disagree: nobody can tell where the body ends
    EXPECT_EQ(parseRequestHead("GET / HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\nContent-Length: 1\r\n", r), 400);
    EXPECT_EQ(parseRequestHead("GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n", r), 400);
}

} // namespace
} // namespace tov::webhost
