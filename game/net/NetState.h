#pragma once

#include <functional>

namespace engine {
class __String;
} // namespace engine

// How a game-server request ended, as its callback is told.
enum class NetState : int {
    // No response object reached the callback; the text is empty.
    NoResponse = -1,
    // Connection failed, timed out, or the HTTP status was outside 200 to 299; the text
    // is empty.
    Failed = 0,
    // The text is the response body.
    Success = 1,
};

// The usual reply callback: the state and a new autoreleased text, valid until the end
// of the frame (retain it to keep it longer).
using NetCallback = std::function<void(NetState, engine::__String*)>;
