/*
 * Checks NicknameRules against a JSON table of names and their verdicts. The fixture reads the
 * table anew for each test and collects its banned words, which the rules take together with the
 * characters the game's font can draw. refusal gives an empty string for a name that may be used
 * and otherwise a key for the reason.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "game/level/PauseLayer.h"
#include "game/player/NicknameRules.h"

namespace {

std::string text(const rapidjson::Value& value)
{
    // The length is passed so that a name with a NUL inside is not cut there.
    return std::string(value.GetString(), value.GetStringLength());
}

// The table the game server's tests read too (tests/gameserver/test_trust.py): the two
// checks agree on every case.
class NicknameRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ifstream file(TEST_FIXTURES_DIR "/nicknames.json", std::ios::binary);
        const std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        table.Parse(json.c_str(), json.size());
        // Stops here on a bad file, because the loop below needs a parsed table.
        ASSERT_FALSE(table.HasParseError()) << "tests/fixtures/nicknames.json is not JSON";
        for (const rapidjson::Value& word : table["banned"].GetArray()) {
            banned.push_back(text(word));
        }
    }

    rapidjson::Document table;
    std::vector<std::string> banned;
};

TEST_F(NicknameRulesTest, TheGameAndTheServerAgreeOnEveryCase)
{
    // Without the font's characters each name would be refused, and the cases below would fail
    // without showing why.
    ASSERT_GT(NicknameRules::gameFontCoverage().drawn.size(), 30000u) << "the game font's characters were not read";
    const NicknameRules rules(banned, NicknameRules::gameFontCoverage());
    const std::string refusals[][2] = {{"ok", ""}, {"length", "nichengxianzhi"}, {"refused", "feifazifu"}};
    int cases = 0;
    for (const rapidjson::Value& group : table["groups"].GetArray()) {
        for (const rapidjson::Value& entry : group["cases"].GetArray()) {
            const std::string name = text(entry[0]);
            // A verdict missing from the list above stays "?", which is no key, so the case fails
            // instead of being skipped.
            std::string expected = "?";
            for (const auto& refusal : refusals) {
                if (refusal[0] == text(entry[1])) {
                    expected = refusal[1];
                }
            }
            EXPECT_EQ(rules.refusal(name), expected) << group["about"].GetString() << ": " << name;
            // The settings page's own check is the same.
            EXPECT_EQ(PauseLayer::nicknameRefusal(name, banned), expected) << name;
            ++cases;
        }
    }
    // A table without cases would otherwise pass with nothing checked.
    EXPECT_GT(cases, 0);
}

TEST_F(NicknameRulesTest, NamesAreReadAsTheirLetters)
{
    for (const rapidjson::Value& entry : table["folded"].GetArray()) {
        EXPECT_EQ(NicknameRules::folded(text(entry[0])), text(entry[1])) << text(entry[0]);
    }
}

TEST(NicknameRules, BytesThatAreNotUtf8AreRefusedAndWordsWithoutLettersLeftOut)
{
    // An empty word is part of any name, so if it counted as banned, "abcd" below would be
    // refused.
    const NicknameRules rules({"", " ", "GM"}, NicknameRules::gameFontCoverage());
    EXPECT_EQ(rules.refusal("abc\xc3"), "feifazifu");
    // The literal is split because "cd" would otherwise be read as more digits of the \x80 escape.
    EXPECT_EQ(rules.refusal("ab\xed\xa0\x80" "cd"), "feifazifu") << "an encoded surrogate";
    EXPECT_EQ(rules.refusal("abcd"), "");
    EXPECT_EQ(rules.refusal("GM大厨"), "feifazifu");
    // Without the font's characters nothing is drawn: every name is refused.
    EXPECT_EQ(NicknameRules({}, {}).refusal("abcd"), "feifazifu");
}

} // namespace
