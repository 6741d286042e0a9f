// The keys the game added to the interface texts: they sit beside the 59 original keys without
// touching them, follow the same naming, and every language has a real text for each.

#include "state/ApplicationState.h"
#include "state/StringTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

namespace tov {
namespace {

struct NamedTable {
    const char* language;
    SelectedLanguage game;
    // The tables are reached through function pointers, so this array can be built without calling
    // any of the table functions; each test calls `entries()` when it needs the table.
    const std::vector<StringEntry>& (*entries)();
};

const NamedTable kTables[] = {
    {"English", SelectedLanguage::ENGLISH, &englishAddedEntries},
    {"German", SelectedLanguage::GERMAN, &germanAddedEntries},
    {"Portuguese", SelectedLanguage::PORTUGUESE, &portugueseAddedEntries},
};

TEST(AddedStrings, KeysAreNewLowerCaseAndUnique) {
    const auto& original = localizedStringKeys();
    const std::set<std::string> originalSet(original.begin(), original.end());
    const auto& added = addedStringKeys();
    ASSERT_FALSE(added.empty());
    // A set drops repeats, so its size falls below the list's as soon as one key occurs twice.
    EXPECT_EQ(std::set<std::string>(added.begin(), added.end()).size(), added.size()) << "a key appears twice";
    for (const std::string& key : added) {
        EXPECT_EQ(originalSet.count(key), 0u) << key << " repeats an original key";
        // Only ASCII a to z and the underscore pass, so a digit or a capital fails; an original
        // key such as "Player" would not meet this rule.
        EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; }))
            << key;
    }
}

TEST(AddedStrings, EveryTableHoldsTheKeysInOrderAndTheLookupFindsThem) {
    const auto& keys = addedStringKeys();
    for (const NamedTable& t : kTables) {
        SCOPED_TRACE(t.language);
        const auto& entries = t.entries();
        // The sizes must match before the loop, because one index runs over both lists and a
        // shorter table would be read past its end.
        ASSERT_EQ(entries.size(), keys.size());
        // The lookup answers for the language selected at that moment, so the switch has to come
        // before the loop that compares its answers with this table.
        ApplicationState::setGameLanguage(t.game);
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(std::string_view(entries[i].key), keys[i]);
            EXPECT_NE(std::string_view(entries[i].text), "") << keys[i];
            EXPECT_EQ(ApplicationState::getLocalizedString(keys[i]), entries[i].text);
        }
    }
    // The selected language is process-wide, so it goes back to English for whichever test runs
    // next in this binary.
    ApplicationState::setGameLanguage(SelectedLanguage::ENGLISH);
}

TEST(AddedStrings, TranslationsAreRealAndKeepPlaceholders) {
    // "AR+" reads the same in German, and "AUTO" in both; everything else must differ from English.
    const std::set<std::pair<std::string, std::string>> sameAsEnglish = {
        {"German", "button_world_share"}, {"German", "quality_auto"}, {"Portuguese", "quality_auto"}};
    const auto& english = englishAddedEntries();
    for (const NamedTable& t : kTables) {
        if (t.game == SelectedLanguage::ENGLISH) continue;
        SCOPED_TRACE(t.language);
        const auto& entries = t.entries();
        // Entries are paired by index, which is sound only while the tables have equal length and
        // share the key order that the test above checks.
        ASSERT_EQ(entries.size(), english.size());
        for (size_t i = 0; i < english.size(); ++i) {
            std::string_view en = english[i].text, tr = entries[i].text;
            EXPECT_EQ(std::count(tr.begin(), tr.end(), '$'), std::count(en.begin(), en.end(), '$')) << english[i].key;
            EXPECT_EQ(std::count(tr.begin(), tr.end(), '\n'), std::count(en.begin(), en.end(), '\n')) << english[i].key;
            // The skip comes after the two counts, so even a text allowed to equal the English one
            // must keep its placeholders and line breaks.
            if (sameAsEnglish.count({t.language, english[i].key})) continue;
            EXPECT_NE(tr, en) << english[i].key << " is not translated";
        }
    }
}

TEST(AddedStrings, TheEggResetNoLongerReadsLikePlayAgain) {
    for (const NamedTable& t : kTables) {
        SCOPED_TRACE(t.language);
        ApplicationState::setGameLanguage(t.game);
        EXPECT_NE(ApplicationState::getLocalizedString("button_reset_eggs"),
                  ApplicationState::getLocalizedString("button_play_again"));
        // The egg reset is compared with both older labels, since either one could be mistaken for
        // it.
        EXPECT_NE(ApplicationState::getLocalizedString("button_reset_eggs"),
                  ApplicationState::getLocalizedString("button_reset"));
    }
    ApplicationState::setGameLanguage(SelectedLanguage::GERMAN);
    EXPECT_EQ(ApplicationState::getLocalizedString("button_reset_eggs"), "EIER ZURÜCKSETZEN");
    EXPECT_EQ(ApplicationState::getLocalizedString("button_reset"), "NEU STARTEN") << "the original text stays";
    ApplicationState::setGameLanguage(SelectedLanguage::PORTUGUESE);
    EXPECT_EQ(ApplicationState::getLocalizedString("player_default_name"), "Jogador");
    // The added "player_default_name" gives "Jogador" while the original "Player" entry keeps its
    // English wording in Portuguese, so the two keys are not interchangeable.
    EXPECT_EQ(ApplicationState::getLocalizedString("Player"), "Player") << "the original text stays";
    ApplicationState::setGameLanguage(SelectedLanguage::ENGLISH);
}

} // namespace
} // namespace tov
