#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/base/Liveness.h"
#include "game/net/NetState.h"
#include "game/base/Singleton.h"
#include "game/player/DefaultsLedgerStore.h"
#include "game/player/LedgerValues.h"
#include "game/player/NetLedgerLink.h"
#include "game/player/PlayerLedger.h"
#include "game/player/ProgressMerge.h"
#include "game/player/UploadSnapshot.h"
#include "game/player/UserDataRecords.h"

namespace engine {
class Scheduler;
class __String;
} // namespace engine

class ReplyObject;

// Set from the server's "isemail"; the main menu shows its mail badge while it is true.
extern bool isEmailFlag;

// The player's whole state. Each value lives in its own settings key and is written
// through engine::UserDefault the moment it changes; coins and diamonds are read from
// their keys, so a write by any other part counts at once.
//
// Stamina and the closing-time timer run on the device clock, days and rentals on
// the game clock `serverTime`. Both the device clock and the random draws can be
// replaced (tests); the device id comes from std::random_device.
//
// The server copy: creation asks the server time. The device id, the account, the base
// and the uploads are the ledger's (PlayerLedger), which this object owns over the
// settings store and NetManage; it sees the values through LedgerValues. The upload
// timer runs the ledger's tick once a second.
class UserData : public Singleton<UserData>, public LedgerValues {
public:
    using DeviceClock = std::function<int()>;
    using RandomSource = std::function<int()>;

    // What the root layer does on the server's word; any may be left empty.
    struct RootHooks {
        // The server time arrived: the game clock starts ticking every 1.0 s.
        std::function<void()> startClock;
        // The server time arrived: the announcement is shown.
        std::function<void()> showAnnouncement;
        // The server refused an upload: back to the start screen, showing the message.
        std::function<void(const std::string& message)> uploadRejected;
        // The server refused the nickname, and the one it holds is back: the player is
        // told why (a line of the words table).
        std::function<void(const std::string& text)> nameRefused;
        // A notice for the player.
        std::function<void(const std::string& text)> showNotice;
        // The login's data was taken: what shows the player's values draws them anew.
        std::function<void()> dataArrived;
    };

    static constexpr int kNewPlayerSeconds = 950400;

    static constexpr int kMaxTili = 30;
    static constexpr int kTiliPeriod = 600;
    static constexpr int kDaySeconds = 86400;
    static constexpr int kProps = 8;
    static constexpr int kUtensils = 15;
    static constexpr int kIngredients = 13;
    static constexpr int kFirstDecoration = 2001;
    static constexpr int kDecorations = 33;
    static constexpr int kLevelSlots = 200;
    static constexpr int kSavedLevels = 101;
    static constexpr int kMaxLevel = 100;
    static constexpr int kAvatars = 12;
    static constexpr int kGuides = 19;
    static constexpr int kSlotKinds = 5;

    UserData();
    ~UserData() override;

    // Every value from the store and the tables, with its default.
    void init();
    // The first-run values after a first login.
    void initXinShou();
    // Reads the stored values this object keeps in memory (counts, levels, stars,
    // coins, diamonds, decorations, map chests, the base and the upload waiting for its
    // answer) back from the store, as after a batch the store dropped.
    void reloadStored();
    // The ledger over this player's store.
    PlayerLedger& ledger() { return _ledger; }

    // The device clock in whole seconds (the system's unless replaced); null restores it.
    void setDeviceClock(DeviceClock clock);
    int deviceTime() const;
    // The draws of avatars and guest intervals (gameRand unless replaced); null restores it.
    void setRandomSource(RandomSource random);

    // Slots of the original table, in order.
    virtual std::vector<daojuData>& getDaojuList() { return daojuList; }
    virtual std::vector<chujuData>& getChujuList() { return chujuList; }
    virtual int getVipLevel() const { return vipLevel; }
    virtual int getDangqianGuanka() const { return dangqianGuanka; }
    virtual void setDangqianGuanka(int level) { dangqianGuanka = level; }
    virtual bool getPauseFlag() const { return pauseFlag; }
    virtual void setPauseFlag(bool flag) { pauseFlag = flag; }
    virtual bool getIsYinDao() const { return isYinDao; }
    virtual void setIsYinDao(bool flag) { isYinDao = flag; }
    virtual bool getShibaiTishi() const { return shibaiTishi; }
    virtual void setShibaiTishi(bool flag) { shibaiTishi = flag; }
    // The lost level the hint follows came close to its goal (GameLayer::cameClose).
    bool getShibaiChayidian() const { return shibaiChayidian; }
    void setShibaiChayidian(bool close) { shibaiChayidian = close; }
    virtual int getDaweiwangGailv() const { return daweiwangGailv; }
    virtual void setDaweiwangGailv(int percent) { daweiwangGailv = percent; }
    virtual int getShengjiTishi() const { return shengjiTishi; }
    virtual void setShengjiTishi(int state) { shengjiTishi = state; }
    virtual int getUserID() const { return _ledger.userId(); }
    virtual int getTouXiang() const { return touXiang; }
    virtual std::string getName() const { return userName; }
    virtual int getUuid() const { return _ledger.deviceId(); }
    virtual int getZhuangyuanSuduLevel() const { return zhuangyuanSuduLevel; }
    virtual int getZhuangyuanNumLevel() const { return zhuangyuanNumLevel; }
    virtual int getNumShengjiJinbi() const { return numShengjiJinbi; }
    virtual int getNumShengjiZuanshi() const { return numShengjiZuanshi; }
    virtual int getSuduShengjiJinbi() const { return suduShengjiJinbi; }
    virtual int getSuduShengjiZuanshi() const { return suduShengjiZuanshi; }
    virtual bool getIsLianwang() const { return isLianwang; }
    virtual void setIsLianwang(bool online) { isLianwang = online; }
    virtual int getServerState() const { return serverState; }
    virtual std::vector<cailiaoData>& getCailiaoList() { return cailiaoList; }
    virtual std::vector<zhuangshiData>& getZhuangshiList() { return zhuangshiList; }
    const std::vector<zhuangyuanData>& getZhuangyuanList() const { return zhuangyuanList; }
    virtual std::vector<zhuangshiData>& getYongyouZhuangshi() { return yongyouZhuangshi; }
    virtual int getShenmiJiange() const { return shenmiJiange; }
    virtual int getShenmiId() const { return shenmiId; }
    virtual int getAllStarsValue() const { return allStars; }

    // Plain accessors.
    int getGuankaTh() const { return guankaTh; }
    int getGuankaXing(int level) const;
    // The highest level whose stars count: the one below the highest unlocked, or the
    // last level itself once it is won.
    int lastWonLevel() const;
    zhuangshiData& getZhuangshi(int id);
    float getZhuangshiKaishi(int id);
    int getZhufutime() const { return zhufutime; }
    void setZhufutime(int time) { zhufutime = time; }
    int getChaping() const { return chaping; }
    int getMeiriLibao(int index) const;
    int getDianpuDengji() const { return 1; }
    int getZuoweiShu() const { return 6; }
    void setUserID(int id);
    void setTouXiang(int avatar);
    void setName(const std::string& name);
    void setIsYinliaoYindao(bool done);
    bool getIsYinliaoYindao() const { return isYinliaoYindao; }
    // Drinks served in all levels so far, kept here and written through to the settings,
    // so the level's frame never reads the store.
    int getYinliaoShiyongNum() const { return yinliaoShiyongNum; }
    void setYinliaoShiyongNum(int count);
    bool getBoolById(int id) const;
    int getGuankaKaiqiTexiao() const;
    void setGuankaKaiqiTexiao(int level);
    void setYinDaoNum(int count);
    // Generic keys; the setters also flush the store.
    void setIntForKey(const std::string& key, int value);
    void setStringForKey(const std::string& key, const std::string& value);
    int getIntForKey(const std::string& key, int defaultValue) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue) const;

    // Stamina, coins, diamonds.
    void addTili(int n);
    int getTili() const { return tili; }
    // Credits the stamina regrown since "tilibuzu", each period once.
    void huifuTili();
    void addJinbi(int n);
    int getJinbi() const;
    void addZuanshi(int n);
    int getZuanshi() const;

    // Props, utensils, ingredients.
    void addDaoju(int id, int n);
    int getDaoju(int id) const;
    void addChuju(int id, int n);
    int getChuju(int id) const;
    int getChujuJieduan(int id) const;
    void addShicai(int id, int n);

    // Decorations and their slots.
    void addZhuangshiShijian(int id, float seconds);
    void setZhuangshiShijian(int id, int seconds);
    void startZhuangshiShijian(int id);
    float getZhuangshiShengyu(int id);
    bool isZhuangshiGuoqi(int id);
    void setZhuangshiZhuangtai(int slot, int id);
    int getZhuangshiZhuangtai(int slot) const;
    int getZhuangshiJiacheng(int slot) const;
    void rebuildYongyouZhuangshi();
    void checkZhuangshiShijian();

    // VIP, the daily reset, rewards, levels.
    void setVipLevel(int level);
    void dailyReset();
    void addJiangli(int code, int amount);
    void setGuankaXing(int level, int stars);
    void setGuankaTh(int level);
    int getAllStars();

    // The server copy.
    void setRootHooks(RootHooks hooks);
    // Asks the server time (no waiting overlay).
    void requestTime();
    void onTimeResponse(NetState state, engine::__String* text);
    // The ledger's login (PlayerLedger::login).
    void login(bool firstLogin, bool anotherPlayer = false, bool keepDevice = false);
    // The account a login names: requests go as it from now on, but the store takes it
    // only with its login data (values, base and user id in one batch), so until then
    // the device stays the account it holds.
    void setLoginUserID(int id);
    // The account whose values the device holds: the one its base is of, else the stored
    // user id (0 for none).
    int heldAccount() const;
    void onLoginResponse(NetState state, engine::__String* text);
    // One upload tick, dt seconds after the one before.
    void updateData(float dt);
    // The ledger's takeBooked: counts the server booked join values and base alike.
    bool takeBooked(const ReplyObject& answer);
    // The values now count as the server's: they are the base.
    void snapshotUpload();
    // Stops the upload timer (the return to the start screen).
    void stopUpload();
    bool isUploadScheduled() const { return _uploadScheduler != nullptr; }
    // The login groups; the garden and the market apply theirs to their own replies.
    void parseNetdata(const ReplyObject& group);
    void parseGamedata(const ReplyObject& group);
    void parseCailiao(const ReplyObject& group);
    void parseDaoju(const ReplyObject& group);
    void parseChuju(const ReplyObject& group);
    void parseZhuangshi(const ReplyObject& group);
    void parseHoldings(const ReplyObject& data);
    // The shop's own sales: VIP packs and the purchases left today.
    void parseShop(const ReplyObject& group);
    void parseGuankaXing(const ReplyObject& group);
    void parseZhuangyuan(const ReplyObject& group);
    void parseShenmi(const ReplyObject& group);

    // Play support.
    void setGukeJiange(const std::vector<float>& range);
    float getGukeJiange();
    void setChaping(int count);
    void setDayang(int seconds, int start);
    int getDayang() const;
    void updateZhuangyuanCost();
    std::string getTimeString(int seconds) const;
    std::string getMingriShijianStr() const;

    // LedgerValues.
    UploadSnapshot capture() override;
    void apply(const UploadSnapshot& from, const UploadSnapshot& to) override;
    UploadSnapshot blankCopy() const override;
    UploadSnapshot newPlayerCopy(const UploadSnapshot& device) const override;
    ProgressMerge::ChestRewards chestRewards() const override;
    void takeServerOnly(const ReplyObject& data) override;
    void takeLoginCopy(const ReplyObject& data, bool startNew) override;
    void restoreUnheld(const ReplyObject& data) override;
    void addBooked(const std::string& group, const std::string& member, int amount) override;
    void putBackName(const std::string& sent, const std::string& held) override;
    void takeAnswerNews(const ReplyObject& answer) override;
    void reload() override;

    // State the screens read and write directly.
    std::string userName;
    int touXiang = 1;
    int vipLevel = 0;
    int loadedVipLevel = 0;
    int tili = kMaxTili;
    int jinbi = 0;
    int zuanshi = 10;
    int guankaTh = 1;
    int dangqianGuanka = 1;
    std::array<int, kLevelSlots> guankaXing{};
    int allStars = 0;
    int chaping = 0;
    int zhufutime = -1;
    std::vector<float> gukesudu;
    bool isYinliaoYindao = false;
    int yinliaoShiyongNum = 0;
    int zhuangyuanNumLevel = 1;
    int zhuangyuanSuduLevel = 1;
    int numShengjiJinbi = 0;
    int numShengjiZuanshi = 0;
    int suduShengjiJinbi = 0;
    int suduShengjiZuanshi = 0;
    int shenmiJiange = 10800;
    int shenmiId = 0;
    bool isLianwang = true;
    int serverState = 0;
    int serverTime = 0;
    int everydayType = 0;
    int qiandaoState = 0;
    bool pauseFlag = false;
    bool isYinDao = false;
    bool shibaiTishi = false;
    bool shibaiChayidian = false;
    int daweiwangGailv = 0;
    int shengjiTishi = 0;
    // The highest VIP level the VIP screen has shown since the program started.
    int vipShownLevel = 0;

    // Reported by the server at login.
    int newPlayerUntil = 0;
    bool isNewPlayerPeriod = false;
    int nowdaytime = 0;
    int qitiandenglucishu = 0;
    int sccjcs = 0;
    int zscjcs = 0;
    int sccjtime = 0;
    int zscjtime = 0;
    int everydayPay = 0;
    int chouzuanshiNum = 0;
    int czShuangbei = 0;
    int guanggaotime = 0;
    int newuserdlsj = 0;

    std::vector<daojuData> daojuList;
    std::vector<chujuData> chujuList;
    std::vector<cailiaoData> cailiaoList;
    std::vector<zhuangshiData> zhuangshiList;
    std::vector<zhuangshiData> yongyouZhuangshi;
    std::vector<zhuangyuanData> zhuangyuanList;
    std::vector<VIPData> vipList;
    std::vector<everydaypayData> everydaypayList;
    std::vector<ditubaoxiangData> ditubaoxiangList;
    std::array<std::array<marketSlot, 6>, 3> shenmiGoods{};

protected:
    // Loads the shop tables.
    void afterCreate() override;

private:
    int randomValue() const;
    // Props, utensils, VIP level, stamina, levels and stars, coins, diamonds.
    void readBalances();
    // Ingredients, decorations, map chests.
    void readHoldings();
    void loadVipRows();
    void loadDailyGifts();
    void loadMapChests();
    void loadDecorations();
    // "viptq_1" and "viptq_5" of a VIP level's row, 0 for level 0 or a missing row.
    int vipBonus1(int level) const;
    int vipBonus5(int level) const;
    int decorationIndex(int id) const;
    static bool readServerTime(engine::__String* text, int& time, int& state);
    // The login's groups; startNew sets the first-run values before them.
    void applyLoginGroups(const ReplyObject& data, bool startNew);
    // The groups only the server keeps (net data, garden, market).
    void parseServerOnlyGroups(const ReplyObject& data);
    // Sets the values that differ between from (what is held) and to.
    void applySnapshot(const UploadSnapshot& from, const UploadSnapshot& to);
    // The running utensil upgrades of a login's copy.
    void parseShengji(const ReplyObject& group);
    // The local day the shop's daily allowances belong to.
    int allowanceDay() const;
    static int localDay(int time);
    void addBookedValue(const std::string& group, const std::string& member, int amount);
    // The VIP experience total ("jileivipzuanshi", the ledger's count): it only ever
    // raises the VIP level, so a level the server granted stays.
    void setVipPoints(int total);
    // Values the store does not hold (never written here, or lost with a damaged store)
    // are taken from groups.
    void restoreUnheldValues(const ReplyObject& data);
    // Whether a server value of that store key is applied: always, but while only lost
    // values are restored, only when the store holds no such key (counted).
    bool takesServer(const std::string& storeKey);
    // Stars on levels from `level` up belong to no copy the server gave: they go.
    void dropStarsFrom(int level);
    // Opens every level whose level before holds stars.
    void mendLevelCounter();
    void startUploadTimer();
    UploadSnapshot captureUpload();

    DeviceClock _deviceClock;
    RandomSource _random;
    RootHooks _hooks;
    bool _loaded = false;
    bool _timeUnanswered = false;
    engine::Scheduler* _uploadScheduler = nullptr; // retained while the upload timer runs
    bool _lostOnly = false;
    int _restored = 0;
    Liveness _liveness;
    DefaultsLedgerStore _ledgerStore;
    NetLedgerLink _ledgerLink;
    PlayerLedger _ledger;
};
