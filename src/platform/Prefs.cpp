#include "platform/Prefs.h"

#include "platform/Log.h"

#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <system_error>

namespace tov {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.db";
constexpr const char* kDamagedSuffix = ".corrupt";
constexpr int kBusyTimeoutMs = 2000;

// One table: a key holds either an int (int_value) or a string (text_value), never both.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " int_value INTEGER,"
    " text_value TEXT)";
constexpr const char* kSelectSql = "SELECT int_value, text_value FROM prefs WHERE key = ?1";
constexpr const char* kSetIntSql =
    "INSERT OR REPLACE INTO prefs (key, int_value, text_value) VALUES (?1, ?2, NULL)";
constexpr const char* kSetStringSql =
    "INSERT OR REPLACE INTO prefs (key, int_value, text_value) VALUES (?1, NULL, ?2)";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";

// Result codes that mean "the file is not a usable settings store" rather than "not right now".
bool isDamage(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_READONLY:
    case SQLITE_FULL:
        return false;
    default:
        return true;
    }
}

// Resets a statement and drops its bindings when a read or write is done with it.
struct StatementUse {
    sqlite3_stmt* stmt;
    ~StatementUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    // The statement is reset before the string can go away, so SQLite need not copy it.
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Runs a pragma and hands back the first column of its first row ("" when it has none).
int pragma(sqlite3* db, const char* sql, std::string& firstRow) {
    firstRow.clear();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (const unsigned char* text = sqlite3_column_text(stmt, 0)) {
            firstRow.assign(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        }
        while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Moves a damaged settings file (and the journal that belongs to it) to "<file>.corrupt",
// replacing an older copy there.
bool moveAside(const std::string& file, std::string& problem) {
    const std::string target = file + kDamagedSuffix;
    std::error_code ec;
    for (const char* sidecar : {"-wal", "-journal", "-shm"}) fs::remove(target + sidecar, ec);
    fs::rename(file, target, ec);
    if (ec) {
        problem = ec.message();
        return false;
    }
    for (const char* sidecar : {"-wal", "-journal"}) {
        if (fs::exists(file + sidecar, ec)) fs::rename(file + sidecar, target + sidecar, ec);
    }
    // The shared-memory index is rebuilt from the journal; a stale one must not outlive it.
    fs::remove(file + "-shm", ec);
    return true;
}

} // namespace

PrefsStore::PrefsStore() = default;

PrefsStore::~PrefsStore() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

bool PrefsStore::open(const std::string& folder) {
    std::lock_guard lock(mutex_);
    closeLocked();
    path_ = (fs::path(folder) / kFileName).string();

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder)) {
        Log::error("Cannot create the settings folder '" + folder + "' (" +
                   (ec ? ec.message() : std::string("not a folder")) +
                   "); settings will not be saved this session");
        openMemory();
        return false;
    }

    std::string problem;
    OpenResult result = openFile(problem);
    if (result == OpenResult::Ok) return true;

    if (result == OpenResult::Damaged) {
        std::string moveProblem;
        if (!moveAside(path_, moveProblem)) {
            Log::error("The settings file '" + path_ + "' is unusable (" + problem +
                       ") and could not be moved aside (" + moveProblem +
                       "); settings will not be saved this session");
            openMemory();
            return false;
        }
        Log::error("The settings file '" + path_ + "' is unusable (" + problem + "); moved it to '" +
                   path_ + kDamagedSuffix + "' and started with empty settings");
        result = openFile(problem);
        if (result == OpenResult::Ok) return true;
    }

    Log::error("Cannot open the settings file '" + path_ + "' (" + problem +
               "); settings will not be saved this session");
    closeLocked();
    openMemory();
    return false;
}

bool PrefsStore::openInMemory() {
    std::lock_guard lock(mutex_);
    closeLocked();
    path_.clear();
    return openMemory();
}

PrefsStore::OpenResult PrefsStore::openFile(std::string& problem) {
    std::error_code ec;
    const bool existed = fs::exists(path_, ec);

    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        problem = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        closeLocked();
        return existed && isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    auto fail = [&](int code, std::string why) {
        problem = std::move(why);
        closeLocked();
        return existed && isDamage(code) ? OpenResult::Damaged : OpenResult::Failed;
    };

    if (sqlite3_db_readonly(db_, "main") == 1) return fail(SQLITE_READONLY, "the file is read-only");

    // The first statement reads the header: files that are not databases fail here.
    std::string row;
    rc = pragma(db_, "PRAGMA journal_mode=WAL", row);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
    // Every commit is flushed to disk before the write call returns.
    rc = pragma(db_, "PRAGMA synchronous=FULL", row);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));

    rc = pragma(db_, "PRAGMA integrity_check", row);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
    if (row != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + row);

    if (!prepareSchema(problem)) {
        const int code = db_ ? sqlite3_errcode(db_) : SQLITE_ERROR;
        return fail(code, problem);
    }
    persistent_ = true;
    return OpenResult::Ok;
}

bool PrefsStore::openMemory() {
    persistent_ = false;
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        Log::error("Cannot create the in-memory settings store; settings are unavailable");
        closeLocked();
        return false;
    }
    std::string problem;
    if (!prepareSchema(problem)) {
        Log::error("Cannot set up the in-memory settings store (" + problem + "); settings are unavailable");
        closeLocked();
        return false;
    }
    return true;
}

bool PrefsStore::prepareSchema(std::string& problem) {
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        problem = sqlite3_errmsg(db_);
        return false;
    }
    struct Wanted {
        const char* sql;
        sqlite3_stmt** stmt;
    };
    for (const Wanted& w : {Wanted{kSelectSql, &selectStmt_}, Wanted{kSetIntSql, &setIntStmt_},
                            Wanted{kSetStringSql, &setStringStmt_}, Wanted{kDeleteSql, &deleteStmt_},
                            Wanted{kDeleteAllSql, &deleteAllStmt_}}) {
        if (sqlite3_prepare_v3(db_, w.sql, -1, SQLITE_PREPARE_PERSISTENT, w.stmt, nullptr) != SQLITE_OK) {
            problem = sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

void PrefsStore::closeLocked() {
    for (sqlite3_stmt** stmt : {&selectStmt_, &setIntStmt_, &setStringStmt_, &deleteStmt_, &deleteAllStmt_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    persistent_ = false;
}

void PrefsStore::close() {
    std::lock_guard lock(mutex_);
    closeLocked();
    path_.clear();
}

bool PrefsStore::isOpen() const {
    std::lock_guard lock(mutex_);
    return selectStmt_ != nullptr;
}

bool PrefsStore::isPersistent() const {
    std::lock_guard lock(mutex_);
    return persistent_;
}

const std::string& PrefsStore::path() const { return path_; }

std::string PrefsStore::location() const {
    return persistent_ ? "'" + path_ + "'" : std::string("the in-memory settings");
}

int PrefsStore::getInt(const std::string& key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    if (!selectStmt_) return defaultValue;
    StatementUse use{selectStmt_};
    bindText(selectStmt_, 1, key);
    const int rc = sqlite3_step(selectStmt_);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(selectStmt_, 0) != SQLITE_INTEGER) return defaultValue;
        const sqlite3_int64 value = sqlite3_column_int64(selectStmt_, 0);
        if (value < INT_MIN || value > INT_MAX) return defaultValue;
        return static_cast<int>(value);
    }
    if (rc != SQLITE_DONE) {
        Log::error("Cannot read setting '" + key + "' from " + location() + ": " + sqlite3_errmsg(db_));
    }
    return defaultValue;
}

std::string PrefsStore::getString(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard lock(mutex_);
    if (!selectStmt_) return defaultValue;
    StatementUse use{selectStmt_};
    bindText(selectStmt_, 1, key);
    const int rc = sqlite3_step(selectStmt_);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(selectStmt_, 1) != SQLITE_TEXT) return defaultValue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(selectStmt_, 1));
        return std::string(text, static_cast<size_t>(sqlite3_column_bytes(selectStmt_, 1)));
    }
    if (rc != SQLITE_DONE) {
        Log::error("Cannot read setting '" + key + "' from " + location() + ": " + sqlite3_errmsg(db_));
    }
    return defaultValue;
}

bool PrefsStore::hasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (!selectStmt_) return false;
    StatementUse use{selectStmt_};
    bindText(selectStmt_, 1, key);
    const int rc = sqlite3_step(selectStmt_);
    if (rc == SQLITE_ROW) {
        return sqlite3_column_type(selectStmt_, 0) == SQLITE_INTEGER ||
               sqlite3_column_type(selectStmt_, 1) == SQLITE_TEXT;
    }
    if (rc != SQLITE_DONE) {
        Log::error("Cannot read setting '" + key + "' from " + location() + ": " + sqlite3_errmsg(db_));
    }
    return false;
}

bool PrefsStore::exec(sqlite3_stmt* stmt, const std::string& what) {
    StatementUse use{stmt};
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return true;
    Log::error("Cannot " + what + " in " + location() + ": " + sqlite3_errmsg(db_));
    return false;
}

void PrefsStore::setInt(const std::string& key, int value) {
    std::lock_guard lock(mutex_);
    if (!setIntStmt_) return;
    bindText(setIntStmt_, 1, key);
    sqlite3_bind_int(setIntStmt_, 2, value);
    exec(setIntStmt_, "save setting '" + key + "'");
}

void PrefsStore::setString(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    if (!setStringStmt_) return;
    bindText(setStringStmt_, 1, key);
    bindText(setStringStmt_, 2, value);
    exec(setStringStmt_, "save setting '" + key + "'");
}

void PrefsStore::deleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (!deleteStmt_) return;
    bindText(deleteStmt_, 1, key);
    exec(deleteStmt_, "delete setting '" + key + "'");
}

void PrefsStore::deleteAll() {
    std::lock_guard lock(mutex_);
    if (!deleteAllStmt_) return;
    exec(deleteAllStmt_, "delete all settings");
}

PrefsStore& Prefs::store() {
    static PrefsStore instance;
    static const bool ready = instance.openInMemory();
    (void)ready;
    return instance;
}

bool Prefs::open(const std::string& folder) { return store().open(folder); }
int Prefs::getInt(const std::string& key, int defaultValue) { return store().getInt(key, defaultValue); }
std::string Prefs::getString(const std::string& key, const std::string& defaultValue) {
    return store().getString(key, defaultValue);
}
void Prefs::setInt(const std::string& key, int value) { store().setInt(key, value); }
void Prefs::setString(const std::string& key, const std::string& value) { store().setString(key, value); }
bool Prefs::hasKey(const std::string& key) { return store().hasKey(key); }
void Prefs::deleteKey(const std::string& key) { store().deleteKey(key); }
void Prefs::deleteAll() { store().deleteAll(); }

} // namespace tov
