#pragma once

#include <string>
#include <vector>

#include "game/data/LevelData.h"
#include "game/base/Singleton.h"

namespace engine {
class __Dictionary;
} // namespace engine

// The levels of "xml/guanka.xml" in file order; the table lists them so that each
// level's id is its 1-based position.
class LevelManage : public Singleton<LevelManage> {
public:
    static constexpr const char* kTable = "xml/guanka.xml";

    // (Re)loads the list; an unreadable table leaves it empty.
    bool init();

    const std::vector<LevelData>& getAllLevelData() const { return _levels; }
    // The n-th level (1-based); outside the list an empty record (id 0), logged.
    const LevelData& getLevelData(int n) const;
    // Copies of the levels whose id / 10 is the chapter, in file order.
    void getZhangjieGuanka(int chapter, std::vector<LevelData>& out) const;
    // 60 after 59; otherwise the id of the row after the first row with that id, and 0
    // for the last id or an unknown one.
    int getNextGuankaId(int id) const;

    static LevelData readLevel(const engine::__Dictionary& row);
    // Pieces between ";" (empty ones skipped), read without regard to the locale.
    static std::vector<int> splitInts(const std::string& text);
    static std::vector<float> splitFloats(const std::string& text);

protected:
    void afterCreate() override { init(); }

private:
    std::vector<LevelData> _levels;
};
