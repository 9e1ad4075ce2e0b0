#pragma once

namespace engine {

// Longest message kept by log, without the newline.
constexpr int kMaxLogLength = 16380;

// Writes "engine: <message>\n" to standard output and flushes it.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives each formatted line, newline included, after it was printed. The debug
// console installs one once it exists; log never creates it.
// The sink is called with one line at a time, from whichever thread logs it.
using LogSink = void (*)(const char* line);
void setLogSink(LogSink sink);

} // namespace engine
