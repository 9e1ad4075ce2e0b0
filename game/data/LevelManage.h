#pragma once

#include <string>
#include <vector>

#include "game/data/LevelData.h"
#include "game/base/Singleton.h"

namespace engine {
class __Dictionary;
} // namespace engine

// The levels of "xml/guanka.xml" in file order, found by their id ("guanka_id"): a row
// the table lacks is no level, never the one that happens to stand in its place.
class LevelManage : public Singleton<LevelManage> {
public:
    static constexpr const char* kTable = "xml/guanka.xml";

    // (Re)loads the list; an unreadable table leaves it empty.
    bool init();

    const std::vector<LevelData>& getAllLevelData() const { return _levels; }
    // The level whose id is n; an empty record (id 0), logged, when the table has none.
    const LevelData& getLevelData(int n) const;
    // Copies of the levels whose id / 10 is the chapter, in file order.
    void getZhangjieGuanka(int chapter, std::vector<LevelData>& out) const;
    // 60 after 59; otherwise the id of the row after the first row with that id, and 0
    // for the last id or an unknown one.
    int getNextGuankaId(int id) const;

    static LevelData readLevel(const engine::__Dictionary& row);
    // Pieces between ";" (empty ones skipped), read without regard to the locale. A piece
    // that holds no number or one outside 0..SXml::kMaxCellInt is left out and logged,
    // with where naming the cell.
    static std::vector<int> splitInts(const std::string& text, const std::string& where = "a list cell");
    static std::vector<float> splitFloats(const std::string& text);

protected:
    void afterCreate() override { init(); }

private:
    std::vector<LevelData> _levels;
};
