#include "game/player/PlayerLedger.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

#include "engine/core/Log.h"
#include "game/base/VersionStrings.h"
#include "game/data/WordsFormat.h"
#include "game/net/FormBody.h"
#include "game/net/NetReply.h"
#include "game/net/ReplyObject.h"
#include "game/player/BaseMark.h"
#include "game/player/BookedSinceCopy.h"
#include "game/player/ProgressMerge.h"

namespace {

const char* const kUserKey = "userID";
// VIP experience, the ledger's "gamedata" member of the same name.
const char* const kVipPointsKey = "jileivipzuanshi";
// The base: for which player, the server's values as of this device's last acknowledged
// upload (or of the copy it last took) and the server's mark for them. Then the last
// sequence number given, and the record waiting for its answer: its number (0 when
// none), what it leaves the server's copy at, and its form as sent.
const char* const kSyncUserKey = "sync_user";
const char* const kSyncBaseKey = "sync_base";
const char* const kSyncSerialKey = "sync_serial";
const char* const kSyncSeqKey = "sync_seq";
const char* const kSyncPendingKey = "sync_pending";
const char* const kSyncPendingSeqKey = "sync_pending_seq";
const char* const kSyncRecordKey = "sync_pending_record";
// What bookings changed of the base since the server's copy its serial names
// (BookedSinceCopy), and a mark of the base's content: a base lost with a salvage is
// rebuilt from that copy, and taken only when it bears the mark.
const char* const kSyncBookedKey = "sync_base_booked";
const char* const kSyncBaseMarkKey = "sync_base_mark";
// A store that cannot vouch for its base (DeviceIdentity::Found bits), and its values as
// they were when it was found, until a login's data says what the server holds of its
// device id.
const char* const kSyncFoundKey = "sync_found";
const char* const kSyncFoundValuesKey = "sync_found_values";
// Its values at each later find ({"2": ..., "3": ...}): a copy of a found store holds the
// moment it was copied at besides the first, and the store it came from holds its play
// between the two.
const char* const kSyncFoundLaterKey = "sync_found_later";
// The stamp of each find's moment, and the epoch the store's history is in: drawn anew at
// each find, so within one epoch only one store goes on and its changes count up.
const char* const kSyncFoundStampsKey = "sync_found_stamps";
const char* const kSyncEpochKey = "sync_epoch";
// A found store settled on the id it shares names those values ({"1": ..., "2": ...}) in
// its next record: a copy made of it before that login takes the moment it was copied at
// as the server's, for this store's records carry every play up to it.
const char* const kSyncNameFoundKey = "sync_name_found";
// A device that held no account logged in: its next record brings what it played without
// one, and says so ("join"): that play joins one account, and the server takes a later
// join of the same device id to another (a copy's) from the moment they shared.
const char* const kSyncJoinKey = "sync_join";
constexpr int kFoundMomentsKept = 8;
// The device id this store left for a new one, named in its records until one is answered:
// the server's session still knows the store by it.
const char* const kSyncLeftIdKey = "sync_left_uuid";
// A store of another home whose login found its id's uploads no further than its own
// numbers (the store it was copied from may still run): it uploads under the shared id
// only what it held when found (the values, and the values of the server's it reached
// them from), then goes on under an id of its own; the number of that record once made.
const char* const kSyncCatchUpKey = "sync_catch_up";
const char* const kSyncCatchUpFromKey = "sync_catch_up_from";
const char* const kSyncCatchUpSeqKey = "sync_catch_up_seq";
// The values it held at each of its finds ({"1": ..., "2": ...}) and those it reached
// them from ("0"), named in the catch-up.
const char* const kSyncCatchUpMomentsKey = "sync_catch_up_found";
const char* const kVersionKey = "Version";
// A record of another account kept for its next login here: its number, its form, the
// base it was made on and what it leaves that base at ("%d" is the account).
const char* const kParkedSeqKey = "sync_parked_%d_seq";
const char* const kParkedRecordKey = "sync_parked_%d_record";
const char* const kParkedBaseKey = "sync_parked_%d_base";
const char* const kParkedPendingKey = "sync_parked_%d_pending";

std::string key(const char* format, int n)
{
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}


// The form with the value of field name replaced (a number: no encoding needed).
std::string withField(const std::string& form, const std::string& name, int value)
{
    std::string out;
    size_t start = 0;
    while (start <= form.size()) {
        const size_t end = std::min(form.find('&', start), form.size());
        const std::string pair = form.substr(start, end - start);
        out += out.empty() ? "" : "&";
        out += pair.compare(0, name.size() + 1, name + "=") == 0 ? name + "=" + std::to_string(value) : pair;
        start = end + 1;
    }
    return out;
}

// The value of field name of a form as a number (0 when missing).
int intField(const std::string& form, const std::string& name)
{
    const std::string text = "&" + form;
    const size_t at = text.find("&" + name + "=");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + name.size() + 2);
}

// Members "1" to values.size() - 1 of a group, each held to [0, high].
template <class Values>
void readArray(const ReplyObject& group, Values& values, int high)
{
    for (int n = 1; static_cast<size_t>(n) < values.size() && group.valid(); ++n) {
        group.getClamped(key("%d", n).c_str(), 0, high, values[static_cast<size_t>(n)]);
    }
}

// Progress (levels, stars, utensil levels, the VIP level) only grows within one store's
// history: -1 when a is behind b in some of it and ahead in none, 1 when ahead in some,
// 0 when equal in all.
// The count of changes of a stamp ("epoch:count") whose epoch is epoch; -1 when it is
// of another epoch or not readable.
long long changesIn(const std::string& stamp, const std::string& epoch)
{
    const size_t colon = stamp.rfind(':');
    if (colon == std::string::npos || colon == 0 || stamp.compare(0, colon, epoch) != 0) {
        return -1;
    }
    char* end = nullptr;
    const long long changes = std::strtoll(stamp.c_str() + colon + 1, &end, 10);
    return end != stamp.c_str() + colon + 1 && *end == '\0' && changes >= 0 ? changes : -1;
}

// Whether two stamped moments are of one epoch: then the one with fewer changes came
// first in one store's history.
bool comparable(const std::string& a, const std::string& b)
{
    const size_t colon = a.rfind(':');
    return colon != std::string::npos && changesIn(a, a.substr(0, colon)) >= 0
        && changesIn(b, a.substr(0, colon)) >= 0;
}

// Whether the moment stamped a came before the one stamped b in one store's history.
// False when either is not known or they are of different epochs.
bool precedes(const std::string& a, const std::string& b)
{
    if (!comparable(a, b)) {
        return false;
    }
    const std::string epoch = a.substr(0, a.rfind(':'));
    return changesIn(a, epoch) < changesIn(b, epoch);
}

std::string newEpoch()
{
    std::random_device device;
    char text[24];
    std::snprintf(text, sizeof text, "%08x%08x", device(), device());
    return text;
}

int progressOrder(const UploadSnapshot& a, const UploadSnapshot& b)
{
    bool less = false;
    bool more = false;
    const auto compare = [&less, &more](int mine, int theirs) {
        less = less || mine < theirs;
        more = more || mine > theirs;
    };
    compare(a.guankaTh, b.guankaTh);
    compare(a.vipLevel, b.vipLevel);
    for (size_t n = 0; n < a.guankaXing.size(); ++n) {
        compare(a.guankaXing[n], b.guankaXing[n]);
    }
    for (size_t n = 0; n < a.chuju.size(); ++n) {
        compare(a.chuju[n], b.chuju[n]);
    }
    return more ? 1 : less ? -1 : 0;
}

// Whether the record that named the id's finds (a catch-up) is the id's last: nothing of
// the id went up after it. whenUnsaid stands for a server that does not say which record
// named them.
bool namedByLastRecord(const ReplyObject& data, bool whenUnsaid)
{
    int namedBy = 0;
    if (!data.getInt("applied_found_seq", namedBy)) {
        return whenUnsaid;
    }
    int applied = 0;
    return data.getInt("applied", applied) && applied == namedBy;
}

} // namespace

PlayerLedger::PlayerLedger(LedgerStore& store, LedgerLink& link, LedgerValues& values)
    : _store(store)
    , _link(link)
    , _values(values)
{
}

void PlayerLedger::setHooks(Hooks hooks)
{
    _hooks = std::move(hooks);
}

int PlayerLedger::newDeviceId()
{
    // Every install draws its own id; the largest matches the range the server knows.
    std::random_device device;
    std::uniform_int_distribution<int> draw(1, 9998 * 9998);
    return draw(device);
}

// --- the device and the account -------------------------------------------------------------

void PlayerLedger::open(const std::function<int()>& drawId)
{
    _drawId = drawId ? drawId : std::function<int()>([] { return newDeviceId(); });
    const std::string home = DeviceIdentity::homeOf(_store.path());
    const DeviceIdentity::Start device = DeviceIdentity::read(_store, home, _drawId);
    _deviceId = device.deviceId;
    _userId = _store.getInt(kUserKey, 0);
    // Until a login says what the server holds, nothing counts as unsent.
    _uploaded = _values.capture();
    settleDevice(device, home);
    loadLedger();
}

// The device id, its home and what the store was found as change in one batch: a start
// that ends before finds the store as it was and decides again. A found store keeps its
// id, base and waiting record: nothing is guessed before a login says what the server
// holds of this id.
void PlayerLedger::settleDevice(const DeviceIdentity::Start& device, const std::string& home)
{
    const LedgerStore::Batch together(_store);
    DeviceIdentity::keep(_store, device, home);
    const std::string stamp = currentStamp();
    if (stamp.empty() || device.found != DeviceIdentity::kNotFound) {
        _store.setString(kSyncEpochKey, newEpoch());
    }
    if (device.found == DeviceIdentity::kNotFound) {
        return;
    }
    int found = device.found;
    // A salvage that lost only the base leaves values of one moment.
    const auto baseOnly = [](const std::string& key) { return key == kSyncBaseKey; };
    if ((found & DeviceIdentity::kSalvaged) != 0
        && std::all_of(device.otherMoments.begin(), device.otherMoments.end(), baseOnly)) {
        found = (found & ~DeviceIdentity::kSalvaged) | DeviceIdentity::kBaseLost;
    }
    const int before = _store.getInt(kSyncFoundKey, 0);
    _store.setInt(kSyncFoundKey, before | found);
    // The values as first found are those of the moment the store was copied: kept while
    // it is found again (a new machine id every boot, or restored from a copy made before
    // any login settled the find, which the login that settles a find makes anew). Only
    // this store holds its play since: none of it may count as the server's.
    // A catch-up still held is a find no login settled yet: its moments stay the first.
    const bool caughtUp = before == 0 && takeCaughtUpFinds();
    if ((before == 0 && !caughtUp) || _store.getString(kSyncFoundValuesKey, "").empty()) {
        _store.setString(kSyncFoundValuesKey, _uploaded.document());
        _store.setString(kSyncFoundStampsKey, stamp);
        if (_store.has(kSyncFoundLaterKey)) {
            _store.remove(kSyncFoundLaterKey);
        }
    } else if ((device.found & DeviceIdentity::kOtherHome) != 0) {
        noteFoundAgain(stamp);
    }
}

// The moments a held catch-up names, as the store's finds. Within the caller's batch.
bool PlayerLedger::takeCaughtUpFinds()
{
    const std::string named = _store.getString(kSyncCatchUpMomentsKey, "");
    if (!catchUpHeld() || named.empty()) {
        return false;
    }
    const NetReply stored(kSyncCatchUpMomentsKey, "{\"result\":[" + named + "]}");
    std::vector<UploadSnapshot> moments = momentsOf(stored.first(), 1);
    if (moments.empty()) {
        return false;
    }
    const std::vector<std::string> stamps = stampsOf(stored.first(), 1, moments.size());
    _store.setString(kSyncFoundValuesKey, moments.front().document());
    moments.erase(moments.begin());
    if (moments.empty()) {
        if (_store.has(kSyncFoundLaterKey)) {
            _store.remove(kSyncFoundLaterKey);
        }
    } else {
        _store.setString(kSyncFoundLaterKey, momentsDocument(moments, 2));
    }
    keepFoundStamps(stamps);
    return true;
}

// Within the caller's batch.
void PlayerLedger::keepFoundStamps(const std::vector<std::string>& stamps)
{
    std::string list;
    for (size_t n = 0; n < stamps.size(); ++n) {
        list += (n == 0 ? "" : ",") + stamps[n];
    }
    _store.setString(kSyncFoundStampsKey, list);
}

std::string PlayerLedger::currentStamp() const
{
    const std::string epoch = _store.getString(kSyncEpochKey, "");
    return epoch.empty() ? std::string() : epoch + ":" + std::to_string(_store.getInt(kWritesKey, 0));
}

std::vector<std::string> PlayerLedger::foundStamps() const
{
    const size_t count = foundMoments().size();
    const std::string list = _store.getString(kSyncFoundStampsKey, "");
    std::vector<std::string> stamps;
    for (size_t from = 0;;) {
        const size_t comma = list.find(',', from);
        stamps.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) {
            break;
        }
        from = comma + 1;
    }
    // A list that does not go with the moments tells nothing of any.
    return stamps.size() == count ? stamps : std::vector<std::string>(count);
}

// Found at another home again before a login: a copy (the store it came from runs on
// with the play since the first find) or the same store (a new machine id). Either way
// the values now are a moment another store may share; the first find's stay too.
void PlayerLedger::noteFoundAgain(const std::string& stamp)
{
    std::vector<UploadSnapshot> moments = foundMoments();
    std::vector<std::string> stamps = foundStamps();
    const NetReply now(kSyncFoundLaterKey, "{\"result\":[" + _uploaded.document() + "]}");
    const UploadSnapshot values = serverCopy(now.first(), _values.blankCopy());
    if (moments.empty() || moments.back().document() == values.document()) {
        return;
    }
    moments.push_back(values);
    stamps.push_back(stamp);
    if (moments.size() > static_cast<size_t>(kFoundMomentsKept)) {
        engine::log("this store was found more than %d times before a login: the second find's values are dropped",
            kFoundMomentsKept);
        moments.erase(moments.begin() + 1);
        stamps.erase(stamps.begin() + 1);
    }
    moments.erase(moments.begin());
    _store.setString(kSyncFoundLaterKey, momentsDocument(moments, 2));
    keepFoundStamps(stamps);
}

std::string PlayerLedger::momentsDocument(
    const std::vector<UploadSnapshot>& moments, int first, const std::vector<std::string>& stamps)
{
    std::string text;
    for (size_t n = 0; n < moments.size(); ++n) {
        text += (text.empty() ? "{\"" : ",\"") + std::to_string(first + static_cast<int>(n)) + "\":"
            + moments[n].document();
    }
    std::string stamped;
    for (size_t n = 0; n < stamps.size() && n < moments.size(); ++n) {
        if (!stamps[n].empty() && stamps[n].find_first_of("\"\\") == std::string::npos) {
            stamped += (stamped.empty() ? "{\"" : ",\"") + std::to_string(first + static_cast<int>(n)) + "\":\""
                + stamps[n] + "\"";
        }
    }
    if (!stamped.empty() && !text.empty()) {
        text += ",\"stamps\":" + stamped + "}";
    }
    return text.empty() ? "{}" : text + "}";
}

std::vector<std::string> PlayerLedger::stampsOf(const ReplyObject& moments, int first, size_t count)
{
    std::vector<std::string> stamps(count);
    const ReplyObject stamped = moments.getObject("stamps");
    for (size_t n = 0; stamped.valid() && n < count; ++n) {
        stamped.getString(std::to_string(first + static_cast<int>(n)).c_str(), stamps[n]);
    }
    return stamps;
}

std::vector<UploadSnapshot> PlayerLedger::momentsOf(const ReplyObject& moments, int first) const
{
    std::vector<UploadSnapshot> out;
    for (int n = first; moments.valid() && moments.has(std::to_string(n).c_str()); ++n) {
        const ReplyObject moment = moments.getObject(std::to_string(n).c_str());
        if (!moment.valid()) {
            break;
        }
        out.push_back(serverCopy(moment, _values.blankCopy()));
    }
    return out;
}

// The values this store held at each of its finds, the first first; empty when the first
// is unreadable.
std::vector<UploadSnapshot> PlayerLedger::foundMoments() const
{
    std::vector<UploadSnapshot> moments(1);
    if (!storedSnapshot(kSyncFoundValuesKey, _values.blankCopy(), moments.front())) {
        return {};
    }
    const std::string later = _store.getString(kSyncFoundLaterKey, "");
    if (!later.empty()) {
        const NetReply stored(kSyncFoundLaterKey, "{\"result\":[" + later + "]}");
        for (UploadSnapshot& moment : momentsOf(stored.first(), 2)) {
            moments.push_back(std::move(moment));
        }
    }
    return moments;
}

// Which of mine (the values this store held at each find) the server holds from the
// other stores of its id, by what the id's last record named (its "applied_found"):
// - none (a store that was never found, whose records hold the first moment it shared):
//   the first;
// - a catch-up whose moments begin as mine: where the two part. When mine go further,
//   this store left that one at its next find (that one runs on with the play between
//   and uploads it, unless the server lacks progress this one held there: that one was
//   restored to before it); when that one's go further, it left this store at its next
//   find and uploaded the play up to it; when both do, the one whose next find is behind
//   the other's in progress is the copy made there, and the other went on through it.
UploadSnapshot PlayerLedger::momentOnServer(
    const ReplyObject& data, const std::vector<UploadSnapshot>& mine, const std::vector<std::string>& stamps) const
{
    const ReplyObject named = data.getObject("applied_found");
    if (!named.valid()) {
        return mine.front();
    }
    const std::vector<UploadSnapshot> theirs = momentsOf(named, 1);
    const std::vector<std::string> theirStamps = stampsOf(named, 1, theirs.size());
    const auto stampOf = [&stamps](size_t n) { return n < stamps.size() ? stamps[n] : std::string(); };
    // Whether their moment n came before mine n in one history: by the stamps where both
    // are of one epoch, else by progress, which only grows within one store's history.
    const auto theirsFirst = [&](size_t n) {
        return comparable(theirStamps[n], stampOf(n)) ? precedes(theirStamps[n], stampOf(n))
                                                      : progressOrder(theirs[n], mine[n]) < 0;
    };
    const auto mineFirst = [&](size_t n) {
        return comparable(stampOf(n), theirStamps[n]) ? precedes(stampOf(n), theirStamps[n])
                                                      : progressOrder(mine[n], theirs[n]) < 0;
    };
    size_t shared = 0;
    while (shared < mine.size() && shared < theirs.size()
        && mine[shared].document() == theirs[shared].document()) {
        ++shared;
    }
    if (shared == 0) {
        if (!theirs.empty() && named.has("0") && namedByLastRecord(data, false)
            && precedes(theirStamps.front(), stampOf(0))) {
            // A catch-up carries up to its store's find: that store was copied from this
            // one's history before this one was found, and this one went on through it.
            // Nothing of the id went up after it.
            engine::log("a copy of this store uploaded under device %d what it was copied with, a moment this one "
                        "went through: it is on the server",
                _deviceId);
            return theirs.front();
        }
        if (_foundElsewhere && !_foundRestored && !theirs.empty() && theirsFirst(0)) {
            int alone = 0;
            if (named.getInt("alone", alone) && alone == 1) {
                // Its records are all of its own history from that find: this one's
                // play past it never went up.
                engine::log("the store that uploaded under device %d was found at a moment this one went through, and "
                            "no other store of the id had uploaded: only that moment is on the server",
                    _deviceId);
                return theirs.front();
            }
            // A copy whose original's find is one this copy went through (it holds less
            // progress), where other stores of the id had uploaded: theirs may have
            // carried this one's play. Progress on the server only grows: when it lacks
            // progress this one held when found, the original was restored to before the
            // copy was made, and only its own find is on the server.
            if (progressOrder(mine.front(), serverCopy(data, mine.front())) > 0) {
                engine::log("the store that uploaded under device %d was found at a moment this one went through, and "
                            "the server never reached this one's find: only that moment is on the server",
                    _deviceId);
                return theirs.front();
            }
        }
        return mine.front();
    }
    if (shared == theirs.size() && shared < mine.size()) {
        if (progressOrder(mine[shared], serverCopy(data, mine[shared])) > 0) {
            // Progress on the server only grows: one this store held at the copy and the
            // server lacks never went up. The store copied from was restored to before it.
            engine::log("the store this one was copied from was restored to before the copy: only the values they "
                        "both held at their last shared find are on the server");
            return mine[shared - 1];
        }
        engine::log("the store this one was copied from after its first find uploaded under device %d: the values "
                    "this one held at the copy are on the server",
            _deviceId);
        return mine[shared];
    }
    if (shared == mine.size() && shared < theirs.size()) {
        engine::log("a copy of this store made after its find uploaded under device %d: the values it was copied "
                    "with are on the server",
            _deviceId);
        return theirs[shared];
    }
    if (shared < mine.size() && shared < theirs.size() && !_foundRestored) {
        // Both found again past their last shared find: one of the two finds is where a
        // copy was made (the copy is found at its first start), and the other store's
        // history went on through it. The one that came first is that moment, and the
        // other store's catch-up carried past it.
        if (mineFirst(shared)) {
            engine::log("the store this one was copied from went on through the values it was copied with and was "
                        "found again: those values are on the server");
            return mine[shared];
        }
        if (theirsFirst(shared)) {
            engine::log("a copy of this store uploaded the values it was copied with, which this store went on "
                        "through: they are on the server");
            return theirs[shared];
        }
    }
    engine::log("another store found with this one's first values parted from it later: only the values they "
                "both held at their last shared find count as on the server");
    return mine[shared - 1];
}

PlayerLedger::FoundBase PlayerLedger::settleFound(const ReplyObject& data, bool& newId)
{
    newId = false;
    _catchUpOverServersBase = false;
    const int found = _store.getInt(kSyncFoundKey, 0);
    _foundElsewhere = (found & DeviceIdentity::kOtherHome) != 0;
    _foundRestored = (found & DeviceIdentity::kRestored) != 0;
    _settledFinds.clear();
    if (found == DeviceIdentity::kNotFound) {
        return FoundBase::Own;
    }
    _settledFinds = foundMoments();
    _store.remove(kSyncFoundKey);
    if (_store.has(kSyncNameFoundKey)) {
        _store.remove(kSyncNameFoundKey);
    }
    _copyDue = true;
    // A store that holds no account, restored to before its id's play joined another
    // account: what it held when found is no moment of this account's, whatever the id
    // uploaded here since (its lost self, switched to this account). It joins like any
    // such store, and the server leaves out the play the two accounts shared.
    int elsewhere = 0;
    const bool joinsElsewhere = _keepDevice && data.getInt("joined_elsewhere", elsewhere) && elsewhere == 1;
    if (joinsElsewhere) {
        engine::log("this device's play joined another account first: what this store held when found is no "
                    "moment of player %d's",
            _userId);
    }
    if (_firstLogin || _anotherPlayer || joinsElsewhere) {
        // The values are the login's: nothing of the store's base is used. A device's own
        // going up as a new account's are shared with the store it may come from, which
        // may join that account: they go as a catch-up that names them.
        if (_firstLogin && _keepDevice && (found & DeviceIdentity::kOtherHome) != 0) {
            holdCatchUp(data);
        } else if (_keepDevice) {
            int applied = 0;
            nameFoundMoments(data.getInt("applied", applied) && applied <= std::max(0, _store.getInt(kSyncSeqKey, 0)));
        }
        forgetFoundValues();
        return FoundBase::Own;
    }
    int applied = 0;
    const int numbers = std::max(0, _store.getInt(kSyncSeqKey, 0));
    // Another store of this id went on past this one's numbers: a copy still running, or
    // the store this one was restored from after its copy was taken.
    const bool wentOn = data.getInt("applied", applied) && applied > numbers;
    if (wentOn && (found & DeviceIdentity::kOtherHome) != 0) {
        engine::log("another store uploads as device %d: this one goes on as a new device", _deviceId);
        takeNewId();
        newId = true;
    }
    if ((found & DeviceIdentity::kSalvaged) != 0) {
        return FoundBase::ServersCopy;
    }
    if ((found & DeviceIdentity::kBaseLost) != 0 && !wentOn) {
        // Found at another home too: once its base is known again, what it held when
        // found goes up under the shared id like any copy's, and it leaves that id.
        const bool elsewhere = (found & DeviceIdentity::kOtherHome) != 0;
        if (baseIsServers(data)) {
            _catchUpOverServersBase = elsewhere;
            return FoundBase::ServersBase;
        }
        if (recoverBase(data)) {
            if (elsewhere) {
                holdCatchUp(data);
            }
            forgetFoundValues();
            return FoundBase::Own;
        }
        return FoundBase::ServersCopy;
    }
    if ((found & DeviceIdentity::kBaseLost) != 0 && (found & DeviceIdentity::kRestored) == 0 && wentOn && !newId
        && recoverBase(data)) {
        // Its values are of one moment, now, not a past one the server may hold: with its
        // base back it is a vouched store whose id another store (a copy) went on under.
        // A restored store's are a past moment (what went on under the id may be its own
        // play past its copy): it merges from what it held when found.
        forgetFoundValues();
        return FoundBase::Own;
    }
    if (wentOn) {
        engine::log("the server holds uploads of this device up to %d, past the %d this store gave: the values it "
                    "held when it was found are on the server, and only its play since counts",
            applied, numbers);
        // Under a new id, the finds are named for the id left: the store this one was
        // copied from, found later, tells by them where this one's play went up from.
        nameFoundMoments(false);
        return FoundBase::AsFound;
    }
    engine::log("the server holds no upload of this device past this store's %d: its base and waiting record stand",
        numbers);
    if ((found & DeviceIdentity::kOtherHome) != 0 && (found & DeviceIdentity::kBaseLost) == 0) {
        holdCatchUp(data);
    } else {
        nameFoundMoments(true);
    }
    forgetFoundValues();
    return FoundBase::Own;
}

// A copy of this store made before the login finds its moments begin as these and takes
// the next of its own (the copy's) as on the server. Alone: the server held nothing of
// the id past this store's numbers, so every record of the id from here on goes from
// these moments, and nothing a copy played after them is on the server. Within the
// caller's batch.
void PlayerLedger::nameFoundMoments(bool alone)
{
    const std::vector<UploadSnapshot> moments = foundMoments();
    if (!moments.empty()) {
        std::string named = momentsDocument(moments, 1, foundStamps());
        if (alone) {
            named.insert(named.size() - 1, ",\"alone\":1");
        }
        _store.setString(kSyncNameFoundKey, named);
    }
}

void PlayerLedger::forgetFoundValues()
{
    for (const char* key : {kSyncFoundValuesKey, kSyncFoundLaterKey, kSyncFoundStampsKey}) {
        if (_store.has(key)) {
            _store.remove(key);
        }
    }
}

// The store this one was copied from may run on under the shared id: what this one held
// when found goes up under it (after the waiting record), and nothing more. Only what
// this store reached those values from is kept now: the base, or what the waiting record
// sends (on the server before the catch-up goes), or a new player's values for a join.
void PlayerLedger::holdCatchUp(const ReplyObject& data)
{
    // Its copy waits until the store leaves the shared id: restored before, it shares it again.
    _copyDue = false;
    if (_store.has(kSyncCatchUpKey)) {
        return; // found again before the first catch-up went: the first moment stands
    }
    // Up to its last find: a store it was copied from after the first one holds the play
    // between, and takes the moment named here as its own.
    const std::vector<UploadSnapshot> moments = foundMoments();
    if (moments.empty()) {
        return;
    }
    UploadSnapshot found = moments.back();
    UploadSnapshot from;
    if (_keepDevice) {
        from = _values.newPlayerCopy(found);
        // A join carries all its play in one record, its finds named: the server leaves
        // out of it what the play up to the moment the id's stores shared brought where
        // that joined another account first, which a later record could not be told of.
        found = _values.capture();
    } else if (!storedBase(from)) {
        return; // no base: the login keeps the larger of each, and nothing is shared
    } else {
        int applied = 0;
        const bool landed = _pendingSeq > 0 && data.getInt("applied", applied) && applied >= _pendingSeq;
        UploadSnapshot sent;
        if (_pendingSeq > 0 && (landed || !_pendingRecord.empty())
            && storedSnapshot(kSyncPendingKey, from, sent)) {
            from = sent;
        }
    }
    engine::log("this store may be a copy of one still running as device %d: what it held when found goes up "
                "under that id, its play since under a new one",
        _deviceId);
    _store.setString(kSyncCatchUpKey, found.document());
    _store.setString(kSyncCatchUpFromKey, from.document());
    std::vector<UploadSnapshot> named{from};
    named.insert(named.end(), moments.begin(), moments.end());
    std::vector<std::string> stamps{std::string()};
    const std::vector<std::string> foundAt = foundStamps();
    stamps.insert(stamps.end(), foundAt.begin(), foundAt.end());
    _store.setString(kSyncCatchUpMomentsKey, momentsDocument(named, 0, stamps));
    _store.setInt(kSyncCatchUpSeqKey, 0);
}

// Whether the id's last record (the login's "applied_data" over "applied_base") is the
// one made from madeOn to sent; true when the server names none (an older server).
bool PlayerLedger::carriedIs(
    const ReplyObject& data, const UploadSnapshot& madeOn, const UploadSnapshot& sent, bool keptId) const
{
    const ReplyObject carried = data.getObject(keptId ? "kept_data" : "applied_data");
    const ReplyObject from = data.getObject(keptId ? "kept_base" : "applied_base");
    if (!carried.valid() || !from.valid()) {
        return true;
    }
    return serverCopy(carried, madeOn).document() == sent.document()
        && serverCopy(from, madeOn).document() == madeOn.document();
}

// A join, or the finds a settled store names, waits to be said in a record.
bool PlayerLedger::sayingDue() const
{
    return _store.has(kSyncNameFoundKey) || _store.getInt(kSyncJoinKey, 0) == 1;
}

bool PlayerLedger::catchUpHeld() const
{
    return _store.has(kSyncCatchUpKey);
}

// The catch-up is on the server (its answer came, or the store it was copied from
// uploaded past it): this store goes on under an id of its own. Within a batch.
void PlayerLedger::leaveSharedId()
{
    engine::log("what this store held when found is on the server as device %d's: it goes on as a new device, "
                "since the store it came from may run on under that id",
        _deviceId);
    dropCatchUp();
    takeNewId();
    _copyDue = true;
}

void PlayerLedger::dropCatchUp()
{
    for (const char* key : {kSyncCatchUpKey, kSyncCatchUpFromKey, kSyncCatchUpSeqKey, kSyncCatchUpMomentsKey}) {
        if (_store.has(key)) {
            _store.remove(key);
        }
    }
}

// The record of what this store held when found: from those values of the server's to
// them. False when there is nothing to send (the store then leaves the shared id now).
bool PlayerLedger::newCatchUpRecord()
{
    UploadSnapshot found;
    UploadSnapshot from;
    const bool readable = storedSnapshot(kSyncCatchUpKey, _uploaded, found)
        && storedSnapshot(kSyncCatchUpFromKey, _uploaded, from);
    // Stars go up to the last level won: the stored values do not say which that was
    // when found, and no level won since holds stars the store held then.
    found.lastWonLevel = _values.capture().lastWonLevel;
    UploadSnapshot next = from;
    const UploadSnapshot::Changes changes = readable ? next.takeChanges(found) : UploadSnapshot::Changes{};
    if (changes.empty()) {
        bool stored = false;
        {
            LedgerStore::Batch together(_store);
            leaveSharedId();
            stored = together.end();
        }
        if (!stored) {
            afterDroppedBatch("the new device id");
        }
        keepCopyIfDue(stored);
        return false;
    }
    const int seq = std::max(0, _store.getInt(kSyncSeqKey, 0)) + 1;
    FormBody form = recordForm(changes, seq);
    // The values it held at each find: another store of the id tells by them which of its
    // own moments this record carried.
    const std::string moments = _store.getString(kSyncCatchUpMomentsKey, "");
    if (!moments.empty()) {
        form.add("found", moments);
    }
    const std::string record = form.str();
    // What it leaves the base at: the base with this store's share of those values.
    UploadSnapshot leaves = ProgressMerge::merged(from, found, _uploaded, _values.chestRewards());
    if (!storeRecord(seq, leaves.document(), record, true)) {
        _backoff.failed();
        afterDroppedBatch("the catch-up record");
        return false;
    }
    engine::log("upload %d carries what this store held when found, under the id it shares", seq);
    _uploading = std::move(leaves);
    _pendingSeq = seq;
    _pendingRecord = record;
    return true;
}

// Another store of the shared id uploaded a record under the catch-up's number: it
// carried what this store held when found (both stores held it), so the catch-up is on
// the server; this store's play since goes under an id of its own.
void PlayerLedger::catchUpOvertaken(const ReplyObject& answer)
{
    engine::log("another store uploads under device id %d: what this store held when found is on the server", _deviceId);
    bool stored = false;
    {
        LedgerStore::Batch together(_store);
        UploadSnapshot leaves = _uploaded;
        caughtUpOnServer(answer, leaves);
        takeBase(leaves, _store.getInt(kSyncSerialKey, -1));
        leaveSharedId();
        stored = together.end();
    }
    keepCopyIfDue(stored);
    if (!stored) {
        _backoff.failed();
        afterDroppedBatch("the new device id");
        return;
    }
    tick(0.0f);
}

// A login's word on the shared id's uploads, for a store that holds a catch-up: since is
// what the server holds of this store's values (its base, or what the waiting record
// sends when it landed). True when the catch-up is on the server (since then counts it)
// and the store leaves the shared id.
bool PlayerLedger::catchUpSettled(const ReplyObject& data, bool landed, UploadSnapshot& since)
{
    if (!catchUpHeld()) {
        return false;
    }
    const int made = _store.getInt(kSyncCatchUpSeqKey, 0);
    if (made > 0) {
        return landed && _pendingSeq == made;
    }
    int applied = 0;
    if (!data.getInt("applied", applied) || applied <= _numbersBefore) {
        return false;
    }
    // The store it was copied from uploaded past this one's numbers: what both held is
    // on the server with its records.
    caughtUpOnServer(data, since);
    return true;
}

// What the server holds of this store's catch-up, another store of the id having
// uploaded (data names what its last record carried), taken onto since.
void PlayerLedger::caughtUpOnServer(const ReplyObject& data, UploadSnapshot& since) const
{
    UploadSnapshot from;
    std::vector<UploadSnapshot> moments;
    std::vector<std::string> stamps;
    const std::string named = _store.getString(kSyncCatchUpMomentsKey, "");
    if (!named.empty()) {
        const NetReply stored(kSyncCatchUpMomentsKey, "{\"result\":[" + named + "]}");
        moments = momentsOf(stored.first(), 1);
        stamps = stampsOf(stored.first(), 1, moments.size());
    }
    if (moments.empty()) {
        moments.resize(1);
        stamps.resize(1);
        if (!storedSnapshot(kSyncCatchUpKey, since, moments.front())) {
            return;
        }
    }
    if (storedSnapshot(kSyncCatchUpFromKey, since, from)) {
        since = ProgressMerge::merged(from, momentOnServer(data, moments, stamps), since, _values.chestRewards());
    }
}

// A vouched store whose id's uploads the server holds past its own (or whose waiting
// record's number another store's record took): the id's last record is another store's,
// a copy's, and what it carried is a past moment of this store. Taken onto what this
// store knows the server holds (since), it is the base: only this store's play since counts.
void PlayerLedger::takeCarried(const ReplyObject& data, const UploadSnapshot& held, UploadSnapshot& since) const
{
    const ReplyObject sent = data.getObject("applied_data");
    const ReplyObject base = data.getObject("applied_base");
    if (!sent.valid() || !base.valid()) {
        return; // an older server: what this store sent last stands
    }
    engine::log("the last upload of device %d the server holds is taken as a moment of this store's own",
        _deviceId);
    // A found store's catch-up carries its later finds' values too: of those, only what
    // it reached its first find past this store's own (the moment it was copied at) from
    // was this store's. A record after it (this store's own, going on under the id)
    // carries only its own changes.
    const ReplyObject found = data.getObject("applied_found");
    const std::vector<UploadSnapshot> theirs = momentsOf(found, 1);
    size_t shared = 0;
    while (shared < _settledFinds.size() && shared < theirs.size()
        && _settledFinds[shared].document() == theirs[shared].document()) {
        ++shared;
    }
    const ReplyObject from = found.getObject("0");
    const ReplyObject copied = found.getObject(std::to_string(shared + 1).c_str());
    // An older server's catch-up is taken as before.
    if (namedByLastRecord(data, true) && from.valid() && copied.valid()) {
        since = ProgressMerge::merged(serverCopy(from, held), serverCopy(copied, held), held, _values.chestRewards());
        return;
    }
    since = ProgressMerge::merged(serverCopy(base, held), serverCopy(sent, held), held, _values.chestRewards());
}

// The base lost with a salvage was the server's copy as of the serial the store still
// holds: a server whose copy is of that serial changed nothing since, so its copy is that
// base. No record waits (its answer would move the serial).
bool PlayerLedger::baseIsServers(const ReplyObject& data) const
{
    const int serial = serverSerial(data);
    return _pendingSeq == 0 && serial >= 0 && _store.getInt(kSyncSerialKey, -1) == serial
        && _store.getInt(kSyncUserKey, 0) == _userId;
}

// The server keeps the copies it sent this device: the one the lost base was taken from
// (asked by the serial the store still holds), with what bookings changed of it since, is
// that base again when it bears the stored base's mark. The login then merges over it as
// over any base.
bool PlayerLedger::recoverBase(const ReplyObject& data)
{
    const ReplyObject copy = data.getObject("base_copy");
    if (!copy.valid() || _store.getInt(kSyncUserKey, 0) != _userId) {
        engine::log("the server keeps no copy of serial %d for device %d: the base this store lost stays lost",
            _store.getInt(kSyncSerialKey, -1), _deviceId);
        return false;
    }
    BookedSinceCopy booked;
    if (!booked.read(_store.getString(kSyncBookedKey, ""))) {
        engine::log("the bookings since the lost base are not readable: the base stays lost");
        return false;
    }
    // What the copy lacks (never uploaded, so unchanged since) the base held as the values
    // do, or at none: each group is taken as the one that bears its part of the mark.
    std::vector<std::string> candidates;
    for (const UploadSnapshot& missing : {_values.capture(), _values.blankCopy()}) {
        UploadSnapshot base = baseFrom(copy, missing);
        booked.applyTo(base);
        candidates.push_back(base.document());
    }
    const std::string document = BaseMark::assemble(_store.getString(kSyncBaseMarkKey, ""), candidates);
    const NetReply rebuilt(kSyncBaseKey, "{\"result\":[" + document + "]}");
    if (document.empty() || !rebuilt.first().valid()) {
        engine::log("the server's copy of serial %d is not the base this store lost: it is not taken",
            _store.getInt(kSyncSerialKey, -1));
        return false;
    }
    engine::log("the base this store lost is the server's copy of serial %d it was taken from: it is back",
        _store.getInt(kSyncSerialKey, -1));
    _store.setString(kSyncBaseKey, serverCopy(rebuilt.first(), _values.blankCopy()).document());
    return true;
}

void PlayerLedger::takeNewId()
{
    const int left = _deviceId;
    int drawn = _drawId();
    // A draw that keeps giving the id left (a replaced one in a test) still ends.
    for (int tries = 1; (drawn == left || drawn <= 0) && tries < 8; ++tries) {
        drawn = _drawId();
    }
    if (drawn == left || drawn <= 0) {
        drawn = left % (9998 * 9998) + 1;
    }
    _deviceId = drawn;
    _store.setInt(DeviceIdentity::kIdKey, _deviceId);
    _store.setInt(kSyncSeqKey, 0);
    _store.setInt(kSyncLeftIdKey, left);
}

void PlayerLedger::setUserId(int id)
{
    _userId = id;
    _store.setInt(kUserKey, id);
}

void PlayerLedger::setLoginUserId(int id)
{
    if (id == _userId) {
        return;
    }
    _userId = id;
}

void PlayerLedger::setLoginAccount(int id, const std::string& name, const std::string& password)
{
    setLoginUserId(id);
    _accountNamed = true;
    _accountName = name;
    _accountPassword = password;
}

void PlayerLedger::storeAccount()
{
    _store.setInt(kUserKey, _userId);
    if (_accountNamed) {
        _store.setInt(kAccountKey, 1);
        _store.setString(kNameKey, _accountName);
        _store.setString(kPasswordKey, _accountPassword);
    }
}

int PlayerLedger::heldAccount() const
{
    const int based = _store.getInt(kSyncUserKey, 0);
    return based != 0 ? based : _store.getInt(kUserKey, 0);
}

// The server answers an upload whose number it applied already without applying it: a
// store whose numbers fell behind (restored from an older copy) counts on from the
// server's.
void PlayerLedger::learnAppliedSeq(const ReplyObject& data)
{
    int applied = 0;
    const int stored = _store.getInt(kSyncSeqKey, 0);
    if (data.getInt("applied", applied) && applied > stored) {
        engine::log("the server applied this device's uploads up to %d, past the %d this store knows: the next "
                    "upload counts on from there",
            applied, stored);
        _store.setInt(kSyncSeqKey, applied);
    }
}

// --- the stored ledger ----------------------------------------------------------------------

void PlayerLedger::reload()
{
    loadLedger();
}

void PlayerLedger::loadLedger()
{
    _deviceId = _store.getInt(DeviceIdentity::kIdKey, _deviceId);
    UploadSnapshot base;
    if (storedBase(base)) {
        _uploaded = base;
    }
    _pendingSeq = std::max(0, _store.getInt(kSyncPendingSeqKey, 0));
    _pendingRecord = _store.getString(kSyncRecordKey, "");
    if (_pendingSeq > 0 && !storedSnapshot(kSyncPendingKey, _uploaded, _uploading)) {
        _uploading = _uploaded;
    }
}

void PlayerLedger::afterDroppedBatch(const char* what)
{
    if (_store.batchOpen()) {
        return; // the outermost batch's end reads the store again
    }
    engine::log("%s was not stored: the player's values, base and waiting upload are read back from the store", what);
    _values.reload();
    loadLedger();
}

bool PlayerLedger::storedBase(UploadSnapshot& base) const
{
    if (_userId == 0 || _store.getInt(kSyncUserKey, 0) != _userId) {
        return false;
    }
    // A base stored before VIP experience was in the ledger holds none: the store's
    // value was the server's too (the game sent every change of it).
    UploadSnapshot older = _values.blankCopy();
    older.vipPoints = std::max(0, _store.getInt(kVipPointsKey, 0));
    return storedSnapshot(kSyncBaseKey, older, base);
}

bool PlayerLedger::storedSnapshot(const char* storeKey, const UploadSnapshot& missing, UploadSnapshot& out) const
{
    const std::string text = _store.getString(storeKey, "");
    if (text.empty()) {
        return false;
    }
    const NetReply stored(storeKey, "{\"result\":[" + text + "]}");
    if (!stored.first().valid()) {
        engine::log("the stored %s is unreadable: it is not used", storeKey);
        return false;
    }
    out = serverCopy(stored.first(), missing);
    return true;
}

// Every key of the record waiting for its answer, so no part of it outlives the rest.
void PlayerLedger::forgetWaitingRecord()
{
    _store.setString(kSyncPendingKey, "");
    _store.setInt(kSyncPendingSeqKey, 0);
    _store.setString(kSyncRecordKey, "");
}

bool PlayerLedger::takeBase(const UploadSnapshot& base, int serial, const UploadSnapshot* stillPending)
{
    bool stored = false;
    {
        LedgerStore::Batch together(_store);
        _store.setInt(kSyncUserKey, _userId);
        _store.setString(kSyncBaseKey, base.document());
        _store.setString(kSyncBaseMarkKey, BaseMark::of(base.document()));
        _store.setString(kSyncBookedKey, "");
        _store.setInt(kSyncSerialKey, serial);
        if (stillPending != nullptr) {
            _store.setString(kSyncPendingKey, stillPending->document());
        } else {
            forgetWaitingRecord();
        }
        stored = together.end();
    }
    if (!stored) {
        afterDroppedBatch("the server's copy as the base");
        return false;
    }
    _uploaded = base;
    if (stillPending != nullptr) {
        _uploading = *stillPending;
    } else {
        _pendingSeq = 0;
        _pendingRecord.clear();
        _bookedWhileWaiting.clear();
    }
    return true;
}

void PlayerLedger::takeValuesAsBase()
{
    takeBase(_values.capture(), _store.getInt(kSyncSerialKey, -1));
}

// --- the login --------------------------------------------------------------------------------

void PlayerLedger::login(bool firstLogin, bool anotherPlayer, bool keepDevice)
{
    _firstLogin = firstLogin;
    _anotherPlayer = anotherPlayer;
    _keepDevice = keepDevice;
    const std::string news = FormBody().add("userID", _userId).add("ver", getVersionName()).str();
    _link.send("user/gengxinjiangli.lua", news, true, nullptr);
    // The device id lets the server say which of this device's uploads it holds; of the
    // player before too, while a record of theirs waits for its answer.
    FormBody asking;
    asking.add("userID", _userId).add("uuid", _deviceId);
    const int previous = _store.getInt(kSyncUserKey, 0);
    if (_pendingSeq > 0 && previous != 0 && previous != _userId) {
        asking.add("previous", previous);
    }
    // A record kept for this account under the id the store held before a new one: the
    // server says whether that id's uploads hold it.
    const int keptUnder = intField(_store.getString(key(kParkedRecordKey, _userId), ""), "uuid");
    if (keptUnder > 0 && keptUnder != _deviceId) {
        asking.add("kept_uuid", keptUnder);
    }
    // A salvage lost the base: the server sends the copy it was taken from again.
    const int serial = _store.getInt(kSyncSerialKey, -1);
    if ((_store.getInt(kSyncFoundKey, 0) & DeviceIdentity::kBaseLost) != 0 && !firstLogin && !anotherPlayer
        && previous == _userId && serial >= 0) {
        asking.add("base_serial", serial);
    }
    const int asked = ++_loginsAsked;
    const int account = _userId;
    _link.send(firstLogin ? "user/newdata.lua" : "user/data.lua", asking.str(), true,
        _liveness.guard([this, asked, account](NetState state, const std::string& body) {
            onLoginReply(asked, account, state, body);
        }));
}

// Only the data of the latest login is taken: a login since (a slow request overtaken by a
// switch, or the other way round) names the account and the kind of merge now, so an
// earlier login's copy taken here would be stored and uploaded as another account's.
void PlayerLedger::onLoginReply(int asked, int account, NetState state, const std::string& body)
{
    if (asked != _loginsAsked) {
        engine::log("the login data of player %d comes after a later login (player %d): it is not taken", account,
            _userId);
        return;
    }
    onLoginData(state, body);
}

void PlayerLedger::onLoginData(NetState state, const std::string& body)
{
    if (state != NetState::Success) {
        engine::log("login data not received: nothing changes and nothing is uploaded");
        return;
    }
    const char* path = _firstLogin ? "user/newdata.lua" : "user/data.lua";
    const NetReply reply(path, body);
    const ReplyObject data = reply.first();
    int status = 0;
    if (!data.getInt("status", status)) {
        // An answer of HTTP 200 that is no game-server reply (a portal page, an empty
        // body): uploading now could push this device's values over the server's.
        engine::log("login data without a numeric status: nothing changes and nothing is uploaded");
        return;
    }
    if (status != 1) {
        std::string message;
        data.getString("message", message);
        engine::log("login refused by the server (status %d): %s", status, message.c_str());
        return;
    }
    // The account (user id, name, password) is stored with its values and base, never
    // before them.
    bool stored = false;
    _copyDue = false;
    {
        LedgerStore::Batch account(_store);
        storeAccount();
        takeLoginData(data);
        stored = account.end();
    }
    keepCopyIfDue(stored);
    if (!stored) {
        engine::log("the login data of player %d was not stored: the next start asks for it again", _userId);
        afterDroppedBatch("the login data");
        if (heldAccount() != _userId) {
            // The values are still the account's before: they are never uploaded as this one's.
            engine::log("the device still holds player %d's values: nothing is uploaded for player %d",
                heldAccount(), _userId);
            if (_hooks.dataArrived) {
                _hooks.dataArrived();
            }
            return;
        }
    } else {
        _accountNamed = false;
        _accountPassword.clear();
    }
    migrateVersion();
    startUploads();
    if (_hooks.dataArrived) {
        _hooks.dataArrived();
    }
}

void PlayerLedger::takeLoginData(const ReplyObject& data)
{
    _numbersBefore = std::max(0, _store.getInt(kSyncSeqKey, 0));
    if (_keepDevice) {
        _store.setInt(kSyncJoinKey, 1);
    } else if (_anotherPlayer && _store.has(kSyncJoinKey)) {
        _store.remove(kSyncJoinKey);
    }
    if (catchUpHeld() && (_firstLogin || _anotherPlayer)) {
        dropCatchUp(); // the shared values were another account's
    }
    bool newId = false;
    const FoundBase found = settleFound(data, newId);
    if (found != FoundBase::Own) {
        if (catchUpHeld()) {
            dropCatchUp(); // this login decides the store's base and id anew
        }
        if (!newId) {
            learnAppliedSeq(data);
        }
        if (found == FoundBase::ServersCopy) {
            takeServersCopy(data);
        } else if (found == FoundBase::ServersBase) {
            mergeOverServersCopy(data);
            if (_catchUpOverServersBase) {
                holdCatchUp(data);
            }
            forgetFoundValues();
        } else {
            mergeFromFound(data);
        }
    } else if (_keepDevice && !_firstLogin) {
        learnAppliedSeq(data);
        joinWithServer(data);
    } else if (_keepDevice) {
        learnAppliedSeq(data);
        // A new account made on a device that played before it existed: what it played
        // is the account's, uploaded over the server's first-run copy.
        engine::log("the new account starts from this device's values");
        _values.takeServerOnly(data);
        // Values still read from the tables' defaults are stored as the account's own.
        _values.apply(_values.blankCopy(), _values.capture());
        takeBase(serverCopy(data, _values.blankCopy()), serverSerial(data));
    } else if (!_firstLogin && !_anotherPlayer) {
        learnAppliedSeq(data);
        if (olderThanBase(data)) {
            // Read before an upload this device has the answer of: taking it would undo
            // that upload here until the next answer.
            engine::log("player %d's login data (serial %d) is older than this device's base (serial %d): its "
                        "values are not taken",
                _userId, serverSerial(data), _store.getInt(kSyncSerialKey, -1));
            _values.takeServerOnly(data);
        } else {
            mergeWithServer(data);
        }
    } else {
        // What the player before had not yet uploaded is not the new player's: it goes,
        // and the player is told what; a record of theirs waits for their next login here.
        const int previous = _store.getInt(kSyncUserKey, 0);
        const std::string lost = unsentOfPrevious(data);
        int previousApplied = 0;
        // Under its very number another store of the id (a copy) may have sent a record of
        // theirs: kept, the login that unparks it tells by what that record carried.
        const bool landed = data.getInt("previous_applied", previousApplied) && previousApplied > _pendingSeq;
        if (previous != 0 && previous != _userId && _pendingSeq > 0 && !landed) {
            parkWaitingRecord(previous);
        }
        // This store's numbers were the account before's: this one's go on from what the
        // server applied of this device.
        int applied = 0;
        if (data.getInt("applied", applied) && applied >= 0) {
            _store.setInt(kSyncSeqKey, applied);
        }
        _values.takeLoginCopy(data, true);
        if (!lost.empty() && _hooks.showNotice) {
            _hooks.showNotice(WordsFormat::format("jinduweibaoliu", {lost}));
        }
        UploadSnapshot taken = _values.capture();
        // A server that holds no avatar or name of this device's player (a new account)
        // gets the player's own with the next upload; else other players see every one
        // alike. Another player's login keeps what the device held before to itself.
        const ReplyObject profile = data.getObject("gamedata");
        if (profile.valid() && !_anotherPlayer) {
            if (!profile.has("touxiang")) {
                taken.touxiang = 0;
            }
            if (!profile.has("name")) {
                taken.name.clear();
            }
        }
        if (takeBase(taken, serverSerial(data))) {
            unparkRecord(data, taken);
        }
    }
}

// The last good copy may still hold the find a login settled: restored after this
// store's uploads, its play since the find would count twice. A copy made once the find
// is settled (and the store left an id it shared), before any upload of that play, holds
// it settled.
void PlayerLedger::keepCopyIfDue(bool stored)
{
    const bool due = _copyDue;
    _copyDue = false;
    if (!stored || !due) {
        return;
    }
    if (!_store.keepCopy()) {
        engine::log("no new last good copy was made once where this store was found was settled: a restore from "
                    "the older one may count its play since then twice");
    }
}

bool PlayerLedger::olderThanBase(const ReplyObject& data) const
{
    const int serial = serverSerial(data);
    const int held = _store.getInt(kSyncSerialKey, -1);
    return serial >= 0 && held >= 0 && serial < held && _store.getInt(kSyncUserKey, 0) == _userId;
}

void PlayerLedger::parkWaitingRecord(int account)
{
    UploadSnapshot base;
    UploadSnapshot sent;
    if (_pendingRecord.empty() || !storedSnapshot(kSyncBaseKey, _values.blankCopy(), base)
        || !storedSnapshot(kSyncPendingKey, base, sent)) {
        return;
    }
    engine::log("player %d's upload %d waits for their next login on this device", account, _pendingSeq);
    _store.setInt(key(kParkedSeqKey, account), _pendingSeq);
    _store.setString(key(kParkedRecordKey, account), _pendingRecord);
    _store.setString(key(kParkedBaseKey, account), base.document());
    _store.setString(key(kParkedPendingKey, account), sent.document());
}

void PlayerLedger::unparkRecord(const ReplyObject& data, const UploadSnapshot& base)
{
    const int seq = _store.getInt(key(kParkedSeqKey, _userId), 0);
    if (seq <= 0) {
        return;
    }
    const std::string record = _store.getString(key(kParkedRecordKey, _userId), "");
    UploadSnapshot madeOn;
    UploadSnapshot sent;
    const bool readable = !record.empty() && storedSnapshot(key(kParkedBaseKey, _userId).c_str(), base, madeOn)
        && storedSnapshot(key(kParkedPendingKey, _userId).c_str(), madeOn, sent);
    int applied = 0;
    const bool known = data.getInt("applied", applied) && applied >= 0;
    // Kept under another id (the store took a new one since): only that id's uploads say
    // whether it landed.
    const int madeUnder = intField(record, "uuid");
    int there = 0;
    bool landed = madeUnder > 0 && madeUnder != _deviceId ? data.getInt("kept_applied", there) && there >= seq
                                                          : known && applied >= seq;
    // Under its own number another store of the id (a copy) may have sent its record: what
    // the id's last record carried tells. Then that record's play is a past moment of this
    // one's, and only the rest goes up. Likewise under the id it was kept under: the store
    // that id stayed with may have sent a record of its own under the number (restored to
    // before this one was made).
    const bool keptId = madeUnder > 0 && madeUnder != _deviceId;
    std::optional<UploadSnapshot::Changes> rest;
    if (readable && landed && (keptId ? there : applied) == seq && !carriedIs(data, madeOn, sent, keptId)) {
        UploadSnapshot carried = madeOn;
        if (keptId) {
            carried = ProgressMerge::merged(serverCopy(data.getObject("kept_base"), madeOn),
                serverCopy(data.getObject("kept_data"), madeOn), madeOn, _values.chestRewards());
        } else {
            takeCarried(data, madeOn, carried);
        }
        engine::log("player %d's kept upload %d: the server holds another store's record under its number", _userId,
            seq);
        madeOn = carried;
        // Stars go up to the last level won: the stored values do not say which that was.
        sent.lastWonLevel = std::min(UploadSnapshot::kLevels - 1, std::max(sent.lastWonLevel, sent.guankaTh));
        rest = UploadSnapshot(madeOn).takeChanges(sent);
        landed = rest->empty();
    }
    LedgerStore::Batch together(_store);
    for (const char* format : {kParkedSeqKey, kParkedRecordKey, kParkedBaseKey, kParkedPendingKey}) {
        _store.remove(key(format, _userId));
    }
    if (!readable || landed) {
        engine::log(readable ? "player %d's kept upload %d is on the server: it counts once"
                             : "player %d's kept upload %d is unreadable: it is dropped",
            _userId, seq);
        return;
    }
    // It goes again as it was, from the base it was made on, under the next number the
    // server expects of this device. The server numbers and checks records by the id the
    // login named (the session's): the store may have taken a new one since it was kept.
    const int next = known ? applied + 1 : seq;
    std::string form
        = rest ? recordForm(*rest, next).str() : withField(withField(record, "uuid", _deviceId), "seq", next);
    if (madeUnder > 0 && madeUnder != _deviceId && intField(form, "kept_uuid") == 0) {
        // The server notes it landed as that id's record too: a copy of this store made
        // before it went (a restore) asks by that id and number.
        form += "&kept_uuid=" + std::to_string(madeUnder) + "&kept_seq=" + std::to_string(seq);
    }
    const UploadSnapshot after = ProgressMerge::merged(madeOn, sent, base, _values.chestRewards());
    engine::log("player %d's kept upload %d is not on the server: it goes again as upload %d", _userId, seq, next);
    // The values are the server's copy: what the record brings is the player's again.
    const UploadSnapshot device = _values.capture();
    _values.apply(device, ProgressMerge::merged(base, device, after, _values.chestRewards()));
    _store.setInt(kSyncSeqKey, std::max(next, _store.getInt(kSyncSeqKey, 0)));
    _store.setInt(kSyncPendingSeqKey, next);
    _store.setString(kSyncRecordKey, form);
    _store.setString(kSyncPendingKey, after.document());
    _pendingSeq = next;
    _pendingRecord = form;
    _uploading = after;
}

void PlayerLedger::mergeWithServer(const ReplyObject& data)
{
    bool stored = false;
    {
        LedgerStore::Batch together(_store);
        mergeInBatch(data);
        stored = together.end();
    }
    if (!stored) {
        afterDroppedBatch("the login's merge");
    }
}

void PlayerLedger::mergeInBatch(const ReplyObject& data)
{
    UploadSnapshot since;
    const bool known = storedBase(since);
    const UploadSnapshot before = since;
    UploadSnapshot sent;
    const bool waiting = known && _pendingSeq > 0 && storedSnapshot(kSyncPendingKey, since, sent);
    int applied = 0;
    const bool landed = waiting && data.getInt("applied", applied) && applied >= _pendingSeq;
    if (landed) {
        // The upload whose reply never came landed: its changes are in the server's copy.
        engine::log("upload %d landed though its reply was lost: its changes count once", _pendingSeq);
        since = sent;
    }
    const bool leave = known && catchUpSettled(data, landed, since);
    int last = 0;
    if (known && !catchUpHeld() && data.getInt("applied", last) && (last > _numbersBefore || landed)) {
        // What the server holds past this store's base is the id's last record: taken
        // onto what this store knows the server held before that record.
        takeCarried(data, landed && last > _pendingSeq ? sent : before, since);
    }
    // A record the server does not hold yet goes again as it is, from the base it was
    // made on; a store of an older game kept no record to send.
    const bool resend = waiting && !landed && !_pendingRecord.empty();
    if (waiting && !landed && !resend) {
        engine::log("upload %d is not on the server and its record was not kept: its changes go in a new one",
            _pendingSeq);
    }
    // A value the store does not hold (never written, or lost with a damaged store) is
    // taken as it stood at the base, so the merge gives the server's.
    if (known) {
        const NetReply stored(kSyncBaseKey, "{\"result\":[" + since.document() + "]}");
        _values.restoreUnheld(stored.first());
    } else {
        _values.restoreUnheld(data);
    }
    const UploadSnapshot device = _values.capture();
    const UploadSnapshot server = serverCopy(data, known ? since : device);
    const UploadSnapshot merged = known ? ProgressMerge::merged(since, device, server, _values.chestRewards())
                                        : ProgressMerge::keptLarger(device, server);
    engine::log(known ? "this device's changes since its base are merged with the server's copy"
                      : "no base is known: the larger of this device's and the server's values is kept");
    _values.takeServerOnly(data);
    _values.apply(device, merged);
    // What the server holds none of stands in the new base as in the old one (the
    // server's merge takes it as unchanged), or, with no base, at none, so it goes up.
    const UploadSnapshot base = baseFrom(data, known ? since : _values.blankCopy());
    if (resend) {
        engine::log("upload %d is not on the server yet: it goes again unchanged", _pendingSeq);
        // The server gives back what the record repeats of the other devices' play (a chest
        // claimed there too, an upgrade bought there too): so must what it leaves.
        const UploadSnapshot after = ProgressMerge::merged(before, sent, base, _values.chestRewards());
        takeBase(base, serverSerial(data), &after);
    } else {
        takeBase(base, serverSerial(data));
    }
    if (leave) {
        leaveSharedId();
    }
}

// The store's values as found are what the server holds of it (the other store of its
// id uploaded them): only what changed here since meets the server's copy, and the waiting
// record, which that store saw answered before it went on, is settled.
void PlayerLedger::mergeFromFound(const ReplyObject& data)
{
    const std::vector<UploadSnapshot> moments = foundMoments();
    UploadSnapshot found;
    if (moments.empty()) {
        engine::log("the values this store held when it was found are unreadable: its values as they stand are "
                    "taken as the server's");
        found = _values.capture();
    } else {
        found = momentOnServer(data, moments, foundStamps());
    }
    UploadSnapshot countsFrom = found;
    if (!moments.empty() && found.document() == moments.back().document()) {
        countsJoinedElsewhere(data, moments, countsFrom);
    }
    forgetFoundValues();
    const NetReply asFound(kSyncFoundValuesKey, "{\"result\":[" + found.document() + "]}");
    _values.restoreUnheld(asFound.first());
    const UploadSnapshot device = _values.capture();
    const UploadSnapshot server = serverCopy(data, found);
    _values.takeServerOnly(data);
    _values.apply(device, ProgressMerge::merged(countsFrom, device, server, _values.chestRewards()));
    takeBase(baseFrom(data, found), serverSerial(data));
}

// A store holding no account joins the account its id's play joined first again (it was
// restored to before that join), while a copy made of it since its last find joined
// another account: the copy's join carried the play up to the moment it was copied at,
// which this store went through. Those counts are the other account's (a play made
// without an account joins one); its progress shows here too.
void PlayerLedger::countsJoinedElsewhere(
    const ReplyObject& data, const std::vector<UploadSnapshot>& mine, UploadSnapshot& countsFrom) const
{
    const ReplyObject named = data.getObject("elsewhere_found");
    if (!_keepDevice || !named.valid()) {
        return;
    }
    const std::vector<UploadSnapshot> theirs = momentsOf(named, 1);
    if (theirs.size() <= mine.size()) {
        return;
    }
    for (size_t n = 0; n < mine.size(); ++n) {
        if (theirs[n].document() != mine[n].document()) {
            return; // not a copy made of this store since its finds
        }
    }
    engine::log("a copy of this store joined another account with its play up to the moment it was copied at: "
                "those counts stay there");
    countsFrom.takeCounts(theirs[mine.size()]);
}

// A salvaged store's values and base are of more than one moment: none of them is taken
// over the server's (the larger of each would take back what another device spent, or
// what this one spent and the server booked). The server's copy is the values and the
// base; only the waiting record, read whole and not on the server, goes again unchanged,
// so its answer brings what it carries.
void PlayerLedger::takeServersCopy(const ReplyObject& data)
{
    engine::log("the store was salvaged: the server's copy is taken as its values and base");
    const UploadSnapshot device = _values.capture();
    const UploadSnapshot server = serverCopy(data, device);
    _values.takeServerOnly(data);
    _values.apply(device, server);
    // What the server holds none of goes up whole.
    const UploadSnapshot base = baseFrom(data, _values.blankCopy());
    int applied = 0;
    data.getInt("applied", applied);
    if (_pendingSeq > applied && recordIsWhole()) {
        engine::log("upload %d of the salvaged store is not on the server: it goes again unchanged", _pendingSeq);
        takeBase(base, serverSerial(data), &server);
    } else {
        if (_pendingSeq > applied) {
            engine::log("upload %d of the salvaged store is not on the server and its record is not whole: it is "
                        "dropped",
                _pendingSeq);
        }
        takeBase(base, serverSerial(data));
    }
}

// Values of one moment over the server's copy as their base: what changed here since
// goes up, as after any login.
void PlayerLedger::mergeOverServersCopy(const ReplyObject& data)
{
    engine::log("the store was salvaged with its base lost; the server's copy is that base: this device's values "
                "stand");
    _values.restoreUnheld(data);
    _values.takeServerOnly(data);
    // What the server holds none of goes up whole.
    takeBase(baseFrom(data, _values.blankCopy()), serverSerial(data));
}

bool PlayerLedger::recordIsWhole() const
{
    if (_pendingRecord.empty()) {
        return false;
    }
    const std::string form = "&" + _pendingRecord + "&";
    const auto names = [&form](const char* field, int value) {
        return form.find("&" + std::string(field) + "=" + std::to_string(value) + "&") != std::string::npos;
    };
    return names("userID", _userId) && names("uuid", _deviceId) && names("seq", _pendingSeq)
        && form.find("&data=") != std::string::npos && form.find("&base=") != std::string::npos;
}

void PlayerLedger::joinWithServer(const ReplyObject& data)
{
    const UploadSnapshot device = _values.capture();
    UploadSnapshot fresh = _values.newPlayerCopy(device);
    int applied = 0;
    int elsewhere = 0;
    // Where the id's play joined another account first, the id's records here are not
    // this store's play (its lost self's, after a switch); the server rebases the join.
    const bool joinedElsewhere = data.getInt("joined_elsewhere", elsewhere) && elsewhere == 1;
    if (!joinedElsewhere && data.getInt("applied", applied) && applied > _numbersBefore) {
        // A copy of this store joined first: what it carried is this store's play too.
        takeCarried(data, UploadSnapshot(fresh), fresh);
    }
    const UploadSnapshot server = serverCopy(data, fresh);
    engine::log("this device played without an account: what it played joins player %d's copy", _userId);
    _values.takeServerOnly(data);
    _values.apply(device, ProgressMerge::merged(fresh, device, server, _values.chestRewards()));
    takeBase(baseFrom(data, fresh), serverSerial(data));
}

void PlayerLedger::migrateVersion()
{
    const std::string stored = _store.getString(kVersionKey, "");
    const std::string& current = getVersionCode();
    if (stored == current) {
        return;
    }
    // Players of version 12 kept values the server never saw: they hold no base, so the
    // login kept the larger of theirs and the server's, and the upload sends them.
    _store.setString(kVersionKey, current);
}

int PlayerLedger::serverSerial(const ReplyObject& data)
{
    int serial = -1;
    if (data.has("serial") && (!data.getInt("serial", serial) || serial < 0)) {
        engine::log("login data's upload serial is no count: it is taken as unknown");
        serial = -1;
    }
    return serial;
}

UploadSnapshot PlayerLedger::baseFrom(const ReplyObject& data, const UploadSnapshot& missing) const
{
    UploadSnapshot base = serverCopy(data, missing);
    // A server that holds no avatar or name of the player gets the player's own.
    const ReplyObject profile = data.getObject("gamedata");
    if (profile.valid() && !profile.has("touxiang")) {
        base.touxiang = 0;
    }
    if (profile.valid() && !profile.has("name")) {
        base.name.clear();
    }
    return base;
}

std::string PlayerLedger::unsentOfPrevious(const ReplyObject& data)
{
    const int previous = _store.getInt(kSyncUserKey, 0);
    UploadSnapshot base;
    if (previous == 0 || previous == _userId || !storedSnapshot(kSyncBaseKey, _values.blankCopy(), base)) {
        return std::string();
    }
    // Their record the server applied is theirs on the server, though its answer never came.
    int applied = 0;
    UploadSnapshot sent;
    // A record of theirs the server lacks waits for their next login here: not lost either.
    if (_pendingSeq > 0 && !_pendingRecord.empty() && storedSnapshot(kSyncPendingKey, base, sent)) {
        const bool landed = data.getInt("previous_applied", applied) && applied >= _pendingSeq;
        engine::log(landed ? "player %d's upload %d is on the server: it is not counted as lost"
                           : "player %d's upload %d waits for their next login here: it is not counted as lost",
            previous, _pendingSeq);
        base = sent;
    }
    const UploadSnapshot now = _values.capture();
    std::vector<std::string> parts;
    if (now.jinbi > base.jinbi) {
        parts.push_back(WordsFormat::format("jinduweibaoliu_jinbi", {"+" + std::to_string(now.jinbi - base.jinbi)}));
    }
    if (now.zuanshi > base.zuanshi) {
        parts.push_back(
            WordsFormat::format("jinduweibaoliu_zuanshi", {"+" + std::to_string(now.zuanshi - base.zuanshi)}));
    }
    for (size_t level = 1; level < now.guankaXing.size(); ++level) {
        if (now.guankaXing[level] > base.guankaXing[level]) {
            parts.push_back(WordsFormat::format(
                "jinduweibaoliu_xing", {std::to_string(level), std::to_string(now.guankaXing[level])}));
        }
    }
    // Id 0 of props and ingredients is never uploaded; decorations count from index 0.
    const auto grew = [](const auto& after, const auto& before, size_t first) {
        for (size_t i = first; i < after.size(); ++i) {
            if (after[i] > before[i]) {
                return true;
            }
        }
        return false;
    };
    if (grew(now.daoju, base.daoju, 1) || grew(now.cailiao, base.cailiao, 1)
        || grew(now.zhuangshiSecs, base.zhuangshiSecs, 0)) {
        parts.push_back(WordsFormat::word("jinduweibaoliu_qita"));
    }
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : "，") + part;
    }
    if (!text.empty()) {
        engine::log("player %d's progress this device never uploaded is not kept for player %d", previous, _userId);
    }
    return text;
}

UploadSnapshot PlayerLedger::serverCopy(const ReplyObject& data, const UploadSnapshot& missing) const
{
    const UploadSnapshot blank = _values.blankCopy();
    UploadSnapshot copy = missing;
    copy.baoxiang.resize(blank.baoxiang.size(), 0);
    // Members "1" up; id 0 is never uploaded.
    readArray(data.getObject("daoju"), copy.daoju, INT_MAX);
    readArray(data.getObject("chuju"), copy.chuju, INT_MAX);
    readArray(data.getObject("cailiao"), copy.cailiao, INT_MAX);
    readArray(data.getObject("guanka_xing"), copy.guankaXing, 3);
    const ReplyObject decorations = data.getObject("zhuangshi");
    for (int i = 0; decorations.valid() && i < UploadSnapshot::kDecorations; ++i) {
        decorations.getClamped(key("%d", i).c_str(), 0, INT_MAX, copy.zhuangshiSecs[static_cast<size_t>(i)]);
        decorations.getInt(key("sj%d", i).c_str(), copy.zhuangshiStart[static_cast<size_t>(i)]);
    }
    const int vipLevels = static_cast<int>(blank.vipPacks.size());
    const ReplyObject game = data.getObject("gamedata");
    if (game.valid()) {
        game.getClamped("vip_level", 0, vipLevels, copy.vipLevel);
        game.getClamped("tili", 0, INT_MAX, copy.tili);
        game.getClamped("level", 1, kMaxLevel, copy.guankaTh);
        game.getClamped("jinbi", 0, INT_MAX, copy.jinbi);
        game.getClamped("zuanshi", 0, INT_MAX, copy.zuanshi);
        game.getClamped(kVipPointsKey, 0, INT_MAX, copy.vipPoints);
        int avatar = 0;
        // An avatar out of range names none: it is not held to the nearest.
        if (game.getInt("touxiang", avatar) && avatar >= 1 && avatar <= kAvatars) {
            copy.touxiang = avatar;
        }
        game.getClamped("allstars", 0, INT_MAX, copy.allStars);
        game.getString("name", copy.name);
        for (size_t n = 1; n <= copy.baoxiang.size(); ++n) {
            game.getClamped(key("baoxiang%d", static_cast<int>(n)).c_str(), 0, 2, copy.baoxiang[n - 1]);
        }
    }
    const ReplyObject shop = data.getObject("shop");
    copy.vipPacks.resize(blank.vipPacks.size(), 0);
    for (size_t n = 1; shop.valid() && n <= copy.vipPacks.size(); ++n) {
        shop.getClamped(key("lingquVIP_%d", static_cast<int>(n)).c_str(), 0, 2, copy.vipPacks[n - 1]);
    }
    for (int id = 1; shop.valid() && id < UploadSnapshot::kAllowances; ++id) {
        shop.getClamped(key("djgmsxid_%d", id).c_str(), 0, INT_MAX, copy.allowances[static_cast<size_t>(id)]);
    }
    const ReplyObject upgrades = data.getObject("shengji");
    for (int id = 1; upgrades.valid() && id < UploadSnapshot::kUtensils; ++id) {
        const auto i = static_cast<size_t>(id);
        upgrades.getClamped(key("index_%d", id).c_str(), 0, 1, copy.upgrading[i]);
        upgrades.getClamped(key("kaishi_%d", id).c_str(), INT_MIN, INT_MAX, copy.upgradeStart[i]);
        upgrades.getClamped(key("time_%d", id).c_str(), 0, INT_MAX, copy.upgradeTime[i]);
    }
    return copy;
}

// --- bookings ---------------------------------------------------------------------------------

bool PlayerLedger::takeBooked(const ReplyObject& answer)
{
    const ReplyObject booked = answer.getObject("booked");
    if (!booked.valid()) {
        return false;
    }
    if (heldAccount() != _userId) {
        // The values here are not this account's yet (its login's data was not stored, or
        // is still on its way): the server holds the booking, and that login's copy
        // brings it. Taken now, joining or uploading these values would count it again
        // as this device's own play.
        engine::log("a booking for player %d, whose data this device does not hold yet (it holds player %d's): "
                    "the login's copy brings it",
            _userId, heldAccount());
        return true;
    }
    if (bookedIntoBase(answer)) {
        return true;
    }
    // The booking is the server's already: it joins the base, and the copy the waiting
    // record leaves the server at, never what that record sends.
    UploadSnapshot base = _uploaded;
    UploadSnapshot pending = _uploading;
    std::vector<std::pair<std::string, std::string>> bookedNow;
    BookedSinceCopy sinceCopy;
    bool stored = false;
    {
        LedgerStore::Batch together(_store);
        sinceCopy.read(_store.getString(kSyncBookedKey, ""));
        for (const char* group : {"gamedata", "daoju", "cailiao", "zhuangshi"}) {
            const ReplyObject members = booked.getObject(group);
            for (const std::string& member : members.memberNames()) {
                int amount = 0;
                if (!members.getInt(member.c_str(), amount) || !base.addBooked(group, member, amount)) {
                    engine::log("booked %s.%s is no count this game keeps: it is left out", group, member.c_str());
                    continue;
                }
                pending.addBooked(group, member, amount);
                _values.addBooked(group, member, amount);
                sinceCopy.keep(base, group, member);
                if (_pendingSeq > 0) {
                    bookedNow.emplace_back(group, member);
                }
            }
        }
        _store.setString(kSyncBaseKey, base.document());
        // Should the bookings kept before be unreadable, the mark refuses a base rebuilt
        // without them.
        _store.setString(kSyncBaseMarkKey, BaseMark::of(base.document()));
        _store.setString(kSyncBookedKey, sinceCopy.document());
        if (_pendingSeq > 0) {
            _store.setString(kSyncPendingKey, pending.document());
        }
        stored = together.end();
    }
    if (!stored) {
        afterDroppedBatch("a booking");
        return true;
    }
    _uploaded = base;
    if (_pendingSeq > 0) {
        _uploading = pending;
        _bookedWhileWaiting.insert(_bookedWhileWaiting.end(), bookedNow.begin(), bookedNow.end());
    }
    return true;
}

bool PlayerLedger::bookedIntoBase(const ReplyObject& answer) const
{
    if (!answer.has("serial")) {
        return false; // a server that does not say which copy first held it
    }
    int serial = -1;
    if (!answer.getInt("serial", serial) || serial < 0) {
        engine::log("a booking's serial is no count: it is taken as not in the base");
        return false;
    }
    const int held = _store.getInt(kSyncSerialKey, -1);
    if (held < serial) {
        return false;
    }
    engine::log("a booking of serial %d came after the server's copy of serial %d, which holds it: it is not "
                "taken again",
        serial, held);
    return true;
}

// --- uploads ----------------------------------------------------------------------------------

void PlayerLedger::startUploads()
{
    _backoff = UploadBackoff();
    tick(0.0f);
    if (_hooks.uploadTicks) {
        _hooks.uploadTicks(true);
    }
}

void PlayerLedger::stopUploads()
{
    if (_hooks.uploadTicks) {
        _hooks.uploadTicks(false);
    }
}

void PlayerLedger::tick(float dt)
{
    // The wait after a failure runs whether or not a try could go.
    const bool due = _backoff.ready(dt);
    // One upload at a time: its answer decides what counts as uploaded. Only the account
    // whose base the store holds uploads: another's login data is not stored yet.
    if (_uploadInFlight || !_link.online() || !due || _store.getInt(kSyncUserKey, 0) != _userId) {
        return;
    }
    if (_pendingSeq > 0) {
        // A record an older game stored without its form waits for a login to settle it.
        if (!_pendingRecord.empty()) {
            sendRecord();
        }
        return;
    }
    if (newRecord()) {
        sendRecord();
    }
}

// A record, its number and the base it leaves, in one batch: kept before it goes, so a
// lost answer sends it again as it is.
bool PlayerLedger::storeRecord(int seq, const std::string& pending, const std::string& record, bool catchUp)
{
    LedgerStore::Batch together(_store);
    _store.setInt(kSyncSeqKey, seq);
    if (catchUp) {
        _store.setInt(kSyncCatchUpSeqKey, seq);
    }
    _store.setString(kSyncPendingKey, pending);
    _store.setInt(kSyncPendingSeqKey, seq);
    _store.setString(kSyncRecordKey, record);
    for (const char* named : {kSyncNameFoundKey, kSyncJoinKey}) {
        if (_store.has(named)) {
            _store.remove(named); // said in this record (a catch-up names its own finds)
        }
    }
    return together.end();
}

// A record's form: whose, under which id (and the id it left, while the session may
// still be that one's), what it changes and its number.
FormBody PlayerLedger::recordForm(const UploadSnapshot::Changes& changes, int seq) const
{
    FormBody form;
    form.add("userID", _userId).add("uuid", _deviceId);
    const int left = _store.getInt(kSyncLeftIdKey, 0);
    if (left > 0) {
        form.add("olduuid", left);
    }
    form.add("data", changes.data).add("base", changes.base).add("seq", seq);
    if (_store.getInt(kSyncJoinKey, 0) == 1) {
        form.add("join", 1);
    }
    return form;
}

bool PlayerLedger::newRecord()
{
    if (catchUpHeld() && _store.getInt(kSyncCatchUpSeqKey, 0) == 0) {
        if (newCatchUpRecord()) {
            return true;
        }
        if (_pendingSeq > 0 || catchUpHeld()) {
            return false; // not stored: it goes again after the wait
        }
    }
    UploadSnapshot next = _uploaded;
    UploadSnapshot::Changes changes = next.takeChanges(_values.capture());
    if (changes.empty()) {
        if (!sayingDue()) {
            return false;
        }
        // Said at once, with no change to carry: a later find would name only its own,
        // and a later record's join would go from that find, not from this login.
        changes.data = changes.base = "{}";
    }
    const int seq = std::max(0, _store.getInt(kSyncSeqKey, 0)) + 1;
    FormBody form = recordForm(changes, seq);
    const std::string moments = _store.getString(kSyncNameFoundKey, "");
    if (!moments.empty()) {
        form.add("found", moments);
    }
    const std::string record = form.str();
    // Kept before it goes: should the answer be lost, it goes again as it is, and the
    // next login tells whether it landed.
    if (!storeRecord(seq, next.document(), record, false)) {
        _backoff.failed();
        engine::log("upload %d was not stored, so it is not sent: the changed values go again in %.0f s", seq,
            _backoff.delay());
        afterDroppedBatch("the upload's record");
        return false;
    }
    _uploading = std::move(next);
    _pendingSeq = seq;
    _pendingRecord = record;
    return true;
}

void PlayerLedger::sendRecord()
{
    const int seq = _pendingSeq;
    const int account = _userId;
    _uploadInFlight = true;
    const bool sent = _link.send(kUploadPath, _pendingRecord, false,
        _liveness.guard([this, seq, account](NetState state, const std::string& body) {
            onUploadAnswer(state, body, seq, account);
        }));
    if (!sent) {
        _uploadInFlight = false;
        _backoff.failed();
        engine::log("upload %d not sent: it goes again in %.0f s", seq, _backoff.delay());
    }
}

void PlayerLedger::onUploadAnswer(NetState state, const std::string& body, int seq, int account)
{
    _uploadInFlight = false;
    if (account != _userId) {
        // The player before's copy is no base of the account logging in now.
        engine::log("the answer to upload %d is player %d's, not player %d's: it is not taken", seq, account, _userId);
        return;
    }
    if (seq != _pendingSeq) {
        // A login since took the server's copy with this upload in it, or another player's.
        engine::log("the answer to upload %d comes after its record was settled: it is not taken", seq);
        return;
    }
    if (state != NetState::Success) {
        _backoff.failed();
        engine::log("upload %d failed: it goes again unchanged in %.0f s", seq, _backoff.delay());
        return;
    }
    const NetReply reply(kUploadPath, body);
    const ReplyObject answer = reply.first();
    int status = 0;
    if (!answer.getInt("status", status)) {
        _backoff.failed();
        engine::log("upload %d not confirmed: it goes again unchanged in %.0f s", seq, _backoff.delay());
        return;
    }
    if (status == 0) {
        std::string message;
        answer.getString("message", message);
        engine::log("upload %d refused by the server: %s", seq, message.c_str());
        stopUploads();
        // The record stays waiting: the next login of this account here says whether the
        // server holds it (a try before whose reply was lost) or it goes again.
        if (_hooks.uploadRejected) {
            _hooks.uploadRejected(message);
        }
        return;
    }
    if (status == 3 || status == 4) {
        int applied = 0;
        if (!answer.getInt("applied", applied) || applied < 0) {
            _backoff.failed();
            engine::log("upload %d refused (status %d) without the server's last number: it goes again in %.0f s",
                seq, status, _backoff.delay());
            return;
        }
        if (status == 3 && catchUpHeld() && _store.getInt(kSyncCatchUpSeqKey, 0) == seq) {
            catchUpOvertaken(answer);
            return;
        }
        renumberRecord(status == 3, applied);
        return;
    }
    if (status != 1) {
        _backoff.failed();
        engine::log("upload %d answered with unknown status %d: it goes again unchanged in %.0f s", seq, status,
            _backoff.delay());
        return;
    }
    _backoff.succeeded();
    takeAnswer(answer);
    _values.takeAnswerNews(answer);
}

void PlayerLedger::takeAnswer(const ReplyObject& answer)
{
    const int answered = _pendingSeq;
    bool stored = false;
    {
        LedgerStore::Batch together(_store);
        putBackRefused(answer);
        int serial = -1;
        if (!answer.getInt("serial", serial) || serial < 0) {
            serial = -1;
        }
        const ReplyObject copy = answer.getObject("copy");
        if (copy.valid()) {
            // What changed here while the upload was on its way meets the merged copy.
            UploadSnapshot server = serverCopy(copy, _uploading);
            UploadSnapshot base = baseFrom(copy, _uploading);
            // The copy of a record that landed on an earlier try is kept from then, and
            // may predate a booking taken since: what was booked stands as the record
            // leaves it, booking included.
            for (const auto& [group, member] : _bookedWhileWaiting) {
                server.takeBookedMember(_uploading, group, member);
                base.takeBookedMember(_uploading, group, member);
            }
            const UploadSnapshot device = _values.capture();
            _values.apply(device, ProgressMerge::merged(_uploading, device, server, _values.chestRewards()));
            const auto bookedWhileWaiting = _bookedWhileWaiting;
            if (takeBase(base, serial) && !bookedWhileWaiting.empty()) {
                keepBookedSinceCopy(base, bookedWhileWaiting);
            }
        } else {
            // A server that merges nothing stored the values as they were sent.
            takeBase(_uploading, serial);
        }
        if (_store.has(kSyncLeftIdKey)) {
            _store.remove(kSyncLeftIdKey);
        }
        if (catchUpHeld() && _store.getInt(kSyncCatchUpSeqKey, 0) == answered) {
            leaveSharedId();
        }
        stored = together.end();
    }
    keepCopyIfDue(stored);
    if (!stored) {
        // The record still waits in the store: it goes again, and is answered as before,
        // after the wait of a failed upload.
        _backoff.failed();
        engine::log("the answer to upload %d goes again in %.0f s", _pendingSeq, _backoff.delay());
        afterDroppedBatch("the upload's answer");
    }
}

// The base taken from an answer's copy holds the bookings taken while its record waited
// as that record leaves them, which the copy may lack.
void PlayerLedger::keepBookedSinceCopy(
    const UploadSnapshot& base, const std::vector<std::pair<std::string, std::string>>& members)
{
    BookedSinceCopy sinceCopy;
    for (const auto& [group, member] : members) {
        sinceCopy.keep(base, group, member);
    }
    _store.setString(kSyncBookedKey, sinceCopy.document());
}

void PlayerLedger::renumberRecord(bool newId, int applied)
{
    // Another store uploads under this device id (a copy, or the store this one was
    // restored from): this one's play goes under an id of its own, numbered from 1.
    const int id = newId ? _drawId() : _deviceId;
    const int seq = newId ? 1 : applied + 1;
    if (!newId && seq == _pendingSeq) {
        _backoff.failed();
        engine::log("upload %d is the number the server expects, yet refused: it goes again in %.0f s", seq,
            _backoff.delay());
        return;
    }
    std::string form = withField(withField(_pendingRecord, "uuid", id), "seq", seq);
    if (newId) {
        // The session is still the id's this record went under (the server checked it
        // before it refused the number): the record names it, and the server moves the
        // session to the new id.
        form = ("&" + form).find("&olduuid=") == std::string::npos
            ? form + "&olduuid=" + std::to_string(_deviceId)
            : withField(form, "olduuid", _deviceId);
    }
    bool stored = false;
    {
        LedgerStore::Batch together(_store);
        if (newId) {
            _store.setInt(DeviceIdentity::kIdKey, id);
            _store.setInt(kSyncLeftIdKey, _deviceId);
        }
        _store.setInt(kSyncSeqKey, seq);
        _store.setInt(kSyncPendingSeqKey, seq);
        _store.setString(kSyncRecordKey, form);
        stored = together.end();
    }
    if (!stored) {
        _backoff.failed();
        engine::log("upload %d's new number was not stored: it goes again in %.0f s", _pendingSeq, _backoff.delay());
        afterDroppedBatch("the upload's new number");
        return;
    }
    engine::log(newId ? "another store uploads under device id %d: upload %d goes again under a new id as upload %d"
                      : "the server applied this device's uploads up to %d: upload %d goes again as upload %d",
        newId ? _deviceId : applied, _pendingSeq, seq);
    _deviceId = id;
    _pendingSeq = seq;
    _pendingRecord = form;
    sendRecord();
}

// The server stores no member it refused (its reply's "refused" names them). A refused
// nickname is the player's only once the server takes it: the name the server holds is
// put back (the game's default when it holds none, which goes up with the next upload).
void PlayerLedger::putBackRefused(const ReplyObject& answer)
{
    std::vector<std::string> refused;
    if (!answer.getStrings("refused", refused)
        || std::find(refused.begin(), refused.end(), "gamedata.name") == refused.end()) {
        return;
    }
    const std::string sent = _uploading.name;
    engine::log("the server refused the nickname (%zu bytes): the one it holds is back", sent.size());
    _uploading.name = _uploaded.name;
    _values.putBackName(sent, _uploaded.name);
}
