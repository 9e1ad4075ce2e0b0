#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/base/Liveness.h"
#include "game/net/FormBody.h"
#include "game/net/NetState.h"
#include "game/player/DeviceIdentity.h"
#include "game/player/LedgerLink.h"
#include "game/player/LedgerStore.h"
#include "game/player/LedgerValues.h"
#include "game/player/UploadBackoff.h"
#include "game/player/UploadSnapshot.h"

class ReplyObject;

// The device side of the player's ledger: the device id, the account the device holds,
// the base (the server's values as of this device's last answered upload, or of the copy
// it last took), the one record waiting for its answer, and the merges of a login's data
// and of an upload's answer with what changed here since.
//
// A login merges what changed here since the base with the server's copy (ProgressMerge),
// and then each tick uploads the values that changed since the base with what they were;
// the server merges them with what it booked since and answers the merged copy, the new
// base. An upload is one record (device id, number, the changed values and their base),
// stored with the snapshot it was made from before it goes; until the server answers it,
// every try (a failed or lost reply, the next start) sends that record unchanged, and
// what changes meanwhile waits for the next record. The server answers a record again as
// it did the first time, and the login data says which of this device's records it
// holds, so a lost reply never counts an upload twice nor drops it. A failed upload goes
// again after a wait that doubles up to a minute (UploadBackoff). Values, base and the
// waiting record change in one batch of the store.
//
// Several ledgers may live in one process: each has its own store, link and values.
// Dropping one and making another on the same store is a restart of the game.
class PlayerLedger {
public:
    static constexpr const char* kUploadPath = "user/updatedata.lua";
    static constexpr int kMaxLevel = UploadSnapshot::kLevels - 1;
    static constexpr int kAvatars = 12;
    // The account stored on this device: "zhuce" is 1 once one logged in here, and its
    // name and password (the latter never logged) are those the automatic login sends.
    static constexpr const char* kAccountKey = "zhuce";
    static constexpr const char* kNameKey = "username";
    static constexpr const char* kPasswordKey = "password";
    // How many changes of the player's values this store's history holds, counted with
    // each change: of two moments of one history (a copy and its original part at one,
    // a restore goes back to one) the one with fewer came first.
    static constexpr const char* kWritesKey = "sync_writes";

    // What the game does on the ledger's word; any may be left empty.
    struct Hooks {
        // The server refused an upload: back to the start screen, showing the message.
        std::function<void(const std::string& message)> uploadRejected;
        // A notice for the player.
        std::function<void(const std::string& text)> showNotice;
        // The login's data was taken: what shows the player's values draws them anew.
        std::function<void()> dataArrived;
        // Upload ticks should run (once a second) or stop.
        std::function<void(bool running)> uploadTicks;
    };

    PlayerLedger(LedgerStore& store, LedgerLink& link, LedgerValues& values);
    PlayerLedger(const PlayerLedger&) = delete;
    PlayerLedger& operator=(const PlayerLedger&) = delete;

    void setHooks(Hooks hooks);

    // Reads the device id, the account, the base and the waiting record from the store,
    // and settles the device (DeviceIdentity) with the values as they stand. drawId gives
    // a new device id (std::random_device when null). The values must be loaded first.
    void open(const std::function<int()>& drawId = {});
    // The base and the record waiting for its answer, read again from the store.
    void reload();

    int deviceId() const { return _deviceId; }
    // The account requests go as (0 for none).
    int userId() const { return _userId; }
    // Takes and stores the account at once.
    void setUserId(int id);
    // The account a login names: requests go as it from now on, but the store takes it
    // only with its login data (values, base and user id in one batch), so until then the
    // device stays the account it holds.
    void setLoginUserId(int id);
    // The account whose values the device holds: the one its base is of, else the stored
    // user id (0 for none).
    int heldAccount() const;
    // setLoginUserId, with the account's name and password: they are stored with its
    // login data, in the same batch as its user id, values and base, never before.
    void setLoginAccount(int id, const std::string& name, const std::string& password);

    // Sends the login news and asks the player's values ("user/newdata.lua" on a first
    // login, else "user/data.lua"). With anotherPlayer (a player this device did not
    // hold) the device's values start from the first-run ones before the server's copy is
    // applied, so nothing of the previous player stays or is uploaded. With keepDevice (a
    // device that held no account) the device's values are the account's: they go up over
    // a new account's first-run copy, or what the device played since a new player's
    // values joins an account with progress. Only the latest login's data is taken: the
    // data of one asked before it is dropped.
    void login(bool firstLogin, bool anotherPlayer = false, bool keepDevice = false);
    void onLoginData(NetState state, const std::string& body);

    // Uploads run (the timer is asked for) or stop.
    void startUploads();
    void stopUploads();
    // One upload tick, dt seconds after the one before.
    void tick(float dt);
    // A paid path's reply: the counts the server booked with it ("booked") join the
    // values and the base alike, so no upload pays or grants them again. False when the
    // reply carries none. A booking for an account whose data the device does not hold
    // yet is left to that account's login copy.
    bool takeBooked(const ReplyObject& answer);
    // The values now count as the server's: they are the base.
    void takeValuesAsBase();

    // For tests and the simulation.
    int pendingSeq() const { return _pendingSeq; }
    bool uploadInFlight() const { return _uploadInFlight; }
    const UploadSnapshot& base() const { return _uploaded; }

private:
    // What a found store's login takes as its base (DeviceIdentity::Found).
    enum class FoundBase {
        // Its own: the server holds nothing of its id past its numbers (or it was not found).
        Own,
        // The values it held when found: another store of its id uploaded them.
        AsFound,
        // None of its own: a salvaged store takes the server's copy.
        ServersCopy,
        // The server's copy: its values are of one moment, the lost base was that copy.
        ServersBase,
    };

    static int newDeviceId();
    // A login data reply: taken only while its login (the asked-th, as account) is the latest.
    void onLoginReply(int asked, int account, NetState state, const std::string& body);
    void settleDevice(const DeviceIdentity::Start& device, const std::string& home);
    // Within the login's batch: what a found store's base is, by the login's word of what
    // the server holds of its id; newId when it goes on under a new one.
    FoundBase settleFound(const ReplyObject& data, bool& newId);
    // After a batch (stored or not) that settled a find or left a shared id: the store's
    // last good copy is made anew.
    void keepCopyIfDue(bool stored);
    // A new device id, numbers from 1, the id left named in the records (within a batch).
    void takeNewId();
    // A found store of another home: what it held when found goes up under its id, and
    // then it leaves it (its origin may run on under that id).
    void holdCatchUp(const ReplyObject& data);
    bool catchUpHeld() const;
    bool sayingDue() const;
    // Whether the id's last record here (keptId: that of the id a kept record was made
    // under) carried this record: made on madeOn, sending sent.
    bool carriedIs(
        const ReplyObject& data, const UploadSnapshot& madeOn, const UploadSnapshot& sent, bool keptId = false) const;
    bool newCatchUpRecord();
    void catchUpOvertaken(const ReplyObject& answer);
    void caughtUpOnServer(const ReplyObject& data, UploadSnapshot& since) const;
    // The values a found store held at each find: a later find's are noted beside the
    // first's (within the caller's batch), and read back in order.
    void noteFoundAgain(const std::string& stamp);
    void forgetFoundValues();
    void nameFoundMoments(bool alone);
    std::vector<UploadSnapshot> foundMoments() const;
    // Where each find's moment stands in the store's history ("epoch:changes"; empty when
    // not known), one for each of foundMoments.
    std::vector<std::string> foundStamps() const;
    std::string currentStamp() const;
    void keepFoundStamps(const std::vector<std::string>& stamps);
    bool takeCaughtUpFinds();
    static std::string momentsDocument(
        const std::vector<UploadSnapshot>& moments, int first, const std::vector<std::string>& stamps = {});
    std::vector<UploadSnapshot> momentsOf(const ReplyObject& moments, int first) const;
    static std::vector<std::string> stampsOf(const ReplyObject& moments, int first, size_t count);
    // Which of a found store's moments the server holds from another store of its id.
    UploadSnapshot momentOnServer(const ReplyObject& data, const std::vector<UploadSnapshot>& mine,
        const std::vector<std::string>& stamps) const;
    bool catchUpSettled(const ReplyObject& data, bool landed, UploadSnapshot& since);
    void leaveSharedId();
    void dropCatchUp();
    void takeCarried(const ReplyObject& data, const UploadSnapshot& held, UploadSnapshot& since) const;
    void mergeFromFound(const ReplyObject& data);
    void takeServersCopy(const ReplyObject& data);
    bool baseIsServers(const ReplyObject& data) const;
    // A salvage lost the base: the server's copy it was taken from ("base_copy") with what
    // bookings changed of it since is stored as the base again when it is that base.
    bool recoverBase(const ReplyObject& data);
    // True when the base is a copy the server sent after this booking (its answer was
    // overtaken by a later one's): the booking is in it and in the values already.
    bool bookedIntoBase(const ReplyObject& answer) const;
    void countsJoinedElsewhere(
        const ReplyObject& data, const std::vector<UploadSnapshot>& mine, UploadSnapshot& countsFrom) const;
    // Keeps base's values of members booked since the copy it was taken from (within the
    // caller's batch).
    void keepBookedSinceCopy(
        const UploadSnapshot& base, const std::vector<std::pair<std::string, std::string>>& members);
    void mergeOverServersCopy(const ReplyObject& data);
    // The waiting record's form names this account, device id and number.
    bool recordIsWhole() const;
    void learnAppliedSeq(const ReplyObject& data);
    // The login data's values, base and waiting record, within the caller's batch.
    void takeLoginData(const ReplyObject& data);
    void mergeWithServer(const ReplyObject& data);
    void mergeInBatch(const ReplyObject& data);
    void joinWithServer(const ReplyObject& data);
    void migrateVersion();
    // Whether data is a copy older than the base this device holds of the account.
    bool olderThanBase(const ReplyObject& data) const;
    // Stores the account a login named (user id, name, password) within the caller's batch.
    void storeAccount();
    // The previous account's waiting record is kept for its next login here.
    void parkWaitingRecord(int account);
    // A kept record of this account: resent from the base just taken unless data says
    // the server applied it. Within the caller's batch.
    void unparkRecord(const ReplyObject& data, const UploadSnapshot& base);
    // Status 3 or 4: the waiting record goes again under a new number (applied + 1) or,
    // with newId, under a new device id.
    void renumberRecord(bool newId, int applied);
    // The uploaded groups of data as a snapshot: what the server holds; members it does
    // not hold read as in missing.
    UploadSnapshot serverCopy(const ReplyObject& data, const UploadSnapshot& missing) const;
    // The server's copy in data as a base: as serverCopy, but for the avatar and the name,
    // which it then lacks.
    UploadSnapshot baseFrom(const ReplyObject& data, const UploadSnapshot& missing) const;
    static int serverSerial(const ReplyObject& data);
    // This account's stored base; false when the store holds none for it.
    bool storedBase(UploadSnapshot& base) const;
    bool storedSnapshot(const char* storeKey, const UploadSnapshot& missing, UploadSnapshot& out) const;
    // What the account this device held before the one logging in earned and never had
    // uploaded, as the player reads it; empty when nothing.
    std::string unsentOfPrevious(const ReplyObject& data);
    // base is the server's copy as of serial: kept in memory and in the store, and no
    // upload waits for its reply any more; with stillPending, the record waiting stays
    // and stillPending is what it leaves the server's copy at once applied. False when
    // the store refused it (memory then reads the store again).
    bool takeBase(const UploadSnapshot& base, int serial, const UploadSnapshot* stillPending = nullptr);
    void loadLedger();
    // Clears the stored record waiting for its answer (within the caller's batch).
    void forgetWaitingRecord();
    // Memory reads the store again after a batch it dropped (only once no batch is open).
    void afterDroppedBatch(const char* what);
    bool newRecord();
    FormBody recordForm(const UploadSnapshot::Changes& changes, int seq) const;
    bool storeRecord(int seq, const std::string& pending, const std::string& record, bool catchUp);
    void sendRecord();
    void onUploadAnswer(NetState state, const std::string& body, int seq, int account);
    void takeAnswer(const ReplyObject& answer);
    void putBackRefused(const ReplyObject& answer);

    LedgerStore& _store;
    LedgerLink& _link;
    LedgerValues& _values;
    Hooks _hooks;
    std::function<int()> _drawId;
    int _deviceId = 0;
    int _userId = 0;
    // The name and password of the account a login named, until its data is stored.
    bool _accountNamed = false;
    std::string _accountName;
    std::string _accountPassword;
    bool _firstLogin = false;
    bool _anotherPlayer = false;
    bool _keepDevice = false;
    // Logins asked for their data so far: only the latest one's reply is taken.
    int _loginsAsked = 0;
    // This store's last upload number when the login's data came.
    int _numbersBefore = 0;
    // A batch settled where the store was found, or left the id it shared: its last good
    // copy is made anew once the batch is stored.
    bool _copyDue = false;
    // A store found at another home whose lost base is the server's copy: its catch-up is
    // held once that copy is stored as its base.
    bool _catchUpOverServersBase = false;
    // The find a login settles was at another home (a copy, a move, a new machine id).
    bool _foundElsewhere = false;
    // The find a login settles was a restore from the store's own last good copy.
    bool _foundRestored = false;
    // The values this store held at each find the login settles (none when not found).
    std::vector<UploadSnapshot> _settledFinds;
    // The values the server confirmed (the base), and what the record waiting for its
    // answer leaves them at.
    UploadSnapshot _uploaded;
    UploadSnapshot _uploading;
    // The record waiting for its answer: its number (0: none) and its form.
    int _pendingSeq = 0;
    std::string _pendingRecord;
    // The members (group, member) bookings changed while that record waited.
    std::vector<std::pair<std::string, std::string>> _bookedWhileWaiting;
    bool _uploadInFlight = false;
    UploadBackoff _backoff;
    Liveness _liveness;
};
