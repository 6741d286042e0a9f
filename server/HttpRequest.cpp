/*
 * Finds the end of a request head in a growing buffer, then turns that head into an HttpRequest or
 * a refusal status. HeadScanner keeps its position from one scan() to the next; after Complete,
 * headBegin() and headEnd() bound the head, and reset() must come before the next one.
 * parseRequestHead takes that range less its closing empty line, works on views into it and copies
 * what it keeps into the request. The character helpers compare plain ASCII, so the locale plays
 * no part.
 */
#include "HttpRequest.h"

#include <charconv>

namespace tov::webhost {

namespace {

bool isTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    // Setting bit 0x20 maps 'A' (0x41) to 'a' (0x61), so one range covers both cases; '[' becomes
    // '{', just past 'z'.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-': case '.':
    case '^': case '_': case '`': case '|': case '~': return true;
    default: return false;
    }
}

bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!isTokenChar(c)) return false;
    return true;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Whether every '%' of `s` starts a valid escape.
bool escapesValid(std::string_view s) {
    // For "%4" at i = 0 the length test 2 >= 2 refuses before s[2] could be read.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '%' && (i + 2 >= s.size() || hexValue(s[i + 1]) < 0 || hexValue(s[i + 2]) < 0)) return false;
    return true;
}

} // namespace

HeadScanner::State HeadScanner::scan(std::string_view buffer) {
    for (; pos_ < buffer.size(); ++pos_) {
        if (buffer[pos_] != '\n') continue;
        // The first test catches a line feed that opens a line, and keeps the look at pos_ - 1
        // from leaving the buffer or the current line.
        if (pos_ == lineStart_ || buffer[pos_ - 1] != '\r') return State::Malformed;  // a bare line feed
        if (pos_ - 1 == lineStart_) {  // an empty line
            if (!inRequest_) {         // blank lines before a request are skipped
                begin_ = lineStart_ = pos_ + 1;
                continue;
            }
            // Steps past the line feed, so end_ is exclusive. The size runs from origin_, not
            // begin_.
            end_ = ++pos_;
            return end_ - origin_ > limits_.maxHeadBytes ? State::TooLarge : State::Complete;
        }
        // With a limit of 100 the 101st line still passes and the 102nd is TooLarge.
        if (++lines_ > limits_.maxHeaderLines + 1) return State::TooLarge;  // + the request line
        inRequest_ = true;
        lineStart_ = pos_ + 1;
    }
    // blank lines before the request count here too
    return buffer.size() - origin_ > limits_.maxHeadBytes ? State::TooLarge : State::NeedMore;
}

void HeadScanner::reset(size_t offset) {
    // All positions are absolute in the buffer and must move together: 0 suits a buffer cut down
    // to the next head, headEnd() one left uncut.
    origin_ = pos_ = lineStart_ = begin_ = end_ = offset;
    lines_ = 0;
    inRequest_ = false;
}

const std::string* HttpRequest::param(std::string_view key) const {
    for (const auto& [k, v] : query)
        if (k == key) return &v;
    return nullptr;
}

bool decodeQueryComponent(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            if (i + 2 >= text.size()) return false;
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            // "%2F" gives 2 * 16 + 15 = 47, a '/'. The loop's own ++i then steps over the last of
            // the three characters.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

int parseRequestHead(std::string_view head, HttpRequest& out) {
    // the request line: METHOD SP target SP HTTP/1.x, single blanks
    size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    head.remove_prefix(lineEnd == std::string_view::npos ? head.size() : lineEnd + 2);
    size_t sp1 = line.find(' ');
    // A missing first blank carries npos into sp2, so one test below catches either. In "GET /
    // HTTP/1.1" sp1 is 3 and sp2 is 5, which makes the target one character long.
    size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) return 400;
    std::string_view method = line.substr(0, sp1);
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string_view version = line.substr(sp2 + 1);
    if (!isToken(method)) return 400;
    out.method = method;
    if (target.empty() || target.front() != '/') return 400;
    for (unsigned char c : target)
        if (c <= 0x20 || c >= 0x7f) return 400;
    out.target = target;
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0' ||
        version[5] > '9' || version[7] < '0' || version[7] > '9')
        return 400;
    // The shape is checked first, so "HTTP/2.0" gets 505 but "HTTP/2" gets 400.
    if (version[5] != '1') return 505;
    out.minorVersion = version[7] - '0';

    // header lines: name ":" OWS value OWS
    int hosts = 0;
    bool hasLength = false, closeAsked = false, keepAliveAsked = false;
    unsigned long long length = 0;
    // A line end after the last header is fine, but an empty line has no colon and gives 400.
    while (!head.empty()) {
        lineEnd = head.find("\r\n");
        line = head.substr(0, lineEnd);
        head.remove_prefix(lineEnd == std::string_view::npos ? head.size() : lineEnd + 2);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) return 400;
        std::string_view name = line.substr(0, colon);  // a folded line starts with a blank: no token
        if (!isToken(name)) return 400;
        std::string_view value = trimBlanks(line.substr(colon + 1));
        for (unsigned char c : value)
            if ((c < 0x20 && c != '\t') || c == 0x7f) return 400;
        if (equalsIgnoringCase(name, "host")) {
            ++hosts;
        } else if (equalsIgnoringCase(name, "content-length")) {
            unsigned long long n = 0;
            // from_chars takes no sign here and reports overflow in ec. Since end must also reach
            // the end of the value, "+5", "5x" and "5, 5" are all refused.
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (value.empty() || ec != std::errc() || end != value.data() + value.size()) return 400;
            if (hasLength && n != length) return 400;
            hasLength = true;
            length = n;
        } else if (equalsIgnoringCase(name, "transfer-encoding")) {
            return 413;  // a body of some length: the host takes none
        } else if (equalsIgnoringCase(name, "connection")) {
            // In "keep-alive, close" the options start at 0 and 11. The last one sets comma to the
            // size, so start lands one past it and ends the loop.
            for (size_t start = 0; start <= value.size();) {
                size_t comma = value.find(',', start);
                if (comma == std::string_view::npos) comma = value.size();
                std::string_view option = trimBlanks(value.substr(start, comma - start));
                if (equalsIgnoringCase(option, "close")) closeAsked = true;
                if (equalsIgnoringCase(option, "keep-alive")) keepAliveAsked = true;
                start = comma + 1;
            }
        }
    }
    // HTTP/1.0 may leave Host out, but no version may send it twice.
    if (out.minorVersion >= 1 && hosts != 1) return 400;
    if (hosts > 1) return 400;
    // Judged after all the lines, so a malformed later header answers 400 first. A length of 0
    // means no body and passes.
    if (length > 0) return 413;
    // "close" wins over "keep-alive"; without either, 1.1 stays open and 1.0 does not.
    out.keepAlive = out.minorVersion >= 1 ? !closeAsked : keepAliveAsked && !closeAsked;

    // the target: a path and an optional query of key=value pairs
    size_t question = target.find('?');
    std::string_view path = target.substr(0, question);
    std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    // The path is only checked, not decoded: out.path still holds "%20" as sent.
    if (!escapesValid(path)) return 400;
    out.path = path;
    out.query.clear();
    for (size_t start = 0; start < query.size();) {
        size_t amp = query.find('&', start);
        if (amp == std::string_view::npos) amp = query.size();
        std::string_view pair = query.substr(start, amp - start);
        start = amp + 1;
        // "a=1&&b" gives a = "1" and b = "".
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        std::string key, value;
        // Pairs are split before decoding, so "%26" in a value becomes '&' without starting a new
        // pair. Only the first '=' splits: "a=b=c" has the value "b=c".
        if (!decodeQueryComponent(pair.substr(0, eq), key)) return 400;
        if (eq != std::string_view::npos && !decodeQueryComponent(pair.substr(eq + 1), value)) return 400;
        out.query.emplace_back(std::move(key), std::move(value));
    }
    return 0;
}

} // namespace tov::webhost
