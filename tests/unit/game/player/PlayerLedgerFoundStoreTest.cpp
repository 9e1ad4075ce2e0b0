// A store that cannot vouch for its base (moved, copied, restored, salvaged) keeps its
// device id, base and waiting record until the login's data says what the server holds
// of its id. Each device is a real store file; the server's answers are scripted.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/net/NetReply.h"
#include "game/net/ReplyObject.h"
#include "game/player/FileLedgerStore.h"
#include "game/player/LedgerLink.h"
#include "game/player/LedgerValues.h"
#include "game/player/PlayerLedger.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/support/TempDir.h"
#include "tests/unit/game/player/LedgerTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Coins, diamonds and the level under the game's keys; every other value as a new
// player's.
class CoinValues : public LedgerValues {
public:
    explicit CoinValues(LedgerStore& store)
        : _store(store)
    {
    }
    UploadSnapshot capture() override
    {
        UploadSnapshot now;
        now.guankaTh = _store.getInt("level", 1);
        now.jinbi = _store.getInt("jinbi", 0);
        now.zuanshi = _store.getInt("zuanshi", 10);
        return now;
    }
    void apply(const UploadSnapshot& from, const UploadSnapshot& to) override
    {
        if (from.jinbi != to.jinbi) {
            _store.setInt("jinbi", to.jinbi);
        }
        if (from.zuanshi != to.zuanshi) {
            _store.setInt("zuanshi", to.zuanshi);
        }
        if (from.guankaTh != to.guankaTh) {
            _store.setInt("level", to.guankaTh);
        }
    }
    UploadSnapshot blankCopy() const override { return UploadSnapshot(); }
    UploadSnapshot newPlayerCopy(const UploadSnapshot&) const override
    {
        UploadSnapshot fresh;
        fresh.guankaTh = 1;
        fresh.zuanshi = 10;
        return fresh;
    }
    ProgressMerge::ChestRewards chestRewards() const override { return {}; }
    void takeServerOnly(const ReplyObject&) override {}
    void takeLoginCopy(const ReplyObject& data, bool) override
    {
        const ReplyObject game = data.getObject("gamedata");
        int value = 0;
        if (game.getInt("jinbi", value)) {
            _store.setInt("jinbi", value);
        }
        if (game.getInt("zuanshi", value)) {
            _store.setInt("zuanshi", value);
        }
    }
    void restoreUnheld(const ReplyObject& data) override
    {
        const ReplyObject game = data.getObject("gamedata");
        int value = 0;
        if (!_store.has("jinbi") && game.getInt("jinbi", value)) {
            _store.setInt("jinbi", value);
        }
    }
    void addBooked(const std::string&, const std::string& member, int amount) override
    {
        if (member == "jinbi" || member == "zuanshi") {
            _store.setInt(member, _store.getInt(member, 0) + amount);
        }
    }
    void putBackName(const std::string&, const std::string&) override {}
    void takeAnswerNews(const ReplyObject&) override {}
    void reload() override {}

private:
    LedgerStore& _store;
};

using ledgertest::ScriptedLink;

std::string decoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// A form field's value, decoded; "-" when the form has none.
std::string field(const std::string& form, const std::string& name)
{
    const std::string all = "&" + form;
    const size_t at = all.find("&" + name + "=");
    if (at == std::string::npos) {
        return "-";
    }
    const size_t start = at + name.size() + 2;
    return decoded(all.substr(start, all.find('&', start) - start));
}

std::string coins(int jinbi)
{
    return "{\"gamedata\":{\"jinbi\":" + std::to_string(jinbi) + "}}";
}

std::string loginData(int jinbi, int applied, int zuanshi = 10, int serial = 7)
{
    return "{\"result\":[{\"status\":1,\"message\":\"\",\"serial\":" + std::to_string(serial)
        + ",\"applied\":" + std::to_string(applied)
        + ",\"gamedata\":{\"level\":1,\"jinbi\":" + std::to_string(jinbi) + ",\"zuanshi\":" + std::to_string(zuanshi)
        + "}}]}";
}

// Login data that says what the id's last applied record carried (its coins and their base).
std::string carriedData(int jinbi, int applied, int sent, int base)
{
    std::string data = loginData(jinbi, applied);
    const std::string carried = ",\"applied_data\":" + coins(sent) + ",\"applied_base\":" + coins(base);
    return data.insert(data.find(",\"gamedata\""), carried);
}

std::string answer(int seq, int jinbi)
{
    return "{\"result\":[{\"status\":1,\"message\":\"\",\"refused\":[],\"serial\":9,\"seq\":" + std::to_string(seq)
        + ",\"copy\":{\"gamedata\":{\"level\":1,\"jinbi\":" + std::to_string(jinbi) + ",\"zuanshi\":10}}}]}";
}

constexpr int kUser = 501;
constexpr int kDevice = 4242;

// One device: its store file, the player's values, its ledger and the requests it sent.
struct Device {
    explicit Device(const std::string& path, int draw = 9090)
        : store(path)
        , values(store)
        , ledger(store, link, values)
    {
        nextId = draw;
        ledger.open([this] { return nextId++; });
    }
    int coins() { return store.getInt("jinbi", -1); }
    // Counted as the game counts each change of the player's values.
    void earn(int jinbi)
    {
        store.setInt("jinbi", coins() + jinbi);
        store.setInt(PlayerLedger::kWritesKey, store.getInt(PlayerLedger::kWritesKey, 0) + 1);
    }
    // The login of the account the store holds (or, with joining, of one it joins).
    void login(const std::string& data, bool joining = false)
    {
        ledger.setLoginUserId(kUser);
        ledger.login(false, false, joining);
        ASSERT_EQ(link.requests.back().path, "user/data.lua");
        EXPECT_EQ(field(link.requests.back().form, "uuid"), std::to_string(ledger.deviceId()));
        link.requests.back().reply(NetState::Success, data);
    }
    // The upload a tick sent; null when none went.
    const ScriptedLink::Request* upload()
    {
        const size_t before = link.requests.size();
        ledger.tick(60.0f);
        return link.requests.size() > before ? sent() : nullptr;
    }
    // The last request when it is an upload (the login's data starts them at once).
    const ScriptedLink::Request* sent() const
    {
        return !link.requests.empty() && link.requests.back().path == PlayerLedger::kUploadPath
            ? &link.requests.back()
            : nullptr;
    }

    FileLedgerStore store;
    CoinValues values;
    ScriptedLink link;
    PlayerLedger ledger;
    int nextId = 9090;
};

class FoundStoreTest : public ::testing::Test {
protected:
    std::string storeIn(const std::string& folder) const
    {
        fs::create_directories(fs::path(_dir.path()) / folder);
        return (fs::path(_dir.path()) / folder / hostkit::KeyValueDefaults::kFileName).string();
    }

    // A device of the account whose base is 1000 coins, its uploads up to 3 answered.
    std::unique_ptr<Device> settled(const std::string& path)
    {
        auto device = std::make_unique<Device>(path, kDevice);
        device->store.setInt("jinbi", 1000);
        device->store.setInt("sync_seq", 3);
        device->login(loginData(1000, 3));
        EXPECT_EQ(device->upload(), nullptr);
        return device;
    }

    // The store's base made unfit, as a damaged file leaves it: the store drops it at open.
    static void dropStoredBase(const std::string& path)
    {
        editStore(path, "UPDATE defaults SET value = x'00' WHERE key = 'sync_base'");
    }

    // The machine id the store was made under changed (an OS reinstalled): found at open.
    static void newMachineId(const std::string& path)
    {
        editStore(path, "UPDATE defaults SET value = '0000000000000000' WHERE key = 'uuid_home'");
    }

    static void editStore(const std::string& path, const char* sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    // The store file (closed) copied or moved to to.
    static void copyStore(const std::string& from, const std::string& to)
    {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    }

    // A settled store (+120 unsent) lost and restored from its last good copy, +30 played
    // offline, and a copy made again before any login: what a second restore takes.
    void restoredWithPlay(const std::string& path)
    {
        const std::string copy = path + hostkit::KeyValueDefaults::kLastGoodSuffix;
        settled(path)->earn(120);
        copyStore(path, copy);
        fs::remove(path);
        {
            Device once(path);
            once.earn(30);
        }
        copyStore(path, copy);
    }

    // A store that played +120 without an account, its last good copy made, then joined
    // an account of 900 coins with its first record: a restore takes that copy.
    static void joinedAfterACopy(const std::string& path)
    {
        {
            Device fresh(path, kDevice);
            fresh.store.setInt("jinbi", 120);
        }
        copyStore(path, path + hostkit::KeyValueDefaults::kLastGoodSuffix);
        Device joined(path);
        joined.login(loginData(900, 0), true);
        EXPECT_EQ(joined.coins(), 1020);
        const auto* sent = joined.sent();
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(field(sent->form, "seq"), "1");
    }

    // A store that held no account (+120 played) copied to copy.
    static void copiedWithoutAccount(const std::string& original, const std::string& copy)
    {
        {
            Device fresh(original, kDevice);
            fresh.store.setInt("jinbi", 120);
        }
        copyStore(original, copy);
    }

    testfiles::TempDir _dir;
};

// A folder moved (or a new machine id) with a waiting record of +50 and an unsent +120:
// the server lacks both, so both go up under the same id.
TEST_F(FoundStoreTest, AMovedStoreUploadsWhatTheServerLacks)
{
    const std::string before = storeIn("before");
    const std::string after = storeIn("after");
    std::string record;
    {
        auto device = settled(before);
        device->earn(50);
        const auto* sent = device->upload();
        ASSERT_NE(sent, nullptr);
        record = sent->form; // its answer is lost
        device->earn(120);
    }
    fs::rename(before, after);
    Device moved(after);
    EXPECT_EQ(moved.ledger.deviceId(), kDevice);
    EXPECT_EQ(moved.coins(), 1170);
    moved.login(loginData(1000, 3));
    // The record the server lacks goes again unchanged, then the play after it.
    ASSERT_GE(moved.link.requests.size(), 1u);
    EXPECT_EQ(moved.link.requests.back().form, record);
    moved.link.requests.back().reply(NetState::Success, answer(4, 1050));
    const auto* next = moved.upload();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(field(next->form, "seq"), "5");
    EXPECT_EQ(field(next->form, "data"), coins(1170));
    EXPECT_EQ(field(next->form, "base"), coins(1050));
    EXPECT_EQ(field(next->form, "olduuid"), "-");
}

// The store it was copied from went on (logged in, uploaded its unsent +120, then
// +200): the copy's values as found are on the server; only its own +30 since counts,
// under a new id that names the one it left until an answer comes.
TEST_F(FoundStoreTest, ACopyWhoseOriginalWentOnCountsOnlyItsOwnPlay)
{
    const std::string original = storeIn("original");
    const std::string copy = storeIn("copy");
    settled(original)->earn(120);
    copyStore(original, copy);
    Device copied(copy, 777);
    EXPECT_EQ(copied.ledger.deviceId(), kDevice);
    copied.earn(30);
    copied.login(loginData(1320, 5));
    EXPECT_EQ(copied.coins(), 1350);
    EXPECT_EQ(copied.ledger.deviceId(), 777);
    const auto* sent = copied.sent();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(field(sent->form, "uuid"), "777");
    EXPECT_EQ(field(sent->form, "olduuid"), std::to_string(kDevice));
    EXPECT_EQ(field(sent->form, "seq"), "1");
    EXPECT_EQ(field(sent->form, "data"), coins(1350));
    EXPECT_EQ(field(sent->form, "base"), coins(1320));
    copied.link.requests.back().reply(NetState::Success, answer(1, 1350));
    copied.earn(5);
    const auto* next = copied.upload();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(field(next->form, "olduuid"), "-");
    EXPECT_EQ(field(next->form, "seq"), "2");
}

// Restored from its last good copy, which holds an offline win (+120) in a record whose
// answer never came: the server lacks it (applied 3), so it goes again unchanged.
TEST_F(FoundStoreTest, ARestoredStoreResendsWhatTheServerLacks)
{
    const std::string path = storeIn("data");
    std::string record;
    {
        auto device = settled(path);
        device->earn(120);
        const auto* sent = device->upload();
        ASSERT_NE(sent, nullptr);
        record = sent->form;
    }
    copyStore(path, path + hostkit::KeyValueDefaults::kLastGoodSuffix);
    fs::remove(path);
    Device restored(path);
    EXPECT_EQ(restored.coins(), 1120);
    restored.login(loginData(1000, 3));
    EXPECT_EQ(restored.coins(), 1120);
    EXPECT_EQ(restored.link.requests.back().form, record);
    EXPECT_EQ(restored.ledger.deviceId(), kDevice);
}

// The lost store uploaded after its last good copy was made (its unsent +120 as 4, then
// +200 as 5): the restored values are on the server, only the +30 since counts, and the
// numbers go on from the server's.
TEST_F(FoundStoreTest, ARestoredStoreWhoseLostSelfUploadedCountsOnlyItsPlaySince)
{
    const std::string path = storeIn("data");
    settled(path)->earn(120);
    copyStore(path, path + hostkit::KeyValueDefaults::kLastGoodSuffix);
    fs::remove(path);
    Device restored(path);
    restored.earn(30);
    restored.login(loginData(1320, 5));
    EXPECT_EQ(restored.coins(), 1350);
    EXPECT_EQ(restored.ledger.deviceId(), kDevice);
    const auto* sent = restored.sent();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(field(sent->form, "seq"), "6");
    EXPECT_EQ(field(sent->form, "data"), coins(1350));
    EXPECT_EQ(field(sent->form, "base"), coins(1320));
    EXPECT_EQ(field(sent->form, "olduuid"), "-");
}

// A copy taken before the device joined an account with its offline +120 (the account
// had 900), restored: the join ran and was uploaded (applied 1), so it is not run again.
TEST_F(FoundStoreTest, ARestoredStoreDoesNotJoinItsAccountTwice)
{
    const std::string path = storeIn("data");
    joinedAfterACopy(path);
    fs::remove(path);
    Device restored(path);
    EXPECT_EQ(restored.ledger.heldAccount(), 0);
    restored.login(loginData(1020, 1), true);
    EXPECT_EQ(restored.coins(), 1020);
    // Its join is said at once, carrying nothing.
    const auto* said = restored.sent();
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(field(said->form, "join"), "1");
    EXPECT_EQ(field(said->form, "seq"), "2");
    EXPECT_EQ(field(said->form, "data"), "{}");
    said->reply(NetState::Success, answer(2, 1020));
    EXPECT_EQ(restored.coins(), 1020);
    EXPECT_EQ(restored.upload(), nullptr);
}

// The same copy restored, +20 won, a copy of it made (140), +10 more. The copy joined the
// other account first, naming the restored find and its own: the +20 joined there. The
// store joins its first account again and only its +10 since the copy counts here.
TEST_F(FoundStoreTest, ARestoredStoreWhoseCopyJoinedAnotherAccountCountsOnlyItsPlaySinceTheCopy)
{
    const std::string path = storeIn("data");
    joinedAfterACopy(path);
    fs::remove(path);
    Device restored(path);
    const std::string atRestore = restored.store.getString("sync_found_values", "");
    ASSERT_NE(atRestore.find("\"jinbi\":120"), std::string::npos) << atRestore;
    restored.earn(20);
    std::string atCopy = atRestore;
    atCopy.replace(atCopy.find("\"jinbi\":120"), std::string("\"jinbi\":120").size(), "\"jinbi\":140");
    restored.earn(10);
    std::string data = loginData(1020, 1);
    data.insert(data.find(",\"gamedata\""), ",\"elsewhere_found\":{\"0\":" + coins(0) + ",\"1\":" + atRestore
            + ",\"2\":" + atCopy + "}");
    restored.login(data, true);
    EXPECT_EQ(restored.coins(), 1030);
    const auto* sent = restored.sent();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(field(sent->form, "data"), coins(1030));
    EXPECT_EQ(field(sent->form, "base"), coins(1020));
}

// The same copy restored and +30 played, then a login to another account (500 coins), to
// which the lost store had switched and uploaded +120 (applied 1). The id's play joined the
// first account: what the store held when restored is no moment of this one's, so all
// it played joins, naming its find; the server leaves out what the two accounts share.
TEST_F(FoundStoreTest, ARestoredStoreJoiningAnotherAccountThanItsIdsFirstJoinsWhole)
{
    const std::string path = storeIn("data");
    joinedAfterACopy(path);
    fs::remove(path);
    Device restored(path);
    restored.earn(30);
    // What the lost store's record here carried (+120 over this account's 380) is not
    // this store's play either.
    std::string data = carriedData(500, 1, 500, 380);
    data.insert(data.find(",\"gamedata\""), R"(,"joined_elsewhere":1)");
    restored.login(data, true);
    EXPECT_EQ(restored.coins(), 650);
    const auto* sent = restored.sent();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(field(sent->form, "join"), "1");
    EXPECT_EQ(field(sent->form, "seq"), "2");
    EXPECT_EQ(field(sent->form, "data"), coins(650));
    EXPECT_EQ(field(sent->form, "base"), coins(500));
    const std::string found = field(sent->form, "found");
    EXPECT_EQ(found.rfind("{\"1\":", 0), 0u) << found;
    EXPECT_NE(found.find("\"jinbi\":120"), std::string::npos) << found;
}

// Salvaged (values of more than one moment, the base among them) beside a second device
// that earned 360 coins and spent 50 diamonds: the server's copy stands; a waiting
// record read whole and not on the server goes again unchanged.
TEST_F(FoundStoreTest, ASalvagedStoreTakesTheServersCopyAndResendsAWholeRecord)
{
    struct Case {
        const char* name;
        bool garbled;
    };
    for (const Case& c : {Case{"whole record", false}, Case{"garbled record", true}}) {
        SCOPED_TRACE(c.name);
        const std::string path = storeIn(c.name);
        std::string record;
        {
            auto device = settled(path);
            device->earn(50);
            const auto* sent = device->upload();
            ASSERT_NE(sent, nullptr);
            record = sent->form;
            // The salvage: older values, a base of another moment, the restore mark.
            device->store.setInt("jinbi", 700);
            device->store.setInt("zuanshi", 100);
            device->store.setString("sync_base", "{\"gamedata\":{\"jinbi\":400,\"zuanshi\":10}}");
            if (c.garbled) {
                device->store.setString("sync_pending_record", "userID=501&uuid=4242&da");
            }
            device->store.setInt(hostkit::KeyValueDefaults::kRestoredKey,
                static_cast<int>(hostkit::KeyValueDefaults::Restored::MixedMoments));
        }
        Device salvaged(path);
        salvaged.login(loginData(1360, 3, 50 - 40));
        EXPECT_EQ(salvaged.coins(), 1360);
        EXPECT_EQ(salvaged.store.getInt("zuanshi", -1), 10);
        if (c.garbled) {
            EXPECT_EQ(salvaged.sent(), nullptr);
            EXPECT_EQ(salvaged.upload(), nullptr);
            continue;
        }
        EXPECT_EQ(salvaged.link.requests.back().form, record);
        salvaged.link.requests.back().reply(NetState::Success, answer(4, 1410));
        EXPECT_EQ(salvaged.coins(), 1410);
        EXPECT_EQ(salvaged.upload(), nullptr);
    }
}

// Salvaged with only its base lost (an unfit value the store drops at open): the values
// are of one moment. A server whose copy is of the serial the store still holds changed
// nothing since, so its copy is that base and the device's spend (-20) goes up; a server
// that moved on (another device's +360) gives its copy, as for any salvage.
TEST_F(FoundStoreTest, ASalvagedStoreThatLostOnlyItsBaseKeepsItsPlayOverAnUnchangedCopy)
{
    struct Case {
        const char* name;
        int serial;
        int server;
        int kept;
    };
    for (const Case& c : {Case{"same serial", 7, 1000, 980}, Case{"moved on", 8, 1360, 1360}}) {
        SCOPED_TRACE(c.name);
        const std::string path = storeIn(c.name);
        settled(path)->earn(-20);
        dropStoredBase(path);
        Device salvaged(path);
        salvaged.login(loginData(c.server, 3, 10, c.serial));
        EXPECT_EQ(salvaged.coins(), c.kept);
        const auto* sent = salvaged.sent();
        if (c.kept == c.server) {
            EXPECT_EQ(sent, nullptr);
            continue;
        }
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(field(sent->form, "data"), coins(980));
        EXPECT_EQ(field(sent->form, "base"), coins(1000));
    }
}

// Salvaged with only its base lost after this device paid 30 coins on a paid path (its
// base took the booking, its serial stayed) and won 80 unsent, while another device
// uploaded +360: the server moved on, but sends the copy the lost base was taken from
// (asked by the stored serial). That copy with the booking is the base again, so the win
// goes up (what the copy lacks stands as the device holds it); a copy the server no
// longer keeps, or one that is not that base, leaves the server's copy as for any salvage.
TEST_F(FoundStoreTest, ASalvagedStoreThatLostItsBaseGetsItBackFromTheCopyItWasTakenFrom)
{
    struct Case {
        const char* name;
        const char* baseCopy;
        int kept;
    };
    const NetReply refresh("booked", R"({"result":[{"status":1,"booked":{"gamedata":{"jinbi":-30}}}]})");
    for (const Case& c : {Case{"copy it was taken from", R"({"gamedata":{"level":1,"jinbi":1000,"zuanshi":10}})", 1410},
             Case{"copy lacking what the device holds unchanged", R"({"gamedata":{"level":1,"jinbi":1000}})", 1410},
             Case{"no copy kept", nullptr, 1330},
             Case{"another copy", R"({"gamedata":{"level":1,"jinbi":1000,"zuanshi":12}})", 1330}}) {
        SCOPED_TRACE(c.name);
        const std::string path = storeIn(c.name);
        {
            auto device = settled(path);
            ASSERT_TRUE(device->ledger.takeBooked(refresh.first()));
            device->earn(80);
        }
        dropStoredBase(path);
        Device salvaged(path);
        std::string data = loginData(1330, 3, 10, 9);
        if (c.baseCopy != nullptr) {
            data.insert(data.size() - 3, std::string(",\"base_copy\":") + c.baseCopy);
        }
        salvaged.login(data);
        const auto asked = std::find_if(salvaged.link.requests.rbegin(), salvaged.link.requests.rend(),
            [](const ScriptedLink::Request& request) { return request.path == "user/data.lua"; });
        ASSERT_NE(asked, salvaged.link.requests.rend());
        EXPECT_EQ(field(asked->form, "base_serial"), "7");
        EXPECT_EQ(salvaged.coins(), c.kept);
        const auto* sent = salvaged.sent();
        if (c.kept == 1330) {
            EXPECT_EQ(sent, nullptr);
            continue;
        }
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(field(sent->form, "data"), coins(1410));
        EXPECT_EQ(field(sent->form, "base"), coins(1330));
    }
}

// A store copied at 1000, then +120 uploaded (4); lost and restored from the copy, +30
// played, and its base lost too before the login. Its base comes back from the copy it
// was taken from, but its values are of a past moment: the id's last record is its own
// lost play, which the server holds, so only the +30 goes up.
TEST_F(FoundStoreTest, ARestoredStoreThatLostItsBaseCountsOnlyItsPlaySince)
{
    const std::string path = storeIn("restored");
    settled(path);
    copyStore(path, path + hostkit::KeyValueDefaults::kLastGoodSuffix);
    {
        Device device(path, kDevice);
        device.earn(120);
        const auto* sent = device.upload();
        ASSERT_NE(sent, nullptr);
        ASSERT_EQ(field(sent->form, "seq"), "4");
        sent->reply(NetState::Success, answer(4, 1120));
    }
    fs::remove(path);
    {
        Device restored(path);
        restored.earn(30);
    }
    dropStoredBase(path);
    Device salvaged(path);
    std::string data = carriedData(1120, 4, 1120, 1000);
    data.insert(data.find(",\"gamedata\""), R"(,"base_copy":{"gamedata":{"level":1,"jinbi":1000,"zuanshi":10}})");
    salvaged.login(data);
    EXPECT_EQ(salvaged.coins(), 1150);
    const auto* sent = salvaged.sent();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(field(sent->form, "seq"), "5");
    EXPECT_EQ(field(sent->form, "data"), coins(1150));
    EXPECT_EQ(field(sent->form, "base"), coins(1120));
}

// An unsent +80, the store copied (the copy's catch-up of 1080 went up first, as 4),
// then +20 more and the base lost with a salvage. Its values are of one moment, now: with
// its base back from the copy it was taken from, the copy's record is a past moment of
// its own, and only the +20 goes up.
TEST_F(FoundStoreTest, ASalvagedStoreWhoseCopyWentOnCountsOnlyItsPlaySince)
{
    const std::string path = storeIn("salvaged");
    settled(path)->earn(80);
    {
        Device more(path);
        more.earn(20);
    }
    dropStoredBase(path);
    Device salvaged(path);
    std::string data = carriedData(1080, 4, 1080, 1000);
    data.insert(data.find(",\"gamedata\""),
        R"(,"applied_found":{"0":{"gamedata":{"jinbi":1000}},"1":{"gamedata":{"jinbi":1080}}})"
        R"(,"base_copy":{"gamedata":{"level":1,"jinbi":1000,"zuanshi":10}})");
    salvaged.login(data);
    EXPECT_EQ(salvaged.coins(), 1100);
    const auto* sent = salvaged.sent();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(field(sent->form, "uuid"), std::to_string(kDevice));
    EXPECT_EQ(field(sent->form, "seq"), "5");
    EXPECT_EQ(field(sent->form, "data"), coins(1100));
    EXPECT_EQ(field(sent->form, "base"), coins(1080));
}

// Its base lost with a salvage (its own find), +20 won, and the store copied. The copy
// logs in first: its catch-up names the salvage's find and its own (the moment it was
// copied at) and carries the +20. The original, its base back, went through both finds:
// the catch-up is a past moment of its own whole, and the +20 counts once.
TEST_F(FoundStoreTest, AnOriginalTakesItsCopysCatchUpUpToTheMomentItWasCopiedAt)
{
    const std::string path = storeIn("salvaged");
    const std::string copyPath = storeIn("copy");
    settled(path);
    dropStoredBase(path);
    {
        Device won(path);
        won.earn(20);
    }
    copyStore(path, copyPath);
    Device copied(copyPath, 777);
    copied.login(loginData(1000, 3));
    const auto* catchUp = copied.sent();
    ASSERT_NE(catchUp, nullptr);
    EXPECT_EQ(field(catchUp->form, "data"), coins(1020));
    const std::string found = field(catchUp->form, "found");
    Device original(path);
    std::string data = loginData(1020, 4);
    data.insert(data.find(",\"gamedata\""), ",\"applied_data\":" + field(catchUp->form, "data")
            + ",\"applied_base\":" + field(catchUp->form, "base") + ",\"applied_found\":" + found
            + ",\"applied_found_seq\":4"
            + R"(,"base_copy":{"gamedata":{"level":1,"jinbi":1000,"zuanshi":10}})");
    original.login(data);
    EXPECT_EQ(original.coins(), 1020);
    EXPECT_EQ(original.upload(), nullptr);
}

// A booking (-30) taken while a record (+50) waited, answered with a copy from before the
// booking (serial 9, 1050): the base holds the booking as the record leaves it (1020),
// and so does the base rebuilt from that copy after a salvage, so the later win (+80)
// goes up over another device's +360.
TEST_F(FoundStoreTest, ALostBaseRebuiltFromAnAnswersCopyHoldsTheBookingTakenMeanwhile)
{
    const std::string path = storeIn("data");
    {
        auto device = settled(path);
        device->earn(50);
        ASSERT_NE(device->upload(), nullptr);
        const NetReply refresh("booked", R"({"result":[{"status":1,"booked":{"gamedata":{"jinbi":-30}}}]})");
        ASSERT_TRUE(device->ledger.takeBooked(refresh.first()));
        device->link.requests.back().reply(NetState::Success, answer(4, 1050));
        EXPECT_EQ(device->coins(), 1020);
        EXPECT_EQ(device->upload(), nullptr);
        device->earn(80);
    }
    dropStoredBase(path);
    Device salvaged(path);
    std::string data = loginData(1380, 4, 10, 11);
    data.insert(data.size() - 3, R"(,"base_copy":{"gamedata":{"level":1,"jinbi":1050,"zuanshi":10}})");
    salvaged.login(data);
    EXPECT_EQ(salvaged.coins(), 1460);
    const auto* sent = salvaged.sent();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(field(sent->form, "data"), coins(1460));
    EXPECT_EQ(field(sent->form, "base"), coins(1380));
}

// An answer to a record the login settled since (it landed, and the login's copy holds
// another device's +300 besides) is not taken: the base stays the login's copy.
TEST_F(FoundStoreTest, AnAnswerToASettledRecordIsNotTaken)
{
    auto device = settled(storeIn("data"));
    device->earn(50);
    ASSERT_NE(device->upload(), nullptr);
    ScriptedLink::Reply late = device->link.requests.back().reply;
    device->login(loginData(1350, 4));
    EXPECT_EQ(device->coins(), 1350);
    late(NetState::Success, answer(4, 1050));
    EXPECT_EQ(device->coins(), 1350);
    EXPECT_EQ(device->upload(), nullptr);
}

// Found again before a login decided (a new machine id at every boot): the values as
// first found stay the ones the server may hold.
TEST_F(FoundStoreTest, AStoreFoundTwiceKeepsTheValuesItWasFirstFoundWith)
{
    const std::string original = storeIn("a");
    const std::string second = storeIn("b");
    const std::string third = storeIn("c");
    settled(original)->earn(120);
    copyStore(original, second);
    {
        Device once(second);
        once.earn(30);
    }
    fs::rename(second, third);
    Device twice(third, 777);
    twice.login(loginData(1320, 5));
    EXPECT_EQ(twice.coins(), 1350);
}

// Found (moved with an unsent +120), +40 played, then copied before any login: the copy
// (+7 since) and the store it came from (+30 since) both hold the +40. Whichever logs in
// first uploads under the shared id what it held at its last find, naming the values of
// each find; the other takes from that which of its own moments the server holds, so the
// +40 counts once and each store's own play once.
TEST_F(FoundStoreTest, AFoundStoreCopiedBeforeALoginCountsThePlayBetweenOnce)
{
    for (const bool copyFirst : {false, true}) {
        SCOPED_TRACE(copyFirst ? "copy logs in first" : "original logs in first");
        const std::string settledPath = storeIn(copyFirst ? "s2" : "s1");
        const std::string movedPath = storeIn(copyFirst ? "m2" : "m1");
        const std::string copyPath = storeIn(copyFirst ? "c2" : "c1");
        settled(settledPath)->earn(120);
        fs::rename(settledPath, movedPath);
        Device(movedPath).earn(40);
        copyStore(movedPath, copyPath);
        Device copied(copyPath, 777);
        copied.earn(7);
        Device original(movedPath, 555);
        original.earn(30);
        Device& first = copyFirst ? copied : original;
        Device& second = copyFirst ? original : copied;
        first.login(loginData(1000, 3));
        const auto* catchUp = first.sent();
        ASSERT_NE(catchUp, nullptr);
        EXPECT_EQ(field(catchUp->form, "uuid"), std::to_string(kDevice));
        EXPECT_EQ(field(catchUp->form, "data"), coins(copyFirst ? 1160 : 1120));
        EXPECT_EQ(field(catchUp->form, "base"), coins(1000));
        const std::string found = field(catchUp->form, "found");
        first.link.requests.back().reply(NetState::Success, answer(4, copyFirst ? 1160 : 1120));
        const auto* own = first.upload();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(field(own->form, "base"), coins(copyFirst ? 1160 : 1120));
        EXPECT_EQ(field(own->form, "data"), coins(copyFirst ? 1167 : 1190));
        const int server = copyFirst ? 1167 : 1190;
        std::string data = carriedData(server, 4, copyFirst ? 1160 : 1120, 1000);
        second.login(data.insert(data.find(",\"gamedata\""), ",\"applied_found\":" + found));
        EXPECT_EQ(second.coins(), 1000 + 120 + 40 + 30 + 7);
        EXPECT_NE(second.ledger.deviceId(), kDevice);
    }
}

// Found (moved with an unsent +120), a level won (+40), then copied; the original wins
// the next level (+30) and is moved again, so each store holds a second find past the
// first, the copy's at the level it was copied with. Whichever logs in first uploads
// what it held at its last find; the other takes the copy's find as on the server (the
// original went on through it), so the +40 counts once and each store's own play once.
TEST_F(FoundStoreTest, AFoundStoreCopiedAndFoundAgainCountsThePlayBeforeTheCopyOnce)
{
    for (const bool copyFirst : {false, true}) {
        SCOPED_TRACE(copyFirst ? "copy logs in first" : "original logs in first");
        const std::string settledPath = storeIn(copyFirst ? "s2" : "s1");
        const std::string movedPath = storeIn(copyFirst ? "m2" : "m1");
        const std::string againPath = storeIn(copyFirst ? "a2" : "a1");
        const std::string copyPath = storeIn(copyFirst ? "c2" : "c1");
        settled(settledPath)->earn(120);
        fs::rename(settledPath, movedPath);
        {
            Device won(movedPath);
            won.earn(40);
            won.store.setInt("level", 2);
        }
        copyStore(movedPath, copyPath);
        {
            Device wonAgain(movedPath);
            wonAgain.earn(30);
            wonAgain.store.setInt("level", 3);
        }
        fs::rename(movedPath, againPath);
        Device copied(copyPath, 777);
        copied.earn(7);
        Device original(againPath, 555);
        Device& first = copyFirst ? copied : original;
        Device& second = copyFirst ? original : copied;
        first.login(loginData(1000, 3));
        const auto* catchUp = first.sent();
        ASSERT_NE(catchUp, nullptr);
        const int caughtUp = copyFirst ? 1160 : 1190;
        EXPECT_EQ(field(catchUp->form, "uuid"), std::to_string(kDevice));
        const std::string found = field(catchUp->form, "found");
        const std::string data = field(catchUp->form, "data");
        const std::string base = field(catchUp->form, "base");
        first.link.requests.back().reply(NetState::Success, answer(4, caughtUp));
        // The copy's own +7 goes up under its new id.
        const int server = copyFirst ? caughtUp + 7 : caughtUp;
        if (const auto* own = first.upload()) {
            own->reply(NetState::Success, answer(1, server));
        }
        std::string login = loginData(server, 4);
        login.replace(login.find("\"level\":1"), 9, copyFirst ? "\"level\":2" : "\"level\":3");
        second.login(login.insert(login.find(",\"gamedata\""), ",\"applied_data\":" + data
                + ",\"applied_base\":" + base + ",\"applied_found\":" + found + ",\"applied_found_seq\":4"));
        EXPECT_EQ(second.coins(), 1000 + 120 + 40 + 30 + 7);
        EXPECT_EQ(first.coins(), copyFirst ? 1167 : 1190);
    }
}

// A copy of a store never found (its unsent +120), +30 played on it, then found again
// (moved): it logs in first and its catch-up carries up to its last find. The original
// (+40 since) takes of it only what it reached the first find from: the +120 and the
// copy's +30 count once, and its own +40. Its record's reply is lost: at its next login
// the id's last record is that record, which carried only its own +40.
TEST_F(FoundStoreTest, AnOriginalTakesOnlyTheFirstFindOfItsCopysCatchUp)
{
    const std::string original = storeIn("original");
    const std::string copy = storeIn("copy");
    const std::string moved = storeIn("moved");
    settled(original)->earn(120);
    copyStore(original, copy);
    Device(copy).earn(30);
    fs::rename(copy, moved);
    Device copied(moved, 777);
    copied.login(loginData(1000, 3));
    const auto* catchUp = copied.sent();
    ASSERT_NE(catchUp, nullptr);
    EXPECT_EQ(field(catchUp->form, "data"), coins(1150));
    EXPECT_EQ(field(catchUp->form, "base"), coins(1000));
    Device device(original);
    device.earn(40);
    std::string data = carriedData(1150, 4, 1150, 1000);
    device.login(data.insert(data.find(",\"gamedata\""), ",\"applied_found\":" + field(catchUp->form, "found")));
    EXPECT_EQ(device.coins(), 1190);
    const auto* sent = device.sent();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(field(sent->form, "uuid"), std::to_string(kDevice));
    EXPECT_EQ(field(sent->form, "data"), coins(1190));
    EXPECT_EQ(field(sent->form, "base"), coins(1150));
    const std::string named = field(catchUp->form, "found");
    const std::string seq = field(sent->form, "seq");
    Device again(original);
    data = carriedData(1190, std::stoi(seq), 1190, 1150);
    again.login(data.insert(data.find(",\"gamedata\""),
        ",\"applied_found\":" + named + ",\"applied_found_seq\":" + field(catchUp->form, "seq")));
    EXPECT_EQ(again.coins(), 1190);
    EXPECT_EQ(again.upload(), nullptr);
}

// Restored from its last good copy, +90 played, and copied to another device before any
// login. The original's login finds nothing of its id past its numbers, and its next
// record names the values it was restored with (once: the record after names none). The
// copy (+7 since) finds them named and takes what it was copied with as on the server:
// the +90 counts once.
TEST_F(FoundStoreTest, ACopyOfARestoredStoreCountsThePlayBeforeTheCopyOnce)
{
    const std::string path = storeIn("restored");
    const std::string copyPath = storeIn("copy");
    settled(path);
    copyStore(path, path + hostkit::KeyValueDefaults::kLastGoodSuffix);
    fs::remove(path);
    Device(path).earn(90);
    copyStore(path, copyPath);
    Device original(path);
    original.login(loginData(1000, 3));
    const auto* sent = original.sent();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(field(sent->form, "uuid"), std::to_string(kDevice));
    EXPECT_EQ(field(sent->form, "data"), coins(1090));
    const std::string found = field(sent->form, "found");
    // One moment: the values it was restored with.
    EXPECT_EQ(found.rfind("{\"1\":{", 0), 0u) << found;
    EXPECT_NE(found.find("\"jinbi\":1000"), std::string::npos) << found;
    EXPECT_EQ(found.find("\"2\":{"), std::string::npos) << found;
    sent->reply(NetState::Success, answer(4, 1090));
    original.earn(5);
    const auto* next = original.upload();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(field(next->form, "found"), "-");
    next->reply(NetState::Success, answer(5, 1095));
    Device copied(copyPath, 777);
    copied.earn(7);
    std::string data = carriedData(1095, 5, 1095, 1090);
    copied.login(data.insert(data.find(",\"gamedata\""), ",\"applied_found\":" + found));
    EXPECT_EQ(copied.coins(), 1000 + 90 + 5 + 7);
    EXPECT_NE(copied.ledger.deviceId(), kDevice);
}

// Play won (+50), the store copied to another device, and the original then restored
// from its last good copy made before it. The original logs in first and uploads its +5
// since, naming the find it was restored at; it may have won that level again, or the
// play may have brought coins alone. The copy went through that find, and no other store
// of the id had uploaded when the original named it: only that find is on the server, so
// the +50 goes up with the copy's play.
TEST_F(FoundStoreTest, ACopyWhoseOriginalWasRestoredToBeforeItUploadsWhatItWentThrough)
{
    enum class Road { AnotherDeviceWon, WonAgain, CoinsAlone };
    for (const Road road : {Road::AnotherDeviceWon, Road::WonAgain, Road::CoinsAlone}) {
        const int n = static_cast<int>(road);
        SCOPED_TRACE("road " + std::to_string(n));
        const bool wonAgain = road == Road::WonAgain;
        const std::string path = storeIn("original" + std::to_string(n));
        const std::string copyPath = storeIn("copy" + std::to_string(n));
        settled(path);
        copyStore(path, path + hostkit::KeyValueDefaults::kLastGoodSuffix);
        {
            Device won(path);
            won.earn(50);
            if (road != Road::CoinsAlone) {
                won.store.setInt("level", 2);
            }
        }
        copyStore(path, copyPath);
        fs::remove(path);
        Device original(path);
        original.login(loginData(1000, 3));
        // Its find is named at once, in a record carrying nothing.
        const auto* named = original.sent();
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(field(named->form, "data"), "{}");
        const std::string found = field(named->form, "found");
        EXPECT_NE(found.find("\"alone\":1"), std::string::npos) << found;
        named->reply(NetState::Success, answer(4, 1000));
        original.earn(5);
        if (wonAgain) {
            original.store.setInt("level", 2);
        }
        const auto* sent = original.upload();
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(field(sent->form, "found"), "-");
        sent->reply(NetState::Success, answer(5, 1005));
        Device copied(copyPath, 777);
        std::string data = loginData(1005, 5);
        if (road != Road::CoinsAlone) {
            data.replace(data.find("\"level\":1"), 9, "\"level\":2");
        }
        const std::string carried = wonAgain ? "{\"gamedata\":{\"level\":2,\"jinbi\":1005}}" : coins(1005);
        copied.login(data.insert(data.find(",\"gamedata\""), ",\"applied_data\":" + carried
                + ",\"applied_base\":" + coins(1000) + ",\"applied_found\":" + found));
        EXPECT_EQ(copied.coins(), 1055);
        if (road != Road::CoinsAlone) {
            EXPECT_EQ(copied.store.getInt("level", 0), 2);
        }
        const auto* own = copied.sent();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(field(own->form, "data"), "{\"gamedata\":{\"jinbi\":1055}}");
    }
}

// A level won (+50) and the store copied; the original uploads the win, then is restored
// from its last good copy made before it and names the find it was restored at, in a
// record carrying nothing. The server's copy holds the level the copy held when found:
// the win is on the server, though the id's last record never reached it, and counts once.
TEST_F(FoundStoreTest, ACopyWhoseOriginalUploadedItsWinBeforeItsRestoreCountsItOnce)
{
    const std::string path = storeIn("original");
    const std::string copyPath = storeIn("copy");
    settled(path);
    copyStore(path, path + hostkit::KeyValueDefaults::kLastGoodSuffix);
    const auto levelTwo = [](std::string data) {
        return data.replace(data.find("\"level\":1"), 9, "\"level\":2");
    };
    {
        Device won(path);
        won.earn(50);
        won.store.setInt("level", 2);
    }
    copyStore(path, copyPath);
    {
        Device won(path);
        won.login(loginData(1000, 3));
        const auto* sent = won.sent();
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(field(sent->form, "data"), "{\"gamedata\":{\"level\":2,\"jinbi\":1050}}");
        sent->reply(NetState::Success, answer(4, 1050));
    }
    fs::remove(path);
    Device restored(path);
    restored.login(levelTwo(loginData(1050, 4)));
    const auto* named = restored.sent();
    ASSERT_NE(named, nullptr);
    const std::string found = field(named->form, "found");
    EXPECT_EQ(found.find("\"alone\""), std::string::npos) << found;
    named->reply(NetState::Success, answer(5, 1050));
    Device copied(copyPath, 777);
    std::string data = levelTwo(loginData(1050, 5));
    copied.login(data.insert(data.find(",\"gamedata\""), ",\"applied_data\":{},\"applied_base\":{},"
            "\"applied_found\":" + found));
    EXPECT_EQ(copied.coins(), 1050);
    // Nothing of it goes up again.
    EXPECT_EQ(copied.upload(), nullptr);
}

// A store copied while a record (+120) waits for its answer. The copy logs in: the record
// goes again and its catch-up waits for it; it wins (+40) and is moved before the
// catch-up went. The original went on (+90). The copy's next login takes the values it
// was copied with, not those it was moved with, as on the server: its +40 goes up.
TEST_F(FoundStoreTest, ACopyMovedBeforeItsCatchUpWentKeepsTheValuesItWasCopiedWith)
{
    const std::string path = storeIn("original");
    const std::string copyPath = storeIn("copy");
    const std::string movedPath = storeIn("moved");
    {
        auto device = settled(path);
        device->earn(120);
        ASSERT_NE(device->upload(), nullptr); // its answer is lost
    }
    copyStore(path, copyPath);
    {
        Device copied(copyPath, 777);
        copied.login(loginData(1000, 3));
        ASSERT_NE(copied.sent(), nullptr); // the record again; its answer is lost too
        copied.earn(40);
    }
    fs::rename(copyPath, movedPath);
    Device moved(movedPath, 888);
    moved.login(carriedData(1210, 5, 1210, 1120));
    EXPECT_EQ(moved.coins(), 1250);
    const auto* own = moved.sent();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(field(own->form, "uuid"), "888");
    EXPECT_EQ(field(own->form, "data"), coins(1250));
}

// A store copied with an unsent +120; the original earns +30 more and gets a new machine
// id. The copy logs in first: its catch-up carries the +120, the moment it was copied at.
// The two finds hold the same progress; the stamps say the original went on through the
// copy's, so its +30 goes up.
TEST_F(FoundStoreTest, AnOriginalFoundAfterItsCopyUploadsItsPlaySinceTheCopy)
{
    const std::string path = storeIn("original");
    const std::string copyPath = storeIn("copy");
    settled(path)->earn(120);
    copyStore(path, copyPath);
    Device(path).earn(30);
    newMachineId(path);
    Device copied(copyPath, 777);
    copied.login(loginData(1000, 3));
    const auto* catchUp = copied.sent();
    ASSERT_NE(catchUp, nullptr);
    EXPECT_EQ(field(catchUp->form, "data"), coins(1120));
    const std::string found = field(catchUp->form, "found");
    EXPECT_NE(found.find("\"stamps\":{\"1\":\""), std::string::npos) << found;
    catchUp->reply(NetState::Success, answer(4, 1120));
    Device original(path, 555);
    std::string data = carriedData(1120, 4, 1120, 1000);
    original.login(data.insert(data.find(",\"gamedata\""),
        ",\"applied_found\":" + found + ",\"applied_found_seq\":4"));
    EXPECT_EQ(original.coins(), 1150);
    const auto* own = original.sent();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(field(own->form, "data"), coins(1150));
    EXPECT_EQ(field(own->form, "base"), coins(1120));
}

// A store copied to another device with an unsent +120; the copy wins (+50, level 2)
// and gets a new machine id, so it holds two finds; the original, moved, holds the first.
// The original logs in first: its catch-up names that find. The server lacks the level
// the copy held at its second find: that find is no copy of a store that went on, and
// the win goes up.
TEST_F(FoundStoreTest, ACopyFoundAgainWhoseOriginalNeverWonUploadsItsWin)
{
    const std::string path = storeIn("original");
    const std::string movedPath = storeIn("moved");
    const std::string copyPath = storeIn("copy");
    settled(path)->earn(120);
    copyStore(path, copyPath);
    {
        Device won(copyPath);
        won.earn(50);
        won.store.setInt("level", 2);
    }
    newMachineId(copyPath);
    fs::rename(path, movedPath);
    Device original(movedPath);
    original.login(loginData(1000, 3));
    const auto* catchUp = original.sent();
    ASSERT_NE(catchUp, nullptr);
    EXPECT_EQ(field(catchUp->form, "data"), coins(1120));
    const std::string found = field(catchUp->form, "found");
    Device copied(copyPath, 777);
    std::string data = carriedData(1120, 4, 1120, 1000);
    copied.login(data.insert(data.find(",\"gamedata\""), ",\"applied_found\":" + found));
    EXPECT_EQ(copied.coins(), 1170);
    const auto* own = copied.sent();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(field(own->form, "uuid"), "777");
    EXPECT_EQ(field(own->form, "data"), "{\"gamedata\":{\"level\":2,\"jinbi\":1170}}");
    EXPECT_EQ(field(own->form, "base"), "{\"gamedata\":{\"level\":1,\"jinbi\":1120}}");
}

// Settled at level 2, restored from its last good copy and moved before a login. The id's
// records went on (a +10 at level 1) after naming an older find of its own (900, level 1):
// that find holds less progress than the restored one, yet this store is no copy of one
// restored to before it; it went on from that find itself, so nothing of it counts again.
TEST_F(FoundStoreTest, AStoreRestoredAndMovedTakesNoOlderFindOfItsOwnAsTheServers)
{
    const std::string path = storeIn("restored");
    {
        Device device(path, kDevice);
        device.store.setInt("jinbi", 1000);
        device.store.setInt("level", 2);
        device.store.setInt("sync_seq", 3);
        device.login(loginData(1000, 3));
    }
    copyStore(path, path + hostkit::KeyValueDefaults::kLastGoodSuffix);
    fs::remove(path);
    Device(path).earn(0);
    const std::string moved = storeIn("moved");
    fs::remove(moved);
    fs::rename(path, moved);
    Device device(moved, 777);
    std::string data = carriedData(1010, 5, 1010, 1000);
    data.insert(data.find(",\"gamedata\""), R"(,"applied_found":{"1":{"gamedata":{"level":1,"jinbi":900}}})");
    device.login(data);
    EXPECT_EQ(device.coins(), 1010);
    const auto* sent = device.sent();
    if (sent != nullptr) {
        EXPECT_EQ(field(sent->form, "data").find("\"jinbi\""), std::string::npos) << field(sent->form, "data");
    }
}

// Settled at 1000, +120 uploaded (4), then lost and restored from the copy made before;
// +40 offline and the store copied. The copy logs in first: the id went past its numbers,
// so it goes on under its own id with the +40 and names its two finds for the id it left.
// The original then learns from them that the +40 went up with the copy's later find.
TEST_F(FoundStoreTest, ACopyOfARestoredStoreUnderItsOwnIdNamesItsFindsForTheOriginal)
{
    const std::string path = storeIn("original");
    const std::string copyPath = storeIn("copy");
    settled(path);
    copyStore(path, path + hostkit::KeyValueDefaults::kLastGoodSuffix);
    {
        Device device(path);
        device.earn(120);
        device.login(loginData(1000, 3));
        const auto* sent = device.sent();
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(field(sent->form, "seq"), "4");
        sent->reply(NetState::Success, answer(4, 1120));
    }
    fs::remove(path);
    Device(path).earn(40);
    copyStore(path, copyPath);
    Device copied(copyPath, 777);
    copied.login(carriedData(1120, 4, 1120, 1000));
    EXPECT_EQ(copied.coins(), 1160);
    const auto* own = copied.sent();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(field(own->form, "uuid"), "777");
    EXPECT_EQ(field(own->form, "olduuid"), std::to_string(kDevice));
    EXPECT_EQ(field(own->form, "data"), coins(1160));
    EXPECT_EQ(field(own->form, "base"), coins(1120));
    const std::string found = field(own->form, "found");
    EXPECT_NE(found.find("\"1\":{"), std::string::npos) << found;
    EXPECT_NE(found.find("\"2\":{"), std::string::npos) << found;
    EXPECT_NE(found.find("\"jinbi\":1040"), std::string::npos) << found;
    own->reply(NetState::Success, answer(1, 1160));
    Device original(path);
    std::string data = carriedData(1160, 4, 1120, 1000);
    original.login(data.insert(data.find(",\"gamedata\""), ",\"applied_found\":" + found));
    EXPECT_EQ(original.coins(), 1160);
    EXPECT_EQ(original.upload(), nullptr);
}

// Restored, +30 played offline, and restored again from a copy made before any login:
// the lost store had uploaded its +120 and +200 (to 5), so the values first restored
// are on the server and the +30, which only this store held, goes up.
TEST_F(FoundStoreTest, AStoreRestoredTwiceBeforeALoginKeepsItsPlayBetween)
{
    const std::string path = storeIn("data");
    restoredWithPlay(path);
    fs::remove(path);
    Device twice(path);
    EXPECT_EQ(twice.coins(), 1150);
    twice.login(loginData(1320, 5));
    EXPECT_EQ(twice.coins(), 1350);
    const auto* sent = twice.sent();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(field(sent->form, "data"), coins(1350));
    EXPECT_EQ(field(sent->form, "base"), coins(1320));
}

// The login that settles a restored store makes its last good copy anew, before the +30
// goes up: restored from it after that upload landed, the +30 counts once.
TEST_F(FoundStoreTest, ALoginThatSettlesARestoredStoreMakesItsCopyAnew)
{
    const std::string path = storeIn("data");
    restoredWithPlay(path); // its copy made while the restore is unsettled
    {
        Device once(path);
        once.login(loginData(1320, 5));
        const auto* sent = once.sent();
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(field(sent->form, "seq"), "6");
        sent->reply(NetState::Success, answer(6, 1350));
    }
    fs::remove(path);
    Device again(path);
    EXPECT_EQ(again.coins(), 1350);
    again.login(loginData(1350, 6));
    EXPECT_EQ(again.coins(), 1350);
    EXPECT_EQ(again.upload(), nullptr);
}

// A running copy whose login comes first (the server holds no upload of the shared id
// past its numbers): under that id it uploads only the unsent +120 it was copied with;
// its own +30 since goes up under a new id that names the one it left. Another store's
// record under the catch-up's number (its original, which held the +120 too, uploaded
// first) takes the catch-up's place.
TEST_F(FoundStoreTest, ACopyLoggingInFirstSharesOnlyWhatItWasCopiedWith)
{
    for (const bool overtaken : {false, true}) {
        SCOPED_TRACE(overtaken ? "original uploaded first" : "catch-up answered");
        const std::string original = storeIn(overtaken ? "o2" : "o1");
        const std::string copy = storeIn(overtaken ? "c2" : "c1");
        settled(original)->earn(120);
        copyStore(original, copy);
        Device copied(copy, 777);
        copied.earn(30);
        copied.login(loginData(1000, 3));
        EXPECT_EQ(copied.coins(), 1150);
        const auto* catchUp = copied.sent();
        ASSERT_NE(catchUp, nullptr);
        EXPECT_EQ(field(catchUp->form, "uuid"), std::to_string(kDevice));
        EXPECT_EQ(field(catchUp->form, "seq"), "4");
        EXPECT_EQ(field(catchUp->form, "data"), coins(1120));
        EXPECT_EQ(field(catchUp->form, "base"), coins(1000));
        if (overtaken) {
            copied.link.requests.back().reply(NetState::Success,
                "{\"result\":[{\"status\":3,\"message\":\"\",\"applied\":4}]}");
        } else {
            copied.link.requests.back().reply(NetState::Success, answer(4, 1120));
        }
        EXPECT_EQ(copied.coins(), 1150);
        EXPECT_EQ(copied.ledger.deviceId(), 777);
        const auto* own = overtaken ? copied.sent() : copied.upload();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(field(own->form, "uuid"), "777");
        EXPECT_EQ(field(own->form, "olduuid"), std::to_string(kDevice));
        EXPECT_EQ(field(own->form, "seq"), "1");
        EXPECT_EQ(field(own->form, "data"), coins(1150));
        EXPECT_EQ(field(own->form, "base"), coins(1120));
    }
}

// A store whose base a salvage lost (its values as they stood, +50 unsent), copied to
// another device before any login; +70 played on the copy. The copy's login finds the
// server's copy is the lost base: like any copy it shares under the id only the +50 it
// was copied with, then goes on under its own, so the original, which keeps that id,
// counts the +50 once and the copy's +70 is not its own.
TEST_F(FoundStoreTest, ACopyOfAStoreThatLostItsBaseLeavesTheSharedId)
{
    const std::string original = storeIn("salvaged");
    const std::string copy = storeIn("copy");
    settled(original)->earn(50);
    dropStoredBase(original);
    copyStore(original, copy);
    Device copied(copy, 777);
    copied.earn(70);
    copied.login(loginData(1000, 3));
    const auto* catchUp = copied.sent();
    ASSERT_NE(catchUp, nullptr);
    EXPECT_EQ(field(catchUp->form, "uuid"), std::to_string(kDevice));
    EXPECT_EQ(field(catchUp->form, "data"), coins(1050));
    EXPECT_EQ(field(catchUp->form, "base"), coins(1000));
    const std::string found = field(catchUp->form, "found");
    catchUp->reply(NetState::Success, answer(4, 1050));
    const auto* own = copied.upload();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(field(own->form, "uuid"), "777");
    EXPECT_EQ(field(own->form, "olduuid"), std::to_string(kDevice));
    EXPECT_EQ(field(own->form, "data"), coins(1120));
    EXPECT_EQ(field(own->form, "base"), coins(1050));
    Device device(original);
    std::string data = carriedData(1120, 4, 1050, 1000);
    device.login(data.insert(data.find(",\"gamedata\""), ",\"applied_found\":" + found));
    EXPECT_EQ(device.coins(), 1120);
    EXPECT_EQ(device.upload(), nullptr);
    EXPECT_EQ(device.ledger.deviceId(), kDevice);
}

// The original of such a copy (vouched: it never learns it was copied) held the same
// unsent +120 and earned +40 since; the server holds the copy's +120 and another
// device's +300. What the id's last record carried is a past moment of its own: only the
// +40 counts, whether the server went past its numbers or took the number of its own
// waiting record (refused while the copy held the session). Its own record landed
// changes nothing.
TEST_F(FoundStoreTest, AnOriginalWhoseCopyUploadedFirstCountsOnlyItsPlaySince)
{
    struct Case {
        const char* name;
        bool ownRecord;
        int sent;
        int server;
    };
    for (const Case& c : {Case{"past its numbers", false, 1120, 1420}, Case{"its number taken", true, 1120, 1420},
             Case{"its own record landed", true, 1160, 1460}}) {
        SCOPED_TRACE(c.name);
        auto device = settled(storeIn(c.name));
        device->earn(120);
        device->earn(40);
        if (c.ownRecord) {
            ASSERT_NE(device->upload(), nullptr);
            EXPECT_EQ(field(device->link.requests.back().form, "seq"), "4");
            if (c.sent == 1160) {
                device->link.requests.back().reply(NetState::Failed, "");
            } else {
                device->link.requests.back().reply(NetState::Success, "{\"result\":[{\"status\":0,\"message\":\"\"}]}");
            }
        }
        device->login(carriedData(c.server, 4, c.sent, 1000));
        EXPECT_EQ(device->coins(), 1460);
        const auto* sent = device->sent();
        if (c.sent == 1160) {
            EXPECT_EQ(sent, nullptr);
            continue;
        }
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(field(sent->form, "uuid"), std::to_string(kDevice));
        EXPECT_EQ(field(sent->form, "seq"), "5");
        EXPECT_EQ(field(sent->form, "data"), coins(1460));
        EXPECT_EQ(field(sent->form, "base"), coins(1420));
    }
}

// A store without an account copied with its +120, +30 played on the copy, which then
// registers a new account: its catch-up under the shared id carries all of its play over
// a new player's values and names the find, so a server that saw the id's play join
// another account first can leave out of it what the play up to that find brought.
TEST_F(FoundStoreTest, ACopyWithoutAccountRegisteringCarriesAllItsPlayInItsCatchUp)
{
    const std::string original = storeIn("original");
    const std::string copy = storeIn("copy");
    copiedWithoutAccount(original, copy);
    Device copied(copy, 777);
    copied.earn(30);
    copied.ledger.setLoginUserId(kUser);
    copied.ledger.login(true, false, true);
    ASSERT_EQ(copied.link.requests.back().path, "user/newdata.lua");
    copied.link.requests.back().reply(NetState::Success, loginData(0, 0));
    EXPECT_EQ(copied.coins(), 150);
    const auto* catchUp = copied.sent();
    ASSERT_NE(catchUp, nullptr);
    EXPECT_EQ(field(catchUp->form, "uuid"), std::to_string(kDevice));
    EXPECT_EQ(field(catchUp->form, "data"), coins(150));
    EXPECT_EQ(field(catchUp->form, "base"), coins(0));
    const std::string found = field(catchUp->form, "found");
    // The find named is the values it was copied with.
    EXPECT_NE(found.find("\"1\":{"), std::string::npos);
    EXPECT_NE(found.find("\"jinbi\":120,"), std::string::npos);
    EXPECT_EQ(found.find("\"jinbi\":150,"), std::string::npos);
    catchUp->reply(NetState::Success, answer(1, 150));
    EXPECT_EQ(copied.ledger.deviceId(), 777);
    EXPECT_EQ(copied.upload(), nullptr);
}

// A store that held no account, copied with its offline +120: the copy joins first (its
// record carries the +120 over a new player's values), then the original joins with +15
// more: the +120 joins once.
TEST_F(FoundStoreTest, AStoreWithoutAccountWhoseCopyJoinedFirstJoinsOnlyItsPlaySince)
{
    const std::string original = storeIn("original");
    const std::string copy = storeIn("copy");
    copiedWithoutAccount(original, copy);
    {
        Device copied(copy, 777);
        copied.login(loginData(900, 0), true);
        EXPECT_EQ(copied.coins(), 1020);
        const auto* catchUp = copied.sent();
        ASSERT_NE(catchUp, nullptr);
        EXPECT_EQ(field(catchUp->form, "uuid"), std::to_string(kDevice));
        EXPECT_EQ(field(catchUp->form, "data"), coins(120));
        EXPECT_EQ(field(catchUp->form, "base"), coins(0));
    }
    Device joining(original);
    joining.earn(15);
    joining.login(carriedData(1020, 1, 120, 0), true);
    EXPECT_EQ(joining.coins(), 1035);
    const auto* sent = joining.sent();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(field(sent->form, "data"), coins(1035));
    EXPECT_EQ(field(sent->form, "base"), coins(1020));
}

} // namespace
