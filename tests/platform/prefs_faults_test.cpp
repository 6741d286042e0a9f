// The settings store under a failing disk, a lock held by another program and running out of
// file descriptors: the player's stored progress must never be moved aside or lost.

#include "TestSupport.h"
#include "platform/FaultyVfs.h"
#include "platform/Log.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "platform/PrefsSystem.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tov::LogCapture;
using tov::PrefsStore;
using tov::test::FaultyVfs;

namespace {

using tov::test::readFile;
using tov::test::TempDir;
using tov::test::writeFile;

// Names in `folder` that start with "settings.db.corrupt".
std::vector<std::string> movedAsideCopies(const std::string& folder) {
    // Matches the plain name and the numbered ones alike. The order of a directory walk is not
    // fixed, so with more than one copy only the number of names can be relied on.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("settings.db.corrupt", 0) == 0) names.push_back(name);
    }
    return names;
}

// A store with the player's progress in it, closed again (so the file holds everything).
void writeProgress(const std::string& folder) {
    PrefsStore store;
    ASSERT_TRUE(store.open(folder));
    store.setInt("LEVEL_HIGHSCORE_Forest", 870);
    store.setString("PLAYER_NAME", "Edda");
    for (int i = 0; i < 40; ++i) store.setInt("medal" + std::to_string(i), i);
}

// Reads the settings file through its own connection, bypassing any fault layer.
struct DiskView {
    explicit DiskView(const std::string& file) {
        // Names SQLite's built-in unix VFS, where a null name would pick whichever VFS is the
        // default at that moment.
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, "unix");
    }
    ~DiskView() { sqlite3_close_v2(db); }
    // The int under `key` as it is on disk, or `missing` when it is not there.
    long long intValue(const std::string& key, long long missing = -999) const {
        // A missing table, a missing row and a value that is not an integer all leave `value` at
        // `missing`. Callers compare with the default -999, which no test here stores.
        sqlite3_stmt* stmt = nullptr;
        long long value = missing;
        if (sqlite3_prepare_v2(db, "SELECT int_value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER) {
                value = sqlite3_column_int64(stmt, 0);
            }
        }
        // Also reached when preparing failed; finalizing a null statement does nothing.
        sqlite3_finalize(stmt);
        return value;
    }
    sqlite3* db = nullptr;
};

size_t errorCount(const LogCapture& capture) {
    size_t count = 0;
    for (const tov::LogLine& line : capture.lines()) count += line.level == tov::LogLevel::Error;
    return count;
}

class PrefsFaultTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on an empty path.
    void SetUp() override { ASSERT_FALSE(temp.path().empty()) << "mkdtemp failed"; }
    std::string file() const { return temp.file("settings.db"); }
    TempDir temp;
};

// ---------------------------------------------------------------------------------------------
// Which errors move a store aside. The first read of the file (its header) answers `code`; only
// a file that is not a database or has corrupt pages may be moved aside.

struct ErrorKindCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    int code;
    bool movesAside;
};

// Found by gtest through argument lookup; without it a failing case would be printed as raw bytes.
void PrintTo(const ErrorKindCase& c, std::ostream* os) { *os << c.name; }

// Holds primary codes and one extended one: SQLITE_IOERR_READ is 266, that is SQLITE_IOERR (10)
// plus 1 << 8. Both rows expect the store to stay, so the decision must not depend on which form
// arrives.
const ErrorKindCase kErrorKinds[] = {
    {"NotADatabase", SQLITE_NOTADB, true},
    {"Corrupt", SQLITE_CORRUPT, true},
    {"IoError", SQLITE_IOERR, false},
    {"ReadError", SQLITE_IOERR_READ, false},
    {"DiskFull", SQLITE_FULL, false},
    {"Busy", SQLITE_BUSY, false},
    {"Locked", SQLITE_LOCKED, false},
    {"Permission", SQLITE_PERM, false},
    {"ReadOnly", SQLITE_READONLY, false},
    {"CannotOpen", SQLITE_CANTOPEN, false},
    {"OutOfMemory", SQLITE_NOMEM, false},
    {"Protocol", SQLITE_PROTOCOL, false},
};

class PrefsErrorKindTest : public PrefsFaultTest, public ::testing::WithParamInterface<ErrorKindCase> {};

TEST_P(PrefsErrorKindTest, OnlyRealDamageMovesTheStoreAside) {
    writeProgress(temp.path());
    const std::string original = readFile(file());
    {
        // Declared before the store, so the store is destroyed first and closes its file while the
        // VFS still exists.
        FaultyVfs vfs;
        vfs.faults().readRc = GetParam().code;
        // One failing read only: whatever the store does next meets a working disk, so a needless
        // replacement of the file would succeed and show up below.
        vfs.faults().readFaultsLeft = 1;
        LogCapture capture;
        PrefsStore store;
        store.open(temp.path());
        // A write after the faulty start, the step at which a store that gave up on its file could
        // overwrite the old progress.
        store.setInt("after", 1);
    }
    if (GetParam().movesAside) {
        EXPECT_EQ(movedAsideCopies(temp.path()), std::vector<std::string>{"settings.db.corrupt"});
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
        EXPECT_TRUE(readFile(temp.file("settings.db.corrupt")) == original);
    } else {
        EXPECT_TRUE(movedAsideCopies(temp.path()).empty());
        PrefsStore store;
        ASSERT_TRUE(store.open(temp.path()));
        EXPECT_EQ(store.getInt("LEVEL_HIGHSCORE_Forest"), 870) << "the player's progress is gone";
        EXPECT_EQ(store.getString("PLAYER_NAME"), "Edda");
    }
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsErrorKindTest, ::testing::ValuesIn(kErrorKinds),
                         [](const ::testing::TestParamInfo<ErrorKindCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Two starts in a row on a failing disk leave the settings file as it was.

struct FailingDiskCase {
    const char* name;
    // The lambdas in the table cannot capture anything, since they have to convert to this plain
    // function pointer; all they need comes in through `faults`.
    void (*fail)(tov::test::VfsFaults& faults);
};

void PrintTo(const FailingDiskCase& c, std::ostream* os) { *os << c.name; }

const FailingDiskCase kFailingDisks[] = {
    {"CannotOpenFiles", [](tov::test::VfsFaults& f) { f.openRc = SQLITE_CANTOPEN; }},
    {"ReadsFail", [](tov::test::VfsFaults& f) { f.readRc = SQLITE_IOERR_READ; }},
    {"WritesFailDiskFull", [](tov::test::VfsFaults& f) { f.writeRc = SQLITE_FULL; }},
    {"WritesFailIoError", [](tov::test::VfsFaults& f) { f.writeRc = SQLITE_IOERR_WRITE; }},
    {"SyncFails", [](tov::test::VfsFaults& f) { f.syncRc = SQLITE_IOERR_FSYNC; }},
    {"LockRefused", [](tov::test::VfsFaults& f) { f.lockRc = SQLITE_BUSY; }},
    {"EverythingFails",
     [](tov::test::VfsFaults& f) {
         f.readRc = SQLITE_IOERR_READ;
         f.writeRc = SQLITE_FULL;
         f.syncRc = SQLITE_IOERR_FSYNC;
     }},
};

class PrefsFailingDiskTest : public PrefsFaultTest, public ::testing::WithParamInterface<FailingDiskCase> {};

TEST_P(PrefsFailingDiskTest, TwoStartsKeepTheFileUntouched) {
    writeProgress(temp.path());
    const std::string original = readFile(file());
    {
        FaultyVfs vfs;
        GetParam().fail(vfs.faults());
        // The second start meets whatever the first one left behind, so damage done by a failed
        // start cannot hide. `countStarts` is 1 in the first round and 2 in the second.
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start + 1));
            LogCapture capture;
            PrefsStore store;
            store.open(temp.path());
            store.setInt("countStarts", start + 1);
            store.setString("PLAYER_NAME", "Changed");
            EXPECT_EQ(store.getInt("countStarts"), start + 1);
            EXPECT_TRUE(movedAsideCopies(temp.path()).empty());
        }
    }
    EXPECT_TRUE(movedAsideCopies(temp.path()).empty());
    // Compared before the store below opens the file again, so only the two failing starts can
    // have changed it.
    EXPECT_TRUE(readFile(file()) == original) << "the settings file was changed by a failing disk";
    PrefsStore store;
    ASSERT_TRUE(store.open(temp.path()));
    EXPECT_EQ(store.getInt("LEVEL_HIGHSCORE_Forest"), 870);
    EXPECT_EQ(store.getInt("medal39"), 39);
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsFailingDiskTest, ::testing::ValuesIn(kFailingDisks),
                         [](const ::testing::TestParamInfo<FailingDiskCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Moved-aside copies are numbered and never overwritten.

TEST_F(PrefsFaultTest, MovedAsideCopiesAreNumberedNeverOverwritten) {
    const std::vector<std::string> expected = {"settings.db.corrupt", "settings.db.corrupt.1",
                                               "settings.db.corrupt.2"};
    std::vector<std::string> damaged;
    for (size_t i = 0; i < expected.size(); ++i) {
        // Each round has its own digit and is 624 bytes long (24 of text, 600 of filler), so the
        // copies can be told apart and the contents do not start like a database.
        damaged.push_back("damaged settings, take " + std::to_string(i) + std::string(600, 'x'));
        // Overwrites the working store that the round before created, so each start finds a
        // damaged file.
        writeFile(file(), damaged.back());
        LogCapture capture;
        PrefsStore store;
        EXPECT_TRUE(store.open(temp.path()));
        // The closing quote is part of the search: without it, "settings.db.corrupt" would also
        // match inside "settings.db.corrupt.1".
        EXPECT_TRUE(capture.contains(temp.file(expected[i]) + "'")) << testing::PrintToString(capture.texts());
        store.setInt("take", static_cast<int>(i));
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(readFile(temp.file(expected[i])), damaged[i]);
    }
    EXPECT_EQ(movedAsideCopies(temp.path()).size(), expected.size());
    PrefsStore store;
    ASSERT_TRUE(store.open(temp.path()));
    // Only the last round's value is left; 0 and 1 went away when the next damaged file was
    // written over their store.
    EXPECT_EQ(store.getInt("take", -1), 2);
}

// ---------------------------------------------------------------------------------------------
// Out of file descriptors at start: a real limit, set in a child process.

// Uses up every descriptor below a lowered limit; answers the ones it opened.
std::vector<int> exhaustDescriptors() {
    int highest = 2;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir)) highest = std::max(highest, std::atoi(entry->d_name));
        closedir(dir);
    }
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // The limit is one above the highest number allowed: if 7 is the highest in use, a limit of 8
    // still permits 0 to 7, and the loop below fills any gaps among them. The entries "." and ".."
    // count as 0 in the scan above.
    limit.rlim_cur = static_cast<rlim_t>(highest + 1);
    setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<int> opened;
    // open() hands out the lowest free number and answers -1 once there is none, which ends the
    // loop.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) opened.push_back(fd);
    return opened;
}

void releaseDescriptors(const std::vector<int>& opened) {
    for (int fd : opened) ::close(fd);
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Raises the soft limit to the hard one. The earlier soft limit is not restored, so call this
    // only in a process that ends soon, as the child below does.
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Forks so that a lowered limit ends with the child. The child leaves through _exit(), which runs
// no destructors of the objects it inherited; otherwise its copy of the temporary folder would be
// removed under the parent. Failed gtest checks in the child would not reach the parent, so `body`
// reports through its answer, which must lie in 0 to 255. A failed fork or wait, or a child killed
// by a signal, gives -1.
template <typename Body>
int runInChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(PrefsFaultTest, OutOfFileDescriptorsAtStartKeepsTheFileAndSavesLater) {
    writeProgress(temp.path());
    for (int start = 0; start < 2; ++start) {
        const int result = runInChild([&] {
            tov::Log::setStderrEnabled(false);
            const std::vector<int> opened = exhaustDescriptors();
            // Each check has its own number, so the parent's failure message tells which step went
            // wrong.
            if (::open("/dev/null", O_RDONLY) >= 0) return 20; // the limit did not hold
            PrefsStore store;
            if (store.open(temp.path())) return 21;
            if (store.isSaving() || store.saveProblem().empty()) return 22;
            store.setInt("countStarts", start + 1);
            if (store.getInt("countStarts") != start + 1) return 23;
            if (store.flush()) return 24; // still no descriptor to write with
            releaseDescriptors(opened);
            // Nothing is reopened by hand: flush() has to get the file open, write the waiting
            // value and clear the reported problem by itself.
            if (!store.flush()) return 25;
            if (!store.isSaving() || !store.saveProblem().empty() || store.pendingWrites() != 0) return 26;
            if (store.getInt("LEVEL_HIGHSCORE_Forest") != 870) return 27;
            return 0;
        });
        ASSERT_EQ(result, 0) << "start " << start + 1;
        EXPECT_TRUE(movedAsideCopies(temp.path()).empty()) << "start " << start + 1;
    }
    PrefsStore store;
    ASSERT_TRUE(store.open(temp.path()));
    EXPECT_EQ(store.getInt("LEVEL_HIGHSCORE_Forest"), 870);
    EXPECT_EQ(store.getInt("medal39"), 39);
    EXPECT_EQ(store.getInt("countStarts"), 2);
}

// ---------------------------------------------------------------------------------------------
// Status, pending values and retries.

TEST_F(PrefsFaultTest, StatusTellsWhetherProgressIsSaved) {
    // One store passes through the three states in turn: closed, in memory, and in a folder. Each
    // open replaces the state before it, without a close() between.
    PrefsStore store;
    EXPECT_FALSE(store.isSaving()) << "closed";
    EXPECT_FALSE(store.saveProblem().empty());
    ASSERT_TRUE(store.openInMemory());
    EXPECT_FALSE(store.isSaving()) << "nothing reaches a disk from memory";
    EXPECT_EQ(store.saveProblem(), "the settings are kept in memory only");
    ASSERT_TRUE(store.open(temp.path()));
    EXPECT_TRUE(store.isSaving());
    EXPECT_EQ(store.saveProblem(), "");
    EXPECT_TRUE(store.retry());
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.pendingWrites(), 0u);
}

// Each way of refusing writes, and the reason the player is shown for it.
struct RefusedWriteCase {
    const char* name;
    void (*fail)(tov::test::VfsFaults& faults);
    const char* reason;
};

void PrintTo(const RefusedWriteCase& c, std::ostream* os) { *os << c.name; }

const RefusedWriteCase kRefusedWrites[] = {
    {"DiskFull", [](tov::test::VfsFaults& f) { f.writeRc = SQLITE_FULL; }, "the disk is full"},
    {"WriteError", [](tov::test::VfsFaults& f) { f.writeRc = SQLITE_IOERR_WRITE; }, "the disk reports an error"},
    {"SyncError", [](tov::test::VfsFaults& f) { f.syncRc = SQLITE_IOERR_FSYNC; }, "the disk reports an error"},
    // Locks: see the tests with a second connection below (an open WAL connection keeps its
    // file lock, so a refused file lock would show only at start).
};

class PrefsRefusedWriteTest : public PrefsFaultTest, public ::testing::WithParamInterface<RefusedWriteCase> {};

TEST_P(PrefsRefusedWriteTest, ValuesSetMeanwhileReachTheDiskWhenItRecovers) {
    writeProgress(temp.path());
    FaultyVfs vfs;
    LogCapture capture;
    PrefsStore store;
    ASSERT_TRUE(store.open(temp.path()));
    store.setInt("before", 1);
    ASSERT_TRUE(store.isSaving());

    GetParam().fail(vfs.faults());
    store.setInt("LEVEL_HIGHSCORE_Forest", 990);
    store.setString("PLAYER_NAME", "Edda the Bold");
    store.deleteKey("medal0");
    store.setInt("medal1", 100);
    store.setInt("medal1", 101);

    EXPECT_FALSE(store.isSaving());
    EXPECT_EQ(store.saveProblem(), GetParam().reason);
    // Counts keys, not calls: five calls touched LEVEL_HIGHSCORE_Forest, PLAYER_NAME, medal0 and,
    // twice, medal1. The delete counts as well.
    EXPECT_EQ(store.pendingWrites(), 4u);
    // Persistent means tied to a file, which stays true while the writes are failing; isSaving()
    // tells whether they arrive.
    EXPECT_TRUE(store.isPersistent());
    // Reads answer the newest values, and what is on disk where nothing newer was set.
    EXPECT_EQ(store.getInt("LEVEL_HIGHSCORE_Forest"), 990);
    EXPECT_EQ(store.getString("PLAYER_NAME"), "Edda the Bold");
    // The row is still on disk, so the pending delete has to hide it.
    EXPECT_FALSE(store.hasKey("medal0"));
    EXPECT_EQ(store.getInt("medal1"), 101);
    EXPECT_EQ(store.getInt("medal2"), 2);
    EXPECT_FALSE(store.flush()) << "the disk still fails";
    EXPECT_EQ(DiskView(file()).intValue("LEVEL_HIGHSCORE_Forest"), 870);

    vfs.clear();
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(store.isSaving());
    EXPECT_EQ(store.saveProblem(), "");
    EXPECT_EQ(store.pendingWrites(), 0u);
    EXPECT_TRUE(capture.contains("can be written again")) << testing::PrintToString(capture.texts());
    {
        DiskView disk(file());
        EXPECT_EQ(disk.intValue("LEVEL_HIGHSCORE_Forest"), 990);
        EXPECT_EQ(disk.intValue("medal0"), -999) << "the delete reached the disk";
        EXPECT_EQ(disk.intValue("medal1"), 101);
        EXPECT_EQ(disk.intValue("medal2"), 2);
    }
    store.close();
    ASSERT_TRUE(store.open(temp.path()));
    EXPECT_EQ(store.getString("PLAYER_NAME"), "Edda the Bold");
    EXPECT_EQ(store.getInt("before"), 1);
    EXPECT_TRUE(movedAsideCopies(temp.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsRefusedWriteTest, ::testing::ValuesIn(kRefusedWrites),
                         [](const ::testing::TestParamInfo<RefusedWriteCase>& info) { return info.param.name; });

TEST_F(PrefsFaultTest, FailedWritesAreRetriedAtMostOncePerInterval) {
    FaultyVfs vfs;
    LogCapture capture;
    PrefsStore store;
    ASSERT_TRUE(store.open(temp.path()));
    // Far longer than a test run, so no retry becomes due by chance on a slow machine.
    store.setRetryInterval(std::chrono::hours(1));
    vfs.faults().writeRc = SQLITE_FULL;

    const int before = vfs.faults().writeCalls;
    store.setInt("a", 1); // the first failure is tried at once
    // The count after the first attempt is the mark: 50 further calls and a retry() must leave it
    // where it is.
    const int afterFirst = vfs.faults().writeCalls;
    EXPECT_GT(afterFirst, before);
    for (int i = 0; i < 50; ++i) store.setInt("frame" + std::to_string(i), i);
    EXPECT_FALSE(store.retry());
    EXPECT_EQ(vfs.faults().writeCalls, afterFirst) << "the disk was tried again within the interval";
    // "a" and the 50 frame keys, 1 + 50 = 51.
    EXPECT_EQ(store.pendingWrites(), 51u);
    EXPECT_EQ(errorCount(capture), 1u) << "one failure, one line: " << testing::PrintToString(capture.texts());

    EXPECT_FALSE(store.flush()); // flush() does not wait for the interval
    EXPECT_GT(vfs.faults().writeCalls, afterFirst);

    vfs.clear();
    // The disk works again, but retry() goes by the clock and does not find out.
    EXPECT_FALSE(store.retry()) << "still within the interval";
    store.setRetryInterval(std::chrono::milliseconds(0));
    EXPECT_TRUE(store.retry());
    EXPECT_EQ(DiskView(file()).intValue("frame49"), 49);
}

TEST_F(PrefsFaultTest, WritesOnAHealthyDiskNeverWait) {
    FaultyVfs vfs;
    PrefsStore store;
    ASSERT_TRUE(store.open(temp.path()));
    store.setRetryInterval(std::chrono::hours(1));
    vfs.faults().writeRc = SQLITE_FULL;
    store.setInt("lost for now", 1);
    vfs.clear();
    ASSERT_TRUE(store.flush());
    // Healthy again: each write goes to disk before the call returns, interval or not.
    store.setInt("medal", 7);
    EXPECT_TRUE(store.isSaving());
    // Checked with no flush() or retry() in between; a store still counting the hour would leave
    // -999 here.
    EXPECT_EQ(DiskView(file()).intValue("medal"), 7);
}

TEST_F(PrefsFaultTest, DeleteAllWhileTheDiskFailsReachesTheDiskLater) {
    writeProgress(temp.path());
    FaultyVfs vfs;
    PrefsStore store;
    ASSERT_TRUE(store.open(temp.path()));
    vfs.faults().writeRc = SQLITE_IOERR_WRITE;
    // Cannot reach the file yet, so the store has to remember that everything on disk is gone and
    // answer reads accordingly.
    store.deleteAll();
    store.setInt("fresh", 5);
    EXPECT_FALSE(store.hasKey("LEVEL_HIGHSCORE_Forest"));
    EXPECT_EQ(store.getInt("medal3", -1), -1);
    EXPECT_EQ(store.getInt("fresh"), 5);
    EXPECT_EQ(DiskView(file()).intValue("medal3"), 3);

    vfs.clear();
    ASSERT_TRUE(store.flush());
    DiskView disk(file());
    EXPECT_EQ(disk.intValue("medal3"), -999);
    // Order matters when the changes are written: the value was set after deleteAll(), so clearing
    // the table last would lose it.
    EXPECT_EQ(disk.intValue("fresh"), 5);
}

TEST_F(PrefsFaultTest, CloseWritesWhatIsStillPending) {
    FaultyVfs vfs;
    {
        PrefsStore store;
        ASSERT_TRUE(store.open(temp.path()));
        // Keeps an ordinary retry from being due, so the closing store has to try regardless of
        // the interval.
        store.setRetryInterval(std::chrono::hours(1));
        vfs.faults().writeRc = SQLITE_FULL;
        store.setInt("LEVEL_HIGHSCORE_Cave", 640);
        EXPECT_FALSE(store.isSaving());
        vfs.clear(); // the disk recovers, but nobody called retry() before the game quit
    }
    PrefsStore store;
    ASSERT_TRUE(store.open(temp.path()));
    EXPECT_EQ(store.getInt("LEVEL_HIGHSCORE_Cave"), 640);
}

TEST_F(PrefsFaultTest, FileThatOpensOnlyForReadingShowsProgressAndSavesLater) {
    writeProgress(temp.path());
    const std::string original = readFile(file());
    FaultyVfs vfs;
    vfs.faults().openRc = SQLITE_CANTOPEN;
    // Limits the open fault to attempts that ask for writing; opening the same file for reading
    // works.
    vfs.faults().openWritableOnly = true;

    LogCapture capture;
    PrefsStore store;
    // False stands for a store that cannot save; it is open all the same and serves the old
    // values.
    EXPECT_FALSE(store.open(temp.path()));
    EXPECT_TRUE(store.isOpen());
    EXPECT_FALSE(store.isPersistent());
    EXPECT_FALSE(store.isSaving());
    EXPECT_EQ(store.saveProblem(), "the settings file cannot be opened");
    EXPECT_TRUE(capture.contains(file())) << testing::PrintToString(capture.texts());
    EXPECT_EQ(store.getInt("LEVEL_HIGHSCORE_Forest"), 870) << "the medals must still show";
    EXPECT_EQ(store.getString("PLAYER_NAME"), "Edda");

    store.setInt("LEVEL_HIGHSCORE_Forest", 905);
    store.setString("PLAYER_NAME", "Edda");
    // Changes are kept beside the file that can only be read: a new value covers the old one, a
    // delete hides it, and the untouched medal6 shows through.
    store.deleteKey("medal5");
    EXPECT_EQ(store.getInt("LEVEL_HIGHSCORE_Forest"), 905);
    EXPECT_FALSE(store.hasKey("medal5"));
    EXPECT_TRUE(store.hasKey("medal6"));
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(readFile(file()) == original);

    vfs.clear();
    // Has to open the file again for writing before it can save, which is why isPersistent() turns
    // true only now.
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(store.isPersistent());
    EXPECT_TRUE(store.isSaving());
    EXPECT_EQ(store.getInt("medal6"), 6);
    DiskView disk(file());
    EXPECT_EQ(disk.intValue("LEVEL_HIGHSCORE_Forest"), 905);
    EXPECT_EQ(disk.intValue("medal5"), -999);
    EXPECT_EQ(disk.intValue("medal6"), 6);
    EXPECT_TRUE(movedAsideCopies(temp.path()).empty());
}

TEST_F(PrefsFaultTest, MissingFolderThatAppearsLaterGetsTheValues) {
    // A plain file where the folder should be: nothing can be created until it goes.
    const std::string folder = temp.file("profile");
    writeFile(folder, "in the way");
    PrefsStore store;
    {
        LogCapture capture;
        EXPECT_FALSE(store.open(folder));
    }
    EXPECT_EQ(store.saveProblem(), "the settings folder cannot be created");
    store.setInt("countStarts", 1);
    fs::remove(folder);
    // The folder does not exist now. flush() has to create it and the file in it before the value
    // can be written.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(DiskView(folder + "/settings.db").intValue("countStarts"), 1);
}

// ---------------------------------------------------------------------------------------------
// A lock held by another connection (another copy of the game, a database shell).

struct HeldLock {
    explicit HeldLock(const std::string& file) {
        // Opens without the create flag, so the file must exist before a HeldLock is made.
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // An exclusive transaction takes the write lock at once instead of at the first write. In
        // WAL mode others can still read meanwhile. `held` stays false when the lock was not
        // granted, which the tests assert.
        held = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // May be called twice: the destructor calls it again, and `held` keeps the second call from
    // rolling back a transaction that is over.
    void release() {
        if (held) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        held = false;
    }
    ~HeldLock() {
        release();
        sqlite3_close_v2(db);
    }
    sqlite3* db = nullptr;
    bool held = false;
};

TEST_F(PrefsFaultTest, LockHeldElsewhereKeepsTheValuePendingAndVisible) {
    LogCapture capture;
    PrefsStore store;
    ASSERT_TRUE(store.open(temp.path()));
    store.setInt("LEVEL_HIGHSCORE_Forest", 870);

    HeldLock lock(file());
    ASSERT_TRUE(lock.held);
    // 870 is on disk and 910 waits in memory, so the reads below must prefer the waiting value.
    store.setInt("LEVEL_HIGHSCORE_Forest", 910);
    store.setString("foundEggsDict", "egg1");
    // The set calls gave up on the lock and returned: the values wait in memory.
    EXPECT_FALSE(store.isSaving());
    EXPECT_EQ(store.pendingWrites(), 2u);
    EXPECT_EQ(store.saveProblem(), "the settings file is locked by another program");
    EXPECT_EQ(store.getInt("LEVEL_HIGHSCORE_Forest"), 910);
    EXPECT_EQ(store.getString("foundEggsDict"), "egg1");
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(movedAsideCopies(temp.path()).empty());

    lock.release();
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(store.isSaving());
    EXPECT_EQ(store.pendingWrites(), 0u);
    PrefsStore other;
    ASSERT_TRUE(other.open(temp.path()));
    EXPECT_EQ(other.getInt("LEVEL_HIGHSCORE_Forest"), 910);
    EXPECT_EQ(other.getString("foundEggsDict"), "egg1");
}

TEST_F(PrefsFaultTest, LockHeldElsewhereAtStartStillReadsTheProgress) {
    writeProgress(temp.path());
    HeldLock lock(file());
    ASSERT_TRUE(lock.held);
    LogCapture capture;
    PrefsStore store;
    store.open(temp.path());
    EXPECT_EQ(store.getInt("LEVEL_HIGHSCORE_Forest"), 870);
    store.setInt("countStarts", 3);
    EXPECT_EQ(store.getInt("countStarts"), 3);
    EXPECT_TRUE(movedAsideCopies(temp.path()).empty());

    lock.release();
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(DiskView(file()).intValue("countStarts"), 3);
    EXPECT_EQ(DiskView(file()).intValue("LEVEL_HIGHSCORE_Forest"), 870);
}

TEST_F(PrefsFaultTest, FacadeForwardsTheStatus) {
    FaultyVfs vfs; // outlives the connection made through it
    // Leaves the game's store as it starts out, whatever happens below.
    struct BackToMemory {
        // Objects are destroyed in reverse order, so this runs before `vfs` goes, also when an
        // assertion ends the test early. The shared store lives on after the test and must not
        // keep a connection through a VFS that is gone.
        ~BackToMemory() { tov::Prefs::store().openInMemory(); }
    } backToMemory;
    ASSERT_TRUE(tov::Prefs::open(temp.path()));
    EXPECT_TRUE(tov::Prefs::isSaving());
    EXPECT_EQ(tov::Prefs::saveProblem(), "");
    vfs.faults().writeRc = SQLITE_FULL;
    {
        LogCapture capture;
        tov::Prefs::setInt("medal", 1);
    }
    EXPECT_FALSE(tov::Prefs::isSaving());
    EXPECT_EQ(tov::Prefs::saveProblem(), "the disk is full");
    EXPECT_FALSE(tov::Prefs::flush());
    vfs.clear();
    EXPECT_TRUE(tov::Prefs::flush());
    EXPECT_TRUE(tov::Prefs::retry());
    EXPECT_EQ(DiskView(file()).intValue("medal"), 1);
}

// The engine's settings system tries the disk again every frame: a value the full disk refused
// is saved by the first frame after the disk recovers, with no further write by the game.
TEST_F(PrefsFaultTest, TheEngineRetriesPendingValuesEveryFrame) {
    FaultyVfs vfs;
    struct BackToMemory {
        ~BackToMemory() { tov::Prefs::store().openInMemory(); }
    } backToMemory;
    ASSERT_TRUE(tov::Prefs::open(temp.path()));
    // Makes a retry due on each frame, so the test does not depend on how much time passes between
    // two steps.
    tov::Prefs::store().setRetryInterval(std::chrono::milliseconds(0));
    tov::Engine engine;
    engine.add<tov::PrefsSystem>();
    vfs.faults().writeRc = SQLITE_FULL;
    {
        LogCapture capture;
        tov::Prefs::setInt("LEVEL_HIGHSCORE_House", 431);
        engine.step(1.f / 60.f);
    }
    EXPECT_FALSE(tov::Prefs::isSaving());
    EXPECT_EQ(DiskView(file()).intValue("LEVEL_HIGHSCORE_House"), -999);
    vfs.clear();
    {
        LogCapture capture;
        // The only call between the recovery and the checks, so it must be the system added to the
        // engine that saves the value.
        engine.step(1.f / 60.f);
    }
    EXPECT_TRUE(tov::Prefs::isSaving());
    EXPECT_EQ(DiskView(file()).intValue("LEVEL_HIGHSCORE_House"), 431);
}

} // namespace
