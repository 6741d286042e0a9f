/*
 * Keeps int and string settings by key in an SQLite file, and goes on working in memory while that
 * file cannot be used. A setter puts its change into pending_ and tries at once to write
 * everything pending in one transaction; what fails stays there for a later try. Reads look at
 * pending_ first, then at a pending deleteAll, then at the database or, while detached, at a
 * read-only snapshot. The mode_ field says which of these sources applies. Internal steps such as
 * writeIfDue, attachFile and lookup take no lock themselves and need the caller to hold mutex_.
 */
#include "platform/Prefs.h"

#include "platform/Log.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tov {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kFileName = "settings.db";
constexpr const char* kDamagedSuffix = ".corrupt";
// Writes happen on the frame loop: a lock held elsewhere makes them wait this long at most, then
// the change stays pending and is retried later.
constexpr int kBusyTimeoutMs = 5;
// Opening at start and closing at exit may wait a little longer for a lock.
constexpr int kOpenBusyTimeoutMs = 250;
constexpr int kCloseBusyTimeoutMs = 1000;

// One table: a key holds either an int (int_value) or a string (text_value), never both.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " int_value INTEGER,"
    " text_value TEXT)";
constexpr const char* kSelectSql = "SELECT int_value, text_value FROM prefs WHERE key = ?1";
constexpr const char* kSelectAllSql = "SELECT key, int_value, text_value FROM prefs";
constexpr const char* kSetIntSql =
    "INSERT OR REPLACE INTO prefs (key, int_value, text_value) VALUES (?1, ?2, NULL)";
constexpr const char* kSetStringSql =
    "INSERT OR REPLACE INTO prefs (key, int_value, text_value) VALUES (?1, NULL, ?2)";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";

// Only these mean "the file is not a usable settings store". Everything else (I/O errors, a full
// disk, locks, permissions, no descriptors left) says "not right now" and must leave the file be.
bool isDamage(int rc) {
    // Extended codes carry their primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267
    // & 0xff is 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// What the player may be told when values do not reach the disk.
std::string reasonFor(int rc) {
    // This must come before the switch: its primary code is SQLITE_IOERR, so it would be told as a
    // disk error.
    if (rc == SQLITE_IOERR_NOMEM) return "the game is out of memory";
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return "the disk is full";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "the settings file is locked by another program";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "the settings file is read-only";
    case SQLITE_CANTOPEN:
        return "the settings file cannot be opened";
    case SQLITE_NOMEM:
        return "the game is out of memory";
    case SQLITE_IOERR:
        return "the disk reports an error";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "the settings file is damaged";
    default:
        return "the settings file cannot be written";
    }
}

// Resets a statement and drops its bindings when a read or write is done with it.
struct StatementUse {
    // A statement that is stepped but not reset can hold its lock on the database and cannot take
    // new bindings. Clearing the bindings also drops the pointers that bindText left to strings it
    // does not own.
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

std::string columnText(sqlite3_stmt* stmt, int column) {
    // The text is fetched before its byte count, since fetching may convert the value and change
    // its length. Using the count keeps strings with embedded zero bytes whole; SQL NULL gives an
    // empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

// Runs a pragma and hands back the first column of its first row ("" when it has none).
int pragma(sqlite3* db, const char* sql, std::string& firstRow) {
    firstRow.clear();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        // The text is copied before the next step, which makes SQLite's own buffer invalid.
        // Stepping on to the end lets an error after the first row still reach the caller.
        firstRow = columnText(stmt, 0);
        while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool pathTaken(const std::string& path) {
    std::error_code ec;
    // The link itself is looked at, so a dangling symlink counts as taken. So does a path whose
    // status cannot be read, because only a definite "not found" frees a name.
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// The first free name for a moved-aside copy: "<file>.corrupt", then "<file>.corrupt.1", ".2", …
// A name counts as taken when the copy or one of its journals is there.
std::string freeAsideName(const std::string& file) {
    for (int n = 0; n < 100000; ++n) {
        std::string target = file + kDamagedSuffix;
        if (n > 0) target += "." + std::to_string(n);
        if (!pathTaken(target) && !pathTaken(target + "-wal") && !pathTaken(target + "-journal")) return target;
    }
    return {};
}

// Moves a damaged settings file (and the journal that belongs to it) to a free moved-aside name;
// an older copy is never replaced. Answers the name used, or "" with `problem` set.
std::string moveAside(const std::string& file, std::string& problem) {
    std::error_code ec;
    std::string target;
    // Another process may take the chosen name between the check and the link. Each round then
    // picks a new name; if all eight fail, the check after the loop finds the file still in place
    // and reports it.
    for (int attempt = 0; attempt < 8; ++attempt) {
        target = freeAsideName(file);
        if (target.empty()) {
            problem = "no free name for a copy";
            return {};
        }
        // A hard link fails rather than replace a copy that appeared meanwhile.
        if (::link(file.c_str(), target.c_str()) == 0) {
            // Right after linking, the file has two names. If the old one cannot be removed, the
            // new one is taken away again, so the file is left where it was.
            if (::unlink(file.c_str()) != 0) {
                problem = std::strerror(errno);
                ::unlink(target.c_str());
                return {};
            }
            break;
        }
        if (errno == EEXIST) continue;
        // No hard links on this file system: a checked rename instead.
        if (pathTaken(target)) continue;
        fs::rename(file, target, ec);
        if (ec) {
            problem = ec.message();
            return {};
        }
        break;
    }
    if (pathTaken(file)) {
        problem = "the file is still there";
        return {};
    }
    // The journals follow the database under matching names. Left behind, they would sit beside
    // the fresh database that attachFile creates at the old path.
    for (const char* sidecar : {"-wal", "-journal"}) {
        if (pathTaken(file + sidecar) && !pathTaken(target + sidecar)) fs::rename(file + sidecar, target + sidecar, ec);
    }
    // The shared-memory index is rebuilt from the journal; a stale one must not outlive it.
    fs::remove(file + "-shm", ec);
    return target;
}

// "file:" URI for `path` with the characters that mean something in a URI escaped.
std::string fileUri(const std::string& path, const char* query) {
    static const char* kHex = "0123456789abcdef";
    std::string uri = "file:";
    // The byte must be unsigned, or the shift below would give a negative index for values from
    // 0x80 up. For example, "a#b" with query "immutable=1" becomes "file:a%23b?immutable=1", and
    // each byte of a UTF-8 character is escaped separately.
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?" + query;
}

} // namespace

PrefsStore::PrefsStore() = default;

// Destruction goes through close(), so pending changes get a last try at the disk.
PrefsStore::~PrefsStore() { close(); }

// Starts over with the file in `folder`: changes still pending from an earlier store are dropped,
// not carried along. False does not mean unusable. The store is then detached: it answers from the
// snapshot and pending_, and later writes try the file again.
bool PrefsStore::open(const std::string& folder) {
    std::lock_guard lock(mutex_);
    closeLocked();
    pending_.clear();
    clearPending_ = false;
    failing_ = false;
    problem_.clear();
    snapshot_.clear();
    folder_ = folder;
    path_ = (fs::path(folder) / kFileName).string();
    attachFile(kOpenBusyTimeoutMs);
    if (mode_ == Mode::Detached) readWhatCanBeRead();
    return mode_ == Mode::File;
}

bool PrefsStore::openInMemory() {
    std::lock_guard lock(mutex_);
    closeLocked();
    pending_.clear();
    clearPending_ = false;
    failing_ = false;
    problem_.clear();
    snapshot_.clear();
    path_.clear();
    folder_.clear();
    return openMemory();
}

void PrefsStore::attachFile(int busyTimeoutMs) {
    // The time is noted before anything can fail, so a failed attempt also delays the next
    // unforced one in writeIfDue.
    lastAttempt_ = Clock::now();
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_)) {
        detach(SQLITE_CANTOPEN, "cannot create the settings folder '" + folder_ + "': " +
                                    (ec ? ec.message() : std::string("not a folder")));
        // Set after detach(), because noteFailure() has just filled problem_ with the more general
        // text for SQLITE_CANTOPEN.
        problem_ = "the settings folder cannot be created";
        return;
    }

    std::string problem;
    int code = SQLITE_OK;
    OpenResult result = openFile(busyTimeoutMs, problem, code);
    // Damage gets one repair: the file is moved aside and a second open creates an empty one. If
    // that also fails, whatever the reason, the store detaches. Pending changes are not touched
    // here, so they can still be written into the new file.
    if (result == OpenResult::Damaged) {
        std::string moveProblem;
        const std::string target = moveAside(path_, moveProblem);
        if (target.empty()) {
            detach(code, "it is damaged (" + problem + ") and could not be moved aside (" + moveProblem + ")");
            return;
        }
        Log::error("The settings file '" + path_ + "' is damaged (" + problem + "); moved it to '" + target +
                   "' and started with empty settings");
        snapshot_.clear();
        result = openFile(busyTimeoutMs, problem, code);
    }
    if (result != OpenResult::Ok) {
        detach(code, problem);
        return;
    }
    // From here on reads go to the database, and the read-only copy would only grow stale.
    snapshot_.clear();
    mode_ = Mode::File;
}

void PrefsStore::detach(int code, const std::string& detail) {
    // closeLocked() sets the mode to Closed, so Detached has to be set after it, and noteFailure()
    // has to come last because it words its log line by the mode.
    closeLocked();
    mode_ = Mode::Detached;
    noteFailure(code, detail);
}

void PrefsStore::readWhatCanBeRead() {
    // The file could not be opened for writing; a read-only look still shows the player's
    // progress. The second try ignores the journals, for a folder where none can be made.
    const std::string uri = fileUri(path_, "immutable=1");
    // The second try runs only if the first brought no rows, whether it failed or the table was
    // empty.
    for (int attempt = 0; attempt < 2 && snapshot_.empty(); ++attempt) {
        sqlite3* db = nullptr;
        const int flags = SQLITE_OPEN_READONLY | (attempt == 0 ? 0 : SQLITE_OPEN_URI);
        if (sqlite3_open_v2(attempt == 0 ? path_.c_str() : uri.c_str(), &db, flags, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, kSelectAllSql, -1, &stmt, nullptr) == SQLITE_OK) {
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    Change value;
                    if (sqlite3_column_type(stmt, 1) == SQLITE_INTEGER) {
                        const sqlite3_int64 number = sqlite3_column_int64(stmt, 1);
                        // A stored number outside the int range is kept as Other: 3000000000 makes
                        // hasKey() true while getInt() still answers the default.
                        value.kind = number < INT_MIN || number > INT_MAX ? Change::Kind::Other : Change::Kind::Int;
                        value.number = static_cast<int>(number);
                    } else if (sqlite3_column_type(stmt, 2) == SQLITE_TEXT) {
                        value.kind = Change::Kind::Text;
                        value.text = columnText(stmt, 2);
                    } else {
                        continue;
                    }
                    snapshot_.insert_or_assign(columnText(stmt, 0), std::move(value));
                }
            }
            sqlite3_finalize(stmt);
        }
        // SQLite usually hands back a handle even when opening fails, so it is closed on both
        // paths; a null handle is ignored.
        sqlite3_close_v2(db);
    }
    if (!snapshot_.empty()) {
        Log::info("Read " + std::to_string(snapshot_.size()) + " settings from '" + path_ +
                  "' without being able to write there");
    }
}

PrefsStore::OpenResult PrefsStore::openFile(int busyTimeoutMs, std::string& problem, int& code) {
    std::error_code ec;
    // Asked before opening, since SQLITE_OPEN_CREATE may make the file. Only a file that was
    // already there can be reported as Damaged and so be moved aside.
    const bool existed = fs::exists(path_, ec);

    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        code = db_ ? sqlite3_extended_errcode(db_) : rc;
        problem = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        closeLocked();
        return existed && isDamage(code) ? OpenResult::Damaged : OpenResult::Failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);

    // The message arrives as a std::string, so it is copied out of the connection before
    // closeLocked() ends that connection and its error buffer.
    auto fail = [&](int why, std::string text) {
        code = why;
        problem = std::move(text);
        closeLocked();
        return existed && isDamage(why) ? OpenResult::Damaged : OpenResult::Failed;
    };

    // SQLite falls back to read-only access on a write-protected file and still reports success,
    // so this has to be asked for separately.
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
        const int why = db_ ? sqlite3_extended_errcode(db_) : SQLITE_ERROR;
        return fail(why, problem);
    }
    // Opening is over, so the connection goes back to the short wait that writes on the frame loop
    // may use.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return OpenResult::Ok;
}

// On failure the mode stays Closed: setters then do nothing and getters answer their defaults.
bool PrefsStore::openMemory() {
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
    mode_ = Mode::Memory;
    return true;
}

// The table must exist before the statements are prepared, as SQLite resolves table names at that
// point. After a failure some statements may already be prepared; the callers' closeLocked()
// finalizes them.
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

// Statements go before the connection, which SQLite would otherwise keep alive until the last of
// them is finalized. Everything is set to null, so calling this twice does no harm. It leaves
// pending_ and snapshot_ alone: detach() relies on that to keep unsaved changes through a failed
// attach.
void PrefsStore::closeLocked() {
    for (sqlite3_stmt** stmt : {&selectStmt_, &setIntStmt_, &setStringStmt_, &deleteStmt_, &deleteAllStmt_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    mode_ = Mode::Closed;
}

void PrefsStore::close() {
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::File || mode_ == Mode::Detached) {
        if (!pending_.empty() || clearPending_) {
            // Last chance for what the disk refused so far; a lock may be waited for a little.
            if (mode_ == Mode::File) sqlite3_busy_timeout(db_, kCloseBusyTimeoutMs);
            // The forced call skips the retry interval. From Detached it first tries to attach the
            // file once more, and writes only if that works.
            writeIfDue(true);
        }
        // A pending deleteAll counts as one change: three keys set after it make four.
        if (!pending_.empty() || clearPending_) {
            Log::error("Closing the settings with " + std::to_string(pending_.size() + (clearPending_ ? 1 : 0)) +
                       " change(s) that never reached '" + path_ + "' (" + problem_ + ")");
        }
    }
    closeLocked();
    pending_.clear();
    clearPending_ = false;
    failing_ = false;
    problem_.clear();
    snapshot_.clear();
    path_.clear();
    folder_.clear();
}

bool PrefsStore::isOpen() const {
    std::lock_guard lock(mutex_);
    return mode_ != Mode::Closed;
}

bool PrefsStore::isPersistent() const {
    std::lock_guard lock(mutex_);
    return mode_ == Mode::File;
}

bool PrefsStore::savingLocked() const {
    // In-memory and detached stores never count as saving, even when nothing is pending.
    return mode_ == Mode::File && !failing_ && pending_.empty() && !clearPending_;
}

bool PrefsStore::isSaving() const {
    std::lock_guard lock(mutex_);
    return savingLocked();
}

std::string PrefsStore::saveProblem() const {
    std::lock_guard lock(mutex_);
    if (savingLocked()) return {};
    switch (mode_) {
    case Mode::Closed:
        return "the settings are closed";
    case Mode::Memory:
        return "the settings are kept in memory only";
    default:
        return problem_.empty() ? std::string("the settings file cannot be written") : problem_;
    }
}

size_t PrefsStore::pendingWrites() const {
    std::lock_guard lock(mutex_);
    return pending_.size() + (clearPending_ ? 1 : 0);
}

bool PrefsStore::retry() {
    std::lock_guard lock(mutex_);
    // Unforced, so a call within the retry interval after a failure does nothing and answers
    // false. flush() is the one that ignores the interval.
    if (!savingLocked()) writeIfDue(false);
    return savingLocked();
}

bool PrefsStore::flush() {
    std::lock_guard lock(mutex_);
    writeIfDue(true);
    return savingLocked();
}

void PrefsStore::setRetryInterval(std::chrono::milliseconds interval) {
    std::lock_guard lock(mutex_);
    // A negative interval becomes 0. No elapsed time is below 0, so every change then tries the
    // disk at once.
    retryInterval_ = interval < std::chrono::milliseconds(0) ? std::chrono::milliseconds(0) : interval;
}

std::chrono::milliseconds PrefsStore::retryInterval() const {
    std::lock_guard lock(mutex_);
    return retryInterval_;
}

const std::string& PrefsStore::path() const { return path_; }

std::string PrefsStore::location() const {
    return mode_ == Mode::Memory ? std::string("the in-memory settings") : "'" + path_ + "'";
}

void PrefsStore::writeIfDue(bool force) {
    if (mode_ == Mode::Closed) return;
    // Only a failing store is held back. With an interval of 5000 ms and the last attempt 2000 ms
    // ago, the change just stays in pending_; this keeps a broken disk from slowing every setter.
    // Memory stores and forced calls go straight on.
    if (mode_ != Mode::Memory && !force && failing_ && Clock::now() - lastAttempt_ < retryInterval_) return;
    if (mode_ == Mode::Detached) {
        attachFile(kBusyTimeoutMs);
        // On success failing_ is still set from the time before, which lets noteSuccess() log the
        // recovery.
        if (mode_ != Mode::File) return;
    }
    if (pending_.empty() && !clearPending_) {
        // Reattaching with nothing to write is a recovery too, so the failure state is cleared
        // here as well.
        noteSuccess(0);
        return;
    }
    lastAttempt_ = Clock::now();
    const size_t count = pending_.size() + (clearPending_ ? 1 : 0);
    int code = SQLITE_OK;
    std::string detail;
    if (writePending(code, detail)) noteSuccess(count);
    else noteFailure(code, detail);
}

bool PrefsStore::writePending(int& code, std::string& detail) {
    auto failed = [&](int rc) {
        // Code and message are read before the ROLLBACK, which would overwrite them. If the
        // connection holds no error, the code of the failed call is used instead.
        code = sqlite3_extended_errcode(db_);
        if ((code & 0xff) == SQLITE_OK) code = rc;
        detail = sqlite3_errmsg(db_);
        // Some errors, such as a full disk, can make SQLite roll back by itself. Autocommit is
        // then on again and there is no transaction left to end.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    auto run = [&](sqlite3_stmt* stmt) {
        StatementUse use{stmt};
        return sqlite3_step(stmt);
    };

    // All pending changes go in one transaction: on disk they appear together or not at all.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    // The deletion runs before the single changes, because pending_ holds only what was set after
    // deleteAll(). The other way round it would wipe them.
    if (clearPending_ && (rc = run(deleteAllStmt_)) != SQLITE_DONE) return failed(rc);
    for (const auto& [key, value] : pending_) {
        sqlite3_stmt* stmt = nullptr;
        switch (value.kind) {
        case Change::Kind::Int:
            stmt = setIntStmt_;
            sqlite3_bind_int(stmt, 2, value.number);
            break;
        case Change::Kind::Text:
            stmt = setStringStmt_;
            bindText(stmt, 2, value.text);
            break;
        // What is neither an int nor a text is a removal, which needs only the key bound below.
        // Deleting a key that is not in the table still ends in SQLITE_DONE.
        default:
            stmt = deleteStmt_;
            break;
        }
        bindText(stmt, 1, key);
        if ((rc = run(stmt)) != SQLITE_DONE) return failed(rc);
    }
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    // Changes are let go only after the commit succeeded. Until then a failure leaves them all for
    // the next try, and writing the same values again does no harm.
    pending_.clear();
    clearPending_ = false;
    return true;
}

void PrefsStore::noteFailure(int code, const std::string& detail) {
    // The reason is refreshed on each failure, so saveProblem() stays current even though the log
    // line appears only once.
    problem_ = reasonFor(code);
    if (failing_) return; // said once; the next line is the recovery
    failing_ = true;
    if (mode_ == Mode::Detached) {
        Log::error("Cannot open the settings file '" + path_ + "' (" + detail +
                   "); settings are kept in memory and saved once the file can be written");
    } else {
        Log::error("Cannot save settings to '" + path_ + "' (" + detail + "); " +
                   std::to_string(pending_.size() + (clearPending_ ? 1 : 0)) +
                   " change(s) are kept in memory and saved once the disk lets us");
    }
}

void PrefsStore::noteSuccess(size_t written) {
    if (failing_ && mode_ == Mode::File) {
        Log::info("The settings file '" + path_ + "' can be written again; saved " + std::to_string(written) +
                  " change(s) kept in memory");
    }
    // A memory store leaves failing_ as it is; only a write to the file ends a failure.
    if (mode_ == Mode::File) failing_ = false;
    problem_.clear();
}

const PrefsStore::Change* PrefsStore::pendingFor(const std::string& key) const {
    const auto it = pending_.find(key);
    return it == pending_.end() ? nullptr : &it->second;
}

// The newest source wins. If the file has a = 1, and deleteAll() and then setInt("b", 2) are still
// pending, "b" gives 2 from pending_ and "a" counts as missing without a look at the file. Missing
// keys come back as a default Change.
PrefsStore::Change PrefsStore::lookup(const std::string& key) const {
    if (const Change* change = pendingFor(key)) return *change;
    if (clearPending_) return {};
    if (mode_ == Mode::Detached) {
        const auto it = snapshot_.find(key);
        return it == snapshot_.end() ? Change{} : it->second;
    }
    Change found;
    // A closed store has no prepared statement, so every key counts as missing.
    if (!selectStmt_) return found;
    StatementUse use{selectStmt_};
    bindText(selectStmt_, 1, key);
    const int rc = sqlite3_step(selectStmt_);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(selectStmt_, 0) == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_column_int64(selectStmt_, 0);
            found.kind = value < INT_MIN || value > INT_MAX ? Change::Kind::Other : Change::Kind::Int;
            found.number = static_cast<int>(value);
        } else if (sqlite3_column_type(selectStmt_, 1) == SQLITE_TEXT) {
            found.kind = Change::Kind::Text;
            found.text = columnText(selectStmt_, 1);
        }
    } else if (rc != SQLITE_DONE) {
        // A failed read is logged, and the key then counts as missing, so getters fall back to
        // their defaults.
        Log::error("Cannot read setting '" + key + "' from " + location() + ": " + sqlite3_errmsg(db_));
    }
    return found;
}

int PrefsStore::getInt(const std::string& key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    const Change value = lookup(key);
    // Types are not converted: a key that holds the text "5" gives the default here.
    return value.kind == Change::Kind::Int ? value.number : defaultValue;
}

std::string PrefsStore::getString(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard lock(mutex_);
    Change value = lookup(key);
    return value.kind == Change::Kind::Text ? std::move(value.text) : defaultValue;
}

bool PrefsStore::hasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    // True for a value of any kind, including a number too large for getInt().
    return lookup(key).kind != Change::Kind::Removed;
}

void PrefsStore::change(const std::string& key, Change value) {
    if (mode_ == Mode::Closed) return;
    // Each key has one entry, so a later change replaces an earlier unsaved one. It is stored
    // before the write is tried, so reads see it even when the disk refuses.
    pending_.insert_or_assign(key, std::move(value));
    writeIfDue(false);
}

void PrefsStore::setInt(const std::string& key, int value) {
    std::lock_guard lock(mutex_);
    change(key, Change{Change::Kind::Int, value, {}});
}

void PrefsStore::setString(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    change(key, Change{Change::Kind::Text, 0, value});
}

void PrefsStore::deleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    change(key, Change{});
}

void PrefsStore::deleteAll() {
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::Closed) return;
    // Earlier unsaved changes are void once everything is deleted. Leaving them in would write
    // them back after the deletion.
    pending_.clear();
    clearPending_ = true;
    writeIfDue(false);
}

PrefsStore& Prefs::store() {
    // The store may log while it closes at exit; the log's state is made first so it goes last.
    static const LogLevel logReady = Log::minimumLevel();
    (void)logReady;
    static PrefsStore instance;
    // Runs once, on the first use of any Prefs call, so settings can be set and read before
    // Prefs::open() names a folder.
    static const bool ready = instance.openInMemory();
    (void)ready;
    return instance;
}

// Switching to the file closes the in-memory database, so values set before this call are lost.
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
bool Prefs::isSaving() { return store().isSaving(); }
std::string Prefs::saveProblem() { return store().saveProblem(); }
bool Prefs::retry() { return store().retry(); }
bool Prefs::flush() { return store().flush(); }

} // namespace tov
