/*
 * Checks the original interface texts in English, German and Portuguese against the shared key
 * list and against each other. The key list fixes which entries a table has and in what order;
 * English then serves as the source whose placeholders and line breaks the translations must
 * match. Most tests walk a list of tables, find entries by key and name the language in a trace,
 * so a failure shows which table it came from. Small helpers do the text analysis, and the UTF-8
 * helper has a test of its own with good and broken bytes. The tables are only read, so the tests
 * can run in any order.
 */
#include "state/StringTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tov {
namespace {

struct NamedTable {
    const char* language;
    const std::vector<StringEntry>& (*entries)();
};

// The list is a function-local static, built on the first call and then shared, so the returned
// reference stays valid for the whole run.
const std::vector<NamedTable>& allTables() {
    static const std::vector<NamedTable> tables = {
        {"English", &englishStringEntries},
        {"German", &germanStringEntries},
        {"Portuguese", &portugueseStringEntries},
    };
    return tables;
}

// English is left out because it is the side the translations are compared with; including it
// would make the "must differ" test compare English with itself.
const std::vector<NamedTable>& translations() {
    static const std::vector<NamedTable> tables = {
        {"German", &germanStringEntries},
        {"Portuguese", &portugueseStringEntries},
    };
    return tables;
}

// Searches from the front and returns the first match, or null when the key is absent, so callers
// assert on the result before using it. The pointer refers into the vector passed in and must not
// outlive it.
const StringEntry* findEntry(const std::vector<StringEntry>& entries, std::string_view key) {
    // A null key is skipped before the comparison, since comparing a string view with a null
    // pointer would read through it.
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const StringEntry& e) { return e.key != nullptr && key == e.key; });
    return it == entries.end() ? nullptr : &*it;
}

std::size_t placeholderCount(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '$'));
}

// The line-break runs of a text together with the blanks around them, e.g. " \n\n " and " \n"
// for "a \n\n b \nc". Labels are laid out for these, so translations must keep them.
std::vector<std::string> lineBreakLayout(std::string_view text) {
    std::vector<std::string> runs;
    std::size_t i = 0;
    // Each pass starts at the next line break. When none is left, or the text ended with the
    // previous run, `find` returns `npos` and the loop stops.
    while ((i = text.find('\n', i)) != std::string_view::npos) {
        // Steps back over blanks before the break. It cannot reach into the previous run, because
        // that run stopped at a character that is neither blank nor break.
        std::size_t begin = i;
        while (begin > 0 && text[begin - 1] == ' ') --begin;
        // Extends over breaks and blanks together, so breaks separated only by blanks form one
        // run. In "a \n\n b \nc" the first run covers positions 1 to 4 and the second 6 to 7.
        std::size_t end = i;
        while (end < text.size() && (text[end] == '\n' || text[end] == ' ')) ++end;
        runs.emplace_back(text.substr(begin, end - begin));
        i = end;
    }
    return runs;
}

// Walks the text one sequence at a time: the lead byte tells how many bytes follow, and each of
// those must have the form of a continuation byte. An empty text is valid.
bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        // Bytes 0x80 to 0xBF cannot start a sequence, 0xC0 and 0xC1 could only spell ASCII in a
        // needlessly long form, and values above 0xF4 lie beyond the Unicode range; all of them
        // end in the final `return false`.
        if (lead < 0x80) extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF) extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF) extra = 2;
        else if (lead >= 0xF0 && lead <= 0xF4) extra = 3;
        else return false;
        // This must come before the continuation bytes are read. For "ab\xC3" the lead is at 2 and
        // needs one more byte, so 2 + 1 reaches the size of 3 and the text is refused.
        if (i + extra >= text.size()) return false; // sequence cut off at the end
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            // The mask keeps the top two bits, which must be 10. The byte 0x28 gives 0x00 and is
            // refused, while 0xBC gives 0x80 and passes.
            if ((c & 0xC0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}

TEST(StringTables, KeyListHasFiftyNineUniqueKeysStartingWithFallback) {
    const auto& keys = localizedStringKeys();
    // A fatal check, because `front()` on an empty list would be undefined.
    ASSERT_EQ(keys.size(), 59u);
    EXPECT_EQ(keys.front(), "label_not_found");
    const std::set<std::string> unique(keys.begin(), keys.end());
    EXPECT_EQ(unique.size(), keys.size()) << "a key appears twice in the key list";
    for (const auto& key : keys) EXPECT_FALSE(key.empty());
}

TEST(StringTables, EveryTableHoldsExactlyTheKeysInKeyOrderWithText) {
    const auto& keys = localizedStringKeys();
    for (const auto& table : allTables()) {
        SCOPED_TRACE(table.language);
        const auto& entries = table.entries();
        ASSERT_EQ(entries.size(), keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Null has to be ruled out before the string view is built, since building one from a
            // null pointer is undefined. The same holds for the text below.
            ASSERT_NE(entries[i].key, nullptr) << "entry " << i;
            EXPECT_EQ(std::string_view(entries[i].key), keys[i]) << "entry " << i;
            ASSERT_NE(entries[i].text, nullptr) << keys[i];
            EXPECT_NE(std::string_view(entries[i].text), "") << keys[i];
        }
    }
}

TEST(StringTables, TranslationsKeepPlaceholdersAndLineBreakLayout) {
    const auto& english = englishStringEntries();
    for (const auto& table : translations()) {
        SCOPED_TRACE(table.language);
        for (const auto& source : english) {
            // Entries are matched by key and not by position, so this comparison still holds if a
            // table's order is wrong; the test above reports that separately.
            const StringEntry* translated = findEntry(table.entries(), source.key);
            ASSERT_NE(translated, nullptr) << source.key;
            EXPECT_EQ(placeholderCount(translated->text), placeholderCount(source.text))
                << source.key << ": " << translated->text;
            // The runs are compared as whole strings in order, so a lost blank beside a break
            // fails just as a missing break does.
            EXPECT_EQ(lineBreakLayout(translated->text), lineBreakLayout(source.text))
                << source.key << ": " << translated->text;
        }
    }
}

TEST(StringTables, PlaceholdersAreUsedWhereCallersFillThemIn) {
    // Texts the game fills with a name or a number; without a "$" the value would be lost.
    const char* filledKeys[] = {"level_locked", "game_action_another_player_found",
                                "game_action_player_is_ready", "game_action_player_wait"};
    for (const auto& table : allTables()) {
        SCOPED_TRACE(table.language);
        for (const char* key : filledKeys) {
            const StringEntry* entry = findEntry(table.entries(), key);
            ASSERT_NE(entry, nullptr) << key;
            EXPECT_GE(placeholderCount(entry->text), 1u) << key;
        }
    }
}

TEST(StringTables, FixedAndSharedTranslations) {
    struct Case {
        const char* language;
        const std::vector<StringEntry>& (*entries)();
        const char* key;
        const char* expected;
    };
    // The German rows record that different keys may share one text: "NEU STARTEN" serves both
    // reset and play again, and "Punkte" both result labels. Equal texts are therefore no sign of
    // a copied entry.
    const Case cases[] = {
        {"English", &englishStringEntries, "label_not_found", "LABEL NOT FOUND!"},
        {"German", &germanStringEntries, "label_not_found", "LABEL NOT FOUND!"},
        {"Portuguese", &portugueseStringEntries, "label_not_found", "LABEL NOT FOUND!"},
        {"English", &englishStringEntries, "Player", "Player"},
        {"German", &germanStringEntries, "Player", "Spieler"},
        {"Portuguese", &portugueseStringEntries, "Player", "Player"},
        {"German", &germanStringEntries, "button_reset", "NEU STARTEN"},
        {"German", &germanStringEntries, "button_play_again", "NEU STARTEN"},
        {"German", &germanStringEntries, "game_result_score", "Punkte"},
        {"German", &germanStringEntries, "game_result_found_objects", "Punkte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.key);
        const StringEntry* entry = findEntry(c.entries(), c.key);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->text, c.expected);
    }
}

TEST(StringTables, ArAvailabilityMessageNamesArKitInEveryLanguage) {
    for (const auto& table : allTables()) {
        SCOPED_TRACE(table.language);
        const StringEntry* entry = findEntry(table.entries(), "ar_not_available");
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(std::string_view(entry->text).find("ARKit"), std::string_view::npos)
            << entry->text;
    }
}

TEST(StringTables, TranslationsDifferFromEnglishExceptWhereTheWordIsTheSame) {
    // Entries that legitimately read the same as English; everything else must be translated.
    const std::set<std::pair<std::string, std::string>> sameAsEnglish = {
        {"German", "label_not_found"},  {"Portuguese", "label_not_found"},
        {"German", "button_ok"},        {"Portuguese", "button_ok"},
        {"Portuguese", "Player"},
    };
    const auto& english = englishStringEntries();
    for (const auto& table : translations()) {
        SCOPED_TRACE(table.language);
        for (const auto& source : english) {
            const StringEntry* translated = findEntry(table.entries(), source.key);
            ASSERT_NE(translated, nullptr) << source.key;
            // A listed pair is skipped, not required to match, so translating such an entry later
            // would not fail this test.
            const bool allowedSame = sameAsEnglish.count({table.language, source.key}) > 0;
            if (allowedSame) continue;
            EXPECT_STRNE(translated->text, source.text) << source.key << " is not translated";
        }
    }
}

TEST(StringTables, TextsAreValidUtf8) {
    for (const auto& table : allTables()) {
        SCOPED_TRACE(table.language);
        for (const auto& entry : table.entries()) {
            EXPECT_TRUE(isValidUtf8(entry.text)) << entry.key;
        }
    }
}

TEST(StringTables, Utf8CheckRejectsBrokenSequences) {
    // The check above is only worth something if it actually catches bad bytes.
    struct Case {
        std::string_view text;
        bool valid;
    };
    // Some literals are split before "ck" because a hex escape takes in every hex digit that
    // follows; without the split, the "c" would be read as part of the byte's value.
    const Case cases[] = {
        {"Zur\xC3\xBC" "ck", true},   // "Zurück"
        {"N\xC3\x83O", true},         // "NÃO"
        {"Zur\xFC" "ck", false},      // Latin-1 byte
        {"ab\xC3", false},            // cut-off sequence at the end
        {"\xC3\x28", false},          // lead byte without continuation
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.text;
    }
}

} // namespace
} // namespace tov
