#pragma once
// The web host's play statistics: one row per level with how often it was started and when
// last, in an SQLite file. Safe to use from the server's worker threads.

#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tov::webhost {

class StatsStore {
public:
    struct Entry {
        std::string level;
        long long plays = 0;
        std::string lastPlayed;  // UTC, "YYYY-MM-DD HH:MM:SS"
    };

    StatsStore() = default;
    ~StatsStore();
    StatsStore(const StatsStore&) = delete;
    StatsStore& operator=(const StatsStore&) = delete;

    /// Opens (creating if needed) the database file; false with `error` set when it cannot be used.
    bool open(const std::string& path, std::string& error);
    void close();

    /// Counts one start of `level` at `when`; false with `error` set when the write failed.
    bool record(const std::string& level, const std::string& when, std::string& error);
    /// How many levels have rows and how many starts they hold together.
    struct Summary {
        long long levels = 0;
        long long plays = 0;
    };

    /// Every level, most played first (then by name).
    std::vector<Entry> entries() const;
    /// At most `count` levels from position `first` (0-based) of that order.
    std::vector<Entry> entries(long long first, long long count) const;
    Summary summary() const;
    /// How often `level` was started (0 for a level never seen).
    long long plays(const std::string& level) const;

private:
    void finalizeAll();

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* recordStmt_ = nullptr;
    sqlite3_stmt* listStmt_ = nullptr;
    sqlite3_stmt* playsStmt_ = nullptr;
    sqlite3_stmt* summaryStmt_ = nullptr;
};

} // namespace tov::webhost
