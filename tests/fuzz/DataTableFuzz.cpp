// libFuzzer target: any bytes as a data table, then every lookup the game makes of a
// level row, so both the table parser and the level reader see hostile cells; then the
// same bytes as the game's level table, and each of its levels set up as the play layer
// sets one up: its dishes with their twins, the recipes known by then and whether a pot
// can serve it (the dish, ingredient and word tables are the bundle's own).
// Failures log a line each: run with -close_fd_mask=1 to keep the output quiet.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/__Dictionary.h"
#include "engine/platform/FileUtils.h"
#include "game/data/LevelManage.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/data/caipuData.h"
#include "game/level/GameLayer.h"

namespace {

// A folder of this run, searched before the bundle's resources: its "xml/guanka.xml"
// stands in for the level table.
const std::string& scratchFolder()
{
    static const std::string folder = [] {
        std::string pattern = "/tmp/data-table-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        const std::string made = pattern + "/";
        std::filesystem::create_directories(made + "xml");
        engine::FileUtils::getInstance()->setSearchPaths({made, std::string(ENGINE_SOURCE_RESOURCES) + "/"});
        return made;
    }();
    return folder;
}

void readRows(const uint8_t* data, size_t size)
{
    SXml* table = new SXml();
    table->parse(data, size);
    for (const engine::__Dictionary::Element* e = table->getAllRecords()->elements; e != nullptr; e = e->next()) {
        const LevelData level = LevelManage::readLevel(*static_cast<const engine::__Dictionary*>(e->getObject()));
        (void)table->getInt(level.guanka_id, "shijian", 0);
        (void)table->getCString(e->getStrKey(), "name", "");
    }
    table->release();
}

void setUpLevels(const uint8_t* data, size_t size)
{
    const std::string& folder = scratchFolder();
    {
        std::ofstream file(folder + LevelManage::kTable, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    LevelManage::destroyInstance();
    SXmlManage::destroyInstance();
    // The copies: the set-up below may not hold a reference into the list it walks.
    const std::vector<LevelData> levels = LevelManage::getInstance()->getAllLevelData();
    std::vector<caipuData> dishes;
    std::vector<int> shiCai;
    std::vector<caipuData> known;
    for (const LevelData& listed : levels) {
        const LevelData& level = LevelManage::getInstance()->getLevelData(listed.guanka_id);
        if (level.guanka_id != listed.guanka_id) {
            __builtin_trap();
        }
        GameLayer::buildLevelCaipu(level, dishes, shiCai);
        GameLayer::buildKnownCaipu(level.guanka_id, known);
        for (const caipuData& dish : dishes) {
            (void)GameLayer::canCook(dish, shiCai, known);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readRows(data, size);
    setUpLevels(data, size);
    return 0;
}
