#pragma once

namespace chankit::framework {

class ProtocolUser;

// The user plug-in's result codes the game acts on; the kit has others (0, 1, 4, 8 to
// 11, 13, 14, 16) that ask nothing of it.
namespace UserResult {
enum : int {
    LoginSucceeded = 2,
    LoginNetworkError = 3,
    LoginFailed = 5,
    LoginCancelled = 6,
    LoggedOut = 7,
    ExitPageConfirmed = 12,
    AccountSwitched = 15,
};
} // namespace UserResult

// Told of the user plug-in's results, on the main thread.
class UserActionListener {
public:
    virtual ~UserActionListener() = default;
    virtual void onActionResult(ProtocolUser* plugin, int code, const char* message) = 0;
};

} // namespace chankit::framework
