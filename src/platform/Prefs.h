#pragma once
// Stored settings: a small persistent key-value store of ints and strings, one per profile folder.
//
// The store lives in "settings.db" inside the profile folder. Ints and strings share one key
// space: a key holds either an int or a string, and writing the other kind replaces it. Every
// write is committed (and flushed) before the call returns, so a crash right after a set call
// loses nothing. A damaged settings file is moved aside to "settings.db.corrupt" and replaced by
// an empty one; if no file can be used at all the store keeps working in memory.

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
    /// disk, false when it had to fall back to memory (the reason is logged as an error).
    bool open(const std::string& folder);
    /// Switches to a fresh, empty store that lives only in memory (nothing is persisted); true on success.
    bool openInMemory();
    /// Closes the database; afterwards reads answer the defaults and writes are dropped.
    void close();
    /// True while a database (on disk or in memory) is in use.
    bool isOpen() const;
    /// True when writes reach the settings file (false when closed or working from memory).
    bool isPersistent() const;

    /// The int stored under `key`, or `defaultValue` when the key is missing or holds a string.
    int getInt(const std::string& key, int defaultValue = 0) const;
    /// The string stored under `key`, or `defaultValue` when the key is missing or holds an int.
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    /// Stores an int under `key` (replacing a string there); committed before it returns.
    void setInt(const std::string& key, int value);
    /// Stores a string (any bytes) under `key` (replacing an int there); committed before it returns.
    void setString(const std::string& key, const std::string& value);
    /// True when `key` holds a value of either kind.
    bool hasKey(const std::string& key) const;
    /// Removes `key` (no-op when missing); committed before it returns.
    void deleteKey(const std::string& key);
    /// Removes every key; committed before it returns.
    void deleteAll();
    /// Path of the settings file given to the last open() ("<folder>/settings.db", kept even when
    /// working from memory after a failure); empty when closed or opened in memory on purpose.
    const std::string& path() const;

private:
    enum class OpenResult { Ok, Damaged, Failed };

    OpenResult openFile(std::string& problem);
    bool openMemory();
    bool prepareSchema(std::string& problem);
    void closeLocked();
    bool exec(sqlite3_stmt* stmt, const std::string& what);
    std::string location() const;

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* selectStmt_ = nullptr;
    sqlite3_stmt* setIntStmt_ = nullptr;
    sqlite3_stmt* setStringStmt_ = nullptr;
    sqlite3_stmt* deleteStmt_ = nullptr;
    sqlite3_stmt* deleteAllStmt_ = nullptr;
    std::string path_;
    bool persistent_ = false;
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
};

} // namespace tov
