/*
 * Checks the game's data tables against rules the code relies on and returns the broken ones as
 * readable lines; an empty result means no fault was found. Tables come from a caller's lookup by
 * name, which may yield null. One object lives for a single pass: its checks run one after
 * another, share only that lookup and a growing fault list, and carry on after a fault so one pass
 * reports many. Rules that span tables, such as levels naming dishes and guests, look up the
 * second table quietly, because another check reports it when it is absent.
 */
#include "tests/unit/game/data/GameDataValidator.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "game/data/LevelManage.h"
#include "game/data/SXml.h"
#include "game/tutorial/GuideForms.h"

namespace gamedata {
namespace {

using Row = const engine::__Dictionary*;

// Texts the game shows, with the conversions its callers pass ("" for plain texts).
const std::map<std::string, std::string> kWords = {
    {"lianjiechaoshi", ""},
    {"cundangchongzhi", ""},
    {"cundangbufensunhuai", ""},
    {"cundangbunengxieru", ""},
    {"cundangmulubunengxieru", ""},
    {"cundangweizhibeizhanyong", ""},
    {"cundangwufadakai", ""},
    {"cundangbunengduqu", ""},
    {"cundangshilianjie", ""},
    {"cundanghuifubeifen", "s"},
    {"cundangbufenhuifubeifen", "s"},
    {"huoqushujushibai", ""},
    {"yonghumingmimabuzhengqu", ""},
    {"yonghumingyijingcunzai", ""},
    {"zhucechenggong", ""},
    {"zhanghaochangdu", ""},
    {"mimachangdu", ""},
    {"mimabuxiangdeng", ""},
    {"yinwenhuoshuzi", ""},
    {"yonghumorenmingzi", ""},
    {"nichengxianzhi", ""},
    {"feifazifu", ""},
    {"duihuakong", ""},
    {"youxihao", ""},
    {"banbenhao", "s"},
    {"lingquchenggong", ""},
    {"lingqushibai", ""},
    {"lingqucuowu", ""},
    {"goumaichenggong", ""},
    {"goumaicishudashangxian", ""},
    {"jinrigoumaicishu", "d"},
    {"zuanshibuzu", ""},
    {"jinbibuzu", ""},
    {"daojuyiman", ""},
    {"tiliyiman", ""},
    {"huode", ""},
    {"huodetili", "d"},
    {"jiangli", "sd"},
    {"jinbishu", "d"},
    {"zuanshishu", "d"},
    {"zhuangshijiangli", "sd"},
    {"zhuangshilingqu", "sd"},
    {"chushoucg", ""},
    {"shangdiandanweige", ""},
    {"shangdiandanweitian", ""},
    {"shangdianfen", "d"},
    {"shoujia", ""},
    {"yuanjia", "d"},
    {"jiazhiduoshaoyuan", "d"},
    {"jinriyichongzhi", "d"},
    {"jiazhiduoshaozuan", "d"},
    {"jinrishengyucishu", "d"},
    {"zaichongzhi", "d"},
    {"vipfanbei", "d"},
    {"ci", "d"},
    {"dijitian", "d"},
    {"xuyaovip3yishang", ""},
    {"xuyaovip5yishang", ""},
    {"shuaxin", "s"},
    {"jingqingqidai", ""},
    {"guankastr", ""},
    {"dijiguan", "d"},
    {"dijizhan", "d"},
    {"dierguankaiqi", ""},
    {"dishiguankaiqi", ""},
    {"shicaiguoduo", ""},
    {"huoguotihuan", ""},
    {"guoguanxingbuzu", ""},
    {"shibai_type_1", ""},
    {"shibai_type_2", ""},
    {"shibai_type_3", ""},
    {"meiyounpc", ""},
    {"meiyoushicai", ""},
    {"meiyouzhuangshi", ""},
    {"huifutili", "s"},
    {"antianshujisuan", "dd"},
    {"anxiaoshijisuan", "ddd"},
    {"meiyoukeshouji", ""},
    {"dengjiyiman", ""},
    {"dengji", "d"},
    {"zhongzibuzu", ""},
    {"zhongzhichenggong", ""},
    {"chongfucaozuo", ""},
    {"shouhuochenggong", ""},
    {"shijianweidao", ""},
    {"mianfeishijianweidao", ""},
    {"mianfeicishuyongjing", ""},
    {"jinrimianfeicishuyongwan", ""},
    {"jinrikemianfeikaiqicishu", "d"},
    {"choujiangcishuyongwan", ""},
    {"houmianfei", ""},
    {"shicaimianfeichenggong", ""},
    {"zhuangshimianfeichenggong", ""},
    {"kaishijianzao", ""},
    {"haoyoushangxian", ""},
    {"zaixian", ""},
    {"ganggang", ""},
    {"gangganglikai", "d"},
    {"yizhouyishang", ""},
    {"renshu", ""},
    {"viptq_1", "d"},
    {"viptq_2", "f"},
    {"viptq_3", "d"},
    {"viptq_4", "d"},
    {"viptq_5", "d"},
    {"viptq_6", "d"},
    {"viptq_7", ""},
    {"viptq_8", ""},
    {"viptq_9", ""},
    {"viptq_10", ""},
    {"viptq_11", "d"},
    {"guankarenshu", "d"},
    {"shengjicishu", ""},
    {"daojugoumaicishu", "d"},
    {"tongjiyinliaoshiyongcishu", ""},
    {"tongjishishenbaodiandakaicishu", ""},
    {"tongjilajixiangcishu", ""},
    {"tongjicgbcsccishu", ""},
    {"tongjibcsjcdtccishu", ""},
    {"shengjiwenzi_1", ""},
    {"shengjiwenzi_2", ""},
    {"shengjiwenzi_3", ""},
    {"shengjiwenzi_4", ""},
    {"shengjiwenzi_5", ""},
    {"shengjiwenzi_6", ""},
    {"shengjiwenzi_7", ""},
    {"shengjiwenzi_8", ""},
    {"shengjidaojucishu", ""},
    {"dijiguankaiqi", "d"},
    {"tongjidaojushengjizongcishu", "d"},
    {"shengjichenggongcishu", ""},
    {"shengjikouzuanshichenggongcishu", ""},
};

// Tutorial dialogue rows: guide id and its number of steps.
const std::map<int, int> kGuideSteps = {
    {1, 6},
    {2, 7},
    {3, 11},
    {5, 3},
    {7, 4},
    {1000, 2},
    {1002, 2},
    {1003, 3},
    {1006, 3},
    {10001, 5},
    {10002, 10},
    {10003, 13},
    {10004, 8},
    {10005, 8},
    {10006, 7},
    {10007, 8},
    {10010, 14},
};

// Both the required number of guanka rows and the last level looked up in saodang.
constexpr int kLevels = 100;
// A guide row's cells, in the order the dialogue shows them.
const char* const kGuideCells[] = {"word", "word1", "word2"};
// Decoration ids run from 2001 to 2033 inclusive. The same bounds decide which reward codes count
// as decorations, so widening them changes the reward checks too.
constexpr int kFirstDecoration = 2001;
constexpr int kLastDecoration = 2033;
// This guest kind has its own chance column in guanka, so level pools must not list it.
constexpr int kSpecialGuest = 11;

// Holds the rules and the faults found so far. Faults are appended and not cleared, so an object
// is meant for one run.
class Checker {
public:
    explicit Checker(const TableSource& tables)
        : _tables(tables)
    {
    }

    // The order of the calls sets only the order of the reported faults; no check uses another's
    // result.
    std::vector<std::string> run()
    {
        checkWords();
        checkIngredientsAndDishes();
        checkLevels();
        checkGuests();
        checkDecorationsAndUtensils();
        checkDraws();
        checkVip();
        checkRewardLists();
        checkGardenAndSweeps();
        checkGuides();
        return _faults;
    }

private:
    // Fetches a table and reports it when absent; callers must still handle the null. Checks that
    // need a table owned by another check call _tables directly, which keeps the missing table
    // from being reported there as well.
    const SXml* table(const std::string& name)
    {
        const SXml* found = _tables(name);
        if (found == nullptr) {
            fault(name, "", "the table is missing");
        }
        return found;
    }

    void fault(const std::string& table, const std::string& row, const std::string& what)
    {
        // An empty row name marks a fault of the whole table: ("prize", "", "x") gives "prize: x",
        // while ("guanka", "7", "x") gives "guanka row 7: x".
        _faults.push_back(table + (row.empty() ? "" : " row " + row) + ": " + what);
    }

    static std::vector<Row> rows(const SXml& xml) { return xml.rows(); }
    static std::string text(Row row, const char* column) { return SXml::cellText(*row, column); }
    static int number(Row row, const char* column) { return SXml::cellInt(*row, column); }

    // Splits a cell into integers and drops empty pieces, so "3,,5" gives {3, 5} and an empty cell
    // gives an empty list. Callers therefore check the size before they index.
    static std::vector<int> list(const std::string& cell, char separator)
    {
        std::vector<int> values;
        std::stringstream in(cell);
        std::string piece;
        while (std::getline(in, piece, separator)) {
            if (!piece.empty()) {
                values.push_back(SXml::cellToInt(piece));
            }
        }
        return values;
    }

    // "a,b;c,d" reward lists: pairs of a reward code and a count.
    void checkRewardList(const std::string& name, const std::string& row, const std::string& cell)
    {
        std::stringstream in(cell);
        std::string item;
        while (std::getline(in, item, ';')) {
            if (item.empty()) {
                continue;
            }
            const std::vector<int> pair = list(item, ',');
            // The size test comes first because the tests after it index the pair. "5,100" passes,
            // since 5 lies in 1 to 10; "5,0" fails on its count and "5" on its size.
            if (pair.size() != 2 || pair[1] <= 0 || !rewardCodeExists(pair[0])) {
                fault(name, row, "reward \"" + item + "\" is not a known code with a positive count");
            }
        }
    }

    // A random-ingredient pack: weights in hundredths that add up to 100, each with a
    // positive count.
    void checkRandomPack(const std::string& row, const std::string& cell)
    {
        // "60,1;40,2" passes with a total of 100. An empty cell never enters the loop and is
        // reported for its total of 0.
        std::stringstream in(cell);
        std::string item;
        int total = 0;
        while (std::getline(in, item, ';')) {
            // Unlike reward lists, an empty entry between two semicolons is a fault here, because
            // it splits into no numbers. A trailing semicolon yields no further entry.
            const std::vector<int> pair = list(item, ',');
            if (pair.size() != 2 || pair[0] <= 0 || pair[1] <= 0) {
                fault("libaobiao", row, "random entry \"" + item + "\" is not a positive weight and count");
                // A rejected entry adds nothing to the total, so one bad entry often causes a
                // second fault about the sum.
                continue;
            }
            total += pair[0];
        }
        if (total != 100) {
            fault("libaobiao", row, "random weights add up to " + std::to_string(total) + ", not 100");
        }
    }

    bool rewardCodeExists(int code)
    {
        // These codes are accepted by range alone, without a table lookup. Codes in the gaps, such
        // as 2034 or 5000, are unknown.
        if ((code >= 1 && code <= 10) || (code >= kFirstDecoration && code <= kLastDecoration)) {
            return true;
        }
        // Codes from 5001 up must be row ids of libaobiao. Without that table they all count as
        // unknown, so reward lists that use them are reported too.
        const SXml* gifts = _tables("libaobiao");
        return code >= 5001 && gifts != nullptr && gifts->getRecord(code) != nullptr;
    }

    void checkWords()
    {
        const SXml* words = table("words");
        if (words == nullptr) {
            return;
        }
        // The text's conversions must equal the expected ones in kind, number and order, because a
        // format that disagrees with its arguments reads them wrongly. For "jiangli" the expected
        // "sd" accepts a text with %s then %d and refuses the reverse.
        for (const auto& [key, conversions] : kWords) {
            const engine::__String* cell = words->getString(key, "name");
            if (cell == nullptr || cell->length() == 0) {
                fault("words", key, "the text is missing");
            } else if (formatConversions(cell->getString()) != conversions) {
                fault("words", key,
                    "takes \"" + formatConversions(cell->getString()) + "\" where callers pass \"" + conversions
                        + "\"");
            }
        }
    }

    void checkIngredientsAndDishes()
    {
        const SXml* ingredients = table("cailiao");
        const SXml* dishes = table("caipu");
        if (ingredients == nullptr || dishes == nullptr) {
            return;
        }
        // Ids 1 and 2 are the soup bases and 3 to 12 the sides, the same ranges the dish rules
        // below use.
        for (int id = 1; id <= 12; ++id) {
            if (ingredients->getRecord(id) == nullptr) {
                fault("cailiao", std::to_string(id), "the ingredient is missing");
            }
        }
        // Recipes seen so far, each as the base followed by its sorted sides.
        std::set<std::vector<int>> recipes;
        for (Row row : rows(*dishes)) {
            const int id = number(row, "id");
            const std::string key = std::to_string(id);
            const int base = number(row, "guodi");
            std::vector<int> sides;
            for (const char* column : {"peiliao1", "peiliao2", "peiliao3", "peiliao4"}) {
                // A zero cell means an unused side column, so gaps between the four columns are
                // allowed.
                if (number(row, column) != 0) {
                    sides.push_back(number(row, column));
                }
            }
            // Sorting puts equal sides next to each other for adjacent_find and the smallest and
            // largest at the ends for the range test.
            std::vector<int> sorted = sides;
            std::sort(sorted.begin(), sorted.end());
            if (base != 1 && base != 2) {
                fault("caipu", key, "the soup base is not 1 or 2");
            }
            // The empty test must stay first: front() and back() on an empty vector are undefined.
            if (sides.empty() || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end() || sorted.front() < 3
                || sorted.back() > 12) {
                fault("caipu", key, "needs one to four different side ingredients from 3 to 12");
            }
            std::vector<int> recipe = sorted;
            // Putting the base in front of the sorted sides makes the column order irrelevant:
            // base 1 with sides 5, 3 and base 1 with sides 3, 5 both become {1, 3, 5}, and the
            // second insert fails.
            recipe.insert(recipe.begin(), base);
            if (!recipes.insert(recipe).second) {
                fault("caipu", key, "another dish has the same soup base and sides: pots cannot tell them apart");
            }
            // Both sums start with the soup base and add each side. Retail prices of 400, 300 and
            // 300 reach 1000 and are refused, while a sum of 999 still fits three digits.
            int retailSum = ingredients->getInt(base, "lingshoujia", 0);
            int costSum = ingredients->getInt(base, "jinjiayou", 0);
            for (const int side : sides) {
                retailSum += ingredients->getInt(side, "lingshoujia", 0);
                costSum += ingredients->getInt(side, "jinjiayou", 0);
            }
            if (retailSum >= 1000 || costSum >= 1000 || retailSum <= 0) {
                fault("caipu", key, "price sums must lie between 1 and 999 (plate tags hold three digits)");
            }
            // Only dishes with base 2 look for a twin; a base 1 dish may stand alone.
            if (base == 2) {
                checkTwin(*dishes, id, sorted);
            }
        }
    }

    // A dish with soup base 2 needs the next id to be the same dish with base 1: dish 10 with
    // sides 3, 5 requires dish 11 with base 1 and sides 3, 5. The sides passed in must already be
    // sorted.
    void checkTwin(const SXml& dishes, int id, const std::vector<int>& sides)
    {
        const engine::__Dictionary* twin = dishes.getRecord(id + 1);
        std::vector<int> twinSides;
        if (twin != nullptr) {
            for (const char* column : {"peiliao1", "peiliao2", "peiliao3", "peiliao4"}) {
                if (number(twin, column) != 0) {
                    twinSides.push_back(number(twin, column));
                }
            }
            // Sorted like the caller's list, so that the vectors compare equal whatever the column
            // order.
            std::sort(twinSides.begin(), twinSides.end());
        }
        if (twin == nullptr || number(twin, "guodi") != 1 || twinSides != sides) {
            fault("caipu", std::to_string(id),
                "has no twin " + std::to_string(id + 1) + " with soup base 1 and the same sides");
        }
    }

    // Walks the levels in row order, which matters because the dishes unlocked so far are gathered
    // along the way. Dishes and guests are looked up quietly; when either table is absent, the
    // lookups in it are skipped.
    void checkLevels()
    {
        const SXml* levels = table("guanka");
        const SXml* dishes = _tables("caipu");
        const SXml* guests = _tables("NPC");
        if (levels == nullptr) {
            return;
        }
        const std::vector<Row> all = rows(*levels);
        // A wrong row count does not end the check: the rows present are still examined.
        if (all.size() != kLevels) {
            fault("guanka", "", "holds " + std::to_string(all.size()) + " levels, not " + std::to_string(kLevels));
        }
        // Dish ids unlocked by the levels read so far, the current one included.
        std::set<int> known;
        for (size_t i = 0; i < all.size(); ++i) {
            const LevelData level = LevelManage::readLevel(*all[i]);
            const std::string key = std::to_string(level.guanka_id);
            // Row index 0 must hold level 1, index 1 level 2, and so on, so a gap, a duplicate or
            // a swapped row shows up here.
            if (level.guanka_id != static_cast<int>(i) + 1) {
                fault("guanka", key, "the level id is not its position " + std::to_string(i + 1));
            }
            // The cells as written: the level reader makes faulty ones safe, the data
            // must not need it.
            const int pingjia1 = number(all[i], "pingjia1");
            const int pingjia2 = number(all[i], "pingjia2");
            const int pingjia3 = number(all[i], "pingjia3");
            // Thresholds 100, 200, 300 pass; 100, 100, 300 fail, because two star ratings would
            // share one threshold.
            if (!(pingjia1 > 0 && pingjia1 < pingjia2 && pingjia2 < pingjia3)) {
                fault("guanka", key, "star thresholds must be above 0 and rising");
            }
            if (level.goalKind == 0 || number(all[i], "shijian") <= 0) {
                fault("guanka", key, "needs a time limit and a goal");
            }
            if (!level.rulesRead) {
                fault("guanka", key, "the goal or a star threshold cannot be read; the level would not start");
            }
            const std::vector<float> interval = LevelManage::splitFloats(SXml::cellText(*all[i], "gukesudu"));
            // "2;5" passes, and so does "3;3", a fixed interval. The size test protects the two
            // index reads after it.
            if (interval.size() != 2 || interval[0] <= 0.0f || interval[0] > interval[1]) {
                fault("guanka", key, "the arrival interval must be \"min;max\" with 0 < min <= max");
            }
            const int daweiwang = SXml::cellInt(*all[i], "daweiwang", 0, INT_MIN, INT_MAX);
            // Both ends are allowed: 0 and 100 pass.
            if (daweiwang < 0 || daweiwang > 100) {
                fault("guanka", key, "the special guest's chance is not a percentage");
            }
            // The divisor and the count matter only for levels that have a rush wave; other levels
            // may leave them at any value.
            if (level.hasYiboguai && (level.yiboguai1 <= 0 || level.yiboguai2 <= 0)) {
                fault("guanka", key, "a rush wave needs a positive divisor and count");
            }
            if (level.kaiqileixing != 0) {
                // Recorded before the order list is examined, so a level may offer the dish it
                // unlocks itself. The id is recorded even when the dish does not exist, which
                // keeps the order check from faulting it again.
                known.insert(level.kaiqileixing);
                if (dishes != nullptr && dishes->getRecord(level.kaiqileixing) == nullptr) {
                    fault("guanka", key,
                        "unlocks dish " + std::to_string(level.kaiqileixing) + ", which does not exist");
                }
            }
            if (level.huoguoList.empty() || level.npcList.empty()) {
                fault("guanka", key, "needs dishes and guest kinds");
            }
            for (const int dish : level.huoguoList) {
                // If level 4 unlocks dish 7, a level 3 that lists dish 7 is reported while level 4
                // and later ones are not.
                if (known.count(dish) == 0) {
                    fault("guanka", key,
                        "guests order dish " + std::to_string(dish) + ", which no level up to this one unlocks");
                }
            }
            for (const int guest : level.npcList) {
                // A pool entry must be an existing guest other than the special one.
                if (guests != nullptr && (guests->getRecord(guest) == nullptr || guest == kSpecialGuest)) {
                    fault("guanka", key, "guest kind " + std::to_string(guest) + " cannot be in a level pool");
                }
            }
        }
    }

    void checkGuests()
    {
        const SXml* guests = table("NPC");
        if (guests == nullptr) {
            return;
        }
        // A missing row falls back to 0 here and is reported like a wrong kind.
        if (guests->getInt(kSpecialGuest, "leixing", 0) != 2) {
            fault("NPC", std::to_string(kSpecialGuest), "the special guest must eat three courses (leixing 2)");
        }
        for (Row row : rows(*guests)) {
            if (text(row, "image").empty() || text(row, "name").empty() || number(row, "kaiqidengji") > 1) {
                fault("NPC", text(row, "id"), "needs a name, a picture and an opening level of 1");
            }
        }
    }

    void checkDecorationsAndUtensils()
    {
        if (const SXml* decorations = table("zhuangshi")) {
            for (int id = kFirstDecoration; id <= kLastDecoration; ++id) {
                const int slot = decorations->getInt(id, "type", 0);
                // The fallback is -1 because 0 is a valid quality; with 0 a missing cell would
                // pass unnoticed. For the slot, 0 is already outside 1 to 5.
                const int quality = decorations->getInt(id, "pinzhi", -1);
                if (slot < 1 || slot > 5 || quality < 0 || quality > 5) {
                    fault("zhuangshi", std::to_string(id), "needs a slot 1 to 5 and a quality 0 to 5");
                }
            }
        }
        const SXml* utensils = table("daoju");
        if (utensils == nullptr) {
            return;
        }
        for (int row = 1001; row <= 1009; ++row) {
            // The image cell doubles as the name of the utensil's own level table.
            const std::string image = utensils->getCString(row, "image", "");
            const SXml* levels = image.empty() ? nullptr : _tables(image);
            for (int n = 1; levels != nullptr && n <= 21; ++n) {
                if (levels->getRecord(n) == nullptr) {
                    // The pointer also serves as the verdict: the first missing row sets it to
                    // null, which ends the loop and makes the test below report the utensil.
                    levels = nullptr;
                }
            }
            if (levels == nullptr) {
                fault("daoju", std::to_string(row), "needs a level table \"xml/" + image + ".xml\" with rows 1 to 21");
                // Needed because the guided check below reads through the pointer, which is null
                // here.
                continue;
            }
            // The upgrade guides mark the first upgrade of the belt, the stove, the drinks
            // and the chairs free, and show its finish-now button while it runs.
            const bool guided = row == 1002 || row == 1003 || row == 1006 || row == 1009;
            // The fallbacks are chosen to fail: a missing price reads as -1 instead of 0, and a
            // missing time as 0, which is not a positive duration.
            if (guided && (levels->getInt(1, "jinbi", -1) != 0 || levels->getInt(1, "zuanshi", -1) != 0
                              || levels->getInt(1, "shijian", 0) <= 0)) {
                fault(image, "1", "the guided first upgrade must cost nothing and take some time");
            }
        }
    }

    // Adds up the odds of the given rows. Keys without a row add 0, so a lost row shows up as a
    // sum short of 100.
    void checkOddsRows(const std::string& name, const std::vector<int>& keys)
    {
        const SXml* draws = table(name);
        if (draws == nullptr) {
            return;
        }
        int sum = 0;
        for (const int key : keys) {
            sum += draws->getInt(key, "odds", 0);
            // The sum alone would not catch this: odds of 110 and -10 add up to 100.
            if (draws->getInt(key, "odds", 0) < 0) {
                fault(name, std::to_string(key), "negative odds");
            }
        }
        // Draws are rand() % 100 over the running sum: short of 100 some draws win nothing.
        if (sum != 100) {
            fault(name, "", "prize odds add up to " + std::to_string(sum) + ", not 100");
        }
    }

    void checkDraws()
    {
        std::vector<int> chestRows;
        // The chest draw has fixed rows 1 to 36, so its keys are listed here instead of being read
        // from the table; a missing row is then noticed through the sum.
        for (int k = 1; k <= 36; ++k) {
            chestRows.push_back(k);
        }
        checkOddsRows("prize", chestRows);
        // Looked up quietly, as the odds check just above has reported a missing table.
        if (const SXml* chest = _tables("prize")) {
            for (const int k : chestRows) {
                const int kind = chest->getInt(k, "type", 0);
                if (kind != 209 && (kind < 3 || kind > 12)) {
                    fault("prize", std::to_string(k), "a prize is coins (209) or an ingredient 3 to 12");
                }
            }
        }
        // These two draws have no fixed number of rows, so the keys are taken from the ids in the
        // table itself.
        for (const char* name : {"prize_zs", "zhufujiangli"}) {
            const SXml* draws = table(name);
            std::vector<int> keys;
            for (Row row : draws != nullptr ? rows(*draws) : std::vector<Row>()) {
                keys.push_back(SXml::cellToInt(text(row, "id")));
            }
            checkOddsRows(name, keys);
        }
        if (const SXml* decorations = _tables("prize_zs")) {
            for (Row row : rows(*decorations)) {
                const int id = number(row, "zsid");
                // A prize must name a decoration in the fixed id range and last more than zero
                // days.
                if (id < kFirstDecoration || id > kLastDecoration || number(row, "maxtime") <= 0) {
                    fault("prize_zs", text(row, "id"), "needs a decoration 2001 to 2033 and days of use");
                }
            }
        }
        const SXml* slot = table("chouzuanshi");
        // One row per stake, 1 to 5. A null table skips the loop.
        for (int k = 1; slot != nullptr && k <= 5; ++k) {
            const std::vector<int> prizes = list(slot->getCString(k, "jiangli", ""), ',');
            const std::vector<int> odds = list(slot->getCString(k, "odds", ""), ',');
            int sum = 0;
            for (const int o : odds) {
                sum += o;
            }
            // Prizes and odds are parallel lists: three prizes with odds "50,30,20" pass, while
            // "50,50" fails on length and "50,30,10" on its sum of 90.
            if (prizes.empty() || prizes.size() != odds.size() || sum != 100 || slot->getInt(k, "consume", 0) <= 0) {
                fault("chouzuanshi", std::to_string(k), "needs a stake and as many odds as prizes, adding up to 100");
            }
        }
    }

    void checkVip()
    {
        const SXml* vip = table("viplevel");
        if (vip == nullptr) {
            return;
        }
        // Counts the rows from 1, so that a row's VIP level can be compared with its place in the
        // table.
        int position = 0;
        int previous = 0;
        for (Row row : rows(*vip)) {
            ++position;
            // Starting from 0 forces the first threshold to be positive. Thresholds 10, 50, 50
            // fail at the third row, since equal values do not rise.
            if (number(row, "viplevel") != position || number(row, "czzhuanshi") <= previous) {
                fault("viplevel", text(row, "id"), "rows must be VIP levels 1, 2, ... with rising thresholds");
            }
            previous = number(row, "czzhuanshi");
        }
    }

    // Gathers the cells that promise rewards from several tables. An empty reward list passes,
    // whereas a random pack must have entries to reach 100.
    void checkRewardLists()
    {
        if (const SXml* vip = _tables("viplevel")) {
            for (Row row : rows(*vip)) {
                checkRewardList("viplevel", text(row, "id"), text(row, "viplibao"));
            }
        }
        if (const SXml* gifts = table("libaobiao")) {
            for (Row row : rows(*gifts)) {
                // The gift type selects how the content is read: type 1 holds weights and counts,
                // other types hold reward codes and counts. Reading one as the other would reject
                // good data.
                if (number(row, "libaotype") == 1) {
                    checkRandomPack(text(row, "id"), text(row, "content"));
                } else {
                    checkRewardList("libaobiao", text(row, "id"), text(row, "content"));
                }
            }
        }
        if (const SXml* week = table("qitiandenglu")) {
            for (int day = 1; day <= 7; ++day) {
                checkRewardList("qitiandenglu", std::to_string(day), week->getCString(day, "shicaishuliang", ""));
            }
        }
        if (const SXml* chests = table("ditubaoxiang")) {
            int previous = 0;
            for (Row row : rows(*chests)) {
                // A chest holds a single "id,count" pair, not a semicolon list. Only the number of
                // values is checked here, not the code or the count.
                const std::vector<int> prize = list(text(row, "prize"), ',');
                if (number(row, "needstars") <= previous || prize.size() != 2 || number(row, "type") < 1
                    || number(row, "type") > 3) {
                    fault("ditubaoxiang", text(row, "id"), "needs rising star counts, a kind 1 to 3 and \"id,count\"");
                }
                // Updated even after a fault, so the next chest is compared with its direct
                // neighbour.
                previous = number(row, "needstars");
            }
        }
    }

    // "3,6" and "4,4" pass; "6,3", "-1,4" and a single number fail.
    void checkRange(const std::string& name, const std::string& row, const std::string& cell)
    {
        const std::vector<int> range = list(cell, ',');
        if (range.size() != 2 || range[0] < 0 || range[0] > range[1]) {
            fault(name, row, "\"" + cell + "\" is not an ordered \"min,max\" range");
        }
    }

    void checkGardenAndSweeps()
    {
        if (const SXml* sweeps = table("saodang")) {
            for (int level = 1; level <= kLevels; ++level) {
                // A level without a row gives an empty cell, which fails the range check and is
                // reported that way.
                checkRange("saodang", std::to_string(level), sweeps->getCString(level, "shicaishuliang", ""));
            }
        }
        for (const char* name : {"shoucaishu", "shoucaisudu"}) {
            const SXml* garden = table(name);
            // The garden needs rows for levels 1 to 15 in both tables; extra rows are ignored.
            for (int level = 1; garden != nullptr && level <= 15; ++level) {
                if (garden->getRecord(level) == nullptr) {
                    fault(name, std::to_string(level), "the garden level is missing");
                }
            }
        }
    }

    // Compares the dialogue table with the game in both directions: expected steps must have rows,
    // and rows that no form shows must have no words. In between, the wording of the rows that
    // forms show is checked.
    void checkGuides()
    {
        const SXml* guides = table("yindao");
        if (guides == nullptr) {
            return;
        }
        for (const auto& [guide, steps] : kGuideSteps) {
            for (int step = 1; step <= steps; ++step) {
                // Guide 1000, step 2 gives the key "levelyingdao_1000_2". The same pattern is
                // built again below for the forms, so both must change together.
                const std::string key = "levelyingdao_" + std::to_string(guide) + "_" + std::to_string(step);
                if (guides->getRecord(key) == nullptr) {
                    fault("yindao", key, "the dialogue row is missing");
                }
            }
        }
        std::set<std::string> shown;
        for (const GuideForms::Form& form : GuideForms::all()) {
            const std::string key = "levelyingdao_" + std::to_string(form.guide) + "_" + std::to_string(form.step);
            // Recorded whether or not the row exists, since the set describes what the forms show.
            shown.insert(key);
            // A form without a row is passed over silently; missing rows are reported by the
            // kGuideSteps loop above.
            if (const engine::__Dictionary* row = guides->getRecord(key)) {
                checkGuideLine(key, *row, form);
            }
        }
        // A row no step shows holds no words a player would never read.
        for (const engine::__Dictionary* row : guides->rows()) {
            const std::string key = SXml::cellText(*row, "id");
            if (shown.count(key) > 0) {
                continue;
            }
            for (const char* column : kGuideCells) {
                if (!SXml::cellText(*row, column).empty()) {
                    fault("yindao", key, std::string("no step shows its \"") + column + "\"");
                }
            }
        }
    }

    // The cells the step's form shows hold the whole sentence, the others are empty; a
    // line has words unless its page's own art speaks, and does not end mid-sentence.
    void checkGuideLine(const std::string& key, const engine::__Dictionary& row, const GuideForms::Form& form)
    {
        // Same order as kGuideCells: index i must mean the same cell in both arrays, or text would
        // be judged against the wrong cell's bit.
        const unsigned bits[] = {GuideForms::kWord, GuideForms::kWord1, GuideForms::kWord2};
        std::string sentence;
        for (size_t i = 0; i < 3; ++i) {
            const std::string text = SXml::cellText(row, kGuideCells[i]);
            if ((form.cells & bits[i]) != 0) {
                // Joined in display order, so a sentence may run across cells and only its overall
                // end is tested below.
                sentence += text;
            } else if (!text.empty()) {
                fault("yindao", key, std::string("its step hides \"") + kGuideCells[i] + "\" (" + text + ")");
            }
        }
        // The Art shape is exempt, because there the page's picture does the talking.
        if (sentence.empty() && form.shape != GuideForms::Shape::Art) {
            fault("yindao", key, "its step shows no words");
        }
        for (const char* cut : {"，", "：", "、", "；"}) {
            const std::string end(cut);
            // These marks take several bytes each in UTF-8, so the whole mark is compared instead
            // of the last char. The length test keeps the subtraction from wrapping around on a
            // short sentence.
            if (sentence.size() >= end.size() && sentence.compare(sentence.size() - end.size(), end.size(), end) == 0) {
                fault("yindao", key, "the line stops mid-sentence: " + sentence);
            }
        }
    }

    // A reference, not a copy: the lookup must outlive the checker.
    const TableSource& _tables;
    std::vector<std::string> _faults;
};

} // namespace

// Names the tables whose rows carry draw odds, the same four that checkDraws examines. The list is
// a function-local static, built on the first call, so the returned reference stays valid
// afterwards.
const std::vector<std::string>& oddsTables()
{
    static const std::vector<std::string> names = {"prize", "prize_zs", "zhufujiangli", "chouzuanshi"};
    return names;
}

// Reduces a printf-style text to its conversion letters in order: "%s x%02d" gives "sd" and
// "%.1f%%" gives "f". Texts without conversions give an empty string.
std::string formatConversions(const std::string& text)
{
    std::string conversions;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        size_t j = i + 1;
        // Skips flags, width, precision and length modifiers, so "%ld" and "%5d" both count as
        // "d".
        while (j < text.size() && std::strchr("-+ #0123456789.lhjzt", text[j]) != nullptr) {
            ++j;
        }
        if (j >= text.size()) {
            // A percent sign with no letter after it becomes '?', which matches no expected
            // conversion in kWords and is therefore reported.
            conversions += '?';
            break;
        }
        // A doubled percent prints a literal sign and takes no argument, so it adds nothing.
        if (text[j] != '%') {
            conversions += text[j];
        }
        // Continues after the conversion letter; otherwise the second sign of "%%" would be taken
        // for the start of a new conversion.
        i = j;
    }
    return conversions;
}

std::vector<std::string> validateGameData(const TableSource& tables)
{
    // The temporary checker lives until the end of this statement, so the reference it keeps to
    // the caller's lookup stays valid for the whole run.
    return Checker(tables).run();
}

} // namespace gamedata
