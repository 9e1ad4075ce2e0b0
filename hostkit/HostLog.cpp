#include "hostkit/HostLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace hostkit {

namespace {

// Long enough for every message hostkit writes; longer ones are cut.
constexpr int kMaxMessage = 4096;

std::atomic<LogHook> g_hook{nullptr};

} // namespace

void setLogHook(LogHook hook)
{
    g_hook.store(hook);
}

void log(const char* format, ...)
{
    char message[kMaxMessage + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    if (LogHook hook = g_hook.load()) {
        hook(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message);
}

} // namespace hostkit
