// libFuzzer target: any bytes as a damaged settings file read page by page, as the
// store does when its quick check finds damage. Nothing is read outside the bytes, every
// row's key and text come from them, and the work stays in proportion to them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "hostkit/SettingsPages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file(reinterpret_cast<const char*>(data), size);
    hostkit::SettingsPages::Work work;
    const hostkit::SettingsPages::Rows rows = hostkit::SettingsPages::rows(file, &work);
    // Records found on a page lie apart from each other, and a page joins at most one
    // overflow chain besides: together they fit in the file twice.
    size_t held = 0;
    for (const auto& row : rows) {
        held += row.first.size() + row.second.text.size();
    }
    // Each page is searched once per size tried and joins one overflow chain at most.
    const size_t pages = size / 512;
    if (held > 2 * size || work.pagesSearched > work.tries * pages || work.overflowPagesRead > work.tries * pages
        || work.bytesCopied > 2 * work.tries * size) {
        __builtin_trap();
    }
    return 0;
}
