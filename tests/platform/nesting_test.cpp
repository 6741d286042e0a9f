// The bracket scan that guards every JSON reader: only brackets outside strings and comments
// count, and the first one past the limit is reported with its line.

#include "platform/Value.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

TEST(NestingScan, CountsOnlyBracketsOutsideStringsAndComments) {
    struct Case {
        const char* text;
        int limit;
        std::optional<size_t> line;  // nothing: within the limit
    };
    const Case cases[] = {
        {"[[1]]", 2, std::nullopt},
        {"[[[1]]]", 2, 1},
        {"{\"a\": {\"b\": [1]}}", 3, std::nullopt},
        {"{\"a\": {\"b\": [1]}}", 2, 1},
        {"[[], [], [[]]]", 3, std::nullopt},
        {"[\n[\n[\n]]]", 2, 3},
        {"[\"[[[[\"]", 1, std::nullopt},           // brackets in a string
        {"[\"\\\"[[[[\"]", 1, std::nullopt},       // after an escaped quote the string goes on
        {"[\"\\\\\", [[]]]", 2, 1},               // an escaped backslash ends before the quote
        {"[ // [[[[\n 1]", 1, std::nullopt},       // a line comment
        {"[ /* [[[[ \n */ [[]]]", 2, 2},           // a block comment, its newline counted
        {"\"unterminated [[[[", 1, std::nullopt},
        {"/* unterminated [[[[", 1, std::nullopt},
        {"]]]][[", 1, 1},                          // closers without openers do not lower the count
        {"", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto problem = findDeepNesting(c.text, c.limit);
        ASSERT_EQ(problem.has_value(), c.line.has_value());
        if (problem) {
            EXPECT_EQ(problem->line, *c.line);
            EXPECT_EQ(problem->limit, c.limit);
        }
    }
    EXPECT_EQ(findDeepNesting("[\n[[", 2)->message(), "nested deeper than 2 levels (line 2)");
}

} // namespace
} // namespace tov
