#pragma once

namespace hostkit {

// Receives each of hostkit's messages, without a newline. hostkit knows nothing of the
// engine: the engine connects its own log here (engine/platform/ios/HostLogBridge.cpp).
// Until a hook is connected the messages go to standard error.
using LogHook = void (*)(const char* message);
void setLogHook(LogHook hook);

// Formats one message and hands it to the hook. Messages name their sender first
// ("hostkit: ...", "chankit: ...").
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace hostkit
