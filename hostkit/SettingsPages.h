#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace hostkit {

// The rows of a damaged settings database read straight from the bytes of its file.
// SQLite reads a table through its tree and stops at the first damaged page or record;
// here every page is searched for records of the settings table's shape (a text key, a
// kind, an integer or text value, each checked strictly), whatever its type byte and
// cell pointers say, so a record whose bytes are whole comes back.
//
// The reading is bounded whatever the file holds: one page size is chosen before any
// record is read (the header's, or when the header cannot be read, the legal size whose
// pages read best as tree pages), each page is searched once, each offset of it tried
// once, each page joins one overflow chain at most, a record is at most kLargestRecord
// bytes, and the search stops at kMostRecords records.
class SettingsPages {
public:
    // Where a record was found, the most trusted first. A Live record is placed by the
    // table's tree and stands over any other of its key; a Stale one is known old and
    // gives way to any other. Of several records of one key placed alike the most
    // trusted is kept (on one page, the one nearer its end, where SQLite keeps its cells
    // and the older copies lie before them), and the values of the others are its rivals.
    enum class Standing {
        Live = 0, // named by a cell pointer of a page in the table's tree
        Unlisted, // elsewhere in such a page's cell area, or anywhere in it when its header is damaged
        Outside,  // on a page neither in the table's tree nor on the free list (every page when
                  // the tree cannot be found)
        Stale,    // on a page of the free list, or in a page's unused space: an old value
    };
    struct Value {
        int64_t kind = 0;
        bool isText = false;
        int64_t number = 0;
        std::string text;
        bool operator==(const Value& other) const
        {
            return kind == other.kind && isText == other.isText && number == other.number && text == other.text;
        }
    };
    struct Row : Value {
        Standing standing = Standing::Stale;
        uint32_t page = 0;
        uint32_t offset = 0;
        // The other values of the key found where no tree orders them against this one.
        std::vector<Value> rivals;
    };
    using Rows = std::map<std::string, Row>; // by key

    // What a reading cost.
    struct Work {
        size_t pageSize = 0; // the size the rows were read with (0 when none was)
        size_t pages = 0;    // of the file at that size
        size_t pagesSearched = 0;
        size_t offsetsTried = 0; // offsets of pages decoded as a cell
        size_t overflowPagesRead = 0;
        size_t bytesCopied = 0;   // of records' parts gathered across pages
        size_t records = 0;       // found whole, before those of one key were weighed
        size_t chainsDropped = 0; // records whose overflow chain ends early, runs on or is shared
        bool capped = false;      // the search stopped at kMostRecords
    };

    static constexpr size_t kLargestRecord = 1u << 20;
    static constexpr size_t kLongestKey = 1024;
    // A player's store holds a few hundred.
    static constexpr size_t kMostRecords = 10000;

    SettingsPages() = delete;

    // Empty for bytes where no record is found. dropped (when given) gets the keys of the
    // records dropped for their overflow chains: what SQLite read of those keys may be
    // pieced together from another record's pages.
    static Rows rows(const std::string& file, Work* work = nullptr, std::set<std::string>* dropped = nullptr);
};

} // namespace hostkit
