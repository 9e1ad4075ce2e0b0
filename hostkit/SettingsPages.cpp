#include "hostkit/SettingsPages.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <vector>

namespace hostkit {

namespace {

using Row = SettingsPages::Row;
using Rows = SettingsPages::Rows;
using Standing = SettingsPages::Standing;
using Work = SettingsPages::Work;

constexpr size_t kFileHeaderSize = 100;
constexpr const char kMagic[] = "SQLite format 3";
constexpr size_t kSmallestPage = 512;
constexpr size_t kLargestPage = 65536;
constexpr uint8_t kInteriorIndexPage = 0x02;
constexpr uint8_t kLeafIndexPage = 0x0a;
constexpr uint8_t kLeafTablePage = 0x0d;
constexpr size_t kColumns = 3;
constexpr int64_t kStringKind = 2;
// A record of one-byte key, no kind or value bytes: its header and the key.
constexpr uint64_t kSmallestRecord = 5;
// Three serial types of at most 9 bytes each and the header's own size.
constexpr uint64_t kLargestRecordHeader = 1 + 3 * 9;
constexpr const char kTableName[] = "defaults";

uint32_t bigEndian(const uint8_t* bytes, size_t count)
{
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// The variable-length integer at bytes[at] of a size-byte area; false when it runs past
// the end.
bool readVarint(const uint8_t* bytes, size_t size, size_t& at, uint64_t& value)
{
    value = 0;
    for (size_t i = 0; i < 9; ++i) {
        if (at >= size) {
            return false;
        }
        const uint8_t byte = bytes[at++];
        if (i == 8) {
            value = (value << 8) | byte;
            return true;
        }
        value = (value << 7) | (byte & 0x7f);
        if ((byte & 0x80) == 0) {
            return true;
        }
    }
    return false;
}

// The size of a column of that serial type; false for the reserved types.
bool serialSize(uint64_t type, uint64_t& size)
{
    static const uint64_t kIntegerSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type <= 9) {
        size = kIntegerSizes[type];
        return true;
    }
    if (type < 12) {
        return false;
    }
    size = (type - 12) / 2;
    return true;
}

bool isInteger(uint64_t type)
{
    return (type >= 1 && type <= 6) || type == 8 || type == 9;
}

bool isText(uint64_t type)
{
    return type >= 13 && type % 2 == 1;
}

int64_t integerColumn(uint64_t type, const uint8_t* bytes, uint64_t size)
{
    if (type == 8 || type == 9) {
        return type == 9 ? 1 : 0;
    }
    uint64_t value = (bytes[0] & 0x80) != 0 ? ~uint64_t(0) : 0;
    for (uint64_t i = 0; i < size; ++i) {
        value = (value << 8) | bytes[i];
    }
    return static_cast<int64_t>(value);
}

// The length of the UTF-8 character at bytes[at] of a size-byte area; 0 when none
// starts there (a stray or overlong sequence, a surrogate, a NUL).
size_t characterLength(const uint8_t* bytes, size_t size, size_t at)
{
    const uint8_t lead = bytes[at];
    if (lead >= 0x01 && lead <= 0x7f) {
        return 1;
    }
    size_t length = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (at + length > size || bytes[at + 1] < low || bytes[at + 1] > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if ((bytes[at + i] & 0xc0) != 0x80) {
            return 0;
        }
    }
    return length;
}

bool isKeyText(const uint8_t* bytes, size_t size)
{
    for (size_t at = 0; at < size;) {
        const size_t length = characterLength(bytes, size, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

// The decoded columns of a record of the settings table's shape.
struct Record {
    uint64_t headerSize = 0;
    uint64_t types[kColumns] = {};
    uint64_t sizes[kColumns] = {};
};

// Reads the record header at the start of a payload of payloadSize bytes, available bytes
// of it at hand; false unless it is the header of a text key, an integer kind and an
// integer or text value that fill the payload exactly.
bool readRecordHeader(const uint8_t* bytes, size_t available, uint64_t payloadSize, Record& record)
{
    size_t at = 0;
    if (!readVarint(bytes, available, at, record.headerSize) || record.headerSize < 4
        || record.headerSize > kLargestRecordHeader || record.headerSize > available) {
        return false;
    }
    uint64_t body = 0;
    for (size_t column = 0; column < kColumns; ++column) {
        if (!readVarint(bytes, record.headerSize, at, record.types[column])
            || !serialSize(record.types[column], record.sizes[column]) || record.sizes[column] > payloadSize) {
            return false;
        }
        body += record.sizes[column];
    }
    const uint64_t keySize = record.sizes[0];
    return at == record.headerSize && isText(record.types[0]) && keySize >= 1 && keySize <= SettingsPages::kLongestKey
        && isInteger(record.types[1]) && (isInteger(record.types[2]) || isText(record.types[2]))
        && body == payloadSize - record.headerSize;
}

// The kind and value of the record, from its whole payload; false unless the kind is
// one the store writes and the value is of that kind (booleans 0 or 1, integers of 32
// bits).
bool readColumns(const uint8_t* payload, const Record& record, Row& row)
{
    const uint8_t* column = payload + record.headerSize + record.sizes[0];
    row.kind = integerColumn(record.types[1], column, record.sizes[1]);
    column += record.sizes[1];
    row.isText = isText(record.types[2]);
    if (row.kind < 0 || row.kind > kStringKind || row.isText != (row.kind == kStringKind)) {
        return false;
    }
    if (row.isText) {
        row.text.assign(reinterpret_cast<const char*>(column), record.sizes[2]);
        return true;
    }
    row.number = integerColumn(record.types[2], column, record.sizes[2]);
    return row.kind == 0 ? (row.number == 0 || row.number == 1) : (row.number >= INT32_MIN && row.number <= INT32_MAX);
}

// Byte ranges of a page already taken by records, none overlapping another.
class TakenRanges {
public:
    void clear() { _ranges.clear(); }
    void take(size_t from, size_t to) { _ranges.emplace(from, to); }
    // The end of the range holding at, or at when none does.
    size_t endOfRangeAt(size_t at) const
    {
        auto next = _ranges.upper_bound(at);
        if (next == _ranges.begin()) {
            return at;
        }
        --next;
        return next->second > at ? next->second : at;
    }
    bool overlaps(size_t from, size_t to) const
    {
        auto next = _ranges.lower_bound(from);
        if (next != _ranges.end() && next->first < to) {
            return true;
        }
        return next != _ranges.begin() && std::prev(next)->second > from;
    }

private:
    std::map<size_t, size_t> _ranges;
};

// The header of an index b-tree page, when it reads as one.
struct PageHeader {
    bool intact = false;
    bool interior = false;
    size_t size = 0;
    size_t cells = 0;
    size_t contentStart = 0;
};

// One reading of the file at one page size.
class PageReader {
public:
    PageReader(const uint8_t* bytes, size_t fileSize, size_t pageSize, size_t reserved, bool trustHeader, Work& work)
        : _bytes(bytes)
        , _pageSize(pageSize)
        , _usable(pageSize - reserved)
        , _pages(static_cast<uint32_t>(std::min<size_t>(fileSize / pageSize, UINT32_MAX)))
        , _trustHeader(trustHeader)
        , _work(work)
    {
    }

    Rows read()
    {
        _free.assign(_pages + 1, false);
        _searched.assign(_pages + 1, false);
        _overflow.assign(_pages + 1, false);
        if (_trustHeader) {
            markFreePages();
        }
        const uint32_t root = tableRoot();
        if (root != 0) {
            walkTree(root);
        }
        // The pages left: first those that read as pages of an index tree, so that the
        // overflow pages their records name are still unread when they are reached.
        for (const bool indexPages : {true, false}) {
            for (uint32_t number = 2; number <= _pages; ++number) {
                if (_searched[number] || _overflow[number] || readHeader(number).intact != indexPages) {
                    continue;
                }
                const Standing standing = _free[number] ? Standing::Stale
                    : root != 0                         ? Standing::Outside
                                                        : Standing::Live;
                searchPage(number, standing, nullptr);
            }
        }
        return std::move(_rows);
    }

private:
    const uint8_t* page(uint32_t number) const { return _bytes + static_cast<size_t>(number - 1) * _pageSize; }
    bool valid(uint32_t number) const { return number >= 1 && number <= _pages; }

    // The free list: trunk pages, each naming the next trunk and a number of free pages.
    void markFreePages()
    {
        uint32_t trunk = bigEndian(_bytes + 32, 4);
        while (valid(trunk) && !_free[trunk]) {
            _free[trunk] = true;
            const uint8_t* bytes = page(trunk);
            const size_t leaves = bigEndian(bytes + 4, 4);
            for (size_t i = 0; i < leaves && 8 + 4 * i + 4 <= _usable; ++i) {
                const uint32_t leaf = bigEndian(bytes + 8 + 4 * i, 4);
                if (valid(leaf)) {
                    _free[leaf] = true;
                }
            }
            trunk = bigEndian(bytes, 4);
        }
    }

    // The settings table's root page, from its row in the schema table (a leaf on page
    // 1); 0 when it cannot be read.
    uint32_t tableRoot() const
    {
        if (_pages < 2 || _usable < kFileHeaderSize + 8) {
            return 0;
        }
        const uint8_t* bytes = page(1);
        const size_t header = kFileHeaderSize;
        if (bytes[header] != kLeafTablePage) {
            return 0;
        }
        const size_t cells = bigEndian(bytes + header + 3, 2);
        for (size_t i = 0; i < cells && header + 8 + 2 * i + 2 <= _usable; ++i) {
            const uint32_t root = schemaRoot(bytes, bigEndian(bytes + header + 8 + 2 * i, 2));
            if (valid(root) && root != 1) {
                return root;
            }
        }
        return 0;
    }

    // The root page of the schema row at bytes[at] (a table leaf cell: payload size,
    // row id, record) when it is the settings table's; 0 otherwise.
    uint32_t schemaRoot(const uint8_t* bytes, size_t at) const
    {
        uint64_t payload = 0;
        uint64_t rowid = 0;
        if (!readVarint(bytes, _usable, at, payload) || !readVarint(bytes, _usable, at, rowid)) {
            return 0;
        }
        // Only what lies on the page: the columns up to the root page come first.
        const size_t local = static_cast<size_t>(std::min<uint64_t>(payload, _usable - at));
        const uint8_t* record = bytes + at;
        size_t cursor = 0;
        uint64_t headerSize = 0;
        if (!readVarint(record, local, cursor, headerSize) || headerSize > local) {
            return 0;
        }
        uint64_t types[4] = {};
        uint64_t sizes[4] = {};
        uint64_t offset = headerSize;
        for (size_t column = 0; column < 4; ++column) {
            if (!readVarint(record, headerSize, cursor, types[column]) || !serialSize(types[column], sizes[column])
                || sizes[column] > local) {
                return 0;
            }
            offset += column < 3 ? sizes[column] : 0;
        }
        const uint64_t nameAt = headerSize + sizes[0];
        const bool named = isText(types[0]) && sizes[0] == 5 && isText(types[1]) && sizes[1] == sizeof(kTableName) - 1
            && nameAt + sizes[1] <= local && std::memcmp(record + headerSize, "table", 5) == 0
            && std::memcmp(record + nameAt, kTableName, sizes[1]) == 0;
        if (!named || !isInteger(types[3]) || offset + sizes[3] > local) {
            return 0;
        }
        const int64_t root = integerColumn(types[3], record + offset, sizes[3]);
        return root > 0 && root <= UINT32_MAX ? static_cast<uint32_t>(root) : 0;
    }

    // The table's tree from its root, each page once: its pages are the live ones.
    void walkTree(uint32_t root)
    {
        std::deque<uint32_t> next{root};
        _searched[root] = true;
        std::vector<uint32_t> children;
        while (!next.empty()) {
            const uint32_t number = next.front();
            next.pop_front();
            children.clear();
            searchPage(number, _free[number] ? Standing::Stale : Standing::Live, &children);
            for (const uint32_t child : children) {
                if (valid(child) && child != 1 && !_searched[child] && !_overflow[child] && !_free[child]) {
                    _searched[child] = true;
                    next.push_back(child);
                }
            }
        }
    }

    PageHeader readHeader(uint32_t number) const
    {
        PageHeader header;
        const uint8_t* bytes = page(number);
        const uint8_t type = bytes[0];
        if (type != kLeafIndexPage && type != kInteriorIndexPage) {
            return header;
        }
        header.interior = type == kInteriorIndexPage;
        header.size = header.interior ? 12 : 8;
        header.cells = bigEndian(bytes + 3, 2);
        const size_t content = bigEndian(bytes + 5, 2);
        header.contentStart = content == 0 ? 65536 : content;
        const size_t pointersEnd = header.size + 2 * header.cells;
        header.intact = pointersEnd <= _usable && header.contentStart >= pointersEnd && header.contentStart <= _usable;
        return header;
    }

    // Marks the page's unused space, where only old records lie: the gap between the
    // cell pointers and the cells, and the free blocks among the cells.
    void markUnused(const uint8_t* bytes, const PageHeader& header)
    {
        const size_t pointersEnd = header.size + 2 * header.cells;
        std::fill(_unused.begin() + static_cast<std::ptrdiff_t>(pointersEnd),
            _unused.begin() + static_cast<std::ptrdiff_t>(header.contentStart), true);
        size_t block = bigEndian(bytes + 1, 2);
        size_t previous = 0;
        while (block != 0 && block > previous && block >= header.contentStart && block + 4 <= _usable) {
            const size_t size = bigEndian(bytes + block + 2, 2);
            if (size < 4 || block + size > _usable) {
                break;
            }
            std::fill(_unused.begin() + static_cast<std::ptrdiff_t>(block),
                _unused.begin() + static_cast<std::ptrdiff_t>(block + size), true);
            previous = block;
            block = bigEndian(bytes + block, 2);
        }
    }

    // Where each run of valid UTF-8 starting at a byte of the page ends, so a key is
    // checked in constant time wherever the search tries one.
    void markText(const uint8_t* bytes)
    {
        _textEnd[_usable] = _usable;
        for (size_t at = _usable; at-- > 0;) {
            const size_t length = characterLength(bytes, _usable, at);
            _textEnd[at] = length == 0 ? at : _textEnd[at + length];
        }
    }

    bool isPageText(const uint8_t* bytes, size_t from, size_t size) const
    {
        const size_t to = from + size;
        if (_textEnd[from] < to) {
            return false;
        }
        // Inside a run every byte that does not continue a character starts one.
        return to == _textEnd[from] || to == _usable || (bytes[to] & 0xc0) != 0x80;
    }

    // Reads every record of the page: those its cell pointers name, then those found
    // anywhere else in it. Children gets the child pages an intact interior page names.
    void searchPage(uint32_t number, Standing standing, std::vector<uint32_t>* children)
    {
        ++_work.pagesSearched;
        _searched[number] = true;
        const uint8_t* bytes = page(number);
        const PageHeader header = readHeader(number);
        _taken.clear();
        _tried.assign(_usable, false);
        _unused.assign(_usable, false);
        _textEnd.resize(_usable + 1);
        markText(bytes);
        size_t searchFrom = 0;
        if (header.intact) {
            markUnused(bytes, header);
            searchFrom = header.size + 2 * header.cells;
            _taken.take(0, searchFrom);
            for (size_t i = 0; i < header.cells; ++i) {
                const size_t pointer = bigEndian(bytes + header.size + 2 * i, 2);
                const size_t cell = pointer + (header.interior ? 4 : 0);
                if (pointer < searchFrom || cell >= _usable) {
                    continue;
                }
                if (header.interior && children != nullptr) {
                    children->push_back(bigEndian(bytes + pointer, 4));
                }
                size_t end = 0;
                tryRecord(number, cell, standing, end);
            }
            if (header.interior && children != nullptr) {
                children->push_back(bigEndian(bytes + 8, 4));
            }
        }
        const Standing elsewhere = standing == Standing::Live ? Standing::Unlisted : standing;
        for (size_t at = searchFrom; at < _usable;) {
            const size_t taken = _taken.endOfRangeAt(at);
            if (taken != at) {
                at = taken;
                continue;
            }
            size_t end = 0;
            if (tryRecord(number, at, _unused[at] ? Standing::Stale : elsewhere, end)) {
                at = end;
            } else {
                ++at;
            }
        }
    }

    // How much of an index cell's payload of that size lies on its page (the file
    // format's rule for index trees).
    size_t localPayload(uint64_t size) const
    {
        const size_t most = (_usable - 12) * 64 / 255 - 23;
        if (size <= most) {
            return static_cast<size_t>(size);
        }
        const size_t least = (_usable - 12) * 32 / 255 - 23;
        const size_t local = least + static_cast<size_t>((size - least) % (_usable - 4));
        return local <= most ? local : least;
    }

    // Reads the cell at bytes[at] of the page as a record of the settings table; true
    // (with end past the cell) when it is one.
    bool tryRecord(uint32_t number, size_t at, Standing standing, size_t& end)
    {
        if (_tried[at]) {
            return false;
        }
        _tried[at] = true;
        const uint8_t* bytes = page(number);
        size_t cursor = at;
        uint64_t payload = 0;
        if (!readVarint(bytes, _usable, cursor, payload) || payload < kSmallestRecord
            || payload > SettingsPages::kLargestRecord) {
            return false;
        }
        const size_t local = localPayload(payload);
        const bool overflows = local < payload;
        end = cursor + local + (overflows ? 4 : 0);
        Record record;
        if (end > _usable || !readRecordHeader(bytes + cursor, local, payload, record) || _taken.overlaps(at, end)) {
            return false;
        }
        const size_t keyAt = cursor + record.headerSize;
        const size_t keySize = static_cast<size_t>(record.sizes[0]);
        const bool keyOnPage = keyAt + keySize <= cursor + local;
        if (keyOnPage && !isPageText(bytes, keyAt, keySize)) {
            return false;
        }
        const uint8_t* whole = bytes + cursor;
        if (overflows) {
            if (!gatherOverflow(bytes + cursor, local, payload)) {
                return false;
            }
            whole = reinterpret_cast<const uint8_t*>(_payload.data());
            if (!keyOnPage && !isKeyText(whole + record.headerSize, keySize)) {
                return false;
            }
        }
        Row row;
        if (!readColumns(whole, record, row)) {
            return false;
        }
        _taken.take(at, end);
        row.standing = standing;
        row.page = number;
        row.offset = static_cast<uint32_t>(at);
        keep(std::string(reinterpret_cast<const char*>(whole + record.headerSize), keySize), std::move(row));
        return true;
    }

    // The payload whose first local bytes lie at bytes, the rest on its chain of
    // overflow pages, in _payload. A page already read as part of a chain ends it: each
    // page joins one chain at most.
    bool gatherOverflow(const uint8_t* bytes, size_t local, uint64_t payload)
    {
        uint32_t next = bigEndian(bytes + local, 4);
        if (!valid(next) || next == 1 || _overflow[next]) {
            return false;
        }
        _payload.assign(reinterpret_cast<const char*>(bytes), local);
        _work.bytesCopied += local;
        while (_payload.size() < payload) {
            if (!valid(next) || next == 1 || _overflow[next]) {
                return false;
            }
            _overflow[next] = true;
            ++_work.overflowPagesRead;
            const uint8_t* link = page(next);
            const size_t part = std::min<size_t>(_usable - 4, payload - _payload.size());
            _payload.append(reinterpret_cast<const char*>(link + 4), part);
            _work.bytesCopied += part;
            next = bigEndian(link, 4);
        }
        return true;
    }

    void keep(std::string key, Row row)
    {
        const auto found = _rows.find(key);
        if (found == _rows.end()) {
            _rows.emplace(std::move(key), std::move(row));
            return;
        }
        const Row& kept = found->second;
        if (row.standing < kept.standing
            || (row.standing == kept.standing && row.page == kept.page && row.offset > kept.offset)) {
            found->second = std::move(row);
        }
    }

    const uint8_t* _bytes;
    size_t _pageSize;
    size_t _usable;
    uint32_t _pages;
    bool _trustHeader;
    Work& _work;
    Rows _rows;
    std::vector<bool> _free;
    std::vector<bool> _searched;
    std::vector<bool> _overflow;
    // Of the page being searched.
    TakenRanges _taken;
    std::vector<bool> _tried;
    std::vector<bool> _unused;
    std::vector<uint32_t> _textEnd;
    std::string _payload;
};

// The page size and reserved bytes the header gives; false when it cannot be read.
bool headerPageSize(const uint8_t* bytes, size_t size, size_t& pageSize, size_t& reserved)
{
    if (size < kFileHeaderSize || std::memcmp(bytes, kMagic, sizeof(kMagic)) != 0) {
        return false;
    }
    const uint32_t stored = bigEndian(bytes + 16, 2);
    pageSize = stored == 1 ? kLargestPage : stored;
    reserved = bytes[20];
    return pageSize >= kSmallestPage && pageSize <= kLargestPage && (pageSize & (pageSize - 1)) == 0
        && pageSize - reserved >= 480;
}

} // namespace

SettingsPages::Rows SettingsPages::rows(const std::string& file, Work* work)
{
    Work spent;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    size_t headerSize = 0;
    size_t reserved = 0;
    const bool header = headerPageSize(bytes, file.size(), headerSize, reserved);
    headerSize = header ? headerSize : 0;
    // The header's size first; then each legal size that divides the file's length (every
    // size when none does: a file cut short). A size must find more keys than the ones
    // before to be taken: one that cuts records at false page ends finds fewer.
    std::vector<size_t> sizes;
    if (header) {
        sizes.push_back(headerSize);
    }
    bool anyDivides = false;
    for (size_t size = kSmallestPage; size <= kLargestPage; size *= 2) {
        anyDivides = anyDivides || (file.size() >= size && file.size() % size == 0);
    }
    for (size_t size = kSmallestPage; size <= kLargestPage && size <= file.size(); size *= 2) {
        if (size != headerSize && (!anyDivides || file.size() % size == 0)) {
            sizes.push_back(size);
        }
    }
    Rows best;
    for (const size_t size : sizes) {
        const bool trusted = header && size == headerSize;
        ++spent.tries;
        Rows found = PageReader(bytes, file.size(), size, trusted ? reserved : 0, trusted, spent).read();
        if (spent.pageSize == 0 || found.size() > best.size()) {
            best = std::move(found);
            spent.pageSize = size;
            spent.pages = file.size() / size;
        }
    }
    if (work != nullptr) {
        *work = spent;
    }
    return best;
}

} // namespace hostkit
