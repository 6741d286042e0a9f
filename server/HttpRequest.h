#pragma once
// Reading one HTTP/1.1 request head off the wire, strictly and within limits. The host takes
// GET and HEAD without a body; anything it cannot read for sure is refused with a status and
// the connection is closed, so no request is ever half understood.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tov::webhost {

struct HeadLimits {
    size_t maxHeadBytes = 16384;  // request line and header lines, with their line ends
    int maxHeaderLines = 100;
};

/// Finds where a request head ends in bytes that arrive bit by bit. Feed it the growing buffer;
/// it scans each byte once.
class HeadScanner {
public:
    enum class State { NeedMore, Complete, Malformed, TooLarge };

    explicit HeadScanner(HeadLimits limits) : limits_(limits) {}

    /// Looks at the new bytes of `buffer` (which only ever grows between calls until reset()).
    State scan(std::string_view buffer);
    /// Where the head begins (after blank lines before it) and ends (after its empty line).
    size_t headBegin() const { return begin_; }
    size_t headEnd() const { return end_; }
    /// Whether any byte of a request has come yet (blank lines before it do not count).
    bool started(std::string_view buffer) const { return buffer.size() > begin_; }
    /// Ready for the next head, which starts at `offset` of the (same or shortened) buffer.
    void reset(size_t offset = 0);

private:
    HeadLimits limits_;
    size_t origin_ = 0, pos_ = 0, lineStart_ = 0, begin_ = 0, end_ = 0;
    int lines_ = 0;
    bool inRequest_ = false;
};

struct HttpRequest {
    std::string method;
    std::string target;  // as sent, e.g. "/playstats.php?levelid=Eat+Pray+Hunt"
    std::string path;    // the target before '?'
    std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
    int minorVersion = 1;
    bool keepAlive = true;

    /// The first value of query key `key`, or nothing.
    const std::string* param(std::string_view key) const;
};

/// Reads the head (request line and header lines, without the final empty line). Answers 0 and
/// fills `out` for a request the host can serve, or the status to refuse it with: 400 malformed,
/// 413 it carries a body, 505 not HTTP/1. `out` keeps what was read before a failure (for the log).
int parseRequestHead(std::string_view head, HttpRequest& out);

/// Percent-decodes a query component ('+' is a blank); false on a broken escape.
bool decodeQueryComponent(std::string_view text, std::string& out);

} // namespace tov::webhost
