#include "engine/core/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {
std::atomic<LogSink> g_sink{nullptr};
}

void log(const char* format, ...)
{
    char buffer[kMaxLogLength + 4];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, kMaxLogLength + 1, format, args);
    va_end(args);
    std::strcat(buffer, "\n");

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
