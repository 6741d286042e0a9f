// Documents from the web host: huge numbers and deep nesting are refused with a reason (deep ones
// before a document is built), in a child process so that a regression fails only this test.

#include "Isolated.h"
#include "platform/web/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace tov {
namespace {

std::string repeat(const std::string& part, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += part;
    return out;
}

TEST(JsonLimits, HostileDocumentsAreRefusedWithAReason) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"announcements": [{"id": 1e400}]})", "number overflow"},
        {std::string(50000, '[') + std::string(50000, ']'), "nests deeper than 64 levels"},
        {repeat(R"({"a": )", 200000) + "1" + std::string(200000, '}'), "nests deeper than 64 levels"},
        {std::string(66, '[') + std::string(66, ']'), "nests deeper than 64 levels"},
    };
    for (auto& [text, fragment] : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        auto child = test::runIsolated([&] {
            std::string error;
            if (JsonValue::parse(text, &error)) return std::printf("accepted\n"), 1;
            if (error.find(fragment) == std::string::npos) return std::printf("error: %s\n", error.c_str()), 1;
            return 0;
        });
        EXPECT_TRUE(child.ok()) << "child ended with " << child.code;
    }
    // At the limit a document still reads.
    std::string error;
    EXPECT_TRUE(JsonValue::parse(std::string(65, '[') + std::string(65, ']'), &error)) << error;
}

} // namespace
} // namespace tov
