/*
 * Turns gift-pack text into cells and works out where each cell sits. Text passes through pairs,
 * which drops malformed entries, and then expand, which drops counts below 1 and splits
 * random-ingredient packs; expandPack merely fetches the text from the table first. The grid
 * functions are plain arithmetic, and gridPosition needs the same row count that sizes the scroll
 * view's inner height.
 */
#include "game/data/LibaoContent.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/__Array.h"
#include "engine/core/__String.h"
#include "game/data/SXml.h"
#include "game/base/TextPieces.h"

namespace {

// A whole decimal number in the int range, nothing else.
bool wholeNumber(const std::string& text, int& out)
{
    // strtol would stop at once on an empty text, right at its terminator, and the check below
    // would take it for a valid 0.
    if (text.empty()) {
        return false;
    }
    // strtol sets errno on overflow but does not clear it, so an old error would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The end test refuses trailing characters such as "5x", though strtol skips leading blanks.
    // The explicit bounds matter where long is wider than int.
    if (errno != 0 || end == nullptr || *end != '\0' || value < -2147483647L || value > 2147483647L) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

std::vector<std::string> pieces(const std::string& text, char separator)
{
    std::vector<std::string> out;
    engine::__Array* parts = TextPieces::split(text.c_str(), separator);
    for (int64_t i = 0; parts != nullptr && i < static_cast<int64_t>(parts->count()); ++i) {
        if (auto* piece = dynamic_cast<engine::__String*>(parts->getObjectAtIndex(i))) {
            out.push_back(piece->getString());
        }
    }
    return out;
}

} // namespace

std::vector<LibaoCell> LibaoContent::pairs(const std::string& content)
{
    std::vector<LibaoCell> out;
    for (const std::string& entry : pieces(content, ';')) {
        const std::vector<std::string> fields = pieces(entry, ',');
        LibaoCell cell;
        // A failure on the second field leaves cell half filled, which does no harm because the
        // entry is skipped.
        if (fields.size() != 2 || !wholeNumber(fields[0], cell.item) || !wholeNumber(fields[1], cell.count)) {
            engine::log("gift pack: the entry \"%s\" is not \"id,count\" and is skipped", entry.c_str());
            continue;
        }
        out.push_back(cell);
    }
    return out;
}

std::vector<LibaoCell> LibaoContent::expand(const std::string& content) const
{
    std::vector<LibaoCell> cells;
    for (const LibaoCell& entry : pairs(content)) {
        if (entry.count < 1) {
            engine::log("gift pack: item %d with count %d is skipped", entry.item, entry.count);
            continue;
        }
        // Items below 5001 are settled without a table lookup. With 5003 as a random pack,
        // "5003,3" gives three cells of count 1; otherwise it gives one cell of count 3.
        if (entry.item >= kFirstPack && libaotype(entry.item) == kRandomIngredientPack) {
            cells.insert(cells.end(), static_cast<size_t>(entry.count), LibaoCell{entry.item, 1});
        } else {
            cells.push_back(entry);
        }
    }
    return cells;
}

std::vector<LibaoCell> LibaoContent::expandPack(int pack) const
{
    // Opens one level only: a pack listed inside this pack stays a cell and its own content is not
    // read.
    return expand(content(pack));
}

int LibaoContent::libaotype(int pack) const
{
    return _packs != nullptr ? _packs->getInt(pack, "libaotype", 0) : 0;
}

std::string LibaoContent::content(int pack) const
{
    return _packs != nullptr ? _packs->getCString(pack, "content", "") : "";
}

std::string LibaoContent::name(int pack) const
{
    return _packs != nullptr ? _packs->getCString(pack, "name", "") : "";
}

int LibaoContent::rows(size_t cells)
{
    // Adding 1 rounds an odd count up: 9 cells take 5 rows, while 3 cells need 2 and get the
    // minimum of 4.
    return std::max(kMinRows, static_cast<int>((cells + 1) / 2));
}

engine::Vec2 LibaoContent::gridPosition(size_t k, int rows, float viewHeight)
{
    // Divided as integers before the cast, so both cells of a pair get the same row.
    const float row = static_cast<float>(k / 2);
    const float column = static_cast<float>(k % 2);
    // The last term lifts the rows by as much as the inner height exceeds the view. For k 3, 5
    // rows and a view of 280, x is 333 and y is 206 - 70 + 70 = 206.
    return engine::Vec2(kFirstColumnX + kCellWidth * column,
        kFirstRowY - kRowHeight * row + (static_cast<float>(rows) * kRowHeight - viewHeight));
}
