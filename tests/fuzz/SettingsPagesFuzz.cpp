// libFuzzer target: any bytes as a damaged settings file read page by page, as the
// store does when SQLite's reads stop at a damaged record. Nothing is read outside the
// bytes, and every row's key and text come from them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "hostkit/SettingsPages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file(reinterpret_cast<const char*>(data), size);
    for (const hostkit::SettingsPages::Row& row : hostkit::SettingsPages::rows(file)) {
        if (row.key.size() > size || row.text.size() > size) {
            __builtin_trap();
        }
    }
    return 0;
}
