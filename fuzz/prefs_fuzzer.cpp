// The settings store opening a damaged file: whatever settings.db holds, opening it must not
// crash, and afterwards the store must read back what is written (on disk or, failing that,
// in memory), keep it across a reopen when it said it was persistent, and close cleanly.

#include "FuzzSupport.h"
#include "platform/Prefs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tov::fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const std::string dir = tov::fuzz::scratchDir() + "/profile";
    std::error_code ec;
    fs::remove_all(dir, ec);
    tov::fuzz::writeFile(dir + "/settings.db", tov::fuzz::asText(data, size));

    tov::PrefsStore store;
    store.open(dir);
    if (!store.isOpen()) tov::fuzz::fail("open left the store closed");
    store.getInt("volume", 3);
    store.getString("name", "x");
    store.setInt("volume", 7);
    store.setString("name", std::string("a\0b", 3));
    if (store.getInt("volume") != 7) tov::fuzz::fail("an int written is not read back");
    if (store.getString("name") != std::string("a\0b", 3)) tov::fuzz::fail("a string written is not read back");
    bool persistent = store.isPersistent();
    store.close();
    if (store.isOpen()) tov::fuzz::fail("close left the store open");
    if (persistent) {
        tov::PrefsStore again;
        again.open(dir);
        if (again.getInt("volume") != 7) tov::fuzz::fail("a committed int was lost across a reopen");
        again.close();
    }
    return 0;
}
