/*
 * Plays a trace of game steps, network faults, crashes and account switches on several simulated
 * devices in one process, and checks that server and devices end up with what a separate tally
 * expects. Requests do not go out when the game sends them: the transport queues them per device,
 * and pump carries them to the server and brings the answers back. What the server does is
 * observed on the way and entered in the tally. The player object, open store and session token
 * are global to the game, so activate must run before game code acts for a device.
 */
#include "tests/sim/LedgerSim.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "engine/core/__String.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/HttpResponse.h"
#include "engine/platform/UserDefault.h"
#include "game/net/AccountLogin.h"
#include "game/net/NetManage.h"
#include "game/net/NetReply.h"
#include "game/net/ReplyObject.h"
#include "game/player/UpgradePrices.h"
#include "game/player/UserData.h"
#include "hostkit/Folders.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/sim/StoreFaults.h"

namespace ledgersim {

namespace {

// The game keeps one player state; the simulation keeps one per device and puts the
// device's own in place before the game's code runs for it.
struct PlayerSlot : UserData {
    // Writes the static player pointer inherited from UserData. start sets it to null before
    // asking for an instance, so that a device does not get another device's player.
    static void set(UserData* player) { t = player; }
};

const char* const kPassword = "simpass123";
const char* const kTimePath = "ios/time.lua";
const char* const kRefreshPath = "caipu/shenmishuaxin.lua";
const char* const kCollectPath = "caipu/cailiaoshouji.lua";
constexpr int kPropPrice = 20;
constexpr int kLevels = 100;
constexpr int kUtensils = 14;

// Returns the raw value of the first pair with this name, with no percent decoding:
// "uuid=ab&seq=3" and "seq" give "3". A missing field and an empty one both come back as an empty
// string.
std::string formField(const std::string& body, const std::string& name)
{
    std::istringstream in(body);
    std::string pair;
    while (std::getline(in, pair, '&')) {
        const size_t equals = pair.find('=');
        if (equals != std::string::npos && pair.compare(0, equals, name) == 0 && equals == name.size()) {
            return pair.substr(equals + 1);
        }
    }
    return std::string();
}

// A record is told by its device id, account and number: a device numbers its records
// anew under a new id, and another account's record may wait here under the same number.
std::string recordKey(const std::string& body)
{
    // For example, "uuid=ab&userID=7&seq=3" gives "ab/7/3".
    return formField(body, "uuid") + "/" + formField(body, "userID") + "/" + formField(body, "seq");
}

// Reduces a value to what the check compares, so both sides of a comparison must go through it. A
// chest state of 2 counts as 0, an upgrade value of 2 counts as 1, and other keys keep their exact
// number.
long long normalized(const std::string& key, long long value)
{
    if (key.find("baoxiang") != std::string::npos) {
        return value == 1 ? 1 : 0; // claimed or not
    }
    if (key.rfind("shengji.", 0) == 0) {
        return value != 0 ? 1 : 0; // running or not
    }
    return value;
}

} // namespace

LedgerSim::LedgerSim(SimServer& server, const std::string& folder, int runId)
    : _server(server)
    , _folder(folder)
    , _runId(runId)
{
    std::filesystem::create_directories(_folder);
    NetManage::getInstance()->setServerUrl(_server.url(""));
    // The request is only queued here. Its callback therefore runs later, from pump, and not
    // inside the game call that sent it.
    NetManage::getInstance()->setTransport([this](engine::network::HttpRequest* request) {
        // A device whose process died at a store write sends nothing more.
        if (_active == nullptr || StoreFaults::cutReached(_active->folder)) {
            return;
        }
        // The exchange outlives this call, so it holds its own reference. One release must follow,
        // in send, deliver or the destructor.
        request->retain();
        const std::string base = _server.url("");
        const std::string& url = request->getUrl();
        const std::vector<char>& data = request->getRequestDataVector();
        Exchange exchange;
        exchange.request = request;
        exchange.sender = _active;
        exchange.path = url.compare(0, base.size(), base) == 0 ? url.substr(base.size()) : url;
        exchange.body = std::string(data.begin(), data.end());
        if (request->getRequestType() == engine::network::HttpRequest::Type::GET) {
            // send recognises this one-byte marker and passes the server a null body in its place.
            exchange.body = "\x01"; // no body: a GET
        }
        if (exchange.path == "user/updatedata.lua") {
            // A record holds every play of its device so far (a number sent again with
            // another body after a restore is a new record).
            const std::string key = recordKey(exchange.body);
            const std::string record = formField(exchange.body, "data") + "&" + formField(exchange.body, "base");
            auto& known = _active->records[key];
            // A key met for the first time has an empty entry, while record holds at least the
            // "&", so a first send counts as new. An unchanged resend is skipped, since it must
            // not be credited with plays made after the record was written.
            if (known != record) {
                known = record;
                _active->recordPlays[key] = heldPlays(*_active);
                _active->dirty = false;
            }
        }
        _active->outbox.push_back(std::move(exchange));
    });
}

LedgerSim::~LedgerSim()
{
    for (auto& device : _devices) {
        // kill moves the slow requests into the outbox and marks them as orphans, so the loop
        // after it releases those too. The folder is removed at the very end, once the stores in
        // it are closed.
        kill(*device);
        for (Exchange& exchange : device->outbox) {
            exchange.request->release();
        }
        device->outbox.clear();
    }
    closeStore();
    PlayerSlot::set(nullptr);
    NetManage::getInstance()->setTransport(nullptr);
    NetManage::getInstance()->setSessionToken("");
    hostkit::Folders::setDataDir("");
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}

// --- running a trace -------------------------------------------------------------------

bool LedgerSim::run(const Trace& trace, std::string& failure)
{
    // More than two accounts would break the switch step, which finds the other account as 1 -
    // account.
    _accounts = std::clamp(trace.accounts, 1, 2);
    _userIds.assign(static_cast<size_t>(_accounts), 0);
    _registered.assign(static_cast<size_t>(_accounts), false);
    // New accounts have a budget per minute on the server.
    _server.advance(120);
    for (int n = 0; n < 2; ++n) {
        auto device = std::make_unique<Device>();
        device->index = n;
        device->folder = _folder + "/d" + std::to_string(n) + "/";
        // With two accounts the devices start on 0 and 1; with one account both start on 0.
        device->account = n % _accounts;
        std::filesystem::create_directories(device->folder);
        _devices.push_back(std::move(device));
    }
    // Every device is started and fitted before the first pump, so no answer arrives at a
    // half-prepared device.
    for (auto& device : _devices) {
        start(*device);
        fitUtensils(*device);
    }
    pump();
    for (auto& device : _devices) {
        noteCopy(*device);
    }
    // One device can stand for both, because they start from empty folders and are fitted alike.
    // The tally and the server's missing keys are both measured from these values.
    _start = deviceValues(*_devices.front());
    int index = 0;
    for (const Step& current : trace.steps) {
        if (current.op == "settle") {
            // Each settle in the trace is a full check, so the run stops at the first one that
            // fails and names the step.
            if (!settle(failure)) {
                failure = "settle after step " + std::to_string(index) + ": " + failure;
                return false;
            }
        } else {
            step(current);
            afterStep();
        }
        ++index;
        ++_stepsRun;
    }
    return true;
}

void LedgerSim::step(const Step& current)
{
    Device* target = device(current.device);
    switch (familyOf(current.op)) {
    case Family::Play:
        if (current.op == "day") {
            // All clocks and the server move on by the same 86400 seconds, so a day passing does
            // not set them apart.
            for (auto& each : _devices) {
                each->clock += 86400;
            }
            _server.advance(86400);
        } else {
            play(*target, current);
        }
        break;
    case Family::Upload:
        tick(*target, 5.0f);
        break;
    case Family::Network:
        // This only arms the fault. The device's next request that can take one uses it up in
        // pump, and arming again before that replaces it.
        target->fault = current.op == "lose" ? Fault::Lose
            : current.op == "drop"           ? Fault::Drop
            : current.op == "slow"           ? Fault::Slow
                                             : Fault::Late;
        break;
    case Family::Kill:
    case Family::Store:
        storeFault(*target, current);
        break;
    case Family::Account:
        account(*target, current);
        break;
    // run handles settle itself; the case is here to complete the switch.
    case Family::Settle:
        break;
    }
}

void LedgerSim::afterStep()
{
    // An answer can cause the store write at which a device dies, and its restart can queue a
    // login, so pumping repeats until no device has reached its cut. The restart clears the cut,
    // so the same one is not seen twice.
    bool again = true;
    while (again) {
        pump();
        again = false;
        for (auto& each : _devices) {
            if (each->user != nullptr && StoreFaults::cutReached(each->folder)) {
                // The process died at that write.
                restart(*each);
                again = true;
            }
        }
    }
    for (auto& each : _devices) {
        noteHeld(*each);
        noteCopy(*each);
    }
}

LedgerSim::Device* LedgerSim::device(int index)
{
    // Wraps the index: with two devices 2 means device 0, and once a clone exists it means the
    // clone.
    return _devices[static_cast<size_t>(index) % _devices.size()].get();
}

// --- the devices ----------------------------------------------------------------------

void LedgerSim::closeStore()
{
    // Both the game's settings object and the key-value store under it are dropped, so neither
    // keeps values of the device that was active before.
    engine::UserDefault::destroyInstance();
    hostkit::KeyValueDefaults::resetStandardDefaults();
}

void LedgerSim::activate(Device& device)
{
    // The store is reopened only on a change of device. The player and the token are set each
    // time, because a start, kill or login can change them while the same device stays active.
    if (_active != &device) {
        closeStore();
        hostkit::Folders::setDataDir(device.folder);
        _active = &device;
    }
    PlayerSlot::set(device.user);
    NetManage::getInstance()->setSessionToken(device.token);
}

void LedgerSim::start(Device& device)
{
    activate(device);
    PlayerSlot::set(nullptr);
    UserData* player = UserData::getInstance();
    device.user = player;
    // The lambdas keep a reference to the device. That holds because _devices owns each one
    // through a unique_ptr, so growing the list for a clone does not move them.
    player->setDeviceClock([&device] { return device.clock; });
    UserData::RootHooks hooks;
    // The login's data came (stored or not): the player plays on.
    hooks.dataArrived = [&device] { device.switching = -1; };
    player->setRootHooks(hooks);
    player->init();
    noteCopy(device);
    // A record already waiting in the store is taken as known. Otherwise noteHeld would see it as
    // new, clear dirty and credit it with plays it does not hold.
    device.lastRecord = pendingRecord(device);
    if (!device.online) {
        player->setIsLianwang(false);
        return;
    }
    // The start screen logs in with the stored account.
    if (AccountLogin::hasStoredAccount()) {
        const std::string name = AccountLogin::storedName();
        for (int k = 0; k < _accounts; ++k) {
            if (name == "sim" + std::to_string(_runId) + "a" + std::to_string(k)) {
                // The user is already set at this point, so loginAs does not call start again.
                loginAs(device, k);
                return;
            }
        }
    }
}

// Utensils past level 0, whose upgrade is free, so that an upgrade bought twice shows in
// the coins it cost.
void LedgerSim::fitUtensils(Device& device)
{
    activate(device);
    for (int utensil = 1; utensil <= kUtensils; ++utensil) {
        if (device.user->getChuju(utensil) == 0) {
            device.user->addChuju(utensil, 1);
        }
    }
}

void LedgerSim::kill(Device& device)
{
    // What was queued counts as already sent: it still reaches the server, but no process is left
    // to take the answer.
    for (Exchange& exchange : device.outbox) {
        exchange.orphan = true;
    }
    // The slow requests join the outbox, so the next pump sends them without waiting for another
    // request to overtake them.
    for (Exchange& exchange : device.slow) {
        exchange.orphan = true;
        device.outbox.push_back(std::move(exchange));
    }
    device.slow.clear();
    // The server has already acted on these. Only the answers are lost, so releasing the requests
    // is enough.
    for (Held& held : device.late) {
        held.request->release();
    }
    device.late.clear();
    device.fault = Fault::None;
    if (device.user != nullptr) {
        // The global pointer is cleared before the release, so it does not point at a player that
        // is gone.
        if (_active == &device) {
            PlayerSlot::set(nullptr);
        }
        device.user->release();
        device.user = nullptr;
    }
    if (_active == &device) {
        closeStore();
        _active = nullptr;
    }
    // Token, login under way and store faults belong to the process and end with it. The plays,
    // the held account and the dirty flag describe the store, so they stay.
    device.token.clear();
    device.switching = -1;
    StoreFaults::clear(device.folder);
}

void LedgerSim::restart(Device& device)
{
    kill(device);
    start(device);
}

std::string LedgerSim::pendingRecord(Device& device)
{
    // storedInt activates the device, which is why the read after it goes to the same device's
    // store.
    if (storedInt(device, "sync_pending_seq", 0) == 0) {
        return std::string();
    }
    return recordKey(engine::UserDefault::getInstance()->getStringForKey("sync_pending_record", ""));
}

// Reading has a side effect: this device becomes the active one.
int LedgerSim::storedInt(Device& device, const std::string& key, int fallback)
{
    activate(device);
    return engine::UserDefault::getInstance()->getIntegerForKey(key, fallback);
}

// --- the network ----------------------------------------------------------------------

void LedgerSim::pump()
{
    for (;;) {
        // The search starts again from the first device for each request, since an answer may have
        // queued new ones on a device already passed. The loop ends when every outbox is empty.
        Device* sender = nullptr;
        for (auto& each : _devices) {
            if (!each->outbox.empty()) {
                sender = each.get();
                break;
            }
        }
        if (sender == nullptr) {
            return;
        }
        // Taken out of the queue before it is sent, because the callback may append to the same
        // outbox.
        Exchange next = std::move(sender->outbox.front());
        sender->outbox.pop_front();
        Fault fault = Fault::None;
        // Time requests and orphans leave an armed fault in place, so it is kept for a request
        // whose answer the living process awaits.
        if (next.path != kTimePath && !next.orphan) {
            fault = sender->fault;
            sender->fault = Fault::None;
        }
        // Both lists are emptied before this request is handled, so whatever it adds itself waits
        // for the one after. If A is sent under Late and then B, B's answer is delivered first and
        // A's follows.
        std::vector<Held> earlier = std::move(sender->late);
        sender->late.clear();
        std::vector<Exchange> overtaken = std::move(sender->slow);
        sender->slow.clear();
        if (fault == Fault::Slow) {
            // It reaches the server only after the next request.
            sender->slow.push_back(std::move(next));
        } else {
            send(*sender, next, fault);
        }
        // Under Slow it is the request that is overtaken: the server sees B before A, whereas
        // under Late it sees A before B.
        for (Exchange& slow : overtaken) {
            send(*sender, slow, Fault::None);
        }
        // An answer held back comes after the next request's.
        for (Held& held : earlier) {
            deliver(*sender, held.request, true, held.text);
        }
    }
}

void LedgerSim::send(Device& sender, Exchange& exchange, Fault fault)
{
    // The server does not see a lost request, and the device gets a timeout. An orphan comes here
    // with Fault::None, so it cannot end in this branch.
    if (fault == Fault::Lose) {
        deliver(sender, exchange.request, false, "");
        return;
    }
    std::string text;
    const bool get = exchange.body == "\x01";
    const bool answered = _server.request(exchange.path, get ? nullptr : &exchange.body, text);
    // The server's work is observed before the answer's fate is decided, because a dropped or late
    // answer does not undo what was booked.
    if (answered) {
        observe(exchange, text);
    }
    if (exchange.orphan) {
        exchange.request->release();
    } else if (fault == Fault::Late && answered) {
        // The held answer keeps the request's reference until deliver or kill releases it.
        sender.late.push_back({exchange.request, text});
    } else {
        // Under Drop the server has done its part, yet the device sees the same timeout as for a
        // lost request. Its resend then has to be harmless.
        deliver(sender, exchange.request, answered && fault != Fault::Drop, text);
    }
}

void LedgerSim::deliver(Device& device, engine::network::HttpRequest* request, bool answered,
    const std::string& text)
{
    // No player is left to take the answer, but the reference taken by the transport still has to
    // go.
    if (device.user == nullptr) {
        request->release();
        return;
    }
    // The callback works on the global player, store and token. Being active also means that
    // requests it sends are queued in this device's outbox.
    activate(device);
    auto* response = new engine::network::HttpResponse(request);
    if (answered) {
        response->setResponseCode(200);
        response->setSucceed(true);
        response->setResponseData(std::vector<char>(text.begin(), text.end()));
    } else {
        response->setErrorBuffer("Timeout was reached");
    }
    request->getCallback()(nullptr, response);
    response->release();
    request->release();
    // A login's answer may have changed the held account, or a new record may have been written,
    // so both are looked at straight away.
    noteHeld(device);
}

// What the server did, whoever gets its answer: the accounts it made, and what a paid
// path booked.
void LedgerSim::observe(const Exchange& exchange, const std::string& text)
{
    const NetReply reply(exchange.path.c_str(), text);
    const ReplyObject answer = reply.first();
    int status = 0;
    answer.getInt("status", status);
    if (exchange.path == AccountLogin::kRegisterPath || exchange.path == AccountLogin::kLoginPath) {
        const std::string name = formField(exchange.body, "username");
        for (int k = 0; k < _accounts; ++k) {
            // The run id is part of the name, which keeps the accounts of separate runs on one
            // server apart.
            if (name != "sim" + std::to_string(_runId) + "a" + std::to_string(k)) {
                continue;
            }
            int id = 0;
            if (status == 1 && answer.getObject("userData").getInt("userID", id)) {
                _userIds[static_cast<size_t>(k)] = id;
                _registered[static_cast<size_t>(k)] = true;
            } else if (exchange.path == AccountLogin::kRegisterPath) {
                std::string message;
                answer.getString("message", message);
                // A refusal whose message says that the name already exists counts as registered
                // too, so the next loginAs sends a login in place of another registration.
                _registered[static_cast<size_t>(k)] = _registered[static_cast<size_t>(k)]
                    || message.find("已经存在") != std::string::npos;
            }
        }
        return;
    }
    if (exchange.path == "user/updatedata.lua" && status == 1) {
        ++_uploadsLanded;
        // The record landed: every play of its account it holds is the server's now.
        const std::string key = recordKey(exchange.body);
        // An id of no known account gives -1.
        const int account = accountOf(std::atoi(formField(exchange.body, "userID").c_str()));
        for (auto& each : _devices) {
            if (each.get() != exchange.sender) {
                continue;
            }
            const auto found = each->recordPlays.find(key);
            if (found == each->recordPlays.end()) {
                continue;
            }
            for (size_t index : found->second) {
                Play& play = _plays[index];
                // A record can hold plays of another account, and those do not land with it. Once
                // landed, a play stays landed, whatever happens to the stores afterwards.
                play.landed = play.landed || play.account == account;
            }
        }
        return;
    }
    const ReplyObject booked = answer.getObject("booked");
    if (!booked.valid()) {
        return;
    }
    const int userId = std::atoi(formField(exchange.body, "userID").c_str());
    for (int k = 0; k < _accounts; ++k) {
        // Accounts without a known id hold 0, and a missing userID also reads as 0, so 0 must not
        // match.
        if (_userIds[static_cast<size_t>(k)] != userId || userId == 0) {
            continue;
        }
        // The server made this booking itself, so the play belongs to no device and to no store.
        Play& play = addPlay(nullptr, "booked");
        play.account = k;
        for (const std::string& group : booked.memberNames()) {
            const ReplyObject members = booked.getObject(group.c_str());
            for (const std::string& member : members.memberNames()) {
                int amount = 0;
                if (members.getInt(member.c_str(), amount)) {
                    // Group and member form the same kind of key that deviceValues uses, such as
                    // "daoju.3".
                    play.counts[group + "." + member] += amount;
                }
            }
        }
    }
}

// --- the tally ------------------------------------------------------------------------

std::vector<size_t> LedgerSim::heldPlays(const Device& device) const
{
    std::vector<size_t> held;
    // The device's list keeps every play made or copied there. A restore takes the device out of a
    // play's stores without shortening the list, so the stores decide here.
    for (size_t index : device.plays) {
        if (_plays[index].stores.count(device.index) != 0) {
            held.push_back(index);
        }
    }
    return held;
}

int LedgerSim::accountOf(int userId) const
{
    for (int k = 0; k < _accounts; ++k) {
        // 0 marks an account whose id is not known yet, so it gives -1 and not the first such
        // account.
        if (userId != 0 && _userIds[static_cast<size_t>(k)] == userId) {
            return k;
        }
    }
    return -1;
}

void LedgerSim::noteHeld(Device& device)
{
    if (device.user == nullptr) {
        return;
    }
    activate(device);
    const int held = accountOf(device.user->heldAccount());
    if (held != device.held) {
        // Going from no account to one joins the earlier plays to it. Going from one account to
        // another leaves the plays where they are and only remembers the old account, which settle
        // visits again.
        if (device.held < 0 && held >= 0) {
            // What it played before it held any account joins this one; its counts join
            // only the first account any store holding it joined (a store restored to
            // before a play joins none of it).
            for (size_t index : device.plays) {
                Play& play = _plays[index];
                if (play.stores.count(device.index) == 0) {
                    continue;
                }
                if (play.account < 0) {
                    play.account = held;
                } else if (play.withoutAccount && play.account != held) {
                    play.progressAlso.insert(held);
                }
            }
        } else if (device.held >= 0 && held >= 0) {
            device.heldBefore.insert(device.held);
        }
        device.held = held;
    }
    if (device.switching == held) {
        device.switching = -1;
    }
    const std::string pending = pendingRecord(device);
    // A changed key means that a record was written since the last look, even if its request has
    // not reached the transport.
    if (!pending.empty() && pending != device.lastRecord) {
        device.dirty = false; // a record holds every play so far
        device.recordPlays[pending] = heldPlays(device);
    }
    device.lastRecord = pending;
}

LedgerSim::Play& LedgerSim::addPlay(Device* device, const std::string& op)
{
    Play play;
    play.op = op;
    if (device != nullptr) {
        // Brings the held account up to date first, since the play is booked to it.
        noteHeld(*device);
        play.device = device->index;
        play.account = device->held;
        play.stores.insert(device->index);
        play.withoutAccount = device->held < 0;
        // The play is appended just after this, so the present size is the index it will have.
        device->plays.push_back(_plays.size());
    }
    _plays.push_back(play);
    return _plays.back();
}

// Every account's tally, the plays that still count folded in the order played.
std::vector<Tally> LedgerSim::tallies() const
{
    std::vector<Tally> all(static_cast<size_t>(_accounts));
    for (const Play& play : _plays) {
        if (!play.stillCounts() || play.account < 0) {
            continue;
        }
        Tally& tally = all[static_cast<size_t>(play.account)];
        if (play.op == "win") {
            for (int other : play.progressAlso) {
                // The other accounts get the level and stars but 0 coins, so coins won once are
                // not counted twice.
                all[static_cast<size_t>(other)].win(play.a, play.b, 0);
            }
            tally.win(play.a, play.b, play.counts.at("gamedata.jinbi"));
        } else if (play.op == "chest") {
            tally.claim(play.a, play.counts);
        } else if (play.op == "upgrade") {
            tally.upgrade(play.a, play.b);
        } else {
            // Purchases and the server's bookings are plain signed sums: buying prop 2 adds -20 to
            // the coins and 1 to "daoju.2".
            for (const auto& [member, amount] : play.counts) {
                tally.add(member, amount);
            }
        }
    }
    return all;
}

// A store's last good copy made since the last look (at a start, by a login that settled
// where the store was found, or by the simulation) holds every play so far. A copy is
// told by its file (made anew under a temporary name) and when it was written.
void LedgerSim::noteCopy(Device& device)
{
    const std::string mark = copyMarkOf(device);
    // No copy, or the one already noted, changes nothing. Otherwise the count of plays so far is
    // kept, and a restore treats the plays from that index on as lost.
    if (!mark.empty() && mark != device.copyMark) {
        device.copyMark = mark;
        device.copied = device.plays.size();
    }
}

// The mark of the store's last good copy file; empty when it has none.
std::string LedgerSim::copyMarkOf(const Device& device)
{
    const std::string copy = device.folder + hostkit::KeyValueDefaults::kFileName
        + hostkit::KeyValueDefaults::kLastGoodSuffix;
    struct stat info {};
    if (stat(copy.c_str(), &info) != 0) {
        return "";
    }
    // Inode, time to the nanosecond and size are joined, so two copies made within the same second
    // can still be told apart.
    return std::to_string(info.st_ino) + ":" + std::to_string(info.st_mtim.tv_sec) + "."
        + std::to_string(info.st_mtim.tv_nsec) + ":" + std::to_string(info.st_size);
}

void LedgerSim::notePlay(Device& device)
{
    // Marks play that no record holds yet. The transport and noteHeld clear the mark once a record
    // takes it in, and readyToSwitch relies on it.
    device.dirty = true;
}

// --- play -----------------------------------------------------------------------------

void LedgerSim::play(Device& device, const Step& current)
{
    // While a login to another account is on its way the player is at the start screen.
    if (device.user == nullptr || device.switching >= 0) {
        return;
    }
    activate(device);
    UserData* player = device.user;
    noteHeld(device);
    // Coins won on this device are counted per held account, with -1 for none. Purchases draw on
    // this and not just on the player's total, because coins that came from another device could
    // be spent there as well.
    long long& spendable = device.spendable[device.held];
    // The player's own steps write as the game does; the store faults wait for the ledger.
    StoreFaults::pause(true);
    if (current.op == "win") {
        const int level = player->getGuankaTh();
        if (level < kLevels) {
            // A replay with fewer stars keeps the better result: 3 held and 1 won stays 3.
            player->setGuankaXing(level, std::max(player->getGuankaXing(level), current.a));
            player->setGuankaTh(level + 1);
            player->addJinbi(current.b);
            Play& won = addPlay(&device, "win");
            won.a = level;
            won.b = current.a;
            won.counts["gamedata.jinbi"] = current.b;
            spendable += current.b;
            notePlay(device);
        }
    } else if (current.op == "buy") {
        // With 30 coins won here the first purchase leaves 10, and a second is refused even if the
        // player's total is 500.
        if (spendable >= kPropPrice && player->getJinbi() >= kPropPrice) {
            player->addJinbi(-kPropPrice);
            player->addDaoju(current.a, 1);
            Play& bought = addPlay(&device, "buy");
            bought.counts["gamedata.jinbi"] = -kPropPrice;
            bought.counts["daoju." + std::to_string(current.a)] = 1;
            spendable -= kPropPrice;
            notePlay(device);
        }
    } else if (current.op == "upgrade") {
        const int utensil = current.a;
        // What the upgrade screen charges (and the ledgers give back for one bought twice).
        // Level 0's upgrade is free and left out: another device's start-up raise of the
        // same utensil (fitUtensils), which the tally does not count, would finish it.
        const int price = UpgradePrices::coins(utensil, player->getChuju(utensil));
        const std::string running = "shengji_index_" + std::to_string(utensil);
        // An upgrade already running is not started again. A price of 0 is left out as well, so
        // each upgrade in the tally has coins that would show a double charge.
        if (price > 0 && player->getIntForKey(running, 0) == 0 && spendable >= price
            && player->getJinbi() >= price) {
            player->addJinbi(-price);
            player->setIntForKey(running, 1);
            player->setIntForKey("shengji_kaishi_" + std::to_string(utensil), device.clock);
            player->setIntForKey("shengji_time_" + std::to_string(utensil), 3600);
            Play& started = addPlay(&device, "upgrade");
            started.a = utensil;
            // The price travels in b and not in counts, since tallies passes upgrades on by
            // utensil and price.
            started.b = price;
            spendable -= price;
            notePlay(device);
        }
    } else if (current.op == "chest") {
        std::vector<size_t> open;
        for (size_t i = 0; i < player->ditubaoxiangList.size(); ++i) {
            const ditubaoxiangData& chest = player->ditubaoxiangList[i];
            // Open means not yet claimed, with a prize of type 1 or 3 and enough stars held.
            if (chest.state != 1 && (chest.prizeType == 1 || chest.prizeType == 3)
                && player->getAllStars() >= chest.needstars) {
                open.push_back(i);
            }
        }
        if (!open.empty()) {
            // The step's number is wrapped over the open chests: 7 with three open picks the one
            // at index 1.
            const size_t i = open[static_cast<size_t>(current.a) % open.size()];
            ditubaoxiangData& chest = player->ditubaoxiangList[i];
            // Each amount given to the player is entered here under its tally key, so the two must
            // be changed together.
            std::map<std::string, long long> reward{{"gamedata.zuanshi", chest.zhuanshi}};
            player->addZuanshi(chest.zhuanshi);
            if (chest.prizeType == 1 && chest.prizeId == 9) {
                // Chest coins raise the player's total but not spendable, so later purchases do
                // not count on them.
                player->addJinbi(chest.prizeCount);
                reward["gamedata.jinbi"] += chest.prizeCount;
            } else if (chest.prizeType == 1) {
                player->addDaoju(chest.prizeId, chest.prizeCount);
                reward["daoju." + std::to_string(chest.prizeId)] += chest.prizeCount;
            } else {
                player->addShicai(chest.prizeId, chest.prizeCount);
                reward["cailiao." + std::to_string(chest.prizeId)] += chest.prizeCount;
            }
            chest.state = 1;
            player->setIntForKey("baoxiang_" + std::to_string(chest.id) + "zt", 1);
            Play& claimed = addPlay(&device, "chest");
            // The list counts from 0, while the chest keys begin at "gamedata.baoxiang1".
            claimed.a = static_cast<int>(i) + 1;
            claimed.counts = reward;
            notePlay(device);
        }
    } else if (current.op == "refresh" || current.op == "collect") {
        // A paid path the server books: what it booked is tallied from its answer.
        NetManage::getInstance()->sendMessageID(current.op == "refresh" ? kRefreshPath : kCollectPath,
            [](NetState state, engine::__String* text) {
                if (state != NetState::Success || text == nullptr) {
                    return;
                }
                const NetReply reply("booked", text);
                int status = 0;
                if (reply.first().getInt("status", status) && status >= 1) {
                    UserData::getInstance()->takeBooked(reply.first());
                }
            });
    }
    StoreFaults::pause(false);
}

void LedgerSim::tick(Device& device, float seconds)
{
    if (device.user == nullptr) {
        return;
    }
    activate(device);
    // Without a scheduled upload the time passes with no effect, so an upload step may send
    // nothing.
    if (device.user->isUploadScheduled()) {
        device.user->updateData(seconds);
    }
}

// --- accounts -------------------------------------------------------------------------

void LedgerSim::loginAs(Device& device, int account)
{
    // start may itself log in with a stored account, so two logins can be queued here.
    if (device.user == nullptr) {
        start(device);
    }
    activate(device);
    device.online = true;
    device.user->setIsLianwang(true);
    noteHeld(device);
    // From here until the account arrives play is held back. noteHeld, the dataArrived hook, a
    // kill or a settle ends the wait.
    if (device.held != account) {
        device.switching = account;
    }
    const std::string name = "sim" + std::to_string(_runId) + "a" + std::to_string(account);
    Device* target = &device;
    const auto loginHandler = [this, target](engine::network::HttpClient*, engine::network::HttpResponse* response) {
        if (response == nullptr || !response->isSucceed()) {
            return;
        }
        const std::vector<char>& data = *response->getResponseData();
        const NetReply reply(AccountLogin::kLoginPath, std::string(data.begin(), data.end()));
        int status = 0;
        if (!reply.first().getInt("status", status) || status != 1) {
            return;
        }
        std::string token;
        reply.first().getString("token", token);
        // The token is kept with the device, because the game's own copy is overwritten whenever
        // another device becomes active.
        target->token = token;
        AccountLogin::accept(reply.first(), true, kPassword);
    };
    // observe sets this from what the server did. If a registration landed but its answer was
    // lost, the next attempt is therefore a login.
    if (_registered[static_cast<size_t>(account)]) {
        AccountLogin::sendLogin(name, kPassword, loginHandler);
        return;
    }
    AccountLogin::sendRegistration(name, kPassword, "",
        [name, loginHandler](engine::network::HttpClient*, engine::network::HttpResponse* response) {
            if (response == nullptr || !response->isSucceed()) {
                return;
            }
            const std::vector<char>& data = *response->getResponseData();
            const NetReply reply(AccountLogin::kRegisterPath, std::string(data.begin(), data.end()));
            int status = 0;
            if (reply.first().getInt("status", status) && status == 1) {
                AccountLogin::storeRegistered(reply.first(), kPassword);
                // The login goes out only after the registration's answer, so a name the server
                // does not have yet is not used to log in.
                AccountLogin::sendLogin(name, kPassword, loginHandler);
            }
        });
}

void LedgerSim::account(Device& device, const Step& current)
{
    if (current.op == "offline") {
        // The choice is kept with the device, so a restart while offline does not log in either.
        device.online = false;
        if (device.user != nullptr) {
            activate(device);
            device.user->setIsLianwang(false);
        }
        return;
    }
    if (current.op == "online") {
        device.online = true;
        if (device.user != nullptr) {
            activate(device);
            device.user->setIsLianwang(true);
            if (AccountLogin::hasStoredAccount() && readyToSwitch(device, device.account)) {
                loginAs(device, device.account); // the start screen logs in again
            }
        }
        return;
    }
    if (current.op == "login") {
        if (readyToSwitch(device, device.account)) {
            loginAs(device, device.account);
        }
        return;
    }
    // switch: the player logs in to the other account.
    if (_accounts < 2 || device.user == nullptr || !readyToSwitch(device, 1 - device.account)) {
        return;
    }
    // Set before the answer comes, since check later compares this wanted account with the one
    // really held.
    device.account = 1 - device.account;
    loginAs(device, device.account);
}

// Play not yet in a record is the one thing a login to another account drops by design
// (the player is told): the device records it first, and such a login waits while an
// earlier record still waits for its answer.
bool LedgerSim::readyToSwitch(Device& device, int account)
{
    noteHeld(device);
    // Nothing can be lost without a player, without a held account, when the account stays the
    // same, or when a record already holds all play.
    if (device.user == nullptr || device.held < 0 || device.held == account || !device.dirty) {
        return true;
    }
    // The upload is lost on purpose: the device writes its record and keeps it waiting, while the
    // server learns nothing yet. The fault is cleared afterwards in case no request was sent to
    // use it up.
    device.fault = Fault::Lose;
    tick(device, 60.0f);
    pump();
    device.fault = Fault::None;
    noteHeld(device);
    // Still dirty means that no new record could be written, so the caller skips the switch.
    return !device.dirty;
}

// --- the stores -----------------------------------------------------------------------

void LedgerSim::makeLastGoodCopy(Device& device)
{
    const std::string path = device.folder + hostkit::KeyValueDefaults::kFileName;
    const std::string copy = path + hostkit::KeyValueDefaults::kLastGoodSuffix;
    if (!std::filesystem::exists(path)) {
        return;
    }
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    if (sqlite3_open_v2(path.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_open_v2((copy + ".tmp").c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            == SQLITE_OK) {
        // SQLite's backup reads through the database, so it includes changes that are still in the
        // write-ahead log; copying the main file alone would miss them. A step of -1 copies all
        // pages at once.
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        if (backup != nullptr) {
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        }
    }
    // Runs after a failed open as well, because SQLite may hand out a handle even then, and
    // closing a null one does nothing.
    sqlite3_close(to);
    sqlite3_close(from);
    // The finished copy replaces the old one in a single step, and its new inode gives noteCopy a
    // new mark.
    std::filesystem::rename(copy + ".tmp", copy);
}

bool LedgerSim::rawStoreEdit(Device& device, const std::string& sql)
{
    // The edit goes around the game's own store code, so callers kill the device first and start
    // it afterwards. The game then meets the changed row when it opens the store.
    const std::string path = device.folder + hostkit::KeyValueDefaults::kFileName;
    sqlite3* db = nullptr;
    bool done = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

void LedgerSim::storeFault(Device& device, const Step& current)
{
    const std::string& op = current.op;
    if (device.user == nullptr) {
        return;
    }
    if (op == "kill") {
        // 0 dies at once. Any other number lets the device run on to a later store write, and
        // afterStep restarts it there.
        if (current.a == 0) {
            restart(device);
        } else {
            StoreFaults::cutAfter(device.folder, current.a);
        }
    } else if (op == "refuse") {
        StoreFaults::refuse(device.folder, std::max(1, current.a));
    } else if (op == "copy") {
        activate(device);
        makeLastGoodCopy(device);
        noteCopy(device);
    } else if (op == "restore") {
        const std::string path = device.folder + hostkit::KeyValueDefaults::kFileName;
        if (!std::filesystem::exists(path + hostkit::KeyValueDefaults::kLastGoodSuffix)) {
            return; // without a copy the store is a new player's: nothing of the ledger
        }
        kill(device);
        // The log and shared-memory files go with the main file, as they belong to that database.
        // The last good copy has another suffix and stays.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(path + suffix);
        }
        // What was played after the copy and never reached the server went with the
        // store, unless a copy of it on another device holds it: no ledger can keep it.
        for (size_t n = device.copied; n < device.plays.size(); ++n) {
            Play& play = _plays[device.plays[n]];
            play.stores.erase(device.index);
        }
        // Coins earned before any account may have joined one since the copy: a store
        // back from before its join may not spend them toward another.
        device.spendable.erase(-1);
        start(device);
    } else if (op == "salvage") {
        kill(device);
        rawStoreEdit(device, "UPDATE defaults SET value = x'00' WHERE key = 'sync_base'");
        start(device);
    } else if (op == "move") {
        kill(device);
        // The trailing slash is cut off and a counter added, so "d0/" becomes "d0m1/" and, on the
        // next move, "d0m1m2/". The device is killed first, so no store is open in the folder
        // being renamed.
        const std::string moved = device.folder.substr(0, device.folder.size() - 1) + "m" + std::to_string(++device.moves)
            + "/";
        std::filesystem::rename(device.folder, moved);
        device.folder = moved;
        start(device);
    } else if (op == "machine") {
        kill(device);
        rawStoreEdit(device, "UPDATE defaults SET value = '0000000000000000' WHERE key = 'uuid_home'");
        start(device);
    } else if (op == "clone") {
        if (_devices.size() >= 3) {
            return;
        }
        // The store is closed so that its files can be copied at rest. The original's player keeps
        // running, and the next activate opens its store again.
        if (_active == &device) {
            closeStore();
            _active = nullptr;
        }
        auto copy = std::make_unique<Device>();
        copy->index = static_cast<int>(_devices.size());
        copy->folder = _folder + "/d" + std::to_string(copy->index) + "/";
        copy->account = device.account;
        copy->heldBefore = device.heldBefore;
        copy->held = device.held; // the copy joins no account the store held
        // Coins earned before any account join whichever of the two joins first.
        device.spendable.erase(-1);
        copy->clock = device.clock;
        // The copy holds every play the store holds, and the records waiting in it.
        copy->plays = device.plays;
        copy->recordPlays = device.recordPlays;
        copy->records = device.records;
        for (size_t index : device.plays) {
            if (_plays[index].stores.count(device.index) != 0) {
                _plays[index].stores.insert(copy->index);
            }
        }
        std::filesystem::copy(device.folder, copy->folder, std::filesystem::copy_options::recursive);
        // The folder's last good copy came along: it holds what the original's held.
        copy->copied = device.copied;
        // Taken from the copied file, whose inode is its own. Without it the next noteCopy would
        // see a new copy and credit it with every play so far.
        copy->copyMark = copyMarkOf(*copy);
        _devices.push_back(std::move(copy));
        // The local pointer was moved into the list, so the device is reached through it.
        start(*_devices.back());
    }
}

// --- settling and checking -------------------------------------------------------------

bool LedgerSim::uploadAll(Device& device)
{
    bool changed = false;
    // A round that writes no new record and leaves none waiting ends the loop. If the number goes
    // from 4 to 5 and is then confirmed, the next round finds 5 again and stops. The limit of 10
    // keeps an upload that is never confirmed from looping forever.
    for (int round = 0; round < 10 && device.user != nullptr; ++round) {
        const int seq = storedInt(device, "sync_seq", 0);
        tick(device, 60.0f);
        pump();
        if (device.user == nullptr) {
            break;
        }
        const int after = storedInt(device, "sync_seq", 0);
        changed = changed || after != seq;
        if (after == seq && storedInt(device, "sync_pending_seq", 0) == 0) {
            break;
        }
    }
    return changed;
}

bool LedgerSim::settle(std::string& failure)
{
    // Faults are lifted on all devices before anything is sent, so an upload from one cannot be
    // answered into another that is still offline or due to die.
    for (auto& each : _devices) {
        each->fault = Fault::None;
        each->switching = -1;
        StoreFaults::clear(each->folder);
        each->online = true;
        if (each->user == nullptr) {
            start(*each);
        }
        activate(*each);
        each->user->setIsLianwang(true);
    }
    for (auto& each : _devices) {
        // The delayed traffic is finished before the logins begin: first the requests the server
        // has not seen, then the answers held back.
        std::vector<Exchange> slow = std::move(each->slow);
        each->slow.clear();
        for (Exchange& exchange : slow) {
            send(*each, exchange, Fault::None);
        }
        std::vector<Held> held = std::move(each->late);
        each->late.clear();
        for (Held& answer : held) {
            deliver(*each, answer.request, true, answer.text);
        }
    }
    pump();
    std::map<const Device*, int> seen; // the server's uploads a device logged in after
    for (int round = 0; round < 6; ++round) {
        bool changed = false;
        for (auto& each : _devices) {
            // The account it holds uploads first: a switch drops what is not yet in a
            // record. Then each account it held before (a record of theirs may wait
            // here), then its own.
            std::vector<int> visit;
            // A device holding 0 that belongs on 1 visits 0 and then 1. One already on its own
            // account with no others behind it visits just that one.
            if (each->held >= 0) {
                visit.push_back(each->held);
            }
            for (int other : each->heldBefore) {
                if (other != each->account && other != each->held) {
                    visit.push_back(other);
                }
            }
            if (visit.empty() || visit.back() != each->account) {
                visit.push_back(each->account);
            }
            // A device that logged in after the last upload holds the server's copy.
            if (round > 0 && visit.size() == 1 && seen[each.get()] == _uploadsLanded) {
                continue;
            }
            for (int account : visit) {
                // Noted before the login, so the device's own uploads count as later ones and
                // bring it back for another login in the next round.
                seen[each.get()] = _uploadsLanded;
                loginAs(*each, account);
                pump();
                noteHeld(*each);
                // uploadAll stands on the left of the ||, so it runs even when changed is already
                // true.
                changed = uploadAll(*each) || changed;
                noteHeld(*each);
                noteCopy(*each);
            }
        }
        // At least two rounds run, because what one device uploads in the first may be missing on
        // a device visited before it.
        if (!changed && round > 0) {
            break;
        }
    }
    return check(failure);
}

std::map<std::string, long long> LedgerSim::deviceValues(Device& device)
{
    std::map<std::string, long long> held;
    // Values are read through the player object, so the device has to be active. Keys are written
    // as the server's values name them, so that the maps can be compared directly.
    activate(device);
    UserData* player = device.user;
    held["gamedata.jinbi"] = player->getJinbi();
    held["gamedata.zuanshi"] = player->getZuanshi();
    held["gamedata.level"] = player->getGuankaTh();
    for (int id = 1; id < 8; ++id) {
        held["daoju." + std::to_string(id)] = player->getDaoju(id);
    }
    // Stops at 12 or at the end of the list, whichever comes first, and leaves out index 0.
    for (size_t id = 1; id < player->cailiaoList.size() && id < 13; ++id) {
        held["cailiao." + std::to_string(id)] = player->cailiaoList[id].num;
    }
    for (int level = 1; level < kLevels; ++level) {
        held["guanka_xing." + std::to_string(level)] = player->getGuankaXing(level);
    }
    for (size_t n = 1; n <= player->ditubaoxiangList.size(); ++n) {
        held["gamedata.baoxiang" + std::to_string(n)] = player->ditubaoxiangList[n - 1].state;
    }
    for (int utensil = 1; utensil <= kUtensils; ++utensil) {
        held["shengji.index_" + std::to_string(utensil)] =
            player->getIntForKey("shengji_index_" + std::to_string(utensil), 0);
    }
    return held;
}

std::map<std::string, long long> LedgerSim::serverValues(int account)
{
    const std::map<std::string, long long> stored = _server.values(_userIds[static_cast<size_t>(account)]);
    std::map<std::string, long long> held;
    for (const auto& [key, value] : _start) {
        const auto found = stored.find(key);
        // A key the server has no value for keeps its starting value, so something no one touched
        // does not show as a difference.
        held[key] = found != stored.end() ? found->second : value;
    }
    return held;
}

bool LedgerSim::check(std::string& failure)
{
    std::ostringstream out;
    for (const Play& play : _plays) {
        // By the time of a check each device should have joined an account, so a counting play
        // without one would be missing from every tally. One such play is enough to report.
        if (play.stillCounts() && play.account < 0) {
            out << "device " << play.device << "'s play before it held an account joined none; ";
            break;
        }
    }
    const std::vector<Tally> all = tallies();
    for (int k = 0; k < _accounts; ++k) {
        // No login or registration for this account has succeeded, so the server has nothing to
        // compare.
        if (_userIds[static_cast<size_t>(k)] == 0) {
            continue;
        }
        const std::map<std::string, long long> expected = all[static_cast<size_t>(k)].over(_start);
        const std::map<std::string, long long> server = serverValues(k);
        for (const auto& [key, value] : expected) {
            const long long held = normalized(key, server.at(key));
            if (held != normalized(key, value)) {
                out << "account " << k << " on the server: " << key << " " << held << ", expected "
                    << normalized(key, value) << "; ";
            }
        }
        for (auto& each : _devices) {
            if (each->held != k || each->user == nullptr) {
                continue;
            }
            const std::map<std::string, long long> values = deviceValues(*each);
            for (const auto& [key, value] : expected) {
                const long long held = normalized(key, values.at(key));
                // Devices are measured against the server and not against the tally, so this shows
                // whether the device took in the server's state, apart from whether that state is
                // right.
                if (held != normalized(key, server.at(key))) {
                    out << "device " << each->index << " (account " << k << "): " << key << " " << held
                        << ", server " << normalized(key, server.at(key)) << "; ";
                }
            }
        }
    }
    for (auto& each : _devices) {
        // Catches a login that did not go through, which the comparisons above would miss because
        // they go by the account really held.
        if (each->held != each->account) {
            out << "device " << each->index << " holds account " << each->held << ", not " << each->account
                << " it logged in to; ";
        }
    }
    // All differences are gathered into one text, and an empty text means that the check passed.
    failure = out.str();
    return failure.empty();
}

} // namespace ledgersim
