#pragma once

namespace chankit::framework {

class ProtocolPush;

namespace PushResult {
enum : int {
    MessageReceived = 0,
};
} // namespace PushResult

// Told of the push plug-in's results, on the main thread.
class PushActionListener {
public:
    virtual ~PushActionListener() = default;
    virtual void onActionResult(ProtocolPush* plugin, int code, const char* message) = 0;
};

} // namespace chankit::framework
