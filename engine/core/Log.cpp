#include "engine/core/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace engine {

namespace {
std::atomic<LogSink> g_sink{nullptr};
// Lines come from any thread (decoders, audio, HTTP): each is written, and given to
// the sink, whole and one at a time.
std::mutex g_lineMutex;
}

void log(const char* format, ...)
{
    char buffer[kMaxLogLength + 4];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, kMaxLogLength + 1, format, args);
    va_end(args);
    std::strcat(buffer, "\n");

    const std::lock_guard<std::mutex> lock(g_lineMutex);
    std::fputs("engine: ", stdout);
    std::fputs(buffer, stdout);
    std::fflush(stdout);

    if (LogSink sink = g_sink.load()) {
        sink(buffer);
    }
}

void setLogSink(LogSink sink)
{
    g_sink.store(sink);
}

} // namespace engine
