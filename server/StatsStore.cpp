/*
 * Counts plays per level in one SQLite table and answers lists, totals and single counts from it.
 * open() creates the table and prepares four statements that later calls reuse: each is reset,
 * bound where it has parameters, stepped, and reset again. Callers share the connection and the
 * statements under mutex_, and results are copied out before it is released. On a closed store
 * record() fails with a reason, and the readers return without touching SQLite.
 */
#include "StatsStore.h"

#include <sqlite3.h>

namespace tov::webhost {

StatsStore::~StatsStore() { close(); }

// The caller must hold mutex_. Finalizing null does nothing, so clearing each pointer makes a
// second call harmless.
void StatsStore::finalizeAll() {
    for (sqlite3_stmt** s : {&recordStmt_, &listStmt_, &playsStmt_, &summaryStmt_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

void StatsStore::close() {
    std::lock_guard lock(mutex_);
    // Statements go first: sqlite3_close refuses with SQLITE_BUSY while any is left.
    finalizeAll();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool StatsStore::open(const std::string& path, std::string& error) {
    // close() takes mutex_ itself, so it has to run before the lock below.
    close();
    std::lock_guard lock(mutex_);
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, which leaves mutex_ to keep
    // threads apart.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = "cannot open the database '" + path + "': " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // A failed open usually still hands back a handle that must be closed. Its message belongs
        // to it, so that is copied first.
        sqlite3_close(db);
        return false;
    }
    // Waits up to about two seconds for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(db, 2000);
    const char* schema =
        "CREATE TABLE IF NOT EXISTS level_plays ("
        " level TEXT PRIMARY KEY NOT NULL,"
        " plays INTEGER NOT NULL,"
        " last_played TEXT NOT NULL)";
    char* message = nullptr;
    if (sqlite3_exec(db, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = "cannot use the database '" + path + "': " + (message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&recordStmt_,
         "INSERT INTO level_plays (level, plays, last_played) VALUES (?1, 1, ?2) "
         "ON CONFLICT (level) DO UPDATE SET plays = plays + 1, last_played = excluded.last_played"},
        {&listStmt_, "SELECT level, plays, last_played FROM level_plays ORDER BY plays DESC, level ASC "
                     "LIMIT ?2 OFFSET ?1"},
        {&summaryStmt_, "SELECT COUNT(*), COALESCE(SUM(plays), 0) FROM level_plays"},
        {&playsStmt_, "SELECT plays FROM level_plays WHERE level = ?1"},
    };
    // Preparing checks the table and column names, so the schema must already be in place.
    for (auto& s : statements) {
        if (sqlite3_prepare_v2(db_, s.sql, -1, s.stmt, nullptr) != SQLITE_OK) {
            error = "cannot use the database '" + path + "': " + sqlite3_errmsg(db_);
            finalizeAll();
            sqlite3_close(db_);
            db_ = nullptr;
            return false;
        }
    }
    return true;
}

bool StatsStore::record(const std::string& level, const std::string& when, std::string& error) {
    std::lock_guard lock(mutex_);
    if (!db_) {
        error = "the database is not open";
        return false;
    }
    sqlite3_reset(recordStmt_);
    sqlite3_bind_text(recordStmt_, 1, level.data(), static_cast<int>(level.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(recordStmt_, 2, when.data(), static_cast<int>(when.size()), SQLITE_TRANSIENT);
    // A level's first play inserts a row with 1; the next makes it 2 and replaces last_played.
    int rc = sqlite3_step(recordStmt_);
    sqlite3_reset(recordStmt_);
    sqlite3_clear_bindings(recordStmt_);
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::vector<StatsStore::Entry> StatsStore::entries() const { return entries(0, -1); }

std::vector<StatsStore::Entry> StatsStore::entries(long long first, long long count) const {
    std::lock_guard lock(mutex_);
    std::vector<Entry> out;
    if (!db_) return out;
    sqlite3_reset(listStmt_);
    // The slots follow the numbers in the SQL: ?1 is the offset, ?2 the limit. first = 20 and
    // count = 10 give the 21st to 30th rows.
    sqlite3_bind_int64(listStmt_, 1, first);
    sqlite3_bind_int64(listStmt_, 2, count);  // negative: no limit
    while (sqlite3_step(listStmt_) == SQLITE_ROW) {
        Entry e;
        auto text = [this](int column) {
            // Text is fetched before its byte count, which then refers to the UTF-8 form.
            const unsigned char* t = sqlite3_column_text(listStmt_, column);
            return std::string(t ? reinterpret_cast<const char*>(t) : "",
                               static_cast<size_t>(sqlite3_column_bytes(listStmt_, column)));
        };
        e.level = text(0);
        e.plays = sqlite3_column_int64(listStmt_, 1);
        e.lastPlayed = text(2);
        out.push_back(std::move(e));
    }
    // Ends the read, so the idle statement keeps no lock on the database.
    sqlite3_reset(listStmt_);
    return out;
}

StatsStore::Summary StatsStore::summary() const {
    std::lock_guard lock(mutex_);
    Summary s;
    if (!db_) return s;
    sqlite3_reset(summaryStmt_);
    // Without GROUP BY this gives one row even for an empty table. Two levels with 3 and 4 plays
    // give 2 and 7.
    if (sqlite3_step(summaryStmt_) == SQLITE_ROW) {
        s.levels = sqlite3_column_int64(summaryStmt_, 0);
        s.plays = sqlite3_column_int64(summaryStmt_, 1);
    }
    sqlite3_reset(summaryStmt_);
    return s;
}

long long StatsStore::plays(const std::string& level) const {
    std::lock_guard lock(mutex_);
    if (!db_) return 0;
    sqlite3_reset(playsStmt_);
    sqlite3_bind_text(playsStmt_, 1, level.data(), static_cast<int>(level.size()), SQLITE_TRANSIENT);
    // A level without a row counts as 0.
    long long n = sqlite3_step(playsStmt_) == SQLITE_ROW ? sqlite3_column_int64(playsStmt_, 0) : 0;
    sqlite3_reset(playsStmt_);
    sqlite3_clear_bindings(playsStmt_);
    return n;
}

} // namespace tov::webhost
