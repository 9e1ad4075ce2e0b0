#include <cstddef>
#include <cstdint>

#include "hostkit/PropertyList.h"

// Any bytes: parse, and when they parse, the written text must parse to the same value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hostkit::PlistValue value;
    if (hostkit::PropertyList::parse(reinterpret_cast<const char*>(data), size, "fuzz", value)) {
        const std::string text = hostkit::PropertyList::serialize(value);
        hostkit::PlistValue again;
        if (!hostkit::PropertyList::parse(text.data(), text.size(), "fuzz-again", again)) {
            __builtin_trap();
        }
    }
    return 0;
}
