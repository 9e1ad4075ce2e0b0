#pragma once

#include <string>

#include "game/player/ProgressMerge.h"
#include "game/player/UploadSnapshot.h"

class ReplyObject;

// The player's values as the ledger sees them: captured as a snapshot, changed from one
// snapshot to another, and the groups of a login's data that are the player's alone.
// Every write goes to the ledger's store (inside the ledger's batch when one is open).
class LedgerValues {
public:
    virtual ~LedgerValues() = default;

    // The values as they are uploaded.
    virtual UploadSnapshot capture() = 0;
    // Sets the values that differ between from (what is held) and to.
    virtual void apply(const UploadSnapshot& from, const UploadSnapshot& to) = 0;
    // A copy that holds nothing, sized as the player's lists (map chests, VIP packs).
    virtual UploadSnapshot blankCopy() const = 0;
    // A new player's values, with device's avatar, name, timer states and purchases left
    // today.
    virtual UploadSnapshot newPlayerCopy(const UploadSnapshot& device) const = 0;
    // What each map chest's claim adds, for the merge of a chest claimed twice.
    virtual ProgressMerge::ChestRewards chestRewards() const = 0;
    // The groups only the server keeps (net data, garden, market).
    virtual void takeServerOnly(const ReplyObject& data) = 0;
    // The login's groups replace the values; startNew sets a new player's values first.
    virtual void takeLoginCopy(const ReplyObject& data, bool startNew) = 0;
    // Values the store does not hold (never written, or lost) are taken from data.
    virtual void restoreUnheld(const ReplyObject& data) = 0;
    // A count the server booked (group and member as in "booked") joins the values.
    virtual void addBooked(const std::string& group, const std::string& member, int amount) = 0;
    // The server refused the nickname sent: held (the default name when empty) is back,
    // unless the player typed another since, and the player is told why.
    virtual void putBackName(const std::string& sent, const std::string& held) = 0;
    // What an upload's answer tells besides the values (mail waiting).
    virtual void takeAnswerNews(const ReplyObject& answer) = 0;
    // Memory reads the values back from the store (after a batch it dropped).
    virtual void reload() = 0;
};
