#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace hostkit {

// The rows of a damaged settings database read straight from the bytes of its file.
// SQLite reads a table through its tree and stops at the first damaged page or record;
// here every page is searched for records of the settings table's shape (a text key, a
// kind, an integer or text value, each checked strictly), whatever its type byte and
// cell pointers say, so a record whose bytes are whole comes back. The page size is the
// header's, or, when the header cannot be read, the legal size that finds the most.
//
// The work and the memory grow with the file, whatever it holds: each page is searched
// once and joins at most one overflow chain, a record is at most kLargestRecord bytes,
// and rows go straight into the map by key.
class SettingsPages {
public:
    // Where a record was found, the most trusted first. Of several records of one key
    // the most trusted is kept (on one page, the one nearer its end, where SQLite keeps
    // its cells and the older copies lie before them).
    enum class Standing {
        Live = 0, // named by a cell pointer of a page in the table's tree
        Unlisted, // elsewhere in such a page's cell area, or anywhere in it when its header is damaged
        Outside,  // on a page neither in the table's tree nor on the free list
        Stale,    // on a page of the free list, or in a page's unused space: an old value
    };
    struct Row {
        int64_t kind = 0;
        bool isText = false;
        int64_t number = 0;
        std::string text;
        Standing standing = Standing::Stale;
        uint32_t page = 0;
        uint32_t offset = 0;
    };
    using Rows = std::map<std::string, Row>; // by key

    // What a reading cost, summed over the page sizes tried.
    struct Work {
        size_t pageSize = 0; // the size the rows were read with (0 when none was tried)
        size_t pages = 0;    // of the file at that size
        size_t tries = 0;
        size_t pagesSearched = 0;
        size_t overflowPagesRead = 0;
        size_t bytesCopied = 0; // of records' parts gathered across pages
    };

    static constexpr size_t kLargestRecord = 1u << 20;
    static constexpr size_t kLongestKey = 1024;

    SettingsPages() = delete;

    // Empty for bytes where no record is found.
    static Rows rows(const std::string& file, Work* work = nullptr);
};

} // namespace hostkit
