#pragma once

#include <functional>

class ReplyObject;

// Runs a step that changes several of the player's stored values (a price and what it
// buys, or the items of one grant) in one settings batch: a process that ends on the way
// keeps all of it or none.
//
// When the store drops the batch (a write refused, a full disk), nothing of the step is
// kept: the player's values in memory are read back from the store, so memory, store and
// the next upload agree; the drop is logged with what and the player is told that the
// progress is not saved. A caller shows what was bought or won only on true.
//
// Batches nest: inside an outer batch (or step) the answer says whether the writes so
// far are kept, and only the outermost step reads back and tells.
class PlayerBatch {
public:
    using Step = std::function<void()>;

    PlayerBatch() = delete;

    // True when the step's values are stored; what names the step in the log.
    static bool run(const char* what, const Step& step);
    // Stores what a server reply booked ("booked": the price taken and the goods granted
    // on the server) as one step. A reply without a booking stores nothing, since
    // granting what the screen shows could grant it twice: it is logged and the player
    // told of a network problem (the next login brings the server's copy). True when the
    // booking is stored.
    static bool storeBooked(const char* what, const ReplyObject& answer);
    // The words the player reads when a step is not saved.
    static const char* const kNoticeWord;
};
