#pragma once

// Whose values an online start goes on with: this device's or the server's copy.
//
// The server's upload serial moves on only when an upload comes from another device
// than the one before. The device keeps the serial of its last acknowledged upload (or
// of the copy it last took) and whether it holds values the server has not
// acknowledged since. When it holds such values and the serial is still its own, no
// other device uploaded since: whatever it earned offline or while the server was down
// is kept and uploaded. Otherwise the server's copy is taken; values it held unsent
// are then replaced, and the player is told.
class ProgressSync {
public:
    enum class Outcome { TakeServer, KeepDevice, TakeServerAndTell };

    struct Facts {
        // The player this device held (not a first login, not another player).
        bool samePlayer = false;
        // The serial the device last had acknowledged; -1 when it knows none.
        int deviceSerial = -1;
        // The serial of the login data; -1 when the server sent none.
        int serverSerial = -1;
        // The device holds values the server has not acknowledged.
        bool unacknowledged = false;
    };

    ProgressSync() = delete;

    static Outcome decide(const Facts& facts);
};
