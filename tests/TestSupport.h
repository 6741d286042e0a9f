#pragma once
// Small helpers shared by the tests: temporary folders and files.

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace tov::test {

/// A fresh folder under /tmp, removed again with its contents when the object goes.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/tovalinn-test-XXXXXX";
        path_ = ::mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    /// Writes `text` to `relative` inside the folder (folders created); answers the full path.
    std::string write(const std::string& relative, const std::string& text) const {
        std::filesystem::path p = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

private:
    std::string path_;
};

} // namespace tov::test
