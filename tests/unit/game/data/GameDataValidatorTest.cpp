/*
 * Runs the data validator over the bundle's own tables, first unchanged and then with one text
 * edit at a time. A Tables object loads the files as text, takes edits, and parses a table only
 * when the validator asks for it, so edits have to come before validate(). The faults are joined
 * into one report, in which a test looks for the expected words. Further tests hold the list of
 * odds tables against the columns found in the files, and the checked-in files against fresh
 * output of their generator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "game/data/SXml.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/unit/game/data/GameDataValidator.h"

namespace {

// ENGINE_SOURCE_RESOURCES has to be a string literal, since it is joined with "/xml" by literal
// concatenation.
const std::string kBundleTables = ENGINE_SOURCE_RESOURCES "/xml";

using settingstest::readFile;

// The bundle's tables as texts, any of which a test may change before parsing.
class Tables {
public:
    // The key is the file name without its extension, "guanka" for guanka.xml, because that is the
    // name the validator asks for. Files with another extension are passed over.
    Tables()
    {
        for (const auto& entry : std::filesystem::directory_iterator(kBundleTables)) {
            if (entry.path().extension() == ".xml") {
                texts[entry.path().stem().string()] = readFile(entry.path().string());
            }
        }
    }
    // The tables made in validate() belong to this map, so their references are given back here
    // and the validator's pointers end with this object.
    ~Tables()
    {
        for (auto& [name, table] : parsed) {
            table->release();
        }
    }

    // Replaces the first occurrence of from; false when the text does not hold it.
    bool edit(const std::string& name, const std::string& from, const std::string& to)
    {
        // An unknown table name makes an empty text here, in which no piece is found, so a
        // misspelt name in a case also ends in false.
        std::string& text = texts[name];
        const size_t at = text.find(from);
        if (at == std::string::npos) {
            return false;
        }
        // Only the first occurrence changes. A case without a row id in its text therefore hits
        // the first row that holds it, which is why many expected faults name row 1.
        text.replace(at, from.size(), to);
        return true;
    }

    std::vector<std::string> validate()
    {
        return gamedata::validateGameData([this](const std::string& name) -> const SXml* {
            // A table is parsed once and then handed out again under the same pointer. An edit
            // made after that would not reach it.
            auto found = parsed.find(name);
            if (found != parsed.end()) {
                return found->second;
            }
            auto text = texts.find(name);
            // Null is how a TableSource says that a table is missing.
            if (text == texts.end()) {
                return nullptr;
            }
            auto* table = new SXml();
            // The result of the parse is not asked for: a text that is no table still gives an
            // SXml, one without rows, and the validator sees that instead of null.
            table->parse(reinterpret_cast<const unsigned char*>(text->second.data()), text->second.size());
            parsed[name] = table;
            return table;
        });
    }

    std::map<std::string, std::string> texts;
    std::map<std::string, SXml*> parsed;
};

std::string joined(const std::vector<std::string>& faults)
{
    std::string all;
    for (const std::string& fault : faults) {
        all += fault + "\n";
    }
    return all;
}

TEST(GameDataValidatorTest, TheBundleDataIsSound)
{
    Tables tables;
    // Shows that the directory really was read; without it, a nearly empty set of tables would be
    // judged instead of the bundle.
    ASSERT_GT(tables.texts.size(), 40u);
    const std::vector<std::string> faults = tables.validate();
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST(GameDataValidatorTest, EachDataFaultIsRejected)
{
    // One edit and its effect: "from" must stand in the table's text, and "fault" is a part of the
    // report, not a whole line.
    struct Case {
        const char* table;
        const char* from;
        const char* to;
        const char* fault;
    };
    // The sums in the faults follow from the edit. The prize odds add up to 100, so turning a 4
    // into 20 gives 100 - 4 + 20 = 116, and turning it into 0 gives 96.
    const Case cases[] = {
        {"guanka", "guanka_id=\"2\"", "guanka_id=\"3\"", "guanka row 3: the level id is not its position 2"},
        {"guanka", "pingjia1=\"70\"", "pingjia1=\"0\"", "guanka row 1: star thresholds"},
        {"guanka", "pingjia3=\"940\"", "pingjia3=\"150\"", "guanka row 1: star thresholds"},
        {"guanka", "gukesudu=\"7.0;11.0\"", "gukesudu=\"11.0;7.0\"", "guanka row 1: the arrival interval"},
        {"guanka", "tiaojian_jinbi=\"70\"", "tiaojian_jinbi=\"0\"", "guanka row 1: needs a time limit and a goal"},
        {"guanka", "huoguoleixing=\"101\"", "huoguoleixing=\"101;113\"", "guests order dish 113"},
        {"guanka", "NPCleixing=\"1;2\"", "NPCleixing=\"1;11\"", "guest kind 11 cannot be in a level pool"},
        {"caipu", "id=\"102\"", "id=\"902\"", "caipu row 101: has no twin 102"},
        {"caipu", "peiliao1=\"8\" peiliao2=\"0\"", "peiliao1=\"8\" peiliao2=\"8\"", "different side ingredients"},
        {"cailiao", "lingshoujia=\"10\"", "lingshoujia=\"990\"", "price sums must lie between 1 and 999"},
        {"prize", "odds=\"4\"", "odds=\"20\"", "prize: prize odds add up to 116, not 100"},
        // Short of 100: some draws would give the empty placeholder prize.
        {"prize", "odds=\"4\"", "odds=\"0\"", "prize: prize odds add up to 96, not 100"},
        {"prize_zs", "odds=\"5\"", "odds=\"1\"", "prize_zs: prize odds add up to 96, not 100"},
        {"prize", "type=\"3\"", "type=\"13\"", "a prize is coins (209) or an ingredient"},
        {"zhufujiangli", "odds=\"13\"", "odds=\"12\"", "zhufujiangli: prize odds add up to 99, not 100"},
        {"chouzuanshi", "odds=\"50,30,15,5\"", "odds=\"50,30,15\"", "chouzuanshi row 1"},
        {"chouzuanshi", "odds=\"50,30,15,5\"", "odds=\"50,30,15,4\"", "chouzuanshi row 1"},
        {"saodang", "shicaishuliang=\"2,5\"", "shicaishuliang=\"5,2\"", "saodang row 1: \"5,2\" is not an ordered"},
        {"words", "id=\"dijiguan\" name=\"第%d关\"", "id=\"dijiguan\" name=\"第%s关\"",
            "words row dijiguan: takes \"s\""},
        {"words", "id=\"lianjiechaoshi\"", "id=\"lianjie\"", "words row lianjiechaoshi: the text is missing"},
        {"viplevel", "viplevel=\"2\"", "viplevel=\"3\"", "viplevel row 2: rows must be VIP levels"},
        {"viplevel", "viplibao=\"5,2;9,5000\"", "viplibao=\"5,2;4000,1\"", "reward \"4000,1\""},
        {"zhuangshi", "id=\"2033\" type=\"5\"", "id=\"2033\" type=\"7\"", "zhuangshi row 2033"},
        {"yindao", "levelyingdao_3_11", "levelyingdao_3_12", "yindao row levelyingdao_3_11"},
        // A sentence split over cells its step does not all show is cut for the player.
        {"yindao", "word=\"煮好的火锅会顺着传送带送到客人面前。\" word1=\"\" word2=\"\"",
            "word=\"煮好的火锅会顺着\" word1=\"传送带\" word2=\"送到客人面前。\"",
            "levelyingdao_1_5: its step hides \"word1\" (传送带)"},
        {"yindao", "word=\"记住做法：清汤锅底+鲜虾+香菇。\"", "word=\"记住做法：\"",
            "levelyingdao_2_3: the line stops mid-sentence: 记住做法："},
        {"yindao", "id=\"levelyingdao_10001_2\" word=\"点击地图上的\" word1=\"第一关\"",
            "id=\"levelyingdao_10001_2\" word=\"\" word1=\"\"", "levelyingdao_10001_2: its step shows no words"},
        {"yindao", "id=\"levelyingdao_10003_1\" word=\"\"", "id=\"levelyingdao_10003_1\" word=\"号外！\"",
            "levelyingdao_10003_1: its step hides \"word\" (号外！)"},
        {"yindao", "id=\"levelyingdao_10003_6\" word=\"\"", "id=\"levelyingdao_10003_6\" word=\"不想等待？\"",
            "levelyingdao_10003_6: no step shows its \"word\""},
        {"NPC", "leixing=\"2\"", "leixing=\"1\"", "the special guest must eat three courses"},
        {"ditubaoxiang", "prize=\"1,2\"", "prize=\"1\"", "ditubaoxiang row 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + ": " + c.to);
        // Each case starts from fresh texts, so that an edit cannot carry over into the next case.
        Tables tables;
        // Fails when the bundle no longer holds the text to be replaced. The case then needs a new
        // "from"; the cases after it do not run, as the assertion leaves the test.
        ASSERT_TRUE(tables.edit(c.table, c.from, c.to));
        const std::string faults = joined(tables.validate());
        // Looking for a part of the report lets an edit cause other faults as well, since one
        // changed cell can break more than one rule.
        EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
    }
}

// Every bundle table with a column "odds" is one whose odds the checks add up.
TEST(GameDataValidatorTest, EveryTableWithOddsIsChecked)
{
    Tables tables;
    const std::vector<std::string>& checked = gamedata::oddsTables();
    size_t found = 0;
    for (const auto& [name, text] : tables.texts) {
        // The leading space makes this match a whole column name and not one that merely ends in
        // "odds".
        if (text.find(" odds=\"") != std::string::npos) {
            ++found;
            EXPECT_NE(std::find(checked.begin(), checked.end(), name), checked.end()) << name;
        }
    }
    // The loop shows that each table found is on the list. Equal counts add the other direction:
    // as long as the list has no duplicates, it names no table without odds.
    EXPECT_EQ(found, checked.size());
}

TEST(GameDataValidatorTest, AMissingTableIsAFault)
{
    Tables tables;
    // With the text gone the lookup returns null, and the fault is reported at the daoju row that
    // needs the table.
    tables.texts.erase("yizi");
    EXPECT_NE(joined(tables.validate()).find("daoju row 1009: needs a level table \"xml/yizi.xml\""),
        std::string::npos);
}

TEST(GameDataValidatorTest, FormatConversions)
{
    EXPECT_EQ(gamedata::formatConversions("plain"), "");
    // Flags, width and precision are skipped, so "%.2d" counts as d and "%5.1f" as f, while "%%"
    // adds nothing.
    EXPECT_EQ(gamedata::formatConversions("%d%% and %.2d:%s %5.1f"), "ddsf");
    // The length modifier in "%ld" is dropped, and a lone "%" at the end shows as "?", so it does
    // not pass for plain text.
    EXPECT_EQ(gamedata::formatConversions("%ld trailing %"), "d?");
}

// The checked-in tables are exactly what the generator makes.
TEST(GameDataValidatorTest, TheBundleTablesMatchTheirGenerator)
{
    // The generator is pointed at a scratch directory, so its output can be compared with the
    // checked-in files.
    testfiles::TempDir out;
    const std::string command =
        "python3 " ENGINE_SOURCE_RESOURCES "/../tools/gamedata/gen_gamedata.py --out " + out.path();
    // Needs python3 on the path. A generator that fails ends the test here, before half-written
    // output is compared.
    ASSERT_EQ(std::system(command.c_str()), 0);
    size_t compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(readFile(entry.path().string()), readFile(kBundleTables + "/" + entry.path().filename().string()));
        ++compared;
    }
    // The loop above visits only what the generator wrote. Counting the bundle's tables also
    // catches one that the generator does not make.
    size_t bundled = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kBundleTables)) {
        bundled += entry.path().extension() == ".xml" ? 1 : 0;
    }
    EXPECT_EQ(compared, bundled);
}

} // namespace
