/*
 * Checks that settings written through PrefsStore come back unchanged after a reopen, in another
 * process and after the writer was killed, and that a damaged file is kept aside while a new store
 * takes its place. Each test works in its own temporary folder, and several end the scope of one
 * store before a second one opens the same settings.db, so the values must have come from disk.
 * Logged errors are judged through a LogCapture made before the store opens. The last tests use
 * the Prefs facade, whose shared store outlives them and is put back in memory afterwards.
 */
#include "platform/Log.h"
#include "platform/Prefs.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using tov::LogCapture;
using tov::LogLevel;
using tov::PrefsStore;

namespace {

// A fresh folder under /tmp for each test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp() fills in the X characters in place, so the name has to be a writable array.
        // When it fails, path_ stays empty, which the fixtures check before a test runs.
        char name[] = "/tmp/tovalinn-prefs-XXXXXX";
        if (mkdtemp(name)) path_ = name;
    }
    ~TempFolder() {
        std::error_code ec;
        // An empty path means no folder was made. The error_code form reports a failed removal
        // there instead of throwing out of a destructor, which would end the program.
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs `body` in a forked child and answers its exit status (-1 when it did not exit normally).
template <typename Body>
int runInChild(Body body) {
    const pid_t pid = fork();
    // The child must not return into the test: its copy of TempFolder would then delete the folder
    // the parent still uses. Only the low 8 bits of the answer arrive.
    if (pid == 0) _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool hasErrorMentioning(const LogCapture& capture, const std::vector<std::string>& fragments) {
    for (const tov::LogLine& line : capture.lines()) {
        if (line.level != LogLevel::Error) continue;
        bool all = true;
        // The fragments must all stand in one Error line; spread over several lines they do not
        // count.
        for (const std::string& fragment : fragments) all = all && line.text.find(fragment) != std::string::npos;
        if (all) return true;
    }
    return false;
}

size_t errorCount(const LogCapture& capture) {
    size_t count = 0;
    for (const tov::LogLine& line : capture.lines()) count += line.level == LogLevel::Error;
    return count;
}

class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(temp.path().empty()) << "mkdtemp failed"; }
    TempFolder temp;
};

TEST_F(PrefsStoreTest, RoundTripsIntsAndStringsThroughReopen) {
    // Both ends of the int range, an empty key, and a key with a quote that would break out of SQL
    // text if keys were pasted into it instead of bound.
    const std::vector<std::pair<std::string, int>> ints = {
        {"zero", 0}, {"one", 1}, {"minus", -1}, {"max", INT_MAX}, {"min", INT_MIN}, {"", 77},
        {"key with spaces", 12345}, {"'; DROP TABLE prefs; --", -99},
    };
    // The explicit lengths keep the NUL inside the strings: 6 + 1 + 5 = 12 for the value and 4 for
    // the key. Built without a length they would end at the NUL.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"empty", ""},
        {"plain", "hello"},
        {"quotes", "it's \"quoted\"; DELETE FROM prefs; --"},
        {"nul", std::string("before\0after", 12)},
        {"utf8", "Tovalinn \xc3\xa9t\xc3\xa9 \xe2\x9c\x93"},
        {std::string("k\0ey", 4), "key holding a NUL"},
    };
    {
        PrefsStore store;
        ASSERT_TRUE(store.open(temp.path()));
        for (const auto& [key, value] : ints) store.setInt(key, value);
        for (const auto& [key, value] : strings) store.setString(key, value);
    }
    PrefsStore store;
    ASSERT_TRUE(store.open(temp.path()));
    EXPECT_EQ(store.path(), temp.file("settings.db"));
    for (const auto& [key, value] : ints) {
        SCOPED_TRACE("int key '" + key + "'");
        EXPECT_TRUE(store.hasKey(key));
        // 4242 is not among the values and "default" is not among the strings, so a lost entry
        // cannot pass, not even the empty string.
        EXPECT_EQ(store.getInt(key, 4242), value);
    }
    for (const auto& [key, value] : strings) {
        SCOPED_TRACE("string key '" + key + "'");
        EXPECT_TRUE(store.hasKey(key));
        EXPECT_EQ(store.getString(key, "default"), value);
    }
}

TEST_F(PrefsStoreTest, IntsAndStringsShareOneKeySpace) {
    PrefsStore store;
    ASSERT_TRUE(store.open(temp.path()));

    EXPECT_FALSE(store.hasKey("volume"));
    EXPECT_EQ(store.getInt("volume"), 0);
    EXPECT_EQ(store.getInt("volume", 8), 8);
    EXPECT_EQ(store.getString("volume"), "");
    EXPECT_EQ(store.getString("volume", "loud"), "loud");

    store.setInt("volume", 7);
    EXPECT_EQ(store.getInt("volume", -1), 7);
    // One key holds one value with one type. Each set replaces both, and a getter of the other
    // type answers its default without converting.
    EXPECT_EQ(store.getString("volume", "not a string"), "not a string");

    store.setString("volume", "7");
    EXPECT_EQ(store.getString("volume", "x"), "7");
    EXPECT_EQ(store.getInt("volume", -1), -1) << "a string key answers the int default, even when numeric";

    store.setInt("volume", 3);
    EXPECT_EQ(store.getInt("volume", -1), 3);
    EXPECT_EQ(store.getString("volume", "gone"), "gone");
    EXPECT_TRUE(store.hasKey("volume"));
}

TEST_F(PrefsStoreTest, DeleteKeyAndDeleteAllAreDurable) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.open(temp.path()));
        store.setInt("a", 1);
        store.setString("b", "two");
        store.setInt("c", 3);
        store.deleteKey("b");
        store.deleteKey("never-written");
        EXPECT_FALSE(store.hasKey("b"));
        EXPECT_EQ(store.getString("b", "none"), "none");
        EXPECT_TRUE(store.hasKey("a"));
        EXPECT_TRUE(store.hasKey("c"));
    }
    {
        PrefsStore store;
        ASSERT_TRUE(store.open(temp.path()));
        EXPECT_FALSE(store.hasKey("b"));
        EXPECT_EQ(store.getInt("a"), 1);
        EXPECT_EQ(store.getInt("c"), 3);
        store.deleteAll();
        EXPECT_FALSE(store.hasKey("a"));
        EXPECT_FALSE(store.hasKey("c"));
        store.setInt("after", 5);
    }
    PrefsStore store;
    ASSERT_TRUE(store.open(temp.path()));
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_FALSE(store.hasKey("c"));
    EXPECT_EQ(store.getInt("after"), 5);
}

TEST_F(PrefsStoreTest, ValuesSurviveANewProcess) {
    // Written in one process...
    const int writer = runInChild([&] {
        PrefsStore store;
        if (!store.open(temp.path())) return 10;
        store.setInt("level", 12);
        store.setString("name", "Edda");
        store.setString("doomed", "x");
        return 0;
    });
    ASSERT_EQ(writer, 0);

    // ...read and changed in this one...
    {
        // This store is closed again before the next fork, because an SQLite connection must not
        // be carried into a child process.
        PrefsStore store;
        ASSERT_TRUE(store.open(temp.path()));
        EXPECT_EQ(store.getInt("level"), 12);
        EXPECT_EQ(store.getString("name"), "Edda");
        store.setString("level", "twelve");
        store.deleteKey("doomed");
        store.setInt("coins", 250);
    }

    // ...and seen by the next one.
    const int reader = runInChild([&] {
        PrefsStore store;
        if (!store.open(temp.path())) return 10;
        if (store.getString("level") != "twelve") return 11;
        if (store.getInt("level", -1) != -1) return 12;
        if (store.hasKey("doomed")) return 13;
        if (store.getInt("coins") != 250) return 14;
        if (store.getString("name") != "Edda") return 15;
        return 0;
    });
    EXPECT_EQ(reader, 0);
}

TEST_F(PrefsStoreTest, WritesSurviveSigkillRightAfterTheCall) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        PrefsStore store;
        if (!store.open(temp.path())) _exit(10);
        // Keeps writing until it is killed; each report follows a returned set call.
        for (int i = 0; i < 1000000; ++i) {
            // Even indexes are ints, odd ones strings, and both can be worked out again from the
            // index: key4 holds 13, key5 holds "value 5".
            if (i % 2 == 0) store.setInt("key" + std::to_string(i), i * 3 + 1);
            else store.setString("key" + std::to_string(i), "value " + std::to_string(i));
            // A pipe write this small goes through whole or not at all, so the parent does not
            // read half an index. The report comes after the set call; sent before it, it would
            // prove nothing about the value.
            if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(11);
        }
        _exit(0);
    }
    // Each side closes the pipe end it does not use. The parent must, since its own open write end
    // would keep the reading loops from seeing the end of the data.
    close(fds[1]);

    constexpr int kKillAfter = 50;
    int reported = 0;
    int index = 0;
    // Also ends when the writer stops early and closes its end; the count checked below then falls
    // short.
    while (reported < kKillAfter && read(fds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index)) {
        ASSERT_EQ(index, reported);
        ++reported;
    }
    // SIGKILL cannot be caught, so no destructor or final flush runs in the writer: only what the
    // set calls had already stored can be found.
    kill(pid, SIGKILL);
    int status = 0;
    // Waiting first means the child's pipe end is closed, so the loop below drains what is left
    // and then stops.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed mid-run";
    // Reports already in the pipe came from writes that had returned as well.
    while (read(fds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index)) {
        ASSERT_EQ(index, reported);
        ++reported;
    }
    close(fds[0]);
    ASSERT_GE(reported, kKillAfter);

    LogCapture capture;
    PrefsStore store;
    ASSERT_TRUE(store.open(temp.path()));
    EXPECT_EQ(errorCount(capture), 0u);
    // Only reported entries are required. One more may have been stored whose report was not sent.
    for (int i = 0; i < reported; ++i) {
        const std::string key = "key" + std::to_string(i);
        SCOPED_TRACE(key);
        if (i % 2 == 0) EXPECT_EQ(store.getInt(key, -1), i * 3 + 1);
        else EXPECT_EQ(store.getString(key), "value " + std::to_string(i));
    }
}

TEST_F(PrefsStoreTest, EmptyFileIsAFreshStoreNotADamagedOne) {
    // SQLite takes a file of zero bytes for a new, empty database, so there is nothing to move
    // aside.
    writeFile(temp.file("settings.db"), "");
    LogCapture capture;
    PrefsStore store;
    EXPECT_TRUE(store.open(temp.path()));
    EXPECT_EQ(errorCount(capture), 0u);
    EXPECT_FALSE(fs::exists(temp.file("settings.db.corrupt")));
    store.setInt("x", 9);
    store.close();
    ASSERT_TRUE(store.open(temp.path()));
    EXPECT_EQ(store.getInt("x"), 9);
}

TEST_F(PrefsStoreTest, CreatesAMissingFolder) {
    const std::string folder = temp.path() + "/profiles/first";
    PrefsStore store;
    ASSERT_TRUE(store.open(folder));
    EXPECT_TRUE(store.isPersistent());
    store.setString("seen", "yes");
    EXPECT_TRUE(fs::is_regular_file(folder + "/settings.db"));
}

TEST_F(PrefsStoreTest, UnusableFolderFallsBackToMemory) {
    // A folder cannot be made below a plain file, whoever runs the test.
    writeFile(temp.file("blocker"), "not a folder");
    const std::string folder = temp.file("blocker") + "/profile";

    LogCapture capture;
    PrefsStore store;
    // False tells that nothing will be saved; the store still opens, in memory, so the game can go
    // on using it.
    EXPECT_FALSE(store.open(folder));
    EXPECT_TRUE(hasErrorMentioning(capture, {folder}));
    EXPECT_TRUE(store.isOpen());
    EXPECT_FALSE(store.isPersistent());

    store.setInt("still", 4);
    store.setString("works", "yes");
    EXPECT_EQ(store.getInt("still"), 4);
    EXPECT_EQ(store.getString("works"), "yes");
    EXPECT_EQ(store.getInt("works", -2), -2);
}

TEST_F(PrefsStoreTest, ClosedStoreAnswersDefaultsAndDropsWrites) {
    PrefsStore store;
    EXPECT_FALSE(store.isOpen());
    store.setInt("a", 1);
    EXPECT_EQ(store.getInt("a", 6), 6);
    EXPECT_FALSE(store.hasKey("a"));

    ASSERT_TRUE(store.open(temp.path()));
    store.setInt("a", 2);
    store.close();
    EXPECT_FALSE(store.isOpen());
    EXPECT_TRUE(store.path().empty());
    EXPECT_EQ(store.getInt("a", 6), 6);
    // Written while closed. Reading 2 after the next open shows that it was dropped, not kept for
    // later.
    store.setInt("a", 3);

    ASSERT_TRUE(store.open(temp.path()));
    EXPECT_EQ(store.getInt("a"), 2);
}

// Damaged settings files, each made by a different kind of accident.
struct DamageCase {
    const char* name;
    // Makes `file` unusable; a real store may be written through `folder` first.
    void (*damage)(const std::string& folder, const std::string& file);
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

void fillRealStore(const std::string& folder) {
    PrefsStore store;
    store.open(folder);
    // 300 values of 200 bytes make 60,000 bytes, enough to spread over many database pages.
    // Letters repeat after 26: filler0 and filler26 are both all 'a'.
    for (int i = 0; i < 300; ++i) store.setString("filler" + std::to_string(i), std::string(200, 'a' + i % 26));
}

const DamageCase kDamageCases[] = {
    {"GarbageBytes",
     [](const std::string&, const std::string& file) {
         std::string bytes;
         for (int i = 0; i < 8192; ++i) bytes += static_cast<char>((i * 131 + 7) % 256);
         writeFile(file, bytes);
     }},
    {"ShortText", [](const std::string&, const std::string& file) { writeFile(file, "volume=7\n"); }},
    {"TruncatedDatabase",
     [](const std::string& folder, const std::string& file) {
         fillRealStore(folder);
         // Half the size plus 100 does not fall on a page boundary, so the last page is cut in the
         // middle. A file of 65,536 bytes shrinks to 32,868.
         fs::resize_file(file, fs::file_size(file) / 2 + 100);
     }},
    {"DatabaseHeaderOverGarbage",
     [](const std::string&, const std::string& file) {
         // The 16 bytes of the header text include its closing NUL. They pass for a database at
         // first sight; the 8,176 bytes after them do not.
         std::string bytes("SQLite format 3\0", 16);
         bytes += std::string(8192 - bytes.size(), '\x5a');
         writeFile(file, bytes);
     }},
    {"PagesOverwritten",
     [](const std::string& folder, const std::string& file) {
         fillRealStore(folder);
         std::string bytes = readFile(file);
         // Leaves the first 4096 bytes alone, so the file still starts like a database, then
         // overwrites each third byte from there on, so the damage lies in the later pages.
         for (size_t i = 4096; i < bytes.size(); i += 3) bytes[i] = static_cast<char>(i * 7);
         writeFile(file, bytes);
     }},
};

class PrefsDamagedStoreTest : public ::testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override { ASSERT_FALSE(temp.path().empty()) << "mkdtemp failed"; }
    TempFolder temp;
};

TEST_P(PrefsDamagedStoreTest, IsReportedMovedAsideAndReplaced) {
    const std::string file = temp.file("settings.db");
    // An older copy keeps its name; this one takes the next number.
    const std::string older = temp.file("settings.db.corrupt");
    const std::string aside = temp.file("settings.db.corrupt.1");
    writeFile(older, "an older damaged copy");
    GetParam().damage(temp.path(), file);
    // Read before a store opens the file, because opening moves it away.
    const std::string damagedBytes = readFile(file);

    {
        LogCapture capture;
        PrefsStore store;
        EXPECT_TRUE(store.open(temp.path()));
        EXPECT_TRUE(hasErrorMentioning(capture, {file, aside})) << testing::PrintToString(capture.texts());
        EXPECT_TRUE(store.isPersistent());
        EXPECT_EQ(readFile(aside), damagedBytes) << "the damaged file must be kept, byte for byte";
        // Two of the cases fill the store first; none of that may turn up in the replacement.
        EXPECT_FALSE(store.hasKey("filler0"));
        store.setInt("fresh", 31);
        store.setString("name", "after repair");
    }

    LogCapture capture;
    PrefsStore store;
    ASSERT_TRUE(store.open(temp.path()));
    EXPECT_EQ(errorCount(capture), 0u) << testing::PrintToString(capture.texts());
    EXPECT_EQ(store.getInt("fresh"), 31);
    EXPECT_EQ(store.getString("name"), "after repair");
    EXPECT_EQ(readFile(aside), damagedBytes);
    EXPECT_EQ(readFile(older), "an older damaged copy");
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsDamagedStoreTest, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// Prefs forwards to one store shared by the whole program, so what a test opens stays open for the
// next one unless it is put back.
class PrefsFacadeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(temp.path().empty()) << "mkdtemp failed"; }
    // Leaves the game's store as it starts out: in memory, not tied to the removed folder.
    void TearDown() override { tov::Prefs::store().openInMemory(); }
    TempFolder temp;
};

TEST_F(PrefsFacadeTest, InMemoryStoreWorksWithoutAFolder) {
    ASSERT_TRUE(tov::Prefs::store().openInMemory());
    EXPECT_TRUE(tov::Prefs::store().isOpen());
    EXPECT_FALSE(tov::Prefs::store().isPersistent());
    tov::Prefs::setInt("music", 5);
    tov::Prefs::setString("music", "off");
    EXPECT_EQ(tov::Prefs::getString("music"), "off");
    EXPECT_EQ(tov::Prefs::getInt("music", -1), -1);
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST_F(PrefsFacadeTest, ForwardsToTheOpenedFolder) {
    ASSERT_TRUE(tov::Prefs::open(temp.path()));
    EXPECT_EQ(tov::Prefs::store().path(), temp.file("settings.db"));
    tov::Prefs::setInt("hints", 3);
    tov::Prefs::setString("language", "de");
    tov::Prefs::setInt("gone", 1);
    tov::Prefs::deleteKey("gone");
    EXPECT_TRUE(tov::Prefs::hasKey("hints"));
    EXPECT_FALSE(tov::Prefs::hasKey("gone"));
    EXPECT_EQ(tov::Prefs::getInt("hints"), 3);
    EXPECT_EQ(tov::Prefs::getString("language"), "de");

    {
        // A second connection sees what the game's store wrote.
        PrefsStore other;
        ASSERT_TRUE(other.open(temp.path()));
        EXPECT_EQ(other.getInt("hints"), 3);
        EXPECT_EQ(other.getString("language"), "de");
        EXPECT_FALSE(other.hasKey("gone"));
    }

    tov::Prefs::deleteAll();
    EXPECT_FALSE(tov::Prefs::hasKey("hints"));
    EXPECT_EQ(tov::Prefs::getString("language", "en"), "en");
}

} // namespace
