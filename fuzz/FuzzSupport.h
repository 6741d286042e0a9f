#pragma once
// Shared by the harnesses: a scratch folder for the run and quiet logging.

#include "platform/Log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <stdlib.h>
#include <unistd.h>

namespace tov::fuzz {

/// A folder of this process, made on first use and removed at exit.
inline const std::string& scratchDir() {
    static const std::string dir = [] {
        // In memory where there is such a folder: the settings store syncs every write.
        char tmpl[] = "/dev/shm/tovalinn-fuzz-XXXXXX";
        if (!std::filesystem::is_directory("/dev/shm")) std::strcpy(tmpl, "/tmp/tovalinn-fuzz-XXXXXX");
        std::string d = ::mkdtemp(tmpl);
        static std::string removeAtExit = d;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return d;
    }();
    return dir;
}

inline void writeFile(const std::string& path, std::string_view bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Every rejected input logs its reason; a run would spend its time printing them.
inline void quiet() { Log::setStderrEnabled(false); }

/// A broken promise of the code under test: report and stop, so libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace tov::fuzz
