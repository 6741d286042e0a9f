#pragma once
// Stored settings: a small persistent key-value store of ints and strings, one per profile folder.
//
// The store lives in "settings.db" inside the profile folder. Ints and strings share one key
// space: a key holds either an int or a string, and writing the other kind replaces it. While the
// disk works, every write is committed (and flushed) before the call returns, so a crash right
// after a set call loses nothing.
//
// The player's progress is never given up for a passing fault. Only a file that is not a
// database or has corrupt pages is moved aside ("settings.db.corrupt", then ".corrupt.1", ".2", …;
// an older copy is never overwritten) and replaced by an empty store. A full disk, an I/O error,
// no file descriptors left, a lock held by another program or a file that cannot be opened or
// written leave the file alone: the store reads what it can, keeps every new value in memory
// (reads answer the newest value), and writes them all once the disk lets it again — on the next
// writes, at most once per retry interval, or when the engine calls retry() or flush().
// isSaving() and saveProblem() tell the game when progress is not reaching the disk.
//
//     Prefs::open(Paths::dataDir());
//     ...each frame:
//     Prefs::retry();                                  // cheap; writes pending values when due
//     if (!Prefs::isSaving()) showNotice(Prefs::saveProblem());

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace tov {

class PrefsStore {
public:
    /// A closed store: reads answer the defaults and writes are dropped until open().
    PrefsStore();
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    /// Opens (creating folder and file if needed) `folder`/settings.db; true when the store is on
    /// disk, false when it works from memory for now (the reason is logged as an error and kept
    /// in saveProblem(); later writes, retry() and flush() try the file again).
    bool open(const std::string& folder);
    /// Switches to a fresh, empty store that lives only in memory (nothing is persisted); true on success.
    bool openInMemory();
    /// Writes what is still pending (waiting up to a second for a lock), then closes the database;
    /// afterwards reads answer the defaults and writes are dropped.
    void close();
    /// True while a database (on disk or in memory) is in use.
    bool isOpen() const;
    /// True while the settings file itself is open for reading and writing (false when closed,
    /// working from memory, or waiting for a file that could not be opened).
    bool isPersistent() const;

    /// True when every value set so far is on disk; false while writes do not reach the settings
    /// file (disk full, I/O error, locked, cannot be opened), and when closed or in memory.
    bool isSaving() const;
    /// Why values are not being saved, as a short clause ("the disk is full", "the settings file
    /// is locked by another program", …); empty while isSaving().
    std::string saveProblem() const;
    /// Number of changes (sets and deletes) kept in memory that have not reached the disk yet.
    size_t pendingWrites() const;
    /// Writes pending values if the last attempt is at least retryInterval() old; cheap to call
    /// every frame. Answers isSaving().
    bool retry();
    /// Writes pending values now, whatever the interval (opening the file again if needed).
    /// Answers isSaving().
    bool flush();
    /// Shortest time between two attempts to write while the disk fails (default 1 s; 0 tries
    /// on every write). Writes on a healthy disk never wait.
    void setRetryInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds retryInterval() const;

    /// The int stored under `key`, or `defaultValue` when the key is missing or holds a string.
    int getInt(const std::string& key, int defaultValue = 0) const;
    /// The string stored under `key`, or `defaultValue` when the key is missing or holds an int.
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    /// Stores an int under `key` (replacing a string there); committed before it returns while
    /// the disk works, kept pending in memory otherwise.
    void setInt(const std::string& key, int value);
    /// Stores a string (any bytes) under `key` (replacing an int there); committed like setInt.
    void setString(const std::string& key, const std::string& value);
    /// True when `key` holds a value of either kind.
    bool hasKey(const std::string& key) const;
    /// Removes `key` (no-op when missing); committed like setInt.
    void deleteKey(const std::string& key);
    /// Removes every key; committed like setInt.
    void deleteAll();
    /// Path of the settings file given to the last open() ("<folder>/settings.db", kept even when
    /// working from memory after a failure); empty when closed or opened in memory on purpose.
    const std::string& path() const;

private:
    enum class OpenResult { Ok, Damaged, Failed };
    enum class Mode {
        Closed,   // no database: defaults and dropped writes
        Memory,   // an in-memory database on purpose: writes go there, nothing is persisted
        File,     // the settings file is open; changes the disk refused wait in pending_
        Detached, // the file could not be opened: db_ holds what could be read of it (in memory)
    };
    // A change not yet on disk: a value of either kind, or the key's removal.
    // A value as read or set: an int, a string, nothing (a removed or missing key), or an int
    // stored by someone else that does not fit in an int.
    struct Change {
        enum class Kind { Removed, Int, Text, Other } kind = Kind::Removed;
        int number = 0;
        std::string text;
    };

    OpenResult openFile(int busyTimeoutMs, std::string& problem, int& code);
    bool openMemory();
    bool prepareSchema(std::string& problem);
    void closeLocked();
    void attachFile(int busyTimeoutMs);
    void detach(int code, const std::string& detail);
    void readWhatCanBeRead();
    void change(const std::string& key, Change value);
    void writeIfDue(bool force);
    bool writePending(int& code, std::string& detail);
    void noteFailure(int code, const std::string& detail);
    void noteSuccess(size_t written);
    bool savingLocked() const;
    const Change* pendingFor(const std::string& key) const;
    Change lookup(const std::string& key) const;
    std::string location() const;

    mutable std::mutex mutex_;
    Mode mode_ = Mode::Closed;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* selectStmt_ = nullptr;
    sqlite3_stmt* setIntStmt_ = nullptr;
    sqlite3_stmt* setStringStmt_ = nullptr;
    sqlite3_stmt* deleteStmt_ = nullptr;
    sqlite3_stmt* deleteAllStmt_ = nullptr;
    std::string path_;
    std::string folder_;

    // Changes the disk has not taken yet, newest per key; when clearPending_ is set, every key
    // not in pending_ counts as removed (a deleteAll() that has not reached the disk).
    std::map<std::string, Change> pending_;
    bool clearPending_ = false;
    // While detached: what could be read of the file when it would not open for writing.
    std::map<std::string, Change> snapshot_;
    std::string problem_;    // saveProblem() while the disk fails
    bool failing_ = false;   // the last attempt to write failed (logged once, until it recovers)
    std::chrono::milliseconds retryInterval_{1000};
    std::chrono::steady_clock::time_point lastAttempt_{};
};

/// The settings of the running game: one process-wide store, reached through static calls.
class Prefs {
public:
    /// The process-wide store; until someone opens a folder it is an empty in-memory store.
    static PrefsStore& store();
    /// Opens the game's settings in `folder` (usually Paths::dataDir()); same result as PrefsStore::open.
    static bool open(const std::string& folder);

    /// Same as PrefsStore::getInt on store().
    static int getInt(const std::string& key, int defaultValue = 0);
    /// Same as PrefsStore::getString on store().
    static std::string getString(const std::string& key, const std::string& defaultValue = "");
    /// Same as PrefsStore::setInt on store().
    static void setInt(const std::string& key, int value);
    /// Same as PrefsStore::setString on store().
    static void setString(const std::string& key, const std::string& value);
    /// Same as PrefsStore::hasKey on store().
    static bool hasKey(const std::string& key);
    /// Same as PrefsStore::deleteKey on store().
    static void deleteKey(const std::string& key);
    /// Same as PrefsStore::deleteAll on store().
    static void deleteAll();
    /// Same as PrefsStore::isSaving on store(): false while progress does not reach the disk.
    static bool isSaving();
    /// Same as PrefsStore::saveProblem on store(): why not, as a short clause; empty while saving.
    static std::string saveProblem();
    /// Same as PrefsStore::retry on store(): cheap, call it every frame.
    static bool retry();
    /// Same as PrefsStore::flush on store(): write pending values now (e.g. before quitting).
    static bool flush();
};

} // namespace tov
