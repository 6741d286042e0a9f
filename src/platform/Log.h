#pragma once
// The debug log: three levels, to stderr and to a log file, with a capture hook for tests.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tov {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    /// Lines below this level are dropped (stderr and file). Default: Info.
    static void setMinimumLevel(LogLevel level);
    static LogLevel minimumLevel();
    /// Also append every line to this file (created with its folders); empty path closes it.
    static bool openFile(const std::string& path);
    static void closeFile();
    /// Stop writing to stderr (tests that capture lines keep their output quiet).
    static void setStderrEnabled(bool on);

    static const char* levelName(LogLevel level);
    static bool parseLevel(std::string_view name, LogLevel& out);
};

/// Collects every log line written while it lives (all levels, whatever the minimum level).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    /// True when some line of `level` equals `text` exactly.
    bool has(LogLevel level, std::string_view text) const;
    /// True when some line (any level) contains `fragment`.
    bool contains(std::string_view fragment) const;
    /// Texts of all lines, in order.
    std::vector<std::string> texts() const;
    void clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<LogLine> lines_;
    LogCapture* previous_ = nullptr;
};

} // namespace tov
