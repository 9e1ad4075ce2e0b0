#include "engine/core/Log.h"
#include "hostkit/HostLog.h"

namespace {

// hostkit's messages join the engine's log like every other line. Connected while the
// program starts, before anything can call hostkit: every binary links this library
// whole.
const bool s_connected = [] {
    hostkit::setLogHook([](const char* message) { engine::log("%s", message); });
    return true;
}();

} // namespace
