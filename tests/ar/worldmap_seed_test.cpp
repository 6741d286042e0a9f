// The fuzz seeds written by fuzz/make_ar_worldmap_seeds.py are maps the game reads, and read back
// to the same bytes (the harness's promise, checked on the seeds in every test run).

#include "BuildPaths.h"
#include "platform/ar/ArWorldMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tov::ar {
namespace {

std::vector<std::uint8_t> readSeed(const std::string& name) {
    const auto dir = std::filesystem::path(TOVALINN_SOURCE_DIR) / "fuzz" / "corpus" / "ar_worldmap";
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ArWorldMapSeeds, SeedsLoadAndWriteBackTheSameBytes) {
    struct Case {
        const char* file;
        size_t anchors, points;
    };
    for (Case c : {Case{"table.bin", 2, 117}, Case{"empty.bin", 0, 0}}) {
        SCOPED_TRACE(c.file);
        const auto bytes = readSeed(c.file);
        ASSERT_FALSE(bytes.empty());
        std::string error;
        auto map = WorldMap::deserialize(bytes, error);
        ASSERT_TRUE(map) << error;
        EXPECT_EQ(map->anchors.size(), c.anchors);
        EXPECT_EQ(map->points.size(), c.points);
        EXPECT_EQ(map->serialize(), bytes);
    }
}

} // namespace
} // namespace tov::ar
