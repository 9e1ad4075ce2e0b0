// libFuzzer target: any bytes as a data table, then every lookup the game makes of a
// level row, so both the table parser and the level reader see hostile cells.
// Failures log a line each: run with -close_fd_mask=1 to keep the output quiet.

#include <cstddef>
#include <cstdint>

#include "engine/core/__Dictionary.h"
#include "game/data/LevelManage.h"
#include "game/data/SXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SXml* table = new SXml();
    table->parse(data, size);
    for (const engine::__Dictionary::Element* e = table->getAllRecords()->elements; e != nullptr; e = e->next()) {
        const LevelData level = LevelManage::readLevel(*static_cast<const engine::__Dictionary*>(e->getObject()));
        (void)table->getInt(level.guanka_id, "shijian", 0);
        (void)table->getCString(e->getStrKey(), "name", "");
    }
    table->release();
    return 0;
}
