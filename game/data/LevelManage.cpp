/*
 * Reads the level table into a list of records and answers lookups on it. readLevel repairs a bad
 * clock, guest pace, star order or odds by logging and substituting, whereas a bad goal or star
 * cell clears rulesRead and the level stays in the list. Lookups scan in file order, so of two
 * rows with the same id the first wins. A reference to a found level points into the list and must
 * not be kept across another init.
 */
#include "game/data/LevelManage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/__Dictionary.h"
#include "game/base/TextPieces.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"

namespace {

// What a level needs to be playable: a clock that runs, guests that come at some pace,
// star thresholds that rise, odds that are a percentage.
constexpr int kDefaultTime = 90;
constexpr int kMaxTime = 3600;
constexpr float kMaxGuestInterval = 600.0f;
const std::vector<float> kDefaultGuestInterval = {7.0f, 11.0f};

int checked(const engine::__Dictionary& row, const char* column, int value, int low, int high, int fallback)
{
    // Both ends are allowed. A value outside is replaced, not clamped: a shijian of 4000 becomes
    // 90, not 3600.
    if (value >= low && value <= high) {
        return value;
    }
    engine::log("%s: %d is outside %d..%d; %d is used", SXml::cellName(row, column).c_str(), value, low, high,
        fallback);
    return fallback;
}

void checkGuestInterval(const engine::__Dictionary& row, LevelData& level)
{
    for (const float seconds : level.gukesuduList) {
        // NaN fails both comparisons, so without isfinite it would pass as a valid interval.
        if (!std::isfinite(seconds) || seconds <= 0.0f || seconds > kMaxGuestInterval) {
            engine::log("%s: \"%s\" holds an interval outside 0..%g s; %g;%g is used",
                SXml::cellName(row, "gukesudu").c_str(), level.gukesudu.c_str(), static_cast<double>(kMaxGuestInterval),
                static_cast<double>(kDefaultGuestInterval[0]), static_cast<double>(kDefaultGuestInterval[1]));
            // One bad interval replaces the whole list, while the gukesudu text stays as read. The
            // return has to follow at once, because the loop is walking the very vector that was
            // just overwritten. An empty list never gets here and stays empty.
            level.gukesuduList = kDefaultGuestInterval;
            return;
        }
    }
}

void checkStarThresholds(const engine::__Dictionary& row, LevelData& level)
{
    // Equal neighbours are accepted; only a fall triggers the sort, which turns 30, 10, 20 into
    // 10, 20, 30.
    if (level.pingjia1 <= level.pingjia2 && level.pingjia2 <= level.pingjia3) {
        return;
    }
    engine::log("%s to pingjia3: the thresholds %d, %d, %d do not rise; they are sorted",
        SXml::cellName(row, "pingjia1").c_str(), level.pingjia1, level.pingjia2, level.pingjia3);
    int thresholds[] = {level.pingjia1, level.pingjia2, level.pingjia3};
    std::sort(std::begin(thresholds), std::end(thresholds));
    level.pingjia1 = thresholds[0];
    level.pingjia2 = thresholds[1];
    level.pingjia3 = thresholds[2];
}

// The goal and the star thresholds decide a level's result. A goal cell that is there
// must hold a whole number (0 for no goal of its kind) and one of them a positive one;
// each threshold must be a positive whole number. An empty cell is no 0: read as one it
// would make any play a win with three stars.
bool rulesReadable(const engine::__Dictionary& row, int id)
{
    // Both flags are carried through the loops instead of returning early, so the log names each
    // bad cell of the row in one pass.
    bool readable = true;
    bool goal = false;
    for (const char* column : {"tiaojian_jinbi", "tiaojianhaoping", "tiaojian_chaping"}) {
        if (row.objectForKey(column) == nullptr) {
            continue;
        }
        int target = 0;
        if (!SXml::cellWhole(row, column, 0, SXml::kMaxCellInt, target)) {
            engine::log("%s: \"%s\" is no goal (a whole number from 0 to %d); level %d cannot start",
                SXml::cellName(row, column).c_str(), SXml::cellText(row, column).c_str(), SXml::kMaxCellInt, id);
            readable = false;
        }
        goal = goal || target > 0;
    }
    // Reported only when the goal cells themselves could be read; otherwise the log already holds
    // the reason.
    if (readable && !goal) {
        engine::log("level %d has no goal; it cannot start", id);
        readable = false;
    }
    for (const char* column : {"pingjia1", "pingjia2", "pingjia3"}) {
        int threshold = 0;
        // Unlike a goal column, a missing threshold is not passed over: all three are required,
        // and the lower bound of 1 refuses a 0.
        if (!SXml::cellWhole(row, column, 1, SXml::kMaxCellInt, threshold)) {
            engine::log("%s: %s is no star threshold (a whole number from 1 to %d); level %d cannot start",
                SXml::cellName(row, column).c_str(),
                row.objectForKey(column) != nullptr ? ("\"" + SXml::cellText(row, column) + "\"").c_str()
                                                    : "the missing cell",
                SXml::kMaxCellInt, id);
            readable = false;
        }
    }
    return readable;
}

} // namespace

bool LevelManage::init()
{
    // Emptied before the table is fetched, so a failed reload does not leave the old levels
    // standing.
    _levels.clear();
    const SXml* table = SXmlManage::getInstance()->getXml(kTable);
    if (table == nullptr) {
        return false;
    }
    for (const engine::__Dictionary* row : table->rows()) {
        _levels.push_back(readLevel(*row));
    }
    return true;
}

LevelData LevelManage::readLevel(const engine::__Dictionary& row)
{
    LevelData level;
    level.guanka_id = SXml::cellInt(row, "guanka_id");
    level.shijian = checked(row, "shijian", SXml::cellInt(row, "shijian", kDefaultTime), 1, kMaxTime, kDefaultTime);
    level.tiaojian_jinbi = SXml::cellInt(row, "tiaojian_jinbi");
    level.tiaojianhaoping = SXml::cellInt(row, "tiaojianhaoping");
    level.tiaojian_chaping = SXml::cellInt(row, "tiaojian_chaping");
    // The last goal column with a value wins; a row without one has no goal of its own.
    const int goals[] = {level.tiaojian_jinbi, level.tiaojianhaoping, level.tiaojian_chaping};
    // kind is the array position plus 1, which gives the goalKind codes. There is no break: a row
    // with 500 coins and a limit of 3 bad reviews ends with goalKind 3 and goalTarget 3.
    for (int kind = 1; kind <= 3; ++kind) {
        if (goals[kind - 1] > 0) {
            level.goalKind = kind;
            level.goalTarget = goals[kind - 1];
        }
    }
    level.pingjia1 = SXml::cellInt(row, "pingjia1");
    level.pingjia2 = SXml::cellInt(row, "pingjia2");
    level.pingjia3 = SXml::cellInt(row, "pingjia3");
    checkStarThresholds(row, level);
    // Judged on the raw cells and not on the numbers above, where an empty cell can no longer be
    // told from a 0 and sorting may have moved the values.
    level.rulesRead = rulesReadable(row, level.guanka_id);
    level.huoguoleixing = SXml::cellText(row, "huoguoleixing");
    level.huoguoList = splitInts(level.huoguoleixing, SXml::cellName(row, "huoguoleixing"));
    const std::string yiboguai = SXml::cellText(row, "yiboguai");
    // Decided by the text alone, so it is true even when no piece of the cell is a usable number;
    // both values below are then 0.
    level.hasYiboguai = !yiboguai.empty();
    const std::vector<int> wave = splitInts(yiboguai, SXml::cellName(row, "yiboguai"));
    // splitInts leaves out unreadable pieces, so the list can be shorter than the cell suggests;
    // the size tests keep the indexes inside it.
    level.yiboguai1 = wave.size() > 0 ? wave[0] : 0;
    level.yiboguai2 = wave.size() > 1 ? wave[1] : 0;
    level.gukesudu = SXml::cellText(row, "gukesudu");
    level.gukesuduList = splitFloats(level.gukesudu);
    // Has to follow the split, since it checks and may replace the parsed list.
    checkGuestInterval(row, level);
    level.NPCleixing = SXml::cellText(row, "NPCleixing");
    level.npcList = splitInts(level.NPCleixing, SXml::cellName(row, "NPCleixing"));
    level.fuhuojinbi = SXml::cellInt(row, "fuhuojinbi");
    level.kaiqileixing = SXml::cellInt(row, "kaiqileixing");
    level.daweiwang = checked(row, "daweiwang", SXml::cellInt(row, "daweiwang"), 0, 100, 0);
    level.guankaleixing = SXml::cellInt(row, "guankaleixing");
    return level;
}

const LevelData& LevelManage::getLevelData(int n) const
{
    // Static, so the returned reference outlives the call; each miss shares this one constant
    // record.
    static const LevelData none;
    // The test n > 0 keeps a request for 0 from matching a row whose id reads as 0.
    const auto found = std::find_if(
        _levels.begin(), _levels.end(), [n](const LevelData& level) { return level.guanka_id == n && n > 0; });
    if (found == _levels.end()) {
        engine::log("level %d is not in the level table (%zu levels)", n, _levels.size());
        return none;
    }
    return *found;
}

void LevelManage::getZhangjieGuanka(int chapter, std::vector<LevelData>& out) const
{
    out.clear();
    for (const LevelData& level : _levels) {
        // Integer division: ids 50 to 59 belong to chapter 5, and 60 opens chapter 6.
        if (level.guanka_id / 10 == chapter) {
            out.push_back(level);
        }
    }
}

int LevelManage::getNextGuankaId(int id) const
{
    // Answered without looking at the list, so it holds whatever row follows 59 and even if the
    // table has no 60.
    if (id == 59) {
        return 60;
    }
    for (size_t i = 0; i < _levels.size(); ++i) {
        if (_levels[i].guanka_id == id) {
            // Next means next in the file, not the next higher number: with rows 12, 20, 13 the
            // level after 12 is 20.
            return i + 1 < _levels.size() ? _levels[i + 1].guanka_id : 0;
        }
    }
    return 0;
}

std::vector<int> LevelManage::splitInts(const std::string& text, const std::string& where)
{
    std::vector<int> values;
    for (const std::string& piece : TextPieces::pieces(text, ';')) {
        int value = 0;
        // Dropped pieces leave no gap, so positions can shift: "3;x;8" gives 3 and 8.
        if (SXml::pieceInt(piece, 0, SXml::kMaxCellInt, value)) {
            values.push_back(value);
        } else {
            engine::log("%s: \"%s\" holds \"%s\", no number within 0..%d; it is left out", where.c_str(), text.c_str(),
                piece.c_str(), SXml::kMaxCellInt);
        }
    }
    return values;
}

std::vector<float> LevelManage::splitFloats(const std::string& text)
{
    std::vector<float> values;
    for (const std::string& piece : TextPieces::pieces(text, ';')) {
        // No piece is dropped here, unlike in splitInts; for guest intervals, checkGuestInterval
        // does the sorting out afterwards.
        values.push_back(SXml::cellToFloat(piece));
    }
    return values;
}
