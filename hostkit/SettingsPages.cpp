#include "hostkit/SettingsPages.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <vector>

namespace hostkit {

namespace {

using Row = SettingsPages::Row;
using Value = SettingsPages::Value;
using Rows = SettingsPages::Rows;
using Standing = SettingsPages::Standing;
using Work = SettingsPages::Work;

constexpr size_t kFileHeaderSize = 100;
constexpr const char kMagic[] = "SQLite format 3";
constexpr size_t kSmallestPage = 512;
constexpr size_t kLargestPage = 65536;
constexpr uint8_t kInteriorIndexPage = 0x02;
constexpr uint8_t kLeafIndexPage = 0x0a;
constexpr uint8_t kInteriorTablePage = 0x05;
constexpr uint8_t kLeafTablePage = 0x0d;
// The page size the store's files are made with.
constexpr size_t kStorePageSize = 4096;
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

// The header of a b-tree page, when it reads as one.
struct PageHeader {
    bool intact = false;
    bool interior = false;
    size_t size = 0;
    size_t cells = 0;
    size_t contentStart = 0;
};

// The header at bytes[at] of a page of usable bytes read as a b-tree page of that
// layout (interior or leaf): intact when its cell pointers all fit, and (with
// pointersChecked) each names a place in the cell area.
PageHeader readLayout(const uint8_t* page, size_t at, size_t usable, bool interior, bool pointersChecked)
{
    PageHeader header;
    const uint8_t* bytes = page + at;
    header.interior = interior;
    header.size = interior ? 12 : 8;
    if (at + header.size > usable) {
        return header;
    }
    header.cells = bigEndian(bytes + 3, 2);
    const size_t content = bigEndian(bytes + 5, 2);
    header.contentStart = content == 0 ? 65536 : content;
    const size_t pointersEnd = at + header.size + 2 * header.cells;
    header.intact = pointersEnd <= usable && header.contentStart >= pointersEnd && header.contentStart <= usable;
    for (size_t i = 0; pointersChecked && header.intact && i < header.cells; ++i) {
        const size_t pointer = bigEndian(bytes + header.size + 2 * i, 2);
        header.intact = pointer >= header.contentStart && pointer < usable;
    }
    return header;
}

bool isTreePageType(uint8_t type)
{
    return type == kInteriorIndexPage || type == kLeafIndexPage || type == kInteriorTablePage
        || type == kLeafTablePage;
}

// A record found whole whose payload runs over overflow pages: kept once every chain is
// known, unless its chain shares a page with another record's.
struct Chained {
    std::string key;
    Row row;
    size_t chain = 0;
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
        _chainOf.assign(_pages + 1, 0);
        const uint32_t root = tableRoot();
        if (root != 0) {
            walkTree(root);
        }
        // After the tree: a page the tree reaches is the table's, whatever the free list
        // (or a header pointing into the table) says.
        if (_trustHeader) {
            markFreePages();
        }
        // The pages left: first those that read as pages of an index tree, so that the
        // overflow pages their records name are still unread when they are reached.
        for (const bool indexPages : {true, false}) {
            for (uint32_t number = 2; number <= _pages && !full(); ++number) {
                if (_searched[number] || _chainOf[number] != 0 || readHeader(number, false).intact != indexPages) {
                    continue;
                }
                searchPage(number, _free[number] ? Standing::Stale : Standing::Outside, nullptr);
            }
        }
        for (Chained& chained : _chained) {
            if (_chainShared[chained.chain]) {
                ++_work.chainsDropped;
                _dropped.insert(chained.key);
            } else {
                keep(std::move(chained.key), std::move(chained.row));
            }
        }
        return std::move(_rows);
    }

    std::set<std::string> takeDropped() { return std::move(_dropped); }

private:
    const uint8_t* page(uint32_t number) const { return _bytes + static_cast<size_t>(number - 1) * _pageSize; }
    bool valid(uint32_t number) const { return number >= 1 && number <= _pages; }
    bool full()
    {
        _work.capped = _work.capped || _work.records >= SettingsPages::kMostRecords;
        return _work.capped;
    }

    // The free list: trunk pages, each naming the next trunk and a number of free pages.
    // A page of the table's tree or of a record's chain is never taken for a free one.
    void markFreePages()
    {
        uint32_t trunk = bigEndian(_bytes + 32, 4);
        while (valid(trunk) && !_free[trunk] && !_searched[trunk] && _chainOf[trunk] == 0) {
            _free[trunk] = true;
            const uint8_t* bytes = page(trunk);
            const size_t leaves = bigEndian(bytes + 4, 4);
            for (size_t i = 0; i < leaves && 8 + 4 * i + 4 <= _usable; ++i) {
                const uint32_t leaf = bigEndian(bytes + 8 + 4 * i, 4);
                if (valid(leaf) && !_searched[leaf] && _chainOf[leaf] == 0) {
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
        while (!next.empty() && !full()) {
            const uint32_t number = next.front();
            next.pop_front();
            children.clear();
            searchPage(number, Standing::Live, &children);
            for (const uint32_t child : children) {
                if (valid(child) && child != 1 && !_searched[child] && _chainOf[child] == 0) {
                    _searched[child] = true;
                    next.push_back(child);
                }
            }
        }
    }

    // The page's header as an index tree page. A page of the table's tree whose type
    // byte alone is damaged still has its cell pointers: its layout is the one (leaf,
    // else interior) whose pointers all name places in its cell area.
    PageHeader readHeader(uint32_t number, bool treePage) const
    {
        const uint8_t* bytes = page(number);
        const uint8_t type = bytes[0];
        if (type == kLeafIndexPage || type == kInteriorIndexPage) {
            return readLayout(bytes, 0, _usable, type == kInteriorIndexPage, false);
        }
        if (!treePage || isTreePageType(type)) {
            return PageHeader();
        }
        for (const bool interior : {false, true}) {
            const PageHeader header = readLayout(bytes, 0, _usable, interior, true);
            if (header.intact && header.cells > 0) {
                return header;
            }
        }
        return PageHeader();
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
        const PageHeader header = readHeader(number, children != nullptr);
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
            for (size_t i = 0; i < header.cells && !full(); ++i) {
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
        for (size_t at = searchFrom; at < _usable && !full();) {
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
    // (with end past the cell) when it is one. Each offset of a page is decoded once,
    // however many cell pointers name it.
    bool tryRecord(uint32_t number, size_t at, Standing standing, size_t& end)
    {
        if (_tried[at]) {
            return false;
        }
        _tried[at] = true;
        ++_work.offsetsTried;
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
        size_t chain = 0;
        if (overflows) {
            if (!gatherOverflow(bytes + cursor, local, payload, chain)) {
                ++_work.chainsDropped;
                if (keyOnPage) {
                    _dropped.emplace(reinterpret_cast<const char*>(bytes + keyAt), keySize);
                }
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
        ++_work.records;
        row.standing = standing;
        row.page = number;
        row.offset = static_cast<uint32_t>(at);
        std::string key(reinterpret_cast<const char*>(whole + record.headerSize), keySize);
        if (overflows) {
            _chained.push_back(Chained{std::move(key), std::move(row), chain});
        } else {
            keep(std::move(key), std::move(row));
        }
        return true;
    }

    // The payload whose first local bytes lie at bytes, the rest on its chain of
    // overflow pages, in _payload; chain is the chain's number. False when the chain
    // ends early, runs on past the payload's end, or reaches a page already in a chain
    // (its own or another record's, which is then marked shared): such a record is
    // never pieced together from what may be another's bytes. Each page joins one chain
    // at most, so the bytes gathered stay within the file's size.
    bool gatherOverflow(const uint8_t* bytes, size_t local, uint64_t payload, size_t& chain)
    {
        chain = _chainShared.size();
        _chainShared.push_back(false);
        uint32_t next = bigEndian(bytes + local, 4);
        _payload.clear();
        while (_payload.size() < payload) {
            if (!valid(next) || next == 1) {
                return false;
            }
            if (_chainOf[next] != 0) {
                _chainShared[_chainOf[next] - 1] = true;
                _chainShared[chain] = true;
                return false;
            }
            if (_payload.empty()) {
                // Copied only once the chain's first page is known to be its own.
                _payload.assign(reinterpret_cast<const char*>(bytes), local);
                _work.bytesCopied += local;
            }
            _chainOf[next] = static_cast<uint32_t>(chain + 1);
            ++_work.overflowPagesRead;
            const uint8_t* link = page(next);
            const size_t part = std::min<size_t>(_usable - 4, payload - _payload.size());
            _payload.append(reinterpret_cast<const char*>(link + 4), part);
            _work.bytesCopied += part;
            next = bigEndian(link, 4);
        }
        return next == 0;
    }

    static void addRival(Row& row, Value value)
    {
        if (value == static_cast<const Value&>(row)) {
            return;
        }
        if (std::find(row.rivals.begin(), row.rivals.end(), value) == row.rivals.end()) {
            row.rivals.push_back(std::move(value));
        }
    }

    // How far the file's own structure places a record: named by the tree; whole where
    // nothing says it is old; in space a page or the free list marks unused.
    static int placeOf(Standing standing)
    {
        return standing == Standing::Live ? 0 : standing == Standing::Stale ? 2 : 1;
    }

    // A record better placed stands over every other of its key; among records placed
    // alike the most trusted is kept and the values of the rest become its rivals.
    void keep(std::string key, Row row)
    {
        const auto found = _rows.find(key);
        if (found == _rows.end()) {
            _rows.emplace(std::move(key), std::move(row));
            return;
        }
        Row& kept = found->second;
        const int place = placeOf(row.standing);
        const int keptPlace = placeOf(kept.standing);
        if (place != keptPlace) {
            if (place < keptPlace) {
                kept = std::move(row);
            }
            return;
        }
        const bool better = row.standing < kept.standing
            || (row.standing == kept.standing && row.page == kept.page && row.offset > kept.offset);
        if (!better) {
            addRival(kept, std::move(static_cast<Value&>(row)));
            return;
        }
        row.rivals = std::move(kept.rivals);
        addRival(row, std::move(static_cast<Value&>(kept)));
        kept = std::move(row);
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
    // The chain (its number + 1) each page joined; 0 for none.
    std::vector<uint32_t> _chainOf;
    std::vector<bool> _chainShared;
    std::vector<Chained> _chained;
    std::set<std::string> _dropped;
    // Of the page being searched.
    TakenRanges _taken;
    std::vector<bool> _tried;
    std::vector<bool> _unused;
    std::vector<uint32_t> _textEnd;
    std::string _payload;
};

bool isLegalPageSize(size_t size)
{
    return size >= kSmallestPage && size <= kLargestPage && (size & (size - 1)) == 0;
}

// The page size and reserved bytes the header gives, when the header reads and its
// page 1 is a tree page of that size (a page size the header misstates is not taken).
bool headerPageSize(const uint8_t* bytes, size_t size, size_t& pageSize, size_t& reserved)
{
    if (size < kFileHeaderSize || std::memcmp(bytes, kMagic, sizeof(kMagic)) != 0) {
        return false;
    }
    const uint32_t stored = bigEndian(bytes + 16, 2);
    pageSize = stored == 1 ? kLargestPage : stored;
    reserved = bytes[20];
    if (!isLegalPageSize(pageSize) || pageSize - reserved < 480 || size < pageSize) {
        return false;
    }
    return isTreePageType(bytes[kFileHeaderSize])
        && readLayout(bytes, kFileHeaderSize, pageSize - reserved, bytes[kFileHeaderSize] < 8, true).intact;
}

// Without a header: of the legal sizes, the one at which most pages read as tree pages
// whose cell pointers all lie in their cell area (at half the size, half the offsets fall
// inside pages; at twice, half the pages are skipped). Only headers and pointers are
// read. The store's own size when no size finds any.
size_t probedPageSize(const uint8_t* bytes, size_t fileSize)
{
    size_t best = 0;
    size_t bestCount = 0;
    for (size_t size = kSmallestPage; size <= kLargestPage && size <= fileSize; size *= 2) {
        size_t count = 0;
        for (size_t at = 0; at + size <= fileSize; at += size) {
            const size_t headerAt = at == 0 ? kFileHeaderSize : 0;
            const uint8_t type = bytes[at + headerAt];
            count += isTreePageType(type) && readLayout(bytes + at, headerAt, size, type < 8, true).intact ? 1 : 0;
        }
        if (count > bestCount) {
            best = size;
            bestCount = count;
        }
    }
    if (best != 0) {
        return best;
    }
    return std::min<size_t>(kStorePageSize, fileSize < kSmallestPage ? kSmallestPage : fileSize);
}

} // namespace

SettingsPages::Rows SettingsPages::rows(const std::string& file, Work* work, std::set<std::string>* dropped)
{
    Work spent;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    size_t pageSize = 0;
    size_t reserved = 0;
    const bool header = headerPageSize(bytes, file.size(), pageSize, reserved);
    if (!header) {
        pageSize = probedPageSize(bytes, file.size());
        reserved = 0;
    }
    Rows found;
    if (isLegalPageSize(pageSize) && file.size() >= pageSize) {
        spent.pageSize = pageSize;
        spent.pages = file.size() / pageSize;
        PageReader reader(bytes, file.size(), pageSize, reserved, header, spent);
        found = reader.read();
        if (dropped != nullptr) {
            *dropped = reader.takeDropped();
        }
    }
    if (work != nullptr) {
        *work = spent;
    }
    return found;
}

} // namespace hostkit
