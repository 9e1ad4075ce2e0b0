#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/net/NetReply.h"
#include "game/player/FileLedgerStore.h"
#include "game/player/PlayerLedger.h"
#include "tests/support/RefusingStore.h"
#include "tests/support/TempDir.h"
#include "tests/unit/game/player/LedgerTestSupport.h"

namespace {

const char* const kUpload = PlayerLedger::kUploadPath;
const char* const kData = "user/data.lua";

// The decoded value of one field of a form; "<none>" when it is missing.
std::string field(const std::string& form, const std::string& name)
{
    size_t start = 0;
    while (start <= form.size()) {
        const size_t end = std::min(form.find('&', start), form.size());
        const std::string part = form.substr(start, end - start);
        if (part.compare(0, name.size() + 1, name + "=") == 0) {
            const std::string encoded = part.substr(name.size() + 1);
            int length = 0;
            char* decoded = curl_easy_unescape(nullptr, encoded.data(), static_cast<int>(encoded.size()), &length);
            const std::string text(decoded, static_cast<size_t>(length));
            curl_free(decoded);
            return text;
        }
        start = end + 1;
    }
    return "<none>";
}

// Login data: top-level members (serial, applied, ...) and the server's coins and props.
std::string loginData(const std::string& extra, int jinbi, int prop2 = 1)
{
    return R"({"result":[{"status":1,"message":"",)" + extra + R"("gamedata":{"jinbi":)" + std::to_string(jinbi)
        + R"(,"zuanshi":10},"daoju":{"2":)" + std::to_string(prop2) + "}}]}";
}

// An upload's answer: status 1, the serial and the merged copy.
std::string answer(const std::string& seq, int serial, int jinbi, int prop2 = 1)
{
    return R"({"result":[{"status":1,"serial":)" + std::to_string(serial) + R"(,"seq":)" + seq
        + R"(,"copy":{"gamedata":{"jinbi":)" + std::to_string(jinbi) + R"(,"zuanshi":10},"daoju":{"2":)"
        + std::to_string(prop2) + "}}}]}";
}

// One device: a ledger over its own store file, the scripted link and the values model.
// kill() drops them all and starts again on the same file.
class PlayerLedgerTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    void start()
    {
        store = std::make_unique<FileLedgerStore>(dir.file(storeFile));
        values = std::make_unique<ledgertest::ModelValues>(*store);
        ledger = std::make_unique<PlayerLedger>(*store, link, *values);
        PlayerLedger::Hooks hooks;
        hooks.uploadRejected = [this](const std::string& message) { rejected.push_back(message); };
        ledger->setHooks(hooks);
        ledger->open([this] { return ++draws; });
    }
    void kill()
    {
        ledger.reset();
        values.reset();
        store.reset();
        link.requests.clear();
        start();
    }
    // Player 7 logs in (not for the first time) and the data request is answered.
    void logIn(const std::string& data, int account = 7, bool anotherPlayer = false)
    {
        ledger->setLoginUserId(account);
        ledger->login(false, anotherPlayer);
        link.answer(kData, data);
    }
    // Answers the data request of account's login, whichever came later.
    void answerLoginOf(int account, const std::string& data)
    {
        for (ledgertest::ScriptedLink::Request& request : link.requests) {
            if (request.path == kData && field(request.form, "userID") == std::to_string(account) && request.reply) {
                const LedgerLink::Reply reply = std::move(request.reply);
                request.reply = nullptr;
                reply(NetState::Success, data);
                return;
            }
        }
        ADD_FAILURE() << "no login of player " << account << " waits for its data";
    }
    std::string lastUpload(const std::string& name)
    {
        const ledgertest::ScriptedLink::Request* request = link.last(kUpload);
        return request != nullptr ? field(request->form, name) : "<none>";
    }

    testfiles::TempDir dir;
    std::string storeFile = "UserDefaults.sqlite";
    ledgertest::ScriptedLink link;
    std::unique_ptr<FileLedgerStore> store;
    std::unique_ptr<ledgertest::ModelValues> values;
    std::unique_ptr<PlayerLedger> ledger;
    std::vector<std::string> rejected;
    int draws = 1000;
};

} // namespace

// A login names an account: its user id, name and password are stored with its values
// and base when its data arrives, in one batch; until then (its data never came, or the
// store refused it) the device is the account it was, and the next start logs in as it.
TEST_F(PlayerLedgerTest, AnAccountIsStoredWithItsDataInOneBatch)
{
    ledger->setLoginAccount(7, "alice", "pw-alice");
    ledger->login(false);
    link.answer(kData, loginData(R"("serial":1,)", 100));
    ASSERT_EQ(store->getString(PlayerLedger::kNameKey, ""), "alice");

    // Player 8's login was accepted; its data never comes.
    ledger->setLoginAccount(8, "bob", "pw-bob");
    ledger->login(false, true);
    kill();
    EXPECT_EQ(ledger->heldAccount(), 7);
    EXPECT_EQ(ledger->userId(), 7);
    EXPECT_EQ(store->getString(PlayerLedger::kNameKey, ""), "alice");
    EXPECT_EQ(store->getString(PlayerLedger::kPasswordKey, ""), "pw-alice");

    // Again, and the store refuses the batch of its data.
    ledger->setLoginAccount(8, "bob", "pw-bob");
    ledger->login(false, true);
    {
        testsupport::RefusingStore refusing(1, store->path());
        ASSERT_TRUE(refusing.ready());
        link.answer(kData, loginData(R"("serial":1,)", 900));
    }
    EXPECT_EQ(values->jinbi, 100) << "memory is the store again";
    EXPECT_EQ(store->getInt("jinbi", 0), 100);
    EXPECT_EQ(store->getInt("userID", 0), 7);
    EXPECT_EQ(store->getString(PlayerLedger::kNameKey, ""), "alice");
    values->addJinbi(1);
    ledger->tick(5);
    EXPECT_EQ(link.count(kUpload), 0u) << "player 7's values never go up as player 8's";

    // Its data arrives: all of it at once.
    ledger->login(false, true);
    link.answer(kData, loginData(R"("serial":1,)", 900));
    EXPECT_EQ(values->jinbi, 900);
    EXPECT_EQ(store->getInt("userID", 0), 8);
    EXPECT_EQ(store->getInt("sync_user", 0), 8);
    EXPECT_EQ(store->getString(PlayerLedger::kNameKey, ""), "bob");
    EXPECT_EQ(store->getString(PlayerLedger::kPasswordKey, ""), "pw-bob");
}

// The login's merge is refused by the store: memory is the store again before anything
// goes up, so the next upload carries this device's own change only, from the stored base.
TEST_F(PlayerLedgerTest, ARefusedLoginMergeLeavesMemoryAsTheStore)
{
    logIn(loginData(R"("serial":1,)", 100, 2));
    link.isOnline = false;
    values->addJinbi(20);
    link.isOnline = true;
    // Another device used a prop since: the server holds 3... of what this device holds 2.
    ledger->login(false);
    {
        testsupport::RefusingStore refusing(1, store->path());
        ASSERT_TRUE(refusing.ready());
        // Offline for the moment: the upload the login starts waits for the store.
        link.isOnline = false;
        link.answer(kData, loginData(R"("serial":2,)", 100, 3));
        link.isOnline = true;
    }
    EXPECT_EQ(values->daoju[2], 2);
    EXPECT_EQ(values->jinbi, 120);
    ledger->tick(2);
    ASSERT_EQ(link.count(kUpload), 1u);
    EXPECT_EQ(lastUpload("data"), R"({"gamedata":{"jinbi":120}})");
    EXPECT_EQ(lastUpload("base"), R"({"gamedata":{"jinbi":100}})");
}

// A paid path's booking (the market's refresh, 5 diamonds) for the account a device that
// played without one logs in to, before that account's data is stored here (the store
// refused its batch, or the data is on its way, read after the booking): the account's
// copy brings the booking, and only what the device played joins it. Paid once.
TEST_F(PlayerLedgerTest, ABookingBeforeTheAccountsDataIsPaidOnce)
{
    const std::string data = R"({"result":[{"status":1,"serial":3,"gamedata":{"jinbi":100,"zuanshi":5}}]})";
    const NetReply refresh("booked", R"({"result":[{"status":1,"booked":{"gamedata":{"zuanshi":-5}}}]})");
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "the login's data refused by the store" : "the login's data on its way");
        values->addJinbi(30);
        ledger->setLoginAccount(7, "alice", "pw-alice");
        ledger->login(false, false, true);
        if (refused) {
            testsupport::RefusingStore refusing(1, store->path());
            ASSERT_TRUE(refusing.ready());
            link.answer(kData, data);
        }
        ASSERT_EQ(ledger->heldAccount(), 0);
        EXPECT_TRUE(ledger->takeBooked(refresh.first()));
        if (refused) {
            ledger->login(false, false, true);
        }
        link.answer(kData, data);
        EXPECT_EQ(ledger->heldAccount(), 7);
        EXPECT_EQ(values->zuanshi, 5);
        EXPECT_EQ(values->jinbi, 130);
        ASSERT_EQ(link.count(kUpload), 1u);
        EXPECT_EQ(lastUpload("data"), R"({"gamedata":{"jinbi":130}})");
        EXPECT_EQ(lastUpload("base"), R"({"gamedata":{"jinbi":100}})");
        storeFile = "second.sqlite";
        kill();
    }
}

// A booking's answer overtaken by an upload's (the refresh's reply held back past the
// next request): the upload's copy, of a later serial, holds the booking already, so it
// is not taken again; a booking after that copy is.
TEST_F(PlayerLedgerTest, ABookingAnswerOvertakenByALaterCopyIsTakenOnce)
{
    struct Case {
        int bookingSerial;
        int zuanshi;
    };
    for (const Case& c : {Case{5, 5}, Case{7, 0}}) {
        SCOPED_TRACE("booking of serial " + std::to_string(c.bookingSerial));
        logIn(loginData(R"("serial":4,)", 150));
        values->addJinbi(50);
        ledger->tick(1);
        ASSERT_EQ(link.count(kUpload), 1u);
        // The refresh was booked (serial 5) before the upload landed (serial 6).
        link.answer(kUpload, R"({"result":[{"status":1,"serial":6,"seq":)" + lastUpload("seq")
                + R"(,"copy":{"gamedata":{"jinbi":200,"zuanshi":5},"daoju":{"2":1}}}]})");
        ASSERT_EQ(values->zuanshi, 5);
        const NetReply refresh("booked", R"({"result":[{"status":1,"serial":)" + std::to_string(c.bookingSerial)
                + R"(,"booked":{"gamedata":{"zuanshi":-5}}}]})");
        EXPECT_TRUE(ledger->takeBooked(refresh.first()));
        EXPECT_EQ(values->zuanshi, c.zuanshi);
        values->addJinbi(1);
        ledger->tick(3);
        ASSERT_EQ(link.count(kUpload), 2u);
        EXPECT_EQ(lastUpload("data"), R"({"gamedata":{"jinbi":201}})") << "the diamonds stand as on the server";
        storeFile = "second" + std::to_string(c.bookingSerial) + ".sqlite";
        kill();
    }
}

// Login data the server read before it applied an upload, arriving after that upload's
// answer, is older than the device's base: it never rewinds the device.
TEST_F(PlayerLedgerTest, LoginDataOlderThanTheLastAnswerChangesNothing)
{
    logIn(loginData(R"("serial":4,)", 150));
    values->addJinbi(50);
    ledger->tick(1);
    ASSERT_EQ(link.count(kUpload), 1u);
    ledger->login(false);
    link.answer(kUpload, answer(lastUpload("seq"), 5, 200));
    link.answer(kData, loginData(R"("serial":4,"applied":0,)", 150));
    EXPECT_EQ(values->jinbi, 200);
    EXPECT_EQ(store->getInt("sync_serial", 0), 5);
    ledger->tick(3);
    EXPECT_EQ(link.count(kUpload), 1u) << "nothing is left to upload";
}

// An upload refused for an ended session (the account logged in on another device): its
// record waits for this account's next login here, which counts it once whether the
// server applied it on a try whose reply was lost or never did.
TEST_F(PlayerLedgerTest, ARecordRefusedForAnEndedSessionWaitsForTheNextLogin)
{
    for (const bool landed : {true, false}) {
        SCOPED_TRACE(landed ? "applied on a try whose reply was lost" : "never applied");
        logIn(loginData(R"("serial":1,)", 100));
        values->addJinbi(120);
        ledger->tick(1);
        const std::string seq = lastUpload("seq");
        const std::string record = link.last(kUpload)->form;
        link.answer(kUpload, "", NetState::Failed);
        ledger->tick(2);
        ASSERT_EQ(link.count(kUpload), 2u);
        link.answer(kUpload, R"({"result":[{"status":0,"message":"账号已在其他设备登录"}]})");
        EXPECT_EQ(rejected, std::vector<std::string>{"账号已在其他设备登录"});
        EXPECT_EQ(ledger->pendingSeq(), std::stoi(seq));
        kill();
        logIn(loginData(R"("serial":3,"applied":)" + (landed ? seq : "0") + ",", landed ? 220 : 100));
        if (!landed) {
            ASSERT_EQ(link.count(kUpload), 1u);
            EXPECT_EQ(link.last(kUpload)->form, record) << "it goes again unchanged";
            link.answer(kUpload, answer(seq, 4, 220));
        }
        EXPECT_EQ(values->jinbi, 220);
        const size_t sent = link.count(kUpload);
        ledger->tick(3);
        EXPECT_EQ(link.count(kUpload), sent) << "nothing is left to upload: " << lastUpload("data");
        rejected.clear();
        store->setInt("sync_serial", -1);
        kill();
    }
}

// A map chest claimed here and on another device, this claim's record refused for the
// ended session: at the next login the server holds the other claim. The login gives this
// claim's reward back, and the record, resent, is one the server gives it back for too:
// the device expects the server's copy to hold the reward once, and nothing goes up.
TEST_F(PlayerLedgerTest, AResentChestClaimTheServerHoldsPaysOnce)
{
    values->rewards = {{{"gamedata", "zuanshi", 5}}};
    const auto copy = [](int zuanshi, int chest) {
        return R"("gamedata":{"jinbi":100,"zuanshi":)" + std::to_string(zuanshi) + R"(,"baoxiang1":)"
            + std::to_string(chest) + "}";
    };
    logIn(R"({"result":[{"status":1,"serial":1,)" + copy(10, ProgressMerge::kChestReady) + "}]}");
    values->chest = ProgressMerge::kChestClaimed;
    values->addBooked("gamedata", "zuanshi", 5);
    ledger->tick(1);
    ASSERT_EQ(link.count(kUpload), 1u);
    const std::string seq = lastUpload("seq");
    link.answer(kUpload, R"({"result":[{"status":0,"message":"账号已在其他设备登录"}]})");

    // The other device claimed it and uploaded; this record never landed.
    logIn(R"({"result":[{"status":1,"serial":2,"applied":0,)" + copy(15, ProgressMerge::kChestClaimed) + "}]}");
    ASSERT_EQ(link.count(kUpload), 2u);
    EXPECT_EQ(lastUpload("seq"), seq) << "the record goes again";
    EXPECT_EQ(values->zuanshi, 15);
    link.answer(kUpload, R"({"result":[{"status":1,"serial":3,"seq":)" + seq + ",\"copy\":{"
            + copy(15, ProgressMerge::kChestClaimed) + "}}]}");
    EXPECT_EQ(values->zuanshi, 15) << "the reward counts once";
    ledger->tick(3);
    EXPECT_EQ(link.count(kUpload), 2u) << "nothing is left to upload: " << lastUpload("data");
}

// A switch to another account keeps the previous account's waiting record: its next login
// here sends it, under the next number the server expects of this device, counted once.
TEST_F(PlayerLedgerTest, AnAccountSwitchKeepsThePreviousAccountsWaitingRecord)
{
    logIn(loginData(R"("serial":1,)", 100));
    values->addJinbi(120);
    ledger->tick(1);
    const std::string data = lastUpload("data");
    const std::string base = lastUpload("base");
    link.answer(kUpload, "", NetState::Failed); // never applied

    logIn(loginData(R"("serial":1,"applied":0,"previous_applied":0,)", 500), 8, true);
    EXPECT_EQ(values->jinbi, 500);
    values->addJinbi(5);
    ledger->tick(3);
    EXPECT_EQ(lastUpload("userID"), "8");
    EXPECT_EQ(lastUpload("seq"), "1") << "player 8's numbers of this device start from the server's";
    link.answer(kUpload, answer("1", 2, 505));

    logIn(loginData(R"("serial":1,"applied":0,)", 100), 7, true);
    EXPECT_EQ(lastUpload("userID"), "7");
    EXPECT_EQ(lastUpload("seq"), "1");
    EXPECT_EQ(lastUpload("data"), data);
    EXPECT_EQ(lastUpload("base"), base);
    link.answer(kUpload, answer("1", 2, 220));
    EXPECT_EQ(values->jinbi, 220);
    const size_t sent = link.count(kUpload);
    ledger->tick(3);
    EXPECT_EQ(link.count(kUpload), sent) << "nothing is left to upload: " << lastUpload("data");
}

// The new account's login says the server applied player 7's number 1 of this device: a
// copy of the store may have sent that number, so the record is kept all the same. 7's
// next login tells by what the id's record carried: this one (it landed: nothing goes), or
// the copy's +50 (only the rest of this one's +120 goes, under the next number).
TEST_F(PlayerLedgerTest, AKeptRecordWhoseNumberACopyTookGoesUpOverWhatItCarried)
{
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "its own record" : "a copy's record");
        storeFile = own ? "own.sqlite" : "copy.sqlite";
        kill();
        logIn(loginData(R"("serial":1,)", 100));
        values->addJinbi(120);
        ledger->tick(1);
        ASSERT_EQ(lastUpload("seq"), "1");
        link.answer(kUpload, "", NetState::Failed);

        logIn(loginData(R"("serial":1,"applied":0,"previous_applied":1,)", 500), 8, true);
        const size_t sent = link.count(kUpload);
        const std::string carried = own ? R"("applied_data":{"gamedata":{"jinbi":220}},)"
                                        : R"("applied_data":{"gamedata":{"jinbi":150}},)";
        logIn(loginData(R"("serial":2,"applied":1,)" + carried + R"("applied_base":{"gamedata":{"jinbi":100}},)",
                  own ? 220 : 150),
            7, true);
        if (own) {
            EXPECT_EQ(link.count(kUpload), sent) << "counted once: " << lastUpload("data");
            EXPECT_EQ(values->jinbi, 220);
            continue;
        }
        ASSERT_EQ(link.count(kUpload), sent + 1);
        EXPECT_EQ(lastUpload("userID"), "7");
        EXPECT_EQ(lastUpload("seq"), "2");
        EXPECT_EQ(lastUpload("data"), R"({"gamedata":{"jinbi":220}})");
        EXPECT_EQ(lastUpload("base"), R"({"gamedata":{"jinbi":150}})");
        link.answer(kUpload, answer("2", 3, 220));
        EXPECT_EQ(values->jinbi, 220);
        EXPECT_EQ(ledger->pendingSeq(), 0);
    }
}

// The store takes a new device id while player 7's record is kept (another store uploads
// under its old one): 7's next login names the new id, which the server numbers and checks
// the session by, and asks whether the old id's uploads hold the record. Not there, it goes
// under the new id as that id's next number; there (it landed after the switch), it counts
// once and nothing goes. Where the old id's record under its number is another's (the
// store that id stayed with, restored to before this record was made, said its find
// there), it goes again too.
TEST_F(PlayerLedgerTest, AKeptRecordGoesUnderTheIdTheLoginNamed)
{
    struct Case {
        const char* name;
        bool landed;
        bool another; // the old id's record under its number carried another's values
    };
    for (const Case& c : {Case{"lost", false, false}, Case{"landed", true, false},
             Case{"number taken by another store", true, true}}) {
        SCOPED_TRACE(c.name);
        storeFile = std::string(c.name) + ".sqlite";
        draws = 1000;
        kill();
        logIn(loginData(R"("serial":1,)", 100));
        values->addJinbi(120);
        ledger->tick(1);
        ASSERT_EQ(lastUpload("uuid"), "1001");
        const std::string data = lastUpload("data");
        const std::string base = lastUpload("base");
        link.answer(kUpload, "", NetState::Failed);

        logIn(loginData(R"("serial":1,"applied":0,"previous_applied":0,)", 500), 8, true);
        values->addJinbi(5);
        ledger->tick(3);
        link.answer(kUpload, R"({"result":[{"status":3,"message":"","applied":1}]})");
        ASSERT_EQ(lastUpload("uuid"), "1002");
        link.answer(kUpload, answer("1", 2, 505));
        const size_t sent = link.count(kUpload);

        std::string kept = c.landed ? R"("kept_applied":1,)" : R"("kept_applied":0,)";
        if (c.landed) {
            kept += c.another ? R"("kept_data":{},"kept_base":{},)"
                              : R"("kept_data":)" + data + R"(,"kept_base":)" + base + ",";
        }
        const bool onServer = c.landed && !c.another;
        logIn(loginData(R"("serial":1,"applied":0,)" + kept, onServer ? 220 : 100), 7, true);
        EXPECT_EQ(field(link.last(kData)->form, "uuid"), "1002");
        EXPECT_EQ(field(link.last(kData)->form, "kept_uuid"), "1001");
        if (onServer) {
            EXPECT_EQ(link.count(kUpload), sent) << "counted once: " << lastUpload("data");
            EXPECT_EQ(values->jinbi, 220);
            continue;
        }
        EXPECT_EQ(lastUpload("userID"), "7");
        EXPECT_EQ(lastUpload("uuid"), "1002");
        EXPECT_EQ(lastUpload("seq"), "1");
        EXPECT_EQ(lastUpload("data"), data);
        EXPECT_EQ(lastUpload("base"), base);
        // It names where it was made, so the old id's uploads count it from now on.
        EXPECT_EQ(lastUpload("kept_uuid"), "1001");
        EXPECT_EQ(lastUpload("kept_seq"), "1");
        link.answer(kUpload, answer("1", 2, 220));
        EXPECT_EQ(values->jinbi, 220);
        EXPECT_EQ(ledger->pendingSeq(), 0);
    }
}

// What a device played before it held an account goes up as a join: its first record
// says so, even when the game ended before it was made, so the server lets that play join
// one account only. The records after are no join.
TEST_F(PlayerLedgerTest, PlayWithoutAnAccountGoesUpAsAJoinOnce)
{
    values->addJinbi(30);
    ledger->setLoginUserId(7);
    ledger->login(false, false, true);
    link.answer(kData, loginData(R"("serial":1,"applied":0,)", 100));
    EXPECT_EQ(values->jinbi, 130);
    kill();
    logIn(loginData(R"("serial":1,"applied":0,)", 100));
    ledger->tick(1);
    ASSERT_EQ(link.count(kUpload), 1u);
    EXPECT_EQ(lastUpload("join"), "1");
    EXPECT_EQ(lastUpload("data"), R"({"gamedata":{"jinbi":130}})");
    link.answer(kUpload, answer("1", 2, 130));
    values->addJinbi(5);
    ledger->tick(3);
    ASSERT_EQ(link.count(kUpload), 2u);
    EXPECT_EQ(lastUpload("join"), "<none>");
}

// A login to player 8 is overtaken by one to player 7 again (the player it holds): 8's data
// comes first, then 7's. Only the latest login's data is taken: 8's coins and claimed chest
// are never merged into 7's values nor uploaded as 7's, and 7's play here stands.
TEST_F(PlayerLedgerTest, OnlyTheLatestLoginsDataIsTaken)
{
    logIn(loginData(R"("serial":1,)", 100));
    values->addJinbi(20);
    ledger->setLoginUserId(8);
    ledger->login(false, true);
    ledger->setLoginUserId(7);
    ledger->login(false);

    answerLoginOf(8, R"({"result":[{"status":1,"serial":4,"gamedata":{"jinbi":900,"zuanshi":10,"baoxiang1":1}}]})");
    EXPECT_EQ(values->jinbi, 120);
    EXPECT_EQ(values->chest, ProgressMerge::kChestLocked);
    EXPECT_EQ(ledger->heldAccount(), 7);
    EXPECT_EQ(link.count(kUpload), 0u) << lastUpload("data");

    answerLoginOf(7, loginData(R"("serial":1,)", 100));
    EXPECT_EQ(values->jinbi, 120);
    EXPECT_EQ(values->chest, ProgressMerge::kChestLocked);
    ledger->tick(1);
    EXPECT_EQ(lastUpload("userID"), "7");
    EXPECT_EQ(lastUpload("data"), R"({"gamedata":{"jinbi":120}})");
    EXPECT_EQ(lastUpload("base"), R"({"gamedata":{"jinbi":100}})");
}

// Status 4 (a number beyond the server's next): the record goes again as the server's next
// number. Status 3 (a different record under a number this device id used: another store
// uploads under it): the record goes again under a new device id, from number 1.
TEST_F(PlayerLedgerTest, ARecordRefusedForItsNumberGoesAgainUnderANewOne)
{
    struct Case {
        int status;
        const char* uuid;
        const char* seq;
    };
    for (const Case& c : {Case{4, "1001", "3"}, Case{3, "1002", "1"}}) {
        SCOPED_TRACE(c.status);
        logIn(loginData(R"("serial":1,)", 100));
        store->setInt("sync_seq", 6);
        values->addJinbi(20);
        ledger->tick(1);
        const std::string data = lastUpload("data");
        const std::string base = lastUpload("base");
        EXPECT_EQ(lastUpload("seq"), "7");
        link.answer(kUpload, R"({"result":[{"status":)" + std::to_string(c.status) + R"(,"message":"","applied":2}]})");
        ASSERT_EQ(link.count(kUpload), 2u) << "it goes again at once";
        EXPECT_EQ(lastUpload("uuid"), c.uuid);
        EXPECT_EQ(lastUpload("seq"), c.seq);
        EXPECT_EQ(lastUpload("data"), data);
        EXPECT_EQ(lastUpload("base"), base);
        link.answer(kUpload, answer(c.seq, 2, 120));
        EXPECT_EQ(values->jinbi, 120);
        EXPECT_EQ(ledger->pendingSeq(), 0);
        kill();
        EXPECT_EQ(ledger->deviceId(), std::stoi(c.uuid)) << "the id is kept";
        values->addJinbi(1);
        ledger->tick(1);
        EXPECT_EQ(lastUpload("seq"), std::to_string(std::stoi(c.seq) + 1));
        link.answer(kUpload, answer(lastUpload("seq"), 3, 121));
        store->setInt("sync_serial", -1);
        store->setInt("uuid", 0);
        draws = 1000;
        kill();
    }
}
