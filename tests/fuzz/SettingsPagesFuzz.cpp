// libFuzzer target: any bytes as a damaged settings file read page by page, as the
// store does when its quick check finds damage. Nothing is read outside the bytes, every
// row's key and text come from them, and the work stays in proportion to them and
// within the record cap.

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
    // overflow chain besides: together (rivals included) they fit in the file twice.
    size_t held = 0;
    for (const auto& row : rows) {
        held += row.first.size() + row.second.text.size();
        for (const auto& rival : row.second.rivals) {
            held += rival.text.size();
        }
    }
    // One page size; each page searched once, each of its offsets decoded once, each
    // joining one overflow chain at most; the search stops at the record cap.
    const size_t pages = work.pages;
    if (held > 2 * size || work.pagesSearched > pages || work.overflowPagesRead > pages
        || work.bytesCopied > 2 * size || work.offsetsTried > pages * work.pageSize
        || work.records > hostkit::SettingsPages::kMostRecords || rows.size() > work.records) {
        __builtin_trap();
    }
    return 0;
}
