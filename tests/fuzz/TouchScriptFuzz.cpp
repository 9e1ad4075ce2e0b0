// libFuzzer target: any bytes as a touch script. What parses must hold only events
// the shell can deliver: frames from 0 that never go back, finite coordinates; played
// frame by frame, its delivery hands the touches and texts over in order and either
// finishes, stops with a reason or is held by an await.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/TouchScriptCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const touchscriptcheck::Outcome outcome =
        touchscriptcheck::play(std::string(reinterpret_cast<const char*>(data), size));
    if (!outcome.fault.empty()) {
        __builtin_trap();
    }
    return 0;
}
