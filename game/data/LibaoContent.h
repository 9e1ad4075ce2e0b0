#pragma once

#include <string>
#include <vector>

#include "engine/core/Vec2.h"

class SXml;

// One cell of a gift pack: an item of the reward numbering and its count, or (ingredient)
// an ingredient a random-ingredient pack's unit gave.
struct LibaoCell {
    int item = 0;
    int count = 0;
    bool ingredient = false;
};

// What a gift pack of "xml/libaobiao.xml" holds and where its cells sit. A pack whose
// "libaotype" is 1 is a random-ingredient pack: its own "content" lists weights (in
// hundredths) with counts, and each of its units is drawn on its own (by the server,
// which books what a pack gives).
class LibaoContent {
public:
    static constexpr int kRandomIngredientPack = 1;
    static constexpr int kFirstPack = 5001;
    // Ingredients a random pack can give: 3 to 12.
    static constexpr int kFirstIngredient = 3;
    static constexpr int kIngredientEnd = 13;
    static constexpr int kMinRows = 4;
    static constexpr float kCellWidth = 222.0f;
    static constexpr float kRowHeight = 70.0f;
    static constexpr float kFirstColumnX = 111.0f;
    static constexpr float kFirstRowY = 206.0f;

    // packs may be null (every pack then reads as empty).
    explicit LibaoContent(const SXml* packs) : _packs(packs) {}

    // The cells of a reward list ("id,count;..."): a random-ingredient pack of count n
    // gives n cells of count 1, anything else one cell. Pieces that are not two
    // numbers, or have a count below 1, are skipped (logged).
    std::vector<LibaoCell> expand(const std::string& content) const;
    std::vector<LibaoCell> expandPack(int pack) const;


    int libaotype(int pack) const;
    std::string content(int pack) const;
    std::string name(int pack) const;

    // Two cells a row, at least four rows.
    static int rows(size_t cells);
    // Cell k's centre in a scroll view of that height whose inner height is
    // rows x 70: row k / 2 from the top, column k % 2.
    static engine::Vec2 gridPosition(size_t k, int rows, float viewHeight);

private:
    // "a,b;c,d" as pairs; malformed pieces are logged and skipped.
    static std::vector<LibaoCell> pairs(const std::string& content);

    const SXml* _packs;
};
