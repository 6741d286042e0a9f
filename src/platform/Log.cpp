/*
 * Sends each log line through one write function, which hands it to the innermost live capture,
 * then, if its level reaches the minimum, to stderr and the open log file. The targets sit in one
 * process-wide state whose mutex keeps lines from several threads whole. Captures form a stack
 * linked through that state, so they must end in the reverse order of their creation.
 */
#include "platform/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace tov {
namespace {

struct LogState {
    LogLevel minimum = LogLevel::Info;
    std::FILE* file = nullptr;
    bool toStderr = true;
    LogCapture* capture = nullptr;
    // Lines may come from worker threads too (reading ahead at start-up): one line at a time.
    std::mutex mutex;
};

LogState& state() {
    // Built on first use, so logging already works while other static objects are being
    // constructed.
    static LogState s;
    return s;
}

} // namespace

const char* Log::levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

// Matches the exact lower-case names that levelName gives; on any other name `out` keeps its old
// value.
bool Log::parseLevel(std::string_view name, LogLevel& out) {
    if (name == "info") out = LogLevel::Info;
    else if (name == "warning") out = LogLevel::Warning;
    else if (name == "error") out = LogLevel::Error;
    else return false;
    return true;
}

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Comes before the level check: with the minimum at Error, an Info line still reaches the
    // capture but is not printed.
    if (s.capture) s.capture->lines_.push_back({level, std::string(text)});
    if (static_cast<int>(level) < static_cast<int>(s.minimum)) return;
    if (s.toStderr) {
        // The view need not end in a zero byte, so its length is passed as the precision.
        std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()), text.data());
    }
    if (s.file) {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        std::fprintf(s.file, "%s [%s] %.*s\n", stamp, levelName(level), static_cast<int>(text.size()),
                     text.data());
        // Flushed per line, so a later crash of the process does not lose it.
        std::fflush(s.file);
    }
}

void Log::setMinimumLevel(LogLevel level) { state().minimum = level; }
LogLevel Log::minimumLevel() { return state().minimum; }
void Log::setStderrEnabled(bool on) { state().toStderr = on; }

bool Log::openFile(const std::string& path) {
    closeFile();
    if (path.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "a");
    {
        // The lock ends with this block because error() below takes the same non-recursive mutex
        // and would otherwise deadlock.
        std::lock_guard lock(state().mutex);
        state().file = f;
    }
    if (!f) {
        error("Cannot open the log file '" + path + "'; logging to stderr only");
        return false;
    }
    return true;
}

void Log::closeFile() {
    std::lock_guard lock(state().mutex);
    if (state().file) {
        std::fclose(state().file);
        // Cleared so that write skips the file and a second close does nothing.
        state().file = nullptr;
    }
}

LogCapture::LogCapture() {
    std::lock_guard lock(state().mutex);
    previous_ = state().capture;
    state().capture = this;
}

// An enclosing capture gets these lines only now, after those it already holds; while this one
// lived, write fed this one alone.
LogCapture::~LogCapture() {
    std::lock_guard lock(state().mutex);
    // Hand captured lines to an enclosing capture too, so nesting loses nothing.
    if (previous_) previous_->lines_.insert(previous_->lines_.end(), lines_.begin(), lines_.end());
    state().capture = previous_;
}

bool LogCapture::has(LogLevel level, std::string_view text) const {
    for (const auto& l : lines_)
        if (l.level == level && l.text == text) return true;
    return false;
}

bool LogCapture::contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

// Returns copies, which stay valid after clear() or the capture's end.
std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

} // namespace tov
