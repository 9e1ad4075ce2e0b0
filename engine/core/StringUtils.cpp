/*
 * Formats printf-style text into a heap scratch buffer that frees itself on every return path,
 * then copies it into a string, so the result ends at the first zero byte written.
 */
#include "engine/core/StringUtils.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace engine {

bool formatStringV(std::string& out, const char* format, va_list args)
{
    std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char*>(std::malloc(kMaxStringLength)), &std::free);
    if (!buffer) {
        return false;
    }
    vsnprintf(buffer.get(), kMaxStringLength, format, args);
    out.assign(buffer.get());
    return true;
}

std::string formatString(const char* format, ...)
{
    std::string result;
    va_list args;
    va_start(args, format);
    formatStringV(result, format, args);
    va_end(args);
    return result;
}

} // namespace engine
