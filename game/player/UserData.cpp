/*
 * Keeps the player's state in members and mirrors it in the key-value store. init() reads the
 * store into the lists, loads the tables and opens the ledger; after that the setters change the
 * member and write the key through writeInt(), which also counts changes. Server groups arrive as
 * ReplyObject and go through the parse functions, which hold numbers to their ranges and ask
 * takesServer() before overwriting a value that is also uploaded. captureUpload() gathers the same
 * values into an UploadSnapshot for the ledger, which reaches this object through the short
 * forwarding methods at the end. Time matters throughout: serverTime drives decorations and daily
 * allowances, while the device clock drives stamina and the dayang timer. The level counter must
 * be set before stars are parsed, because it bounds which levels are read.
 */
#include "game/player/UserData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "engine/platform/UserDefault.h"
#include "hostkit/KeyValueDefaults.h"
#include "game/net/FormBody.h"
#include "game/base/GameRandom.h"
#include "game/net/NetManage.h"
#include "game/net/NetReply.h"
#include "game/net/ReplyObject.h"
#include "game/data/SXml.h"
#include "game/player/DeviceIdentity.h"
#include "game/player/ProgressMerge.h"
#include "game/player/StoredValueRanges.h"
#include "game/data/SXmlManage.h"
#include "game/data/WordsFormat.h"
#include "game/base/VersionStrings.h"
#include "game/base/GameClock.h"
#include "game/base/ClockText.h"

// A global rather than a member, so its value outlives a UserData object. Both the login's netdata
// group and the ledger's answers write it, from their member "isemail".
bool isEmailFlag = false;

// The snapshot holds one value per id the player state keeps.
static_assert(UploadSnapshot::kProps == UserData::kProps && UploadSnapshot::kUtensils == UserData::kUtensils
        && UploadSnapshot::kIngredients == UserData::kIngredients
        && UploadSnapshot::kDecorations == UserData::kDecorations && UploadSnapshot::kLevels == UserData::kSavedLevels,
    "the upload snapshot and the player state disagree on their ranges");

namespace {

const char* const kWords = "xml/words.xml";
// The UTF-8 bytes of a nickname the server stores, at least and at most.
constexpr size_t kNicknameBytes[2] = {4, 14};
const char* const kDecorationTable = "xml/zhuangshi.xml";
// Rows are garden levels and columns are ingredients. Row 1 also supplies the ingredient counts a
// new player starts with.
const char* const kGardenCapacity = "xml/shoucaishu.xml";
const char* const kGardenSpeed = "xml/shoucaisudu.xml";
const char* const kDrinksUsedKey = "yinliaoshiyong_num";
// VIP experience, the ledger's "gamedata" member of the same name.
const char* const kVipPointsKey = "jileivipzuanshi";
// The local day (counted from 1970) the shop's daily allowances belong to.
const char* const kAllowanceDayKey = "djgmsxid_day";
// A utensil's upgrade: running or not, its start on the device clock, its length.
const char* const kUpgradeRunningKey = "shengji_index_%d";
const char* const kUpgradeStartKey = "shengji_kaishi_%d";
const char* const kUpgradeTimeKey = "shengji_time_%d";
// A map chest's prize types, and the prop that is coins.
constexpr int kPrizeProp = 1;
constexpr int kPrizeDecoration = 2;
constexpr int kPrizeIngredient = 3;
// Equals the coin code of addJiangli() and lies outside the prop ids 0 to 7, so it cannot be
// mistaken for a real prop.
constexpr int kCoinPrize = 9;

engine::UserDefault* store()
{
    return engine::UserDefault::getInstance();
}

// Builds a numbered store key or reply member name, such as "daoju3_num" from "daoju%d_num" and 3.
// The format must hold exactly one %d. Text past 63 characters would be cut, so key formats have
// to stay short.
std::string key(const char* format, int n)
{
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

int readInt(const std::string& name, int defaultValue)
{
    return store()->getIntegerForKey(name, defaultValue);
}

// a + b held to the int range (stored counts come from outside and may be anything).
int clampedSum(int a, int b)
{
    // Two ints always fit in a long long, so the sum is exact before it is clamped: INT_MAX + 1
    // gives INT_MAX instead of wrapping to a negative count.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// A change of a value is stored together with the count of changes; one stored again
// unchanged writes nothing.
void writeInt(const std::string& name, int value)
{
    // One read cannot tell a stored value from a missing key that returns its default, so the key
    // is read with two different defaults. A stored 5 answers 5 both times and is skipped; a
    // missing key answers 5 and then 6, so 5 is written. At INT_MAX the second default steps down,
    // because adding 1 would overflow.
    const int other = value == INT_MAX ? value - 1 : value + 1;
    if (readInt(name, value) == value && readInt(name, other) == value) {
        return;
    }
    const engine::UserDefault::Batch together;
    store()->setIntegerForKey(name, value);
    // The counter stops at INT_MAX instead of wrapping to a negative number.
    store()->setIntegerForKey(PlayerLedger::kWritesKey, clampedSum(readInt(PlayerLedger::kWritesKey, 0), 1));
}

SXml* table(const char* path)
{
    return SXmlManage::getInstance()->getXml(path);
}

int tableInt(const char* path, int row, const std::string& column)
{
    // A missing table gives 0, the same as a missing cell, so callers cannot tell the two apart.
    // Prices go through tablePrice() for that reason.
    const SXml* xml = table(path);
    return xml != nullptr ? xml->getInt(row, column, 0) : 0;
}

// A price cell of a table row; SXml::kNoPrice, logged, when it holds none. 0 is a
// price: the garden's rows ask coins or diamonds, not both.
int tablePrice(const char* path, int row, const std::string& column)
{
    const SXml* xml = table(path);
    return xml != nullptr ? xml->getPrice(row, column, 0) : SXml::kNoPrice;
}

template <class Visit>
void forEachRow(const char* path, Visit visit)
{
    // Rows are visited in table order, and the loaders append in that order, so a row's position
    // becomes its list index. A missing table visits nothing, which leaves the cleared list empty.
    if (const SXml* xml = table(path)) {
        for (const engine::__Dictionary* row : xml->rows()) {
            visit(*row);
        }
    }
}

} // namespace

// The link captures this and reads isLianwang whenever it is called, so a later change of the flag
// is seen. The ledger receives *this as its view of the player's values and calls back through
// capture(), apply() and the other forwarding methods.
UserData::UserData()
    : _ledgerLink([this] { return isLianwang; })
    , _ledger(_ledgerStore, _ledgerLink, *this)
{
    PlayerLedger::Hooks hooks;
    hooks.uploadTicks = [this](bool running) { running ? startUploadTimer() : stopUpload(); };
    _ledger.setHooks(std::move(hooks));
}

// The scheduler was given this object as the timer's target, so the timer has to go before the
// object does.
UserData::~UserData()
{
    stopUpload();
}

// Runs before init(). When the time request cannot even be sent here, the failure is remembered
// and handled at the end of init().
void UserData::afterCreate()
{
    loadShopTables();
    requestTime();
}

void UserData::setDeviceClock(DeviceClock clock)
{
    _deviceClock = std::move(clock);
}

int UserData::deviceTime() const
{
    // Without an injected clock, or after an empty one is set, GameClock supplies the time.
    return _deviceClock ? _deviceClock() : GameClock::now();
}

void UserData::setRandomSource(RandomSource random)
{
    _random = std::move(random);
}

int UserData::randomValue() const
{
    // A source that is set here must return non-negative numbers: getGukeJiange() adds the
    // remainder to its lower bound, and a negative remainder would fall below it.
    return _random ? _random() : gameRand();
}


// --- loading -------------------------------------------------------------------------------

void UserData::init()
{
    // Has to come before the first reads: readBalances() takes props, utensil levels and stars
    // exactly as they are stored.
    StoredValueRanges::clamp(*hostkit::KeyValueDefaults::standardDefaults(),
        StoredValueRanges::playerRanges(kProps, kUtensils, kIngredients, kSavedLevels, kMaxLevel));
    // readHoldings() expires decorations by comparing against serverTime, so the clock needs a
    // value before then. A later time reply replaces it.
    serverTime = deviceTime();

    readBalances();
    loadedVipLevel = vipLevel;
    // Needs both the stars and the counter that readBalances() has just filled, and must precede
    // the next line, which copies the mended counter.
    mendLevelCounter();
    dangqianGuanka = guankaTh;
    // Drawn once and kept: a new draw every start would count as a change of the player's.
    touXiang = std::clamp(readInt("UserTouXiang", randomValue() % kAvatars + 1), 1, kAvatars);
    writeInt("UserTouXiang", touXiang);
    const SXml* words = table(kWords);
    userName = store()->getStringForKey("user_name",
        std::string(words != nullptr ? words->getCString("yonghumorenmingzi", "name", "") : ""));
    isYinliaoYindao = store()->getBoolForKey("isyinliaoyindao", false);
    yinliaoShiyongNum = std::max(0, readInt(kDrinksUsedKey, 0));

    loadDailyGifts();
    everydayPay = 0;
    isYinDao = false;

    readHoldings();

    zhuangyuanNumLevel = std::max(1, readInt("zhuanyuan_num_level", 1));
    zhuangyuanSuduLevel = std::max(1, readInt("zhuanyuan_sudu_level", 1));
    zhuangyuanList.clear();
    // One plot per ingredient with index equal to id. updateZhuangyuanCost() then fills in
    // capacity and interval, so it has to follow both the list and the two garden levels.
    for (int id = 0; id < kIngredients; ++id) {
        zhuangyuanList.push_back({id, 0, 0, 0, 0});
    }
    updateZhuangyuanCost();

    shenmiId = 0;
    shenmiJiange = 10800;
    shenmiGoods[0].fill(marketSlot());
    // capture() and blankCopy() give vipPacks one entry per VIP row, so the rows must be loaded
    // before the ledger opens and asks for values.
    loadVipRows();
    _ledger.open();
    // The day number modulo 3 cycles through 0, 1 and 2: day 20000 gives 2 and day 20001 gives 0.
    everydayType = serverTime / kDaySeconds % 3;
    _loaded = true;
    if (_timeUnanswered) {
        _timeUnanswered = false;
        onTimeResponse(NetState::Failed, nullptr);
    }
}



// Fills the prop and utensil lists so that index equals id, which the getters and adders rely on.
// Coins and diamonds come from the store through their getters.
void UserData::readBalances()
{
    daojuList.clear();
    for (int id = 0; id < kProps; ++id) {
        // Every prop starts with 1 except prop 3, which starts with 0. initXinShou() and
        // newPlayerCopy() use the same starting counts, and the three must agree, or an untouched
        // new device would look changed.
        daojuList.push_back({id, readInt(key("daoju%d_num", id), id == 3 ? 0 : 1)});
    }
    chujuList.clear();
    for (int id = 0; id < kUtensils; ++id) {
        chujuList.push_back({id, readInt(key("chuju%d_level", id), 0)});
    }
    vipLevel = std::max(0, readInt("vip_level", 0));
    tili = std::max(0, readInt("tili", kMaxTili));
    guankaTh = std::clamp(readInt("guanka_th", 1), 1, kMaxLevel);
    // Slots beyond the saved levels are not read from the store and stay 0.
    guankaXing.fill(0);
    for (int level = 0; level < kSavedLevels; ++level) {
        guankaXing[level] = readInt(key("guanka_%d", level), 0);
    }
    jinbi = getJinbi();
    zuanshi = getZuanshi();
}

// The order matters: the owned list is built from the decorations just loaded, and building it
// also expires those whose time has run out.
void UserData::readHoldings()
{
    cailiaoList.clear();
    for (int id = 0; id < kIngredients; ++id) {
        const int count = readInt(key("shicai%d", id), tableInt(kGardenCapacity, 1, key("shicai%d", id)));
        // Ingredients 1 and 2 are set to 100 on every read, whatever the store holds.
        cailiaoList.push_back({id, id == 1 || id == 2 ? 100 : count});
    }
    loadDecorations();
    rebuildYongyouZhuangshi();
    loadMapChests();
}

// Rereads the values and then the ledger's own state. Name, avatar and garden levels are not
// reread.
void UserData::reloadStored()
{
    readBalances();
    readHoldings();
    yinliaoShiyongNum = std::max(0, readInt(kDrinksUsedKey, 0));
    _ledger.reload();
}

// The same reread without touching the ledger, unlike reloadStored().
void UserData::reload()
{
    readBalances();
    readHoldings();
    yinliaoShiyongNum = std::max(0, readInt(kDrinksUsedKey, 0));
}



void UserData::loadDailyGifts()
{
    everydaypayList.clear();
    const SXml* gifts = table("xml/libaobiao.xml");
    forEachRow("xml/richonglibao.xml", [&](const engine::__Dictionary& row) {
        everydaypayData gift;
        gift.id = SXml::cellInt(row, "id");
        gift.needpay = SXml::cellInt(row, "needpay");
        gift.value = SXml::cellInt(row, "value");
        gift.wuping = SXml::cellInt(row, "wuping");
        // The wuping cell is a row number in the gift table, which holds the contents text.
        // Without that table the gift still loads, with empty contents.
        gift.content = gifts != nullptr ? gifts->getCString(gift.wuping, "content", "") : "";
        gift.emailname = SXml::cellText(row, "emailname");
        everydaypayList.push_back(gift);
    });
}

void UserData::loadDecorations()
{
    zhuangshiList.clear();
    const SXml* decorations = table(kDecorationTable);
    // Three numberings meet here. Decoration 2005 sits at list index 4, its store keys are
    // "zhuangshi5" and "hqzssj5", and the server's members are "4" and "sj4".
    for (int k = 1; k <= kDecorations; ++k) {
        zhuangshiData decoration;
        decoration.id = kFirstDecoration - 1 + k;
        decoration.type = decorations != nullptr ? decorations->getInt(decoration.id, "type", 0) : 0;
        decoration.secs = readInt(key("zhuangshi%d", k), 0);
        // start doubles as a state: 0 is not owned, 1 is owned with its time not yet running, 2 is
        // expired, and any other value is the moment the time began. Code that compares or
        // subtracts it must first rule out the three states.
        decoration.start = readInt(key("hqzssj%d", k), 0);
        zhuangshiList.push_back(decoration);
    }
}

void UserData::loadMapChests()
{
    ditubaoxiangList.clear();
    forEachRow("xml/ditubaoxiang.xml", [&](const engine::__Dictionary& row) {
        ditubaoxiangData chest;
        chest.id = SXml::cellInt(row, "id");
        chest.needstars = SXml::cellInt(row, "needstars");
        chest.zhuanshi = SXml::cellInt(row, "zhuanshi");
        // The store key uses the chest's id here, while parseGamedata() uses its position plus
        // one. The table's ids therefore have to run 1, 2, 3 and so on in row order.
        chest.state = readInt(key("baoxiang_%dzt", chest.id), 0);
        chest.prizeType = SXml::cellInt(row, "type");
        // "id,count"
        const std::string prize = SXml::cellText(row, "prize");
        // "3,5" gives a count of 5 from the text after the comma. A prize with no comma has a
        // count of 0.
        const size_t comma = prize.find(',');
        chest.prizeId = SXml::cellToInt(prize);
        chest.prizeCount = comma != std::string::npos ? SXml::cellToInt(prize.substr(comma + 1)) : 0;
        ditubaoxiangList.push_back(chest);
    });
}

void UserData::loadVipRows()
{
    // The row for level n must be at index n - 1, since the bonus lookups and the VIP packs find
    // it by position.
    vipList.clear();
    forEachRow("xml/viplevel.xml", [&](const engine::__Dictionary& row) {
        VIPData vip;
        vip.id = SXml::cellInt(row, "id");
        vip.viplevel = SXml::cellInt(row, "viplevel");
        vip.viplibao = SXml::cellText(row, "viplibao");
        vip.czzhuanshi = SXml::cellInt(row, "czzhuanshi");
        vip.xstq = SXml::cellText(row, "xstq");
        vip.viptq_1 = SXml::cellInt(row, "viptq_1");
        vip.viptq_2 = SXml::cellToFloat(SXml::cellText(row, "viptq_2"));
        // Slot i receives column viptq_(i + 3), so the first pointer takes viptq_3 and the ninth
        // viptq_11. The pointers have to stay in column order.
        int* const rest[] = {&vip.viptq_3, &vip.viptq_4, &vip.viptq_5, &vip.viptq_6, &vip.viptq_7, &vip.viptq_8,
            &vip.viptq_9, &vip.viptq_10, &vip.viptq_11};
        for (int i = 0; i < 9; ++i) {
            *rest[i] = SXml::cellInt(row, key("viptq_%d", i + 3));
        }
        vip.tqlbjg = SXml::cellPrice(row, "tqlbjg");
        vipList.push_back(vip);
    });
}

// Puts members and store back to a new player's values. The VIP level, name and avatar are not
// touched here; the server groups parsed afterwards may set them. The starting values have to
// match newPlayerCopy().
void UserData::initXinShou()
{
    // addTili() drops a gain when stamina is already full, so it starts from 0 and ends at exactly
    // the maximum.
    tili = 0;
    addTili(kMaxTili);
    jinbi = 0;
    writeInt("jinbi", 0);
    zuanshi = 10;
    writeInt("zuanshi", 10);
    writeInt(kVipPointsKey, 0);
    for (daojuData& prop : daojuList) {
        prop.num = prop.id == 3 ? 0 : 1;
        writeInt(key("daoju%d_num", prop.id), prop.num);
    }
    for (int slot = 1; slot <= kSlotKinds; ++slot) {
        writeInt(key("zhuangshi_%d", slot), 0);
    }
    for (int guide = 1; guide <= kGuides; ++guide) {
        writeInt(key("normalGuide_%d", guide), 0);
        writeInt(key("mapGuide_%d", guide), 0);
    }
    for (chujuData& utensil : chujuList) {
        utensil.level = 0;
        writeInt(key("chuju%d_level", utensil.id), 0);
    }
    for (cailiaoData& ingredient : cailiaoList) {
        const int id = ingredient.id;
        ingredient.num = id == 1 || id == 2 ? 100 : tableInt(kGardenCapacity, 1, key("shicai%d", id));
        writeInt(key("shicai%d", id), ingredient.num);
    }
    for (zhuangshiData& decoration : zhuangshiList) {
        const int k = decoration.id - kFirstDecoration + 1;
        decoration.start = 0;
        decoration.secs = 0;
        decoration.placed = 0;
        writeInt(key("hqzssj%d", k), 0);
        writeInt(key("zhuangshi%d", k), 0);
    }
    yongyouZhuangshi.clear();
    // Must run before the counter goes back to 1, because the old counter bounds the loop. The
    // second bound keeps the index inside the array.
    for (int level = 1; level <= std::min(guankaTh, kLevelSlots - 1); ++level) {
        guankaXing[level] = 0;
        writeInt(key("guanka_%d", level), 0);
    }
    guankaTh = 1;
    writeInt("guanka_th", 1);
    for (ditubaoxiangData& chest : ditubaoxiangList) {
        chest.state = 0;
        writeInt(key("baoxiang_%dzt", chest.id), 0);
    }
    // An upgrade the player before paid for is not the new player's.
    for (int id = 1; id < kUtensils; ++id) {
        writeInt(key(kUpgradeRunningKey, id), 0);
        writeInt(key(kUpgradeStartKey, id), 0);
        writeInt(key(kUpgradeTimeKey, id), 0);
    }
}

// --- plain accessors -----------------------------------------------------------------------

int UserData::getGuankaXing(int level) const
{
    return level >= 0 && level < kLevelSlots ? guankaXing[level] : 0;
}

// Returns the list index of a decoration id, or -1. The bound is the list's size, so before the
// decorations are loaded every id gives -1.
int UserData::decorationIndex(int id) const
{
    const int index = id - kFirstDecoration;
    return index >= 0 && static_cast<size_t>(index) < zhuangshiList.size() ? index : -1;
}

zhuangshiData& UserData::getZhuangshi(int id)
{
    const int index = decorationIndex(id);
    if (index < 0) {
        // Callers get a record that belongs to nothing rather than another decoration.
        static zhuangshiData none;
        engine::log("decoration %d does not exist", id);
        // The record is shared by all calls with an unknown id, so it is reset each time;
        // otherwise one caller's writes would show up in the next caller's result.
        none = zhuangshiData();
        return none;
    }
    return zhuangshiList[static_cast<size_t>(index)];
}

float UserData::getZhuangshiKaishi(int id)
{
    return static_cast<float>(getZhuangshi(id).start);
}

int UserData::getMeiriLibao(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < everydaypayList.size() ? everydaypayList[index].state : 0;
}

void UserData::setUserID(int id)
{
    _ledger.setUserId(id);
}

void UserData::setLoginUserID(int id)
{
    _ledger.setLoginUserId(id);
}

int UserData::heldAccount() const
{
    return _ledger.heldAccount();
}

void UserData::setTouXiang(int avatar)
{
    if (avatar < 1 || avatar > kAvatars) {
        engine::log("avatar %d is not one of 1 to %d; 1 is used", avatar, kAvatars);
        avatar = 1;
    }
    touXiang = avatar;
    writeInt("UserTouXiang", avatar);
}

void UserData::setName(const std::string& name)
{
    userName = name;
    // Strings go straight to the store and, unlike integers written with writeInt(), do not raise
    // the change counter here.
    store()->setStringForKey("user_name", name);
}

void UserData::setYinliaoShiyongNum(int count)
{
    count = std::max(0, count);
    if (count == yinliaoShiyongNum) {
        return;
    }
    yinliaoShiyongNum = count;
    writeInt(kDrinksUsedKey, count);
}

void UserData::setIsYinliaoYindao(bool done)
{
    isYinliaoYindao = done;
    store()->setBoolForKey("isyinliaoyindao", done);
}

bool UserData::getBoolById(int id) const
{
    return store()->getBoolForKey(key("%d", id), false);
}

int UserData::getGuankaKaiqiTexiao() const
{
    return readInt("guankakaiqitexiao", 10);
}

void UserData::setGuankaKaiqiTexiao(int level)
{
    writeInt("guankakaiqitexiao", level);
}

void UserData::setYinDaoNum(int count)
{
    writeInt("YinDaoNum", count);
}

// Writes the store only. A member that mirrors the key, such as tili, keeps its old value until
// the store is reread. The flush follows even when the value was unchanged.
void UserData::setIntForKey(const std::string& name, int value)
{
    writeInt(name, value);
    store()->flush();
}

void UserData::setStringForKey(const std::string& name, const std::string& value)
{
    store()->setStringForKey(name, value);
    store()->flush();
}

int UserData::getIntForKey(const std::string& name, int defaultValue) const
{
    return readInt(name, defaultValue);
}

std::string UserData::getStringForKey(const std::string& name, const std::string& defaultValue) const
{
    return store()->getStringForKey(name, defaultValue);
}

// --- stamina, coins, diamonds -------------------------------------------------------------

void UserData::addTili(int n)
{
    // A gain counts only while stamina is below the maximum, but one gain may carry it past: one
    // below the maximum, a gain of 5 ends 4 above it. Losses always apply and stop at 0.
    if (n <= 0 || tili < kMaxTili) {
        tili = std::max(0, clampedSum(tili, n));
    }
    writeInt("tili", tili);
}

// Credits the whole regrowth periods that have passed since "tilibuzu" on the device clock. It
// does nothing while stamina is full, and leaves the start alone until at least one period is
// complete.
void UserData::huifuTili()
{
    if (tili >= kMaxTili) {
        return;
    }
    const int now = deviceTime();
    const int since = readInt("tilibuzu", 0);
    if (now < since) {
        // The clock went back: regrowth starts again from now instead of stalling.
        engine::log("the device clock is %d s behind the stamina start; regrowth restarts now", since - now);
        writeInt("tilibuzu", now);
        return;
    }
    const int periods = (now - since) / kTiliPeriod;
    if (periods <= 0) {
        return;
    }
    // Setting 0 and then adding the maximum lands exactly on full, where adding the periods could
    // overshoot. The unfinished part of a period is dropped, since nothing is left to regrow.
    if (tili + periods >= kMaxTili) {
        tili = 0;
        addTili(kMaxTili);
        writeInt("tilibuzu", now);
    } else {
        addTili(periods);
        // The start moves by whole periods rather than to now, so the unfinished part keeps
        // counting: after two and a half periods, 2 stamina are added and half a period is already
        // behind the next one.
        writeInt("tilibuzu", since + periods * kTiliPeriod);
    }
}

void UserData::addJinbi(int n)
{
    if (n == 0) {
        return;
    }
    // Builds on the stored balance instead of the member, so a write made directly to the key is
    // included. Spending 50 out of 30 leaves 0 without any signal, so callers have to check the
    // price first.
    jinbi = std::max(0, clampedSum(getJinbi(), n));
    writeInt("jinbi", jinbi);
}

int UserData::getJinbi() const
{
    return readInt("jinbi", 0);
}

void UserData::addZuanshi(int n)
{
    if (n == 0) {
        return;
    }
    zuanshi = std::max(0, clampedSum(getZuanshi(), n));
    writeInt("zuanshi", zuanshi);
}

int UserData::getZuanshi() const
{
    // The default of 10 is the new player's balance that initXinShou() and newPlayerCopy() also
    // use.
    return readInt("zuanshi", 10);
}

// --- props, utensils, ingredients ------------------------------------------------------------

void UserData::addDaoju(int id, int n)
{
    if (id < 0 || static_cast<size_t>(id) >= daojuList.size()) {
        engine::log("prop %d does not exist", id);
        return;
    }
    daojuData& prop = daojuList[static_cast<size_t>(id)];
    // The count stops at 0. Calling with n = 0 simply stores the current count, which parseDaoju()
    // makes use of.
    prop.num = std::max(0, clampedSum(prop.num, n));
    writeInt(key("daoju%d_num", id), prop.num);
}

int UserData::getDaoju(int id) const
{
    return id >= 0 && static_cast<size_t>(id) < daojuList.size() ? daojuList[id].num : 0;
}

void UserData::addChuju(int id, int n)
{
    if (id < 0 || static_cast<size_t>(id) >= chujuList.size()) {
        engine::log("utensil %d does not exist", id);
        return;
    }
    chujuData& utensil = chujuList[static_cast<size_t>(id)];
    utensil.level = clampedSum(utensil.level, n);
    writeInt(key("chuju%d_level", id), utensil.level);
}

int UserData::getChuju(int id) const
{
    return id >= 0 && static_cast<size_t>(id) < chujuList.size() ? chujuList[id].level : 0;
}

// Maps a utensil's level to its stage: levels 1 to 4 give 1, 5 to 9 give 2, 10 to 14 give 3, and
// 15 upward gives 4. An unknown id reads as level 0 and gives stage 0.
int UserData::getChujuJieduan(int id) const
{
    const int level = getChuju(id);
    if (level <= 0) {
        return 0;
    }
    if (level < 5) {
        return 1;
    }
    if (level < 10) {
        return 2;
    }
    return level < 15 ? 3 : 4;
}

void UserData::addShicai(int id, int n)
{
    if (id < 0 || static_cast<size_t>(id) >= cailiaoList.size()) {
        engine::log("ingredient %d does not exist", id);
        return;
    }
    cailiaoData& ingredient = cailiaoList[static_cast<size_t>(id)];
    // There is no floor at 0 here, unlike for props. addBookedValue() applies one itself after
    // calling this.
    ingredient.num = clampedSum(ingredient.num, n);
    writeInt(key("shicai%d", id), ingredient.num);
}

// --- decorations -----------------------------------------------------------------------------

void UserData::addZhuangshiShijian(int id, float seconds)
{
    const int index = decorationIndex(id);
    if (index < 0) {
        engine::log("decoration %d does not exist: no time added", id);
        return;
    }
    zhuangshiData& decoration = zhuangshiList[static_cast<size_t>(index)];
    // The fraction is cut toward zero, so 100 plus 2.9 gives 102. Working in double and clamping
    // before the cast keeps large rewards inside the int range.
    const double total = static_cast<double>(decoration.secs) + std::trunc(static_cast<double>(seconds));
    decoration.secs = static_cast<int>(std::clamp(total, 0.0, static_cast<double>(INT_MAX)));
    writeInt(key("zhuangshi%d", index + 1), decoration.secs);
    // Added time makes an unowned or expired decoration owned again, waiting to be started. One
    // that is already running keeps its start, so the addition simply lengthens what remains.
    if (decoration.start == 0 || decoration.start == 2) {
        decoration.start = 1;
        writeInt(key("hqzssj%d", index + 1), 1);
    }
}

void UserData::setZhuangshiShijian(int id, int seconds)
{
    const int index = decorationIndex(id);
    if (index < 0) {
        engine::log("decoration %d does not exist", id);
        return;
    }
    zhuangshiData& decoration = zhuangshiList[static_cast<size_t>(index)];
    // Start 0 takes the decoration out of the player's possession.
    decoration.start = 0;
    writeInt(key("hqzssj%d", index + 1), 0);
    // seconds is a change to the time held, not a new total: 100 with -30 leaves 70.
    decoration.secs = std::max(0, clampedSum(decoration.secs, seconds));
    writeInt(key("zhuangshi%d", index + 1), decoration.secs);
}

void UserData::startZhuangshiShijian(int id)
{
    const int index = decorationIndex(id);
    // Only state 1 may be started. A running decoration would otherwise restart its clock, and an
    // unowned or expired one would come back to life.
    if (index < 0 || zhuangshiList[static_cast<size_t>(index)].start != 1) {
        return;
    }
    zhuangshiList[static_cast<size_t>(index)].start = serverTime;
    writeInt(key("hqzssj%d", index + 1), serverTime);
}

float UserData::getZhuangshiShengyu(int id)
{
    const zhuangshiData& decoration = getZhuangshi(id);
    if (decoration.start == 1) {
        return static_cast<float>(decoration.secs);
    }
    // For a decoration whose time is running: 3600 seconds begun at 1000 leave 3000 at 1600. The
    // sum is made in double because secs plus start can exceed an int.
    return static_cast<float>(static_cast<double>(decoration.secs) + decoration.start - serverTime);
}

// Answers whether the decoration has expired, and records the expiry when it is first noticed, so
// asking may write to the store. It does not empty the slot the decoration stands in;
// rebuildYongyouZhuangshi() does that.
bool UserData::isZhuangshiGuoqi(int id)
{
    const int index = decorationIndex(id);
    if (index < 0) {
        return false;
    }
    zhuangshiData& decoration = zhuangshiList[static_cast<size_t>(index)];
    const int start = decoration.start;
    // Values 0 to 2 are states, not times, and only 2 means expired. With a start of 1000 and 600
    // seconds, the decoration still runs at 1599 and expires at 1600.
    if (start == 0 || start == 1 || start == 2 || static_cast<long long>(serverTime) - start < decoration.secs) {
        return start == 2;
    }
    // The leftover time is cleared so that a later addZhuangshiShijian() starts counting from 0.
    decoration.secs = 0;
    writeInt(key("zhuangshi%d", index + 1), 0);
    decoration.start = 2;
    writeInt(key("hqzssj%d", index + 1), 2);
    return true;
}

void UserData::setZhuangshiZhuangtai(int slot, int id)
{
    writeInt(key("zhuangshi_%d", slot), id);
}

int UserData::getZhuangshiZhuangtai(int slot) const
{
    return readInt(key("zhuangshi_%d", slot), 0);
}

int UserData::getZhuangshiJiacheng(int slot) const
{
    const int placed = getZhuangshiZhuangtai(slot);
    // An empty slot holds 0, which is below the first decoration id, and so gives no bonus.
    return placed >= kFirstDecoration ? tableInt(kDecorationTable, placed, "pinzhi") : 0;
}

// The owned list holds copies, so it has to be rebuilt after changes to zhuangshiList that it
// should show. Each slot is keyed by decoration type and holds at most one decoration id.
void UserData::rebuildYongyouZhuangshi()
{
    yongyouZhuangshi.clear();
    for (zhuangshiData& decoration : zhuangshiList) {
        const bool expired = isZhuangshiGuoqi(decoration.id);
        const int placed = getZhuangshiZhuangtai(decoration.type);
        if (!expired) {
            decoration.placed = placed == decoration.id ? 1 : 0;
        } else if (placed == decoration.id) {
            // An expired decoration is taken out of its slot, so it no longer gives the slot's
            // bonus.
            setZhuangshiZhuangtai(decoration.type, 0);
            decoration.placed = 0;
        }
        // Expired decorations have start 2 and stay in the list; only unowned ones are left out.
        if (decoration.start != 0) {
            yongyouZhuangshi.push_back(decoration);
        }
    }
    checkZhuangshiShijian();
}

// A bubble sort by start that puts expired decorations last: starts 2, 1000, 1 become 1, 1000, 2.
// Decorations not yet started therefore come first, followed by the running ones, oldest start
// first.
void UserData::checkZhuangshiShijian()
{
    const size_t n = yongyouZhuangshi.size();
    for (size_t pass = 0; pass + 1 < n; ++pass) {
        for (size_t j = 0; j + 1 < n - pass; ++j) {
            zhuangshiData& first = yongyouZhuangshi[j];
            zhuangshiData& second = yongyouZhuangshi[j + 1];
            if (second.start < first.start && first.start != 2) {
                std::swap(first, second);
            }
            // Works on the pair as the test above left it. With 1000 followed by 2, the first test
            // swaps them because 2 is smaller, and this one swaps them back so the expired entry
            // stays behind.
            if (first.start == 2 && second.start != 2) {
                std::swap(first, second);
            }
        }
    }
}

// --- VIP, the day, rewards, levels -------------------------------------------------------------

int UserData::vipBonus1(int level) const
{
    return level >= 1 && static_cast<size_t>(level) <= vipList.size() ? vipList[level - 1].viptq_1 : 0;
}

int UserData::vipBonus5(int level) const
{
    return level >= 1 && static_cast<size_t>(level) <= vipList.size() ? vipList[level - 1].viptq_5 : 0;
}

void UserData::setVipLevel(int level)
{
    // While the VIP table is not loaded, the upper bound is unknown and only negative levels are
    // corrected.
    if (level < 0 || (!vipList.empty() && static_cast<size_t>(level) > vipList.size())) {
        const int top = static_cast<int>(vipList.size());
        engine::log("VIP level %d is outside 0 to %d and is held to it", level, top);
        level = std::clamp(level, 0, std::max(top, 0));
    }
    const int old = vipLevel;
    // A raise adds just the difference in bonus to today's allowances, so purchases already made
    // today stay spent: a bonus going from 2 to 4 adds 2. Lowering the level takes nothing back.
    if (old < level) {
        writeInt("djgmsxid_5", readInt("djgmsxid_5", 0) + vipBonus5(level) - vipBonus5(old));
        writeInt("djgmsxid_9", readInt("djgmsxid_9", 0) + vipBonus1(level) - vipBonus1(old));
    }
    vipLevel = level;
    writeInt("vip_level", level);
    for (int i = 1; i <= level; ++i) {
        // Only packs still at 0 are opened. A pack already bought holds 2 and must not become
        // purchasable again.
        if (readInt(key("lingquVIP_%d", i), 0) == 0) {
            writeInt(key("lingquVIP_%d", i), 1);
        }
    }
}

void UserData::setVipPoints(int total)
{
    writeInt(kVipPointsKey, total);
    int reached = 0;
    // The last row whose threshold is met decides, so thresholds have to rise down the table: with
    // 100 and 500, a total of 300 reaches the first row's level.
    for (const VIPData& row : vipList) {
        if (total >= row.czzhuanshi) {
            reached = row.viplevel;
        }
    }
    // Points can raise the level but never lower it, so a level granted in another way survives a
    // small total.
    if (reached > vipLevel) {
        setVipLevel(reached);
    }
}

void UserData::dailyReset()
{
    const time_t when = serverTime;
    tm local{};
    localtime_r(&when, &local);
    const int day = local.tm_yday;
    // The default of -1 is no day of the year, so the first run resets. Later calls on the same
    // day stop here and leave the purchases already made alone.
    if (readInt("days", -1) == day) {
        return;
    }
    writeInt("days", day);
    // setVipLevel() adds bonus differences to these same two keys during the day, so the base
    // amounts belong here only.
    writeInt("djgmsxid_9", 3 + vipBonus1(vipLevel));
    writeInt("djgmsxid_5", 2 + vipBonus5(vipLevel));
    writeInt(kAllowanceDayKey, localDay(serverTime));
}

// Grants a reward by its code: 1 to 7 are props, 9 coins, 10 diamonds, and codes from the first
// decoration id upward are decorations. Codes that match no branch, such as 0 and 8, grant
// nothing.
void UserData::addJiangli(int code, int amount)
{
    if (code >= 1 && code <= 7) {
        addDaoju(code, amount);
    } else if (code == 9) {
        addJinbi(amount);
    } else if (code == 10) {
        addZuanshi(amount);
    } else if (code >= kFirstDecoration && code < kFirstDecoration + kDecorations) {
        // A decoration's amount is in days and is converted to seconds. The product is made in
        // double, since an int could overflow.
        addZhuangshiShijian(code, static_cast<float>(static_cast<double>(amount) * kDaySeconds));
    } else if (code >= kFirstDecoration + kDecorations && code <= 5000) {
        engine::log("reward %d names no decoration and is not granted", code);
    }
}

void UserData::setGuankaXing(int level, int stars)
{
    if (level < 0 || level >= kLevelSlots) {
        engine::log("stars of level %d are not kept", level);
        return;
    }
    guankaXing[level] = stars;
    writeInt(key("guanka_%d", level), stars);
}

void UserData::setGuankaTh(int level)
{
    const int held = std::clamp(level, 1, kMaxLevel);
    if (held != level) {
        engine::log("level %d is outside 1 to %d and is held to %d", level, kMaxLevel, held);
    }
    guankaTh = held;
    writeInt("guanka_th", held);
}

int UserData::lastWonLevel() const
{
    // The last level unlocks nothing after it: once it holds stars it counts too.
    return guankaTh >= kMaxLevel && getGuankaXing(kMaxLevel) > 0 ? kMaxLevel : guankaTh - 1;
}

// Adds up the stars of levels 0 to the last won one and keeps the sum in allStars, so asking also
// refreshes that member. Stars held by a level that is open but not yet won are not counted.
int UserData::getAllStars()
{
    int sum = 0;
    for (int level = 0; level <= std::min(lastWonLevel(), kLevelSlots - 1); ++level) {
        sum += guankaXing[level];
    }
    allStars = sum;
    return sum;
}

// --- play support ----------------------------------------------------------------------------

void UserData::setGukeJiange(const std::vector<float>& range)
{
    gukesudu = range;
}

float UserData::getGukeJiange()
{
    // With a single value that value is the interval; with none it is 5 seconds.
    if (gukesudu.size() < 2) {
        const float fallback = gukesudu.empty() ? 5.0f : gukesudu.front();
        engine::log("the guest interval needs two values; %.1f s is used", fallback);
        return fallback;
    }
    const float a = gukesudu[0];
    const float b = gukesudu[1];
    // Rounded: the tenths between two tenths are whole, whatever the float error.
    const long steps = std::lround(10.0f * b - 10.0f * a);
    // An empty or reversed range gives the lower value. This also keeps the modulo below from
    // dividing by zero.
    if (steps <= 0) {
        return a;
    }
    // Picks one of the tenths from a up to, but not including, b: for 2.0 and 3.0 there are 10
    // steps, giving 2.0 to 2.9.
    return a + static_cast<float>(randomValue() % steps) / 10.0f;
}

void UserData::setChaping(int count)
{
    chaping = count;
    writeInt("chaping", count);
}

void UserData::setDayang(int seconds, int start)
{
    // Two zeros switch the timer off. Only the flag changes then; the old length and start stay
    // stored, so getDayang() has to check the flag first.
    if (seconds != 0 || start != 0) {
        store()->setBoolForKey("dayang_is", true);
        writeInt("dayang_time", seconds);
        writeInt("dayang_kaishi", start);
    } else {
        store()->setBoolForKey("dayang_is", false);
    }
}

int UserData::getDayang() const
{
    if (!store()->getBoolForKey("dayang_is", false)) {
        return 0;
    }
    const int now = deviceTime();
    // Length plus start minus now: 7200 seconds started at 1000 leave 6000 at 2200. A missing
    // start counts as now and gives the full length, and a finished timer gives 0.
    const long long left = static_cast<long long>(readInt("dayang_time", 0)) + readInt("dayang_kaishi", now) - now;
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Capacities, intervals and upgrade prices all depend on the two garden levels, so this must run
// again after either level changes.
void UserData::updateZhuangyuanCost()
{
    for (zhuangyuanData& plot : zhuangyuanList) {
        plot.capacity = tableInt(kGardenCapacity, zhuangyuanNumLevel, key("shicai%d", plot.id));
        plot.interval = tableInt(kGardenSpeed, zhuangyuanSuduLevel, key("shicai%d", plot.id));
    }
    numShengjiJinbi = tablePrice(kGardenCapacity, zhuangyuanNumLevel, "jinbi");
    numShengjiZuanshi = tablePrice(kGardenCapacity, zhuangyuanNumLevel, "zuanshi");
    suduShengjiJinbi = tablePrice(kGardenSpeed, zhuangyuanSuduLevel, "jinbi");
    suduShengjiZuanshi = tablePrice(kGardenSpeed, zhuangyuanSuduLevel, "zuanshi");
}

std::string UserData::getTimeString(int seconds) const
{
    return ClockText::format(seconds);
}

std::string UserData::getMingriShijianStr() const
{
    return getTimeString(kDaySeconds - nowdaytime);
}

// --- the server copy -------------------------------------------------------------------------

namespace {

const char* const kTimePath = "ios/time.lua";


// Members "1" to end - 1 of a group, each held to [low, high], handed to apply(n, value).
template <class Apply>
void forEachNumbered(const ReplyObject& group, size_t end, int low, int high, Apply apply)
{
    int value = 0;
    // end is exclusive and counting starts at 1, so a list of 13 ingredients reads members "1" to
    // "12" and entry 0 is never taken from the server. A missing member leaves the held value
    // alone.
    for (int n = 1; static_cast<size_t>(n) < end && group.valid(); ++n) {
        if (group.getClamped(key("%d", n).c_str(), low, high, value)) {
            apply(n, value);
        }
    }
}

} // namespace

void UserData::setRootHooks(RootHooks hooks)
{
    _hooks = std::move(hooks);
    PlayerLedger::Hooks ledger;
    ledger.uploadRejected = _hooks.uploadRejected;
    ledger.showNotice = _hooks.showNotice;
    ledger.dataArrived = _hooks.dataArrived;
    // This call replaces the whole hook set given in the constructor, so the timer hook has to be
    // supplied again or uploads would stop ticking.
    ledger.uploadTicks = [this](bool running) { running ? startUploadTimer() : stopUpload(); };
    _ledger.setHooks(std::move(ledger));
}

void UserData::requestTime()
{
    const bool sent = NetManage::getInstance()->sendMessagefunc(kTimePath, nullptr,
        _liveness.guard([this](NetState state, engine::__String* text) { onTimeResponse(state, text); }), false);
    // Unsent (offline, no server) counts as failed: the game starts on the device clock.
    // At creation the failure waits for the load, whose VIP level the daily reset reads.
    _timeUnanswered = !sent && !_loaded;
    if (!sent && _loaded) {
        onTimeResponse(NetState::Failed, nullptr);
    }
}

// Reads the [time, state] reply. time is written only on success, but state may already be filled
// when this returns false, so the caller passes locals and copies them on success.
bool UserData::readServerTime(engine::__String* text, int& time, int& state)
{
    const NetReply reply(kTimePath, text);
    double seconds = 0.0;
    if (reply.size() < 2 || !ReplyObject::toNumber(*reply.at(0), seconds) || !ReplyObject::toInt(*reply.at(1), state)) {
        engine::log("reply of %s is not [time, state]", kTimePath);
        return false;
    }
    seconds = std::trunc(seconds);
    // Checked before the cast, because converting a double outside the int range is undefined.
    if (seconds < 0.0 || seconds > INT_MAX) {
        engine::log("server time %.0f is outside the game clock's range", seconds);
        return false;
    }
    time = static_cast<int>(seconds);
    return true;
}

void UserData::onTimeResponse(NetState state, engine::__String* text)
{
    int time = 0;
    int reported = 0;
    if (state == NetState::Success && readServerTime(text, time, reported)) {
        serverTime = time;
        serverState = reported;
        // The hooks run after serverTime and serverState are set, so they can read the new values.
        if (_hooks.startClock) {
            _hooks.startClock();
        }
        if (_hooks.showAnnouncement) {
            _hooks.showAnnouncement();
        }
    } else {
        engine::log("no server time: the device clock is the game clock for this run");
        serverState = 1;
        serverTime = deviceTime();
    }
    // Runs after both outcomes, because the daily allowances have to be renewed by whichever clock
    // the game ends up using.
    dailyReset();
}

void UserData::login(bool firstLogin, bool anotherPlayer, bool keepDevice)
{
    _ledger.login(firstLogin, anotherPlayer, keepDevice);
}

void UserData::onLoginResponse(NetState state, engine::__String* text)
{
    _ledger.onLoginData(state, text != nullptr ? text->getCString() : std::string());
}

// These groups have no counterpart in UploadSnapshot, so they only ever flow from the server to
// the device.
void UserData::parseServerOnlyGroups(const ReplyObject& data)
{
    parseNetdata(data.getObject("netdata"));
    parseZhuangyuan(data.getObject("zhuangyuan"));
    parseShenmi(data.getObject("shenmi"));
}

// Applies only the differences between two snapshots. takeChanges() writes them as JSON, which is
// read back through the same parse functions as a server reply, so range checks and store writes
// are shared. The copy is needed because takeChanges() alters the snapshot it is called on.
void UserData::applySnapshot(const UploadSnapshot& from, const UploadSnapshot& to)
{
    UploadSnapshot held = from;
    // Every level's stars are applied; the level counter decides which count.
    UploadSnapshot target = to;
    target.lastWonLevel = UploadSnapshot::kLevels - 1;
    const UploadSnapshot::Changes changes = held.takeChanges(target);
    if (changes.empty()) {
        return;
    }
    const NetReply merged("merged values", "{\"result\":[" + changes.data + "]}");
    const engine::UserDefault::Batch together;
    // Goes before the holdings: the level counter set here decides how many levels' stars are read
    // there.
    parseGamedata(merged.first().getObject("gamedata"));
    parseHoldings(merged.first());
}





// The two vectors are sized to the tables, matching what captureUpload() produces for the same
// tables.
UploadSnapshot UserData::blankCopy() const
{
    UploadSnapshot blank;
    blank.baoxiang.assign(ditubaoxiangList.size(), 0);
    blank.vipPacks.assign(vipList.size(), 0);
    return blank;
}

// Describes a player who has not done anything yet. The starting values must match initXinShou()
// and the defaults in readBalances() and readHoldings(), or a fresh device would seem to hold
// progress.
UploadSnapshot UserData::newPlayerCopy(const UploadSnapshot& device) const
{
    UploadSnapshot fresh = blankCopy();
    fresh.tili = kMaxTili;
    fresh.zuanshi = 10;
    fresh.guankaTh = 1;
    for (size_t id = 0; id < fresh.daoju.size(); ++id) {
        fresh.daoju[id] = id == 3 ? 0 : 1;
    }
    for (size_t id = 0; id < fresh.cailiao.size(); ++id) {
        const int n = static_cast<int>(id);
        fresh.cailiao[id] = n == 1 || n == 2 ? 100 : tableInt(kGardenCapacity, 1, key("shicai%d", n));
    }
    // What others see of the account stays the server's.
    fresh.touxiang = device.touxiang;
    fresh.name = device.name;
    fresh.zhuangshiStart = device.zhuangshiStart;
    // The account's purchases left today are its own: those a device without an account
    // spent were of no account's day.
    fresh.allowances = device.allowances;
    return fresh;
}

ProgressMerge::ChestRewards UserData::chestRewards() const
{
    ProgressMerge::ChestRewards rewards;
    for (const ditubaoxiangData& chest : ditubaoxiangList) {
        // Each chest gives its diamonds first and then at most one more grant. Entries follow the
        // chest list, so chest n is at index n - 1.
        std::vector<ProgressMerge::Grant> reward{{"gamedata", "zuanshi", chest.zhuanshi}};
        const std::string item = std::to_string(chest.prizeId);
        if (chest.prizeType == kPrizeProp) {
            reward.push_back(chest.prizeId == kCoinPrize ? ProgressMerge::Grant{"gamedata", "jinbi", chest.prizeCount}
                                                         : ProgressMerge::Grant{"daoju", item, chest.prizeCount});
        } else if (chest.prizeType == kPrizeIngredient) {
            reward.push_back({"cailiao", item, chest.prizeCount});
        } else if (chest.prizeType == kPrizeDecoration) {
            // The claim adds a second to the decoration, which makes it owned.
            reward.push_back({"zhuangshi", std::to_string(chest.prizeId - kFirstDecoration), 1});
        }
        rewards.push_back(std::move(reward));
    }
    return rewards;
}




bool UserData::takeBooked(const ReplyObject& answer)
{
    return _ledger.takeBooked(answer);
}

// Adds an amount the server has already booked to the matching value on the device. Groups other
// than the three named ones are treated as decorations, with member as the list index and amount
// in seconds.
void UserData::addBookedValue(const std::string& group, const std::string& member, int amount)
{
    const int id = std::atoi(member.c_str());
    if (group == "gamedata") {
        if (member == "jinbi") {
            addJinbi(amount);
        } else if (member == "zuanshi") {
            addZuanshi(amount);
        } else if (member == kVipPointsKey) {
            // Goes through setVipPoints(), so booked points can also raise the VIP level.
            setVipPoints(std::max(0, clampedSum(readInt(kVipPointsKey, 0), amount)));
        } else {
            // Any other gamedata member is stamina. It is added directly, because addTili() would
            // drop a gain at full stamina and the device would then differ from the server.
            tili = std::max(0, clampedSum(tili, amount));
            writeInt("tili", tili);
        }
    } else if (group == "daoju") {
        addDaoju(id, amount);
    } else if (group == "cailiao") {
        addShicai(id, amount);
        // addShicai() has no floor, so the count is raised to 0 here and stored by the addition of
        // 0 below. The id has to be one of the ingredient list's.
        cailiaoList[static_cast<size_t>(id)].num = std::max(0, cailiaoList[static_cast<size_t>(id)].num);
        addShicai(id, 0);
    } else if (static_cast<size_t>(id) < zhuangshiList.size()) {
        addZhuangshiShijian(zhuangshiList[static_cast<size_t>(id)].id, static_cast<float>(amount));
        // The owned list holds copies, so the added time shows there only after a rebuild.
        rebuildYongyouZhuangshi();
    }
}

// The groups a login's copy and a restore of values the store lost both read.
void UserData::parseHoldings(const ReplyObject& data)
{
    parseCailiao(data.getObject("cailiao"));
    parseDaoju(data.getObject("daoju"));
    parseChuju(data.getObject("chuju"));
    parseZhuangshi(data.getObject("zhuangshi"));
    parseGuankaXing(data.getObject("guanka_xing"));
    parseShop(data.getObject("shop"));
    parseShengji(data.getObject("shengji"));
}

// Upgrades live only in the store, with no member to update. Member "kaishi_3" goes to the key for
// utensil 3's start, and utensil 0 is not read.
void UserData::parseShengji(const ReplyObject& group)
{
    if (!group.valid()) {
        return;
    }
    struct Member {
        const char* name;
        const char* storeKey;
        int low;
        int high;
    };
    // Running is held to 0 or 1 and the length to non-negative values. The start is a device clock
    // reading, so any int is accepted.
    const Member members[] = {{"index_%d", kUpgradeRunningKey, 0, 1}, {"kaishi_%d", kUpgradeStartKey, INT_MIN, INT_MAX},
        {"time_%d", kUpgradeTimeKey, 0, INT_MAX}};
    for (int id = 1; id < kUtensils; ++id) {
        for (const Member& member : members) {
            int value = 0;
            const std::string storeKey = key(member.storeKey, id);
            if (group.getClamped(key(member.name, id).c_str(), member.low, member.high, value)
                && takesServer(storeKey)) {
                writeInt(storeKey, value);
            }
        }
    }
}

void UserData::parseShop(const ReplyObject& group)
{
    if (!group.valid()) {
        return;
    }
    for (size_t n = 1; n <= vipList.size(); ++n) {
        const std::string name = key("lingquVIP_%d", static_cast<int>(n));
        int state = 0;
        // A pack's state is 0, 1 or 2, the range captureUpload() sends up for it.
        if (group.getClamped(name.c_str(), 0, 2, state) && takesServer(name)) {
            writeInt(name, state);
        }
    }
    const int day = allowanceDay();
    for (int id = 1; id < UploadSnapshot::kAllowances; ++id) {
        const std::string name = key("djgmsxid_%d", id);
        int value = 0;
        // Purchases left on a day before this device's are of a day gone.
        if (!group.getClamped(name.c_str(), 0, INT_MAX, value) || value / 100 < day || !takesServer(name)) {
            continue;
        }
        // The server's value is day * 100 + left, so 1967503 means 3 purchases left on day 19675,
        // and only the 3 is stored.
        writeInt(name, value % 100);
        // A later day on the server moves the device's allowance day forward, so that the next
        // upload labels these counts with the day they belong to.
        if (value / 100 > day) {
            writeInt(kAllowanceDayKey, value / 100);
        }
    }
}

int UserData::allowanceDay() const
{
    return readInt(kAllowanceDayKey, localDay(serverTime));
}

int UserData::localDay(int time)
{
    const time_t when = time;
    tm local{};
    localtime_r(&when, &local);
    // The zone's offset is added before dividing, so the day changes at local midnight. At
    // 1700000000 it is day 19675 in UTC but already 19676 eight hours to the east. The long long
    // keeps the sum from overflowing.
    return static_cast<int>((static_cast<long long>(time) + local.tm_gmtoff) / kDaySeconds);
}

void UserData::applyLoginGroups(const ReplyObject& data, bool startNew)
{
    parseNetdata(data.getObject("netdata"));
    // The reset comes before the server's groups are read, so values missing from them stay those
    // of a new player.
    if (startNew) {
        initXinShou();
    }
    parseGamedata(data.getObject("gamedata"));
    // The server's copy uploads no stars of its highest open level (the last one aside).
    dropStarsFrom(guankaTh < kMaxLevel ? guankaTh : kMaxLevel + 1);
    parseHoldings(data);
    parseZhuangyuan(data.getObject("zhuangyuan"));
    parseShenmi(data.getObject("shenmi"));
}

// Runs the normal parse functions with _lostOnly set, which makes takesServer() refuse every key
// the store still holds. The flag has to be cleared afterwards, or later logins would ignore the
// server's values.
void UserData::restoreUnheldValues(const ReplyObject& data)
{
    _lostOnly = true;
    _restored = 0;
    parseGamedata(data.getObject("gamedata"));
    parseHoldings(data);
    _lostOnly = false;
    if (_restored > 0) {
        engine::log("%d values the store did not hold are taken from the server's copy", _restored);
    }
}

// Decides whether a server value may replace the stored one, and counts each one restored. It must
// be asked only once the reply is known to hold the value; that is why callers place it last in
// their conditions.
bool UserData::takesServer(const std::string& storeKey)
{
    if (!_lostOnly) {
        return true;
    }
    // Presence decides, not the amount: a stored 0 counts as held and is kept.
    if (hostkit::KeyValueDefaults::standardDefaults()->objectForKey(storeKey).has_value()) {
        return false;
    }
    ++_restored;
    return true;
}

// Clears stars from the given level upward, in memory and in the store. Level 0 is left alone.
void UserData::dropStarsFrom(int level)
{
    for (int n = std::max(level, 1); n < kSavedLevels; ++n) {
        if (guankaXing[static_cast<size_t>(n)] != 0) {
            engine::log("stars of level %d are not in the server's copy and go", n);
            setGuankaXing(n, 0);
        }
    }
}

// Moves the counter past levels that already hold stars: with the counter at 5 and stars on 5 and
// 6 but not 7, level 7 becomes the open one. It only raises the counter and stops at the last
// level.
void UserData::mendLevelCounter()
{
    int open = guankaTh;
    while (open < kMaxLevel && guankaXing[static_cast<size_t>(open)] > 0) {
        ++open;
    }
    if (open != guankaTh) {
        engine::log("level %d holds stars but the highest open level was %d: levels up to %d are opened", open - 1,
            guankaTh, open);
        setGuankaTh(open);
    }
}


void UserData::parseNetdata(const ReplyObject& group)
{
    if (!group.valid()) {
        return;
    }
    group.getInt("zhufutime", zhufutime);
    group.getBool("isemail", isEmailFlag);
    group.getClamped("zscjcs", 0, INT_MAX, zscjcs);
    group.getClamped("sccjcs", 0, INT_MAX, sccjcs);
    group.getInt("sccjtime", sccjtime);
    group.getInt("zscjtime", zscjtime);
    group.getClamped("nowdaytime", 0, kDaySeconds - 1, nowdaytime);
    group.getClamped("qitiandenglucishu", 0, INT_MAX, qitiandenglucishu);
    double registered = 0.0;
    if (group.getNumber("zhucetime", registered)) {
        // The end of the new player period is the registration time plus a fixed span. It is
        // clamped before the cast and compared with the device clock, not with serverTime.
        const double until = std::trunc(registered) + kNewPlayerSeconds;
        newPlayerUntil =
            static_cast<int>(std::clamp(until, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
        isNewPlayerPeriod = deviceTime() < newPlayerUntil;
    }
    for (size_t row = 0; row < everydaypayList.size(); ++row) {
        // Row 0 of the gift list is the server's "paystate_1".
        group.getClamped(key("paystate_%d", static_cast<int>(row) + 1).c_str(), 0, 2, everydaypayList[row].state);
    }
    group.getClamped("everydayPay", 0, INT_MAX, everydayPay);
    group.getClamped("chouzuanshi_num", 0, INT_MAX, chouzuanshiNum);
    group.getInt("CZ_shuangbei", czShuangbei);
    group.getInt("guanggaotime", guanggaotime);
    group.getInt("newuserdlsj", newuserdlsj);
}

void UserData::parseGamedata(const ReplyObject& group)
{
    if (!group.valid()) {
        return;
    }
    int value = 0;
    // The highest level accepted is the number of VIP rows, so with no table loaded the level is
    // held to 0.
    if (group.getClamped("vip_level", 0, static_cast<int>(vipList.size()), value) && takesServer("vip_level")) {
        // Set before the raise, so no allowance changes: the key and the gift marks are written.
        vipLevel = value;
        loadedVipLevel = value;
        setVipLevel(value);
    }
    // After the level: points past a level's threshold raise it.
    if (group.getClamped(kVipPointsKey, 0, INT_MAX, value) && takesServer(kVipPointsKey)) {
        setVipPoints(value);
    }
    if (group.getClamped("tili", 0, INT_MAX, value) && takesServer("tili")) {
        // Starting from 0 lets addTili() take the server's value whole, even above the maximum,
        // where a gain on full stamina would be dropped.
        tili = 0;
        addTili(value);
    }
    if (group.getInt("level", value) && takesServer("guanka_th")) {
        // setGuankaTh() holds the level to its range, so the current level is copied from guankaTh
        // and not from the raw value.
        setGuankaTh(value);
        dangqianGuanka = guankaTh;
    }
    if (group.getClamped("jinbi", 0, INT_MAX, value) && takesServer("jinbi")) {
        jinbi = value;
        writeInt("jinbi", value);
    }
    if (group.getClamped("zuanshi", 0, INT_MAX, value) && takesServer("zuanshi")) {
        zuanshi = value;
        writeInt("zuanshi", value);
    }
    if (group.getInt("touxiang", value) && takesServer("UserTouXiang")) {
        setTouXiang(value);
    }
    std::string name;
    if (group.getString("name", name) && takesServer("user_name")) {
        setName(name);
    }
    for (size_t n = 1; n <= ditubaoxiangList.size(); ++n) {
        ditubaoxiangData& chest = ditubaoxiangList[n - 1];
        const std::string stateKey = key("baoxiang_%dzt", static_cast<int>(n));
        // The server calls the third chest "baoxiang3" while the store calls it "baoxiang_3zt".
        // The state is held to 0 to 2.
        if (group.getClamped(key("baoxiang%d", static_cast<int>(n)).c_str(), 0, 2, value) && takesServer(stateKey)) {
            chest.state = value;
            writeInt(stateKey, value);
        }
    }
}

void UserData::parseCailiao(const ReplyObject& group)
{
    forEachNumbered(group, cailiaoList.size(), 0, INT_MAX, [this](int id, int count) {
        if (takesServer(key("shicai%d", id))) {
            cailiaoList[static_cast<size_t>(id)].num = count;
            // The count was set above; adding 0 stores it under its key. parseDaoju() and
            // parseChuju() work the same way.
            addShicai(id, 0);
        }
    });
}

void UserData::parseDaoju(const ReplyObject& group)
{
    forEachNumbered(group, daojuList.size(), 0, INT_MAX, [this](int id, int count) {
        if (takesServer(key("daoju%d_num", id))) {
            daojuList[static_cast<size_t>(id)].num = count;
            addDaoju(id, 0);
        }
    });
}

void UserData::parseChuju(const ReplyObject& group)
{
    forEachNumbered(group, chujuList.size(), 0, INT_MAX, [this](int id, int level) {
        if (takesServer(key("chuju%d_level", id))) {
            chujuList[static_cast<size_t>(id)].level = level;
            addChuju(id, 0);
        }
    });
}

void UserData::parseZhuangshi(const ReplyObject& group)
{
    if (!group.valid()) {
        return;
    }
    // Unlike the other numbered groups, decorations start at member "0", because they are numbered
    // by list index.
    for (size_t i = 0; i < zhuangshiList.size(); ++i) {
        zhuangshiData& decoration = zhuangshiList[i];
        const int k = static_cast<int>(i) + 1;
        int value = 0;
        // A timer is read only along with its decoration's time; without the time member the whole
        // decoration is left as it is.
        if (!group.getClamped(key("%d", static_cast<int>(i)).c_str(), 0, INT_MAX, value)) {
            continue;
        }
        if (takesServer(key("zhuangshi%d", k))) {
            decoration.secs = value;
            writeInt(key("zhuangshi%d", k), value);
        }
        if (group.getInt(key("sj%d", static_cast<int>(i)).c_str(), value) && takesServer(key("hqzssj%d", k))) {
            decoration.start = value;
            writeInt(key("hqzssj%d", k), value);
        }
    }
    // Expires decorations whose time is already over, empties their slots and refreshes the copies
    // in the owned list.
    rebuildYongyouZhuangshi();
}

// Reads stars for levels 1 up to the highest open one, so the counter must already hold its new
// value: at 4, stars of levels 1 to 4 are taken and later ones ignored.
void UserData::parseGuankaXing(const ReplyObject& group)
{
    forEachNumbered(group, static_cast<size_t>(guankaTh) + 1, 0, 3,
        [this](int level, int stars) {
            if (takesServer(key("guanka_%d", level))) {
                setGuankaXing(level, stars);
            }
        });
}

void UserData::parseZhuangyuan(const ReplyObject& group)
{
    if (!group.valid()) {
        return;
    }
    // The speed level is read only when the capacity level is present.
    if (group.getClamped("zhuanyuan_num_level", 1, INT_MAX, zhuangyuanNumLevel)) {
        group.getClamped("zhuanyuan_sudu_level", 1, INT_MAX, zhuangyuanSuduLevel);
    }
    for (int id = 1; id < kIngredients && static_cast<size_t>(id) < zhuangyuanList.size(); ++id) {
        const ReplyObject plot = group.getObject(key("%d", id).c_str());
        if (plot.valid()) {
            plot.getClamped("num", 0, INT_MAX, zhuangyuanList[static_cast<size_t>(id)].num);
            plot.getClamped("dtime", 0, INT_MAX, zhuangyuanList[static_cast<size_t>(id)].countdown);
        }
    }
    // The new levels change capacities, intervals and prices, so all of them are looked up again.
    updateZhuangyuanCost();
}

void UserData::parseShenmi(const ReplyObject& group)
{
    if (!group.valid()) {
        return;
    }
    group.getInt("shenmiid", shenmiId);
    group.getClamped("shenmijiange", 0, INT_MAX, shenmiJiange);
    // Without offer "1" the group carries no goods, and the offers already held stay.
    if (!group.has("1")) {
        return;
    }
    // One name pattern per tier: the first slot of the first tier is "1", and the second slot of
    // the third tier is "ss2".
    const char* const tiers[] = {"%d", "s%d", "ss%d"};
    for (size_t tier = 0; tier < shenmiGoods.size(); ++tier) {
        for (size_t slot = 0; slot < shenmiGoods[tier].size(); ++slot) {
            const ReplyObject offer = group.getObject(key(tiers[tier], static_cast<int>(slot) + 1).c_str());
            marketSlot& goods = shenmiGoods[tier][slot];
            // Emptied first, so that an offer missing from the reply leaves an empty slot and not
            // the previous goods.
            goods = marketSlot();
            offer.getInt("id", goods.id);
            offer.getInt("isbuy", goods.isbuy);
        }
    }
}

// Collects the current values in the form the ledger compares and uploads. Lists and levels come
// from the members; coins, diamonds, VIP points, packs, allowances and upgrades come from the
// store. getAllStars() refreshes allStars along the way, so this is not a const method.
UploadSnapshot UserData::captureUpload()
{
    UploadSnapshot now;
    for (int id = 0; id < UploadSnapshot::kProps; ++id) {
        now.daoju[static_cast<size_t>(id)] = getDaoju(id);
    }
    for (int id = 0; id < UploadSnapshot::kUtensils; ++id) {
        now.chuju[static_cast<size_t>(id)] = getChuju(id);
    }
    for (size_t id = 0; id < now.cailiao.size() && id < cailiaoList.size(); ++id) {
        now.cailiao[id] = cailiaoList[id].num;
    }
    for (size_t level = 0; level < now.guankaXing.size(); ++level) {
        now.guankaXing[level] = guankaXing[level];
    }
    for (size_t i = 0; i < now.zhuangshiSecs.size() && i < zhuangshiList.size(); ++i) {
        now.zhuangshiSecs[i] = zhuangshiList[i].secs;
        now.zhuangshiStart[i] = zhuangshiList[i].start;
    }
    for (const ditubaoxiangData& chest : ditubaoxiangList) {
        now.baoxiang.push_back(chest.state);
    }
    now.vipLevel = vipLevel;
    now.tili = tili;
    now.guankaTh = guankaTh;
    now.lastWonLevel = lastWonLevel();
    now.jinbi = getJinbi();
    now.touxiang = touXiang;
    now.name = userName;
    now.allStars = getAllStars();
    now.zuanshi = getZuanshi();
    now.vipPoints = std::max(0, readInt(kVipPointsKey, 0));
    for (size_t n = 1; n <= vipList.size(); ++n) {
        now.vipPacks.push_back(readInt(key("lingquVIP_%d", static_cast<int>(n)), 0));
    }
    const int day = allowanceDay();
    for (int id = 1; id < UploadSnapshot::kAllowances; ++id) {
        // The same coding parseShop() takes apart: 3 left on day 19675 becomes 1967503. The count
        // is held to 99 so that it cannot spill into the day.
        now.allowances[static_cast<size_t>(id)] = day * 100 + std::clamp(readInt(key("djgmsxid_%d", id), 0), 0, 99);
    }
    for (int id = 1; id < UploadSnapshot::kUtensils; ++id) {
        const auto i = static_cast<size_t>(id);
        // Any non-zero stored flag counts as running and is sent as 1, in line with the range
        // parseShengji() accepts.
        now.upgrading[i] = readInt(key(kUpgradeRunningKey, id), 0) != 0 ? 1 : 0;
        now.upgradeStart[i] = readInt(key(kUpgradeStartKey, id), 0);
        now.upgradeTime[i] = std::max(0, readInt(key(kUpgradeTimeKey, id), 0));
    }
    return now;
}

void UserData::snapshotUpload()
{
    _ledger.takeValuesAsBase();
}

void UserData::startUploadTimer()
{
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    if (_uploadScheduler != scheduler) {
        stopUpload();
        // Retained because stopUpload() must reach this same scheduler later, even if the director
        // has switched to another one by then. Before that, a timer on the previous scheduler is
        // cancelled, so two never run at once.
        scheduler->retain();
        _uploadScheduler = scheduler;
    }
    // Scheduling again keeps the one timer.
    scheduler->schedule(engine::scheduleSelector(&UserData::updateData), this, 1.0f, false);
}

// Doing nothing without a scheduler lets the destructor and the ledger's hook both call this, in
// any order and repeatedly. The timer is removed before the reference to its scheduler is given
// up.
void UserData::stopUpload()
{
    if (_uploadScheduler == nullptr) {
        return;
    }
    _uploadScheduler->unschedule(engine::scheduleSelector(&UserData::updateData), this);
    _uploadScheduler->release();
    _uploadScheduler = nullptr;
}

void UserData::updateData(float dt)
{
    // Called about once a second while the timer runs; when to upload is the ledger's decision.
    _ledger.tick(dt);
}

// --- the ledger's view of the values -----------------------------------------------------------

UploadSnapshot UserData::capture()
{
    return captureUpload();
}

void UserData::apply(const UploadSnapshot& from, const UploadSnapshot& to)
{
    applySnapshot(from, to);
}

void UserData::takeServerOnly(const ReplyObject& data)
{
    parseServerOnlyGroups(data);
}

void UserData::takeLoginCopy(const ReplyObject& data, bool startNew)
{
    applyLoginGroups(data, startNew);
}

void UserData::restoreUnheld(const ReplyObject& data)
{
    restoreUnheldValues(data);
}

void UserData::addBooked(const std::string& group, const std::string& member, int amount)
{
    addBookedValue(group, member, amount);
}

void UserData::takeAnswerNews(const ReplyObject& answer)
{
    answer.getBool("isemail", isEmailFlag);
}

// A refused nickname is the player's only once the server takes it: the name the server
// holds is put back (the game's default when it holds none, which goes up with the next
// upload), and the player is told why with the words table's refusal line.
void UserData::putBackName(const std::string& sent, const std::string& held)
{
    const SXml* words = table(kWords);
    std::string name = held;
    if (name.empty() && words != nullptr) {
        name = words->getCString("yonghumorenmingzi", "name", "");
    }
    // A name typed since then stays: it goes up on its own.
    if (userName == sent) {
        setName(name);
    }
    // Length is judged in bytes, not characters, on the name that was sent. With three-byte
    // characters, four make 12 bytes and pass, while one makes 3 and five make 15, which are
    // refused for length. Otherwise the reason shown is the other line.
    const bool badLength = sent.size() < kNicknameBytes[0] || sent.size() > kNicknameBytes[1];
    const char* line = badLength ? "nichengxianzhi" : "feifazifu";
    // The notice is given even when a newer name was kept, since the one that was sent has still
    // been refused.
    if (_hooks.nameRefused) {
        _hooks.nameRefused(words != nullptr ? words->getCString(line, "name", "") : "");
    }
}
